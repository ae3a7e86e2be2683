// Merging a read-back tree into the document's: matching by GUID, by model for offline templates, the
// computer's node as the gate of a bus, what keep keeps, and what is appended.
#include <gtest/gtest.h>

#include <vector>

#include "ModelBuilder.h"

namespace patchbay_test {
namespace {

// Both the template and the live card get this node ID, so in the ZK16 test only the module name
// differs between a match and a miss.
constexpr std::uint64_t kZK16Model = 1048591;

// Each test builds two trees of one interface with one bus, then merges readBack into document.
// The helpers reach only that first bus.
class PatchbayMerge : public testing::Test {
protected:
    ~PatchbayMerge() override {
        document.ReleaseEnablerCtrl();
        readBack.ReleaseEnablerCtrl();
    }
    // Walks the chain afresh from the root on each call, so after a merge it also finds appended
    // node lists. The index must be that of a node list in the chain.
    static CTarnNodeList& At(CTarnAppMgr& manager, std::uint32_t index) {
        CTarnNodeList* list = manager.GetInterfaceList(0)->GetBusList(0)->GetRootNode();
        while (index-- > 0) list = list->GetNextNode();
        return *list;
    }
    // GiveTree sets no PC node, so a bus has no computer until this is called, whatever GUID or
    // module name its first node carries.
    static void MakeComputer(CTarnNodeList& list) { list.SetPCNode(new CTarnPCNode); }
    // MakeNode sets only the numeric GUID, so the GUID text of a template has to be set here. The
    // node ID is what a live node of the same model shares with it.
    static void MakeTemplate(CTarnNodeList& list, std::uint64_t nodeID) {
        list.SetGuidStr(Text("ffffffffffffff"));
        list.GetAudioNode()->SetNodeID(nodeID);
    }
    // Takes the merge as a member pointer so that ReplaceNodeInfo and ReplaceNodeInfo2 run with
    // the same arguments: the read-back interface is the source and comes first, the document's is
    // the target.
    int Merge(int (CTarnAppMgr::*merge)(CTarnInterfaceList*, CTarnInterfaceList*, bool, int), bool keep) {
        return (document.*merge)(readBack.GetInterfaceList(0), document.GetInterfaceList(0), keep, 0);
    }

