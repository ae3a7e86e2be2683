// Replacing a node by another: rate and channels, plugs and nicknames, clock role, and the connections that
// named the old node made again to the replacement.
#include <gtest/gtest.h>

#include "AlertTexts.h"
#include "ModelBuilder.h"
#include "PatchbayMessages.h"
#include "TarnResources.h"

namespace patchbay_test {
namespace {

// Nodes 1 and 2 have the same plugs, two audio inputs, two audio outputs and one clock output, so
// each plug of the old node has a counterpart at the same index. Node 3 only receives audio and
// clock and node 4 only sends audio, which lets a test link the old node in both directions.
class PatchbayReplace : public testing::Test {
protected:
    PatchbayReplace() {
        platform::answerer::reset();
        TarnForgetResources();
        RegisterPatchbayMessages();
        const std::vector<PlugDesc> two(2);
        GiveTree(manager, {{{.guid = 1, .module = "Old", .audioIn = two, .audioOut = two, .clockOut = {{}}},
                            {.guid = 2, .module = "New", .audioIn = two, .audioOut = two, .clockOut = {{}}},
                            {.guid = 3, .audioIn = two, .clockIn = {{}}},
                            {.guid = 4, .audioOut = two}}});
    }
    ~PatchbayReplace() override {
        manager.ReleaseEnablerCtrl();
        platform::answerer::reset();
        TarnForgetResources();
    }
    // The search result is dereferenced unchecked, so the GUID must be one of the four in the
    // tree.
    CTarnAudioNode& Audio(std::uint64_t guid) { return *manager.SearchAudioNode(guid); }
    // Gives 0 both for no connection and for more than one. A match with 2 therefore also proves
    // that no record of the old node stayed beside the new one.
    static std::uint64_t SourceOf(const CTarnPlugCommon& in) {
        return in.GetNumberOfConnection() == 1 ? in.GetConnectionPoint(0)->Guid() : 0;
    }

