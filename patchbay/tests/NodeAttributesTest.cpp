// The node manager's attribute services and lookups over model trees built in code.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CNodeAdapter.h"
#include "CNodeManager.h"
#include "ModelBuilder.h"
#include "NodeColorTable.h"
#include "TarnMIDINode.h"
#include "TarnNodeList.h"

using namespace patchbay_test;

namespace {

// Runs the attribute calls of a CNodeManager against two devices on one bus and reads the results
// back from the model. The fixture fills the tree first and attaches it to the manager last, so
// the tests start from a finished layout. Device 1 is named and device 2 is not, which gives the
// nickname checks both a set and an unset case. The Check calls answer whether a value would
// change something, and the matching Set calls store it. Colour, icon and nickname belong to the
// device, so a value set through one of its nodes is expected to show through the others.
const std::uint8_t* Bytes(const std::string& text) { return reinterpret_cast<const std::uint8_t*>(text.c_str()); }

class NodeAttributes : public ::testing::Test {
protected:
    void SetUp() override {
        NodeDesc first;
        first.guid = 1;
        first.nickname = "Desk";
        first.audioIn = std::vector<PlugDesc>(2);
        first.audioOut = std::vector<PlugDesc>(2);
        first.midiOut = std::vector<PlugDesc>(1);
        first.clockIn = std::vector<PlugDesc>(1);
        // The copy keeps the plug counts, so the two devices differ in guid and nickname alone.
        NodeDesc second = first;
        second.guid = 2;
        second.nickname.clear();
        GiveTree(manager, {{first, second}});
        nodes.SetAppMgr(&manager);
    }
    CTarnNodeList* At(std::size_t index) const { return NodeListAt(manager, index); }

