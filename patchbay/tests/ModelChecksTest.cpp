// Checks on the model (template nodes, any nodes, a master that feeds others), new word-clock plugs, UUID texts
// and the text buffers of a node.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <regex>
#include <set>
#include <string>

#include "ModelBuilder.h"

namespace patchbay_test {
namespace {

// Checks the queries and setup helpers of the manager against small node trees. Most tests hand a
// tree to the fixture's manager, change single nodes through List, then compare what the manager
// answers. The manager owns the tree it is given, so ReleaseEnablerCtrl runs when the fixture
// ends, and also between trees when one test uses several. The plug, UUID and text-buffer helpers
// are static and are called directly on model objects or plain character buffers.
class PatchbayModelChecks : public testing::Test {
protected:
    ~PatchbayModelChecks() override { manager.ReleaseEnablerCtrl(); }
    // Walks the chain of the first bus on the first interface. The index counts from 0 and must be
    // below the number of nodes in the tree, since the loop follows GetNextNode without looking
    // for the end.
    CTarnNodeList& List(std::uint32_t index) {
        CTarnNodeList* list = manager.GetInterfaceList(0)->GetBusList(0)->GetRootNode();
        while (index-- > 0) list = list->GetNextNode();
        return *list;
    }

    CTarnAppMgr manager;
};

bool IsBracedUUID(const char* text) {
    // The match covers the whole text and takes only lower-case hex digits, so a missing brace, an
    // upper-case letter or trailing characters fail it.
    static const std::regex form("\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}");
    // The null test comes first because plug getters return null for a UUID that was not set.
    return text != nullptr && std::regex_match(text, form);
}

TEST_F(PatchbayModelChecks, TemplateNodesAreKnownByTheShortGuidTextWithinTheDeviceCount) {
    struct Case {
        const char* name;
        const char* guidText;
        int deviceCount;
        bool templates;
    };
    // The template mark is exactly fourteen f digits; sixteen do not count. A device count of -1
    // sets no limit here, while a count of 1 ends the search before the second node, which carries
    // the text.
    const Case cases[] = {
        {"Template", "ffffffffffffff", -1, true},
        {"SixteenDigits", "ffffffffffffffff", -1, false},
        {"LiveDevice", "4c7e150000000001", -1, false},
        {"BeyondTheDeviceCount", "ffffffffffffff", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both arrays pass to the model: the interface takes the bus array and the manager takes
        // the interface array, so the test deletes neither.
        auto* bus = new CTarnBusList[1];
        FillBus(bus[0], {MakeNode({.guid = 1}), MakeNode({.guid = 2})}, c.deviceCount);
        // The text goes on the second node, so the check has to move past an ordinary first node
        // to find it.
        bus[0].GetRootNode()->GetNextNode()->SetGuidStr(Text(c.guidText));
        auto* interfaces = new CTarnInterfaceList[1];
        interfaces[0].SetParameter(1, bus);
        manager.SetInterfaceList(1, interfaces);
        EXPECT_EQ(manager.ChkNodeTemplete(), c.templates);
        // DeleteObjectAll stops at the device count; the bus takes the rest.
        manager.ReleaseEnablerCtrl();
    }
}

TEST_F(PatchbayModelChecks, NodesAreEnabledWhenAnyBusOfAnyInterfaceHasOne) {
    GiveTree(manager, {{}, {}});
    EXPECT_FALSE(manager.ChkEnabledNode());
    manager.ReleaseEnablerCtrl();
    // The only node sits on the second interface, so a check that stopped at the empty first one
    // would answer false.
    GiveTree(manager, {{}, {{.guid = 1}}});
    EXPECT_TRUE(manager.ChkEnabledNode());
}

TEST_F(PatchbayModelChecks, TheMasterConnectionIsTheFirstMasterWhoseClockFeedsAnother) {
    // Node 2 gets two clock outputs so that its connection can later sit on the second one, which
    // a look at output 0 alone would miss.
    GiveTree(manager, {{{.guid = 1, .clockOut = {{}}},
                        {.guid = 2, .clockOut = {{}, {}}},
                        {.guid = 3, .clockOut = {{}}},
                        {.guid = 4, .clockOut = {{}}}}});
    EXPECT_EQ(manager.CheckMasterConnection(), nullptr);
    // Node 1 feeds another but is not master; node 2 is master and feeds from its second output.
    AddRecord(*List(0).GetAudioNode()->GetWClkNode()->GetWClkOut(0), 3, 0);
    List(1).GetAudioNode()->GetWClkNode()->SetMaster(true);
    // Still null, because no single node meets both conditions: node 1 has the connection without
    // the flag, node 2 the flag without a connection.
    EXPECT_EQ(manager.CheckMasterConnection(), nullptr);
    AddRecord(*List(1).GetAudioNode()->GetWClkNode()->GetWClkOut(1), 3, 0);
    List(3).GetAudioNode()->GetWClkNode()->SetMaster(true);
    AddRecord(*List(3).GetAudioNode()->GetWClkNode()->GetWClkOut(0), 3, 0);
    // Nodes 2 and 4 both qualify by now, and the earlier one in the chain wins.
    EXPECT_EQ(manager.CheckMasterConnection(), List(1).GetAudioNode()->GetWClkNode());
}

TEST_F(PatchbayModelChecks, NewClockPlugsGetTheirNamesDataTypeAndStream) {
    GiveTree(manager, {{{.guid = 1, .audioOut = {{}, {}}, .clockIn = {{}, {}, {}}, .clockOut = {{}, {}, {}}}}});
    CTarnAudioNode& audio = *List(0).GetAudioNode();
    // Stream 7 on the first audio output is what the new clock output must take over; the clock
    // input gets 1 instead.
    audio.GetAudioOut(0)->SetIsochID(7);
    CTarnWClkNode& clock = *audio.GetWClkNode();
    struct Case {
        const char* name;
        bool input;
        const char* plugName;
        const char* direction;
        std::uint32_t stream;
    };
    // The number in the name is the plug index plus one, so index 2 gives "Clock Out3" and "Clock
    // In3".
    const Case cases[] = {
        {"Output", false, "Clock Out3", "out", 7},
        {"Input", true, "Clock In3", "in", 1},
    };
    std::set<std::string> uuids;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTarnWClkPlug& plug = *(c.input ? clock.GetWClkIn(2) : clock.GetWClkOut(2));
        // The output finds its stream through its owner: from plug to clock node, then to the
        // audio node and its first output.
        plug.SetOwner(&clock);
        // A connection is put on the plug beforehand so that the count of 0 further down proves
        // the setup clears old ones.
        AddRecord(plug, 5, 0);
        char* nameBuffer = plug.GetPlugName();
        const int result = c.input ? CTarnAppMgr::ProcWClkInPlug(&plug, 2, nullptr)
                                   : CTarnAppMgr::ProcWClkOutPlug(&plug, 2, nullptr);
        EXPECT_EQ(result, 1);
        EXPECT_STREQ(plug.GetPlugName(), c.plugName);
        EXPECT_EQ(plug.GetPlugName(), nameBuffer);  // written into the buffer the plug had
        EXPECT_STREQ(plug.GetNickname(), c.plugName);
        EXPECT_STREQ(plug.GetPlugType(), "clock");
        EXPECT_STREQ(plug.GetPlugDirection(), c.direction);
        EXPECT_STREQ(plug.GetDataTypeCapabilities(), "4096");
        EXPECT_EQ(plug.GetDataType(), 4096u);
        EXPECT_EQ(plug.GetPlugID(), 2u);
        EXPECT_EQ(plug.GetSequence(), 0u);
        EXPECT_EQ(plug.GetSubSequence(), 0u);
        EXPECT_EQ(plug.GetIsochID(), c.stream);
        EXPECT_EQ(plug.GetNumberOfConnection(), 0u);
        EXPECT_EQ(plug.GetConnectionPoint(0), nullptr);
        for (const char* uuid : {plug.GetUniqueUUID(), plug.GetSubUUID(), plug.GetImplementsUUID(), plug.GetMuxPlugUUID()}) {
            EXPECT_TRUE(IsBracedUUID(uuid)) << (uuid != nullptr ? uuid : "(none)");
            // A std::string cannot be built from null, so a missing UUID is left out here and has
            // already failed the check above.
            if (uuid != nullptr) uuids.insert(uuid);
        }
    }
    // Two plugs with four UUIDs each give eight; any UUID used twice would make the set smaller.
    EXPECT_EQ(uuids.size(), 8u);

    // Without an owner, or an owner without audio outputs, the output's stream stays as it was.
    CTarnWClkPlug loose;
    // A value other than 0, 1 or 7 shows that the stream was left alone and not set to a default.
    loose.SetIsochID(9);
    CTarnAppMgr::ProcWClkOutPlug(&loose, 0, nullptr);
    EXPECT_EQ(loose.GetIsochID(), 9u);
    EXPECT_STREQ(loose.GetPlugName(), "Clock Out1");
}

TEST_F(PatchbayModelChecks, UUIDTextsAreBracedLowerCaseAndNewEachTime) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        char buffer[CTarnAppMgr::kUUIDTextSize];
        // Filling the buffer with x means the terminator found by strlen has to come from the call
        // itself.
        std::memset(buffer, 'x', sizeof buffer);
        CTarnAppMgr::CreateNewUUID(buffer);
        // 32 hex digits, 4 hyphens and 2 braces make 38 characters; the buffer needs one more for
        // the terminator.
        EXPECT_EQ(std::strlen(buffer), 38u);
        EXPECT_TRUE(IsBracedUUID(buffer)) << buffer;
        seen.insert(buffer);
    }
    EXPECT_EQ(seen.size(), 20u);

