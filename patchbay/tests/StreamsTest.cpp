// Channel map, stream tables, output speeds and the error watch.
#include <gtest/gtest.h>

#include "ModelBuilder.h"

namespace patchbay_test {
namespace {

TEST(PatchbayChannels, TheReservedChannelsAreSkippedAndNothingIsFoundPast63OrWhenFull) {
    CTarnInterfaceList interfaceList;
    // A reserved channel is answered with the lowest free one, not the next one up: 31 gives 2,
    // and so does 63. A free channel such as 30 is answered with itself, and 64 is outside the
    // map.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0, 2}, {31, 2}, {30, 30}, {63, 2}, {64, ~0u}};
    for (const auto& [asked, answer] : cases) EXPECT_EQ(interfaceList.CheckIsochCH(asked), answer) << asked;
    // Assigning, unlike checking, does not skip the reserved channels, so this loop fills the
    // whole map and the next check finds nothing.
    for (std::uint32_t ch = 0; ch < 64; ++ch) EXPECT_EQ(interfaceList.AssignIsochCH(ch), ch);
    EXPECT_EQ(interfaceList.CheckIsochCH(5), ~0u);
    EXPECT_EQ(interfaceList.AssignIsochCH(64), ~0u);
    interfaceList.ResetIsochChMap();
    EXPECT_EQ(interfaceList.CheckIsochCH(5), 5u);
    CTarnBusList bus;
    EXPECT_FLOAT_EQ(bus.GetAvailableBandWidth(), 100.0f);
}

TEST(PatchbayStreamTables, TablesComeFromTheNodeListsStreamCountAndIgnoreIndexesPastThem) {
    CTarnAppMgr manager;
    CTarnNodeList list;
    CTarnAudioNode& node = *list.GetAudioNode();
    // Without a table the sequence count answers ~0u, which keeps it apart from a real count of 0,
    // while the maximum answers 0.
    EXPECT_EQ(node.GetNumberOfSeq(true, 0), ~0u);
    EXPECT_EQ(node.GetMaxOfSeq(true, 0), 0u);
    node.SetSeqStatus(true, 0, 0, 5);  // without a table: nothing
    // The stream count belongs to the node list and must be set before the allocation. Each stream
    // gets 32 words, so 3 streams make 96, and only the input side is allocated.
    list.SetMaxIsochCHs(true, 3);
    manager.MemAllocIsochBuf(true, &node);
    ASSERT_EQ(node.StreamSide(true).seqStatus.Size(), 96u);
    for (std::uint32_t w = 0; w < 96; ++w) EXPECT_EQ(node.StreamSide(true).seqStatus.Get()[w], 0u);
    EXPECT_EQ(node.GetNumberOfSeq(true, 2), 0u);
    EXPECT_EQ(node.StreamSide(false).seqStatus.Size(), 0u);

    // Stream ids and sequences from a file may be anything: past the tables nothing is written.
    const std::tuple<std::uint32_t, std::uint32_t, std::uint32_t> writes[] = {{2, 31, 7}, {2, 32, 8}, {3, 0, 9}};
    for (const auto& [id, seq, value] : writes) node.SetSeqStatus(true, id, seq, value);
    EXPECT_EQ(node.GetSeqStatus(true, 2, 31), 7u);
    EXPECT_EQ(node.GetSeqStatus(true, 3, 0), 0u);
    // Counting the nonzero words shows that the refused writes did not land on some other stream's
    // words either.
    std::uint32_t nonZero = 0;
    for (std::uint32_t w = 0; w < 96; ++w) nonZero += node.StreamSide(true).seqStatus.Get()[w] != 0;
    EXPECT_EQ(nonZero, 1u);
    node.SetNumberOfSeq(true, 5, 1);
    EXPECT_EQ(node.GetNumberOfSeq(true, 5), ~0u);
}

TEST(PatchbayStreamTables, ASweepClearsTheWordsOfConnectedPlugsEvenWithHugeSequenceCounts) {
    CTarnAppMgr manager;
    std::unique_ptr<CTarnNodeList> list(MakeNode({.guid = 1, .audioOut = {{}, {}, {}}}));
    CTarnAudioNode& node = *list->GetAudioNode();
    list->SetMaxIsochCHs(false, 2);
    manager.MemAllocIsochBuf(false, &node);
    node.StreamSide(false).isochID.Allocate(2);
    node.SetNumberOfAvailIsochID(false, 2);
    // Plugs are numbered through the streams in the order of this list, not by stream number:
    // stream 1 comes first and stream 0 second.
    node.SetIsochID(false, 0, 1);
    node.SetIsochID(false, 1, 0);
    // 40 is more than the 32 words a stream has and more than the three plugs of the node, so the
    // sweep has to stop at both limits.
    node.SetNumberOfSeq(false, 1, 40);  // plugs 0..39 on stream 1, so plug 40 on stream 0
    node.SetNumberOfSeq(false, 0, 2);
    // Only plug 0 gets a connection, so only word 0 of stream 1 may be cleared.
    AddRecord(*node.GetAudioOut(0), 2, 0);
    for (std::uint32_t w = 0; w < 64; ++w) node.StreamSide(false).seqStatus.Get()[w] = 1;
    // The side must be marked in error for the sweep to have work. The first call does it and
    // answers true, and the second finds nothing left and answers false.
    node.SetSeqStatusAll(false, 1);
    EXPECT_TRUE(manager.GetAudioSeqStatus(&node, false, 0));
    EXPECT_EQ(node.GetSeqStatus(false, 1, 0), 0u);
    EXPECT_EQ(node.GetSeqStatus(false, 1, 1), 1u);  // plug 1 is not connected
    EXPECT_EQ(node.GetSeqStatus(false, 0, 0), 1u);
    EXPECT_FALSE(manager.GetAudioSeqStatus(&node, false, 0));
    EXPECT_FALSE(manager.GetMIDISeqStatus(nullptr, false, 0));
}

class PatchbayErrorWatch : public testing::Test {
protected:
    PatchbayErrorWatch() { GiveTree(manager, {{{.guid = 1}, {.guid = 2}}}); }
    ~PatchbayErrorWatch() override { manager.ReleaseEnablerCtrl(); }

