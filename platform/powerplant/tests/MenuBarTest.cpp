// The application's menu bar as a person sees it: the 'MBAR' resource's menus in a Qt menu bar, item states from
// the target chain before a menu opens, and a choice sending its command to the target.
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include "Alerts.h"
#include "Answerer.h"
#include "LApplication.h"
#include "LMenu.h"
#include "LString.h"
#include "LWindow.h"
#include "QDRects.h"
#include "QDRegions.h"
#include "QDScreen.h"
#include "QDWindows.h"
#include "detail/WindowWidget.h"
#include "PPTestSupport.h"
#include "TarnResources.h"
#include "UDesktopServices.h"

namespace {

using pptest::PPTest;

constexpr ResIDT kFileMenu = 300;
constexpr ResIDT kViewMenu = 301;
constexpr CommandT cmd_Marked = FOUR_CHAR_CODE("Mark");

// Leaves Save disabled, marks cmd_Marked and records the commands it obeys with their menu choices.
class MenuApp : public LApplication {
public:
    bool ObeyCommand(CommandT command, void* param) override {
        obeyed.push_back({command, param != nullptr ? *static_cast<SInt32*>(param) : 0});
        return LApplication::ObeyCommand(command, param);
    }
    void FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) override {
        if (command == cmd_Save) {
            enabled = saveEnabled;
            return;
        }
        if (command == cmd_Marked) {
            enabled = true;
            usesMark = true;
            mark = checkMark;
            return;
        }
        LApplication::FindCommandStatus(command, enabled, usesMark, mark, name);
    }
    std::vector<std::pair<CommandT, SInt32>> obeyed;
    bool saveEnabled = false;
};

using pptest::ShownMenuBar;

// A commander that disables every command while it is the target, as the patchbay's splash does.
class Blocker : public LCommander {
public:
    explicit Blocker(LCommander* super) : LCommander(super) {}
    void FindCommandStatus(CommandT, bool& enabled, bool&, UInt16&, Str255) override { enabled = false; }
};

// Ctrl and a letter on the window, as X delivers it (the text is the control character).
void PressCommandKey(LWindow* window, Qt::Key letter) {
    const QChar control(static_cast<char16_t>(letter - Qt::Key_A + 1));
    QKeyEvent press(QEvent::KeyPress, letter, Qt::ControlModifier, QString(control));
    QCoreApplication::sendEvent(window->GetWidget(), &press);
}

QMenu* MenuAt(QMenuBar* bar, int index) { return bar->actions().at(index)->menu(); }

// A document window: regular and resizable, its content at (100, 100), shown.
LWindow* ShowDocumentWindow(UInt32 extra = windAttr_Resizable) {
    SWindowInfo info;
    info.bounds = {100, 100, 400, 500};
    info.attributes = windAttr_Regular | windAttr_CloseBox | windAttr_Targetable | extra;
    auto* window = new LWindow(info, nullptr);
    window->Show();
    return window;
}

Rect RegionBounds(LWindow* window, WindowRegionCode which) {
    RgnHandle region = NewRgn();
    GetWindowRegion(window->GetMacWindow(), which, region);
    Rect bounds;
    GetRegionBounds(region, &bounds);
    DisposeRgn(region);
    return bounds;
}

class MenuBarTest : public PPTest {
protected:
    void SetUp() override {
        PPTest::SetUp();
        ASSERT_TRUE(TarnRegisterMenu(kFileMenu, "File", {"Open…", "Save", "-", "Quit"}, "O  Q"));
        ASSERT_TRUE(TarnRegisterMenu(kViewMenu, "View", {"Marked"}));
        LMenu::RegisterCommands(kFileMenu, {cmd_Open, cmd_Save, cmd_Nothing, cmd_Quit});
        LMenu::RegisterCommands(kViewMenu, {cmd_Marked});
        LMenuBar::RegisterMenuBar(MBAR_Initial, {kFileMenu, kViewMenu});
        document = ShowDocumentWindow();
    }
    void TearDown() override {
        TarnHideMenuBar();
        delete document;
        TarnForgetResources();
        PPTest::TearDown();
    }
    LWindow* document = nullptr;
};

