// The timer on virtual ticks, the window's size and position, the panels' refresh and hit-test map, the
// progress window and the window's end.
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QTimer>

#include "CFRunLoop.h"
#include "CNodeManager.h"
#include "CProgressBarWind.h"
#include "CResourceInfoDialog.h"
#include "ListLayouts.h"
#include "Answerer.h"
#include "CarbonEvents.h"
#include "LDialogBox.h"
#include "LException.h"
#include "LMultiPanelView.h"
#include "LProgressBar.h"
#include "LString.h"
#include "MainWindowLayouts.h"
#include "MainWindowTestSupport.h"
#include "PPobLayout.h"
#include "PatchbayResourceIds.h"
#include "PlatformClock.h"
#include "QDPorts.h"
#include "QDRects.h"
#include "TarnAlertDialog.h"
#include "TarnAppMgr.h"
#include "TarnCarbonTesting.h"
#include "TarnMessageBox.h"
#include "UReanimator.h"
#include "URegistrar.h"

namespace mainwind_test {
namespace {

// One tick is a sixtieth of a second.
void AdvanceTicks(UInt32 ticks) { platform::Clock::advanceUs(std::uint64_t{ticks} * 1'000'000 / 60); }

// Exercises the main window against a virtual clock, a recording document and recording panels. A
// test drives the window by a command, a method or the timer callback, then reads back its bounds,
// the stored properties or the recorded calls. Recorded calls add up within a test, so some tests
// clear them just before the step they measure. For the timer tests, SetUp resumes the timer and
// resets the beep count, so that intervals and beeps are measured from there.
class TimerTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        window->ResumeTimer();
        TarnSysBeepReset();
    }
    // Calls the callback directly, so the test and not the event loop decides when a run happens.
    void Run() { window->TimerCallback(&window->GetTimerTask()); }
};

TEST_F(TimerTest, PassesTheMillisecondsSinceTheLastRun) {
    // Three ticks are 3/60 s, or 50 ms, and six are 100 ms. The third run follows with no advance
    // and passes 0, so each run starts a new interval.
    AdvanceTicks(3);
    Run();
    AdvanceTicks(6);
    Run();
    Run();
    EXPECT_EQ(DocumentCalls(), (std::vector<std::string>{"TimerJob 50", "TimerJob 100", "TimerJob 0"}));
}

TEST_F(TimerTest, RunsOnTheEventLoopEveryFiftyMilliseconds) {
    // Here the run loop itself fires the timer: 0.12 s has room for runs at 50 and 100 ms, hence
    // at least two. The milliseconds passed are not compared.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.12, false);
    ASSERT_GE(DocumentCalls().size(), 2u);
    for (const std::string& call : DocumentCalls()) EXPECT_EQ(call.rfind("TimerJob ", 0), 0u) << call;
}

TEST_F(TimerTest, PausedRunsPassNothingAndThePauseIsNotCounted) {
    window->PauseTimer();
    EXPECT_FALSE(window->IsEnableTimer());
    window->SetIdentifyBeep(true);
    // A full second goes by in the pause. If it were counted, the run after resuming would pass
    // 1050 instead of 50.
    AdvanceTicks(60);
    Run();
    EXPECT_TRUE(DocumentCalls().empty());
    EXPECT_EQ(TarnSysBeepCount(), 0u);
    window->ResumeTimer();
    EXPECT_TRUE(window->IsEnableTimer());
    AdvanceTicks(3);
    Run();
    EXPECT_EQ(DocumentCalls(), std::vector<std::string>{"TimerJob 50"});
}

TEST_F(TimerTest, IdentifyBeepsOnEveryRunUntilSwitchedOff) {
    window->SetIdentifyBeep(true);
    Run();
    Run();
    window->SetIdentifyBeep(false);
    Run();
    // Three runs but two beeps: one for each run while the switch is on, none for the run after
    // it.
    EXPECT_EQ(TarnSysBeepCount(), 2u);
}

TEST_F(TimerTest, OnlyThePatchbaysDocumentGetsTheTimer) {
    LSingleDoc other(nullptr);
    window->SetSuperCommander(&other);
    AdvanceTicks(3);
    Run();
    EXPECT_TRUE(DocumentCalls().empty());
    // The fixture's document goes back in before the local one is destroyed, or the window would
    // be left with a dangling commander.
    window->SetSuperCommander(document);
}