    // Marks every side of both node lists in error.
    void MarkAll() {
        for (std::uint64_t guid : {1u, 2u}) {
            for (bool input : {false, true}) {
                manager.SearchAudioNode(guid)->SetSeqStatusAll(input, 1);
                manager.SearchMIDINode(guid)->SetSeqStatusAll(input, 1);
            }
        }
    }
    CTarnAppMgr manager;
};

TEST_F(PatchbayErrorWatch, ADisarmedWatchStaysIdleAndAnArmedOneStepsEvery400ms) {
    EXPECT_FALSE(manager.CheckError(50));
    EXPECT_EQ(manager.GetErrorCountdown(), 0);
    MarkAll();
    manager.SetErrorCountdown(3000);
    // 59 calls of 50 ms add up to 2950, still short of 3000. The 60th completes the wait, clears
    // one side and sets the countdown to 400 for the next step.
    for (int call = 1; call < 60; ++call) ASSERT_FALSE(manager.CheckError(50)) << call;
    EXPECT_EQ(manager.SearchAudioNode(1)->StreamSide(false).seqStatusAll, 1u);
    EXPECT_TRUE(manager.CheckError(50));
    EXPECT_EQ(manager.SearchAudioNode(1)->StreamSide(false).seqStatusAll, 0u);
    EXPECT_EQ(manager.GetErrorCountdown(), 400);
}

TEST_F(PatchbayErrorWatch, StepsGoAudioOutAudioInMIDIOutMIDIInPerNodeList) {
    MarkAll();
    struct Step {
        std::uint64_t guid;
        bool audio;
        bool input;
    };
    const Step steps[] = {{1, true, false}, {1, true, true}, {1, false, false}, {1, false, true},
                          {2, true, false}, {2, true, true}, {2, false, false}, {2, false, true}};
    // Without an argument each call takes one step at once, clearing a single side, so eight calls
    // cover two node lists of four sides.
    for (const Step& step : steps) {
        EXPECT_TRUE(manager.CheckError());
        const CTarnBaseNode* node = step.audio ? static_cast<CTarnBaseNode*>(manager.SearchAudioNode(step.guid))
                                               : manager.SearchMIDINode(step.guid);
        EXPECT_EQ(node->StreamSide(step.input).seqStatusAll, 0u) << step.guid << step.audio << step.input;
    }
    EXPECT_EQ(manager.SearchAudioNode(1)->IsErrorNode(), 0u);
    // Sets the walk back to its start, so the next step is the audio output of node 1 again.
    manager.InitErrStatusParam();
    MarkAll();
    EXPECT_TRUE(manager.CheckError());
    EXPECT_EQ(manager.SearchAudioNode(1)->StreamSide(false).seqStatusAll, 0u);
}

TEST_F(PatchbayErrorWatch, OtherDevicesAreAlignedOnlyAfterTheComputerHadToBe) {
    struct Case {
        std::uint32_t computerSpeed;
        std::uint32_t deviceAfter;
    };
    // With the computer already at 400 there is nothing to align and the device stays at 200. With
    // the computer at 200, it is raised to 400 and the device follows.
    for (const Case& c : {Case{400, 200}, Case{200, 400}}) {
        CTarnNodeList* computer = manager.GetInterfaceList(0)->GetBusList(0)->GetRootNode();
        // The PC node is what marks this list as the computer, here the list of node 1.
        computer->SetPCNode(new CTarnPCNode);
        for (std::uint64_t guid : {1u, 2u}) {
            for (CTarnBaseNode* node : {static_cast<CTarnBaseNode*>(manager.SearchAudioNode(guid)),
                                        static_cast<CTarnBaseNode*>(manager.SearchMIDINode(guid))}) {
                node->SetNumberOfAvailIsochID(false, 1);
                node->SetOutputSpeed(guid == 1 ? c.computerSpeed : 200);
            }
        }
        manager.SetOutSpeedAll(1, manager.GetInterfaceList(0), nullptr, false);
        EXPECT_EQ(manager.SearchAudioNode(1)->GetOutputSpeed(), 400u);
        EXPECT_EQ(manager.SearchAudioNode(2)->GetOutputSpeed(), c.deviceAfter) << c.computerSpeed;
        EXPECT_EQ(manager.SearchMIDINode(2)->GetOutputSpeed(), c.deviceAfter) << c.computerSpeed;
    }
}

}  // namespace
}  // namespace patchbay_test