TEST_F(MenuBarTest, ShowsTheMenusOfTheMenuBarResourceWithTheirItemsAndCommandKeys) {
    MenuApp app;
    app.MakeMenuBar();
    TarnShowMenuBar();
    QMenuBar* bar = ShownMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions().at(0)->text(), QStringLiteral("File"));
    EXPECT_EQ(bar->actions().at(1)->text(), QStringLiteral("View"));
    const QList<QAction*> file = MenuAt(bar, 0)->actions();
    ASSERT_EQ(file.size(), 4);
    EXPECT_EQ(file[0]->text(), QStringLiteral("Open…"));
    EXPECT_EQ(file[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_TRUE(file[1]->shortcut().isEmpty());  // a space: no key
    EXPECT_TRUE(file[2]->isSeparator());
    EXPECT_EQ(file[3]->text(), QStringLiteral("Quit"));
    EXPECT_EQ(file[3]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_EQ(LMenuBar::GetCurrentMenuBar()->FindCommand(kFileMenu, 4), cmd_Quit);
}

// A person picks an item by typing its text in the open menu, as in every menu of the Mac: the first enabled item
// it begins is selected, and Return chooses it.
TEST_F(MenuBarTest, TypingInAnOpenMenuSelectsTheItemItBegins) {
    MenuApp app;
    app.saveEnabled = true;
    app.MakeMenuBar();
    TarnShowMenuBar();
    QMenuBar* bar = ShownMenuBar();
    ASSERT_NE(bar, nullptr);
    QMenu* file = MenuAt(bar, 0);
    file->popup(QPoint(10, 10));
    for (const QChar c : QStringLiteral("sa")) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(file, &key);
    }
    ASSERT_NE(file->activeAction(), nullptr);
    EXPECT_EQ(file->activeAction()->text(), QStringLiteral("Save"));
    file->close();
}

// On Linux the bar is the main window's, below its title bar: no band of the screen is kept for it, so it
// covers no other program's windows, and the window's panes keep their place.
TEST_F(MenuBarTest, TheBarLiesInsideTheDocumentWindowBelowItsTitleBar) {
    const Rect contentBefore = RegionBounds(document, kWindowContentRgn);
    const Rect structureBefore = RegionBounds(document, kWindowStructureRgn);
    MenuApp app;
    app.MakeMenuBar();
    TarnShowMenuBar();
    QMenuBar* bar = ShownMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->window(), document->GetWidget());
    EXPECT_EQ(TarnMenuBarHost(), document);
    const int height = document->GetMenuBarHeight();
    ASSERT_GT(height, 0);
    const QPoint content = document->GetWidget()->ContentOffset();
    EXPECT_EQ(bar->geometry(), QRect(content.x(), content.y() - height, document->GetWidget()->width() - 2 * content.x(),
                                     height));
    EXPECT_EQ(content.y(), 1 + LWindow::kTitleBarHeight + height);
    // The content stays where it was; the title area grew upwards by the bar.
    const Rect contentAfter = RegionBounds(document, kWindowContentRgn);
    const Rect structureAfter = RegionBounds(document, kWindowStructureRgn);
    EXPECT_TRUE(EqualRect(&contentAfter, &contentBefore));
    EXPECT_EQ(structureAfter.top, structureBefore.top - height);
    WindowRef under = nullptr;
    EXPECT_EQ(FindWindow(Point{static_cast<SInt16>(structureAfter.top + 2), 300}, &under), inDrag);
    EXPECT_EQ(under, document->GetMacWindow());

    TarnHideMenuBar();
    EXPECT_EQ(document->GetMenuBarHeight(), 0);
    const Rect structureHidden = RegionBounds(document, kWindowStructureRgn);
    EXPECT_TRUE(EqualRect(&structureHidden, &structureBefore));
}

