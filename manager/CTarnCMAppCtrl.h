// The connection manager's application controller: the status item with its menu, the automatic-connection
// switch, the launch items, the alert panels and the half-second status timer that drives everything. The core
// never calls the controller: it leaves requests in its members (an alert, a launch, a busy state) and the timer
// reads them. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "NSApplication.h"
#include "NSMenu.h"
#include "NetworkTrouble.h"

class CTarnCMApp;
class NSButton;
class NSImage;
class NSPanel;
class NSStatusItem;
class NSTimer;

// Where the other two programs are installed, and the names they run under.
extern const char* const kRoutaPath;   // "/Applications/Tarn Tools/TarnRouta.app"
extern const char* const kCouplaPath;  // "/Applications/Tarn Tools/TarnCoupla.app"
extern const char* const kRoutaName;   // "TarnRouta"
extern const char* const kCouplaName;  // "TarnCoupla"

class CTarnCMAppCtrl : public NSMenuValidation, public NSApplicationDelegate {
public:
    // Replaceable parts, for tests: how the core is made and started, how the process ends at once, and what the
    // enabler says of the network when the core could not start (why the machine has none).
    struct Seams {
        std::function<std::unique_ptr<CTarnCMApp>()> makeCore;
        std::function<bool(CTarnCMApp&)> initCore;
        std::function<void()> endProcess;
        std::function<VelmorTarn::NetworkTrouble()> startTrouble;
    };

    // init: the two status images and the flags. Loads the main nib's menus (built here) with their outlets.
    CTarnCMAppCtrl();
    explicit CTarnCMAppCtrl(Seams seams);
    ~CTarnCMAppCtrl() override;  // dealloc
    CTarnCMAppCtrl(const CTarnCMAppCtrl&) = delete;
    CTarnCMAppCtrl& operator=(const CTarnCMAppCtrl&) = delete;

    void awakeFromNib();
    void initStatusBar();
    void removeDebugMenu();
    void removeOtherAppMenu();

    void autoConnect(bool on);
    // Actions; the sender is the item chosen.
    void automaticConnection(NSMenuItem* sender);
    void openFSWindow(NSMenuItem* sender);
    void launchRouta(NSMenuItem* sender);
    void launchCoupla(NSMenuItem* sender);
    void exit(void* sender);

    void checkTarnCMAppStatus(NSTimer* timer);
    void iconBlinking();
    bool validateMenuItem(NSMenuItem* item) override;
    void applicationWillTerminate() override;

    void openAlertPanel(long code, long kind);
    void join(NSButton* sender);
    void ignore(NSButton* sender);
    bool isRoutaOn();
    bool isCouplaOn();

    // Outlets of the main nib. The menus own their items.
    std::unique_ptr<NSMenu> m_StatusBarMenu;
    std::unique_ptr<NSMenu> m_DockMenu;
    std::unique_ptr<NSMenu> m_MainMenu;
    NSMenuItem* m_StatusAutoConnectOn = nullptr;
    NSMenuItem* m_StatusAutoConnectOff = nullptr;
    NSMenuItem* m_DockAutoConnectOn = nullptr;
    NSMenuItem* m_DockAutoConnectOff = nullptr;
    NSMenuItem* m_MainAutoConnectOn = nullptr;
    NSMenuItem* m_MainAutoConnectOff = nullptr;
    NSMenuItem* m_SamplingRateChangeMenu = nullptr;
    NSMenuItem* m_launch_separator = nullptr;
    NSMenuItem* m_launch_Routa = nullptr;
    NSMenuItem* m_launch_Coupla = nullptr;
    NSMenuItem* m_debugMenu = nullptr;
    NSMenuItem* m_debug_separator = nullptr;
    NSMenuItem* m_quit = nullptr;

    // What the timer and the actions read; tests read them too.
    CTarnCMApp* core() const { return CTarnCMAppObj; }
    NSStatusItem* statusItem() const { return statusBarItem; }
    NSImage* normalImage() const { return iconNormal.get(); }
    NSImage* connectedImage() const { return iconConnected.get(); }
    NSPanel* alertPanel() const { return m_alertPanel; }
    NSTimer* timer() const { return launchTimer; }
    bool autoConnectOn() const;
    bool alertFlg = false;
    bool cautionFlg = false;
    bool TarnStart = false;
    bool TarnInit = true;
    bool mConfirm = true;
    bool mEndflg = false;
    bool mAutoConnectFlg = false;

private:
    void loadMainNib();
    // The launch item's common steps: automatic connection off (remembered to be put back should the launch
    // fail), the sample-rate window closed, the bus container given up, and the launch (1 the patchbay, 2 the menu
    // application) left to the status timer once the container is gone.
    void giveUpTheNetworkToLaunch(int request);
    void toggleImage();
    void closeAlertPanel();

    Seams m_seams;
    std::unique_ptr<NSImage> iconNormal;
    std::unique_ptr<NSImage> iconConnected;
    NSStatusItem* statusBarItem = nullptr;  // the status bar's, kept while the controller lives
    CTarnCMApp* CTarnCMAppObj = nullptr;    // owned
    NSTimer* launchTimer = nullptr;         // the run loop's
    NSPanel* m_alertPanel = nullptr;        // the alert panel on screen, owned
};
