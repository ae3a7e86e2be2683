/*
 * Checks which metadata blocks, device plugs and patches the writer puts out, by counting exact
 * pieces of the saved text. One fixture gives the nodes and the bus records that look like
 * leftovers of an earlier read, so that copied text can be told from text built out of the current
 * model. The other wires MIDI plugs so that some meet another device and some do not, and saves
 * with and without extension mode. The settings in info decide what is written, so a test sets
 * them before it calls Save.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ConfigMetadataIds.h"
#include "TarnPlugKinds.h"
#include "XmlTestSupport.h"

namespace {

using namespace xml_test;

// Answers an array made with new[] for SetMetadata. It carries no length, so the caller must set
// the number of records to the count of pairs passed in. The texts are copied with strcpy and have
// to fit the fixed fields of MetadataInfo.
MetadataInfo* Records(std::initializer_list<std::pair<const char*, const char*>> creatorsAndData) {
    auto* records = new MetadataInfo[creatorsAndData.size()];
    std::size_t i = 0;
    for (const auto& [creator, data] : creatorsAndData) {
        std::strcpy(records[i].dataTypeID, kNilUUID);
        std::strcpy(records[i].classID, kNilUUID);
        std::strcpy(records[i].creatorID, creator);
        std::strcpy(records[i].data, data);
        ++i;
    }
    return records;
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // The search goes on one character after the last hit, so overlapping hits count too: "aa" is
    // found twice in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A computer and a device, each with records of the patchbay's, the service's and a foreign creator, as a
// file read earlier leaves them.
class MetadataRecords : public ::testing::Test {
protected:
    MetadataRecords() {
        NodeDesc device{.guid = 1, .module = "QD4"};
        device.audioIn = {{}, {}};
        device.audioOut = {{}};
        GiveTree(manager, {{{.elementType = 0}, device}});
        bus = manager.GetInterfaceList(0)->GetBusList(0);
        computer = bus->GetRootNode();
        qd4 = computer->GetNextNode();
        qd4->GetAudioNode()->SetMaxOutPlugNum(4);
        // The old texts differ from what the model would give now: file version 1.0.9 against
        // 1.1.0 here, and mode 9 against mode 1 on the device below. Any of them in the output
        // shows that a record was copied.
        bus->SetMetadata(Records({{kPatchbayCreatorID, "<TarnRouta><File version=\"1.0.9\" /></TarnRouta>"},
                                  {"{12345678-0000-0000-0000-000000000000}", "foreign"}}));
        bus->SetNumberOfMetadata(2);
        computer->SetMetadata(Records({{kServiceCreatorID, "<tCMS>kept as it was</tCMS>"},
                                       {"{12345678-0000-0000-0000-000000000000}", "foreign"}}));
        computer->SetNumberOfMetadata(2);
        qd4->SetMetadata(Records({{kPatchbayCreatorID, "<TarnRouta><Mode value=\"9\" /></TarnRouta>"},
                                  {kServiceCreatorID, "stale"}}));
        qd4->SetNumberOfMetadata(2);
        qd4->GetAudioNode()->SetPosition({4, 2});
        qd4->GetMIDINode()->SetPosition({1, 0});
        qd4->SetNodeIcon(7);
        // Three different values reveal a swapped channel. 1 + 256 x 2 + 65536 x 3 gives 197121,
        // whereas red and blue exchanged would give 66051.
        qd4->SetBackColor({1, 2, 3});
        qd4->SetMode(1);
    }

    CTarnAppMgr manager;
    CTarnBusList* bus = nullptr;
    CTarnNodeList* computer = nullptr;
    CTarnNodeList* qd4 = nullptr;
    XMLTarnDocInfo info;
};

// The flag governs only the patchbay's blocks. The two service blocks, one for the computer and
// one for the device, are still written, and the foreign records are dropped either way.
TEST_F(MetadataRecords, WithoutOwnMetadataNoPatchbayBlockIsWritten) {
    info.ownMetadata = 0;
    const std::string text = Save(&manager, info, 0);
    EXPECT_EQ(Count(text, kPatchbayCreatorID), 0u);
    EXPECT_EQ(Count(text, "foreign"), 0u);
    EXPECT_EQ(Count(text, kServiceCreatorID), 2u);
}

TEST_F(MetadataRecords, OwnBlocksAreBuiltAfreshAndRecordsReadEarlierAreNotWrittenAgain) {
    info.ownMetadata = 1;
    info.windowX = 0;
    info.windowY = 0;
    info.windowWidth = 640;
    info.windowHeight = 480;
    info.applyValue = 255;
    const std::string text = Save(&manager, info, 0);
    // The bus and both devices.
    EXPECT_EQ(Count(text, kPatchbayCreatorID), 3u);
    EXPECT_EQ(Count(text, "1.0.9"), 0u);
    EXPECT_EQ(Count(text, "foreign"), 0u);
    EXPECT_EQ(Count(text, "stale"), 0u);
    EXPECT_EQ(Count(text, "<TarnRouta><File version=\"1.1.0\" /><Size height=\"480\" width=\"640\" />"
                          "<Position x=\"0\" y=\"0\" /><Apply value=\"255\" /></TarnRouta>"),
              1u);
    // Colour: red + 256 x green + 65536 x blue.
    EXPECT_EQ(Count(text, "<TarnRouta><AudioPosition x=\"4\" y=\"2\" /><MIDIPosition x=\"1\" y=\"0\" />"
                          "<Icon value=\"7\" /><Color rgb=\"197121\" /><Mode value=\"1\" /></TarnRouta>"),
              1u);
    // The computer's service text goes back as it was read; the device's channel selection is regenerated.
    EXPECT_EQ(Count(text, "<![CDATA[<tCMS>kept as it was</tCMS>]]>"), 1u);
    // The selections have one character per possible channel, X for a plug that exists and a dash
    // for one that does not. Two inputs give XX, and one output of the four set in the fixture
    // gives X---.
    EXPECT_EQ(Count(text, "<![CDATA[<tCMS><Device><selInputChannels>XX</selInputChannels>"
                          "<selOutputChannels>X---</selOutputChannels></Device></tCMS>]]>"),
              1u);
}

// size and position say whether the element is expected in the text; the four numbers are the
// window values that lead to it.
struct GeometryCase {
    const char* name;
    std::int32_t x, y, width, height;
    bool size, position;
};

// The fixture already derives from Test, so the parameter comes in through WithParamInterface.
// TestWithParam would bring in a second Test base.
class BusBlockGeometry : public MetadataRecords, public ::testing::WithParamInterface<GeometryCase> {};

// Width and height stand or fall together, and so do x and y, but the two pairs are independent.
// With a width of -1 and a height of 10 the size is left out, while a position of 5, 5 is still
// written. Zero is a valid value and not a sign of absence.
TEST_P(BusBlockGeometry, NegativeValuesLeaveTheirElementOut) {
    const GeometryCase& c = GetParam();
    info.ownMetadata = 1;
    info.windowX = c.x;
    info.windowY = c.y;
    info.windowWidth = c.width;
    info.windowHeight = c.height;
    const std::string text = Save(&manager, info, 0);
    EXPECT_EQ(
        Count(text, "<Size height=\"" + std::to_string(c.height) + "\" width=\"" + std::to_string(c.width) + "\" />"),
        c.size ? 1u : 0u);
    // Counts the element whatever its values are, so one written with other numbers than the
    // case's is noticed too.
    EXPECT_EQ(Count(text, "<Size "), c.size ? 1u : 0u);
    EXPECT_EQ(Count(text, "<Position x=\"" + std::to_string(c.x) + "\" y=\"" + std::to_string(c.y) + "\" />"),
              c.position ? 1u : 0u);
    // The opening bracket in the search text matters: without it the AudioPosition and
    // MIDIPosition elements of the device would be counted as well.
    EXPECT_EQ(Count(text, "<Position "), c.position ? 1u : 0u);
}

// The last argument takes the test names from the cases. GoogleTest accepts only letters, digits
// and underscores there, and no name twice.
INSTANTIATE_TEST_SUITE_P(Cases, BusBlockGeometry,
                         ::testing::Values(GeometryCase{"AllZero", 0, 0, 0, 0, true, true},
                                           GeometryCase{"NegativeX", -1, 5, 10, 10, true, false},
                                           GeometryCase{"NegativeY", 5, -1, 10, 10, true, false},
                                           GeometryCase{"NegativeWidth", 5, 5, -1, 10, false, true},
                                           GeometryCase{"NegativeHeight", 5, 5, 10, -1, false, true},
                                           GeometryCase{"Unread", -1, -1, 0, 0, true, false}),
                         [](const ::testing::TestParamInfo<GeometryCase>& p) { return std::string(p.param.name); });

// The computer (GUID 0) with MIDI outputs 0..2 and inputs 0..1; two devices with MIDI inputs and outputs.
class ExtensionMode : public ::testing::Test {
protected:
    ExtensionMode() {
        NodeDesc pc{.guid = 0, .elementType = 0};
        pc.midiOut = {{"pc-o0"}, {"pc-o1"}, {"pc-o2"}};
        pc.midiIn = {{"pc-i0"}, {"pc-i1"}};
        NodeDesc a{.guid = 1};
        a.midiIn = {{"a-i0"}};
        a.midiOut = {{"a-o0"}};
        NodeDesc b{.guid = 2};
        b.midiIn = {{"b-i0"}};
        GiveTree(manager, {{pc, a, b}});
        CTarnBusList* bus = manager.GetInterfaceList(0)->GetBusList(0);
        pcMidi = bus->GetRootNode()->GetMIDINode();
        CTarnMIDINode* aMidi = bus->GetRootNode()->GetNextNode()->GetMIDINode();
        CTarnMIDINode* bMidi = bus->GetRootNode()->GetNextNode()->GetNextNode()->GetMIDINode();
        // Goes through both directions of the three nodes and asks for the plug count each time,
        // so the missing outputs of the second device need no special case.
        for (CTarnMIDINode* node : {pcMidi, aMidi, bMidi}) {
            for (bool input : {false, true}) {
                for (std::uint32_t i = 0; i < TarnMIDIKind::Count(*node, input); ++i) {
                    TarnMIDIKind::PlugOf(*node, input, i)->SetOwner(node);
                }
            }
        }
        // These ids differ from the plug ids such as pc-o1, so the tests can see which of the two
        // an element uses: driver and application plugs carry the sub id, patches the plug id.
        for (std::uint32_t i = 0; i < 3; ++i) pcMidi->GetMIDIOut(i)->SetSubUUID(Text("sub-o" + std::to_string(i)));
        for (std::uint32_t i = 0; i < 2; ++i) pcMidi->GetMIDIIn(i)->SetSubUUID(Text("sub-i" + std::to_string(i)));
        // Computer output 1 feeds both devices; output 0 and 2 feed nothing; device A's output feeds input 1.
        AddRecord(*pcMidi->GetMIDIOut(1), 1, 0);
        // The six records describe three connections, each entered at both of its ends. This one
        // says that output 1 also reaches plug 0 of the node with GUID 2, and the matching record
        // sits on that node's input.
        AddRecord(*pcMidi->GetMIDIOut(1), 2, 0);
        AddRecord(*aMidi->GetMIDIIn(0), 0, 1);
        AddRecord(*bMidi->GetMIDIIn(0), 0, 1);
        AddRecord(*aMidi->GetMIDIOut(0), 0, 1);
        AddRecord(*pcMidi->GetMIDIIn(1), 1, 0);
        manager.SetConnectPlugData();
    }

    CTarnAppMgr manager;
    CTarnMIDINode* pcMidi = nullptr;
    XMLTarnDocInfo info;
};

TEST_F(ExtensionMode, WritesOnlyTheComputersMIDIPlugsThatMeetAnotherDevice) {
    const std::string text = Save(&manager, info, 1);
    // The section is cut out because the sub ids of unconnected plugs still occur elsewhere in the
    // text. The space in the opening search text keeps it from stopping at a TarnPCPlug element.
    const std::string pcSection = text.substr(text.find("<TarnPC "), text.find("</TarnPC>") - text.find("<TarnPC "));
    EXPECT_EQ(Count(pcSection, "<TarnDevicePlug "), 2u);
    EXPECT_EQ(Count(pcSection, "driverPlugID=\"sub-o1\""), 1u);
    EXPECT_EQ(Count(pcSection, "driverPlugID=\"sub-i1\""), 1u);
    EXPECT_EQ(Count(pcSection, "sub-o0"), 0u);
    // HALs still list every plug.
    EXPECT_EQ(Count(text, "<NodeApplicationPlug implements=\"\" id=\"sub-o0\" />"), 1u);
    EXPECT_EQ(Count(text, "<NodeApplicationPlug implements=\"\" id=\"sub-o2\" />"), 1u);
    // Without extension mode every MIDI plug is written.
    const std::string plain = Save(&manager, info, 0);
    const std::string plainPc = plain.substr(plain.find("<TarnPC "), plain.find("</TarnPC>") - plain.find("<TarnPC "));
    // Three outputs and two inputs make five, against two in extension mode, where only output 1
    // and input 1 have a connection.
    EXPECT_EQ(Count(plainPc, "<TarnDevicePlug "), 5u);
}

// A patch comes from the output's side, one for each input it reaches. Output 1 of the computer
// feeds two inputs and the device's output feeds one, so writing from the inputs as well would
// give six instead of three.
TEST_F(ExtensionMode, AnOutputFeedingTwoInputsWritesTwoPatches) {
    const std::string text = Save(&manager, info, 0);
    EXPECT_EQ(Count(text, "<Patch srcEndPointLocator=\"pc-o1\" destEndPointLocator=\"a-i0\" />"), 1u);
    EXPECT_EQ(Count(text, "<Patch srcEndPointLocator=\"pc-o1\" destEndPointLocator=\"b-i0\" />"), 1u);
    EXPECT_EQ(Count(text, "<Patch srcEndPointLocator=\"a-o0\" destEndPointLocator=\"pc-i1\" />"), 1u);
    // Inputs write no patches: three connections, three patches.
    EXPECT_EQ(Count(text, "<Patch "), 3u);
}

}  // namespace
