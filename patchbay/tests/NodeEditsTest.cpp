// Edits from the connection panels over model trees built in code: moves, connects, disconnects, replaces, masters.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Answerer.h"
#include "CNodeManager.h"
#include "CWaitCursor.h"
#include "ModelBuilder.h"
#include "TarnMIDINode.h"
#include "TarnNodeList.h"
#include "TarnQuickDraw.h"
#include "QDCursors.h"

using namespace patchbay_test;

namespace {

// Performs panel edits through the node manager and checks what they leave in the model: node
// positions, connection records on both ends, sampling rate, replaced ids and word-clock numbers.
// Build gives the devices guids from 1 upwards, so the device at index 0 has guid 1, and attaches
// the manager once the tree and positions are in place. An edit answers 0 when it went through and
// another number when it was refused or failed. Tests that look at cables rebuild them after the
// edit, because a Disconnect is addressed to a cable and not to a pair of plugs.
NodeDesc Desc(std::uint64_t guid, std::size_t in, std::size_t out) {
    NodeDesc desc;
    desc.guid = guid;
    desc.audioIn = std::vector<PlugDesc>(in);
    desc.audioOut = std::vector<PlugDesc>(out);
    desc.clockOut = std::vector<PlugDesc>(1);
    desc.midiOut = std::vector<PlugDesc>(1);
    return desc;
}

class NodeEdits : public ::testing::Test {
protected:
    // Positions may be left empty when a test does not depend on where the nodes stand.
    void Build(std::size_t count, const std::vector<CPoint>& positions) {
        std::vector<NodeDesc> devices;
        for (std::size_t i = 0; i < count; ++i) devices.push_back(Desc(i + 1, 4, 4));
        GiveTree(manager, {devices});
        for (std::size_t i = 0; i < positions.size(); ++i) At(i)->GetAudioNode()->SetPosition(positions[i]);
        nodes.SetAppMgr(&manager);
        // The watch cursor, as the main window gives it.
        nodes.SetBusyIndicator([] { return std::make_shared<CWaitCursor>(); });
    }
    CTarnNodeList* At(std::size_t index) const { return NodeListAt(manager, index); }
    CTarnAudioPlug* Out(std::size_t device, std::uint32_t i) const { return At(device)->GetAudioNode()->GetAudioOut(i); }
    CTarnAudioPlug* In(std::size_t device, std::uint32_t i) const { return At(device)->GetAudioNode()->GetAudioIn(i); }
    // A position holds the area in x and the slot within that area in y, listed here by device and
    // not by slot.
    std::vector<CPoint> Positions(std::size_t count) const {
        std::vector<CPoint> positions;
        for (std::size_t i = 0; i < count; ++i) positions.push_back(At(i)->GetAudioNode()->GetPosition());
        return positions;
    }

