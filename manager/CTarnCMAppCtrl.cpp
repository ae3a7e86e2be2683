#include "CTarnCMAppCtrl.h"

#include <QDialog>
#include <cstdlib>
#include <exception>

#include "AlertPanelChoice.h"
#include "Answerer.h"
#include "CTarnAlertPanel.h"
#include "CTarnCMApp.h"
#include "CTarnPreference.h"
#include "NSBundle.h"
#include "NSImage.h"
#include "NSPanel.h"
#include "NSStatusBar.h"
#include "NSTimer.h"
#include "NSWorkspace.h"
#include "TarnCMExceptions.h"

const char* const kRoutaPath = "/Applications/Tarn Tools/TarnRouta.app";
const char* const kCouplaPath = "/Applications/Tarn Tools/TarnCoupla.app";
const char* const kRoutaName = "TarnRouta";
const char* const kCouplaName = "TarnCoupla";

namespace {

constexpr double kStatusInterval = 0.5;
constexpr double kStatusImageSize = 18;
constexpr const char* kNormalImage = "normal";
constexpr const char* kConnectImage = "connect";

// The alert codes the controller raises itself.
constexpr long kCouplaRefused = 1027;
constexpr long kRoutaRefused = 1028;
constexpr long kAutoRefusedRouta = 1029;
constexpr long kAutoRefusedCoupla = 1030;

// The message of the panel that ends an application that cannot start because its studio's file could not be
// read; "#" stands for the file and the fault.
constexpr const char* kStudioUnreadable = "String.Studio.Unreadable";

// The status image of that name from the application's resources, sized for the status bar.
std::unique_ptr<NSImage> statusImage(const char* name) {
    NSBundle* bundle = NSBundle::mainBundle();
    const std::optional<std::string> path = bundle != nullptr ? bundle->pathForResource(name, "png") : std::nullopt;
    auto image = std::make_unique<NSImage>(path.value_or(std::string()));
    image->setScalesWhenResized(true);
    image->setSize(NSSize{kStatusImageSize, kStatusImageSize});
    image->setName(name);
    return image;
}

bool runs(const char* name) {
    for (const NSRunningApplicationInfo& application : NSWorkspace::sharedWorkspace()->launchedApplications()) {
        const auto found = application.find("NSApplicationName");
        if (found != application.end() && found->second == name) return true;
    }
    return false;
}

}  // namespace

CTarnCMAppCtrl::CTarnCMAppCtrl() : CTarnCMAppCtrl(Seams{}) {}

CTarnCMAppCtrl::CTarnCMAppCtrl(Seams seams) : m_seams(std::move(seams)) {
    if (!m_seams.makeCore) m_seams.makeCore = [] { return std::make_unique<CTarnCMApp>(); };
    if (!m_seams.initCore) m_seams.initCore = [](CTarnCMApp& core) { return core.InitTarnCMApp(); };
    // A load that timed out leaves a worker that cannot be stopped: the process ends without its usual steps.
    if (!m_seams.endProcess) m_seams.endProcess = [] { std::_Exit(EXIT_FAILURE); };
    if (!m_seams.startTrouble)
        m_seams.startTrouble = [] { return VelmorTarn::networkTrouble(VelmorTarn::kNoFailure); };
    iconNormal = statusImage(kNormalImage);
    iconConnected = statusImage(kConnectImage);
    loadMainNib();
}

CTarnCMAppCtrl::~CTarnCMAppCtrl() {
    delete CTarnCMAppObj;
    CTarnCMAppObj = nullptr;
    if (launchTimer != nullptr) launchTimer->invalidate();
    launchTimer = nullptr;
    closeAlertPanel();
    if (statusBarItem != nullptr) NSStatusBar::systemStatusBar()->removeStatusItem(statusBarItem);
    statusBarItem = nullptr;
}