// The fields order their numbers differently: size is width and height, position is left and top,
// and the Rect is top, left, bottom, right. So {600, 400} at {100, 120} is expected as {120, 100,
// 520, 700}.
struct SizeCase {
    const char* name;
    CSize stored;
    CPoint position;
    Rect expected;  // the content's global bounds after the restore
};

// The screen is 1024 x 768 under a 22-pixel menu bar; a window's title bar is 22 pixels and its frame 1, so the
// largest content that fits is 1022 x 722 and the content's top-left is at least (1, 45).
const SizeCase kSizeCases[] = {
    {"FitsAsStored", {600, 400}, {100, 120}, {120, 100, 520, 700}},
    {"LargerThanTheScreenIsCut", {2000, 1500}, {0, 0}, {45, 1, 767, 1023}},
    {"TitleBarUnderTheMenuBarMovesDown", {600, 400}, {100, 10}, {45, 100, 445, 700}},
    {"OffTheLeftEdgeMovesRight", {600, 400}, {-50, 100}, {100, 1, 500, 601}},
    {"PastTheRightEdgeMovesLeft", {600, 400}, {700, 100}, {100, 423, 500, 1023}},
    {"PastTheBottomMovesUp", {600, 400}, {100, 600}, {367, 100, 767, 700}},
};

class RestoreSizeTest : public MainWindowTest, public ::testing::WithParamInterface<SizeCase> {};

// A window that sticks out is moved, not cut, as long as its size fits. At left 700, a width of
// 600 would end at 1300; the right edge may reach 1023, so left becomes 423.
TEST_P(RestoreSizeTest, FitsTheStoredSizeAndPositionToTheScreen) {
    prop.size = GetParam().stored;
    prop.position = GetParam().position;
    // With true, the stored size and position are applied within this call, so the bounds can be
    // read right after it.
    window->SetMPPrivateProp(&prop, true);
    Rect bounds;
    window->GetGlobalBounds(bounds);
    const Rect& expected = GetParam().expected;
    EXPECT_EQ(bounds.top, expected.top);
    EXPECT_EQ(bounds.left, expected.left);
    EXPECT_EQ(bounds.bottom, expected.bottom);
    EXPECT_EQ(bounds.right, expected.right);
    // The standard size does not depend on the stored one: 1024 less two frame pixels is 1022, and
    // 768 less the menu bar, the title bar and two frame pixels is 722.
    EXPECT_EQ(window->GetStandardSize().width, 1022);
    EXPECT_EQ(window->GetStandardSize().height, 722);
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Screen, RestoreSizeTest, ::testing::ValuesIn(kSizeCases),
                         [](const ::testing::TestParamInfo<SizeCase>& p) { return p.param.name; });

TEST_F(MainWindowTest, ARefreshHandsOverCablesAndBoxesAsOneRebuild) {
    window->RefreshContents();
    for (SInt16 p = kAudioPanel; p <= kWordClockPanel; ++p) {
        // Each panel gets its cables once, while the rebuild is still marked as running; the mark
        // must be gone when the refresh returns.
        EXPECT_EQ(Panel(p)->Count("SetConnectionList rebuilding"), 1) << p;
    }
    EXPECT_FALSE(window->IsRebuildingPanels());
}

TEST_F(MainWindowTest, StoredSizeWithAZeroComponentIsIgnoredButTheStandardSizeIsSet) {
    Rect before;
    window->GetGlobalBounds(before);
    // One zero component is enough to drop the whole record, so the position 300, 300 is not
    // applied either.
    for (CSize stored : {CSize{0, 400}, CSize{600, 0}}) {
        prop.size = stored;
        prop.position = CPoint{300, 300};
        window->SetMPPrivateProp(&prop, true);
        Rect after;
        window->GetGlobalBounds(after);
        EXPECT_TRUE(EqualRect(&before, &after));
        EXPECT_EQ(window->GetStandardSize().width, 1022);
    }
}

