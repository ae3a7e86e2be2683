// The model tree: what a fresh object holds, counts kept apart from arrays, ownership along the chain.
#include <gtest/gtest.h>

#include "ModelBuilder.h"
#include "TarnFileMgr.h"

namespace patchbay_test {
namespace {

// Pins down the basic rules of the model objects, first on single objects and then on small trees
// held by a manager. A node list owns an audio and a MIDI node, which point back to it and reach
// the device-wide values through it. Counts are stored apart from the arrays they describe, so
// getters have to look at both, and releasing an array leaves its count. Arrays and node lists
// handed to the model belong to it from then on.
TEST(PatchbayModel, AFreshNodeListOwnsBothSidesAndIsWhite) {
    CTarnNodeList list;
    ASSERT_NE(list.GetAudioNode(), nullptr);
    ASSERT_NE(list.GetMIDINode(), nullptr);
    EXPECT_EQ(list.GetAudioNode()->GetOwner(), &list);
    EXPECT_EQ(list.GetMIDINode()->GetOwner(), &list);
    EXPECT_EQ(list.GetBackColor(), (COLORREF{255, 255, 255}));
    EXPECT_EQ(list.GetElementType(), 0u);
    EXPECT_EQ(list.GetStatus(), 0u);
    EXPECT_EQ(list.GetAudioNode()->GetWClkNode()->GetOwner(), list.GetAudioNode());

    // Read through the base class, since these IDs are common to audio and MIDI nodes.
    const CTarnBaseNode& node = *list.GetMIDINode();
    EXPECT_EQ(node.GetGuid(), kTarnUnsetID);
    EXPECT_EQ(node.GetNodeID(), kTarnUnsetID);
    EXPECT_EQ(node.GetModuleID(), kTarnUnsetID);
    EXPECT_EQ(node.GetReplacedID(), kTarnUnsetID);
    EXPECT_TRUE(node.IsNewNode());
}

// Nickname, module name, icon and colours live in the node list, and a node passes calls for them
// to its owner. Without an owner the setters have no effect and the getters return null or zero.
TEST(PatchbayModel, ANodeWithoutOwnerAnswersNeutrallyAndIgnoresTheDeviceSetters) {
    CTarnAudioNode node;
    node.SetNickname(DupXMLstr("Drums"));
    node.SetModuleName(DupXMLstr("Rack"));
    node.SetNodeIcon(7);
    node.SetBackColor(COLORREF{1, 2, 3});
    EXPECT_EQ(node.GetNickname(), nullptr);
    EXPECT_EQ(node.GetModuleName(), nullptr);
    EXPECT_EQ(node.GetNodeIcon(), 0u);
    // The neutral colour is black, unlike the white of a fresh node list, so the two cases can be
    // told apart.
    EXPECT_EQ(node.GetBackColor(), (COLORREF{0, 0, 0}));
    EXPECT_EQ(node.GetStatus(), 0u);

    CTarnNodeList list;
    list.GetAudioNode()->SetNickname(DupXMLstr("Drums"));
    list.GetAudioNode()->SetBackColor(COLORREF{1, 2, 3});
    EXPECT_STREQ(list.GetNickname(), "Drums");
    // Set through the audio node and read through the MIDI node: both sides share the one value in
    // their node list.
    EXPECT_EQ(list.GetMIDINode()->GetBackColor(), (COLORREF{1, 2, 3}));
}

TEST(PatchbayModel, CountsOutliveTheirArraysAndIndexesPastThemGiveNull) {
    CTarnNodeList list;
    CTarnAudioNode& audio = *list.GetAudioNode();
    audio.SetInPlugNum(2);
    // The array passes to the node, which frees it in ReleasePlug or when it is destroyed.
    audio.SetAudioIn(new CTarnAudioPlug[2]);
    EXPECT_NE(audio.GetAudioIn(1), nullptr);
    EXPECT_EQ(audio.GetAudioIn(2), nullptr);
    // No output array was ever set, so index 0 already gives null.
    EXPECT_EQ(audio.GetAudioOut(0), nullptr);
    audio.ReleasePlug(true);
    EXPECT_EQ(audio.GetInPlugNum(), 2u);
    // The count still says 2 here, so the getter must test the array as well; trusting the count
    // alone would index into a freed array.
    EXPECT_EQ(audio.GetAudioIn(0), nullptr);

    CTarnWClkNode& clock = *audio.GetWClkNode();
    clock.SetOutPlugNum(1);
    clock.SetWClkOut(new CTarnWClkPlug[1]);
    EXPECT_NE(clock.GetWClkOut(0), nullptr);
    EXPECT_EQ(clock.GetWClkOut(1), nullptr);
    EXPECT_EQ(clock.GetWClkIn(0), nullptr);

    CTarnFileMgr file;
    file.SetNumberOfInterface(1);
    file.SetInterfaceList(new CTarnInterfaceList[1]);
    EXPECT_NE(file.GetInterfaceList(0), nullptr);
    EXPECT_EQ(file.GetInterfaceList(1), nullptr);
    // The same rule one level up: the interfaces go, their number stays at 1, and index 0 gives
    // null.
    file.ReleaseTarnIFList();
    EXPECT_EQ(file.GetNumberOfInterface(), 1u);
    EXPECT_EQ(file.GetInterfaceList(0), nullptr);
}

TEST(PatchbayModel, BusSearchesStopAtTheDeviceCountButDeletionFollowsTheWholeChain) {
    auto* bus = new CTarnBusList;
    std::vector<CTarnNodeList*> nodes{MakeNode({.guid = 1}), MakeNode({.guid = 2}), MakeNode({.guid = 3})};
    // The chain holds three node lists but the bus is told of two, which leaves node 3 linked and
    // outside the count.
    FillBus(*bus, nodes, 2);
    EXPECT_EQ(bus->SearchAudioNode(2), nodes[1]->GetAudioNode());
    EXPECT_EQ(bus->SearchMIDINode(2), nodes[1]->GetMIDINode());
    EXPECT_EQ(bus->SearchAudioNode(3), nullptr);
    EXPECT_EQ(bus->SearchMIDINode(3), nullptr);
    // The manager's static search follows the chain to its end, so it finds node 3 where the bus's
    // own search does not.
    EXPECT_EQ(CTarnAppMgr::SearchAudioNode(bus, 3), nodes[2]->GetAudioNode());
    delete bus;  // the third node list too: the leak checker of the sanitizer build sees it otherwise
}

TEST(PatchbayModel, MasterFlagsGroupsAndTheStatesNodesDoNotKeep) {
    struct Case {
        std::int32_t reported;
        bool masterBefore;
        std::uint32_t masterAfter;
    };
    // A reported 1 sets the master flag, while -1 and 0 leave it as it was: with the flag already
    // set, a reported 0 still gives 1. IsMasterNode2 returns the reported number unchanged.
    for (const Case& c : {Case{-1, true, 1}, Case{-1, false, 0}, Case{0, true, 1}, Case{1, false, 1}}) {
        CTarnWClkNode clock;
        clock.SetMaster(c.masterBefore);
        clock.SetMaster2(c.reported);
        EXPECT_EQ(clock.IsMasterNode(), c.masterAfter) << c.reported << " " << c.masterBefore;
        EXPECT_EQ(clock.IsMasterNode2(), c.reported);
    }

    CTarnMIDIPlug plug;
    // Starting from 99 shows that IsGroup writes 0 even when it answers false.
    std::uint32_t group = 99;
    EXPECT_FALSE(plug.IsGroup(&group));
    EXPECT_EQ(group, 0u);
    plug.SetGroupID(0);
    // Group 0 is a real group, so callers have to go by the return value; the number is 0 in both
    // cases.
    EXPECT_TRUE(plug.IsGroup(&group));
    EXPECT_EQ(group, 0u);
    EXPECT_EQ(plug.GetConnectionPoint(0), nullptr);

    CTarnAudioNode node;
    // Neither state is stored, so the getters answer false right after the setters were given
    // true.
    node.SetDisable(true);
    node.SetGrayoutNode(true);
    EXPECT_FALSE(node.IsDisableNode());
    EXPECT_FALSE(node.IsGrayoutNode());

    CTarnWClkPlug clockPlug;
    // The name buffers exist from construction, which lets later setup write into them; the UUIDs
    // start as null.
    ASSERT_NE(clockPlug.GetPlugName(), nullptr);
    ASSERT_NE(clockPlug.GetNickname(), nullptr);
    EXPECT_STREQ(clockPlug.GetPlugName(), "");
    EXPECT_EQ(clockPlug.GetUniqueUUID(), nullptr);
}

TEST(PatchbayModel, SameInterfaceNeedsBothNodeListsOnBusesOfOneInterface) {
    CTarnAppMgr manager;
    GiveTree(manager, {{{.guid = 1}, {.guid = 2}}, {{.guid = 3}}});
    CTarnNodeList* a = manager.GetInterfaceList(0)->GetBusList(0)->GetRootNode();
    CTarnNodeList* b = a->GetNextNode();
    CTarnNodeList* other = manager.GetInterfaceList(1)->GetBusList(0)->GetRootNode();
    EXPECT_TRUE(CTarnNodeList::CheckSameInterface(a, b));
    EXPECT_FALSE(CTarnNodeList::CheckSameInterface(a, other));
    EXPECT_FALSE(CTarnNodeList::CheckSameInterface(a, nullptr));
    // This node list is on no bus, so there is no interface to compare and the answer is false, as
    // it is for null.
    CTarnNodeList loose;
    EXPECT_FALSE(CTarnNodeList::CheckSameInterface(a, &loose));
    manager.ReleaseEnablerCtrl();
}

TEST(PatchbayModel, DeleteObjectAllEmptiesTheTreeAndKeepsTheCounts) {
    CTarnAppMgr manager;
    GiveTree(manager, {{{.guid = 1}, {.guid = 2}}});
    // The second node list lies beyond the device count: it goes with the bus (the sanitizer build sees a leak
    // otherwise).
    manager.GetInterfaceList(0)->GetBusList(0)->SetNumberOfDevice(1, 1);
    // Asks for a master first, because the clock master manager is null on an untouched tree and
    // the check after the deletion would then prove nothing.
    manager.ReqWordClockMaster(manager.SearchAudioNode(1), 0, true, 0);
    manager.DeleteObjectAll();
    EXPECT_EQ(manager.GetClkMasMgr(), nullptr);
    // The interface outlives DeleteObjectAll with its bus count of 1, although the bus itself is
    // gone and index 0 gives null.
    EXPECT_EQ(manager.GetInterfaceList(0)->GetNumberOfBuses(), 1u);
    EXPECT_EQ(manager.GetInterfaceList(0)->GetBusList(0), nullptr);
    EXPECT_EQ(manager.SearchAudioNode(1), nullptr);
    // This goes one level further and removes the interfaces too, again leaving their number in
    // place.
    manager.ReleaseEnablerCtrl();
    EXPECT_EQ(manager.GetNumberOfInterface(), 1u);
    EXPECT_EQ(manager.GetInterfaceList(0), nullptr);
}

TEST(PatchbayModel, ModuleIDsSharedAcrossInterfacesAreCountedOncePerNode) {
    CTarnAppMgr manager;
    GiveTree(manager, {{{.guid = 1}, {.guid = 2}}, {{.guid = 3}, {.guid = 4}, {.guid = 5}}});
    const std::uint64_t ids[] = {7, 0, 7, 7, 0};
    // GUIDs run from 1 to 5 across both interfaces, so guid - 1 picks the ID: nodes 1, 3 and 4 get
    // 7, nodes 2 and 5 get 0. Were 0 not skipped, nodes 2 and 5 would match and the result would
    // be 3.
    for (std::uint64_t guid = 1; guid <= 5; ++guid) manager.SearchAudioNode(guid)->SetModuleID(ids[guid - 1]);
    // Node 1 (module 7) matches nodes 3 and 4; node 2 has module 0 and is skipped, so 5 is never counted.
    EXPECT_EQ(manager.GetInterfaceList(0)->CountSameModuleID(*manager.GetInterfaceList(1)), 2u);
    manager.ReleaseEnablerCtrl();
}

}  // namespace
}  // namespace patchbay_test