// A window as tall as the screen allows stays on the screen, its frame included, when the bar makes its title area
// taller: it is made shorter by the bar (the screen here is 500 pixels tall under its 22-pixel menu band, as a
// 1000-pixel screen is at a scale factor of 2).
TEST_F(MenuBarTest, AWindowAsTallAsTheScreenStaysOnItWhenTheBarArrives) {
    const Rect screen{0, 0, 500, 640};
    TarnQDSetScreen(&screen, 22);
    delete document;
    document = nullptr;
    SWindowInfo info;
    info.bounds = {100, 100, 800, 900};
    info.attributes = windAttr_Regular | windAttr_CloseBox | windAttr_Targetable | windAttr_Resizable;
    document = new LWindow(info, nullptr);
    Rect bounds = info.bounds;
    document->AdjustUserBounds(bounds);
    document->DoSetBounds(bounds);
    document->Show();
    MenuApp app;
    app.MakeMenuBar();
    TarnShowMenuBar();
    ASSERT_GT(document->GetMenuBarHeight(), 0);
    const Rect structure = RegionBounds(document, kWindowStructureRgn);
    EXPECT_GE(structure.top, 22);
    EXPECT_GE(structure.left, 0);
    EXPECT_LE(structure.bottom, 500);
    EXPECT_LE(structure.right, 640);
    EXPECT_EQ(document->GetWidget()->frameGeometry().bottom() + 1, structure.bottom);
}

// Floating windows and windows a person cannot resize are no document windows: the bar waits for one, and
// moves to the next one shown when its window goes.
TEST_F(MenuBarTest, TheBarWaitsForADocumentWindowAndMovesOnWhenItGoes) {
    delete document;
    document = nullptr;
    MenuApp app;
    app.MakeMenuBar();
    TarnShowMenuBar();
    EXPECT_EQ(ShownMenuBar(), nullptr);
    LWindow* plain = ShowDocumentWindow(0);
    LWindow* floating = ShowDocumentWindow(windAttr_Resizable | windAttr_Floating);
    EXPECT_EQ(ShownMenuBar(), nullptr);
    EXPECT_EQ(TarnMenuBarHost(), nullptr);
    LWindow* first = ShowDocumentWindow();
    ASSERT_NE(ShownMenuBar(), nullptr);
    EXPECT_EQ(ShownMenuBar()->window(), first->GetWidget());
    delete first;
    EXPECT_EQ(ShownMenuBar(), nullptr);
    document = ShowDocumentWindow();
    ASSERT_NE(ShownMenuBar(), nullptr);
    EXPECT_EQ(ShownMenuBar()->window(), document->GetWidget());
    delete floating;
    delete plain;
}

TEST_F(MenuBarTest, ItemStatesComeFromTheTargetChainBeforeAMenuOpens) {
    MenuApp app;
    app.MakeMenuBar();
    TarnShowMenuBar();
    QMenuBar* bar = ShownMenuBar();
    ASSERT_NE(bar, nullptr);
    emit MenuAt(bar, 0)->aboutToShow();
    emit MenuAt(bar, 1)->aboutToShow();
    const QList<QAction*> file = MenuAt(bar, 0)->actions();
    EXPECT_FALSE(file[0]->isEnabled());  // nobody in the chain answers Open
    EXPECT_FALSE(file[1]->isEnabled());
    EXPECT_TRUE(file[3]->isEnabled());
    EXPECT_TRUE(MenuAt(bar, 1)->actions()[0]->isChecked());

    app.saveEnabled = true;
    emit MenuAt(bar, 0)->aboutToShow();
    EXPECT_TRUE(file[1]->isEnabled());
}

