/*
 * Checks what the configuration reader makes of an XML file. Each test builds a configuration text
 * from small spec structs, writes it to a temporary folder, loads it through the reader and then
 * walks the resulting tree: interface, bus, device node, audio, MIDI and word-clock nodes, plugs
 * and their connection records. The tree is reached through the file manager that the document
 * info points to, while GUID counting and file version are read from the manager and the reader
 * themselves. A load answers 0 when the file was read and 1 when it was refused. Parameterized
 * suites cover value tables such as versions, plug types and sample rates; single tests cover how
 * plugs are placed and how patches are resolved.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CLoadACXMLData.h"
#include "CRoutaSymTab.h"
#include "Files.h"
#include "ConfigFileBuilder.h"
#include "TarnFileMgr.h"
#include "XmlTestSupport.h"

namespace {

using namespace xml_test;

// Shared fixture. GoogleTest builds a new object for each test and each parameter case, so the
// reader, the managers and the folder start afresh every time; only loads within one test see each
// other's state.
class Reader : public ::testing::Test {
protected:
    // The reader is never handed fileMgr directly. It gets only the address of info, so without
    // this link Bus() and Device() would have no loaded tree to look at.
    Reader() { info.fileMgr = &fileMgr; }

    // Runs the whole path a caller would take: text to file, file to CFURLRef, URL to reader. It
    // returns the reader's own answer, 0 for a file read and 1 for one refused, so tests assert on
    // it before they follow any pointer into the tree.
    int Load(const std::string& text, std::uint32_t defaultVersion = 0) {
        const auto path = folder.File("config.tnc", text);
        // Core Foundation wants the length in bytes of the path's file system form, without the
        // terminating zero. The last argument says the path is not a directory.
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                               static_cast<CFIndex>(path.string().size()), false);
        // The answer is held in a local because the URL, made by a Create function and so owned
        // here, has to be released before returning.
        const int result = reader.LoadACXMLData(url, &manager, &info, defaultVersion);
        CFRelease(url);
        return result;
    }
    // Gives null when the interface does not exist, so that Device() can pass a missing interface
    // on as a missing device instead of crashing.
    CTarnBusList* Bus(std::uint32_t interface = 0, std::uint32_t bus = 0) {
        CTarnInterfaceList* list = fileMgr.GetInterfaceList(interface);
        return list != nullptr ? list->GetBusList(bus) : nullptr;
    }
    // Follows the bus's singly linked node list, counting index down to 0. Device(0) is the head;
    // an index past the end stops at null, which tests use to show that a device is absent. Tests
    // that dereference the result directly rely on the device being there.
    CTarnNodeList* Device(std::uint32_t index, std::uint32_t interface = 0) {
        CTarnBusList* bus = Bus(interface);
        CTarnNodeList* list = bus != nullptr ? bus->GetRootNode() : nullptr;
        for (; list != nullptr && index > 0; --index) list = list->GetNextNode();
        return list;
    }

    TempFolder folder;
    CTarnAppMgr manager;
    CTarnFileMgr fileMgr;
    // Holds a pointer to fileMgr. Members are destroyed in reverse order of declaration, so info
    // goes before the object it points to; keep this order.
    XMLTarnDocInfo info;
    CLoadACXMLData reader;
};

// Networks, HALs and connections are sibling blocks here, so one HALs block and one connections
// block have to serve both networks. The patch runs from a plug of the first interface to one of
// the second, which works only if connections are resolved over the whole file and not interface
// by interface. The empty blocks appended at the end would wipe out the plugs or the patch if a
// later block replaced the first.
TEST_F(Reader, TwoNetworksShareTheFirstHALsAndConnections) {
    DeviceSpec a{.guid = "1", .transporter = "{t-a}", .plugs = {{.link = "a0"}}};
    DeviceSpec b{.guid = "2", .transporter = "{t-b}", .plugs = {{.link = "b0", .direction = "in"}}};
    const std::string text = ConfigXml(NetworkXml(BusXml({a})) + NetworkXml(BusXml({b})) + HalsXml({a, b}) +
                                       ConnectionsXml({{"{u-a0}", "{u-b0}"}}) + "<HALs></HALs><Connections/>");
    ASSERT_EQ(Load(text), 0);
    ASSERT_EQ(fileMgr.GetNumberOfInterface(), 2u);
    EXPECT_EQ(fileMgr.GetInterfaceList(1)->GetIEEE1394InterfaceID(), 1u);
    EXPECT_STREQ(fileMgr.GetInterfaceList(1)->GetBusConfigGeneration(), "5");
    CTarnAudioPlug* out = Device(0, 0)->GetAudioNode()->GetAudioOut(0);
    CTarnAudioPlug* in = Device(0, 1)->GetAudioNode()->GetAudioIn(0);
    ASSERT_NE(out, nullptr);
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(out->GetNumberOfConnection(), 1u);
    // A plug with link "b0" has the endpoint id "{u-b0}" in these specs. Each end records the id
    // of the other end, so one patch yields two records, one on the output and one on the input.
    EXPECT_STREQ(out->GetConnectionPoint(0)->plugUniqueUUID, "{u-b0}");
    ASSERT_EQ(in->GetNumberOfConnection(), 1u);
    EXPECT_STREQ(in->GetConnectionPoint(0)->plugUniqueUUID, "{u-a0}");
    // A device carries the index of the interface it was read under, here the second network,
    // hence 1.
    EXPECT_EQ(Device(0, 1)->GetInterfaceID(), 1u);
}

// The middle device has no Tarn device part. It is still linked into the list with its model name,
// but its other texts stay null, and the reading of that bus stops there, so the third device
// never gets a node.
TEST_F(Reader, ADeviceWithoutTarnDeviceEndsItsBus) {
    ASSERT_EQ(Load(OneBusFile({ComputerSpec(), {.model = "Half", .tarnDevice = false}, {.model = "Unread"}})), 0);
    CTarnBusList* bus = Bus();
    // The count comes out as the three devices the file lists, although only two nodes are linked.
    // Code that walks the devices must therefore stop at a null next node and not trust this
    // number.
    EXPECT_EQ(bus->GetNumberOfDevice(), 3u);
    // Compares pointers: the local device is the very node at the head of the list, not a copy of
    // it.
    EXPECT_EQ(bus->GetLocalDevice(), Device(0));
    ASSERT_NE(Device(1), nullptr);
    EXPECT_STREQ(Device(1)->GetModuleName(), "Half");
    EXPECT_EQ(Device(1)->GetNickname(), nullptr);
    EXPECT_EQ(Device(1)->GetGuidStr(), nullptr);
    EXPECT_EQ(Device(2), nullptr);
    EXPECT_NE(Device(0)->GetPCNode(), nullptr);
    EXPECT_EQ(Device(1)->GetPCNode(), nullptr);
}

// One row of the version table: the metadata put on the bus, the default the caller passes, and
// the number the reader should report.
struct VersionCase {
    const char* name;
    std::string busMetadata;
    std::uint32_t defaultVersion;
    std::uint32_t expected;
};

// Reader supplies Load and the accessors, WithParamInterface supplies GetParam. The other
// parameterized suites below are built the same way.
class FileVersion : public Reader, public ::testing::WithParamInterface<VersionCase> {};

// The dotted version becomes one number with a decimal place for each part: "1.1.0" gives 1 x 100
// + 1 x 10 + 0 = 110, and "2" gives 200. The default counts only when the bus has no block at all:
// "1.x" with default 110 gives 100, so a missing or unreadable part is 0 and is not filled in from
// the default.
TEST_P(FileVersion, ComesFromThePatchbaysBusBlockOrTheCallersDefault) {
    ASSERT_EQ(Load(OneBusFile({ComputerSpec()}, {}, GetParam().busMetadata), GetParam().defaultVersion), 0);
    EXPECT_EQ(reader.GetFileVersion(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileVersion,
    ::testing::Values(VersionCase{"OneOneZero", PatchbayMetadata("<File version=\"1.1.0\"/>"), 0, 110},
                      VersionCase{"OneZeroNine", PatchbayMetadata("<File version=\"1.0.9\"/>"), 0, 109},
                      VersionCase{"NoBlockKeepsZero", "", 0, 0}, VersionCase{"NoBlockKeeps110", "", 110, 110},
                      VersionCase{"ShortVersionCountsMissingDigitsZero", PatchbayMetadata("<File version=\"2\"/>"), 0,
                                  200},
                      VersionCase{"NonDigitsCountZero", PatchbayMetadata("<File version=\"1.x\"/>"), 110, 100}),
    [](const ::testing::TestParamInfo<VersionCase>& p) { return std::string(p.param.name); });

// The fields are read one by one from the bus's metadata, and those the block leaves out end at 0,
// as width and height do here. The nonzero reserved1 set beforehand shows that the load resets it
// and does not merely leave it alone.
TEST_F(Reader, BusBlockGivesTheWindowAndApplyValue) {
    info.templateFlag = 0;
    info.reserved1 = 9;
    ASSERT_EQ(Load(OneBusFile({ComputerSpec()}, {},
                              PatchbayMetadata("<Position x=\"-5\" y=\"7\"/><Apply value=\"258\"/>"))),
              0);
    EXPECT_EQ(info.windowX, -5);
    EXPECT_EQ(info.windowY, 7);
    EXPECT_EQ(info.windowWidth, 0);
    EXPECT_EQ(info.windowHeight, 0);
    // Only the low byte of the value is kept: 258 is 256 + 2, so 2 remains.
    EXPECT_EQ(info.applyValue, 2);
    EXPECT_EQ(info.reserved1, 0u);
    ASSERT_EQ(Bus()->GetNumberOfMetadata(), 1u);
    // Identifiers are kept lower-cased.
    EXPECT_STREQ(Bus()->GetMetadata(0)->creatorID, "{b72b94aa-57d8-11d9-a81c-000393b8c65e}");
}

// One row of the data type table: the type and sequence numbers written to the file and the kind
// of plug that should come of them.
struct TypeCase {
    const char* name;
    std::string dataType;
    unsigned sequence, subSequence;
    int kind;  // 0 audio, 1 MIDI, 2 word clock, -1 not read
};

class PlugTypes : public Reader, public ::testing::WithParamInterface<TypeCase> {};

// The first plug has the type under test and the second is a plain audio input present in each
// case. The second must survive even when the first is not read, so an unknown type skips one plug
// and does not end the device.
TEST_P(PlugTypes, ComeFromTheHALDataType) {
    const TypeCase& c = GetParam();
    DeviceSpec device{
        .plugs = {{.link = "p", .dataType = c.dataType, .sequence = c.sequence, .subSequence = c.subSequence},
                  {.link = "keep", .direction = "in", .dataType = "0"}}};
    ASSERT_EQ(Load(OneBusFile({device})), 0);
    CTarnNodeList* list = Device(0);
    // The word-clock node hangs below the audio node, so it is reached through it. The order of
    // this array has to match the numbers used for kind: 0 audio, 1 MIDI, 2 word clock.
    const std::uint32_t counts[3] = {list->GetAudioNode()->GetOutPlugNum(), list->GetMIDINode()->GetOutPlugNum(),
                                     list->GetAudioNode()->GetWClkNode()->GetOutPlugNum()};
    // Each of the three counts is checked, not just the expected one, so a plug filed under two
    // nodes would fail as well. With kind -1 no index matches and all three must be 0.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(counts[k], k == c.kind ? 1u : 0u) << k;
    EXPECT_EQ(list->GetAudioNode()->GetInPlugNum(), 1u);
    // A type that is not read leaves no plug to look at.
    if (c.kind < 0) return;
    // The base class pointer lets one set of checks serve all three plug classes.
    const CTarnPlugCommon* plug = nullptr;
    if (c.kind == 0) plug = list->GetAudioNode()->GetAudioOut(0);
    else if (c.kind == 1) plug = list->GetMIDINode()->GetMIDIOut(0);
    else plug = list->GetAudioNode()->GetWClkNode()->GetWClkOut(0);
    ASSERT_NE(plug, nullptr);
    EXPECT_STREQ(plug->GetPlugType(), c.kind == 0 ? "audio" : c.kind == 1 ? "midi" : "clock");
    EXPECT_STREQ(plug->GetPlugDirection(), "out");
    EXPECT_STREQ(plug->GetSubUUID(), "p");
    EXPECT_STREQ(plug->GetImplementsUUID(), "{i-p}");
    EXPECT_STREQ(plug->GetMuxPlugUUID(), "{m-p}");
    EXPECT_EQ(plug->GetIsochID(), 3u);
    // The plug keeps the numbers as the file gives them: the MIDI case has sequence 2 and
    // sub-sequence 3 side by side, not combined into one slot number.
    EXPECT_EQ(plug->GetSequence(), c.sequence);
    EXPECT_STREQ(plug->GetPlugName(), "p");
    EXPECT_STREQ(plug->GetNickname(), "p");
    EXPECT_EQ(plug->GetSubSequence(), c.subSequence);
    // The type is text in the file and a number in the plug; the row's text is converted in the
    // same way so that it is written only once in the table.
    EXPECT_EQ(plug->GetDataType(), static_cast<std::uint32_t>(std::stoul(c.dataType)));
}

INSTANTIATE_TEST_SUITE_P(Cases, PlugTypes,
                         ::testing::Values(TypeCase{"Iec60958IsAudio", "0", 1, 0, 0},
                                           TypeCase{"RawAudioIsAudio", "64", 2, 0, 0},
                                           TypeCase{"MidiCountsSubSequences", "128", 2, 3, 1},
                                           TypeCase{"WordClock", "4096", 0, 0, 2},
                                           TypeCase{"OtherTypesAreNotRead", "32", 0, 0, -1}),
                         [](const ::testing::TestParamInfo<TypeCase>& p) { return std::string(p.param.name); });

// The computer's plugs: audio outputs with sequences 0 and 1, MIDI outputs with sequence 2 and sub-sequences
// 0 and 1 (16 and 17), listed MIDI first.
std::vector<PlugSpec> ComputerPlugs() {
    // A MIDI plug's number is sequence x 8 + sub-sequence, which gives 2 x 8 + 0 = 16 for "m0" and
    // 2 x 8 + 1 = 17 for "m1". Within each kind the higher one is listed first, so file order and
    // sequence order give different results.
    return {{.link = "m1", .dataType = "128", .sequence = 2, .subSequence = 1},
            {.link = "m0", .dataType = "128", .sequence = 2, .subSequence = 0},
            {.link = "a1", .dataType = "0", .sequence = 1},
            {.link = "a0", .dataType = "0", .sequence = 0}};
}

// With version 1.1.0 the computer's plugs go to the slot their sequence asks for, in arrays of
// fixed size. The MIDI outputs numbered 16 and 17 end in slots 0 and 1 because the two audio
// outputs ahead of them, sequences 0 and 1, are counted off.
TEST_F(Reader, AVersion110ComputerPlacesPlugsBySequence) {
    // Audio first, so that MIDI outputs count from the highest audio output.
    std::vector<PlugSpec> plugs = ComputerPlugs();
    // The two swaps reverse the list, from m1, m0, a1, a0 to a0, a1, m0, m1.
    std::swap(plugs[0], plugs[3]);
    std::swap(plugs[1], plugs[2]);
    ASSERT_EQ(Load(OneBusFile({ComputerSpec(plugs)}, {}, PatchbayMetadata("<File version=\"1.1.0\"/>"))), 0);
    CTarnNodeList* pc = Device(0);
    // The counts are the sizes of the computer's arrays and not the number of plugs read: the file
    // holds two audio outputs, two MIDI outputs, no inputs and no clock. Code going through the
    // slots has to expect empty ones.
    ASSERT_EQ(pc->GetAudioNode()->GetOutPlugNum(), 32u);
    ASSERT_EQ(pc->GetMIDINode()->GetOutPlugNum(), 16u);
    ASSERT_EQ(pc->GetAudioNode()->GetInPlugNum(), 32u);
    EXPECT_EQ(pc->GetAudioNode()->GetWClkNode()->GetOutPlugNum(), 1u);
    EXPECT_STREQ(pc->GetAudioNode()->GetAudioOut(0)->GetSubUUID(), "a0");
    EXPECT_STREQ(pc->GetAudioNode()->GetAudioOut(1)->GetSubUUID(), "a1");
    EXPECT_STREQ(pc->GetMIDINode()->GetMIDIOut(0)->GetSubUUID(), "m0");
    EXPECT_STREQ(pc->GetMIDINode()->GetMIDIOut(1)->GetSubUUID(), "m1");
    EXPECT_EQ(pc->GetMIDINode()->GetMIDIOut(1)->GetPlugID(), 1u);
    // Slots the file did not fill stay empty, owned by their node.
    EXPECT_EQ(pc->GetAudioNode()->GetAudioOut(2)->GetSubUUID(), nullptr);
    EXPECT_EQ(pc->GetAudioNode()->GetAudioOut(31)->GetOwner(), pc->GetAudioNode());
    // The computer is element type 0 and its clock node is a master. An ordinary device, as tested
    // further down, is type 2 and not a master.
    EXPECT_EQ(pc->GetElementType(), 0u);
    EXPECT_TRUE(pc->GetAudioNode()->GetWClkNode()->IsMasterNode());
}

// The same plugs as in the previous test but with no version block and a default of 0. Sequences
// are now ignored for placement: "m1" stands before "m0" in the file and so takes slot 0, and
// likewise "a1" before "a0".
TEST_F(Reader, WithoutAVersionTheComputersPlugsGoInFileOrder) {
    ASSERT_EQ(Load(OneBusFile({ComputerSpec(ComputerPlugs())})), 0);
    CTarnNodeList* pc = Device(0);
    EXPECT_STREQ(pc->GetMIDINode()->GetMIDIOut(0)->GetSubUUID(), "m1");
    EXPECT_STREQ(pc->GetMIDINode()->GetMIDIOut(1)->GetSubUUID(), "m0");
    EXPECT_STREQ(pc->GetAudioNode()->GetAudioOut(0)->GetSubUUID(), "a1");
    EXPECT_STREQ(pc->GetAudioNode()->GetAudioOut(1)->GetSubUUID(), "a0");
}

// Streams of several devices meet at the computer: a plug whose sequence puts it outside the fixed arrays (a KSV
// sends its MIDI behind its four audio outputs: sequence 4, slot 32), at a slot another plug of the file took first
// (two devices each send MIDI at sequence 0), or whose MIDI output arithmetic goes negative takes the first slot
// still free, plug ID and all. The computer has a clock output for each device it clocks: both of the file's are kept,
// each at its sequence.
TEST_F(Reader, AComputerPlugWithoutASlotOfItsOwnTakesTheFirstFreeOne) {
    // Audio slots run from 0 to 31, so "ok" at 31 just fits while "far" at 32 does not and falls
    // back to slot 0. Among the MIDI inputs "rj6" gets slot 0 by its own number; "ksv" asks for 4
    // x 8 = 32 and "zk16" for the slot already taken, so they end in 1 and 2.
    const std::vector<PlugSpec> plugs{{.link = "neg", .dataType = "128", .sequence = 1, .subSequence = 0},
                                      {.link = "far", .dataType = "0", .sequence = 32},
                                      {.link = "ok", .dataType = "0", .sequence = 31},
                                      {.link = "clk", .dataType = "4096", .sequence = 1},
                                      {.link = "clk2", .dataType = "4096", .sequence = 0},
                                      {.link = "rj6", .direction = "in", .dataType = "128"},
                                      {.link = "ksv", .direction = "in", .dataType = "128", .sequence = 4},
                                      {.link = "zk16", .direction = "in", .dataType = "128"}};
    ASSERT_EQ(Load(OneBusFile({ComputerSpec(plugs)}, {}, PatchbayMetadata("<File version=\"1.1.0\"/>"))), 0);
    CTarnNodeList* pc = Device(0);
    // Each row pairs the plug found in a slot with the link expected there, so the loop below can
    // check both the placement and the ID.
    const struct {
        CTarnPlugCommon* plug;
        const char* link;
        std::uint32_t slot;
    } placed[] = {{pc->GetAudioNode()->GetAudioOut(31), "ok", 31},
                  {pc->GetAudioNode()->GetAudioOut(0), "far", 0},
                  {pc->GetMIDINode()->GetMIDIOut(0), "neg", 0},
                  {pc->GetAudioNode()->GetWClkNode()->GetWClkOut(1), "clk", 1},
                  {pc->GetAudioNode()->GetWClkNode()->GetWClkOut(0), "clk2", 0},
                  {pc->GetMIDINode()->GetMIDIIn(0), "rj6", 0},
                  {pc->GetMIDINode()->GetMIDIIn(1), "ksv", 1},
                  {pc->GetMIDINode()->GetMIDIIn(2), "zk16", 2}};
    for (const auto& p : placed) {
        ASSERT_NE(p.plug, nullptr) << p.link;
        EXPECT_STREQ(p.plug->GetSubUUID(), p.link) << p.slot;
        // The plug ID must follow the slot actually taken, not the one the sequence asked for;
        // "far" has ID 0, not 32.
        EXPECT_EQ(p.plug->GetPlugID(), p.slot) << p.link;
    }
    // Slot 3 is empty, so the three MIDI inputs were placed once each and left no second copy
    // behind.
    EXPECT_EQ(pc->GetMIDINode()->GetMIDIIn(3)->GetSubUUID(), nullptr);
}
// The menu application gives the computer a plug for each channel of each device it joins, on streams of that
// device's own, their sequences counted from 0 on each: a file of five devices joined holds more computer plugs
// than its fixed arrays, many at a sequence another took first. Read in file order or by sequence, the computer
// keeps every one, each with its link, and its arrays hold them all; only its one word-clock input stays alone.
TEST_F(Reader, TheComputerKeepsEveryPlugOfAFileThatHoldsMoreThanItsOwn) {
    struct Side {
        const char* name;
        const char* direction;
        const char* dataType;
        std::vector<unsigned> streams;  // the plugs on each stream, at sequences from 0
    };
    // The streams add up to 24 + 8 + 4 + 4 = 40 audio inputs and 18 + 8 + 4 + 4 = 34 outputs,
    // against 32 slots, and to 18 MIDI plugs each way, against 16. The two clock inputs compete
    // for a single slot. These sums are the expected counts further down, so change both together.
    const Side sides[] = {{"ai", "in", "0", {24, 8, 4, 4}},
                          {"ao", "out", "0", {18, 8, 4, 4}},
                          {"mi", "in", "128", {5, 1, 4, 4, 2, 2}},
                          {"mo", "out", "128", {5, 1, 1, 1, 4, 4, 2}},
                          {"ci", "in", "4096", {1, 1}}};
    std::vector<PlugSpec> plugs;
    std::vector<std::pair<std::string, std::string>> patches;
    std::map<std::string, std::set<std::string>> inFile;
    for (const Side& side : sides) {
        for (std::size_t stream = 0; stream < side.streams.size(); ++stream) {
            for (unsigned k = 0; k < side.streams[stream]; ++k) {
                // Side, stream and position make each link unique, for example "ai0-3". The
                // uniqueness matters because links are later compared as sets, where duplicates
                // would vanish unnoticed.
                const std::string link = std::string(side.name) + std::to_string(stream) + "-" + std::to_string(k);
                // MIDI plugs share sequence 0 and count up in the sub-sequence, while the other
                // kinds count up in the sequence. Either way each new stream starts again at 0 and
                // collides with the one before.
                const bool midi = std::string(side.dataType) == "128";
                plugs.push_back({.link = link, .direction = side.direction, .dataType = side.dataType,
                                 .sequence = midi ? 0 : k, .subSequence = midi ? k : 0});
                // The peer ids belong to no plug in the file. The connection record is still made
                // and holds the peer's id, which is enough to trace each record back to its plug.
                patches.emplace_back("{u-" + link + "}", "{peer-" + link + "}");
                inFile[side.name].insert(link);
            }
        }
    }
    // An empty string stands for no metadata block, which selects file order; the version block
    // selects placing by sequence.
    for (const char* metadata : {"", "<File version=\"1.1.0\"/>"}) {
        SCOPED_TRACE(*metadata == '\0' ? "FileOrder" : "BySequence");
        ASSERT_EQ(Load(OneBusFile({ComputerSpec(plugs)}, patches, *metadata == '\0' ? "" : PatchbayMetadata(metadata))),
                  0);
        const CTarnNodeList& pc = *Device(0);
        const CTarnAudioNode& audio = *pc.GetAudioNode();
        const CTarnMIDINode& midi = *pc.GetMIDINode();
        const CTarnWClkNode& clock = *audio.GetWClkNode();
        const struct {
            const char* name;
            std::uint32_t count;
            // The getters differ in name and return type, so each is wrapped to give the common
            // base class. The lambdas capture the references above and are valid only within this
            // round of the loop.
            std::function<const CTarnPlugCommon*(std::uint32_t)> plug;
            std::uint32_t expected;
        } held[] = {{"ai", audio.GetInPlugNum(), [&](std::uint32_t i) { return audio.GetAudioIn(i); }, 40},
                    {"ao", audio.GetOutPlugNum(), [&](std::uint32_t i) { return audio.GetAudioOut(i); }, 34},
                    {"mi", midi.GetInPlugNum(), [&](std::uint32_t i) { return midi.GetMIDIIn(i); }, 18},
                    {"mo", midi.GetOutPlugNum(), [&](std::uint32_t i) { return midi.GetMIDIOut(i); }, 18},
                    {"ci", clock.GetInPlugNum(), [&](std::uint32_t i) { return clock.GetWClkIn(i); }, 1}};
        for (const auto& side : held) {
            SCOPED_TRACE(side.name);
            EXPECT_EQ(side.count, side.expected);
            std::set<std::string> links;
            for (std::uint32_t i = 0; i < side.count; ++i) {
                const CTarnPlugCommon* plug = side.plug(i);
                ASSERT_NE(plug, nullptr) << i;
                // No slot may be empty here. Together with the expected count this shows that the
                // arrays grew to exactly the number of plugs, 40 instead of 32 for audio inputs,
                // and not to some rounded size.
                ASSERT_NE(plug->GetSubUUID(), nullptr) << i;
                EXPECT_EQ(plug->GetPlugID(), i);
                ASSERT_EQ(plug->GetNumberOfConnection(), 1u) << plug->GetSubUUID();
                // Since the peer's name is built from the plug's link, the record can be checked
                // without knowing which slot the plug was given.
                EXPECT_EQ(std::string(plug->GetConnectionPoint(0)->plugUniqueUUID),
                          "{peer-" + std::string(plug->GetSubUUID()) + "}");
                links.insert(plug->GetSubUUID());
            }
            // The one clock input keeps the file's first.
            if (std::string(side.name) != "ci") {
                EXPECT_EQ(links, inFile[side.name]);
            }
        }
        // Drops this round's tree before the next load. The references taken above point into it
        // and must not be used after this line.
        fileMgr.ReleaseTarnIFList();
    }
}

// The computer clocks each device on a clock output of its own. A join of the menu application gives each output an
// endpoint of its own: every output is kept with its link. A load of a file whose one output feeds several devices
// makes an output for each, all with that output's endpoint: they are the one output, which keeps every link once.
TEST_F(Reader, TheComputersClockOutputsAreKeptOnePerEndpointEachWithItsLinks) {
    struct Case {
        const char* name;
        std::vector<std::string> endpoints;  // of the computer's clock outputs, in file order
        std::vector<std::vector<std::string>> peers;  // of each output kept, in order
    };
    // In "TwoEndpoints" the first and third outputs share "{c-1}", so two outputs remain: the
    // first with peers a and c, the second with b. The order of first appearance in the file is
    // kept.
    const Case cases[] = {
        {"OneEndpointEach", {"{c-1}", "{c-2}", "{c-3}"}, {{"{u-a}"}, {"{u-b}"}, {"{u-c}"}}},
        {"OneEndpointForAll", {"{c-1}", "{c-1}", "{c-1}"}, {{"{u-a}", "{u-b}", "{u-c}"}}},
        {"TwoEndpoints", {"{c-1}", "{c-2}", "{c-1}"}, {{"{u-a}", "{u-c}"}, {"{u-b}"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PlugSpec> plugs;
        std::vector<std::pair<std::string, std::string>> patches;
        const char* devices[] = {"a", "b", "c"};
        for (std::size_t i = 0; i < c.endpoints.size(); ++i) {
            plugs.push_back({.link = "clk" + std::to_string(i), .dataType = "4096", .unique = c.endpoints[i]});
            // Patch i leads from the endpoint of output i to device a, b or c. With a shared
            // endpoint, several patches therefore start from the same id.
            patches.emplace_back(c.endpoints[i], "{u-" + std::string(devices[i]) + "}");
        }
        ASSERT_EQ(Load(OneBusFile({ComputerSpec(plugs)}, patches, PatchbayMetadata("<File version=\"1.1.0\"/>"))), 0);
        const CTarnWClkNode& clock = *Device(0)->GetAudioNode()->GetWClkNode();
        ASSERT_EQ(clock.GetOutPlugNum(), c.peers.size());
        for (std::uint32_t k = 0; k < clock.GetOutPlugNum(); ++k) {
            const CTarnWClkPlug& out = *clock.GetWClkOut(k);
            // The peers are gathered into a list and compared whole, so a wrong order, a missing
            // link or a repeated one each fails.
            std::vector<std::string> peers;
            for (std::uint32_t r = 0; r < out.GetNumberOfConnection(); ++r) {
                peers.emplace_back(out.GetConnectionPoint(r)->plugUniqueUUID);
            }
            EXPECT_EQ(peers, c.peers[k]) << k;
        }
        fileMgr.ReleaseTarnIFList();
    }
}

// A patch to a plug the file does not hold leaves the record naming no plug once the model fills the records from
// the plugs' ids: not the computer's first input, whose GUID 0 and plug ID 0 an empty record would give.
TEST_F(Reader, APatchToAPlugTheFileLacksNamesNoPlugOfTheModel) {
    const DeviceSpec device{.plugs = {{.link = "o"}}};
    // The patch names "{u-gone}", which no plug of the file has. The computer's one input is there
    // as the wrong answer that a record left at zeros would lead to.
    ASSERT_EQ(Load(OneBusFile({ComputerSpec({{.link = "pc", .direction = "in"}}), device}, {{"{u-o}", "{u-gone}"}},
                              PatchbayMetadata("<File version=\"1.1.0\"/>"))),
              0);
    // The tree moves from the file manager to the application manager. From here on it has to be
    // reached through manager, as Bus() and Device() still ask fileMgr.
    manager.SetInterfaceList(fileMgr.GetNumberOfInterface(), fileMgr.DetachInterfaceList());
    manager.SetConnectPlugUUIDData();
    const CTarnBusList* bus = manager.GetInterfaceList(0)->GetBusList(0);
    // The root node is the computer, so the device under test is the next one.
    const CTarnAudioPlug* out = bus->GetRootNode()->GetNextNode()->GetAudioNode()->GetAudioOut(0);
    ASSERT_EQ(out->GetNumberOfConnection(), 1u);
    // The record itself still exists, as the count of 1 shows; only the search for its plug comes
    // up empty.
    EXPECT_EQ(CTarnAppMgr::SearchConnectAudioPlug(true, out->GetConnectionPoint(0), bus), nullptr);
}

// Unlike the computer, a device gets arrays of just the size it needs: two outputs and no inputs.
// The plug with an empty direction belongs to neither side and is left out without failing the
// load.
TEST_F(Reader, AnOrdinaryDeviceGetsExactlyItsPlugs) {
    ASSERT_EQ(Load(OneBusFile({{.plugs = {{.link = "a"}, {.link = "b"}, {.link = "bad", .direction = ""}}}})), 0);
    EXPECT_EQ(Device(0)->GetAudioNode()->GetOutPlugNum(), 2u);
    EXPECT_EQ(Device(0)->GetAudioNode()->GetInPlugNum(), 0u);
    EXPECT_EQ(Device(0)->GetAudioNode()->GetAudioIn(0), nullptr);
    EXPECT_EQ(Device(0)->GetElementType(), 2u);
    EXPECT_EQ(Device(0)->GetAudioNode()->GetAudioOut(1)->GetOwner(), Device(0)->GetAudioNode());
}

// Fourteen hex digits f are 2^56 - 1 = 72057594037927935, and upper or lower case makes no
// difference. The first such device keeps that number and each further one gets one less, ending
// in 934 and 933, so their numeric GUIDs stay distinct. The GUID text is not changed and remains
// the same for all three.
TEST_F(Reader, TemplateDevicesCountDownFromTheTemplateGUID) {
    ASSERT_EQ(Load(OneBusFile({ComputerSpec(), {.guid = "ffffffffffffff"}, {.guid = "FFFFFFFFFFFFFF"},
                               {.guid = "ffffffffffffff"}})),
              0);
    EXPECT_EQ(info.templateFlag, 1u);
    EXPECT_STREQ(Device(0)->GetGuidStr(), "0");
    EXPECT_EQ(Device(0)->GetAudioNode()->GetGuid(), 0u);
    EXPECT_EQ(Device(1)->GetAudioNode()->GetGuid(), 72057594037927935ull);
    EXPECT_EQ(Device(2)->GetMIDINode()->GetGuid(), 72057594037927934ull);
    EXPECT_EQ(Device(3)->GetAudioNode()->GetGuid(), 72057594037927933ull);
    EXPECT_STREQ(Device(3)->GetGuidStr(), "ffffffffffffff");
    // Both counters count only the template devices: the file has four devices, but the computer
    // has GUID 0.
    EXPECT_EQ(manager.GetAddedNodeCount(), 3u);
    EXPECT_EQ(reader.GetApparentGUID(), 3u);
}

// Follows the identity values of one device into the places that hold them. The GUID text is
// lower-cased, and the nodes hold the same GUID as a number parsed from hexadecimal.
TEST_F(Reader, IdentityTextsAndIDs) {
    ASSERT_EQ(Load(OneBusFile({{.guid = "4C7E15000000ABCD"}})), 0);
    CTarnNodeList* list = Device(0);
    EXPECT_STREQ(list->GetGuidStr(), "4c7e15000000abcd");
    EXPECT_EQ(list->GetAudioNode()->GetGuid(), 0x4c7e15000000abcdull);
    EXPECT_STREQ(list->GetNickname(), "Nick QD4");
    EXPECT_STREQ(list->GetVendorName(), "Velmor");
    EXPECT_STREQ(list->GetMIDINode()->GetVendorName(), "Velmor");
    // Two 32-bit numbers are packed into one 64-bit id, 5537301 in the upper half and 65537 in the
    // lower. The cast to 64 bits has to come before the shift, or the upper half would be lost.
    EXPECT_EQ(list->GetAudioNode()->GetModuleID(), (5537301ull << 32) | 65537u);
    EXPECT_EQ(list->GetMIDINode()->GetNodeID(), (5537301ull << 32) | 65537u);
    EXPECT_STREQ(list->GetPortID(), "{p-1}");
    EXPECT_STREQ(list->GetPortConType(), "beta");
    EXPECT_STREQ(list->GetTransporterUUID(), "{t-1}");
    EXPECT_STREQ(Bus()->GetBusUUID(), "{b-1}");
    EXPECT_STREQ(Bus()->GetVirtualBusUUID(), "{v-1}");
    EXPECT_STREQ(Bus()->GetBusName(), "Studio");
    EXPECT_EQ(list->GetAudioNode()->GetWClkNode()->GetWClockNo(), 1u);
    EXPECT_FALSE(list->GetAudioNode()->GetWClkNode()->IsMasterNode());
}

// One row of the rate table: the rate text and mode written to the file, then the rate and mode
// expected after loading.
struct RateCase {
    const char* name;
    std::string rate;
    std::uint32_t mode, expectedRate, expectedMode;
};

class SampleRate : public Reader, public ::testing::WithParamInterface<RateCase> {};

// The rate and the mode depend on each other: at 96000 a mode of 1 is turned into 0, while at
// 44100 or 48000 it stays. A rate of 0 and a text that is no number are both treated as no rate
// given, and the mode is kept then too.
TEST_P(SampleRate, ComesFromTheProfileOrTheNetwork) {
    const RateCase& c = GetParam();
    DeviceSpec device{.rate = c.rate};
    device.metadata = PatchbayMetadata("<Mode value=\"" + std::to_string(c.mode) + "\"/>");
    ASSERT_EQ(Load(OneBusFile({device})), 0);
    EXPECT_EQ(Device(0)->GetAudioNode()->GetCurrentFs(), c.expectedRate);
    EXPECT_EQ(Device(0)->GetMode(), c.expectedMode);
}

// Without the wrapper's service the network rate is the default 48000.
INSTANTIATE_TEST_SUITE_P(Cases, SampleRate,
                         ::testing::Values(RateCase{"HighRateForcesModeZero", "96000", 1, 96000, 0},
                                           RateCase{"BaseRateKeepsTheMode", "44100", 1, 44100, 1},
                                           RateCase{"ZeroTakesTheNetworkRate", "0", 1, 48000, 1},
                                           RateCase{"NotANumberTakesTheNetworkRate", "fast", 1, 48000, 1}),
                         [](const ::testing::TestParamInfo<RateCase>& p) { return std::string(p.param.name); });

// A computer whose entry says no rate, as the enabler, the connection manager and the menu application may write it,
// runs at the rate of the devices the patches join it to, read after it or not; else at the one rate the bus's
// devices say; else, as every device whose entry says none, at the network's. Its own rate, said, stands.
struct ComputerRateCase {
    const char* name;
    std::string computer, joined, other;
    bool patched;
    std::uint32_t expected;
};

class ComputerRate : public Reader, public ::testing::WithParamInterface<ComputerRateCase> {};

// The computer stands first in the file, so the rates it may take over belong to devices read
// after it. For example, with 96000 on the joined device and 44100 on the other, the patch decides
// for 96000; without the patch the two disagree and the network's 48000 is used.
TEST_P(ComputerRate, ComesFromItsEntryItsDevicesOrTheNetwork) {
    const ComputerRateCase& c = GetParam();
    DeviceSpec computer = ComputerSpec({{.link = "pc-o"}});
    computer.rate = c.computer;
    // Each device has a GUID and a transporter of its own, as the plugs are looked up by
    // transporter id and the two devices must not share a description.
    const DeviceSpec joined{.guid = "4c7e150000000001", .transporter = "{t-1}",
                            .plugs = {{.link = "j-i", .direction = "in"}}, .rate = c.joined};
    const DeviceSpec other{.guid = "4c7e150000000002", .transporter = "{t-2}",
                           .plugs = {{.link = "o-i", .direction = "in"}}, .rate = c.other};
    std::vector<std::pair<std::string, std::string>> patches;
    // Only "joined" is ever patched to the computer; "other" merely has its say about the rate of
    // the bus.
    if (c.patched) patches.emplace_back("{u-pc-o}", "{u-j-i}");
    ASSERT_EQ(Load(OneBusFile({computer, joined, other}, patches)), 0);
    EXPECT_EQ(Device(0)->GetAudioNode()->GetCurrentFs(), c.expected);
}

// Without the wrapper's service the network rate is the default 48000.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComputerRate,
    ::testing::Values(ComputerRateCase{"DevicesAgree", "", "96000", "96000", false, 96000},
                      ComputerRateCase{"TheJoinedDeviceDecidesWhereTheyDisagree", "", "96000", "44100", true, 96000},
                      ComputerRateCase{"DevicesDisagreeAndNoneIsJoined", "", "96000", "44100", false, 48000},
                      ComputerRateCase{"TheOneRateSaidWhereTheJoinedSaysNone", "", "", "88200", true, 88200},
                      ComputerRateCase{"NoneSaysARate", "", "", "0", true, 48000},
                      ComputerRateCase{"ItsOwnRateStands", "44100", "96000", "96000", true, 44100}),
    [](const ::testing::TestParamInfo<ComputerRateCase>& p) { return std::string(p.param.name); });

TEST_F(Reader, PatchesConnectBothEndsByLowerCasedIds) {
    DeviceSpec device{.plugs = {{.link = "o", .unique = "{U-O}"}, {.link = "i", .direction = "in", .unique = "{u-i}"}}};
    // Three patches: one to the input, written with mixed case on both sides, one from the output
    // to itself, and one with an empty end that must leave no record. That makes 1 + 2 + 0 = 3
    // records on the output and one on the input.
    ASSERT_EQ(Load(OneBusFile({device}, {{"{u-o}", "{U-I}"}, {"{U-O}", "{u-o}"}, {"{u-o}", ""}})), 0);
    CTarnAudioPlug* out = Device(0)->GetAudioNode()->GetAudioOut(0);
    CTarnAudioPlug* in = Device(0)->GetAudioNode()->GetAudioIn(0);
    EXPECT_STREQ(out->GetUniqueUUID(), "{u-o}");
    // To the input, then a patch to itself: one record for each end.
    ASSERT_EQ(out->GetNumberOfConnection(), 3u);
    EXPECT_STREQ(out->GetConnectionPoint(0)->plugUniqueUUID, "{u-i}");
    EXPECT_STREQ(out->GetConnectionPoint(1)->plugUniqueUUID, "{u-o}");
    EXPECT_STREQ(out->GetConnectionPoint(2)->plugUniqueUUID, "{u-o}");
    ASSERT_EQ(in->GetNumberOfConnection(), 1u);
    EXPECT_STREQ(in->GetConnectionPoint(0)->plugUniqueUUID, "{u-o}");
    // True stands for an input.
    EXPECT_TRUE(in->GetDirection());
}

// An id beyond ASCII ("{Ä-O}") is lower-cased whole by the Unicode rules ("{ä-o}"), its ASCII letters with it.
TEST_F(Reader, IdsBeyondASCIIAreLowerCasedWhole) {
    // The bytes C3 84 are the capital letter in UTF-8 and C3 A4 the small one. Lowering only ASCII
    // letters would leave them different, and the patch below would find neither plug. In these
    // literals the dash also ends the hex escape; a hex digit directly after it would be read as
    // part of the escape.
    DeviceSpec device{.plugs = {{.link = "o", .unique = "{\xC3\x84-O}"},
                                {.link = "i", .direction = "in", .unique = "{\xC3\xA4-i}"}}};
    ASSERT_EQ(Load(OneBusFile({device}, {{"{\xC3\xA4-o}", "{\xC3\x84-I}"}})), 0);
    CTarnAudioPlug* out = Device(0)->GetAudioNode()->GetAudioOut(0);
    EXPECT_STREQ(out->GetUniqueUUID(), "{\xC3\xA4-o}");
    ASSERT_EQ(out->GetNumberOfConnection(), 1u);
    EXPECT_STREQ(out->GetConnectionPoint(0)->plugUniqueUUID, "{\xC3\xA4-i}");
}

// Where a file describes one id twice, the reader takes what a walk in file order finds: the first "Transporter"
// of a transporter id, the last "NodeApplicationPlug" of a link for the plug's own ids but the first for its type
// and sequence, the first "NodeControlPlug" and "MUXPlug" of an id.
TEST_F(Reader, DescriptionsGivenTwiceResolveAsAWalkInFileOrder) {
    DeviceSpec device{.plugs = {{.link = "a"}}};
    // For link "a" the first description, id "A", implements "{i-first}", and the last, id "a",
    // implements "{i-last}". The two lead to different control plugs, so each value checked below
    // shows which description it came from. The second transporter is empty: if it won over the
    // first, the device would have no plugs at all.
    const std::string hals =
        "<HALs>\n"
        "<Transporter halID=\"{T-1}\"><DeviceTransporter><NodeApplication>"
        "<NodeApplicationPlug implements=\"{i-first}\" id=\"A\"/>"
        "<NodeApplicationPlug implements=\"{i-other}\" id=\"b\"/>"
        "<NodeApplicationPlug implements=\"{i-last}\" id=\"a\"/>"
        "</NodeApplication><NodeController><NodeControlPlugProfile profileSampleRate=\"48000\">"
        "<NodeControlPlug MUXPlugID=\"{m-1}\" dataType=\"128\" sequence=\"1\" subSequence=\"2\" id=\"{i-first}\"/>"
        "<NodeControlPlug MUXPlugID=\"{m-2}\" dataType=\"0\" sequence=\"5\" id=\"{i-last}\"/>"
        "<NodeControlPlug MUXPlugID=\"{m-9}\" dataType=\"0\" sequence=\"9\" id=\"{i-last}\"/>"
        "</NodeControlPlugProfile>"
        "<MUXPlug isochID=\"4\" id=\"{m-2}\"/><MUXPlug isochID=\"7\" id=\"{M-2}\"/>"
        "</NodeController></DeviceTransporter></Transporter>\n"
        "<Transporter halID=\"{t-1}\"><DeviceTransporter/></Transporter>\n"
        "</HALs>\n";
    ASSERT_EQ(Load(ConfigXml(NetworkXml(BusXml({device})) + hals + ConnectionsXml({}))), 0);
    // The first description makes the plug a MIDI output (data type 128) with sequence 1 x 8 + 2 ...
    ASSERT_EQ(Device(0)->GetMIDINode()->GetOutPlugNum(), 1u);
    EXPECT_EQ(Device(0)->GetAudioNode()->GetOutPlugNum(), 0u);
    CTarnMIDIPlug* plug = Device(0)->GetMIDINode()->GetMIDIOut(0);
    // ... while its own ids come from the last, whose first control plug and first MUX plug of that id count.
    EXPECT_STREQ(plug->GetImplementsUUID(), "{i-last}");
    EXPECT_STREQ(plug->GetMuxPlugUUID(), "{m-2}");
    // The sequence stored in the plug is 5, from the first control plug of "{i-last}". The 1 from
    // "{i-first}" serves only to place the plug, and the later 9 is ignored.
    EXPECT_EQ(plug->GetSequence(), 5u);
    EXPECT_EQ(plug->GetIsochID(), 4u);
}

// One row of the mode table: how the device names itself, its model id, the output channel string
// and the mode expected.
struct ZK16Case {
    const char* name;
    std::string model;
    std::string modelID;
    std::string outputs;
    std::uint32_t expectedMode;
};

class ServiceMode : public Reader, public ::testing::WithParamInterface<ZK16Case> {};

// The mode is derived from the length of the selected channel string: eight marks give mode 1,
// sixteen give 0, and three leave the mode at its starting 0. The rule applies only to a card
// recognised by its model name or its model id; the same eight marks on a "QD4" change nothing.
TEST_P(ServiceMode, FollowsTheSelectedOutputChannels) {
    DeviceSpec device{.model = GetParam().model, .modelID = GetParam().modelID};
    device.metadata = ServiceMetadata(GetParam().outputs);
    ASSERT_EQ(Load(OneBusFile({device})), 0);
    EXPECT_EQ(Device(0)->GetMode(), GetParam().expectedMode);
    ASSERT_EQ(Device(0)->GetNumberOfMetadata(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the stored data begins with the tag.
    EXPECT_EQ(std::string(Device(0)->GetMetadata(0)->data).rfind("<tCMS>", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ServiceMode,
                         ::testing::Values(ZK16Case{"EightChannelsIsMode1", "ZK16-Tarn PCI", "65537", "XXXXXXXX", 1},
                                           ZK16Case{"SixteenChannelsIsMode0", "ZK16-Tarn PCI", "65537",
                                                    "XXXXXXXXXXXXXXXX", 0},
                                           ZK16Case{"OtherCountsKeepTheMode", "ZK16-Tarn PCI", "65537", "XXX", 0},
                                           // A card that names itself "ZK16" is known by the card's model id.
                                           ZK16Case{"ACardKnownByItsModelID", "ZK16", "1179648", "XXXXXXXX", 1},
                                           ZK16Case{"OtherModelsAreMode0", "QD4", "65537", "XXXXXXXX", 0}),
                         [](const ::testing::TestParamInfo<ZK16Case>& p) { return std::string(p.param.name); });

TEST_F(Reader, DeviceBlockGivesPlacesIconColourAndMode) {
    DeviceSpec device;
    // Two metadata blocks on one device: the service's own and the patchbay's. Mode 3 from the
    // patchbay block has to be the final one, whatever the service block says.
    device.metadata = ServiceMetadata("XXXXXXXX") +
                      PatchbayMetadata("<AudioPosition x=\"4\" y=\"2\"/><MIDIPosition x=\"1\"/><Icon value=\"7\"/>"
                                       "<Color rgb=\"197121\"/><Mode value=\"3\"/>");
    ASSERT_EQ(Load(OneBusFile({device})), 0);
    CTarnNodeList* list = Device(0);
    EXPECT_EQ(list->GetAudioNode()->GetPosition(), (CPoint{4, 2}));
    // A position needs both coordinates.
    EXPECT_EQ(list->GetMIDINode()->GetPosition(), (CPoint{0, 0}));
    EXPECT_EQ(list->GetNodeIcon(), 7u);
    // The colour is one number with a component in each byte, lowest first: 1 + 2 x 256 + 3 x
    // 65536 = 197121.
    EXPECT_EQ(list->GetBackColor(), (COLORREF{1, 2, 3}));
    EXPECT_FALSE(list->GetAudioNode()->IsNewNode());
    EXPECT_EQ(list->GetMode(), 3u);
}

struct RefusedCase {
    const char* name;
    std::string text;
};

class RefusedFile : public Reader, public ::testing::WithParamInterface<RefusedCase> {};

// A refused file must leave the caller's document as it was. The test plants recognisable values
// and an interface list first, then checks that they are all still there. The "CutOff" case begins
// like a proper configuration, so nothing may be changed until the whole text has been parsed.
TEST_P(RefusedFile, AnswersOneAndTouchesNothing) {
    info.windowX = 11;
    info.templateFlag = 1;
    auto* previous = new CTarnInterfaceList[1];
    fileMgr.SetInterfaceList(previous);
    fileMgr.SetNumberOfInterface(1);
    EXPECT_EQ(Load(GetParam().text), 1);
    EXPECT_EQ(info.windowX, 11);
    EXPECT_EQ(info.templateFlag, 1u);
    // The same pointer shows that the old list was neither replaced nor reset by the failed load.
    EXPECT_EQ(fileMgr.GetInterfaceList(0), previous);
    // The global symbol table must not be left set after a refusal either.
    EXPECT_EQ(gsymtab, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedFile,
                         ::testing::Values(RefusedCase{"NotXML", "this is no configuration"},
                                           RefusedCase{"CutOff", "<?xml version=\"1.0\"?><TarnConfiguration><HALs>"},
                                           RefusedCase{"AnotherRoot", "<?xml version=\"1.0\"?><Other/>"},
                                           RefusedCase{"Empty", ""}),
                         [](const ::testing::TestParamInfo<RefusedCase>& p) { return std::string(p.param.name); });

TEST_F(Reader, AFileThatDoesNotExistAnswersOne) {
    // A URL can be made for a path that does not exist, so the failure comes from the reader and
    // not from this call. The 17 is the length of the path in bytes and has to change along with
    // it.
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>("/no/such/file.tnc"),
                                                           17, false);
    EXPECT_EQ(reader.LoadACXMLData(url, &manager, &info, 0), 1);
    CFRelease(url);
    // The cast picks the overload that takes an FSSpec, since a bare nullptr would not say which
    // is meant. A null record is answered like a missing file.
    EXPECT_EQ(reader.LoadACXMLData(static_cast<const FSSpec*>(nullptr), &manager, &info, 0), 1);
}

// The second way in: the file is named by an FSSpec record and must be read just as through a URL.
TEST_F(Reader, AnFSSpecRecordNamesTheFileToRead) {
    const auto path = folder.File("record.tnc", OneBusFile({ComputerSpec(), {.model = "QD4"}}));
    FSRef ref;
    // The record is obtained in two steps, path to FSRef and FSRef to FSSpec. The first needs an
    // existing file, so the file is written before and removed only once the record is complete.
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    FSSpec record;
    ASSERT_EQ(FSGetCatalogInfo(&ref, 0, nullptr, nullptr, &record, nullptr), noErr);
    EXPECT_EQ(reader.LoadACXMLData(&record, &manager, &info, 0), 0);
    ASSERT_NE(Device(1), nullptr);
    EXPECT_STREQ(Device(1)->GetModuleName(), "QD4");

    // A record of a file that is gone makes no reference: nothing is read.
    std::filesystem::remove(path);
    // A marker value, to show that the failed second load does not write to info.
    info.windowX = 11;
    EXPECT_EQ(reader.LoadACXMLData(&record, &manager, &info, 0), 1);
    EXPECT_EQ(info.windowX, 11);
}

// A name of 300 bytes is shortened to 255 and the load still succeeds; an overlong value is no
// reason to refuse the file.
TEST_F(Reader, ValuesAreCutAt255Bytes) {
    DeviceSpec device{.model = std::string(300, 'm')};
    ASSERT_EQ(Load(OneBusFile({device})), 0);
    EXPECT_EQ(std::strlen(Device(0)->GetModuleName()), 255u);
}

}  // namespace
