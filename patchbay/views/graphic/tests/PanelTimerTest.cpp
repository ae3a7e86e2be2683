// The main window's periodic task is paused while the panel runs a context menu or the Delete alert, and resumed
// on every path: an item chosen or not, the alert confirmed or cancelled, a command handler that throws.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Answerer.h"
#include "CRoutaMainWind.h"
#include "GraphicPanelTestSupport.h"
#include "Menus.h"
#include "PatchbayResourceIds.h"
#include "PPobLayout.h"
#include "TarnAudioNode.h"
#include "UReanimator.h"
#include "URegistrar.h"

namespace {

using graphictest::PanelFixture;
namespace answerer = platform::answerer;

// The main window with its timer calls counted.
class CountingMainWind : public CRoutaMainWind {
public:
    // An id of its own lets the registrar create this subclass from a layout, beside the class it
    // derives from.
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("tMnW");
    explicit CountingMainWind(LStream* stream) : CRoutaMainWind(stream) {}
    // The call is counted and then passed on, so IsEnableTimer still reports the real state of the
    // timer.
    void PauseTimer() override {
        ++pauses;
        CRoutaMainWind::PauseTimer();
    }
    void ResumeTimer() override {
        ++resumes;
        CRoutaMainWind::ResumeTimer();
    }
    int pauses = 0;
    int resumes = 0;
};

constexpr ResIDT kCountingWindowLayout = 9199;

// A commander that refuses the removal the way a failing handler does: it throws the model's code.
class ThrowingCommander : public LCommander {
public:
    explicit ThrowingCommander(LCommander* super) : LCommander(super) {}
    bool ObeyCommand(CommandT command, void* param) override {
        // The thrown value is a long, the type the tests expect. With fail off, or for another
        // command, the call goes on to the super commander as usual.
        if (command == cmd_RoutaDisconnect && fail) throw 12L;
        return LCommander::ObeyCommand(command, param);
    }
    bool fail = false;
};

// Adds a separate counting main window to the panel fixture and starts each test with one cable
// selected. That selection is what the Backspace tests act on.
class PanelTimerTest : public PanelFixture<CGUIAudioView> {
protected:
    void SetUp() override {
        PanelFixture<CGUIAudioView>::SetUp();
        URegistrar::RegisterClass(CountingMainWind::class_ID, &TRegistrar<CountingMainWind>::CreateFromStream);
        UReanimator::RegisterLayout(kCountingWindowLayout, [](PPobLayout& l) {
            l.Window(CountingMainWind::class_ID, "Main", Rect{40, 40, 100, 100}, windAttr_Regular);
        });
        mainWindow = dynamic_cast<CountingMainWind*>(LWindow::CreateWindow(kCountingWindowLayout, recorder.get()));
        ASSERT_NE(mainWindow, nullptr);
        panel->SetMainWindow(mainWindow);
        // The panel is made the target again, whatever creating the second window did to it.
        LCommander::SwitchTarget(panel);
        device = graphictest::MakeDevice(0x4000, 2, 2);
        cable = std::make_unique<CConnection>();
        cable->m_OutputPlugs = {device->GetAudioNode()->GetAudioOut(0)};
        cable->m_InputPlugs = {device->GetAudioNode()->GetAudioIn(0)};
        // A level run at v 200 from h 150 to h 450, inside the centre area. The clicks at h 300, v
        // 200 hit its middle.
        cable->m_Points = {{150, 200}, {450, 200}};
        list = {cable.get()};
        LayOutAreas();
        panel->SetConnectionList(&list);
        // The map takes the routes from the list, so the points must be set before it is built,
        // and the panel must have it before the click that selects the cable.
        map = std::make_unique<CConnectionMap>(CPoint{graphictest::kPanelWidth, graphictest::kPanelHeight}, list);
        panel->SetConnectionsMap(map.get());
        pptest::ClickAt(window, 300, 200);
        ASSERT_EQ(panel->GetSelectedCable(), cable.get());
    }

    void TearDown() override {
        // The main window goes first because its super commander is the recorder, which the base
        // TearDown destroys.
        delete mainWindow;
        PanelFixture<CGUIAudioView>::TearDown();
    }

    // Counts run from the start of a test, so this fits only after the first menu or alert. The
    // last check shows that the timer is really running again and not just that the calls balance.
    void ExpectPausedAndResumedOnce() {
        EXPECT_EQ(mainWindow->pauses, 1);
        EXPECT_EQ(mainWindow->resumes, 1);
        EXPECT_TRUE(mainWindow->IsEnableTimer());
    }

    CountingMainWind* mainWindow = nullptr;
    std::unique_ptr<CTarnNodeList> device;
    std::unique_ptr<CConnection> cable;
    std::vector<CConnection*> list;
    std::unique_ptr<CConnectionMap> map;
};

TEST_F(PanelTimerTest, ContextMenuPausesTheTimerWhetherAnItemIsChosenOrNot) {
    // Answers are queued beforehand because the menu runs inside the click and takes its answer
    // there. The first click chooses item 0 and the second chooses nothing, so two pauses go with
    // a single removal.
    answerer::queue(platform::Answer::button(0));
    pptest::ClickAt(window, 300, 200, controlKey);
    ExpectPausedAndResumedOnce();
    answerer::queue(platform::Answer::cancelled());
    pptest::ClickAt(window, 300, 200, controlKey);
    EXPECT_EQ(mainWindow->pauses, 2);
    EXPECT_EQ(mainWindow->resumes, 2);
    EXPECT_EQ(recorder->Commands(), std::vector<CommandT>{cmd_RoutaDisconnect});
}

TEST_F(PanelTimerTest, DeleteAlertPausesTheTimerWhetherConfirmedOrNot) {
    // Button 1 declines and button 0 confirms. The key counts as handled both times, but only the
    // second press posts a removal.
    answerer::queue(platform::Answer::button(1));
    EXPECT_TRUE(panel->HandleKeyPress(pptest::KeyEvent(char_Backspace)));
    ExpectPausedAndResumedOnce();
    answerer::queue(platform::Answer::button(0));
    EXPECT_TRUE(panel->HandleKeyPress(pptest::KeyEvent(char_Backspace)));
    EXPECT_EQ(mainWindow->resumes, 2);
    EXPECT_EQ(recorder->Commands(), std::vector<CommandT>{cmd_RoutaDisconnect});
}

TEST_F(PanelTimerTest, TimerIsResumedWhenTheRemovalThrows) {
    // The thrower is put between the window and the recorder, so the removal reaches it first and
    // the exception travels back through the panel.
    ThrowingCommander thrower(window->GetSuperCommander());
    window->SetSuperCommander(&thrower);
    thrower.fail = true;
    answerer::queue(platform::Answer::button(0));
    EXPECT_THROW(panel->HandleKeyPress(pptest::KeyEvent(char_Backspace)), long);
    ExpectPausedAndResumedOnce();
    answerer::queue(platform::Answer::button(0));
    EXPECT_THROW(pptest::ClickAt(window, 300, 200, controlKey), long);
    EXPECT_EQ(mainWindow->resumes, 2);
    // The exception must not leave the context menu installed either, so looking it up by its id
    // has to find nothing.
    EXPECT_EQ(GetMenuHandle(static_cast<MenuID>(PatchbayResources().rMENU_Disconnect)), nullptr);
    // The thrower is a local and dies with this test body, while the window lives until TearDown,
    // so the recorder is put back above it.
    window->SetSuperCommander(recorder.get());
}

}  // namespace
