// The panel's messages: which command each one posts with which record, the word-clock master and slave
// requests, and the word-clock panel's removals and selector rules.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CNodeAdapter.h"
#include "CNodeView.h"
#include "CPlugSelectorWind.h"
#include "GraphicPanelTestSupport.h"
#include "TarnAudioNode.h"
#include "TarnBusList.h"
#include "TarnInterfaceList.h"
#include "TarnWClkNode.h"

namespace {

using graphictest::PanelFixture;
using graphictest::Record;

using AudioMessagesTest = PanelFixture<CGUIAudioView>;
using WordClockMessagesTest = PanelFixture<CGUIWCView>;

// The name becomes the suffix of the generated test's name, so it must be unique and made only of
// letters and digits.
struct PassCase {
    const char* name;
    MessageT message;
};

// The fixture already derives from the test class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second test base.
class PassThroughTest : public AudioMessagesTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(PassThroughTest, MessageIsPostedAsTheSameCommandWithItsParameter) {
    int record = 0;
    // Only the address matters here, so a plain int serves as the parameter. Comparing the whole
    // command vector also proves that nothing else was posted.
    panel->ListenToMessage(GetParam().message, &record);
    ASSERT_EQ(recorder->Commands(), std::vector<CommandT>{GetParam().message});
    EXPECT_EQ(recorder->posted.front().param, &record);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, PassThroughTest,
    ::testing::Values(PassCase{"AudioAttributes", FOUR_CHAR_CODE("AAtr")},
                      PassCase{"MIDIAttributes", FOUR_CHAR_CODE("MAtr")}, PassCase{"Remove", FOUR_CHAR_CODE("RmvN")},
                      PassCase{"NodeError", FOUR_CHAR_CODE("DENd")}, PassCase{"Identify", FOUR_CHAR_CODE("IdNd")},
                      PassCase{"Replace", FOUR_CHAR_CODE("RplN")}, PassCase{"AudioInPlug", FOUR_CHAR_CODE("sAiD")},
                      PassCase{"AudioOutPlug", FOUR_CHAR_CODE("sAoD")},
                      PassCase{"MIDIInPlug", FOUR_CHAR_CODE("sMiD")},
                      PassCase{"MIDIOutPlug", FOUR_CHAR_CODE("sMoD")}),
    [](const ::testing::TestParamInfo<PassCase>& param) { return std::string(param.param.name); });

// Both messages are sent with a non-null argument, yet the single entry carries null, so the
// refresh request does not pass its argument on. The one-element vector shows that the unknown
// code added nothing.
TEST_F(AudioMessagesTest, NewTargetAsksForThePlugListAndOtherMessagesAreIgnored) {
    panel->ListenToMessage(FOUR_CHAR_CODE("CNch"), this);
    panel->ListenToMessage(FOUR_CHAR_CODE("xxxx"), this);
    ASSERT_EQ(recorder->Commands(), std::vector<CommandT>{cmd_RoutaRefreshPlugList});
    EXPECT_EQ(recorder->posted.front().param, nullptr);
}

TEST_F(AudioMessagesTest, SelectionInOneSelectorOnlyPostsNothing) {
    // Just the input selector reports a selection and no output selector was opened, so there is
    // no pair to connect.
    panel->ListenToMessage(FOUR_CHAR_CODE("SelP"), panel->GetInputSelector());
    EXPECT_TRUE(recorder->posted.empty());
    EXPECT_FALSE(panel->CloseAllSelectorWind());
}

// Three devices hang under one bus and interface, each with an adapter at the same index, because
// the word-clock panel deals in adapters while posted records name audio nodes. Bus and interface
// are declared before the devices and are therefore destroyed after them.
class WordClockTest : public WordClockMessagesTest {
protected:
    void SetUp() override {
        WordClockMessagesTest::SetUp();
        for (std::uint64_t guid : {0x10u, 0x20u, 0x30u}) {
            devices.push_back(graphictest::MakeDevice(guid));
            devices.back()->SetOwner(&bus);
            auto adapter = std::make_unique<CNodeAdapter>();
            adapter->m_pWClkNode = devices.back()->GetAudioNode()->GetWClkNode();
            adapters.push_back(std::move(adapter));
        }
        bus.SetOwner(&interface);
    }

