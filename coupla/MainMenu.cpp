#include "MainMenu.h"

#include <cstdlib>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTextBrowser>

#include "About.h"
#include "Answerer.h"
#include "CTarnBusContainer.h"
#include "ConnectionMenu.h"
#include "CouplaProperties.h"
#include "EventGuard.h"
#include "MenuBarKeys.h"
#include "MenuItemIds.h"
#include "Preferences.h"
#include "PreferencesImplementation.h"

namespace {

// The presets' folder, as a Mac path under the system root.
const char kPresetFolder[] = "/Library/Application Support/Tarn/Presets";
// Where the file dialogs of a run start: the user's own Tarn folder.
const char kUserTarnFolder[] = "/Tarn";
// The restore waits until the event loop runs and the bus has settled after start-up.
constexpr int kRestoreDelayMs = 1000;
constexpr QSize kDescriptionWindowSize(600, 600);
// Quit's key on Linux desktops (Qt's standard key for it, which a platform without a desktop theme leaves unset).
const QKeySequence kQuitKey(Qt::CTRL | Qt::Key_Q);

// The user's Tarn folder; without HOME there is none, and the dialogs start in their own folder.
QString userTarnFolder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return QString();
    return QString::fromLocal8Bit(home) + QLatin1String(kUserTarnFolder);
}

QAction* namedAction(const QString& text, QObject* parent) {
    auto* action = new QAction(text, parent);
    action->setObjectName(text);
    return action;
}

}  // namespace