TEST_F(MainWindowTest, SizeAndPositionSurviveASaveAndARestore) {
    prop.size = CSize{640, 480};
    prop.position = CPoint{120, 90};
    window->SetMPPrivateProp(&prop, true);
    window->MoveWindowTo(200, 150);
    window->ResizeWindowTo(700, 500);
    // The document asks for the save with command 10206.
    EXPECT_TRUE(window->ProcessCommand(cmd_RoutaSaveWindowSize, nullptr));
    EXPECT_EQ(prop.size, (CSize{700, 500}));
    // The stored position is the content's top-left corner, the same corner GetGlobalBounds
    // reports after the restore.
    EXPECT_EQ(prop.position, (CPoint{200, 150}));

    // Moves the window away from the saved place, so that the restore has something to bring back.
    window->MoveWindowTo(10, 60);
    window->ResizeWindowTo(500, 400);
    window->RestoreWindowSize();
    Rect bounds;
    window->GetGlobalBounds(bounds);
    EXPECT_EQ(bounds.left, 200);
    EXPECT_EQ(bounds.top, 150);
    EXPECT_EQ(bounds.right - bounds.left, 700);
    EXPECT_EQ(bounds.bottom - bounds.top, 500);
}

TEST_F(MainWindowTest, WithoutADocumentInterfaceNothingIsSaved) {
    window->SaveWindowSize();
    EXPECT_EQ(prop.size, (CSize{0, 0}));
}

TEST_F(MainWindowTest, ResourceInfoRunsItsDialogUntilOKAndThenClearsTheRunningFlag) {
    RegisterListLayouts();
    RegisterResourceInfoClass();
    bool shown = false;
    int passes = 0;
    // The answer arrives through the dialog's own event passes: the first pass leaves it open, the second
    // presses OK.
    std::function<void()> answer = [&] {
        // The running dialog is the commander target, which lets the test reach it although
        // ShowResourceInfo hands out no pointer.
        auto* dialog = dynamic_cast<CResourceInfoDialog*>(LCommander::GetTarget());
        shown = shown || dialog != nullptr;
        if (++passes == 1) {
            // Posts itself again by name, which is why it is a std::function: a plain lambda could
            // not refer to itself.
            QTimer::singleShot(0, answer);
            return;
        }
        EXPECT_TRUE(window->IsDialogRunning());
        if (LCommander* target = LCommander::GetTarget()) target->ProcessCommand(msg_OK, nullptr);
    };
    // Queued before the dialog opens, because ShowResourceInfo returns only once the dialog has
    // been answered.
    QTimer::singleShot(0, answer);
    window->ShowResourceInfo();
    EXPECT_TRUE(shown);
    EXPECT_EQ(passes, 2);
    EXPECT_FALSE(window->IsDialogRunning());
}

TEST_F(MainWindowTest, AttachingTheDocumentHoldsOneReferenceAndGivesTheNodeManagerItsModel) {
    CTarnAppMgr manager;
    prop.manager = &manager;
    window->SetMPPrivateProp(&prop, false);
    EXPECT_EQ(prop.references, 1);
    EXPECT_EQ(window->GetNodeManager()->GetAppMgr(), &manager);
    RecordingProp second;
    window->SetMPPrivateProp(&second, false);
    // Attaching a second document lets go of the first, so the window holds one reference at a
    // time.
    EXPECT_EQ(prop.references, 0);
    EXPECT_EQ(second.references, 1);
    for (SInt16 p = kAudioPanel; p <= kWordClockPanel; ++p) {
        EXPECT_EQ(Panel(p)->Count("SetNodeList"), 2) << p;
        EXPECT_EQ(Panel(p)->areas, 12) << p;  // six areas each time
    }
    // Null releases the last reference and takes the model from the node manager. The model and
    // the second document are locals, so the window must not keep them past this test.
    window->SetMPPrivateProp(nullptr, false);
    EXPECT_EQ(second.references, 0);
    EXPECT_EQ(window->GetNodeManager()->GetAppMgr(), nullptr);
}

TEST_F(MainWindowTest, ModelManagerGetsTheProgressModelAndLosesItWithTheWindow) {
    // Made on the heap so that it can outlive the window: the window's end must clear the pointer
    // to its progress model, which the manager would otherwise keep.
    auto* manager = new CTarnAppMgr;
    window->SetTarnAppMgrPtr(manager);
    EXPECT_EQ(manager->GetProgressPtr(), window->GetProgressCtrl());
    delete window;
    window = nullptr;
    EXPECT_EQ(manager->GetProgressPtr(), nullptr);
    delete manager;
}