// The main nib: the status menu with every outlet, and the dock and main menus with their pairs of
// automatic-connection items. Automatic connection starts off; the start-up decision sets it.
void CTarnCMAppCtrl::loadMainNib() {
    auto item = [this](NSMenu& menu, const char* title, NSMenuItem::Action action) {
        NSMenuItem* added = menu.addItem(std::make_unique<NSMenuItem>(title, std::move(action)));
        added->setTarget(this);
        return added;
    };
    auto separator = [](NSMenu& menu) { return menu.addItem(NSMenuItem::separatorItem()); };
    auto automatic = [this](NSMenuItem* sender) { automaticConnection(sender); };

    m_StatusBarMenu = std::make_unique<NSMenu>("TarnManager");
    NSMenu& status = *m_StatusBarMenu;
    // The switch is also how a person takes the network back after TarnRouta or TarnCoupla, which the manager
    // switches it off to launch: the item says so.
    m_StatusAutoConnectOn = item(status, "Automatic Connection On (take the network back)", automatic);
    m_StatusAutoConnectOff = item(status, "Automatic Connection Off", automatic);
    separator(status);
    m_SamplingRateChangeMenu = item(status, "Change Sampling Rate...", [this](NSMenuItem* sender) { openFSWindow(sender); });
    m_launch_separator = separator(status);
    m_launch_Routa = item(status, "Open TarnRouta", [this](NSMenuItem* sender) { launchRouta(sender); });
    m_launch_Coupla = item(status, "Open TarnCoupla", [this](NSMenuItem* sender) { launchCoupla(sender); });
    m_debug_separator = separator(status);
    m_debugMenu = item(status, "Check the Bus Now", [this](NSMenuItem*) {
        if (CTarnCMAppObj != nullptr) CTarnCMAppObj->BusChangeEvent(1.0);
    });
    separator(status);
    m_quit = item(status, "Quit Tarn Connection Manager", [this](NSMenuItem* sender) { exit(sender); });

    m_DockMenu = std::make_unique<NSMenu>("Dock");
    m_DockAutoConnectOn = item(*m_DockMenu, "Automatic Connection On", automatic);
    m_DockAutoConnectOff = item(*m_DockMenu, "Automatic Connection Off", automatic);

    m_MainMenu = std::make_unique<NSMenu>("TarnManager");
    m_MainAutoConnectOn = item(*m_MainMenu, "Automatic Connection On", automatic);
    m_MainAutoConnectOff = item(*m_MainMenu, "Automatic Connection Off", automatic);
    separator(*m_MainMenu);
    item(*m_MainMenu, "Quit Tarn Connection Manager", [this](NSMenuItem* sender) { exit(sender); });

    for (NSMenuItem* off : {m_StatusAutoConnectOff, m_DockAutoConnectOff, m_MainAutoConnectOff}) off->setState(NSOnState);
}

void CTarnCMAppCtrl::awakeFromNib() {
    removeOtherAppMenu();
    removeDebugMenu();
    initStatusBar();
    std::unique_ptr<CTarnCMApp> core;
    try {
        core = m_seams.makeCore();
        if (core != nullptr && !m_seams.initCore(*core)) core.reset();
    } catch (const std::exception&) {
        core.reset();
    }
    CTarnCMAppObj = core.release();
    if (CTarnCMAppObj == nullptr) {
        // Without a core the application can only say so, and why where the enabler can tell; the panel's button
        // quits. The fault, a file's name and what is wrong with it, is no key of the string table: the bundle
        // hands it back as it is.
        const VelmorTarn::NetworkTrouble trouble = m_seams.startTrouble();
        const bool unreadable = trouble.kind == VelmorTarn::NetworkTroubleKind::StudioFileUnreadable;
        CTarnAlertPanel::sharedAlertPanel()->myAlertPanel(1, "String.AppEnd", "", unreadable ? kStudioUnreadable : "",
                                                          unreadable ? trouble.detail : "", "String.OK", "", "");
    }
    launchTimer = NSTimer::scheduledTimerWithTimeInterval(
        kStatusInterval, [this](NSTimer* timer) { checkTarnCMAppStatus(timer); }, true);
    if (autoConnectOn() && CTarnCMAppObj != nullptr) TarnStart = true;
}

void CTarnCMAppCtrl::removeDebugMenu() {
    m_StatusBarMenu->removeItem(m_debugMenu);
    m_StatusBarMenu->removeItem(m_debug_separator);
}

