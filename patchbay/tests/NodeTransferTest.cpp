// Node-list contents changing hands, records following a GUID, and removing a node list.
#include <gtest/gtest.h>

#include "ModelBuilder.h"

namespace patchbay_test {
namespace {

// One interface with one bus holds two nodes: GUID 1 is the root with one audio and one clock
// input, GUID 2 has one audio, one MIDI and one clock output. Neither has a kind of plug the other
// has, so a test can tell an array that was replaced from one that was added to.
class PatchbayNodeTransfer : public testing::Test {
protected:
    PatchbayNodeTransfer() {
        GiveTree(manager, {{{.guid = 1, .module = "Doc", .nickname = "Kept", .audioIn = {{}}, .clockIn = {{}}},
                            {.guid = 2, .module = "Other", .audioOut = {{}}, .midiOut = {{}}, .clockOut = {{}}}}});
    }
    ~PatchbayNodeTransfer() override { manager.ReleaseEnablerCtrl(); }
    CTarnBusList& Bus() { return *manager.GetInterfaceList(0)->GetBusList(0); }
    // Looked up afresh at each call, so it follows the bus when another node list becomes the
    // root.
    CTarnNodeList& First() { return *Bus().GetRootNode(); }

    CTarnAppMgr manager;
};

TEST_F(PatchbayNodeTransfer, AMovedAudioNodeTakesOverTheClockRoleAndTheOldRequestGoes) {
    CTarnAudioNode& old = *First().GetAudioNode();
    old.GetWClkNode()->SetMaster(true);
    old.GetWClkNode()->SetWClockNo(2);
    old.SetMasterFs(5);
    old.SetPosition(CPoint{2, 3});
    // Gives the manager a word-clock request that names the old node; the move has to drop it, or
    // it would outlive the node's place in the tree.
    manager.ReqWordClockMaster(&old, 100, true, 0);
    std::unique_ptr<CTarnNodeList> live(MakeNode({.guid = 9}));
    // Taken before the move, because the live list no longer has an audio node afterwards.
    CTarnAudioNode* moved = live->GetAudioNode();
    manager.MoveAudioNode(live.get(), &First());
    // The same object changes hands: its address is now in the target, its owner is the target,
    // and the source slot is empty.
    EXPECT_EQ(First().GetAudioNode(), moved);
    EXPECT_EQ(live->GetAudioNode(), nullptr);
    EXPECT_EQ(moved->GetOwner(), &First());
    // The moved node was never given these values here. Master flag, clock number 2, rate index 5
    // and position (2, 3) all come from the node it replaces.
    EXPECT_EQ(moved->GetWClkNode()->IsMasterNode(), 1u);
    EXPECT_EQ(moved->GetWClkNode()->GetWClockNo(), 2u);
    EXPECT_EQ(moved->GetMasterFs(), 5u);
    EXPECT_EQ(moved->GetPosition(), (CPoint{2, 3}));
    EXPECT_EQ(manager.GetClkMasMgr(), nullptr);
}

TEST_F(PatchbayNodeTransfer, CopyingANodeListClearsTheNewFlagsOnlyForAnExistingTarget) {
    // The first pass copies onto a node list already in the document, the second onto a new one.
    for (bool isNewTarget : {false, true}) {
        std::unique_ptr<CTarnNodeList> src(MakeNode({.guid = 7, .module = "Live", .nickname = "Device"}));
        std::unique_ptr<CTarnNodeList> dst(MakeNode({.guid = 8, .module = "Doc", .nickname = "Mine"}));
        src->SetBackColor(COLORREF{1, 2, 3});
        // The array passes to the source list with SetMetadata and must not be deleted here. The
        // text goes into the second record, so that a copy of the first record alone would show.
        auto* records = new MetadataInfo[2];
        TarnFormatText(records[1].data, sizeof records[1].data, "selection");
        src->SetMetadata(records);
        src->SetNumberOfMetadata(2);
        manager.CopyNodeList(src.get(), dst.get(), isNewTarget, false);
        // An assertion that ends the test, since the next line reads through the pointer to the
        // second record.
        ASSERT_EQ(dst->GetNumberOfMetadata(), 2u);
        EXPECT_STREQ(dst->GetMetadata(1)->data, "selection");
        EXPECT_EQ(src->GetMetadata(0), nullptr);
        // With an existing target both flags end cleared; with a new target both stay set.
        EXPECT_EQ(dst->GetAudioNode()->IsNewNode(), isNewTarget);
        EXPECT_EQ(dst->GetMIDINode()->IsNewNode(), isNewTarget);
        EXPECT_EQ(dst->GetAudioNode()->GetGuid(), 7u);
        EXPECT_STREQ(dst->GetModuleName(), "Live");
        EXPECT_STREQ(dst->GetNickname(), "Device");
        // Only a new target takes the source's colour. An existing one keeps its own, which is
        // white as nothing here has set it.
        EXPECT_EQ(dst->GetBackColor(), isNewTarget ? (COLORREF{1, 2, 3}) : (COLORREF{255, 255, 255}));
        // The source has given up its names and its audio node, so the two lists do not both hold
        // them when the unique pointers destroy them at the end of the pass.
        EXPECT_EQ(src->GetModuleName(), nullptr);
        EXPECT_EQ(src->GetNickname(), nullptr);
        EXPECT_EQ(src->GetAudioNode(), nullptr);
    }
}

TEST_F(PatchbayNodeTransfer, ANewGuidIsFollowedByTheRecordsOfEveryKindOnTheBus) {
    CTarnAudioNode& a = *First().GetAudioNode();
    CTarnAudioNode& b = *manager.SearchAudioNode(2);
    AddRecord(*a.GetAudioIn(0), 1, 0);                       // a record on the target's own plug
    // Node 2 names GUID 1 as its peer once for each kind of plug, so each kind's records have to
    // be walked for all of them to follow.
    AddRecord(*b.GetAudioOut(0), 1, 0);
    AddRecord(*manager.SearchMIDINode(2)->GetMIDIOut(0), 1, 0);
    AddRecord(*b.GetWClkNode()->GetWClkOut(0), 1, 0);
    AddRecord(*a.GetWClkNode()->GetWClkIn(0), 2, 0);         // another peer: untouched
    std::unique_ptr<CTarnNodeList> live(MakeNode({.guid = 0x55, .module = "Live"}));
    // The text form of the GUID is held apart from the number, so it is set here to check that it
    // is carried over as well.
    live->GetAudioNode()->SetGuidStr(DupXMLstr("55"));
    // GUID 1 becomes 0x55 on the target, and the records that named 1 now name 0x55. Without that
    // they would point to a node no longer on the bus.
    manager.CopyNodeListGUID(live.get(), &First(), false);
    EXPECT_EQ(a.GetGuid(), 0x55u);
    EXPECT_EQ(First().GetMIDINode()->GetGuid(), 0x55u);
    EXPECT_STREQ(a.GetGuidStr(), "55");
    EXPECT_EQ(a.GetAudioIn(0)->GetConnectionPoint(0)->Guid(), 0x55u);
    EXPECT_EQ(b.GetAudioOut(0)->GetConnectionPoint(0)->Guid(), 0x55u);
    EXPECT_EQ(manager.SearchMIDINode(2)->GetMIDIOut(0)->GetConnectionPoint(0)->Guid(), 0x55u);
    EXPECT_EQ(b.GetWClkNode()->GetWClkOut(0)->GetConnectionPoint(0)->Guid(), 0x55u);
    EXPECT_EQ(a.GetWClkNode()->GetWClkIn(0)->GetConnectionPoint(0)->Guid(), 2u);
    EXPECT_FALSE(a.IsNewNode());
    EXPECT_EQ(First().GetAudioNode(), &a);  // the document's nodes stay
}

TEST_F(PatchbayNodeTransfer, PlugArraysChangeHandsWithTheirCounts) {
    CTarnAudioNode& from = *manager.SearchAudioNode(2);
    CTarnAudioNode& to = *First().GetAudioNode();
    // The plug pointers are kept from before the copy, since the source has no plugs to ask for
    // afterwards.
    CTarnAudioPlug* plug = from.GetAudioOut(0);
    CTarnMIDIPlug* midi = manager.SearchMIDINode(2)->GetMIDIOut(0);
    CTarnWClkPlug* clock = from.GetWClkNode()->GetWClkOut(0);
    from.GetWClkNode()->SetMaster(true);
    // This call moves the audio plugs together with the word-clock plugs and the master role; the
    // MIDI plugs need the call after it.
    CTarnAppMgr::CopyAudioPlug(&from, &to);
    CTarnAppMgr::CopyMIDIPlug(manager.SearchMIDINode(2), First().GetMIDINode());
    EXPECT_EQ(to.GetAudioOut(0), plug);
    EXPECT_EQ(plug->GetOwner(), &to);
    // The target had one audio input and the source none, so the count falls to 0 and the old plug
    // is gone: the arrays are replaced, not joined.
    EXPECT_EQ(to.GetInPlugNum(), 0u);
    EXPECT_EQ(to.GetAudioIn(0), nullptr);
    EXPECT_EQ(from.GetOutPlugNum(), 0u);
    EXPECT_EQ(to.GetWClkNode()->IsMasterNode(), 1u);
    // The word-clock arrays too: the one output comes, the input the source did not have goes.
    EXPECT_EQ(to.GetWClkNode()->GetOutPlugNum(), 1u);
    EXPECT_EQ(to.GetWClkNode()->GetWClkOut(0), clock);
    EXPECT_EQ(clock->GetOwner(), to.GetWClkNode());
    EXPECT_EQ(to.GetWClkNode()->GetInPlugNum(), 0u);
    EXPECT_EQ(from.GetWClkNode()->GetOutPlugNum(), 0u);
    EXPECT_EQ(First().GetMIDINode()->GetMIDIOut(0), midi);
    EXPECT_EQ(midi->GetOwner(), First().GetMIDINode());
}

TEST_F(PatchbayNodeTransfer, RemovingTheFirstNodeListPromotesTheSecondAndAnUnknownOneOnlyDisarms) {
    // A running countdown, so that the 0 expected below can only come from the delete call. The
    // unknown GUID stops it and leaves both devices in place.
    manager.SetErrorCountdown(3000);
    manager.DeleteDisableObject(0x999);
    EXPECT_EQ(manager.GetErrorCountdown(), 0);
    EXPECT_EQ(Bus().GetNumberOfDevice(), 2u);
    manager.DeleteDisableObject(1);
    // The bus must not lose its chain with its root: node 2 moves up, and both the device count
    // and the online count go from 2 to 1.
    EXPECT_EQ(Bus().GetRootNode()->GetAudioNode()->GetGuid(), 2u);
    EXPECT_EQ(Bus().GetNumberOfDevice(), 1u);
    EXPECT_EQ(Bus().GetNumberOfOnlineDev(), 1u);
    EXPECT_EQ(manager.SearchAudioNode(1), nullptr);
}

}  // namespace
}  // namespace patchbay_test