TEST_F(MainWindowTest, HitTestMapIsBuiltAtIdleForTheVisiblePanelOnly) {
    const EventRecord idle{};
    for (SInt16 p = kAudioPanel; p <= kWordClockPanel; ++p) Panel(p)->calls.clear();
    // Audio is on show at the start, so MIDI comes first and each command really changes the
    // panel.
    for (CommandT command : {cmd_RoutaShowMIDI, cmd_RoutaShowAudio}) {
        window->ProcessCommand(command, nullptr);
        const SInt16 shown = command == cmd_RoutaShowMIDI ? kMIDIPanel : kAudioPanel;
        // Nothing is built until the window idles.
        EXPECT_EQ(Panel(shown)->Count("SetConnectionsMap 1"), 0);
        // IsIdling is true while a map is still owed: showing a panel sets it, and one SpendTime
        // builds the map and clears it.
        EXPECT_TRUE(window->IsIdling());
        window->SpendTime(idle);
        EXPECT_FALSE(window->IsIdling());
        EXPECT_NE(window->GetConnectionsMap(), nullptr);
        EXPECT_EQ(Panel(shown)->Count("SetConnectionsMap 1"), 1) << shown;
        EXPECT_EQ(Panel(kWordClockPanel)->Count("SetConnectionsMap 1"), 0);
        // Emptied so that the check after the loop proves the MIDI panel got no map while audio
        // was on show.
        Panel(shown)->calls.clear();
    }
    EXPECT_EQ(Panel(kMIDIPanel)->Count("SetConnectionsMap 1"), 0);
    // An idle call with nothing pending builds nothing.
    window->SpendTime(idle);
    EXPECT_EQ(Panel(kAudioPanel)->Count("SetConnectionsMap"), 0);
}

TEST_F(MainWindowTest, PanelNotificationsReachTheirPanels) {
    // A made-up address, which may be passed along and compared but never dereferenced on its way
    // to the panels.
    auto* node = reinterpret_cast<CTarnAudioNode*>(0x50);
    window->MasterSlaveChanged(node);
    // The cast gives the null pointer a type and so selects the overload for a base node.
    window->AttributeChanged(static_cast<CTarnBaseNode*>(nullptr));
    window->RefreshError();
    std::vector<CTarnBaseNode*> changed;
    window->UpdateNodeView(&changed);
    for (SInt16 p = kAudioPanel; p <= kWordClockPanel; ++p) {
        // The MIDI panel is left out of a master or slave change; the other notifications reach
        // all three panels.
        EXPECT_EQ(Panel(p)->Count("MasterSlaveChanged"), p == kMIDIPanel ? 0 : 1) << p;
        EXPECT_EQ(Panel(p)->Count("AttributeChanged node"), 1) << p;
        EXPECT_EQ(Panel(p)->Count("RefreshError"), 1) << p;
        EXPECT_EQ(Panel(p)->Count("ChangeNode"), 1) << p;
    }
}

TEST_F(MainWindowTest, CloseAllSelectorWindAsksEveryPanel) {
    Panel(kAudioPanel)->selectorOpen = true;
    EXPECT_TRUE(window->CloseAllSelectorWind());
    // The audio panel has already answered true, yet the others are asked as well: the window must
    // not stop at the first open selector.
    for (SInt16 p = kAudioPanel; p <= kWordClockPanel; ++p) EXPECT_EQ(Panel(p)->Count("CloseAllSelectorWind"), 1);
    Panel(kAudioPanel)->selectorOpen = false;
    EXPECT_FALSE(window->CloseAllSelectorWind());
}

TEST_F(MainWindowTest, SaveTargetGoesToTheVisiblePanel) {
    Panel(kAudioPanel)->saveTargetFound = true;
    EXPECT_TRUE(window->SetSaveTarget(77));
    window->ProcessCommand(cmd_RoutaShowMIDI, nullptr);
    // The result is the shown panel's own answer: the MIDI panel has no target marked as found, so
    // this is false.
    EXPECT_FALSE(window->SetSaveTarget(0));
    // The text without a number also counts the call with 77, so the pair says there was one call
    // and it carried 77.
    EXPECT_EQ(Panel(kAudioPanel)->Count("SetSaveTarget"), 1);
    EXPECT_EQ(Panel(kAudioPanel)->Count("SetSaveTarget 77"), 1);
    EXPECT_EQ(Panel(kMIDIPanel)->Count("SetSaveTarget"), 1);
    EXPECT_EQ(Panel(kMIDIPanel)->Count("SetSaveTarget 0"), 1);
}