void CTarnCMAppCtrl::initStatusBar() {
    if (statusBarItem != nullptr) return;
    statusBarItem = NSStatusBar::systemStatusBar()->statusItemWithLength(NSVariableStatusItemLength);
    statusBarItem->setTitle("");
    statusBarItem->setImage(iconNormal.get());
    statusBarItem->setMenu(m_StatusBarMenu.get());
    statusBarItem->setHighlightMode(true);
}

void CTarnCMAppCtrl::removeOtherAppMenu() {
    const bool coupla = NSBundle::bundleWithPath(kCouplaPath) != nullptr;
    const bool routa = NSBundle::bundleWithPath(kRoutaPath) != nullptr;
    if (!coupla) m_StatusBarMenu->removeItem(m_launch_Coupla);
    if (!routa) m_StatusBarMenu->removeItem(m_launch_Routa);
    if (!coupla && !routa) m_StatusBarMenu->removeItem(m_launch_separator);
}

bool CTarnCMAppCtrl::isRoutaOn() {
    return runs(kRoutaName);
}

bool CTarnCMAppCtrl::isCouplaOn() {
    return runs(kCouplaName);
}

bool CTarnCMAppCtrl::autoConnectOn() const {
    return m_StatusAutoConnectOn->state() == NSOnState;
}

void CTarnCMAppCtrl::autoConnect(bool on) {
    const int onState = on ? NSOnState : NSOffState;
    const int offState = on ? NSOffState : NSOnState;
    for (NSMenuItem* item : {m_StatusAutoConnectOn, m_DockAutoConnectOn, m_MainAutoConnectOn}) item->setState(onState);
    for (NSMenuItem* item : {m_StatusAutoConnectOff, m_DockAutoConnectOff, m_MainAutoConnectOff}) {
        item->setState(offState);
    }
}

void CTarnCMAppCtrl::automaticConnection(NSMenuItem* sender) {
    if (sender->state() == NSOnState) return;  // already the setting
    if (!autoConnectOn()) {
        if (isRoutaOn()) {
            openAlertPanel(kAutoRefusedRouta, kAlertApplicationEnds);
            return;
        }
        if (isCouplaOn()) {
            openAlertPanel(kAutoRefusedCoupla, kAlertApplicationEnds);
            return;
        }
    }
    const bool on = !autoConnectOn();
    autoConnect(on);
    CTarnPreference::sharedPreference()->setAutoStart(on ? 1 : 0);
    if (CTarnCMAppObj == nullptr) return;
    if (on) TarnStart = true;
    else CTarnCMAppObj->CTarnStartSelect(false, true);
}

void CTarnCMAppCtrl::openFSWindow(NSMenuItem*) {
    NSApp->activateIgnoringOtherApps(true);
    if (CTarnCMAppObj != nullptr) CTarnCMAppObj->OpenFSWindow();
}

void CTarnCMAppCtrl::launchRouta(NSMenuItem*) {
    if (isCouplaOn()) {
        openAlertPanel(kRoutaRefused, kAlertApplicationEnds);
        return;
    }
    if (isRoutaOn()) {
        NSWorkspace::sharedWorkspace()->launchApplication(kRoutaPath);  // brings it to the front
        return;
    }
    giveUpTheNetworkToLaunch(1);
}

void CTarnCMAppCtrl::giveUpTheNetworkToLaunch(int request) {
    if (autoConnectOn()) mAutoConnectFlg = true;
    autoConnect(false);
    if (CTarnCMAppObj == nullptr) return;
    // The sample-rate window changes the rate of the network the manager holds: it goes with the network, as its
    // Cancel closes it.
    if (CTarnCMAppObj->m_fsWindow != nullptr) CTarnCMAppObj->CloseFSWindow();
    CTarnCMAppObj->CTarnStartSelect(false, true);
    CTarnCMAppObj->m_launchRequest = request;
}

void CTarnCMAppCtrl::launchCoupla(NSMenuItem*) {
    if (isRoutaOn()) {
        openAlertPanel(kCouplaRefused, kAlertApplicationEnds);
        return;
    }
    if (isCouplaOn()) {
        NSWorkspace::sharedWorkspace()->launchApplication(kCouplaPath);
        return;
    }
    giveUpTheNetworkToLaunch(2);
}