    CTarnAppMgr manager;
    CNodeManager nodes;
};

// Both before and after are listed by device, so an entry keeps its index even when its node
// changes place.
struct MoveCase {
    std::string name;
    std::vector<CPoint> before;
    std::size_t moved;
    ENodeAreaType area;
    std::uint32_t slot;
    std::vector<CPoint> after;
};

class NodeMoves : public NodeEdits, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(NodeMoves, LeaveTheOldPlaceAndOpenTheNewOne) {
    const MoveCase& c = GetParam();
    Build(c.before.size(), c.before);
    EXPECT_EQ(nodes.MoveNode(At(c.moved)->GetAudioNode(), c.area, c.slot), 0);
    EXPECT_EQ(Positions(c.before.size()), c.after);
}

// The slot is counted before the node leaves its old place. Moving device 2 from slot 1 to slot 3
// of one column first closes the gap, which turns the target into slot 2, just ahead of the node
// that was in slot 3. Between two areas the old one closes up and the new one makes room. A slot
// past the end becomes the next free one, so 5 in a column with one node ends as 1.
INSTANTIATE_TEST_SUITE_P(
    NodeEdits, NodeMoves,
    ::testing::Values(
        MoveCase{"DownTheSameColumn",
                 {{kLeftColumn, 0}, {kLeftColumn, 1}, {kLeftColumn, 2}, {kLeftColumn, 3}}, 1, kLeftColumn, 3,
                 {{kLeftColumn, 0}, {kLeftColumn, 2}, {kLeftColumn, 1}, {kLeftColumn, 3}}},
        MoveCase{"UpTheSameColumn",
                 {{kLeftColumn, 0}, {kLeftColumn, 1}, {kLeftColumn, 2}}, 2, kLeftColumn, 0,
                 {{kLeftColumn, 1}, {kLeftColumn, 2}, {kLeftColumn, 0}}},
        MoveCase{"FromTheLeftColumnToTheFrontOfTheTopRow",
                 {{kLeftColumn, 0}, {kLeftColumn, 1}, {kTopRow, 0}, {kTopRow, 1}}, 0, kTopRow, 0,
                 {{kTopRow, 0}, {kLeftColumn, 0}, {kTopRow, 1}, {kTopRow, 2}}},
        MoveCase{"PastTheEndOfAnotherAreaCloses",
                 {{kLeftColumn, 0}, {kRightColumn, 0}}, 0, kRightColumn, 5, {{kRightColumn, 1}, {kRightColumn, 0}}}),
    [](const ::testing::TestParamInfo<MoveCase>& row) { return row.param.name; });

TEST_F(NodeEdits, MovingAnAudioNodeLeavesTheMIDIPanelAlone) {
    Build(2, {{kLeftColumn, 0}, {kLeftColumn, 1}});
    // A device's audio and MIDI nodes hold separate positions, so this one has to survive a
    // rearrangement of the audio column.
    At(0)->GetMIDINode()->SetPosition({kTopRow, 0});
    nodes.MoveNode(At(1)->GetAudioNode(), kLeftColumn, 0);
    EXPECT_EQ(At(0)->GetMIDINode()->GetPosition(), (CPoint{kTopRow, 0}));
    EXPECT_EQ(Positions(2), (std::vector<CPoint>{{kLeftColumn, 1}, {kLeftColumn, 0}}));
}

// Index 0 stands for the whole cable; from 1 on it picks one pair, counted from 1.
struct CableCut {
    std::string name;
    std::uint32_t index;
    std::vector<std::uint32_t> recordsLeft;  // on outputs 0, 1, 2
};

class GroupCableCuts : public NodeEdits, public ::testing::WithParamInterface<CableCut> {};

TEST_P(GroupCableCuts, RemoveTheSelectedPairs) {
    Build(2, {{kLeftColumn, 0}, {kRightColumn, 0}});
    std::vector<CTarnBasePlug*> ins{In(1, 0), In(1, 1), In(1, 2)};
    std::vector<CTarnBasePlug*> outs{Out(0, 0), Out(0, 1), Out(0, 2)};
    // Inputs go first and outputs second. Three neighbouring outputs to three neighbouring inputs
    // are chosen so that they form the single cable asserted below.
    ASSERT_EQ(nodes.Connect(ins, outs), 0);
    nodes.RebuildConnection();
    std::vector<CConnection*> cables;
    nodes.GetAudioConnections(cables);
    ASSERT_EQ(cables.size(), 1u);
    ASSERT_EQ(cables[0]->m_InputPlugs.size(), 3u);
    // With index 2 the pair of output 1 and input 1 is cut and its neighbours stay. Index 4 lies
    // past the three pairs and cuts nothing, yet the answer is still 0.
    EXPECT_EQ(nodes.Disconnect(cables[0], GetParam().index), 0);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Out(0, i)->GetNumberOfConnection(), GetParam().recordsLeft[i]) << i;
        // Connect writes a record at both ends, so a cut has to take away both.
        EXPECT_EQ(In(1, i)->GetNumberOfConnection(), GetParam().recordsLeft[i]) << i;
    }
    // A cut pair's plugs are out of the group.
    if (GetParam().recordsLeft[1] == 0) {
        EXPECT_EQ(Out(0, 1)->GetGroupID(), 0u);
    }
    // The cursor is back to the arrow once the edit is done.
    EXPECT_EQ(TarnQDCurrentThemeCursor(), kThemeArrowCursor);
}

