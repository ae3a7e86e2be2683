// The menu bar the main menu builds: which menus the switches let in, the items of each, the restore timer, the
// Preferences and About forms it opens.
#include <optional>

#include <QApplication>
#include <QTextBrowser>
#include <QCoreApplication>
#include <QEvent>
#include <QShortcut>
#include <QTimer>

#include "About.h"
#include "ConnectionMenu.h"
#include "EnglishTexts.h"
#include "MainMenuFixture.h"
#include "Preferences.h"
#include "WarningDialogImplementation.h"
#include "WarningsDialog.h"

namespace tarn_test {
namespace {

struct SwitchCase {
    const char* name;
    std::optional<std::string> fileOperations;
    std::optional<std::string> debugMenu;
    std::vector<std::string> titles;
};

class MenuBarSwitches : public MainMenuFixture, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(MenuBarSwitches, ShowFileAndDebugOnlyForExactlyOne) {
    service.properties.values.erase("FileOperationsEnabled");
    if (GetParam().fileOperations) service.properties.values["FileOperationsEnabled"] = *GetParam().fileOperations;
    if (GetParam().debugMenu) service.properties.values["ShowDebugMenu"] = *GetParam().debugMenu;
    build();
    EXPECT_EQ(menuTitles(), GetParam().titles);
    EXPECT_EQ(mainMenu->menuBar()->objectName(), "MenuBar");
    EXPECT_EQ(mainMenu->menuBar()->parent(), nullptr);
    EXPECT_TRUE(mainMenu->menuBar()->isVisible());
    // The File menu is filled either way; without the switch no menu shows it.
    EXPECT_EQ(entriesOf(mainMenu->fileMenu()),
              (std::vector<std::string>{"Load configuration...\tCtrl+L", "Save configuration...\tCtrl+S", "-",
                                        "Load Template...\tCtrl+T", "-", "Preset configurations", "-",
                                        "Quit\tCtrl+Q"}));
    EXPECT_EQ(entriesOf(mainMenu->helpMenu()), (std::vector<std::string>{"Preferences...", "About."}));
    EXPECT_TRUE(mainMenu->debugMenu()->actions().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    MainMenu, MenuBarSwitches,
    ::testing::Values(SwitchCase{"BothOne", "1", "1", {"&File", "&Debug", "Help", "&Devices"}},
                      SwitchCase{"FileOnly", "1", std::nullopt, {"&File", "Help", "&Devices"}},
                      SwitchCase{"DebugOnly", std::nullopt, "1", {"&Debug", "Help", "&Devices"}},
                      SwitchCase{"NeitherWithTrue", "true", "true", {"Help", "&Devices"}},
                      SwitchCase{"NeitherAbsent", std::nullopt, std::nullopt, {"Help", "&Devices"}}),
    [](const ::testing::TestParamInfo<SwitchCase>& param) { return std::string(param.param.name); });

TEST_F(MainMenuFixture, TheMenusAndActionsCarryTheirNamesAndCouplaHelpIsInNoMenu) {
    build();
    EXPECT_EQ(mainMenu->fileMenu()->objectName(), "File");
    EXPECT_EQ(mainMenu->presetMenu()->objectName(), "Preset configurations");
    EXPECT_EQ(mainMenu->debugMenu()->objectName(), "Debug");
    EXPECT_EQ(mainMenu->helpMenu()->objectName(), "Help");
    for (const char* name : {"Preferences...", "About.", "Coupla Help", "Load configuration...",
                             "Save configuration...", "Load Template..."}) {
        auto* action = mainMenu->menuBar()->findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
        ASSERT_NE(action, nullptr) << name;
        EXPECT_EQ(action->text(), name);
    }
    auto* help = mainMenu->menuBar()->findChild<QAction*>("Coupla Help");
    EXPECT_TRUE(help->associatedObjects().isEmpty());
    help->trigger();
    EXPECT_TRUE(mainMenu->about()->isVisible());
    EXPECT_EQ(mainMenu->about()->parent(), mainMenu->debugMenu());
    EXPECT_EQ(mainMenu->descriptionWindow()->size(), QSize(600, 600));
    EXPECT_FALSE(mainMenu->descriptionWindow()->isVisible());
}

// Quit is where a Linux program keeps it, with the platform's key; with or without the File menu it ends the event
// loop, after which the application takes itself down as when its menu bar closes.
class QuitWithFileOperations : public MainMenuFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(QuitWithFileOperations, EndsTheEventLoopFromTheFileMenuOrItsKey) {
    const bool fileMenu = std::string(GetParam()) == "1";
    service.properties.values["FileOperationsEnabled"] = GetParam();
    build();
    QAction* quit = mainMenu->quitAction();
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(quit->menuRole(), QAction::QuitRole);
    auto* key = mainMenu->menuBar()->findChild<QShortcut*>();
    // Without the File menu in the menu bar, the menu bar window's key does it.
    EXPECT_EQ(key != nullptr, !fileMenu);
    QTimer::singleShot(0, [quit, key] {
        if (key != nullptr) emit key->activated();
        else quit->trigger();
    });
    QTimer guard;  // a bound, so that a Quit that fails fails the test rather than waits
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

INSTANTIATE_TEST_SUITE_P(MainMenu, QuitWithFileOperations, ::testing::Values("1", "0"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param) == "1" ? "FileMenu" : "NoFileMenu";
                         });

// A warning that comes as the program starts (a slow device in the chain) is made before the window system has said
// that the menu bar has the keyboard; a person clicks it to close it. Closed, it gives the keyboard back to the menu
// bar all the same, so that Quit's key reaches the menu bar without a click on it first.
TEST_F(MainMenuFixture, AWarningMadeAsTheMenuBarShowsGivesItTheKeyboardWhenClosed) {
    // The program has no other window: those earlier tests left (a run that ended on its failure path keeps its
    // menu bar) would take the keyboard as the warning goes.
    for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
    build();
    auto* warning = WarningDialogImplementation::createWarningDialog("Device Configuration Warning");
    QApplication::processEvents();
    warning->dialog()->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), warning->dialog());

