// The property lists of the patchbay's bundle, the node limit and the bandwidth estimate they feed.
#include <gtest/gtest.h>

#include <optional>

#include "AlertTexts.h"
#include "Answerer.h"
#include "BandwidthAnswer.h"
#include "CFString.h"
#include "LCommander.h"
#include "ModelBuilder.h"
#include "PatchbayBundle.h"
#include "PatchbayMessages.h"
#include "TarnBundleTables.h"
#include "TarnCommandTarget.h"
#include "TarnResources.h"

namespace patchbay_test {
namespace {

class PatchbayBundleTables : public PatchbayBundleFixture {
protected:
    PatchbayBundleTables() {
        platform::answerer::reset();
        TarnForgetResources();
        RegisterPatchbayMessages();
    }
    ~PatchbayBundleTables() override {
        manager.ReleaseEnablerCtrl();
        platform::answerer::reset();
        TarnForgetResources();
    }
    // One bus holding count plain devices.
    void GiveDevices(std::size_t count) {
        std::vector<NodeDesc> nodes;
        for (std::size_t i = 0; i < count; ++i) nodes.push_back({.guid = i + 1});
        GiveTree(manager, {nodes});
    }

    CTarnAppMgr manager;
};

TEST_F(PatchbayBundleTables, AListLoadsFromTheMainBundleAndAFileThatDoesNotParseGivesNone) {
    CFPropertyListRef list = reinterpret_cast<CFPropertyListRef>(1);
    EXPECT_FALSE(CTarnAppMgr::LoadDeviceListTable(CFSTR("Device"), CFSTR("plist"), &list));
    EXPECT_EQ(list, nullptr);

    WriteList("Device", Plist("<array><dict><key>model</key><string>QD4</string></dict></array>"));
    ASSERT_TRUE(CTarnAppMgr::LoadDeviceListTable(CFSTR("Device"), CFSTR("plist"), &list));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(CFGetTypeID(list), CFArrayGetTypeID());
    EXPECT_EQ(TarnPlistText(TarnPlistDictionaryAt(static_cast<CFArrayRef>(list), 0), "model"), "QD4");
    CFRelease(list);

    WriteList("Device", Plist("<array><dict><key>model</key>"));
    EXPECT_TRUE(CTarnAppMgr::LoadDeviceListTable(CFSTR("Device"), CFSTR("plist"), &list));
    EXPECT_EQ(list, nullptr);
    EXPECT_FALSE(TarnBundleTable("Device").Loaded());
}

TEST_F(PatchbayBundleTables, LeavesAreReadAsTextsAndDecimalNumbers) {
    WriteList("HALUUID", Plist("<dict><key>n</key><string>42</string><key>neg</key><string>-1</string>"
                               "<key>big</key><string>4294967296</string><key>word</key><string>4x</string>"
                               "<key>int</key><integer>7</integer><key>d</key><dict/><key>a</key><array/></dict>"));
    TarnBundleTable table("HALUUID");
    CFDictionaryRef root = table.Dictionary();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(table.Array(), nullptr);
    EXPECT_EQ(TarnPlistDecimal(root, "n"), 42u);
    for (const char* key : {"neg", "big", "word", "int", "d", "missing"}) {
        EXPECT_EQ(TarnPlistDecimal(root, key), std::nullopt) << key;
    }
    EXPECT_EQ(TarnPlistText(root, "word"), "4x");
    EXPECT_NE(TarnPlistDictionary(root, "d"), nullptr);
    EXPECT_EQ(TarnPlistDictionary(root, "a"), nullptr);
    EXPECT_NE(TarnPlistArray(root, "a"), nullptr);
    EXPECT_EQ(TarnPlistDictionaryAt(TarnPlistArray(root, "a"), 0), nullptr);
}

TEST_F(PatchbayBundleTables, MissingListsAndKeysTakeTheDefaults) {
    struct Case {
        const char* name;
        bool listed;
        std::vector<std::pair<const char*, const char*>> routa;
        std::uint32_t maxNodes, overhead, header, sample;
    };
    const Case cases[] = {
        {"NoList", false, {}, 5, 135, 5, 8},
        {"AllKeys", true,
         {{"NUMMAXNODES", "8"}, {"BANDWIDTH_OVERHEAD", "100"}, {"BANDWIDTH_HEADER", "6"}, {"BANDWIDTH_SAMPLE", "9"}},
         8, 100, 6, 9},
        {"OneKey", true, {{"BANDWIDTH_HEADER", "3"}}, 5, 135, 3, 8},
        {"NotANumber", true, {{"NUMMAXNODES", "eight"}, {"BANDWIDTH_SAMPLE", ""}}, 5, 135, 5, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.listed) WriteRouta(c.routa);
        const TarnRoutaLimits limits = TarnLoadRoutaLimits();
        EXPECT_EQ(limits.maxNodes, c.maxNodes);
        EXPECT_EQ(limits.charge.overhead, c.overhead);
        EXPECT_EQ(limits.charge.header, c.header);
        EXPECT_EQ(limits.charge.sample, c.sample);
    }
}

// A model's charge in "BANDWIDTH_BY_MODEL" takes the list's own for every key it lacks; an unlisted model, and a
// model whose entry is no dictionary, is charged the list's own.
TEST_F(PatchbayBundleTables, AModelsChargeTakesTheListsOwnForEveryKeyItLacks) {
    WriteList("TarnRouta", Plist("<dict><key>BANDWIDTH_HEADER</key><string>6</string><key>BANDWIDTH_BY_MODEL</key>"
                                 "<dict><key>8</key><dict><key>BANDWIDTH_OVERHEAD</key><string>352</string></dict>"
                                 "<key>7</key><string>352</string></dict></dict>"));
    const TarnRoutaLimits limits = TarnLoadRoutaLimits();
    struct Case {
        const char* model;
        std::uint32_t overhead, header, sample;
    };
    const Case cases[] = {{"8", 352, 6, 8}, {"7", 135, 6, 8}, {"9", 135, 6, 8}, {nullptr, 135, 6, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model != nullptr ? c.model : "none");
        const TarnStreamCharge& charge = limits.ChargeOf(c.model);
        EXPECT_EQ(charge.overhead, c.overhead);
        EXPECT_EQ(charge.header, c.header);
        EXPECT_EQ(charge.sample, c.sample);
    }
}

TEST_F(PatchbayBundleTables, ABusMayHoldNodesUpToTheLimitAndOneFewerBeforeAnAddition) {
    struct Case {
        const char* name;
        const char* limit;  // null: no "TarnRouta"
        std::size_t nodes;
        bool passes, passesAdding;
    };
    const Case cases[] = {
        {"DefaultAtTheLimit", nullptr, 5, true, false},
        {"DefaultOver", nullptr, 6, false, false},
        {"DefaultBelow", nullptr, 4, true, true},
        {"EightWithSeven", "8", 7, true, true},
        {"EightWithEight", "8", 8, true, false},
        {"ZeroAllowsNoAddition", "0", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.limit != nullptr) WriteRouta({{"NUMMAXNODES", c.limit}});
        GiveDevices(c.nodes);
        EXPECT_EQ(manager.chkNodeNum(false), c.passes);
        EXPECT_EQ(manager.chkNodeNum(true), c.passesAdding);
        manager.ReleaseEnablerCtrl();
    }
}

// Connects output i of every listed kind: audio outputs, MIDI outputs, word-clock outputs.
void Connect(CTarnNodeList& list, const std::vector<std::uint32_t>& audio, const std::vector<std::uint32_t>& midi,
             const std::vector<std::uint32_t>& clock) {
    for (std::uint32_t i : audio) AddRecord(*list.GetAudioNode()->GetAudioOut(i), 99, 0);
    for (std::uint32_t i : midi) AddRecord(*list.GetMIDINode()->GetMIDIOut(i), 99, 0);
    for (std::uint32_t i : clock) AddRecord(*list.GetAudioNode()->GetWClkNode()->GetWClkOut(i), 99, 0);
}

// The estimate charges a quadlet the allocation units of the speed the bus's streams run at (here the speed the model
// takes for the bus, the network telling none). One patch, a device sending its 8 channels at 48 kHz, on a bus with
// 1000 units left: it fits at S200 and faster, and is refused at S100 and at a speed the bus does not have, which is
// charged as the slowest.
TEST_F(PatchbayBundleTables, APatchThatFitsTheBusAtS400IsRefusedOnlyAtS100) {
    BandwidthAnswer application;
    StBandwidthTarget target(application);
    application.units = 1000;
    struct Case {
        const char* name;
        std::uint32_t speed;
        std::uint32_t units;  // 135 + (units of a quadlet) x (8 x 8 + 5)
        bool fits;
    };
    const Case cases[] = {
        {"S100", 100, 135 + 16 * 69, false},       {"S200", 200, 135 + 8 * 69, true},
        {"S400", 400, 135 + 4 * 69, true},         {"S800", 800, 135 + 2 * 69, true},
        {"S1600", 1600, 135 + 69, true},           {"NoBusSpeed", 300, 135 + 16 * 69, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GiveTree(manager, {{{.guid = 1, .audioOut = std::vector<PlugDesc>(8)}}});
        CTarnNodeList& list = *manager.GetInterfaceList(0)->GetBusList(0)->GetRootNode();
        list.SetModelID(Text("9"));
        list.GetAudioNode()->SetCurrentFs(48000);
        list.GetAudioNode()->SetModuleName(Text("Rack"));
        Connect(list, {0}, {}, {});
        manager.SetBusSpeed(c.speed);
        EXPECT_EQ(manager.BandwidthNeeded(), c.units);
        EXPECT_EQ(manager.CheckBandWidthBeforeBeingReflected(0, 0), c.fits);
        if (c.fits) {
            EXPECT_TRUE(platform::answerer::asked().empty());
        } else {
            ASSERT_EQ(platform::answerer::asked().size(), 1u);
            EXPECT_EQ(patchbay_test::Alerts().front(), PatchbayMessageTexts()[39] + "\rRack");
        }
        platform::answerer::reset();
        manager.ReleaseEnablerCtrl();
    }
}

// Plugs as the model holds them: on a stream, at sequences counted from first.
std::vector<PlugDesc> OnStream(std::size_t count, std::uint32_t stream, std::uint32_t first = 0) {
    std::vector<PlugDesc> plugs(count);
    for (std::size_t i = 0; i < count; ++i) {
        plugs[i] = {.stream = stream, .sequence = first + static_cast<std::uint32_t>(i)};
    }
    return plugs;
}

// The computer's MIDI outputs as its node lays them out: two sequences of eight on its first stream.
std::vector<PlugDesc> ComputerMIDIOutputs() {
    std::vector<PlugDesc> plugs(16);
    for (std::uint32_t i = 0; i < 16; ++i) plugs[i] = {.stream = 0, .sequence = i / 8};
    return plugs;
}

// Each stream takes what the transporters allocate for it: its overhead (135 units) and, every cycle, a packet of
// 8 data blocks (16 above 48 kHz) of a quadlet for each of its sequences and 5 quadlets around them, at 4 units a
// quadlet at S400. A model whose transporter charges otherwise is charged as the list says (the VTR08's 352 units of
// overhead, the test devices' plug-in that allocates nothing).
TEST_F(PatchbayBundleTables, TheBandwidthEstimateFitsExactlyWhatTheBusHasLeft) {
    WriteList("TarnRouta", Plist("<dict><key>BANDWIDTH_BY_MODEL</key><dict>"
                                 "<key>8</key><dict><key>BANDWIDTH_OVERHEAD</key><string>352</string></dict>"
                                 "<key>61695</key><dict><key>BANDWIDTH_OVERHEAD</key><string>0</string>"
                                 "<key>BANDWIDTH_HEADER</key><string>0</string>"
                                 "<key>BANDWIDTH_SAMPLE</key><string>0</string></dict></dict></dict>"));
    BandwidthAnswer application;
    LCommander* previous = LCommander::sTarget;
    LCommander::sTarget = &application;
    const std::vector<PlugDesc> eight = OnStream(8, 0), sixteen = OnStream(16, 0), two = OnStream(2, 0);
    struct Case {
        const char* name;
        NodeDesc node;
        const char* modelID;
        std::uint32_t rate;
        std::vector<std::uint32_t> audio, midi, clock;
        std::uint32_t cost;
    };
    const Case cases[] = {
        // 135 x 1 + 4 x (8 x 8 + 5 x 1): every channel of a device goes out once one is connected.
        {"DeviceAt48k", {.guid = 1, .audioOut = eight}, "9", 48000, {0}, {}, {}, 411},
        // 135 + 4 x (2 x 8 x 8 + 5)
        {"DeviceAt96k", {.guid = 1, .audioOut = eight}, "9", 96000, {0}, {}, {}, 667},
        // 135 + 4 x (8 x 10 + 5): the computer's stream carries its channels up to the highest connected one.
        {"ComputerSendsUpToTheHighestConnectedChannel", {.guid = 1, .audioOut = sixteen, .elementType = 0}, "9",
         48000, {3, 9}, {}, {}, 475},
        // 135 + 4 x (8 x (1 + 2) + 5): its MIDI goes on the same stream, after the audio, on the sequence its
        // number gives.
        {"ComputerMIDIFollowsItsAudio", {.guid = 1, .audioOut = sixteen, .midiOut = ComputerMIDIOutputs(),
                                         .elementType = 0},
         "9", 48000, {0}, {9}, {}, 251},
        // 135 + 4 x (8 x (2 + 1) + 5): MIDI alone goes out after two placeholder sequences.
        {"ComputerMIDIAlone", {.guid = 1, .audioOut = sixteen, .midiOut = ComputerMIDIOutputs(), .elementType = 0},
         "9", 48000, {}, {0}, {}, 251},
        // 135 + 4 x (8 x 2 + 5): a word clock alone goes out on a stream of two placeholder sequences.
        {"ComputerClockAlone", {.guid = 1, .audioOut = sixteen, .clockOut = {{}}, .elementType = 0}, "9", 48000, {},
         {}, {0}, 219},
        // 135 x 2 + 4 x (8 x (2 + 1) + 5 x 2): a device whose MIDI goes on a stream of its own sends both.
        {"MidiOnAStreamOfItsOwn", {.guid = 1, .audioOut = two, .midiOut = {{.stream = 1}, {.stream = 1}}}, "9", 44100,
         {}, {1}, {},
         406},
        // 135 + 4 x (8 x (2 + 1) + 5): a device that carries its MIDI on its audio stream sends one.
        {"MidiOnTheAudioStream", {.guid = 1, .audioOut = two, .midiOut = {{}, {}}}, "9", 44100, {}, {1}, {}, 251},
        // (135 + 4 x (8 x (8 + 1) + 5)) x 2: a device with two streams of eight channels and a MIDI sequence each.
        {"TwoStreams", {.guid = 1, .audioOut = [] {
                            std::vector<PlugDesc> plugs = OnStream(8, 0);
                            for (const PlugDesc& plug : OnStream(8, 1)) plugs.push_back(plug);
                            return plugs;
                        }(),
                        .midiOut = {{.stream = 0}, {.stream = 1}}},
         "9", 48000, {9}, {}, {}, 886},
        // The simulated studios' test devices: their plug-in takes no bandwidth for their streams.
        {"TestDevice", {.guid = 1, .audioOut = eight, .midiOut = two}, "61695", 48000, {0}, {1}, {}, 0},
        // 352 + 4 x (8 x (8 + 1) + 5): the VTR08's transporter charges its stream of eight channels and a MIDI
        // sequence 352 units of overhead.
        {"VTR08", {.guid = 1, .audioOut = eight, .midiOut = {{}}}, "8", 48000, {0}, {}, {}, 660},
        // A word-clock output alone puts the device's streams on the bus too.
        {"ClockOnly", {.guid = 1, .audioOut = two, .clockOut = {{}}}, "9", 48000, {}, {}, {0}, 135 + 4 * (16 + 5)},
        // Model 2 with a word clock sends at S200: 135 + 8 x (5 + 8 x 8).
        {"ModelTwoAtS200", {.guid = 1, .audioOut = eight, .clockOut = {{}}}, "2", 48000, {0}, {}, {}, 687},
        {"NothingConnected", {.guid = 1, .audioOut = eight, .midiOut = two}, "9", 48000, {}, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GiveTree(manager, {{c.node}});
        CTarnNodeList& list = *manager.GetInterfaceList(0)->GetBusList(0)->GetRootNode();
        list.SetModelID(Text(c.modelID));
        list.GetAudioNode()->SetCurrentFs(c.rate);
        list.GetAudioNode()->SetModuleName(Text("Rack"));
        Connect(list, c.audio, c.midi, c.clock);

        application.units = c.cost;
        EXPECT_TRUE(manager.CheckBandWidthBeforeBeingReflected(0, 0));
        EXPECT_TRUE(platform::answerer::asked().empty());
        if (c.cost > 0) {
            application.units = c.cost - 1;
            EXPECT_FALSE(manager.CheckBandWidthBeforeBeingReflected(0, 0));
            ASSERT_EQ(platform::answerer::asked().size(), 1u);
            EXPECT_EQ(patchbay_test::Alerts().front(), PatchbayMessageTexts()[39] + "\rRack");
            EXPECT_EQ(platform::answerer::asked()[0].icon, platform::AlertIcon::Caution);
        }
        platform::answerer::reset();
        manager.ReleaseEnablerCtrl();
    }
    EXPECT_GT(application.asked, 0);
    LCommander::sTarget = previous;
}

TEST_F(PatchbayBundleTables, TheBandwidthConstantsComeFromTheListAndWithoutAnAnswerTheWholeBusCounts) {
    WriteRouta({{"BANDWIDTH_OVERHEAD", "1000"}, {"BANDWIDTH_HEADER", "0"}, {"BANDWIDTH_SAMPLE", "1"}});
    std::vector<NodeDesc> nodes;
    for (std::uint64_t guid = 1; guid <= 5; ++guid) nodes.push_back({.guid = guid, .audioOut = {{}}});
    GiveTree(manager, {nodes});
    for (CTarnNodeList* list = manager.GetInterfaceList(0)->GetBusList(0)->GetRootNode(); list != nullptr;
         list = list->GetNextNode()) {
        const std::string name = "Rack " + std::to_string(list->GetAudioNode()->GetGuid());
        list->GetAudioNode()->SetModuleName(Text(name));
        Connect(*list, {0}, {}, {});
    }
    // 4 x (1000 + 4 x 1) fits the initial 4915 units, the fifth node does not: the alert names it.
    EXPECT_FALSE(manager.CheckBandWidthBeforeBeingReflected(0, 0));
    ASSERT_EQ(platform::answerer::asked().size(), 1u);
    EXPECT_EQ(patchbay_test::Alerts().front(), PatchbayMessageTexts()[39] + "\rRack 5");
    manager.DeleteDisableObject(5);
    platform::answerer::reset();
    EXPECT_TRUE(manager.CheckBandWidthBeforeBeingReflected(0, 0));
    EXPECT_TRUE(platform::answerer::asked().empty());
}

}  // namespace
}  // namespace patchbay_test
