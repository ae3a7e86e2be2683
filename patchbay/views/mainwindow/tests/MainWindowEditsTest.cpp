// Connection, word-clock and node commands posted into the main window over a model built in code: what the model
// holds afterwards, the messages shown, the panels' rebuilds and whether the document was marked.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "AlertTexts.h"
#include "Answerer.h"
#include "CNodeAdapter.h"
#include "CMIDIAttrDlog.h"
#include "CNodeManager.h"
#include "LEditText.h"
#include "LPopupButton.h"
#include "LControl.h"
#include "MainWindowTestSupport.h"
#include "ModelBuilder.h"
#include "PatchbayMessages.h"
#include "TarnCommandTarget.h"
#include "TarnMIDINode.h"
#include "TarnNodeList.h"
#include "TarnResources.h"

namespace mainwind_test {
namespace {

using patchbay_test::Alerts;
using Records = std::vector<std::pair<std::uint64_t, std::uint32_t>>;

// Each record names the other end of a cable as device and plug number, so {3, 1} means plug 1 of
// device 3. They are returned in the plug's own order, which makes the comparisons sensitive to
// order. A cable is recorded at both of its ends, and the tests therefore look at both.
Records RecordsOf(const CTarnPlugCommon* plug) {
    Records found;
    for (std::uint32_t r = 0; r < plug->GetNumberOfConnection(); ++r) {
        found.emplace_back(plug->GetConnectionPoint(r)->Guid(), plug->GetConnectionPoint(r)->plugID);
    }
    return found;
}

// Message numbers start at 1 and the table at 0, so Message(16) is element 15. The checked access
// throws for a number outside the table; 0 wraps to a huge index and throws as well.
std::string Message(int index) { return PatchbayMessageTexts().at(static_cast<std::size_t>(index - 1)); }

// The window's own handlers over the three racks of the model fixture.
class MainWindowEdits : public ModelWindowTest {
protected:
    // These helpers look the device up on each call and keep no pointer, so they follow the model
    // as it changes. The index is the plug's position on the device.
    CTarnAudioPlug* Out(std::uint64_t guid, std::uint32_t i) { return Node(guid)->GetAudioOut(i); }
    CTarnAudioPlug* In(std::uint64_t guid, std::uint32_t i) { return Node(guid)->GetAudioIn(i); }
    // Word clock is tested through the first plug of each direction alone, which is why word-clock
    // records in these tests end in 0.
    CTarnWClkPlug* ClockOut(std::uint64_t guid) { return Node(guid)->GetWClkNode()->GetWClkOut(0); }
    CTarnWClkPlug* ClockIn(std::uint64_t guid) { return Node(guid)->GetWClkNode()->GetWClkIn(0); }
    bool IsMaster(std::uint64_t guid) { return Node(guid)->GetWClkNode()->IsMasterNode() != 0; }
    // This counts whole names, so a name with an argument needs its full text, whereas the panels'
    // counts take a prefix.
    int Count(const std::string& name) const {
        const std::vector<std::string> names = window->Names();
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
    // Node 1's word clock feeding the given nodes, master and slaves as the model keeps them.
    void ClockFrom1(const std::vector<std::uint64_t>& slaves) {
        // The role comes first, so that the cables start from a device that is already master.
        Node(1)->GetWClkNode()->SetMaster(true);
        // A failed ASSERT leaves this helper but not the calling test, and it needs a function
        // that returns void.
        for (std::uint64_t guid : slaves) ASSERT_EQ(manager.WClkConnect(ClockOut(1), ClockIn(guid)), 0);
        // Laying the cables can post jobs and call handlers of its own; both logs are dropped, so
        // that a test sees the effects of its command alone.
        jobs.clear();
        window->calls.clear();
    }
};

TEST_F(MainWindowEdits, ConnectingAnInputTakesItFromItsOldSourceFirst) {
    ASSERT_EQ(manager.AudioConnect(Out(1, 0), In(2, 0)), 0);
    window->calls.clear();
    // Inputs come first and outputs second, paired by position. Here input 0 of device 2 moves
    // from output 0 of device 1 to output 1 of device 3: the input then reads {3, 1}, the new
    // output {2, 0}, and the old output nothing.
    SConnectParams params{{In(2, 0)}, {Out(3, 1)}};
    EXPECT_TRUE(window->ProcessCommand(cmd_RoutaConnect, &params));
    EXPECT_EQ(RecordsOf(In(2, 0)), (Records{{3, 1}}));
    EXPECT_TRUE(RecordsOf(Out(1, 0)).empty());
    EXPECT_EQ(RecordsOf(Out(3, 1)), (Records{{2, 0}}));
    EXPECT_EQ(window->Names().front(), "Connect");
    // The Disconnect is noted after Connect because the connect handler itself frees the input, as
    // an input has one source at a time.
    EXPECT_EQ(window->Names()[1], "Disconnect");
    // At least one rebuild is required; the exact number depends on how many jobs the model posts
    // on the way and is left open.
    EXPECT_GE(Count("UpdateJobConnection"), 1);
    EXPECT_TRUE(Alerts().empty());
    EXPECT_TRUE(document->IsModified());
}

TEST_F(MainWindowEdits, ConnectPairsOnlyWithinBothListsAndMarksTheDocumentEvenWhenEmpty) {
    ASSERT_EQ(manager.AudioConnect(Out(3, 1), In(2, 1)), 0);
    // Two inputs against one output: pair 0 is connected, and the second input has no partner. It
    // starts with a cable from device 3 to show that it is skipped and not emptied.
    SConnectParams surplus{{In(2, 0), In(2, 1)}, {Out(1, 0)}};
    window->ProcessCommand(cmd_RoutaConnect, &surplus);
    EXPECT_EQ(RecordsOf(In(2, 0)), (Records{{1, 0}}));
    // The input without an output keeps its source.
    EXPECT_EQ(RecordsOf(In(2, 1)), (Records{{3, 1}}));
    EXPECT_TRUE(document->IsModified());

    // The mark from the first command is cleared, so the next check speaks for the empty one.
    document->SetModified(false);
    SConnectParams empty;
    window->ProcessCommand(cmd_RoutaConnect, &empty);
    EXPECT_TRUE(document->IsModified());
    EXPECT_TRUE(Alerts().empty());
}

TEST_F(MainWindowEdits, DisconnectRebuildsThePanelsOnceAfterTheRemoval) {
    ASSERT_EQ(manager.AudioConnect(Out(1, 0), In(2, 0)), 0);
    ASSERT_EQ(manager.AudioConnect(Out(1, 1), In(2, 1)), 0);
    window->calls.clear();
    jobs.clear();
    // The plugs travel in the record as integers, output before input; exchanging them would name
    // the cable's ends the wrong way round.
    SDisconnectParams params{1, reinterpret_cast<std::uintptr_t>(Out(1, 0)), reinterpret_cast<std::uintptr_t>(In(2, 0))};
    EXPECT_TRUE(window->ProcessCommand(cmd_RoutaDisconnect, &params));
    EXPECT_TRUE(RecordsOf(In(2, 0)).empty());
    EXPECT_TRUE(RecordsOf(Out(1, 0)).empty());
    // The second cable between the same two devices must survive, which shows that the removal is
    // by plug and not by device.
    EXPECT_EQ(RecordsOf(In(2, 1)), (Records{{1, 1}}));
    ASSERT_FALSE(jobs.empty());  // the model asked for the rebuild from inside
    EXPECT_EQ(window->Names(), (std::vector<std::string>{"Disconnect", "Disconnect done", "UpdateJobConnection"}));
    EXPECT_TRUE(document->IsModified());
    EXPECT_TRUE(Alerts().empty());
}

TEST_F(MainWindowEdits, MakingAMasterMasterAgainChangesNothing) {
    ClockFrom1({2});
    // The second member is the role wanted, 1 for master and 0 for slave. Device 1 already has it,
    // so the handler is entered but no cable, job or mark follows.
    SSetWordClockMasterParam params{Node(1), 1, nullptr};
    window->ProcessCommand(cmd_RoutaSetWordClockMaster, &params);
    EXPECT_TRUE(IsMaster(1));
    EXPECT_EQ(RecordsOf(ClockOut(1)), (Records{{2, 0}}));
    EXPECT_EQ(window->Names(), std::vector<std::string>{"SetWordClockMaster"});
    EXPECT_FALSE(document->IsModified());
}

TEST_F(MainWindowEdits, AMasterMadeSlaveLosesItsOutputCablesLastFirst) {
    ClockFrom1({2, 3});
    SSetWordClockMasterParam params{Node(1), 0, nullptr};
    window->ProcessCommand(cmd_RoutaSetWordClockMaster, &params);
    EXPECT_FALSE(IsMaster(1));
    EXPECT_TRUE(RecordsOf(ClockOut(1)).empty());
    EXPECT_TRUE(RecordsOf(ClockIn(2)).empty());
    EXPECT_TRUE(RecordsOf(ClockIn(3)).empty());
    // The cables were laid to device 2 and then to 3, and they are taken away in reverse. The size
    // is asserted first because the entries are indexed below.
    ASSERT_EQ(window->wordClockRemovals.size(), 2u);
    EXPECT_EQ(window->wordClockRemovals[0].input, ClockIn(3));
    EXPECT_EQ(window->wordClockRemovals[0].output, ClockOut(1));
    EXPECT_EQ(window->wordClockRemovals[1].input, ClockIn(2));
    // The test posts no job 2 itself: the removals must have been worked through by the time the
    // command returns.
    EXPECT_TRUE(window->NothingPending());
    EXPECT_TRUE(document->IsModified());
}

TEST_F(MainWindowEdits, ASlaveMadeMasterLosesTheCableIntoItsInputThroughItsAdapter) {
    ClockFrom1({2});
    // The word-clock panel names the device by its adapter.
    CNodeAdapter adapter;
    // The adapter is not the device itself but points to its word-clock node; the handler has to
    // find the node through it to change the right device.
    adapter.m_pWClkNode = Node(2)->GetWClkNode();
    SSetWordClockMasterParam params{&adapter, 1, nullptr};
    window->ProcessCommand(cmd_RoutaSetWordClockMaster, &params);
    EXPECT_TRUE(IsMaster(2));
    EXPECT_TRUE(RecordsOf(ClockIn(2)).empty());
    EXPECT_TRUE(RecordsOf(ClockOut(1)).empty());
    ASSERT_EQ(window->wordClockRemovals.size(), 1u);
    // A device that becomes master can no longer be fed, so the cable into its input goes, whereas
    // a master made slave loses the cables at its output.
    EXPECT_EQ(window->wordClockRemovals[0].input, ClockIn(2));
    EXPECT_EQ(window->wordClockRemovals[0].output, ClockOut(1));
}

TEST_F(MainWindowEdits, AFailedMasterChangeIsThrownAndCostsNoCable) {
    ClockFrom1({2});
    Node(2)->SetMasterFs(0);  // no rate it could be master at
    SSetWordClockMasterParam params{Node(2), 1, nullptr};
    // The error is thrown as a plain unsigned long and caught by exactly that type, since a
    // handler for a fundamental type accepts no conversions. Without a throw the ADD_FAILURE is
    // reached.
    try {
        window->ProcessCommand(cmd_RoutaSetWordClockMaster, &params);
        ADD_FAILURE() << "nothing thrown";
    } catch (unsigned long error) {
        EXPECT_NE(error, 0ul);
    }
    // The failed change must leave nothing behind in the pending lists; an entry kept there would
    // cost the cable at the next job 2, long after the error was shown.
    EXPECT_TRUE(window->NothingPending());
    // A later job 2 finds nothing to remove.
    PostJob(kJobSetWClk);
    EXPECT_EQ(RecordsOf(ClockIn(2)), (Records{{1, 0}}));
    EXPECT_FALSE(document->IsModified());
}

TEST_F(MainWindowEdits, WordClockConnectMakesTheMasterAndFeedsEverySlave) {
    // The starting point is a rival group, device 2 feeding device 3. The command must therefore
    // take the role from 2 and move 3's cable, not just add new ones.
    Node(2)->GetWClkNode()->SetMaster(true);
    ASSERT_EQ(manager.WClkConnect(ClockOut(2), ClockIn(3)), 0);
    window->calls.clear();
    SWCConnectionParam params{Node(1), {Node(2), Node(3)}};
    window->ProcessCommand(cmd_RoutaWCConnect, &params);
    EXPECT_TRUE(IsMaster(1));
    EXPECT_FALSE(IsMaster(2));
    EXPECT_FALSE(IsMaster(3));
    EXPECT_EQ(RecordsOf(ClockOut(1)), (Records{{2, 0}, {3, 0}}));
    EXPECT_TRUE(RecordsOf(ClockOut(2)).empty());
    // An input holds one source, so {1, 0} here means that the old cable from device 2 has been
    // replaced.
    EXPECT_EQ(RecordsOf(ClockIn(3)), (Records{{1, 0}}));
    EXPECT_TRUE(Alerts().empty());
    EXPECT_TRUE(document->IsModified());
}

TEST_F(MainWindowEdits, WordClockConnectWithoutSlavesOnlyMakesTheMaster) {
    // An empty slave list is valid: the role changes, no cable is laid, and the document still
    // counts as edited.
    SWCConnectionParam params{Node(3), {}};
    window->ProcessCommand(cmd_RoutaWCConnect, &params);
    EXPECT_TRUE(IsMaster(3));
    EXPECT_TRUE(RecordsOf(ClockOut(3)).empty());
    EXPECT_TRUE(Alerts().empty());
    EXPECT_TRUE(document->IsModified());
}

// A slave whose model cannot follow the master's rate is named once, with that cause, and gets no cable; the other
// slave is fed. The document is marked either way.
TEST_F(MainWindowEdits, AWordClockConnectionTheSlaveRefusesNamesItOnceWithTheCauseAndStillMarks) {
    // Device 3 is made unable to follow while device 2 is left able, so that one command shows
    // both outcomes.
    Node(3)->SetSlaveFs(0);  // the slave cannot follow any rate
    SWCConnectionParam params{Node(1), {Node(2), Node(3)}};
    window->ProcessCommand(cmd_RoutaWCConnect, &params);
    EXPECT_EQ(RecordsOf(ClockOut(1)), (Records{{2, 0}}));
    EXPECT_TRUE(RecordsOf(ClockIn(3)).empty());
    // The alert is the message's text, a carriage return and the device's nickname. Comparing the
    // whole list also proves that there was a single alert.
    EXPECT_EQ(Alerts(), std::vector<std::string>{Message(16) + "\rRack 3"});
    EXPECT_TRUE(document->IsModified());
}

TEST_F(MainWindowEdits, OneMasterTakesOverTheGroup) {
    ClockFrom1({2, 3});
    // Device 2 was a slave of 1 and now leads it: the cable into 2 disappears, 1 and 3 are fed
    // from 2, and the old master becomes a slave.
    SSetOneMasterParam params{Node(2), {Node(1), Node(3)}};
    window->ProcessCommand(cmd_RoutaSetOneMaster, &params);
    EXPECT_TRUE(IsMaster(2));
    EXPECT_TRUE(RecordsOf(ClockIn(2)).empty());
    EXPECT_EQ(RecordsOf(ClockOut(2)), (Records{{1, 0}, {3, 0}}));
    // Equal word-clock numbers show that both devices ended up in one group, which the cables
    // alone would not tell.
    EXPECT_EQ(Node(1)->GetWClkNode()->GetWClockNo(), Node(2)->GetWClkNode()->GetWClockNo());
    // One master change for each device that follows, here 1 and 3; the test with a device left
    // out expects 1.
    EXPECT_EQ(Count("MasterSlaveChanged"), 2);
    EXPECT_TRUE(Alerts().empty());
    EXPECT_TRUE(document->IsModified());
}

// A device whose model cannot follow the new master's rate stays out at its own rate: no cable, no role taken from
// it, and one message with the model's rate cause names it once; the devices that can follow do.
TEST_F(MainWindowEdits, OneMasterLeavesADeviceThatCannotFollowItsRateOutAndNamesItOnce) {
    ClockFrom1({2, 3});
    Node(3)->SetSlaveFs(0);
    // Device 3 is listed twice on purpose, so that naming it once is a result of the handler and
    // not of the list.
    SSetOneMasterParam params{Node(2), {Node(1), Node(3), Node(3)}};
    window->ProcessCommand(cmd_RoutaSetOneMaster, &params);
    EXPECT_EQ(Alerts(), std::vector<std::string>{Message(16) + "\rRack 3"});
    EXPECT_TRUE(IsMaster(2));
    EXPECT_EQ(RecordsOf(ClockOut(2)), (Records{{1, 0}}));
    EXPECT_TRUE(RecordsOf(ClockIn(3)).empty());
    EXPECT_FALSE(IsMaster(3));
    EXPECT_EQ(Count("MasterSlaveChanged"), 1);
    EXPECT_TRUE(document->IsModified());
}

TEST_F(MainWindowEdits, NodeErrorsShowOneMessagePerBitInOrder) {
    // The bit number is added to message 20: 0x5 is binary 101, so bit 0 gives message 20 and bit
    // 2 gives message 22, lowest bit first.
    Node(2)->SetSeqStatusAll(true, 0x5);  // bits 0 and 2
    CTarnBaseNode* node = Node(2);
    window->ProcessCommand(cmd_RoutaNodeError, &node);
    // Each names the device.
    EXPECT_EQ(Alerts(), (std::vector<std::string>{Message(20) + "\rRack 2", Message(22) + "\rRack 2"}));
    // The alerts gathered so far are dropped; otherwise the check for a status without bits would
    // still find the first two.
    platform::answerer::reset();
    Node(2)->SetSeqStatusAll(true, 0);
    window->ProcessCommand(cmd_RoutaNodeError, &node);
    EXPECT_TRUE(Alerts().empty());
    EXPECT_FALSE(document->IsModified());
}

TEST_F(MainWindowEdits, MovingANodeEnablesTheCommandButtonAndNeverDisablesIt) {
    auto* button = dynamic_cast<LControl*>(window->FindPaneByID(kMainCommandButton));
    ASSERT_NE(button, nullptr);
    // The button is switched off first, so that finding it enabled can be credited to the move.
    button->Disable();
    SMoveNodeParam params{Node(3), kTopRow, 0};
    window->ProcessCommand(cmd_RoutaMoveNode, &params);
    EXPECT_EQ(Node(3)->GetPosition().x, kTopRow);
    EXPECT_TRUE(button->IsEnabled());
    EXPECT_TRUE(document->IsModified());

    // With no device in the model the button is left as it is.
    patchbay_test::GiveTree(manager, {{}});
    button->Enable();
    // With an empty model there is no device to name, so the record carries null, and the command
    // has to cope with it.
    SMoveNodeParam none{nullptr, kTopRow, 0};
    window->ProcessCommand(cmd_RoutaMoveNode, &none);
    EXPECT_TRUE(button->IsEnabled());
}

// Apply is offered by an edit and taken back by the read-back of an Apply that succeeded (job 8): the network then
// holds what the panels show. An Apply that failed reads nothing back and leaves the button offered.
TEST_F(MainWindowEdits, ASuccessfulApplyWithdrawsTheCommandButtonUntilTheNextEdit) {
    auto* button = dynamic_cast<LControl*>(window->FindPaneByID(kMainCommandButton));
    ASSERT_NE(button, nullptr);
    SMoveNodeParam move{Node(3), kTopRow, 0};
    window->ProcessCommand(cmd_RoutaMoveNode, &move);
    ASSERT_TRUE(button->IsEnabled());

    // The document stands in for the network here and posts no read-back by itself, so the command
    // and its success can be looked at separately.
    window->ProcessCommand(cmd_RoutaApply, nullptr);
    EXPECT_TRUE(button->IsEnabled()) << "an Apply without its read-back is no success";
    // Job 8 is sent as the job command with its code in the record, the way a finished Apply
    // reports that it has read the network back.
    SRoutaJob readBack{kJobApplyObjects, 0};
    window->ProcessCommand(cmd_RoutaJob, &readBack);
    EXPECT_FALSE(button->IsEnabled());

    SConnectParams connect{{In(3, 0)}, {Out(1, 1)}};
    window->ProcessCommand(cmd_RoutaConnect, &connect);
    EXPECT_TRUE(button->IsEnabled());
}

TEST_F(MainWindowEdits, ARefusedReplacementIsThrownAsTheModelsResult) {
    // A null replacement is refused by the model. The result comes out as a thrown unsigned long,
    // and the mark is not set because the throw comes before it.
    SReplaceNodeParam params{Node(1), nullptr};
    EXPECT_THROW(window->ProcessCommand(cmd_RoutaReplaceNode, &params), unsigned long);
    EXPECT_FALSE(document->IsModified());
}

TEST_F(MainWindowEdits, RemovingANodeTakesItsConnectionsAndMarksTheDocument) {
    ASSERT_EQ(manager.AudioConnect(Out(1, 0), In(2, 0)), 0);
    SDisposeNodeParam params{Node(2)};
    window->ProcessCommand(cmd_RoutaRemoveNode, &params);
    // The check looks at the surviving device: its output must not keep a record that points to
    // the removed one. The plugs of device 2 are not touched after the command.
    EXPECT_TRUE(RecordsOf(Out(1, 0)).empty());
    EXPECT_EQ(Count("Reload"), 1);
    EXPECT_TRUE(document->IsModified());
}

TEST_F(MainWindowEdits, IdentifyingThisComputerLightsNoLedAndLeavesTheDocumentClean) {
    // The owner's element type is changed to 0 so that device 1 counts as this computer, which has
    // no LED to light; the command must then end without an alert.
    manager.SearchAudioNode(1)->GetOwner()->SetElementType(0);
    SIdentifyNodeParam params{Node(1), 1};
    window->ProcessCommand(cmd_RoutaIdentifyNode, &params);
    EXPECT_FALSE(document->IsModified());
    EXPECT_TRUE(Alerts().empty());
}

TEST_F(MainWindowEdits, SameNodeCheckIsFalseForAListedNode) {
    CTarnBaseNode* one = Node(1);
    CTarnBaseNode* two = Node(2);
    // The answer is true when the node is absent from the list. Its position does not matter, as
    // it stands second here, and an empty list gives true.
    EXPECT_FALSE(window->CheckSameNode(one, {two, one}));
    EXPECT_TRUE(window->CheckSameNode(one, {two}));
    EXPECT_TRUE(window->CheckSameNode(one, {}));
}

// The MIDI attribute dialog run from the window, worked by a script as a person would.
class MainWindowAttributes : public MainWindowEdits {
protected:
    // The base class goes first because it builds the model from which the MIDI node is fetched.
    void SetUp() override {
        MainWindowEdits::SetUp();
        midi = manager.SearchAudioNode(2)->GetOwner()->GetMIDINode();
        for (std::uint32_t i = 0; i < 2; ++i) {
            // The inputs become "Keys 1" and "Keys 2", the outputs "Module 1" and "Module 2", so
            // each plug can be told apart when a single one is renamed.
            midi->GetMIDIIn(i)->SetNickname(patchbay_test::Text("Keys " + std::to_string(i + 1)));
            midi->GetMIDIOut(i)->SetNickname(patchbay_test::Text("Module " + std::to_string(i + 1)));
        }
        for (SInt16 p = kAudioPanel; p <= kWordClockPanel; ++p) Panel(p)->calls.clear();
    }
    // Types text into a field of the dialog, as a person's typing does.
    static void Type(LWindow* dialog, PaneIDT field, const std::string& text) {
        auto* edit = dynamic_cast<LEditText*>(dialog->FindPaneByID(field));
        ASSERT_NE(edit, nullptr);
        edit->SetText(text);
        // This call comes after SetText, so whatever reacts to the change reads the new text.
        edit->UserChangedText();
    }
    std::string Nickname() const { return midi->GetOwner()->GetNickname(); }
    // The sum runs over three panels, so one notice sent to each gives 3. The argument is a
    // prefix: "AttributeChanged" covers both the node and the plug form.
    int PanelCalls(const std::string& prefix) const {
        int count = 0;
        for (SInt16 p = kAudioPanel; p <= kWordClockPanel; ++p) count += Panel(p)->Count(prefix);
        return count;
    }