INSTANTIATE_TEST_SUITE_P(NodeEdits, GroupCableCuts,
                         ::testing::Values(CableCut{"IndexZeroCutsEveryPair", 0, {0, 0, 0}},
                                           CableCut{"IndexTwoCutsTheSecondPair", 2, {1, 0, 1}},
                                           CableCut{"IndexPastThePairsCutsNothing", 4, {1, 1, 1}}),
                         [](const ::testing::TestParamInfo<CableCut>& row) { return row.param.name; });

TEST_F(NodeEdits, ConnectWiresEveryPairAndSkipsOtherKinds) {
    Build(2, {{kLeftColumn, 0}, {kLeftColumn, 1}});
    CTarnBasePlug* midiIn = nullptr;
    // The second input is null. That pair is passed over and output 0 stays unwired, while the
    // pairs around it are still connected.
    std::vector<CTarnBasePlug*> ins{In(1, 0), midiIn, In(1, 3)};
    std::vector<CTarnBasePlug*> outs{Out(0, 2), Out(0, 0), Out(0, 1)};
    EXPECT_EQ(nodes.Connect(ins, outs), 0);
    // The record on an input holds the index of the output that feeds it: input 0 was paired with
    // output 2, and input 3 with output 1.
    EXPECT_EQ(In(1, 0)->GetConnectionPoint(0)->plugID, 2u);
    EXPECT_EQ(In(1, 3)->GetConnectionPoint(0)->plugID, 1u);
    EXPECT_EQ(Out(0, 0)->GetNumberOfConnection(), 0u);
    std::vector<CTarnBasePlug*> none;
    // Empty lists are a valid request with nothing to do.
    EXPECT_EQ(nodes.Connect(none, none), 0);
}

TEST_F(NodeEdits, WordClockConnectAnswersTheFirstFailureAndStillWiresTheRest) {
    // Device 1 is the master at 48 kHz; device 2 cannot follow it, device 3 can.
    NodeDesc master = Desc(1, 0, 0);
    NodeDesc refusing = Desc(2, 0, 0);
    refusing.clockIn = std::vector<PlugDesc>(1);
    NodeDesc following = refusing;
    following.guid = 3;
    GiveTree(manager, {{master, refusing, following}});
    nodes.SetAppMgr(&manager);
    At(0)->GetAudioNode()->SetCurrentFs(48000);
    // Set on device 3 alone, which is what lets it follow the master while device 2 is refused.
    At(2)->GetAudioNode()->SetSlaveFs(0x3F);
    platform::answerer::setMode(platform::answerer::Mode::Scripted);
    platform::answerer::reset();
    // One answer is queued because one question is expected, for the refused pair.
    platform::answerer::queue(platform::Answer::button(1));
    const auto clockIn = [this](std::size_t device) { return At(device)->GetAudioNode()->GetWClkNode()->GetWClkIn(0); };
    CTarnWClkPlug* clockOut = At(0)->GetAudioNode()->GetWClkNode()->GetWClkOut(0);
    std::vector<CTarnWClkPlug*> ins{clockIn(1), clockIn(2)};
    std::vector<CTarnWClkPlug*> outs{clockOut, clockOut};
    EXPECT_EQ(nodes.WClkConnect(ins, outs), 1) << "the first pair's failure, not the last pair's success";
    EXPECT_EQ(platform::answerer::asked().size(), 1u) << "the user heard of the refused rate once";
    EXPECT_EQ(clockIn(1)->GetNumberOfConnection(), 0u);
    EXPECT_EQ(clockIn(2)->GetNumberOfConnection(), 1u) << "the pair after the failure was still wired";
    // Wiring the clock also moves the follower to the master's rate.
    EXPECT_EQ(At(2)->GetAudioNode()->GetCurrentFs(), 48000u);
    // Clears the scripted state so that nothing of it carries over into a later test.
    platform::answerer::reset();
}