TEST_F(MainWindowTest, EstablishingThePortTakesItsDepthForThePanes) {
    // These statics are shared by all panes. They start out wrong, so the checks pass only if
    // EstablishPort writes them.
    LPane::sBitDepth = 1;
    LPane::sDeviceHasColor = false;
    window->EstablishPort();
    EXPECT_EQ(LPane::sBitDepth, GetPixDepth(GetPortPixMap(window->GetMacPort())));
    EXPECT_GT(LPane::sBitDepth, 1);
    EXPECT_TRUE(LPane::sDeviceHasColor);
}

TEST_F(MainWindowTest, TitleIsTheCaptionsText) {
    LStr255 title("Studio A.tnc");
    window->SetDescriptor(title);
    Str255 caption;
    window->FindPaneByID(kMainTitleCaption)->GetDescriptor(caption);
    // Byte 0 of a Str255 is the length and the text starts at byte 1, with no terminating zero to
    // rely on.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(caption + 1), caption[0]), "Studio A.tnc");
    Str255 read;
    window->GetDescriptor(read);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(read + 1), read[0]), "Studio A.tnc");
}

TEST_F(MainWindowTest, ProgressCommandsShowMoveAndHideTheProgressWindow) {
    // Commands take their number through a pointer; this one becomes the bar's maximum.
    UInt32 steps = 200;
    EXPECT_TRUE(window->ProcessCommand(cmd_RoutaShowProgress, &steps));
    CProgressBarWind* progress = window->GetProgressBarWind();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->IsVisible());
    EXPECT_EQ(progress->GetProgressBar()->GetMaxValue(), 200);
    // The progress model has the window as its target only while the progress window is up; hiding
    // it sets the target back to null.
    EXPECT_EQ(window->GetProgressCtrl()->GetTarget(), window);

    // The model advances the progress model; the bar follows, cut at the step count.
    window->GetProgressCtrl()->OffsetPos(50);
    EXPECT_EQ(progress->GetPos(), 50);
    // 50 plus 500 would be 550, and the bar stops at 200. The position command below sets an
    // absolute value and can move the bar back.
    window->GetProgressCtrl()->OffsetPos(500);
    EXPECT_EQ(progress->GetPos(), 200);
    UInt32 position = 120;
    window->ProcessCommand(cmd_RoutaProgressPos, &position);
    EXPECT_EQ(progress->GetPos(), 120);

    EXPECT_TRUE(window->ProcessCommand(cmd_RoutaHideProgress, nullptr));
    EXPECT_EQ(window->GetProgressBarWind(), nullptr);
    EXPECT_EQ(window->GetProgressCtrl()->GetTarget(), nullptr);
}