    CTarnAppMgr document;
    CTarnAppMgr readBack;
};

TEST_F(PatchbayMerge, ABusWithoutTheComputerTakesNoPart) {
    GiveTree(document, {{{.guid = 0, .module = "Mac"}, {.guid = 7, .module = "Desk"}}});
    GiveTree(readBack, {{{.guid = 7, .module = "Live Desk", .audioOut = {{}, {}}}}});
    // A merge that does move nodes returns 0 too, so it is the checks below that show nothing was
    // taken over, although GUID 7 is in both trees.
    EXPECT_EQ(Merge(&CTarnAppMgr::ReplaceNodeInfo2, false), 0);
    EXPECT_STREQ(At(document, 1).GetModuleName(), "Desk");
    EXPECT_EQ(At(document, 1).GetAudioNode()->GetOutPlugNum(), 0u);
    EXPECT_NE(At(readBack, 0).GetAudioNode(), nullptr);
}

TEST_F(PatchbayMerge, ALiveNodeMovesIntoItsDocumentNodeKeepingItsPlaceAndTheRestIsAppended) {
    GiveTree(document, {{{.guid = 0, .module = "Mac"}, {.guid = 7, .module = "Desk"}}});
    GiveTree(readBack, {{{.guid = 0, .module = "Mac"}, {.guid = 7, .module = "Live Desk", .audioOut = {{}, {}}},
                         {.guid = 8, .module = "New Rack"}}});
    MakeComputer(At(readBack, 0));
    // Only the document's node gets this position, so finding it after the merge proves it did not
    // come from the live node.
    At(document, 1).GetAudioNode()->SetPosition({3, 2});
    EXPECT_EQ(Merge(&CTarnAppMgr::ReplaceNodeInfo, false), 0);
    CTarnNodeList& desk = At(document, 1);
    EXPECT_STREQ(desk.GetModuleName(), "Live Desk");
    EXPECT_EQ(desk.GetAudioNode()->GetOutPlugNum(), 2u);
    EXPECT_EQ(desk.GetAudioNode()->GetPosition(), (CPoint{3, 2}));
    // The audio node is moved, not copied: the source list is left with null, so the two trees do
    // not share one node when the fixture releases both.
    EXPECT_EQ(At(readBack, 1).GetAudioNode(), nullptr);
    // The unmatched live node is appended; the bus counts it as a device.
    CTarnBusList& bus = *document.GetInterfaceList(0)->GetBusList(0);
    EXPECT_EQ(bus.GetNumberOfDevice(), 3u);
    EXPECT_STREQ(At(document, 2).GetModuleName(), "New Rack");
    // The appended list was built with the read-back bus as its owner and must now point to the
    // document's bus.
    EXPECT_EQ(At(document, 2).GetOwner(), &bus);
}

// A file meets the network: only the live devices the document does not name are appended, without the
// connections the network gives them; the document's own records stay as they are; the computer is never added.
TEST_F(PatchbayMerge, DevicesTheDocumentDoesNotNameAreAppendedWithoutTheirConnections) {
    GiveTree(document, {{{.guid = 0, .module = "Mac"}, {.guid = 7, .module = "Desk", .audioIn = {{}}},
                         {.guid = 0xBEEF, .module = "Rack", .audioOut = {{}}}}});
    // The live rack has the module name of the document's rack but another GUID, 8 against 0xBEEF,
    // so it still counts as a device the document does not name.
    GiveTree(readBack, {{{.guid = 0xA27, .module = "Other Mac"}, {.guid = 7, .module = "Live Desk", .audioIn = {{}}},
                         {.guid = 8, .module = "Rack", .audioOut = {{}}, .clockOut = {{}}}}});
    // GUID 0xA27 is not in the document either, so only the PC node keeps this list from being
    // appended.
    MakeComputer(At(readBack, 0));
    // AddRecord writes one end only, so each audio connection takes two calls, one on the input
    // and one on the output.
    AddRecord(*At(document, 1).GetAudioNode()->GetAudioIn(0), 0xBEEF, 0);
    AddRecord(*At(document, 2).GetAudioNode()->GetAudioOut(0), 7, 0);
    AddRecord(*At(readBack, 1).GetAudioNode()->GetAudioIn(0), 8, 0);
    AddRecord(*At(readBack, 2).GetAudioNode()->GetAudioOut(0), 7, 0);
    AddRecord(*At(readBack, 2).GetAudioNode()->GetWClkNode()->GetWClkOut(0), 7, 0);

    const std::vector<const CTarnNodeList*> added =
        document.AppendDevicesNotIn(readBack.GetInterfaceList(0), document.GetInterfaceList(0));
    ASSERT_EQ(added.size(), 1u);
    // The result points at the node lists now in the document's own chain, not at copies.
    EXPECT_EQ(added[0], &At(document, 3));
    // Three from the file plus GUID 8 make four; GUID 7 is already there and the computer is left
    // out.
    EXPECT_EQ(document.GetInterfaceList(0)->GetBusList(0)->GetNumberOfDevice(), 4u);
    const CTarnAudioNode& rack = *At(document, 3).GetAudioNode();
    EXPECT_EQ(rack.GetGuid(), 8u);
    EXPECT_EQ(rack.GetAudioOut(0)->GetNumberOfConnection(), 0u);
    EXPECT_EQ(rack.GetWClkNode()->GetWClkOut(0)->GetNumberOfConnection(), 0u);
    // The document's desk keeps its own node and its record of the file's rack.
    EXPECT_STREQ(At(document, 1).GetModuleName(), "Desk");
    ASSERT_EQ(At(document, 1).GetAudioNode()->GetAudioIn(0)->GetNumberOfConnection(), 1u);
    EXPECT_EQ(At(document, 1).GetAudioNode()->GetAudioIn(0)->GetConnectionPoint(0)->Guid(), 0xBEEFu);
}

TEST_F(PatchbayMerge, WithKeepATemplateMatchedByModelKeepsItsNodeTakesTheLivePlugsAndIsNoLongerATemplate) {
    GiveTree(document, {{{.guid = 0, .module = "Mac"}, {.guid = 0xFFFFFFFFFFFFFFull, .module = "QD4", .audioIn = {{}}}}});
    GiveTree(readBack, {{{.guid = 0, .module = "Mac"}, {.guid = 0xD4, .module = "QD4", .audioIn = {{}, {}, {}}}}});
    MakeComputer(At(readBack, 0));
    MakeTemplate(At(document, 1), 212);
    // The GUIDs differ, so the equal node ID 212 is what pairs this node with the template.
    At(readBack, 1).GetAudioNode()->SetNodeID(212);
    At(document, 1).GetAudioNode()->GetAudioIn(0)->SetNickname(Text("Vocal"));
    At(readBack, 1).GetAudioNode()->GetAudioIn(0)->SetNickname(DupXMLstr(nullptr));
    // Taken before the merge, to show afterwards that the same node object is still in place.
    CTarnAudioNode* documentNode = At(document, 1).GetAudioNode();

    EXPECT_EQ(Merge(&CTarnAppMgr::ReplaceNodeInfo, true), 0);
    CTarnNodeList& qd4 = At(document, 1);
    EXPECT_STREQ(qd4.GetGuidStr(), "0");
    EXPECT_EQ(qd4.GetAudioNode(), documentNode);
    EXPECT_EQ(documentNode->GetInPlugNum(), 3u);
    EXPECT_STREQ(documentNode->GetAudioIn(0)->GetNickname(), "Vocal");
    // The three plugs came from the live node, so their owner has to be changed to the node that
    // now holds them.
    EXPECT_EQ(documentNode->GetAudioIn(0)->GetOwner(), documentNode);
    // A node whose data went into the document is not appended again.
    EXPECT_EQ(document.GetInterfaceList(0)->GetBusList(0)->GetNumberOfDevice(), 2u);
}

TEST_F(PatchbayMerge, WithKeepANodeMatchedByGuidLeavesTheOtherNodesOfItsModelAlone) {
    // Two desks of one model in the document; the live network has the first.
    GiveTree(document, {{{.guid = 0, .module = "Mac"},
                         {.guid = 7, .module = "Desk", .audioIn = {{}}},
                         {.guid = 9, .module = "Desk", .audioIn = {{}, {}}}}});
    GiveTree(readBack, {{{.guid = 0, .module = "Mac"}, {.guid = 7, .module = "Desk", .audioIn = {{}, {}, {}}}}});
    MakeComputer(At(readBack, 0));
    At(document, 1).GetAudioNode()->SetNodeID(212);
    At(document, 2).GetAudioNode()->SetNodeID(212);
    // All three desks share node ID 212, so a match by model could also reach the desk with GUID
    // 9. The match by GUID 7 has to rule that out.
    At(readBack, 1).GetAudioNode()->SetNodeID(212);
    At(document, 2).GetAudioNode()->GetAudioIn(1)->SetNickname(Text("Bass"));

    EXPECT_EQ(Merge(&CTarnAppMgr::ReplaceNodeInfo, true), 0);
    // The matched desk has the live plugs; its source, its plugs gone, took no further part.
    EXPECT_EQ(At(document, 1).GetAudioNode()->GetInPlugNum(), 3u);
    EXPECT_FALSE(At(document, 1).IsReplaceNode());
    // The other desk keeps its own plugs and is nobody's replacement.
    CTarnAudioNode* other = At(document, 2).GetAudioNode();
    EXPECT_EQ(other->GetInPlugNum(), 2u);
    EXPECT_STREQ(other->GetAudioIn(1)->GetNickname(), "Bass");
    EXPECT_FALSE(At(document, 2).IsReplaceNode());
    EXPECT_EQ(other->GetReplacedID(), kTarnUnsetID);
    EXPECT_EQ(document.GetInterfaceList(0)->GetBusList(0)->GetNumberOfDevice(), 3u);
}

TEST_F(PatchbayMerge, AZK16TemplateMatchesALiveCardWhoseNameItBegins) {
    struct Case {
        const char* name;
        const char* live;
        bool matches;
    };
    // The node IDs agree in both cases. "ZK16-Tarn" begins "ZK16-Tarn ZC2" and matches; it does
    // not begin "QD4", so that card is refused.
    const Case cases[] = {
        {"LongerName", "ZK16-Tarn ZC2", true},
        {"OtherName", "QD4", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GiveTree(document, {{{.guid = 0, .module = "Mac"}, {.guid = 0xFFFFFFFFFFFFFFull, .module = "ZK16-Tarn"}}});
        GiveTree(readBack, {{{.guid = 0, .module = "Mac"}, {.guid = 0x120001, .module = c.live}}});
        MakeComputer(At(readBack, 0));
        MakeTemplate(At(document, 1), kZK16Model);
        At(readBack, 1).GetAudioNode()->SetNodeID(kZK16Model);
        At(readBack, 1).SetGuidStr(Text("4c7e150000120001"));
        Merge(&CTarnAppMgr::ReplaceNodeInfo2, false);
        // Without keep, a matched template takes the live GUID text, where the keep test above
        // ends with "0". An unmatched one keeps its template text.
        EXPECT_STREQ(At(document, 1).GetGuidStr(), c.matches ? "4c7e150000120001" : "ffffffffffffff");
        // Both trees are released before the next case builds new ones. After the last case the
        // fixture's destructor releases them again, so ReleaseEnablerCtrl has to accept a second
        // call.
        document.ReleaseEnablerCtrl();
        readBack.ReleaseEnablerCtrl();
    }
}

}  // namespace
}  // namespace patchbay_test