    CTarnAppMgr manager;
};

TEST_F(PatchbayReplace, TheReplacementTakesTheOldNodesConnectionsBothWays) {
    // The old node is linked at index 1 and its partners at index 0, so a mix-up of plug indexes
    // would show.
    manager.AudioConnect(Audio(1).GetAudioOut(1), Audio(3).GetAudioIn(0));
    manager.AudioConnect(Audio(4).GetAudioOut(0), Audio(1).GetAudioIn(1));
    // A clock link is entered from both ends: node 1's output names node 3, then node 3's input
    // names node 1.
    manager.UpdateWClkConnectPoint(0, Audio(1).GetWClkNode()->GetWClkOut(0), 3, 0, 1);
    manager.UpdateWClkConnectPoint(1, Audio(3).GetWClkNode()->GetWClkIn(0), 1, 0, 1);
    Audio(1).GetWClkNode()->SetMaster(true);
    Audio(1).GetWClkNode()->SetWClockNo(2);
    for (std::uint64_t guid : {1u, 2u, 3u}) {
        // Mask value 4 stands for 48000, the rate all three nodes run at, so the rate is no
        // obstacle in either clock role.
        Audio(guid).SetCurrentFs(48000);
        Audio(guid).SetMasterFs(4);
        Audio(guid).SetSlaveFs(4);
    }
    Audio(1).GetAudioOut(1)->SetNickname(Text("Mains"));

    EXPECT_EQ(manager.ReplaceNode(Audio(1).GetOwner(), Audio(2).GetOwner()), 0);
    // A third node's input that named the old node names the replacement.
    EXPECT_EQ(SourceOf(*Audio(3).GetAudioIn(0)), 2u);
    EXPECT_EQ(SourceOf(*Audio(3).GetWClkNode()->GetWClkIn(0)), 2u);
    EXPECT_EQ(SourceOf(*Audio(2).GetAudioIn(1)), 4u);
    // The source of the old node's input feeds the replacement only.
    const CTarnAudioPlug& feed = *Audio(4).GetAudioOut(0);
    ASSERT_EQ(feed.GetNumberOfConnection(), 1u);
    EXPECT_EQ(feed.GetConnectionPoint(0)->Guid(), 2u);
    EXPECT_EQ(Audio(2).GetAudioOut(1)->GetNumberOfConnection(), 1u);
    EXPECT_STREQ(Audio(2).GetAudioOut(1)->GetNickname(), "Mains");
    // The old node no longer has this output after the replacement, so its plugs must not be
    // dereferenced from here on.
    EXPECT_EQ(Audio(1).GetAudioOut(0), nullptr);
    // Clock role and group, and the mark that says whom it replaced.
    EXPECT_EQ(Audio(2).GetWClkNode()->IsMasterNode(), 1u);
    EXPECT_EQ(Audio(2).GetWClkNode()->GetWClockNo(), 2u);
    EXPECT_TRUE(Audio(2).GetOwner()->IsReplaceNode());
    EXPECT_EQ(Audio(2).GetReplacedID(), 1u);
    // A successful replacement also arms the error watch, whose countdown is otherwise 0.
    EXPECT_EQ(manager.GetErrorCountdown(), 3000);
}

TEST_F(PatchbayReplace, AReplacementThatCannotRunAtTheRateIsLeftAlone) {
    Audio(1).SetCurrentFs(96000);
    Audio(2).SetCurrentFs(48000);
    // Node 2 can follow a clock at 48000 only, while the node it should replace runs at 96000.
    // ReplaceNode then answers 1, raises one alert and leaves node 3 connected to node 1.
    Audio(2).SetSlaveFs(4);
    manager.AudioConnect(Audio(1).GetAudioOut(0), Audio(3).GetAudioIn(0));
    EXPECT_EQ(manager.ReplaceNode(Audio(1).GetOwner(), Audio(2).GetOwner()), 1);
    EXPECT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(SourceOf(*Audio(3).GetAudioIn(0)), 1u);
    EXPECT_FALSE(Audio(2).GetOwner()->IsReplaceNode());
}

// A node that runs at the rate already has nothing to set, though its model's masks lack the rate: as master it
// stays master, and nothing is said.
TEST_F(PatchbayReplace, ResetupAtTheRateTheNodeRunsAtAsksNothing) {
    for (bool master : {false, true}) {
        // Cleared in each round, so that an alert from the first clock role is not counted against
        // the second.
        platform::answerer::reset();
        Audio(1).SetCurrentFs(88200);
        Audio(2).SetCurrentFs(88200);
        Audio(2).SetMasterFs(0x16);  // 44100, 48000 and 96000
        Audio(2).SetSlaveFs(0x16);
        Audio(2).GetWClkNode()->SetMaster(master);
        EXPECT_EQ(manager.ResetupAudioNode(&Audio(1), &Audio(2)), 0) << master;
        EXPECT_EQ(Audio(2).GetCurrentFs(), 88200u) << master;
        EXPECT_EQ(Audio(2).GetWClkNode()->IsMasterNode(), master ? 1u : 0u);
        EXPECT_EQ(Alerts(), std::vector<std::string>{}) << master;
    }
}

TEST_F(PatchbayReplace, ResetupCopiesTheRateAndTheOutputChannelsBothNodesHave) {
    // The stream counts must be set before MemAllocIsochBuf, which sizes the channel tables by
    // them. Node 1 gets channels 20, 21 and 22, but node 2 has room for two, so just 20 and 21 are
    // copied.
    Audio(1).GetOwner()->SetMaxIsochCHs(false, 3);
    Audio(2).GetOwner()->SetMaxIsochCHs(false, 2);
    for (CTarnAudioNode* node : {&Audio(1), &Audio(2)}) manager.MemAllocIsochBuf(false, node);
    for (std::uint32_t i = 0; i < 3; ++i) Audio(1).SetIsochCH(false, i, 20 + i);
    Audio(1).SetCurrentFs(44100);
    // Mask value 2 is 44100, so node 2 can take over the rate as master.
    Audio(2).SetMasterFs(2);
    Audio(2).GetWClkNode()->SetMaster(true);
    EXPECT_EQ(manager.ResetupAudioNode(&Audio(1), &Audio(2)), 0);
    EXPECT_EQ(Audio(2).GetCurrentFs(), 44100u);
    EXPECT_EQ(Audio(2).GetIsochCH(false, 0), 20u);
    EXPECT_EQ(Audio(2).GetIsochCH(false, 1), 21u);

    Audio(1).GetAudioIn(0)->SetNickname(Text("Vox"));
    // A null source gives an empty text, so the plug starts without a name for the copy to fill
    // in.
    Audio(2).GetAudioIn(0)->SetNickname(DupXMLstr(nullptr));
    CTarnAppMgr::CopyNicknameAudioPlug(&Audio(1), &Audio(2));
    EXPECT_STREQ(Audio(2).GetAudioIn(0)->GetNickname(), "Vox");
}

}  // namespace
}  // namespace patchbay_test