// Every alert and question of the patchbay is read with the "Working" window gone, whichever way it comes: a
// standard alert (the Delete key's ask among them) and an alert dialog (the message, two-string and confirm boxes).
TEST_F(MainWindowTest, TheWorkingWindowGoesBeforeEveryKindOfAlert) {
    struct Case {
        const char* name;
        std::function<void()> show;
    };
    const Case cases[] = {
        {"standard alert", [] { AfxMessageBoxConfirm(48, 0x30, 0); }},
        {"alert dialog",
         [] {
             // DoDialog handles one pass and returns its message, so the loop turns until the
             // queued OK arrives.
             StTarnAlertDialog handler(PPob_MessageDialog, LCommander::GetTarget());
             while (handler.DoDialog() != msg_OK) {
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shown anew for each case, because the alert of the case before has removed it.
        window->ShowProgressBarWindow(100);
        ASSERT_NE(window->GetProgressBarWind(), nullptr);
        std::vector<bool> workingShown;
        // Notes whether the working window can be seen at the moment an alert is up; a missing
        // window counts as not seen.
        const auto look = [&] {
            CProgressBarWind* working = window->GetProgressBarWind();
            workingShown.push_back(working != nullptr && working->IsVisible());
        };
        platform::answerer::reset();
        platform::answerer::whenAsked([&](const platform::Question&) { look(); });
        // Queued before the alert opens, so that the alert dialog's own event passes run it. When
        // the front window is no LDialogBox, as with a standard alert, it records nothing and
        // leaves the answer to the answerer.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] {
                auto* dialog = dynamic_cast<LDialogBox*>(LWindow::FetchFrontWindow());
                if (dialog == nullptr) return;
                look();
                dialog->ListenToMessage(msg_OK, nullptr);
            },
            Qt::QueuedConnection);
        c.show();
        // The handler refers to locals of this loop, so it is removed before they go. A queued
        // call that has not run yet is then worked off while they still exist.
        platform::answerer::whenAsked({});
        QCoreApplication::processEvents();
        // Exactly one entry: an empty vector would mean that no alert was noticed, and true that
        // the working window was still showing.
        EXPECT_EQ(workingShown, std::vector<bool>{false});
        EXPECT_EQ(window->GetProgressBarWind(), nullptr);
    }
}

// The "Working" window's end takes away what it set to go before an alert, and only that: what another has set
// since stays.
TEST_F(MainWindowTest, TheWorkingWindowsEndClearsOnlyWhatItSetBeforeAnAlert) {
    window->ShowProgressBarWindow(100);
    int other = 0;
    // The address of the local is the key under which the action is set, and later cleared.
    TarnSetBeforeAlert(&other, [&other] { ++other; });
    window->HideProgressBarWindow();
    // Hiding the window left the other action in place, so it runs here once and takes the count
    // from 0 to 1.
    TarnBeforeAlert();
    TarnClearBeforeAlert(&other);
    EXPECT_EQ(other, 1);
}

TEST_F(MainWindowTest, PositionsFromAnotherThreadMoveTheBarOnTheNextTimerRun) {
    window->ShowProgressBarWindow(100);
    CProgressBarWind* progress = window->GetProgressBarWind();
    ASSERT_NE(progress, nullptr);
    std::thread worker([this] { window->GetProgressCtrl()->SetPos(40); });
    worker.join();
    // The worker has been joined, so its SetPos is complete; the bar still stands at 0 because
    // moving it is left to the timer run.
    EXPECT_EQ(progress->GetPos(), 0);
    window->TimerCallback(&window->GetTimerTask());
    EXPECT_EQ(progress->GetPos(), 40);
    window->HideProgressBarWindow();
}

TEST_F(MainWindowTest, DraggingTellsEveryPanelHowFarTheWindowMoved) {
    Rect before;
    window->GetGlobalBounds(before);
    window->MoveWindowBy(0, 0);
    for (SInt16 p = kAudioPanel; p <= kWordClockPanel; ++p) Panel(p)->calls.clear();
    // A press in the title bar that does not move leaves every panel told of no move.
    EventRecord press{};
    // Ten pixels above the content lies within the title bar. A Point takes the vertical
    // coordinate first.
    press.where = Point{static_cast<SInt16>(before.top - 10), static_cast<SInt16>(before.left + 50)};
    window->ClickInDrag(press);
    for (SInt16 p = kAudioPanel; p <= kWordClockPanel; ++p) {
        EXPECT_EQ(Panel(p)->Count("WindowMoved"), 1) << p;
    }
}

TEST_F(MainWindowTest, DestroyedWindowLeavesNoSingletonBehind) {
    delete window;
    window = nullptr;
    // A later Instance makes a new window from the layout.
    TRegistrar<CRoutaMainWind>::Register(CRoutaMainWind::class_ID);
    CRoutaMainWind* made = CRoutaMainWind::Instance();
    ASSERT_NE(made, nullptr);
    // The fixture's window is a RecordingMainWind; the failed cast shows that this one was built
    // from the class just registered.
    EXPECT_EQ(dynamic_cast<RecordingMainWind*>(made), nullptr);
    EXPECT_EQ(made->GetConnectionView(kAudioPanel)->GetMainWindow(), made);
    delete made;
}

void BuildPlainWindow(PPobLayout& l) { l.Window(LWindow::class_ID, "plain", Rect{50, 50, 150, 250}, windAttr_Regular); }

TEST_F(MainWindowTest, LayoutThatMakesAnotherKindOfWindowThrowsNilPointer) {
    delete window;
    window = nullptr;
    const auto layout = static_cast<ResIDT>(PatchbayResources().PPob_TarnPbMainWind);
    // The main window's layout number now builds a plain LWindow, which Instance cannot take as
    // its own class.
    UReanimator::RegisterLayout(layout, BuildPlainWindow);
    try {
        CRoutaMainWind::Instance();
        ADD_FAILURE() << "no exception";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), err_NilPointer);
    }
    // The registration outlasts this test, so the real layouts are put back for the tests that
    // follow.
    RegisterMainWindowLayouts();
}

}  // namespace
}  // namespace mainwind_test