void CTarnCMAppCtrl::exit(void*) {
    NSApp->terminate(nullptr);
}

void CTarnCMAppCtrl::toggleImage() {
    if (statusBarItem == nullptr || statusBarItem->image() == nullptr) return;
    const std::string& name = statusBarItem->image()->name();
    if (name == kNormalImage) statusBarItem->setImage(iconConnected.get());
    else if (name == kConnectImage) statusBarItem->setImage(iconNormal.get());
}

void CTarnCMAppCtrl::iconBlinking() {
    if (CTarnCMAppObj == nullptr) return;
    CTarnCMAppObj->loadState().busy = true;
    if (!cautionFlg) {
        cautionFlg = true;
        toggleImage();
    }
}

void CTarnCMAppCtrl::checkTarnCMAppStatus(NSTimer*) {
    CTarnCMApp* core = CTarnCMAppObj;
    const bool automatic = autoConnectOn();
    // 1-2: blink while the core is busy.
    if (core != nullptr) {
        if (core->m_busChangeCount >= 1 || (core->m_busSuspended && automatic)) iconBlinking();
        if ((automatic || !core->m_busSuspended) && core->busy()) toggleImage();
    }
    // 3: the automatic-start question, once. The window activates the application as it comes, and keeps the
    // keyboard: activating the application after it would hand the keyboard to whichever window came last.
    if (core != nullptr) {
        if (mConfirm) core->OpenConfirmWindow();
        mConfirm = core->m_confirmWindow != nullptr;
    }
    // 4: the automatic-start decision, once no question is open.
    if (!mConfirm && TarnInit) {
        if (CTarnPreference::sharedPreference()->checkAutoStart()) {
            if (isRoutaOn()) {
                openAlertPanel(kAutoRefusedRouta, kAlertApplicationEnds);
                autoConnect(false);
            } else if (isCouplaOn()) {
                openAlertPanel(kAutoRefusedCoupla, kAlertApplicationEnds);
                autoConnect(false);
            } else {
                autoConnect(true);
                TarnStart = true;
            }
        } else {
            autoConnect(false);
        }
        TarnInit = false;
    }
    // 5: the bus container's start, after the notice, and never while the bus is suspended. The notice says the
    // manager takes charge of the network: without a network the start goes ahead without it, to fail and say why.
    if (!mConfirm && TarnStart && core != nullptr && !core->m_busSuspended) {
        NSApp->activateIgnoringOtherApps(true);
        if (!core->NetworkPresent() || !core->OpenDeterWindow()) core->CTarnStartSelect(true, false);
        TarnStart = false;
    }
    if (core != nullptr) {
        // 6: one alert at a time.
        if (!alertFlg && core->alertPending()) {
            core->CloseProgressWindow();
            const int code = core->alertCode();
            const int kind = core->alertKind();
            {
                std::lock_guard<std::mutex> lock(core->loadState().mutex);
                core->loadState().alertCode = 0;
            }
            openAlertPanel(code, kind);
            // An automatic start that could not make its bus container connected nothing, nor does a network that
            // went: the switch shows it off (the preference stays) until the application ends, as the alert says it
            // will.
            if (kind == kAlertApplicationEnds && (core->m_busContainer == nullptr || code == kNetworkGone))
                autoConnect(false);
        }
        // 7: while nothing happens the image shows whether the studio is connected (the switch on alone is not: a
        // load that failed, or found no preset, leaves the switch on and nothing connected).
        if (!core->busy() && statusBarItem != nullptr) {
            const bool connected = autoConnectOn() && core->studioConnected();
            statusBarItem->setImage(connected ? iconConnected.get() : iconNormal.get());
        }
        // 8: a launch waits until the bus container, and with it the service reference, is gone.
        if (core->m_busContainer == nullptr && (core->m_launchRequest == 1 || core->m_launchRequest == 2)) {
            const char* path = core->m_launchRequest == 2 ? kCouplaPath : kRoutaPath;
            core->m_launchRequest = 0;
            const bool launched = NSWorkspace::sharedWorkspace()->launchApplication(path);
            if (!launched && mAutoConnectFlg) {
                autoConnect(true);
                core->CTarnStartSelect(true, false);
            }
            mAutoConnectFlg = false;
        }
        // 9: nothing to show: out of the way.
        if (!core->isWindowsOpen() && !alertFlg) NSApp->hide(nullptr);
        // 10: a load past its time-out makes the next acknowledged alert end the process.
        if (!mEndflg) mEndflg = core->chkTimeOut();
    }
}