    CTarnAudioNode* Audio(std::size_t i) { return devices[i]->GetAudioNode(); }

    CTarnInterfaceList interface;
    CTarnBusList bus;
    std::vector<std::unique_ptr<CTarnNodeList>> devices;
    std::vector<std::unique_ptr<CNodeAdapter>> adapters;
};

// The return value tells whether the node was master already, not whether a request went out. The
// recorder carries out no commands, so after a request the model is unchanged.
TEST_F(WordClockTest, BeMasterOnAMasterPostsNothing) {
    Audio(0)->GetWClkNode()->SetMaster(true);
    EXPECT_TRUE(panel->BeMaster(adapters[0].get()));
    EXPECT_TRUE(recorder->posted.empty());
    Audio(1)->GetWClkNode()->SetMaster(false);
    EXPECT_FALSE(panel->BeMaster(adapters[1].get()));
    ASSERT_EQ(recorder->Commands(), std::vector<CommandT>{cmd_RoutaSetWordClockMaster});
    // The request names the audio node and not the adapter that was passed in. A request to be
    // master has no reference; one to be slave names its master there, as the connecting test
    // shows.
    const SSetWordClockMasterParam& record = recorder->posted.front().master;
    EXPECT_EQ(record.node, Audio(1));
    EXPECT_EQ(record.master, 1);
    EXPECT_EQ(record.reference, nullptr);
}

// The order counts: the source becomes master, then the target becomes its slave, and only then is
// the cable asked for. Three posts are expected because neither node is master at the start.
TEST_F(WordClockTest, ConnectingMakesTheMasterThenTheSlaveThenTheCable) {
    panel->WCConnect(adapters[0].get(), adapters[1].get());
    ASSERT_EQ(recorder->Commands(), (std::vector<CommandT>{cmd_RoutaSetWordClockMaster, cmd_RoutaSetWordClockMaster,
                                                           cmd_RoutaWCConnect}));
    EXPECT_EQ(recorder->posted[0].master.node, Audio(0));
    EXPECT_EQ(recorder->posted[0].master.master, 1);
    EXPECT_EQ(recorder->posted[1].master.node, Audio(1));
    EXPECT_EQ(recorder->posted[1].master.master, 0);
    EXPECT_EQ(recorder->posted[1].master.reference, Audio(0));
    EXPECT_EQ(recorder->posted[2].wcConnect.master, Audio(0));
    EXPECT_EQ(recorder->posted[2].wcConnect.slaves, std::vector<CTarnAudioNode*>{Audio(1)});
    // A master already: only the slave and the cable.
    recorder->posted.clear();
    // The first request was only recorded, so the flag is set by hand to reach the case where the
    // source is master.
    Audio(0)->GetWClkNode()->SetMaster(true);
    panel->WCConnect(adapters[0].get(), adapters[1].get());
    EXPECT_EQ(recorder->Commands(), (std::vector<CommandT>{cmd_RoutaSetWordClockMaster, cmd_RoutaWCConnect}));
}

TEST_F(WordClockTest, RemovingACableByAnyRouteIsOneWholeWordClockRemoval) {
    // The cable holds adapters around the clock plugs, while the posted removal must name the
    // plugs inside them.
    CPlugAdapter input;
    input.m_pWClkPlug = Audio(1)->GetWClkNode()->GetWClkIn(0);
    CPlugAdapter output;
    output.m_pWClkPlug = Audio(0)->GetWClkNode()->GetWClkOut(0);
    CConnection cable;
    cable.m_InputPlugs = {&input};
    cable.m_OutputPlugs = {&output};
    for (std::uintptr_t pair : {0u, 1u}) {
        // A first field of 0 means the cable itself is named, by its address in the third field,
        // and the second is a pair index. The cable has one pair, yet index 1 brings a removal
        // just as index 0 does, since clock cables are removed whole.
        SDisconnectParams whole{0, pair, reinterpret_cast<std::uintptr_t>(&cable)};
        panel->PostCommand(static_cast<long>(cmd_RoutaDisconnect), &whole);
    }
    ASSERT_EQ(recorder->Commands(), (std::vector<CommandT>{cmd_RoutaWCDisconnect, cmd_RoutaWCDisconnect}));
    EXPECT_EQ(recorder->posted[0].wcDisconnect.input, input.m_pWClkPlug);
    EXPECT_EQ(recorder->posted[0].wcDisconnect.output, output.m_pWClkPlug);
    // One connection named by its plugs is not a word-clock removal: nothing.
    SDisconnectParams byPlugs{1, reinterpret_cast<std::uintptr_t>(&output), reinterpret_cast<std::uintptr_t>(&input)};
    panel->PostCommand(static_cast<long>(cmd_RoutaDisconnect), &byPlugs);
    EXPECT_EQ(recorder->posted.size(), 2u);
    // Everything else goes up unchanged.
    panel->PostCommand(static_cast<long>(cmd_RoutaIdentifyNode), this);
    EXPECT_EQ(recorder->posted.back().command, cmd_RoutaIdentifyNode);
}

TEST_F(WordClockTest, InputSelectorWaitsForAnOutputSelectorOfAnotherDevice) {
    LayOutAreas();
    std::vector<strNodeInfo> records = {Record(adapters[0].get(), 1, 200, 10), Record(adapters[1].get(), 0, 5, 150)};
    panel->SetNodeList(&records);
    std::vector<CNodeView*> views;
    // The strips are children of the panel too, so the cast picks out just the node boxes, and the
    // size check guards the index used next.
    for (LPane* pane : panel->GetSubPanes()) {
        if (auto* view = dynamic_cast<CNodeView*>(pane)) views.push_back(view);
    }
    ASSERT_EQ(views.size(), 2u);
    panel->ListenToMessage(FOUR_CHAR_CODE("SIPs"), views[1]);
    EXPECT_EQ(panel->GetInputSelector()->GetNode(), nullptr);  // no output selector open yet
}

TEST_F(WordClockTest, OneMasterWithoutAnyMasterAsksForNothing) {
    LayOutAreas();
    std::vector<strNodeInfo> records = {Record(adapters[0].get(), 1, 200, 10), Record(adapters[1].get(), 0, 5, 150)};
    panel->SetNodeList(&records);
    // No node was made master and no argument is given, so there is nobody to name as master and
    // the request is left out altogether.
    panel->SetOneMaster();
    EXPECT_TRUE(recorder->posted.empty());
}

TEST_F(WordClockTest, OneMasterListsTheOtherClockedNodesOfTheInterface) {
    LayOutAreas();
    // Area 4 is the centre in LayOutSampleAreas, while areas 1 and 0 are the top and left strips.
    // The third device is there to show that its area, not its clock, keeps it out of the list.
    std::vector<strNodeInfo> records = {Record(adapters[0].get(), 1, 200, 10), Record(adapters[1].get(), 0, 5, 150),
                                        Record(adapters[2].get(), 4, 0, 0)};
    panel->SetNodeList(&records);
    Audio(1)->GetWClkNode()->SetMaster(true);
    // The argument makes device 0 the master although device 1 holds the flag, so device 1 has to
    // appear among the others to be turned into a slave.
    panel->ListenToMessage(FOUR_CHAR_CODE("Mstr"), adapters[0].get());
    ASSERT_EQ(recorder->Commands(), std::vector<CommandT>{cmd_RoutaSetOneMaster});
    EXPECT_EQ(recorder->posted[0].oneMaster.master, Audio(0));
    // The centre node is left out; a node that is master already is included.
    EXPECT_EQ(recorder->posted[0].oneMaster.others, std::vector<CTarnAudioNode*>{Audio(1)});
    // Without an argument the first master found is the master and masters are left out of the others.
    recorder->posted.clear();
    // Recording changed no flags, so device 1 is still the master that the search finds, and
    // device 0 is the only other node outside the centre.
    panel->SetOneMaster();
    ASSERT_EQ(recorder->Commands(), std::vector<CommandT>{cmd_RoutaSetOneMaster});
    EXPECT_EQ(recorder->posted[0].oneMaster.master, Audio(1));
    EXPECT_EQ(recorder->posted[0].oneMaster.others, std::vector<CTarnAudioNode*>{Audio(0)});
}

}  // namespace