    // The model owns the node; the fixture just borrows the pointer, which is null until SetUp has
    // run.
    CTarnMIDINode* midi = nullptr;
};

TEST_F(MainWindowAttributes, CancelChangesNothing) {
    // The script runs in place of a person, and its return value is the message that closes the
    // dialog. It types a name before cancelling, so that there is something to discard.
    window->dialogScript = [](LWindow* dialog) {
        Type(dialog, CMIDIAttrDlog::kNickname, "Other");
        return msg_Cancel;
    };
    window->ProcessCommand(cmd_RoutaMIDIAttributes, midi);
    EXPECT_EQ(Count("RunModalDialog"), 1);
    EXPECT_EQ(Nickname(), "Rack 2");
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(PanelCalls("AttributeChanged"), 0);
    EXPECT_FALSE(window->IsDialogRunning());
}

TEST_F(MainWindowAttributes, OKWithoutChangesMarksNothingYetTellsThePanelsAndSetsTheSaveTarget) {
    window->dialogScript = [](LWindow*) { return msg_OK; };
    window->ProcessCommand(cmd_RoutaMIDIAttributes, midi);
    EXPECT_FALSE(document->IsModified());
    // The panels are told even though nothing changed, one notice each, while the mark and a
    // rebuild of the connection list depend on a real change.
    EXPECT_EQ(PanelCalls("AttributeChanged node"), 3);
    EXPECT_EQ(PanelCalls("AttributeChanged plug"), 0);
    EXPECT_EQ(Panel(kAudioPanel)->Count("SetSaveTarget 2"), 1);
    EXPECT_EQ(PanelCalls("SetConnectionList"), 0);
}

TEST_F(MainWindowAttributes, OKAppliesTheNicknameAndTheEditedPlugNicknames) {
    window->dialogScript = [](LWindow* dialog) {
        Type(dialog, CMIDIAttrDlog::kNickname, "Rack B");
        auto* chooser = dynamic_cast<LPopupButton*>(dialog->FindPaneByID(CMIDIAttrDlog::kPlugChooser));
        // The chooser counts from 1 and lists inputs before outputs: Keys 1, Keys 2, Module 1,
        // Module 2, so item 4 is output index 1. It must be chosen before the plug's nickname is
        // typed, as the field belongs to the plug chosen.
        if (chooser != nullptr) chooser->SetCurrentMenuItem(4);  // the second output
        Type(dialog, CMIDIAttrDlog::kPlugNickname, "Drum machine");
        return msg_OK;
    };
    window->ProcessCommand(cmd_RoutaMIDIAttributes, midi);
    EXPECT_EQ(Nickname(), "Rack B");
    // The nicknames are C strings, so STREQ compares their text where EXPECT_EQ would compare
    // addresses. The two plugs checked next must have kept their names.
    EXPECT_STREQ(midi->GetMIDIOut(1)->GetNickname(), "Drum machine");
    EXPECT_STREQ(midi->GetMIDIOut(0)->GetNickname(), "Module 1");
    EXPECT_STREQ(midi->GetMIDIIn(0)->GetNickname(), "Keys 1");
    EXPECT_EQ(PanelCalls("AttributeChanged plug"), 3);
    EXPECT_TRUE(document->IsModified());
}

TEST_F(MainWindowAttributes, AddingAtTheDeviceLimitShowsTheMessageAndNoDialog) {
    // The bus's device numbers are set directly, which reaches the limit without building more
    // racks.
    manager.GetInterfaceList(0)->GetBusList(0)->SetNumberOfDevice(5, 5);
    window->ProcessCommand(cmd_RoutaAddNode, nullptr);
    EXPECT_EQ(Alerts(), std::vector<std::string>{Message(69)});
    EXPECT_EQ(Count("RunModalDialog"), 0);
    EXPECT_FALSE(document->IsModified());
}

TEST_F(MainWindowAttributes, WithoutTheDeviceTableTheAudioDialogDoesNotOpen) {
    window->ProcessCommand(cmd_RoutaAudioAttributes, Node(2));
    // The count of dialogs run is the evidence here: the command must give up before the modal
    // dialog starts, and so leave the document unmarked.
    EXPECT_EQ(Count("RunModalDialog"), 0);
    EXPECT_FALSE(document->IsModified());
}

TEST_F(MainWindowAttributes, AnAudioNodeKeepingItsCountsAndRateIsNotRebuilt) {
    // The record repeats the values the node already has, so the handler finds no difference in
    // counts or rate and has no reason to rebuild the node.
    SChangeNodeAttrParam record;
    record.node = Node(1);
    record.nickname = "Rack 1";
    record.colour = Node(1)->GetOwner()->GetBackColor();
    record.icon = Node(1)->GetOwner()->GetNodeIcon();
    record.sampleRate = Node(1)->GetCurrentFs();
    record.inputPlugs = Node(1)->GetInPlugNum();
    record.outputPlugs = Node(1)->GetOutPlugNum();
    // The handler is called directly with a finished record, so no dialog is involved in the
    // result.
    window->ChangeNodeAttribute(&record);
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(PanelCalls("SetConnectionList"), 0);
    EXPECT_EQ(PanelCalls("AttributeChanged node"), 3);
    // The check answers whether the rate would change: the node's own rate gives false, and a
    // different one, 96000, gives true.
    EXPECT_FALSE(window->CheckSetSampleRate(Node(1), Node(1)->GetCurrentFs()));
    EXPECT_TRUE(window->CheckSetSampleRate(Node(1), 96000));
}

}  // namespace
}  // namespace mainwind_test
