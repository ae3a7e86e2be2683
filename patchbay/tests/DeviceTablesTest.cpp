// The device table and the plug table applied to nodes: new audio and MIDI plugs, a node's model entry, and
// plug arrays rebuilt at new counts.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "ModelBuilder.h"
#include "PatchbayBundle.h"
#include "TarnBundleTables.h"

namespace patchbay_test {
namespace {

bool IsBracedUUID(const char* text) {
    static const std::regex form("\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}");
    return text != nullptr && std::regex_match(text, form);
}

// Model 212 has a plug table row for its first two audio inputs, the second without an identifier.
const char kPlugTable[] =
    "<dict><key>212</key><dict><key>AudioIn</key><array>"
    "<dict><key>isochID</key><string>5</string><key>HALUUID</key>"
    "<string>1965AD64-F068-4152-8468-F4856126E835</string></dict>"
    "<dict><key>isochID</key><string>6</string></dict>"
    "</array></dict></dict>";

const char kDeviceTable[] =
    "<array>"
    "<dict><key>model</key><string>QD4</string><key>modelID</key><string>212</string>"
    "<key>nodeType</key><string>IO</string><key>MIDIIn</key><string>20</string><key>MIDIOut</key><string>5</string>"
    "<key>MasterFS</key><string>30</string><key>SlaveFS</key><string>6</string>"
    "<key>48000</key><dict><key>AudioIn</key><string>18</string><key>AudioOut</key><string>40</string></dict>"
    "<key>96000</key><dict><key>AudioIn</key><string>10</string><key>AudioOut</key><string>16</string></dict>"
    "</dict>"
    "<dict><key>model</key><string>ZK16-Tarn ZC2 mode</string><key>modelID</key><string>77</string>"
    "<key>MIDIIn</key><string>1</string></dict>"
    "<dict><key>model</key><string>ZK16-Tarn Other mode</string><key>modelID</key><string>77</string>"
    "<key>MIDIIn</key><string>2</string></dict>"
    "<dict><key>model</key><string>Streaming Driver</string><key>nodeType</key><string>PC</string></dict>"
    "</array>";

class PatchbayDeviceTables : public PatchbayBundleFixture {
protected:
    PatchbayDeviceTables() {
        WriteList("HALUUID", Plist(kPlugTable));
        WriteList("Device", Plist(kDeviceTable));
    }
    ~PatchbayDeviceTables() override { manager.ReleaseEnablerCtrl(); }
    CTarnNodeList& Node(const char* modelID) {
        GiveTree(manager, {{{.guid = 1, .audioIn = {{}, {}, {}}, .audioOut = {{}, {}}, .midiIn = std::vector<PlugDesc>(9),
                             .midiOut = std::vector<PlugDesc>(9)}}});
        CTarnNodeList& list = *manager.GetInterfaceList(0)->GetBusList(0)->GetRootNode();
        list.SetModelID(Text(modelID));
        return list;
    }