TEST_F(NodeEdits, ReplaceIsRefusedForAnotherNodeIDOrAWiredReplacement) {
    Build(3, {{kLeftColumn, 0}, {kLeftColumn, 1}, {kLeftColumn, 2}});
    At(0)->GetAudioNode()->SetNodeID(7);
    At(1)->GetAudioNode()->SetNodeID(8);
    At(2)->GetAudioNode()->SetNodeID(7);
    // The record is on the MIDI side while the calls pass audio nodes, so the check has to cover
    // the whole device.
    AddRecord(*At(2)->GetMIDINode()->GetMIDIOut(0), 1, 0);
    // Refused because node ids 8 and 7 differ. The next call has 7 on both sides, so there the
    // record on device 3 is the reason.
    EXPECT_EQ(nodes.ReplaceNode(At(1)->GetAudioNode(), At(0)->GetAudioNode()), 3);
    EXPECT_EQ(nodes.ReplaceNode(At(2)->GetAudioNode(), At(0)->GetAudioNode()), 3);
    // A refusal must leave the model as it was: no replaced id on either device, and three devices
    // still on the bus.
    EXPECT_EQ(At(0)->GetAudioNode()->GetReplacedID(), kTarnUnsetID);
    EXPECT_EQ(At(2)->GetAudioNode()->GetReplacedID(), kTarnUnsetID);
    EXPECT_EQ(manager.GetInterfaceList(0)->GetBusList(0)->GetNumberOfDevice(), 3u);
}

struct MasterCase {
    std::string name;
    std::vector<std::uint32_t> otherMasters;  // word-clock numbers of the other devices, all masters
    bool outputWired;
    std::uint32_t expected;
};

class MasterNumbers : public NodeEdits, public ::testing::WithParamInterface<MasterCase> {};

TEST_P(MasterNumbers, NewMasterTakesTheSmallestFreeNumber) {
    const MasterCase& c = GetParam();
    // The device under test comes first and the other masters follow, one for each number in the
    // case.
    Build(c.otherMasters.size() + 1, {});
    CTarnWClkNode* node = At(0)->GetAudioNode()->GetWClkNode();
    // A number none of the cases would hand out, so a kept number can be told from a newly given
    // one.
    node->SetWClockNo(9);
    if (c.outputWired) AddRecord(*node->GetWClkOut(0), 2, 0);
    for (std::size_t i = 0; i < c.otherMasters.size(); ++i) {
        CTarnWClkNode* other = At(i + 1)->GetAudioNode()->GetWClkNode();
        // The others are made masters so that their numbers count as taken.
        other->SetMaster(true);
        other->SetWClockNo(c.otherMasters[i]);
    }
    nodes.SetMasterWClockNo(node);
    EXPECT_EQ(node->GetWClockNo(), c.expected);
}

// Numbers start at 1. With 1 and 3 taken the gap at 2 is filled; with 2 and 1 taken the next is 3,
// whatever order the devices hold them in. A node whose clock output is already wired keeps its 9
// although 2 is free.
INSTANTIATE_TEST_SUITE_P(NodeEdits, MasterNumbers,
                         ::testing::Values(MasterCase{"NoOtherMastersGivesOne", {}, false, 1},
                                           MasterCase{"FillsTheGap", {1, 3}, false, 2},
                                           MasterCase{"AfterTheTakenOnes", {2, 1}, false, 3},
                                           MasterCase{"WiredOutputKeepsItsNumber", {1, 3}, true, 9}),
                         [](const ::testing::TestParamInfo<MasterCase>& row) { return row.param.name; });

}  // namespace