    warning->dialog()->closeButton->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), mainMenu->menuBar());
}

// Help > Preferences... takes the keyboard; Done closes it and gives the keyboard back to the menu bar, as every
// window of the program does, so that Alt+D or Quit's key reach the menu bar without a click on it first.
TEST_F(MainMenuFixture, ThePreferencesClosedGiveTheMenuBarTheKeyboard) {
    for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
    build();
    mainMenu->menuBar()->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), mainMenu->menuBar());

    mainMenu->helpMenu()->actions().front()->trigger();
    mainMenu->preferences()->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), mainMenu->preferences());
    mainMenu->preferences()->okButton->click();
    QApplication::processEvents();
    EXPECT_FALSE(mainMenu->preferences()->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), mainMenu->menuBar());
}

// The program reads its texts in English: "About." (the system's text) reads as "About TarnCoupla", the action
// still named after its text; every other text stays the system's own.
TEST_F(MainMenuFixture, InEnglishAboutReadsNaturallyAndTheOtherTextsStay) {
    EnglishTexts english;
    QCoreApplication::installTranslator(&english);
    build();
    QCoreApplication::removeTranslator(&english);
    EXPECT_EQ(entriesOf(mainMenu->helpMenu()), (std::vector<std::string>{"Preferences...", "About TarnCoupla"}));
    EXPECT_NE(mainMenu->menuBar()->findChild<QAction*>("About TarnCoupla", Qt::FindDirectChildrenOnly), nullptr);
    EXPECT_EQ(menuTitles(), (std::vector<std::string>{"&File", "Help", "&Devices"}));
}

TEST_F(MainMenuFixture, TheDevicesMenuIsAttachedToTheContainer) {
    build();
    EXPECT_EQ(container().m_connectionMenu, mainMenu->connectionMenu());
    EXPECT_EQ(mainMenu->menuBar()->actions().back()->menu(), mainMenu->connectionMenu()->devicesMenu());
}

TEST_F(MainMenuFixture, PreferencesShowsTheOneFormAndRefillsItEachTime) {
    build();
    bus0->rates = {48000};
    QAction* preferences = mainMenu->helpMenu()->actions().front();
    preferences->trigger();
    Preferences* form = mainMenu->preferences();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->sampleRate->itemText(0), "48000");
    bus0->rates = {44100, 96000};
    preferences->trigger();
    EXPECT_EQ(mainMenu->preferences(), form);
    EXPECT_EQ(form->sampleRate->count(), 2);
    form->okButton->click();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainMenuFixture, DisconnectAllAndALoadedConfigurationRefillThePreferences) {
    build();
    bus0->rates = {96000};
    mainMenu->connectionMenu()->disconnectAllAction()->trigger();
    EXPECT_EQ(mainMenu->preferences()->sampleRate->count(), 1);
    bus0->rates = {};
    emit mainMenu->loadedConfiguration();
    EXPECT_EQ(mainMenu->preferences()->sampleRate->count(), 4);
}

TEST_F(MainMenuFixture, AboutShowsTheAboutForm) {
    build();
    mainMenu->helpMenu()->actions().back()->trigger();
    EXPECT_TRUE(mainMenu->about()->isVisible());
}

TEST_F(MainMenuFixture, TheRestoreRunsOnceFromItsSingleShotTimerOneSecondAfterStart) {
    CouplaProperties::c_bPersistenceEnabled = true;
    service.properties.values["PersistenceEnabled"] = "1";
    build();
    QTimer* timer = mainMenu->restoreTimer();
    EXPECT_EQ(timer->objectName(), "RestoreTimer");
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_TRUE(timer->isActive());
    startLogging();
    // Due now rather than in a second: the test never waits.
    timer->setInterval(0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(entriesStartingWith(log, {"service loadLastConfiguration"}), CallLog{"service loadLastConfiguration"});
    EXPECT_FALSE(timer->isActive());
}

TEST_F(MainMenuFixture, ARunThatEndsBeforeTheRestoreIsDueRestoresNothing) {
    CouplaProperties::c_bPersistenceEnabled = true;
    service.properties.values["PersistenceEnabled"] = "1";
    build();
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    EXPECT_FALSE(mainMenu->restoreTimer()->isActive());
}

}  // namespace
}  // namespace tarn_test