    CTarnAppMgr manager;
};

TEST_F(PatchbayDeviceTables, NewPlugsTakeTheirStreamAndIdentifierFromThePlugTable) {
    CTarnAudioNode& audio = *Node("212").GetAudioNode();
    TarnBundleTable table("HALUUID");
    struct Case {
        const char* name;
        std::uint32_t index;
        std::uint32_t stream;
        const char* implements;  // null: unset
    };
    const Case cases[] = {
        {"Listed", 0, 5, "{1965ad64-f068-4152-8468-f4856126e835}"},
        {"WithoutIdentifier", 1, 6, nullptr},
        {"BeyondTheRow", 2, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTarnAudioPlug& plug = *audio.GetAudioIn(c.index);
        EXPECT_EQ(CTarnAppMgr::ProcAudioInPlug(nullptr, &plug, static_cast<int>(c.index), table.Dictionary()), 1);
        EXPECT_EQ(plug.GetIsochID(), c.stream);
        if (c.implements != nullptr) EXPECT_STREQ(plug.GetImplementsUUID(), c.implements);
        else EXPECT_EQ(plug.GetImplementsUUID(), nullptr);
        EXPECT_STREQ(plug.GetPlugName(), ("Audio In" + std::to_string(c.index + 1)).c_str());
        EXPECT_STREQ(plug.GetPlugDirection(), "in");
        EXPECT_STREQ(plug.GetDataTypeCapabilities(), "0,64");
        EXPECT_EQ(plug.GetSequence(), c.index);
        EXPECT_TRUE(IsBracedUUID(plug.GetUniqueUUID()));
    }
}

TEST_F(PatchbayDeviceTables, WithoutARowInputsCountTheirStreamsAndOutputsUseTheFirst) {
    CTarnNodeList& list = Node("999");
    TarnBundleTable table("HALUUID");
    CTarnAudioNode& audio = *list.GetAudioNode();
    for (std::uint32_t i = 0; i < 3; ++i) {
        CTarnAppMgr::ProcAudioInPlug(nullptr, audio.GetAudioIn(i), static_cast<int>(i), table.Dictionary());
        EXPECT_EQ(audio.GetAudioIn(i)->GetIsochID(), i);
        EXPECT_TRUE(IsBracedUUID(audio.GetAudioIn(i)->GetImplementsUUID()));
    }
    CTarnAppMgr::ProcAudioOutPlug(nullptr, audio.GetAudioOut(1), 1, table.Dictionary());
    EXPECT_EQ(audio.GetAudioOut(1)->GetIsochID(), 0u);
    EXPECT_STREQ(audio.GetAudioOut(1)->GetNickname(), "Audio Out2");
    EXPECT_STRNE(audio.GetAudioIn(0)->GetImplementsUUID(), audio.GetAudioIn(1)->GetImplementsUUID());

    // MIDI sequences: inputs share sequence 0; outputs fill sequence 0's eight sub-sequences, then sequence 1.
    CTarnMIDINode& midi = *list.GetMIDINode();
    CTarnAppMgr::ProcMIDIOutPlug(nullptr, midi.GetMIDIOut(8), 8, table.Dictionary());
    CTarnAppMgr::ProcMIDIOutPlug(nullptr, midi.GetMIDIOut(7), 7, table.Dictionary());
    CTarnAppMgr::ProcMIDIInPlug(nullptr, midi.GetMIDIIn(8), 8, table.Dictionary());
    EXPECT_EQ(std::pair(midi.GetMIDIOut(8)->GetSequence(), midi.GetMIDIOut(8)->GetSubSequence()), std::pair(1u, 0u));
    EXPECT_EQ(std::pair(midi.GetMIDIOut(7)->GetSequence(), midi.GetMIDIOut(7)->GetSubSequence()), std::pair(0u, 7u));
    EXPECT_EQ(std::pair(midi.GetMIDIIn(8)->GetSequence(), midi.GetMIDIIn(8)->GetSubSequence()), std::pair(0u, 8u));
    EXPECT_STREQ(midi.GetMIDIIn(8)->GetPlugName(), "MIDI09");
    EXPECT_EQ(midi.GetMIDIIn(8)->GetDataType(), 128u);
}

TEST_F(PatchbayDeviceTables, AModelEntryGivesItsCountsCappedAndTheZK16EntryFollowsTheMode) {
    CTarnNodeList& list = Node("212");
    list.GetAudioNode()->SetCurrentFs(48000);
    SNodePropatyListParam out;
    out.midiOut = 99;
    CTarnAppMgr::GetPropatylistDeviceData(&list, &out);
    EXPECT_EQ(out.elementType, 2u);
    EXPECT_EQ(out.category, 4u);
    EXPECT_EQ(out.midiIn, 16u);
    EXPECT_EQ(out.midiOut, 5u);
    EXPECT_EQ(out.audioIn, 18u);
    EXPECT_EQ(out.audioOut, 32u);
    EXPECT_EQ(out.masterFs, 30u);
    EXPECT_EQ(out.slaveFs, 6u);

    struct Case {
        const char* name;
        std::uint32_t mode;
        std::uint32_t midiIn;
    };
    for (const Case& c : {Case{"ZC2", 1, 1}, Case{"Other", 0, 2}, Case{"Neither", 5, 7}}) {
        SCOPED_TRACE(c.name);
        CTarnNodeList& card = Node("77");
        card.SetMode(c.mode);
        SNodePropatyListParam zk16;
        zk16.midiIn = 7;
        CTarnAppMgr::GetPropatylistDeviceData(&card, &zk16);
        EXPECT_EQ(zk16.midiIn, c.midiIn);
        manager.ReleaseEnablerCtrl();
    }
    for (auto [model, mode, fits] : {std::tuple{"QD4", 0u, true}, std::tuple{"ZK16-Tarn ZC2 mode", 0u, false},
                                     std::tuple{"ZK16-Tarn ZC2 mode", 1u, true}, std::tuple{"ZK16-Tarn", 0u, false}}) {
        CTarnNodeList probe;
        probe.SetMode(mode);
        EXPECT_EQ(CTarnAppMgr::chkModeOfZK16(&probe, model), fits) << model << " " << mode;
    }
}

TEST_F(PatchbayDeviceTables, TheComputerIsMatchedByItsModuleNameAndAMissingTableChangesNothing) {
    GiveTree(manager, {{{.guid = 0, .module = "Streaming Driver 2", .elementType = 0}}});
    SNodePropatyListParam out;
    CTarnAppMgr::GetPropatylistDeviceData(manager.GetInterfaceList(0)->GetBusList(0)->GetRootNode(), &out);
    EXPECT_EQ(out.category, 1u);
    manager.ReleaseEnablerCtrl();

    WriteList("Device", "not a list");
    CTarnNodeList& list = Node("212");
    SNodePropatyListParam untouched;
    untouched.audioIn = 3;
    CTarnAppMgr::GetPropatylistDeviceData(&list, &untouched);
    EXPECT_EQ(untouched.audioIn, 3u);
    EXPECT_EQ(untouched.elementType, 2u);
}

TEST_F(PatchbayDeviceTables, BracingAUUIDLowersItAndKeepsItInsideItsBuffer) {
    char text[kTarnTextSize] = "ABC-Def";
    CTarnAppMgr::ConvertUUIDAttachBraces(text);
    EXPECT_STREQ(text, "{abc-def}");
    const std::string full(255, 'A');
    std::snprintf(text, sizeof text, "%s", full.c_str());
    CTarnAppMgr::ConvertUUIDAttachBraces(text);
    EXPECT_EQ(std::string(text), "{" + std::string(253, 'a') + "}");
    EXPECT_EQ(CTarnAppMgr::AreaOfCategory(1), 0u);
    EXPECT_EQ(CTarnAppMgr::AreaOfCategory(4), 3u);
    EXPECT_EQ(CTarnAppMgr::AreaOfCategory(9), 2u);
}

TEST_F(PatchbayDeviceTables, FewerOutputsDisconnectThoseThatGoAndKeepTheRest) {
    std::vector<PlugDesc> eight(8);
    GiveTree(manager, {{{.guid = 1, .audioIn = eight, .audioOut = eight}, {.guid = 2, .audioIn = eight}}});
    CTarnAudioNode& source = *manager.SearchAudioNode(1);
    CTarnAudioNode& sink = *manager.SearchAudioNode(2);
    source.GetOwner()->SetModelID(Text("212"));
    // The identity each plug has: endpoint, link and MUX ids; the implements id too where the plug table names
    // none (the second input).
    std::vector<std::vector<std::string>> ids;
    const auto identity = [](const CTarnPlugCommon& plug) {
        std::vector<std::string> texts;
        for (const char* t : {plug.GetUniqueUUID(), plug.GetSubUUID(), plug.GetMuxPlugUUID()}) texts.push_back(t ? t : "");
        return texts;
    };
    for (std::uint32_t i = 0; i < 8; ++i) {
        manager.AudioConnect(source.GetAudioOut(i), sink.GetAudioIn(i));
        source.GetAudioOut(i)->SetNickname(Text("Desk " + std::to_string(i + 1)));
        source.GetAudioOut(i)->SetUniqueUUID(Text("{out-" + std::to_string(i) + "}"));
        source.GetAudioOut(i)->SetSubUUID(Text("{link-" + std::to_string(i) + "}"));
        source.GetAudioOut(i)->SetMuxPlugUUID(Text("{mux-" + std::to_string(i) + "}"));
        ids.push_back(identity(*source.GetAudioOut(i)));
    }
    source.GetAudioIn(0)->SetImplementsUUID(Text("{implements-0}"));
    source.GetAudioIn(1)->SetImplementsUUID(Text("{implements-1}"));
    EXPECT_EQ(manager.GetAudioPlugInfo(&source, 1, 0, false, 4, 1), 0);
    EXPECT_EQ(source.GetOutPlugNum(), 4u);
    EXPECT_EQ(source.GetAudioOut(4), nullptr);
    for (std::uint32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const bool kept = i < 4;
        EXPECT_EQ(sink.GetAudioIn(i)->GetNumberOfConnection(), kept ? 1u : 0u);
        if (!kept) continue;
        const CTarnAudioPlug& out = *source.GetAudioOut(i);
        EXPECT_EQ(out.GetNumberOfConnection(), 1u);
        EXPECT_EQ(out.GetConnectionPoint(0)->Guid(), 2u);
        EXPECT_STREQ(out.GetNickname(), ("Desk " + std::to_string(i + 1)).c_str());
        EXPECT_STREQ(out.GetPlugName(), ("Audio Out" + std::to_string(i + 1)).c_str());
        EXPECT_EQ(out.GetOwner(), &source);
        EXPECT_EQ(identity(out), ids[i]) << "the rebuilt plug is not the same plug to the files";
    }
    // The inputs were rebuilt too, from the plug table, keeping their counts and identity.
    EXPECT_EQ(source.GetInPlugNum(), 8u);
    EXPECT_EQ(source.GetAudioIn(0)->GetIsochID(), 5u);
    EXPECT_STREQ(source.GetAudioIn(0)->GetImplementsUUID(), "{1965ad64-f068-4152-8468-f4856126e835}");
    EXPECT_STREQ(source.GetAudioIn(1)->GetImplementsUUID(), "{implements-1}");
}

TEST_F(PatchbayDeviceTables, WithoutThePlugTableACountIsNotRaisedPastThePlugsThereAre) {
    WriteList("HALUUID", "broken");
    std::vector<PlugDesc> four(4);
    GiveTree(manager, {{{.guid = 1, .audioOut = four, .midiIn = four}}});
    CTarnAudioNode& audio = *manager.SearchAudioNode(1);
    EXPECT_EQ(manager.GetAudioPlugInfo(&audio, 1, 0, false, 8, 1), 1);
    EXPECT_EQ(audio.GetOutPlugNum(), 4u);
    EXPECT_EQ(manager.GetMIDIPlugInfo(manager.SearchMIDINode(1), 1, 0, true, 2), 1);
    EXPECT_EQ(manager.SearchMIDINode(1)->GetInPlugNum(), 2u);
}

TEST_F(PatchbayDeviceTables, ClockPlugsAreRebuiltWithTheirRecordsAndNicknames) {
    GiveTree(manager, {{{.guid = 1, .clockIn = {{}}, .clockOut = {{}}}, {.guid = 2, .clockIn = {{}}}}});
    CTarnWClkNode& clock = *manager.SearchAudioNode(1)->GetWClkNode();
    manager.UpdateWClkConnectPoint(0, clock.GetWClkOut(0), 2, 0, 1);
    TarnFormatText(clock.GetWClkOut(0)->GetNickname(), kTarnTextSize, "House clock");
    const std::string endpoint = "{clock-out}";
    const std::string implements = "{clock-implements}";
    clock.GetWClkOut(0)->SetUniqueUUID(Text(endpoint));
    clock.GetWClkOut(0)->SetImplementsUUID(Text(implements));
    // Each side is rebuilt on its own: the computer has a clock output for each device it clocks, and one input.
    EXPECT_EQ(CTarnAppMgr::GetWClkPlugInfo(manager.SearchAudioNode(1), 1, 0, false, 2), 0);
    EXPECT_EQ(clock.GetOutPlugNum(), 2u);
    EXPECT_EQ(clock.GetInPlugNum(), 1u);
    EXPECT_EQ(clock.GetWClkIn(1), nullptr);
    EXPECT_EQ(CTarnAppMgr::GetWClkPlugInfo(manager.SearchAudioNode(1), 1, 0, true, 2), 0);
    EXPECT_EQ(clock.GetWClkOut(0)->GetUniqueUUID(), endpoint);
    EXPECT_EQ(clock.GetWClkOut(0)->GetImplementsUUID(), implements);
    ASSERT_NE(clock.GetWClkOut(1)->GetUniqueUUID(), nullptr);
    EXPECT_NE(clock.GetWClkOut(1)->GetUniqueUUID(), endpoint);
    EXPECT_EQ(clock.GetOutPlugNum(), 2u);
    EXPECT_EQ(clock.GetInPlugNum(), 2u);
    EXPECT_EQ(clock.GetWClkOut(0)->GetNumberOfConnection(), 1u);
    EXPECT_STREQ(clock.GetWClkOut(0)->GetNickname(), "House clock");
    EXPECT_STREQ(clock.GetWClkOut(1)->GetNickname(), "Clock Out2");
    EXPECT_STREQ(clock.GetWClkIn(1)->GetPlugName(), "Clock In2");
    EXPECT_EQ(clock.GetWClkIn(1)->GetOwner(), &clock);
}

TEST_F(PatchbayDeviceTables, AModelEntryNamesPlacesAndReshapesANewNode) {
    CTarnNodeList& list = Node("212");
    list.GetAudioNode()->SetCurrentFs(48000);
    list.GetAudioNode()->SetPosition({0, 3});
    list.GetMIDINode()->ClearNewNodeFlag();
    manager.SetPropatylistDeviceData(&list, true, true);
    EXPECT_STREQ(list.GetSubModuleName(), "QD4");
    EXPECT_EQ(list.GetAudioNode()->GetMasterFs(), 30u);
    EXPECT_EQ(list.GetAudioNode()->GetSlaveFs(), 6u);
    EXPECT_EQ(list.GetNodeIcon(), 4u);
    EXPECT_EQ(list.GetAudioNode()->GetPosition(), (CPoint{3, 3}));  // "IO" goes to the right column
    EXPECT_EQ(list.GetMIDINode()->GetPosition(), (CPoint{0, 0}));   // not new: stays
    EXPECT_EQ(list.GetAudioNode()->GetMaxOutPlugNum(), 32u);
    // Audio keeps its counts, MIDI takes the table's, and one word clock each way.
    EXPECT_EQ(list.GetAudioNode()->GetInPlugNum(), 3u);
    EXPECT_EQ(list.GetAudioNode()->GetAudioIn(0)->GetIsochID(), 5u);
    EXPECT_EQ(list.GetMIDINode()->GetInPlugNum(), 16u);
    EXPECT_EQ(list.GetMIDINode()->GetOutPlugNum(), 5u);
    EXPECT_EQ(list.GetAudioNode()->GetWClkNode()->GetOutPlugNum(), 1u);
    EXPECT_STREQ(list.GetAudioNode()->GetWClkNode()->GetWClkIn(0)->GetPlugName(), "Clock In1");
}

// A template's place (GUID text "ffffffffffffff"), which no device speaks for until Apply finds it one, keeps the MIDI
// plugs its file gives it, as the device it was saved from had them: a KSV in its MIDI-interface layout has four MIDI
// outputs where its model's entry lists one. Where its file gives it none of a direction, the entry gives the count.
TEST_F(PatchbayDeviceTables, ATemplatesPlaceKeepsTheMIDIPlugsItsFileGivesIt) {
    struct Case {
        const char* name;
        const char* guidText;
        std::uint32_t midiIn, midiOut;    // the file's
        std::uint32_t keptIn, keptOut;    // the node's afterwards
    };
    const Case cases[] = {
        {"ATemplatesPlace", "ffffffffffffff", 9, 9, 9, 9},
        {"ATemplatesPlaceWithoutMIDIInputs", "ffffffffffffff", 0, 4, 16, 4},
        {"ADeviceOfItsGUID", "4c7e150d40000001", 9, 9, 16, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GiveTree(manager, {{{.guid = 1, .audioIn = {{}}, .audioOut = {{}}, .midiIn = std::vector<PlugDesc>(c.midiIn),
                             .midiOut = std::vector<PlugDesc>(c.midiOut)}}});
        CTarnNodeList& list = *manager.GetInterfaceList(0)->GetBusList(0)->GetRootNode();
        list.SetModelID(Text("212"));
        list.SetGuidStr(Text(c.guidText));
        list.GetAudioNode()->SetCurrentFs(48000);
        manager.SetPropatylistDeviceData(&list, true, true);
        EXPECT_EQ(list.GetMIDINode()->GetInPlugNum(), c.keptIn);
        EXPECT_EQ(list.GetMIDINode()->GetOutPlugNum(), c.keptOut);
        manager.ReleaseEnablerCtrl();
    }
}

// A device on the network that tells its rates and its plugs (a KSV in its MIDI-interface layout: one input, four
// outputs each way, 44.1 and 48 kHz only) is taken at its word: the rates it tells become both masks, and its own
// plugs, audio ones too, stand at the rate it runs at and at any rate at which its model's entry lists the same
// audio plugs. At a rate of another plug layout the entry gives the counts as for any device. A device that tells
// no rates has those its plug-in lists for its streams besides its entry's. Whatever the entry and the device list,
// the rate the device runs at is among its rates.
TEST_F(PatchbayDeviceTables, ADeviceThatTellsItsRatesAndPlugsIsTakenAtItsWord) {
    constexpr std::uint32_t k44And48 = (1u << 1) | (1u << 2);
    constexpr std::uint32_t k88200 = 1u << 3;
    struct Case {
        const char* name;
        std::uint32_t rate;     // the node's rate
        STarnDeviceSays says;   // what the device tells, at 48000 Hz where it tells its plugs
        std::uint32_t audioIn, maxOut, midiIn, midiOut, masterFs, slaveFs;
        std::uint32_t askedIn;  // the audio inputs the model answers for the node at its rate
    };
    const STarnPlugCounts own{1, 4, 1, 4};
    const Case cases[] = {
        {"ItsOwnAtItsRate", 48000, {true, 48000, own, k44And48, 0}, 1, 4, 1, 4, k44And48, k44And48, 1},
        {"TheEntrysAtAnotherLayoutsRate", 96000, {true, 48000, own, k44And48, 0}, 3, 16, 16, 5, k44And48, k44And48,
         10},
        {"RatesOnly", 48000, {false, 0, {}, k44And48, 0}, 3, 32, 16, 5, k44And48, k44And48, 18},
        {"NothingTold", 48000, {}, 3, 32, 16, 5, 30, 6, 18},
        // Its plug-in lists 88.2 kHz, which the entry gives the model as master only.
        {"RatesItsPlugInListsBesideItsEntrys", 48000, {false, 0, {}, 0, k88200}, 3, 32, 16, 5, 30, 6 | k88200, 18},
        {"TheRatesItTellsOverThoseItsPlugInLists", 48000, {false, 0, {}, k44And48, k88200}, 3, 32, 16, 5, k44And48,
         k44And48, 18},
        // A device runs at the rate it runs at, whatever its entry or its word lists (the entry lacks 32 kHz here).
        {"ARateNeitherListsWhereItRunsThere", 32000, {true, 32000, own, 0, 0}, 1, 4, 1, 4, 31, 7, 1},
        {"ARateItDoesNotTellWhereItRunsThere", 32000, {true, 32000, own, k44And48, 0}, 1, 4, 1, 4, 7, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTarnNodeList& list = Node("212");
        list.GetAudioNode()->SetCurrentFs(c.rate);
        list.SetDeviceSays(c.says);
        manager.SetPropatylistDeviceData(&list, true, true);
        const CTarnAudioNode& audio = *list.GetAudioNode();
        EXPECT_EQ(audio.GetInPlugNum(), c.audioIn);
        EXPECT_EQ(audio.GetMaxOutPlugNum(), c.maxOut);
        EXPECT_EQ(list.GetMIDINode()->GetInPlugNum(), c.midiIn);
        EXPECT_EQ(list.GetMIDINode()->GetOutPlugNum(), c.midiOut);
        EXPECT_EQ(audio.GetMasterFs(), c.masterFs);
        EXPECT_EQ(audio.GetSlaveFs(), c.slaveFs);
        SNodePropatyListParam asked;
        CTarnAppMgr::GetPropatylistDeviceData(&list, &asked);
        EXPECT_EQ(asked.audioIn, c.askedIn);
        EXPECT_EQ(asked.masterFs, c.masterFs);
        manager.ReleaseEnablerCtrl();
    }
}

TEST_F(PatchbayDeviceTables, ConnectedDevicesOfOneModelAreNumberedInGuidOrder) {
    const std::vector<PlugDesc> one(1);
    GiveTree(manager, {{{.guid = 5, .module = "QD4", .midiIn = one, .midiOut = one},
                        {.guid = 4, .module = "QD4", .midiIn = one},
                        {.guid = 3, .module = "QD4", .midiIn = one, .midiOut = one}}});
    for (std::uint64_t guid : {3u, 4u, 5u}) manager.SearchAudioNode(guid)->GetOwner()->SetModelID(Text("212"));
    manager.MIDIConnect(manager.SearchMIDINode(5)->GetMIDIOut(0), manager.SearchMIDINode(3)->GetMIDIIn(0));
    manager.MIDIConnect(manager.SearchMIDINode(3)->GetMIDIOut(0), manager.SearchMIDINode(5)->GetMIDIIn(0));
    manager.SetPropatylistData(false, true);
    EXPECT_STREQ(manager.SearchMIDINode(3)->GetMIDIIn(0)->GetPlugName(), "QD4:1");
    EXPECT_STREQ(manager.SearchMIDINode(4)->GetMIDIIn(0)->GetPlugName(), "QD4:1");
    EXPECT_STREQ(manager.SearchMIDINode(5)->GetMIDIIn(0)->GetPlugName(), "QD4 2:1");
    EXPECT_STREQ(manager.SearchAudioNode(5)->GetModuleName(), "QD4 2");
    // The connections came through the rebuild.
    EXPECT_EQ(manager.SearchMIDINode(3)->GetMIDIIn(0)->GetConnectionPoint(0)->Guid(), 5u);
}

TEST_F(PatchbayDeviceTables, MastersAreNumberedInScanOrderAndASlaveTakesItsMastersNumber) {
    GiveTree(manager, {{{.guid = 1, .clockOut = {{}}}, {.guid = 2, .clockOut = {{}}}, {.guid = 3, .clockIn = {{}}},
                        {.guid = 4, .clockOut = {{}}}}});
    for (std::uint64_t guid : {1u, 2u, 4u}) manager.SearchAudioNode(guid)->GetWClkNode()->SetMaster(true);
    manager.UpdateWClkConnectPoint(1, manager.SearchAudioNode(3)->GetWClkNode()->GetWClkIn(0), 2, 0, 1);
    manager.DetectAllNode(manager.GetNumberOfInterface(), manager.GetInterfaceList(0), 70);
    for (auto [guid, number] : {std::pair{1u, 1u}, std::pair{2u, 2u}, std::pair{4u, 3u}, std::pair{3u, 2u}}) {
        EXPECT_EQ(manager.SearchAudioNode(guid)->GetWClkNode()->GetWClockNo(), number) << guid;
    }
    ASSERT_NE(manager.GetClkMasMgr(), nullptr);
    EXPECT_EQ(manager.GetClkMasMgr()->GetGuid(), 3u);
    EXPECT_EQ(manager.GetErrorCountdown(), 3000);
}

}  // namespace
}  // namespace patchbay_test