bool CTarnCMAppCtrl::validateMenuItem(NSMenuItem* item) {
    CTarnCMApp* core = CTarnCMAppObj;
    if (core == nullptr) return false;
    bool enabled = !core->loading();
    if (core->m_fsWindow != nullptr) {
        // The sample-rate window leaves the rest of the menu to its own end, but not the launch items: opening
        // another program gives the network up, and the window with it (launchRouta, launchCoupla).
        if (item != m_SamplingRateChangeMenu && item != m_launch_Routa && item != m_launch_Coupla) enabled = false;
    } else if (core->m_busChangeCount > 0) {
        enabled = false;
    }
    if (core->alertPending() || alertFlg) enabled = false;
    if (item == m_SamplingRateChangeMenu && !core->CheckOnlineTargetDevice()) enabled = false;
    if ((item == m_StatusAutoConnectOn || item == m_StatusAutoConnectOff) && core->busy()) enabled = false;
    core->m_otherApp = isCouplaOn() ? 2 : isRoutaOn() ? 1 : 0;
    core->SetMenuRef(m_StatusBarMenu->carbonMenu());
    if (core->m_deterWindow != nullptr || core->m_confirmWindow != nullptr) return false;
    return enabled;
}

void CTarnCMAppCtrl::applicationWillTerminate() {
    if (CTarnCMAppObj != nullptr) iconBlinking();
    CTarnPreference::sharedPreference()->save();
    delete CTarnCMAppObj;
    CTarnCMAppObj = nullptr;
    if (launchTimer != nullptr) launchTimer->invalidate();
    launchTimer = nullptr;
}

// ---- Alerts ----

void CTarnCMAppCtrl::openAlertPanel(long code, long kind) {
    const std::string preset = CTarnCMAppObj != nullptr ? CTarnCMAppObj->m_presetName : std::string();
    // What the core says beside the alert: a notice's text, or why a load failed.
    std::string detail;
    if (CTarnCMAppObj != nullptr)
        detail = kind == kAlertNotice ? CTarnCMAppObj->noticeText() : CTarnCMAppObj->errorMessage();
    NSPanel* panel = createAlertPanel(static_cast<int>(kind), static_cast<int>(code), preset, detail);
    if (panel == nullptr) return;
    closeAlertPanel();
    m_alertPanel = panel;
    alertFlg = true;
    NSApp->activateIgnoringOtherApps(true);
    panel->orderFront();
    // The person answers it from the keyboard too (Return: its first button is the default): it comes to the front
    // without a click, and without a window manager nobody else gives it the keyboard.
    platform::GiveKeyboardTo(panel->window());
    const auto& buttons = panel->buttons();
    if (!buttons.empty()) buttons[0]->setAction([this](NSButton* sender) { join(sender); });
    if (buttons.size() > 1) buttons[1]->setAction([this](NSButton* sender) { ignore(sender); });
}

void CTarnCMAppCtrl::closeAlertPanel() {
    if (m_alertPanel == nullptr) return;
    m_alertPanel->orderOut();
    NSReleaseAlertPanel(m_alertPanel);
    m_alertPanel = nullptr;
}

void CTarnCMAppCtrl::join(NSButton*) {
    if (CTarnCMAppObj != nullptr) {
        CTarnCMAppObj->CloseAlertDialog(1);
        alertFlg = false;
    }
    closeAlertPanel();
    if (mEndflg) m_seams.endProcess();
}

void CTarnCMAppCtrl::ignore(NSButton*) {
    if (CTarnCMAppObj != nullptr) {
        CTarnCMAppObj->CloseAlertDialog(0);
        alertFlg = false;
    }
    closeAlertPanel();
}
