// The application's menu bar as a person sees it: the 'MBAR' resource's menus in a Qt menu bar, item states from
// the target chain before a menu opens, and a choice sending its command to the target.
#include <string>
#include <vector>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "LApplication.h"
#include "LMenu.h"
#include "PPTestSupport.h"
#include "TarnResources.h"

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

QMenu* MenuAt(QMenuBar* bar, int index) { return bar->actions().at(index)->menu(); }

class MenuBarTest : public PPTest {
protected:
    void SetUp() override {
        PPTest::SetUp();
        ASSERT_TRUE(TarnRegisterMenu(kFileMenu, "File", {"Open…", "Save", "-", "Quit"}, "O  Q"));
        ASSERT_TRUE(TarnRegisterMenu(kViewMenu, "View", {"Marked"}));
        LMenu::RegisterCommands(kFileMenu, {cmd_Open, cmd_Save, cmd_Nothing, cmd_Quit});
        LMenu::RegisterCommands(kViewMenu, {cmd_Marked});
        LMenuBar::RegisterMenuBar(MBAR_Initial, {kFileMenu, kViewMenu});
    }
    void TearDown() override {
        TarnHideMenuBar();
        TarnForgetResources();
        PPTest::TearDown();
    }
};

TEST_F(MenuBarTest, ShowsTheMenusOfTheMenuBarResourceWithTheirItemsAndCommandKeys) {
    MenuApp app;
    app.MakeMenuBar();
    TarnShowMenuBar();
    QMenuBar* bar = ShownMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry().topLeft(), QPoint(0, 0));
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

}  // namespace
