// Connections in the model: the records on both plugs, disconnects and their notice to the main window,
// re-making connections from the records, and a word-clock slave following its master's rate.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "AlertTexts.h"
#include "Answerer.h"
#include "ModelBuilder.h"
#include "PatchbayBundle.h"
#include "PatchbayMessages.h"
#include "TarnCommandTarget.h"
#include "TarnConnectionSaverEx.h"
#include "TarnResources.h"

namespace patchbay_test {
namespace {

using Records = std::vector<std::pair<std::uint64_t, std::uint32_t>>;

// Reads a plug's records as (node guid, plug number) pairs in stored order, so a comparison checks
// the order as well as the content. For an output the pairs name the inputs it feeds, for an input
// its source.
Records RecordsOf(const CTarnPlugCommon& plug) {
    Records found;
    for (std::uint32_t r = 0; r < plug.GetNumberOfConnection(); ++r) {
        found.emplace_back(plug.GetConnectionPoint(r)->Guid(), plug.GetConnectionPoint(r)->plugID);
    }
    return found;
}

// Gives each test the same three nodes: 1 and 2 have two audio and two MIDI plugs each way, 3 has
// audio only, and each has one clock input and output. Job commands sent to the main window are
// collected in jobs instead.
class PatchbayConnections : public PatchbayBundleFixture {
protected:
    PatchbayConnections() {
        platform::answerer::reset();
        TarnForgetResources();
        RegisterPatchbayMessages();
        // The sender is shared by the whole program and this one captures the fixture, so the
        // previous sender is kept and must be put back before the fixture dies. Commands other
        // than kTarnJobCommand are dropped.
        previous = TarnSetCommandSender([this](std::int32_t command, void* param) {
            if (command == kTarnJobCommand) jobs.push_back(static_cast<TarnJobRecord*>(param)->job);
        });
        const std::vector<PlugDesc> two(2);
        GiveTree(manager, {{{.guid = 1, .audioIn = two, .audioOut = two, .midiIn = two, .midiOut = two,
                             .clockIn = {{}}, .clockOut = {{}}},
                            {.guid = 2, .audioIn = two, .audioOut = two, .midiIn = two, .midiOut = two,
                             .clockIn = {{}}, .clockOut = {{}}},
                            {.guid = 3, .audioIn = two, .audioOut = two, .clockIn = {{}}, .clockOut = {{}}}}});
    }
    ~PatchbayConnections() override {
        TarnSetCommandSender(previous);
        manager.ReleaseEnablerCtrl();
        platform::answerer::reset();
        TarnForgetResources();
    }
    // These helpers dereference what the search returns, so the guid and plug index must exist in
    // the current tree. The references are looked up afresh on each call.
    CTarnNodeList& List(std::uint64_t guid) { return *manager.SearchAudioNode(guid)->GetOwner(); }
    CTarnAudioPlug& Out(std::uint64_t guid, std::uint32_t i) { return *manager.SearchAudioNode(guid)->GetAudioOut(i); }
    CTarnAudioPlug& In(std::uint64_t guid, std::uint32_t i) { return *manager.SearchAudioNode(guid)->GetAudioIn(i); }
    CTarnWClkNode& Clock(std::uint64_t guid) { return *manager.SearchAudioNode(guid)->GetWClkNode(); }