    CTarnAppMgr manager;
    CNodeManager nodes;
};

TEST_F(NodeAttributes, AColourSetThroughTheAudioNodeShowsOnTheWordClockPanel) {
    std::vector<strNodeInfo> clock;
    nodes.GetWClkNodeList(clock);
    ASSERT_EQ(clock.size(), 2u);
    const auto* adapter = static_cast<const CNodeAdapter*>(clock[0].node);
    // True means the colour differs from the present one. After the set, the same question through
    // the MIDI node answers false, because both nodes share the device's colour.
    EXPECT_TRUE(nodes.CheckNodeBackColor(At(0)->GetAudioNode(), NodeColorTbl[40]));
    nodes.SetNodeBackColor(At(0)->GetAudioNode(), NodeColorTbl[40]);
    EXPECT_EQ(adapter->GetBackColor(), NodeColorTbl[40]);
    EXPECT_FALSE(nodes.CheckNodeBackColor(At(0)->GetMIDINode(), NodeColorTbl[40]));
    EXPECT_FALSE(nodes.CheckNodeBackColor(nullptr, NodeColorTbl[40]));
    EXPECT_EQ(std::string(adapter->GetNickname()), "Desk");
    EXPECT_TRUE(nodes.CheckNodeIcon(clock[0].node, 4));
    nodes.SetNodeIcon(clock[0].node, 4);
    EXPECT_EQ(At(0)->GetNodeIcon(), 4u);
    // Comes last because the adapter used above belongs to an entry of this list.
    CNodeManager::Delete_Vector_NodeInfo(kWClkData, &clock);
}

TEST_F(NodeAttributes, SameNodeIsTheDevicesOtherSide) {
    EXPECT_EQ(nodes.GetSameNode(At(0)->GetAudioNode()), At(0)->GetMIDINode());
    EXPECT_EQ(CNodeManager::FindSameNode(At(1)->GetMIDINode()), At(1)->GetAudioNode());
    CNodeAdapter adapter;
    // The adapter stands for the word-clock side of a device that does have a MIDI node, yet the
    // lookup still answers null.
    adapter.m_pWClkNode = At(0)->GetAudioNode()->GetWClkNode();
    EXPECT_EQ(nodes.GetSameNode(&adapter), nullptr);
    EXPECT_EQ(nodes.GetSameNode(nullptr), nullptr);
}

TEST_F(NodeAttributes, NicknamesCompareAndStoreAtMost255Characters) {
    EXPECT_FALSE(nodes.CheckNodeNickname(At(1)->GetAudioNode(), Bytes("Anything")));  // none yet: no change
    EXPECT_FALSE(nodes.CheckNodeNickname(At(0)->GetAudioNode(), Bytes("Desk")));
    EXPECT_FALSE(nodes.CheckNodeNickname(At(0)->GetAudioNode(), nullptr));
    EXPECT_TRUE(nodes.CheckNodeNickname(At(0)->GetMIDINode(), Bytes("Rack")));
    const std::string longName(300, 'n');
    EXPECT_EQ(nodes.SetNodeNickname(At(0)->GetAudioNode(), Bytes(longName)), 0u);
    EXPECT_EQ(std::string(At(0)->GetNickname()), longName.substr(0, 255));
    // The comparison stops at 255 characters as well, so the 300-character name matches its
    // stored, shortened form and counts as no change.
    EXPECT_FALSE(nodes.CheckNodeNickname(At(0)->GetAudioNode(), Bytes(longName)));

    CTarnBasePlug* plug = At(1)->GetAudioNode()->GetAudioIn(0);
    // A plug without a nickname answers false for a new name, just as the unnamed node does above.
    EXPECT_FALSE(nodes.CheckPlugNickname(plug, Bytes("In 1")));
    nodes.SetPlugNickname(plug, Bytes("In 1"));
    EXPECT_EQ(std::string(plug->GetNickname()), "In 1");
    EXPECT_TRUE(nodes.CheckPlugNickname(plug, Bytes("In 2")));
}

TEST_F(NodeAttributes, ConnectedPlugListsFollowTheRecords) {
    AddRecord(*At(0)->GetAudioNode()->GetAudioOut(1), 2, 0);
    AddRecord(*At(0)->GetAudioNode()->GetAudioOut(1), 2, 1);
    AddRecord(*At(0)->GetAudioNode()->GetAudioOut(0), 2, 5);  // no such input: left out
    // This record sits on the input and names device 1, output 1. The feeding list below expects
    // that output once, although the output itself holds two records to this device.
    AddRecord(*At(1)->GetAudioNode()->GetAudioIn(0), 1, 1);
    std::vector<CTarnBasePlug*> outputsFeed;
    nodes.GetConnectedOutputPlugList(At(0)->GetAudioNode(), true, outputsFeed);
    EXPECT_EQ(outputsFeed, (std::vector<CTarnBasePlug*>{At(1)->GetAudioNode()->GetAudioIn(0),
                                                        At(1)->GetAudioNode()->GetAudioIn(1)}));
    std::vector<CTarnBasePlug*> feeding;
    nodes.GetConnectedInputPlugList(At(1)->GetAudioNode(), true, feeding);
    EXPECT_EQ(feeding, (std::vector<CTarnBasePlug*>{At(0)->GetAudioNode()->GetAudioOut(1)}));
    std::vector<CTarnBasePlug*> midi;
    nodes.GetConnectedOutputPlugList(At(0)->GetMIDINode(), false, midi);
    EXPECT_TRUE(midi.empty());
}

TEST_F(NodeAttributes, BandwidthListGivesTheUsedShareOfEveryBus) {
    manager.GetInterfaceList(0)->GetBusList(0)->SetAvailableBandWidth(4915);
    std::vector<strResourceInfo*> lists;
    EXPECT_EQ(nodes.GetAvailBandWidLists(lists), 0u);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0]->interfaceIndex, 0u);
    EXPECT_EQ(lists[0]->busIndex, 0u);
    EXPECT_FLOAT_EQ(lists[0]->usedPercent, 0.0f);
    // The call hands out allocated entries that the caller has to delete.
    for (strResourceInfo* info : lists) delete info;
}

}  // namespace