    char dst[kTarnTextSize];
    CTarnAppMgr::CopyUUIDAttachBraces(dst, "abc");
    // The braces go round whatever text is given; it need not have the form of a UUID.
    EXPECT_STREQ(dst, "{abc}");
    // A source that fills a model text is cut so that both braces fit.
    const std::string full(255, 'a');
    // Of the 255 characters 253 are kept, which with two braces makes 255 again, plus the
    // terminator.
    CTarnAppMgr::CopyUUIDAttachBraces(dst, full.c_str());
    EXPECT_EQ(std::string(dst), "{" + std::string(253, 'a') + "}");
}

TEST_F(PatchbayModelChecks, ANodeGetsEmptyBuffersForTheTextsItLacksAndKeepsThoseItHas) {
    GiveTree(manager, {{{.guid = 1, .module = "QD4"}}});
    CTarnAudioNode& audio = *List(0).GetAudioNode();
    audio.SetVersion(Text("V1.2"));
    // The address is kept, not just the text, to show that an existing buffer is not replaced by a
    // copy.
    char* module = List(0).GetModuleName();
    CTarnAppMgr::MemAllocNodeParams(&audio);
    EXPECT_EQ(List(0).GetModuleName(), module);
    EXPECT_STREQ(audio.GetVersion(), "V1.2");
    for (const char* text : {List(0).GetNickname(), audio.GetVendorName(), audio.GetNodeName()}) {
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, "");
    }

    // The vendor name is held by the node itself, so it gets a buffer even here. The nickname
    // belongs to the owning node list, and without one there is nowhere to put it.
    CTarnMIDINode orphan;
    CTarnAppMgr::MemAllocNodeParams(&orphan);
    EXPECT_NE(orphan.GetVendorName(), nullptr);
    EXPECT_EQ(orphan.GetNickname(), nullptr);
}

TEST_F(PatchbayModelChecks, ReadingTheMasterStateAgainLeavesAnAgreeingNodeAlone) {
    GiveTree(manager, {{{.guid = 1}, {.guid = 2}}});
    List(0).GetAudioNode()->GetWClkNode()->SetMaster(true);
    for (std::uint32_t n : {0u, 1u}) manager.UpdateAudioNodeInfo(List(n).GetAudioNode());
    EXPECT_EQ(List(0).GetAudioNode()->GetWClkNode()->IsMasterNode(), 1u);
    EXPECT_EQ(List(1).GetAudioNode()->GetWClkNode()->IsMasterNode(), 0u);
    // Null shows that reading two nodes whose flags already agree started no change of clock
    // master.
    EXPECT_EQ(manager.GetClkMasMgr(), nullptr);
}

}  // namespace
}  // namespace patchbay_test