    CTarnAppMgr manager;
    TarnCommandSender previous;
    std::vector<std::uint32_t> jobs;
};

TEST_F(PatchbayConnections, AnInputHasOneSourceAndAnOutputEachPeerOnceTheLatestLast) {
    EXPECT_EQ(manager.AudioConnect(&Out(1, 0), &In(2, 0)), 0);
    EXPECT_EQ(manager.AudioConnect(&Out(1, 0), &In(2, 0)), 0);
    EXPECT_EQ(RecordsOf(In(2, 0)), (Records{{1, 0}}));
    EXPECT_EQ(RecordsOf(Out(1, 0)), (Records{{2, 0}}));

    manager.AudioConnect(&Out(1, 0), &In(3, 1));
    // Connecting a recorded pair again moves it to the end: {2, 0}, {3, 1} becomes {3, 1}, {2, 0}.
    manager.AudioConnect(&Out(1, 0), &In(2, 0));
    EXPECT_EQ(RecordsOf(Out(1, 0)), (Records{{3, 1}, {2, 0}}));

    // A new source takes the input over, and the old one no longer records it.
    manager.AudioConnect(&Out(3, 0), &In(2, 0));
    EXPECT_EQ(RecordsOf(In(2, 0)), (Records{{3, 0}}));
    EXPECT_EQ(RecordsOf(Out(1, 0)), (Records{{3, 1}}));
    EXPECT_EQ(RecordsOf(Out(3, 0)), (Records{{2, 0}}));

    // MIDI keeps the same rules.
    CTarnMIDINode& a = *manager.SearchMIDINode(1);
    CTarnMIDINode& b = *manager.SearchMIDINode(2);
    manager.MIDIConnect(a.GetMIDIOut(1), b.GetMIDIIn(0));
    // Node 2 feeds its own input here, and that source displaces node 1 just as another node's
    // would.
    manager.MIDIConnect(b.GetMIDIOut(0), b.GetMIDIIn(0));
    EXPECT_EQ(RecordsOf(*b.GetMIDIIn(0)), (Records{{2, 0}}));
    EXPECT_TRUE(RecordsOf(*a.GetMIDIOut(1)).empty());
}

TEST_F(PatchbayConnections, RemovingAMissingConnectionKeepsTheOutputInOrderAndEmptiesTheInput) {
    manager.AudioConnect(&Out(1, 0), &In(2, 0));
    manager.AudioConnect(&Out(1, 0), &In(3, 0));
    manager.AudioConnect(&Out(1, 0), &In(3, 1));
    manager.AudioConnect(&Out(2, 1), &In(1, 1));
    // The first argument is 0 for an output plug and 1 for an input; the last is 1 to add a record
    // and -1 to remove it. Output 0 feeds {2, 0}, {3, 0} and {3, 1}, so {2, 1} matches nothing and
    // the order stays.
    EXPECT_EQ(manager.UpdateAudioConnectPoint(0, &Out(1, 0), 2, 1, -1), 0);
    EXPECT_EQ(RecordsOf(Out(1, 0)), (Records{{2, 0}, {3, 0}, {3, 1}}));
    // An input holds one source at most, so a removal empties it whatever is named: {7, 7} was
    // never recorded, yet the real source {2, 1} goes.
    EXPECT_EQ(manager.UpdateAudioConnectPoint(1, &In(1, 1), 7, 7, -1), 0);
    EXPECT_TRUE(RecordsOf(In(1, 1)).empty());

    // Normalising: a single record counts as none, two stay.
    manager.UpdateAudioConnectPoint(0, &Out(2, 1), 1, 1, 1);
    manager.UpdateAudioConnectPoint(0, &Out(1, 1), 3, 0, 1);
    manager.UpdateAudioConnectPoint(0, &Out(1, 1), 3, 1, 1);
    // Called without a peer, the update only normalises the plug: output 1 of node 2 loses its
    // single record, output 1 of node 1 keeps both.
    manager.UpdateAudioConnectPoint(0, &Out(2, 1));
    manager.UpdateAudioConnectPoint(0, &Out(1, 1));
    EXPECT_TRUE(RecordsOf(Out(2, 1)).empty());
    EXPECT_EQ(RecordsOf(Out(1, 1)), (Records{{3, 0}, {3, 1}}));
}

TEST_F(PatchbayConnections, DisconnectsTellTheMainWindowWhenAskedAndWordClockAlways) {
    struct Case {
        const char* name;
        bool bothSides, notify;
        Records outputAfter;
        std::vector<std::uint32_t> jobs;
    };
    // The input's record goes in both cases. With bothSides false the output still names {2, 0};
    // with notify true one job of number 1 is sent.
    const Case cases[] = {
        {"OneSideQuiet", false, false, {{2, 0}}, {}},
        {"BothSidesNotified", true, true, {}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        jobs.clear();
        manager.AudioConnect(&Out(1, 0), &In(2, 0));
        EXPECT_EQ(manager.AudioDisconnect(&Out(1, 0), &In(2, 0), c.bothSides, c.notify), 0);
        EXPECT_TRUE(RecordsOf(In(2, 0)).empty());
        EXPECT_EQ(RecordsOf(Out(1, 0)), c.outputAfter);
        EXPECT_EQ(jobs, c.jobs);
        // The one-sided case leaves {2, 0} on the output, so it is removed here to start the next
        // case empty; after the two-sided case there is nothing left to remove.
        manager.UpdateAudioConnectPoint(0, &Out(1, 0), 2, 0, -1);
    }
    jobs.clear();
    // The clock records are written straight onto both plugs, so the rate handling of WClkConnect
    // plays no part in this test.
    manager.UpdateWClkConnectPoint(0, Clock(1).GetWClkOut(0), 2, 0, 1);
    manager.UpdateWClkConnectPoint(1, Clock(2).GetWClkIn(0), 1, 0, 1);
    EXPECT_EQ(manager.WClkDisconnect(Clock(1).GetWClkOut(0), Clock(2).GetWClkIn(0), true), 0);
    // Even with no output plug, a last argument of false and no record on the input, the main
    // window is told, hence the second 1 in jobs.
    EXPECT_EQ(manager.WClkDisconnect(nullptr, Clock(3).GetWClkIn(0), false), 0);
    EXPECT_TRUE(RecordsOf(*Clock(1).GetWClkOut(0)).empty());
    EXPECT_TRUE(RecordsOf(*Clock(2).GetWClkIn(0)).empty());
    EXPECT_EQ(jobs, (std::vector<std::uint32_t>{1, 1}));
}

TEST_F(PatchbayConnections, DisconnectingANodeTakesItsOutputsOnlyWhenAskedAndTheSecondFormBothSides) {
    manager.AudioConnect(&Out(1, 0), &In(2, 0));
    manager.AudioConnect(&Out(1, 0), &In(3, 0));
    manager.AudioConnect(&Out(2, 1), &In(1, 1));
    CTarnAudioNode* node = manager.SearchAudioNode(1);
    // Only the last flag differs between this call and the next: false leaves the output records,
    // true clears them at both ends. The node's own input keeps its source {2, 1} either way.
    EXPECT_EQ(manager.AudioDisconnectAll(node, true, false, false), 0);
    EXPECT_EQ(RecordsOf(Out(1, 0)), (Records{{2, 0}, {3, 0}}));
    EXPECT_EQ(RecordsOf(In(1, 1)), (Records{{2, 1}}));

    EXPECT_EQ(manager.AudioDisconnectAll(node, true, false, true), 0);
    EXPECT_TRUE(RecordsOf(Out(1, 0)).empty());
    EXPECT_TRUE(RecordsOf(In(2, 0)).empty());
    EXPECT_TRUE(RecordsOf(In(3, 0)).empty());
    EXPECT_EQ(RecordsOf(In(1, 1)), (Records{{2, 1}}));
    EXPECT_TRUE(jobs.empty());

    manager.AudioConnect(&Out(1, 1), &In(3, 1));
    // Node 1 now has one incoming connection, from {2, 1}, and one outgoing, to {3, 1}. Both are
    // broken at both ends, and two jobs are sent.
    EXPECT_EQ(manager.AudioDisconnectAll2(node), 0);
    EXPECT_TRUE(RecordsOf(In(1, 1)).empty());
    EXPECT_TRUE(RecordsOf(Out(2, 1)).empty());
    EXPECT_TRUE(RecordsOf(In(3, 1)).empty());
    EXPECT_EQ(jobs.size(), 2u);
}

TEST_F(PatchbayConnections, ReconnectingNeedsTheComputersNodeAndFollowsAReplacedSource) {
    // Only the inputs are given records, as reconnecting works from them and fills in the output
    // side. Node 9 is not in the tree.
    manager.UpdateAudioConnectPoint(1, &In(2, 0), 1, 1, 1);
    manager.UpdateAudioConnectPoint(1, &In(3, 0), 9, 0, 1);
    // The result counts failures, so 0 does not mean that something was connected: with no local
    // device set on the bus, the output stays empty.
    EXPECT_EQ(manager.ConnectAllNodes(0, true, false), 0u);
    EXPECT_TRUE(RecordsOf(Out(1, 1)).empty());

    CTarnBusList& bus = *manager.GetInterfaceList(0)->GetBusList(0);
    bus.SetLocalDevice(&List(1));
    // Node 1 replaced node 9, which is gone: the record naming 9 follows node 1.
    List(1).SetReplaceNode();
    manager.SearchAudioNode(1)->SetReplacedID(9);
    EXPECT_EQ(manager.ConnectAllNodes(0, true, false), 0u);
    EXPECT_EQ(RecordsOf(Out(1, 1)), (Records{{2, 0}}));
    // The record {9, 0} on node 3 became {1, 0}: the guid is exchanged and the plug number kept.
    EXPECT_EQ(RecordsOf(Out(1, 0)), (Records{{3, 0}}));
    EXPECT_EQ(RecordsOf(In(3, 0)), (Records{{1, 0}}));
    // The replacement marks are used up by the run, so a later reconnect does not apply them
    // again.
    EXPECT_FALSE(List(1).IsReplaceNode());
    EXPECT_EQ(manager.SearchAudioNode(1)->GetReplacedID(), kTarnUnsetID);
    EXPECT_TRUE(Alerts().empty());
}

TEST_F(PatchbayConnections, FailedClockConnectionsAreReportedOnceNamingEachSlaveThatCannotFollow) {
    manager.GetInterfaceList(0)->GetBusList(0)->SetLocalDevice(&List(1));
    CTarnAudioNode& master = *manager.SearchAudioNode(1);
    master.SetCurrentFs(96000);
    master.SetMasterFs(16);
    Clock(1).SetMaster(true);
    List(2).SetNickname(Text("Drums"));
    List(3).SetNickname(Text("Keys"));
    // Neither slave can follow 96000.
    for (std::uint64_t slave : {2u, 3u}) {
        // A slave mask of 4 does not cover 96000, while 4 | 16 in the next test does. Only the
        // slave's input gets a record, which is what ConnectAllNodes tries to re-make.
        manager.SearchAudioNode(slave)->SetSlaveFs(4);
        manager.UpdateWClkConnectPoint(1, Clock(slave).GetWClkIn(0), 1, 0, 1);
    }
    platform::answerer::reset();
    EXPECT_EQ(manager.ConnectAllNodes(0, false, true), 2u);
    const std::vector<std::string>& texts = PatchbayMessageTexts();
    // One alert says that the slaves cannot run at the rate, naming each on a line of its own; no alert names
    // nothing.
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0], texts[15] + "\rDrums\rKeys");
    // A slave that cannot follow loses its record as well, while the clock master keeps its role.
    EXPECT_TRUE(RecordsOf(*Clock(2).GetWClkIn(0)).empty());
    EXPECT_EQ(Clock(1).IsMasterNode(), 1u);
}

TEST_F(PatchbayConnections, AClockSlaveTakesItsMastersRateAndThePlugsItsModelHasThere) {
    // The entry is found by modelID 212, set on the slave below, and lists 10 inputs and 16
    // outputs at 96000.
    WriteList("Device", Plist("<array><dict><key>model</key><string>QD4</string><key>modelID</key><string>212</string>"
                              "<key>96000</key><dict><key>AudioIn</key><string>10</string>"
                              "<key>AudioOut</key><string>16</string></dict></dict></array>"));
    WriteList("HALUUID", Plist("<dict/>"));
    manager.SearchAudioNode(1)->SetCurrentFs(96000);
    CTarnAudioNode& slave = *manager.SearchAudioNode(2);
    slave.GetOwner()->SetModelID(Text("212"));
    slave.SetCurrentFs(48000);
    slave.SetSlaveFs(4 | 16);
    // An output connection is made before the rate changes, to show that it outlives the change of
    // plug counts.
    manager.AudioConnect(slave.GetAudioOut(1), &In(3, 0));
    EXPECT_EQ(manager.WClkConnect(Clock(1).GetWClkOut(0), Clock(2).GetWClkIn(0)), 0);
    EXPECT_EQ(slave.GetCurrentFs(), 96000u);
    // Inputs grow from 2 to the entry's 10, but outputs stay at 2, the smaller of the 2 shown and
    // the 16 listed; the 16 is kept as the maximum.
    EXPECT_EQ(slave.GetInPlugNum(), 10u);
    EXPECT_EQ(slave.GetOutPlugNum(), 2u);  // never more outputs than it showed
    EXPECT_EQ(slave.GetMaxOutPlugNum(), 16u);
    EXPECT_EQ(RecordsOf(*slave.GetAudioOut(1)), (Records{{3, 0}}));
    EXPECT_EQ(RecordsOf(*Clock(2).GetWClkIn(0)), (Records{{1, 0}}));
    EXPECT_EQ(RecordsOf(*Clock(1).GetWClkOut(0)), (Records{{2, 0}}));
    EXPECT_TRUE(Alerts().empty());
}

// The computer following a device's clock keeps every input it holds past the 32 its entry lists (a configuration of
// the menu application gives it one for each channel of each device it joined), with its connection.
TEST_F(PatchbayConnections, TheComputerFollowingADevicesClockKeepsEveryInputItHolds) {
    WriteList("Device", Plist("<array><dict><key>model</key><string>Streaming Driver</string>"
                              "<key>48000</key><dict><key>AudioIn</key><string>32</string>"
                              "<key>AudioOut</key><string>32</string></dict></dict></array>"));
    WriteList("HALUUID", Plist("<dict/>"));
    // The fixture has already built a tree, so this is released before another is given to the
    // same manager.
    manager.ReleaseEnablerCtrl();
    GiveTree(manager, {{{.guid = 1, .audioOut = std::vector<PlugDesc>(2), .clockIn = {{}}, .clockOut = {{}}},
                        {.guid = 0, .module = "Streaming Driver", .audioIn = std::vector<PlugDesc>(40),
                         .audioOut = std::vector<PlugDesc>(32), .clockIn = {{}}, .clockOut = {{}},
                         .elementType = 0}}});
    manager.SearchAudioNode(1)->SetCurrentFs(48000);
    CTarnAudioNode& computer = *manager.SearchAudioNode(0);
    computer.SetSlaveFs(4);
    // Input 39 is the last of 40 and lies past the 32 in the entry, so cutting the inputs to the
    // entry's number would lose this connection.
    manager.AudioConnect(&Out(1, 1), &In(0, 39));
    EXPECT_EQ(manager.WClkConnect(Clock(1).GetWClkOut(0), Clock(0).GetWClkIn(0)), 0);
    // Stops the test if inputs were cut, since In(0, 39) below would then have no plug to refer
    // to.
    ASSERT_EQ(computer.GetInPlugNum(), 40u);
    EXPECT_EQ(computer.GetOutPlugNum(), 32u);
    EXPECT_EQ(RecordsOf(In(0, 39)), (Records{{1, 1}}));
    EXPECT_EQ(RecordsOf(Out(1, 1)), (Records{{0, 39}}));
    EXPECT_TRUE(Alerts().empty());
}

TEST_F(PatchbayConnections, ASaverWithoutRecordsOrWithAFailureReconnectsNothing) {
    for (unsigned long status : {0ul, 1ul}) {
        {
            // The inner scope ends the saver before the input is checked, so anything its
            // destructor does is covered too.
            CTarnConnectionSaverEx saver(&manager, status, 1, true, true);
            EXPECT_EQ(saver.GetCount(), 0u);
            saver.SortConnectionPair();
        }
        EXPECT_TRUE(RecordsOf(In(1, 0)).empty());
    }
    unsigned long status = 0;
    CTarnConnectionSaverEx saver(&manager, status, 1, false, false);
    // With nothing recorded, an explicit Reconnect still has to end in the done state.
    saver.Reconnect();
    EXPECT_TRUE(saver.IsDone());
}

}  // namespace
}  // namespace patchbay_test