TEST_F(MenuBarTest, ChoosingAnItemSendsItsCommandWithTheChoiceAndQuitEndsTheApplication) {
    MenuApp app;
    app.MakeMenuBar();
    TarnShowMenuBar();
    QMenuBar* bar = ShownMenuBar();
    ASSERT_NE(bar, nullptr);
    MenuAt(bar, 1)->actions()[0]->trigger();
    ASSERT_EQ(app.obeyed.size(), 1u);
    EXPECT_EQ(app.obeyed[0].first, cmd_Marked);
    EXPECT_EQ(app.obeyed[0].second, (SInt32{kViewMenu} << 16) | 1);

    MenuAt(bar, 0)->actions()[3]->trigger();
    ASSERT_EQ(app.obeyed.size(), 2u);
    EXPECT_EQ(app.obeyed[1].first, cmd_Quit);
    EXPECT_EQ(app.GetState(), programState_Quitting);
}

TEST_F(MenuBarTest, TheSystemHelpMenuFollowsAndItsItemsSendTheirChoiceWithoutACommand) {
    MenuRef help = nullptr;
    ASSERT_EQ(HMGetHelpMenu(&help, nullptr), noErr);
    const unsigned char manual[] = {6, 'M', 'a', 'n', 'u', 'a', 'l'};
    AppendMenu(help, manual);
    MenuApp app;
    app.MakeMenuBar();
    TarnShowMenuBar();
    QMenuBar* bar = ShownMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 3);
    EXPECT_EQ(bar->actions().at(2)->text(), QStringLiteral("Help"));
    const SInt16 item = static_cast<SInt16>(CountMenuItems(help));
    MenuAt(bar, 2)->actions().at(item - 1)->trigger();
    while (CountMenuItems(help) > 0) DeleteMenuItem(help, 1);  // the Help menu outlives the test
    ASSERT_EQ(app.obeyed.size(), 1u);
    EXPECT_EQ(app.obeyed[0].first, cmd_Nothing);
    EXPECT_EQ(app.obeyed[0].second, static_cast<SInt32>((UInt32{0xBF96} << 16) | static_cast<UInt16>(item)));
}

TEST_F(MenuBarTest, AnItemDisabledSinceItWasShownSendsNothing) {
    MenuApp app;
    app.saveEnabled = true;
    app.MakeMenuBar();
    TarnShowMenuBar();
    QMenuBar* bar = ShownMenuBar();
    ASSERT_NE(bar, nullptr);
    emit MenuAt(bar, 0)->aboutToShow();
    QAction* save = MenuAt(bar, 0)->actions()[1];
    ASSERT_TRUE(save->isEnabled());
    app.saveEnabled = false;  // e.g. its command key arrives after the document was saved
    save->trigger();
    EXPECT_TRUE(app.obeyed.empty());
    EXPECT_FALSE(save->isEnabled());
}

TEST_F(MenuBarTest, AMissingOrDamagedMenuBarResourceShowsNoBar) {
    {
        TarnForgetResources();
        MenuApp app;
        app.MakeMenuBar();
        TarnShowMenuBar();
        EXPECT_TRUE(LMenuBar::GetCurrentMenuBar()->GetMenus().empty());
        EXPECT_EQ(ShownMenuBar(), nullptr);
    }
    {
        const char damaged[] = {0, 3, 1, 44};  // three menus, one id
        TarnRegisterResource(FOUR_CHAR_CODE("MBAR"), MBAR_Initial, damaged, sizeof damaged);
        MenuApp app;
        app.MakeMenuBar();
        TarnShowMenuBar();
        EXPECT_TRUE(LMenuBar::GetCurrentMenuBar()->GetMenus().empty());
        EXPECT_EQ(ShownMenuBar(), nullptr);
    }
}

