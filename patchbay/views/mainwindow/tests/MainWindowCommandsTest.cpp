// The command table, the jobs, the menu states and the messages of the main window.
#include <gtest/gtest.h>

#include <functional>

#include "LControl.h"
#include "LMultiPanelView.h"
#include "MainWindowTestSupport.h"
#include "TarnAppMgr.h"

namespace mainwind_test {
namespace {

// One row pairs a command with the text the test window is expected to have noted for it. The name
// becomes the suffix of the generated test's name, so it must be unique and made of letters and
// digits.
struct CommandCase {
    const char* name;
    CommandT command;
    const char* handler;
};

// Commands whose record goes to the handler as it is.
const CommandCase kRecordCommands[] = {
    {"Connect", cmd_RoutaConnect, "Connect"},
    {"RemoveNode", cmd_RoutaRemoveNode, "DisposeNode"},
    {"ReplaceNode", cmd_RoutaReplaceNode, "ReplaceNode"},
    {"MoveNode", cmd_RoutaMoveNode, "MoveNode"},
    {"IdentifyNode", cmd_RoutaIdentifyNode, "IdentifyNode"},
    {"SetWordClockMaster", cmd_RoutaSetWordClockMaster, "SetWordClockMaster"},
    {"WCConnect", cmd_RoutaWCConnect, "WCConnect"},
    {"WCDisconnect", cmd_RoutaWCDisconnect, "WCDisconnect"},
    {"SetOneMaster", cmd_RoutaSetOneMaster, "SetOneMaster"},
    {"AudioAttributes", cmd_RoutaAudioAttributes, "DoAudioAttrDlog"},
    {"MIDIAttributes", cmd_RoutaMIDIAttributes, "DoMIDIAttrDlog"},
    {"AudioOutputPlug", cmd_RoutaAudioOutputPlug, "DoOutputPlugAttrDlog audio"},
    {"MIDIOutputPlug", cmd_RoutaMIDIOutputPlug, "DoOutputPlugAttrDlog midi"},
    {"AudioInputPlug", cmd_RoutaAudioInputPlug, "DoInputPlugAttrDlog audio"},
    {"MIDIInputPlug", cmd_RoutaMIDIInputPlug, "DoInputPlugAttrDlog midi"},
};

// The fixture takes its parameter through WithParamInterface because MainWindowTest itself has
// none; each row then runs as a test of its own with its own fixture object.
class CommandRecordTest : public MainWindowTest, public ::testing::WithParamInterface<CommandCase> {};

// One buffer of zero bytes serves for all rows although the real records differ in type, because
// the check compares the record's address and not its contents.
TEST_P(CommandRecordTest, ReachesItsHandlerWithItsRecord) {
    char record[64] = {};
    EXPECT_TRUE(window->ProcessCommand(GetParam().command, record));
    // An ASSERT, because the next lines index calls[0]; exactly one call also rules out a command
    // that reaches two handlers.
    ASSERT_EQ(window->calls.size(), 1u);
    EXPECT_EQ(window->calls[0].first, GetParam().handler);
    EXPECT_EQ(window->calls[0].second, record);
    // The handlers decide about the modified state; the dispatch itself never marks the document.
    EXPECT_FALSE(document->IsModified());
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandRecordTest, ::testing::ValuesIn(kRecordCommands),
                         [](const ::testing::TestParamInfo<CommandCase>& p) { return p.param.name; });

// This record is one step more indirect than the table's: it holds a pointer to the node, so the
// test passes &node and expects the handler to have received node itself. The address 0x1234 is a
// value to recognise and must not be dereferenced.
TEST_F(MainWindowTest, NodeErrorCommandPassesTheNodeItsRecordPointsTo) {
    auto* node = reinterpret_cast<CTarnBaseNode*>(0x1234);
    EXPECT_TRUE(window->ProcessCommand(cmd_RoutaNodeError, &node));
    ASSERT_EQ(window->calls.size(), 1u);
    EXPECT_EQ(window->calls[0].first, "DispNodeError");
    EXPECT_EQ(window->calls[0].second, node);
}

TEST_F(MainWindowTest, CommandsOutsideTheTablesGetTheWindowsOwnAnswer) {
    constexpr CommandT kUnknown = FOUR_CHAR_CODE("zzzz");
    // The qualified call bypasses virtual dispatch and gives the base class's answer, so the test
    // holds whatever LWindow replies to an unknown command.
    EXPECT_EQ(window->ObeyCommand(kUnknown, nullptr), window->LWindow::ObeyCommand(kUnknown, nullptr));
    EXPECT_TRUE(window->calls.empty());
}

TEST_F(MainWindowTest, ResourceInfoIsAcceptedDoesNothingAndIsDisabled) {
    EXPECT_TRUE(window->ProcessCommand(cmd_RoutaResourceInfo, nullptr));
    EXPECT_TRUE(window->calls.empty());
    EXPECT_TRUE(DocumentCalls().empty());
    // Status yields the enabled flag first and the menu mark second; the mark is spelled as
    // UInt16{0} so that both pairs have the same type.
    EXPECT_EQ(Status(cmd_RoutaResourceInfo), std::make_pair(false, UInt16{0}));
    for (CommandT always : {cmd_RoutaReload, cmd_RoutaAddNode}) {
        EXPECT_TRUE(Status(always).first);
    }
}

// Apply is offered by the bar's button and by the Network menu by one rule: while the network does not hold the
// document as it is. The steps in order, each with what both offer afterwards.
TEST_F(MainWindowTest, TheButtonAndTheMenuOfferApplyAlikeWhileTheNetworkDoesNotHoldTheDocument) {
    // The button is looked up once and kept, as the steps below act on this same window
    // throughout.
    auto* button = dynamic_cast<LControl*>(window->FindPaneByID(kMainCommandButton));
    ASSERT_NE(button, nullptr);
    // With both flags set, each exchange that reads back also changes the document. This separates
    // the two states: the document may be marked as modified while there is nothing to apply.
    document->readsBack = true;
    document->readBackChanges = true;
    struct Step {
        const char* name;
        std::function<void()> run;
        bool offered;
    };
    // The steps are cumulative: each starts from the state its predecessor left, so their order
    // matters. Offered and withdrawn alternate from row to row, hence a step that did nothing
    // would fail its own row.
    const Step steps[] = {
        {"TheNetworksDocument", [] {}, false},
        {"Edited", [&] { window->SetModified(); }, true},
        {"AppliedAndReadBack", [&] { PostJob(kJobApplyObjects); }, false},
        {"AFileOpened", [&] { window->SetNetworkHoldsDocument(false); }, true},
        {"Reloaded", [&] { window->ProcessCommand(cmd_RoutaReload, nullptr); }, false},
        {"EditedAgain", [&] { window->SetModified(); }, true},
        {"ReadBackByTheUpdateJob", [&] { PostJob(kJobUpdateObjects); }, false},
        {"ApplyDisconnectedTheNetwork", [&] { window->SetNetworkHoldsDocument(false); }, true},
    };
    // The button and the menu are compared with the same expectation after each step, so a change
    // that updates one of them alone fails with the name of the step where they parted.
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(button->IsEnabled(), step.offered) << step.name;
        EXPECT_EQ(Status(cmd_RoutaApply).first, step.offered) << step.name;
    }
    // The Reload whose read-back changed the document marked it, though it offers nothing to apply.
    EXPECT_TRUE(document->IsModified());
}

// The two lists are kept apart because a job can act through the window's handlers, through the
// document, or through both. Their order counts, as the vectors are compared whole; two empty
// lists mean that the job must do nothing.
struct JobCase {
    const char* name;
    std::uint32_t code;
    std::vector<std::string> handlers;
    std::vector<std::string> documentCalls;
};

// Jobs 4 and 8 expect work on both sides, 9, 10 and 12 on the document alone. Jobs 2 and 5 are
// empty here because nothing is pending and there are no nodes; 11, 13 and the largest 32-bit code
// check that a number without work is ignored.
const JobCase kJobs[] = {
    {"Connection", 0, {"UpdateJobConnection"}, {}},
    {"Disconnect", 1, {"UpdateJobConnection"}, {}},
    {"SetWClkWithNothingPending", 2, {}, {}},
    {"Reload", 3, {"Reload"}, {}},
    {"UpdateObjects", 4, {"UpdateJobConnection"}, {"UpdateObjects"}},
    {"ForceUpdateWithNoNodes", 5, {}, {}},
    {"ConnectionAfterWordClock", 6, {"UpdateJobConnection"}, {}},
    {"RefreshError", 7, {"RefreshError"}, {}},
    {"ApplyObjects", 8, {"UpdateJobConnection"}, {"ApplyObjects"}},
    {"SyncObjects", 9, {}, {"SyncObjects"}},
    {"NewObjects", 10, {}, {"NewObjects"}},
    {"Eleven", 11, {}, {}},
    {"AutoLoadObjects", 12, {}, {"AutoLoadObjects"}},
    {"Thirteen", 13, {}, {}},
    {"Large", 0xFFFFFFFF, {}, {}},
};

class JobTest : public MainWindowTest, public ::testing::WithParamInterface<JobCase> {};

TEST_P(JobTest, RunsItsStepsAndNothingElse) {
    // Whatever the panels noted while the window was being set up is dropped first, so that the
    // last loop sees the job's calls alone.
    for (SInt16 p = kAudioPanel; p <= kWordClockPanel; ++p) Panel(p)->calls.clear();
    PostJob(GetParam().code);
    EXPECT_EQ(window->Names(), GetParam().handlers);
    EXPECT_EQ(DocumentCalls(), GetParam().documentCalls);
    EXPECT_FALSE(document->IsModified());
    // A row without window handlers must leave the panels alone even when the document is called.
    // Job 9, for instance, expects SyncObjects on the document and no call on any of the three
    // panels.
    if (GetParam().handlers.empty()) {
        for (SInt16 p = kAudioPanel; p <= kWordClockPanel; ++p) EXPECT_TRUE(Panel(p)->calls.empty()) << p;
    }
}

INSTANTIATE_TEST_SUITE_P(Jobs, JobTest, ::testing::ValuesIn(kJobs),
                         [](const ::testing::TestParamInfo<JobCase>& p) { return p.param.name; });

TEST_F(MainWindowTest, DisconnectionJobsPostedInsideTheCommandRunOnceAfterIt) {
    // Three jobs are posted while the disconnection is still running. They must collapse into a
    // single UpdateJobConnection that comes after "Disconnect done", since a rebuild in the middle
    // would work on connections that are still being removed.
    window->disconnectJobs = 3;
    SDisconnectParams params;
    EXPECT_TRUE(window->ProcessCommand(cmd_RoutaDisconnect, &params));
    EXPECT_EQ(window->Names(), (std::vector<std::string>{"Disconnect", "Disconnect done", "UpdateJobConnection"}));
    // The record must arrive as the caller's own object, so the address is compared.
    EXPECT_EQ(window->calls[0].second, &params);

    // Without a job from inside, nothing runs after it; outside a disconnection job 1 runs at once.
    window->calls.clear();
    window->disconnectJobs = 0;
    window->ProcessCommand(cmd_RoutaDisconnect, &params);
    EXPECT_EQ(window->Names(), (std::vector<std::string>{"Disconnect", "Disconnect done"}));
    window->calls.clear();
    // The same job code as inside the command, but with no disconnection under way there is
    // nothing to wait for, and the rebuild happens within the post.
    PostJob(kJobDisconnect);
    EXPECT_EQ(window->Names(), std::vector<std::string>{"UpdateJobConnection"});
}

// The order runs across the whole list and not node by node: both disconnections come first, then
// both master changes. For a and b that gives WCDisconnect twice, then MasterSlaveChanged for a
// and for b, in the order in which they were left.
TEST_F(MainWindowTest, WordClockJobRunsPendingDisconnectionsThenMasterChangesOnceEach) {
    // Job 2 works through what the word-clock edit left, in order, and empties the lists.
    auto* a = reinterpret_cast<CTarnAudioNode*>(0x10);
    auto* b = reinterpret_cast<CTarnAudioNode*>(0x20);
    window->LeavePending(a, {});
    window->LeavePending(b, {});
    PostJob(kJobSetWClk);
    EXPECT_EQ(window->Names(), (std::vector<std::string>{"WCDisconnect", "WCDisconnect", "MasterSlaveChanged",
                                                         "MasterSlaveChanged"}));
    EXPECT_EQ(window->calls[2].second, a);
    EXPECT_EQ(window->calls[3].second, b);
    window->calls.clear();
    // A second run with no new entries must find nothing; if the lists were kept, the same cables
    // would be removed again.
    PostJob(kJobSetWClk);
    EXPECT_TRUE(window->calls.empty());
}

TEST_F(MainWindowTest, PlugListCommandsNeedACurrentNodeOnTheVisiblePanel) {
    EXPECT_FALSE(Status(cmd_RoutaShowPlugList).first);
    // Without a current node the commands still count as handled, so they return true and are not
    // passed on, but no handler runs.
    EXPECT_TRUE(window->ProcessCommand(cmd_RoutaRefreshPlugList, nullptr));
    EXPECT_TRUE(window->ProcessCommand(cmd_RoutaShowPlugList, nullptr));
    EXPECT_TRUE(window->calls.empty());

    auto* node = reinterpret_cast<CTarnBaseNode*>(0x40);
    // A node current on a hidden panel does not count.
    Panel(kMIDIPanel)->currentNode = node;
    EXPECT_FALSE(Status(cmd_RoutaShowPlugList).first);
    Panel(kAudioPanel)->currentNode = node;
    EXPECT_TRUE(Status(cmd_RoutaShowPlugList).first);
    window->ProcessCommand(cmd_RoutaRefreshPlugList, nullptr);
    window->ProcessCommand(cmd_RoutaShowPlugList, nullptr);
    // Both commands end in the same handler and differ by its argument, which the noted name
    // carries as "refresh" or "show".
    EXPECT_EQ(window->Names(),
              (std::vector<std::string>{"ShowConnectedPlugList refresh", "ShowConnectedPlugList show"}));
    EXPECT_EQ(window->calls[0].second, node);
}

TEST_F(MainWindowTest, PanelCommandsTurnTheirSelectorOnAndTheMarksFollowTheSelectors) {
    // The mark expected on the menu item of the panel that shows. It is typed UInt16 so that
    // make_pair gives the type Status returns.
    const UInt16 check = 18;
    EXPECT_EQ(Status(cmd_RoutaShowAudio), std::make_pair(true, check));
    EXPECT_EQ(Status(cmd_RoutaShowMIDI), std::make_pair(true, UInt16{0}));

    // One command has three effects to check: the multi-panel view's index moves, the MIDI
    // selector's value becomes 1, and the mark leaves the audio item for the MIDI item.
    EXPECT_TRUE(window->ProcessCommand(cmd_RoutaShowMIDI, nullptr));
    EXPECT_EQ(window->GetMultiPanelView()->GetCurrentIndex(), kMIDIPanel);
    EXPECT_EQ(window->FindPaneByID(kMainMIDISelector)->GetValue(), 1);
    EXPECT_EQ(Status(cmd_RoutaShowAudio), std::make_pair(true, UInt16{0}));
    EXPECT_EQ(Status(cmd_RoutaShowMIDI), std::make_pair(true, check));
    EXPECT_EQ(Status(cmd_RoutaShowWordClock), std::make_pair(true, UInt16{0}));

    window->ProcessCommand(cmd_RoutaShowWordClock, nullptr);
    EXPECT_EQ(window->GetMultiPanelView()->GetCurrentIndex(), kWordClockPanel);
    EXPECT_EQ(Status(cmd_RoutaShowWordClock), std::make_pair(true, check));

    // The marks read the controls, whoever set them.
    window->FindPaneByID(kMainAudioSelector)->SetValue(1);
    EXPECT_EQ(Status(cmd_RoutaShowAudio), std::make_pair(true, check));
}

// Switching the list on and off again shows that the status follows the switch's present value and
// does not stick. The audio command stays enabled because that panel has a list presentation.
TEST_F(MainWindowTest, WordClockCommandIsDisabledWhileTheListSwitchIsOn) {
    window->FindPaneByID(kMainListSwitch)->SetValue(1);
    EXPECT_FALSE(Status(cmd_RoutaShowWordClock).first);
    EXPECT_TRUE(Status(cmd_RoutaShowAudio).first);
    window->FindPaneByID(kMainListSwitch)->SetValue(0);
    EXPECT_TRUE(Status(cmd_RoutaShowWordClock).first);
}

TEST_F(MainWindowTest, ReloadAndApplyShowTheProgressAroundTheDocumentsExchange) {
    EXPECT_TRUE(window->ProcessCommand(cmd_RoutaReload, nullptr));
    // The noted text carries the arguments of the document's call; the trailing "progress" tells
    // that a progress window was handed along.
    EXPECT_EQ(DocumentCalls(), std::vector<std::string>{"Update 1000 0 0 progress"});
    // The progress window lasts no longer than the exchange: once the command has returned, the
    // window must no longer hold one.
    EXPECT_EQ(window->GetProgressBarWind(), nullptr);
    // Reload rebuilds the panels; a Reload that read nothing back (the network gone) changed nothing.
    EXPECT_EQ(window->Names(), std::vector<std::string>{"Reload"});
    EXPECT_FALSE(document->IsModified());

    // One that read the network back as the document has it merged nothing new into it: still unchanged.
    DocumentCalls().clear();
    // Both logs are emptied between the stages, since each expectation compares a complete list.
    window->calls.clear();
    document->readsBack = true;
    document->readBackChanges = false;
    EXPECT_TRUE(window->ProcessCommand(cmd_RoutaReload, nullptr));
    EXPECT_EQ(DocumentCalls(), (std::vector<std::string>{"Update 1000 0 0 progress", "UpdateObjects"}));
    // The read-back's own rebuild comes before Reload, because the document's update runs first
    // and Reload follows when it has returned.
    EXPECT_EQ(window->Names(), (std::vector<std::string>{"UpdateJobConnection", "Reload"}));
    EXPECT_FALSE(document->IsModified());

    // One whose read-back changed the document marks it.
    DocumentCalls().clear();
    document->readBackChanges = true;
    EXPECT_TRUE(window->ProcessCommand(cmd_RoutaReload, nullptr));
    EXPECT_EQ(DocumentCalls(), (std::vector<std::string>{"Update 1000 0 0 progress", "UpdateObjects"}));
    EXPECT_TRUE(document->IsModified());

    DocumentCalls().clear();
    // The mark left by the previous stage is cleared, so that the last check shows that Apply by
    // itself does not set it.
    document->SetModified(false);
    EXPECT_TRUE(window->ProcessCommand(cmd_RoutaApply, nullptr));
    EXPECT_EQ(DocumentCalls(), std::vector<std::string>{"Apply 1000 progress"});
    EXPECT_EQ(window->GetProgressBarWind(), nullptr);
    EXPECT_FALSE(document->IsModified());
}

TEST_F(MainWindowTest, UpdateDrawsAtOnceOnlyWhenASelectorWindowWasOpenAndAsksEveryPanel) {
    // Just one panel reports an open selector window, yet all three must be told to close theirs.
    Panel(kAudioPanel)->selectorOpen = true;
    window->Update(500);
    for (SInt16 p = kAudioPanel; p <= kWordClockPanel; ++p) {
        // Once before the document's update, once more by Reload.
        EXPECT_EQ(Panel(p)->Count("CloseAllSelectorWind"), 2) << p;
    }
    // A direct Update passes its argument through (500) and has no progress window, unlike the
    // Reload command, which gives 1000 and one.
    EXPECT_EQ(DocumentCalls(), std::vector<std::string>{"Update 500 0 0"});
}

TEST_F(MainWindowTest, SetModifiedReachesOnlyThePatchbaysDocument) {
    window->SetModified();
    EXPECT_TRUE(document->IsModified());

    document->SetModified(false);
    // A plain LSingleDoc as super commander: it can be marked as modified too, so the window has
    // to tell the patchbay's document from another kind before it marks anything.
    LSingleDoc other(nullptr);
    window->SetSuperCommander(&other);
    window->SetModified();
    EXPECT_FALSE(other.IsModified());
    EXPECT_FALSE(document->IsModified());
    // The super commander is put back because other is a local that is destroyed before the
    // fixture and its window.
    window->SetSuperCommander(document);
}

TEST_F(MainWindowTest, SelectNodeMessageRefreshesTheVisiblePanelOnlyWhenTheSenderIsVisible) {
    // The second member is the sender's visible flag, 1 for the first two messages; the
    // identifier's bytes all differ, so that no two of them could be exchanged unnoticed.
    SSelectNodeMessage message{0x0001020304050607u, 1};
    // Without a model manager nothing happens.
    window->ListenToMessage(msg_RoutaSelectNode, &message);
    EXPECT_EQ(Panel(kAudioPanel)->Count("RefresNodes"), 0);

    CTarnAppMgr manager;
    window->SetTarnAppMgrPtr(&manager);
    window->ListenToMessage(msg_RoutaSelectNode, &message);
    message.visible = 0;
    window->ListenToMessage(msg_RoutaSelectNode, &message);
    // Two messages were sent with a manager present, one visible and one not, so a count of 1
    // shows that the second caused no refresh. The MIDI panel stays at 0 because it is hidden.
    EXPECT_EQ(Panel(kAudioPanel)->Count("RefresNodes"), 1);
    EXPECT_EQ(Panel(kMIDIPanel)->Count("RefresNodes"), 0);
    // The window holds a bare pointer to the local manager, so it is cleared before the manager
    // goes out of scope.
    window->SetTarnAppMgrPtr(nullptr);
}

// A commander above the window that notes the commands reaching it.
struct CommandEar : LCommander {
    // Returning true claims the command, so it travels no further up the chain.
    bool ObeyCommand(CommandT command, void*) override {
        heard.push_back(command);
        return true;
    }
    std::vector<CommandT> heard;
};

TEST_F(MainWindowTest, OpenMessageBecomesTheApplicationsOpenCommand) {
    CommandEar ear;
    window->SetSuperCommander(&ear);
    window->ListenToMessage(msg_RoutaOpen, nullptr);
    EXPECT_EQ(ear.heard, std::vector<CommandT>{cmd_Open});
    // The ear is a local, so the window must be returned to its document before the ear is
    // destroyed.
    window->SetSuperCommander(document);
}

TEST_F(MainWindowTest, NodeDetectionCommandsRefreshEveryPanel) {
    for (CommandT command : {cmd_RoutaNewNodeDetected, cmd_RoutaNodeDisabled}) {
        // The panels' logs are emptied for each command, so that a count of 1 means one refresh
        // per command and not a sum over both.
        for (SInt16 p = kAudioPanel; p <= kWordClockPanel; ++p) Panel(p)->calls.clear();
        EXPECT_TRUE(window->ProcessCommand(command, nullptr));
        for (SInt16 p = kAudioPanel; p <= kWordClockPanel; ++p) {
            EXPECT_EQ(Panel(p)->Count("SetConnectionList"), 1) << p;
            EXPECT_EQ(Panel(p)->Count("SetNodeList"), 1) << p;
            EXPECT_EQ(Panel(p)->Count("SetConnectionsMap 0"), 1) << p;
        }
    }
}

}  // namespace
}  // namespace mainwind_test