MainMenu::MainMenu(CTarnBusContainer* busContainer, VelmorTarn::ItCMS* cms)
    : m_busContainer(busContainer), m_cms(cms) {
    m_lastFileName = QString();
    m_configExtension = QStringLiteral("tnc");
    m_templateExtension = QStringLiteral("tnx");

    m_menuBar = new QMenuBar;
    m_menuBar->setObjectName(QStringLiteral("MenuBar"));
    // The menu bar is the application's only lasting window: closing it ends the application.
    m_menuBar->setWindowTitle(QStringLiteral("TarnCoupla"));
    m_debugMenu = new QMenu(m_menuBar);
    m_debugMenu->setObjectName(QStringLiteral("Debug"));
    m_helpMenu = new QMenu(m_menuBar);
    m_helpMenu->setObjectName(QStringLiteral("Help"));

    m_connectionMenu = new ConnectionMenu;

    m_preferencesAction = namedAction(tr("Preferences..."), m_menuBar);
    m_aboutAction = namedAction(tr("About."), m_menuBar);
    // Offered nowhere yet; it shows the About form like "About.".
    m_helpAction = namedAction(tr("Coupla Help"), m_menuBar);

    m_preferences = new Preferences;
    m_preferences->setAttribute(Qt::WA_QuitOnClose, false);
    m_preferencesImplementation = new PreferencesImplementation(m_preferences, m_busContainer);

    m_fileMenu = new QMenu(m_menuBar);
    m_fileMenu->setObjectName(QStringLiteral("File"));
    m_presetMenu = new QMenu(m_menuBar);
    m_presetMenu->setObjectName(QStringLiteral("Preset configurations"));
    m_loadConfigAction = namedAction(tr("Load configuration..."), m_menuBar);
    m_saveConfigAction = namedAction(tr("Save configuration..."), m_menuBar);
    m_loadTemplateAction = namedAction(tr("Load Template..."), m_menuBar);

    m_about = new About(m_debugMenu);
    m_presetDescription = new QTextBrowser;
    m_presetDescription->setObjectName(QStringLiteral("PresetDescription"));
    m_presetDescription->setAttribute(Qt::WA_QuitOnClose, false);
    m_presetDescription->resize(kDescriptionWindowSize);

    PreferencesImplementation* preferences = m_preferencesImplementation;
    connect(m_preferencesAction, &QAction::triggered, m_preferences, &QWidget::show);
    connect(m_preferencesAction, &QAction::triggered, this,
            [preferences] { runGuarded([preferences] { preferences->populate(); }); });
    connect(m_aboutAction, &QAction::triggered, m_about, &QWidget::show);
    connect(m_helpAction, &QAction::triggered, m_about, &QWidget::show);
    connect(m_connectionMenu, &ConnectionMenu::disconnectedAll, this,
            [preferences] { runGuarded([preferences] { preferences->populate(); }); });

    m_lastFolder = userTarnFolder();
    m_presetFolder = QLatin1String(kPresetFolder);

    if (CouplaProperties::c_bFileOperationsEnabled) {
        m_fileMenu->setTitle(tr("&File"));
        m_menuBar->addMenu(m_fileMenu);
    }
    m_loadConfigAction->setShortcut(Qt::CTRL | Qt::Key_L);
    m_fileMenu->addAction(m_loadConfigAction);
    m_saveConfigAction->setShortcut(Qt::CTRL | Qt::Key_S);
    m_fileMenu->addAction(m_saveConfigAction);
    m_fileMenu->addSeparator();
    m_loadTemplateAction->setShortcut(Qt::CTRL | Qt::Key_T);
    m_fileMenu->addAction(m_loadTemplateAction);
    m_fileMenu->addSeparator();
    menuids::insertSubmenu(m_fileMenu, QStringLiteral("Preset configurations"), m_presetMenu);
    populatePresets();
    addQuit();

    connect(m_loadConfigAction, &QAction::triggered, this, [this] { runGuarded([this] { loadConfig(); }); });
    connect(m_loadTemplateAction, &QAction::triggered, this, [this] { runGuarded([this] { loadTemplate(); }); });
    connect(m_saveConfigAction, &QAction::triggered, this, [this] { runGuarded([this] { saveConfig(); }); });

    if (CouplaProperties::c_bShowDebugMenu) {
        m_debugMenu->setTitle(tr("&Debug"));
        m_menuBar->addMenu(m_debugMenu);
    }
    m_helpMenu->setTitle(tr("Help"));
    m_menuBar->addMenu(m_helpMenu);
    m_menuBar->show();
    // The program's one window takes the keyboard as it comes, as the front window does on the Mac: its keys work
    // without a click first, and every other window (a warning, the Preferences, a device's property dialog) gives
    // it back as it goes, also one that comes before the window system has said where the keyboard is.
    platform::GiveTheKeyboardBackAsWindowsGo();
    platform::GiveKeyboardTo(m_menuBar);
    new MenuBarKeys(m_menuBar);

    m_connectionMenu->setMenuBar(m_menuBar, m_menuBar);
    m_connectionMenu->setCTarnBusContainer(m_busContainer, m_cms);

    m_preferencesAction->setText(tr("Preferences..."));
    m_helpMenu->addAction(m_preferencesAction);
    m_aboutAction->setText(tr("About."));
    m_helpMenu->addAction(m_aboutAction);

    connect(m_fileMenu, &QMenu::aboutToShow, this, [this] { runGuarded([this] { setUpFileMenuItems(); }); });
    connect(this, &MainMenu::loadedConfiguration, this,
            [preferences] { runGuarded([preferences] { preferences->populate(); }); });

    m_restoreTimer.setObjectName(QStringLiteral("RestoreTimer"));
    m_restoreTimer.setSingleShot(true);
    m_restoreTimer.setInterval(kRestoreDelayMs);
    connect(&m_restoreTimer, &QTimer::timeout, this, [this] { runGuarded([this] { loadLastConfiguration(); }); });
    // A run that ends before the restore is due restores nothing: the timer stops with the event loop, also on
    // the failure path, which leaves the menu to the end of the process.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &m_restoreTimer, &QTimer::stop);
    m_restoreTimer.start();
}

MainMenu::~MainMenu() {
    delete m_presetDescription;
    m_presetMap.clear();
    // The application ends after this; what the menu bar made goes with it, the Devices menu's items first.
    delete m_connectionMenu;
    delete m_preferencesImplementation;
    delete m_preferences;
    delete m_menuBar;
}

void MainMenu::forceBusRecache() { m_busContainer->forceBusRecache(); }

void MainMenu::addQuit() {
    // Where Linux programs keep it: last in the File menu, with the platform's key (Ctrl+Q). Without the File menu
    // the key still quits, from the menu bar window.
    m_quitAction = namedAction(tr("Quit"), m_menuBar);
    m_quitAction->setShortcut(kQuitKey);
    m_quitAction->setMenuRole(QAction::QuitRole);
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_quitAction);
    if (!CouplaProperties::c_bFileOperationsEnabled) {
        auto* key = new QShortcut(kQuitKey, m_menuBar);
        connect(key, &QShortcut::activated, m_quitAction, &QAction::trigger);
    }
    // The event loop ends; the application then takes everything down as it does when its menu bar is closed.
    connect(m_quitAction, &QAction::triggered, this, [] { QCoreApplication::quit(); });
}