// The splash is the target while it shows and disables every command; when it goes, the application is the
// target and the menus must say so again, else Qt ignores the command keys of items it still shows disabled.
TEST_F(MenuBarTest, WhenTheTargetGoesTheMenusAreRefreshedFromTheNewOne) {
    MenuApp app;
    app.MakeMenuBar();
    TarnShowMenuBar();
    QMenuBar* bar = ShownMenuBar();
    ASSERT_NE(bar, nullptr);
    QAction* quit = MenuAt(bar, 0)->actions()[3];
    auto* splash = new Blocker(&app);
    LCommander::SwitchTarget(splash);
    app.UpdateMenus();
    ASSERT_FALSE(quit->isEnabled());
    delete splash;
    EXPECT_EQ(LCommander::GetTarget(), &app);
    ASSERT_TRUE(LCommander::GetUpdateCommandStatus()) << "the application's next event pass refreshes the menus";
    app.UpdateMenus();
    EXPECT_TRUE(quit->isEnabled());
}

// A command key Qt passes on to the window because its item still shows disabled is the item's when the target
// chain enables it now; a key whose item stays disabled sends nothing.
TEST_F(MenuBarTest, ACommandKeyOfAnItemShownDisabledIsChosenWhenItIsEnabledNow) {
    MenuApp app;
    app.MakeMenuBar();
    TarnShowMenuBar();
    QMenuBar* bar = ShownMenuBar();
    ASSERT_NE(bar, nullptr);
    auto* splash = new Blocker(&app);
    LCommander::SwitchTarget(splash);
    app.UpdateMenus();
    ASSERT_FALSE(MenuAt(bar, 0)->actions()[3]->isEnabled());

    PressCommandKey(document, Qt::Key_Q);
    EXPECT_TRUE(app.obeyed.empty()) << "Quit is disabled while the splash is the target";
    delete splash;
    LCommander::SetUpdateCommandStatus(false);  // no event pass between the splash going and the key
    PressCommandKey(document, Qt::Key_O);
    EXPECT_TRUE(app.obeyed.empty()) << "nobody answers Open";
    PressCommandKey(document, Qt::Key_Q);
    ASSERT_EQ(app.obeyed.size(), 1u);
    EXPECT_EQ(app.obeyed[0].first, cmd_Quit);
    EXPECT_EQ(app.GetState(), programState_Quitting);
}

// A key as the screen delivers it: to the window that has the keyboard, if any.
bool PressCommandKeyOnScreen(Qt::Key letter) {
    QWindow* focus = QGuiApplication::focusWindow();
    if (focus == nullptr || !focus->isVisible()) return false;
    const QChar control(static_cast<char16_t>(letter - Qt::Key_A + 1));
    QKeyEvent press(QEvent::KeyPress, letter, Qt::ControlModifier, QString(control));
    QCoreApplication::sendEvent(focus, &press);
    return true;
}

// An alert as the patchbay shows one, answered by a person: the front window is deactivated, the alert's window
// takes the keyboard until its button is clicked, and the front window is activated again.
void AlertAnsweredByAPerson() {
    platform::answerer::setMode(platform::answerer::Mode::Person);
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->buttons().at(0)->click();
    });
    UDesktop::Deactivate();
    const LStr255 text("File refused");
    const LStr255 none("");
    SInt16 hit = 0;
    StandardAlert(kAlertNoteAlert, text, none, nullptr, &hit);
    UDesktop::Activate();
    platform::answerer::setMode(platform::answerer::Mode::Scripted);
}

TEST_F(MenuBarTest, AfterAnAlertIsAnsweredACommandKeyReachesItsCommand) {
    MenuApp app;
    app.MakeMenuBar();
    TarnShowMenuBar();
    // The window under the application, as a document's window is; taken off again before the application goes.
    document->SetSuperCommander(&app);
    const std::unique_ptr<LWindow, void (*)(LWindow*)> under(document, [](LWindow* w) { w->SetSuperCommander(nullptr); });
    document->Select();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), document->GetWidget());
    AlertAnsweredByAPerson();
    QCoreApplication::processEvents();
    EXPECT_TRUE(PressCommandKeyOnScreen(Qt::Key_Q)) << "no window has the keyboard after the alert";
    ASSERT_EQ(app.obeyed.size(), 1u);
    EXPECT_EQ(app.obeyed[0].first, cmd_Quit);
}

}  // namespace
