// The connection manager's core. It follows the computer's own FireWire node (its interest messages and bus-reset
// completions) and the bus container's bus changes, decides after every change what to do with the container, and
// loads the fitting preset on a worker thread while the main thread runs the progress window. Every decision runs
// on the main thread inside event-loop timers; what the user must see (an alert, the blinking icon) is left in
// members the application controller's status timer reads.
//
// The worker only loads and saves through the bus container and writes the preferences; it never touches a
// window, a menu or the cursor. What it shares with the main thread lives in one block (LoadState): flags as
// atomics, the alert and the error text under a lock, and the end of the worker under a condition. Nothing is
// cancelled: a new load, and the destructor, wait for the previous worker to end.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CIOKitNotificationSubject.h"
#include "CarbonNibs.h"
#include "CarbonTimers.h"
#include "DeviceInfo.h"
#include "IEEE1394Objects.h"
#include "IOFireWireLib.h"
#include "Menus.h"
#include "PresetCoverage.h"
#include "Subject.h"

class CTarnCMBusContainer;
class CTarnCMConfirmWindow;
class CTarnCMDeterWindow;
class CTarnCMDocCtrl;
class CTarnCMFSWindow;
class CTarnCMPBWindow;

class CTarnCMApp {
public:
    // Observes the bus container's bus-change mux.
    class BusEventObserver : public VelmorTarn::Observer {
    public:
        BusEventObserver() : VelmorTarn::Observer(nullptr, true) {}
        void event() override;
        CTarnCMApp* m_parent = nullptr;
    };

    // Observes the interest messages of the computer's node.
    class IOKitNotificationCB : public CIOKitNotificationObserver {
    public:
        IOKitNotificationCB(CIOKitNotificationSubject* subject, CTarnCMApp* parent)
            : CIOKitNotificationObserver(subject, true), m_parent(parent) {}
        void event() override;
        CTarnCMApp* m_parent;
    };

    // Owns the bus-reset-done handler of the computer's node's device interface.
    class BusResetDoneCallBackSubject : public VelmorTarn::Subject {
    public:
        ~BusResetDoneCallBackSubject() noexcept(false) override;
        void setDeviceObject(IOFireWireLibDeviceRef ref);
        // Detaches from `ref`; the enabler's 1008 when another interface is attached. Nothing attached: nothing.
        void unSetDeviceObject(IOFireWireLibDeviceRef ref);
        static void callback(IOFireWireLibDeviceRef ref, FWClientCommandID commandID);

        IOFireWireLibDeviceRef m_ref = nullptr;
        CTarnCMApp* m_parent = nullptr;
    };

    // What the worker and the main thread share; kept alive by both, so a worker that outlives the core (the
    // destructor gave up waiting) still writes into valid memory.
    struct LoadState {
        std::atomic<bool> loading{false};
        std::atomic<bool> loadFinished{false};
        std::atomic<bool> loadFailed{false};  // the progress display still has to show the failure
        std::atomic<bool> alertPending{false};
        std::atomic<bool> busy{false};
        std::atomic<bool> reconnect{false};
        std::atomic<bool> restoringRate{false};
        // The failed load's put-back gave the network back what it held before the load (whole, or but for devices
        // that left): its alert's answer keeps that network.
        std::atomic<bool> networkPutBack{false};

        std::mutex mutex;  // guards the four below
        int alertCode = 0;
        int alertKind = 0;
        std::string errorMessage;
        bool workerRunning = false;
        std::condition_variable workerEnded;
    };

    // Replaceable parts, for tests: how a bus container is made, how the preset is chosen (by default the
    // document controller's matcher over m_devices), and whether the computer has a FireWire network (by default
    // CTarnCMBusContainer::networkPresent).
    struct Seams {
        std::function<CTarnCMBusContainer*()> makeBusContainer;
        std::function<bool(CTarnCMApp&, bool usePreferences, bool& showProgress)> chooseConfiguration;
        std::function<bool()> networkPresent;
    };

    CTarnCMApp();
    explicit CTarnCMApp(Seams seams);
    virtual ~CTarnCMApp();
    CTarnCMApp(const CTarnCMApp&) = delete;
    CTarnCMApp& operator=(const CTarnCMApp&) = delete;

    bool InitTarnCMApp();
    // Whether there is a FireWire network to take charge of: without one (the studio went) a start can only fail.
    bool NetworkPresent() const;
    // The same question, for a loading worker to ask.
    std::function<bool()> networkPresence() const;
    OSStatus GetLocalOID(IEEE1394InterfaceObject** interface, IEEE1394DeviceObject** device);
    void BusChangeEvent(double seconds);
    // The computer's node was terminated (its studio went): a bus container held is given up or made again at the
    // next bus-state check.
    void NodeTerminated();
    static void busStateCheck(EventLoopTimerRef timer, void* core);
    void CTarnStartSelect(bool start, bool byUser);
    void CreateBusContainer(bool loadLast);
    void DeleteBusContainer();
    static void loadLastConfiguration(EventLoopTimerRef timer, void* core);
    static void unloadLastConfiguration(EventLoopTimerRef timer, void* core);
    void SaveConfiguration();
    void DevicePopulate();
    void SetMenuRef(MenuRef menu);
    bool isWindowsOpen();
    bool CheckOnlineTargetDevice();
    void CloseAlertDialog(int button);

    // The sample-rate, notice and question windows (CTarnCMAppWindows.cpp). Each handler is installed on its
    // window for kCommands, answers noErr for a command it handles and passes everything else on.
    static const EventTypeSpec kCommands[2];
    void OpenFSWindow();
    void CloseFSWindow();
    // What the sample-rate window says of a rate: the preset the matcher picks for it and the devices a change to
    // it leaves out, or that no preset at the rate connects the computer to a device that runs at it.
    std::string rateNote(unsigned long rate);
    // A rate change has been applied: the devices it left out, as the window's note names them, are told.
    void reportRateChange();
    void SetSampleRate(unsigned long rate, bool unused);
    static OSStatus fsWindowEventHandler(EventHandlerCallRef call, EventRef event, void* core);
    // False when the notice is not to be shown (or could not be).
    bool OpenDeterWindow();
    // Closing the notice window, by OK or its close box, starts the work with the network.
    void CloseDeterWindow();
    static OSStatus deterWindowEventHandler(EventHandlerCallRef call, EventRef event, void* core);
    // False when the question is not to be asked, is on screen already, or could not be.
    bool OpenConfirmWindow();
    void CloseConfirmWindow();
    static OSStatus confirmWindowEventHandler(EventHandlerCallRef call, EventRef event, void* core);

    void LoadOneConfiguration(bool showProgress, bool closeFSWindow, bool usePreferences, bool unused);
    void StartLoadConfigurationIdle(bool showWindow);
    static void progressIdle(EventLoopTimerRef timer, void* core);
    void EndProgress(bool full);
    void CloseProgressWindow();
    bool chkTimeOut();
    static void* loadConfigRoutineT(void* core);
    void loadConfigRoutine();

    // The flags the controller and tests read.
    bool busy() const { return m_state->busy; }
    bool loading() const { return m_state->loading; }
    bool alertPending() const { return m_state->alertPending; }
    bool reconnect() const { return m_state->reconnect; }
    int alertCode() const;
    int alertKind() const;
    std::string errorMessage() const;
    bool hasWorkerHandle() const { return m_workerHandle; }
    // The block shared with the worker (the controller's status timer and tests read and set its flags).
    LoadState& loadState() { return *m_state; }
    // The same block as a share, for whoever must see a worker to its end after the core is gone.
    std::shared_ptr<LoadState> sharedLoadState() const { return m_state; }
    // Waits for the worker to end (at most the load time-out) and joins it; false when it is still running.
    bool waitForWorker();
    bool sampleRateWindowOpen() const { return m_fsWindow != nullptr; }
    // Whether the studio is connected: a bus container whose computer has connections. While a loading worker runs
    // the enabler is the worker's, and the answer is the one last read.
    bool studioConnected();
    // What a notice (alert kind kAlertNotice) says under its title.
    const std::string& noticeText() const { return m_noticeText; }

    bool m_busSuspended = false;
    CTarnCMBusContainer* m_busContainer = nullptr;
    CTarnCMFSWindow* m_fsWindow = nullptr;
    CTarnCMPBWindow* m_pbWindow = nullptr;
    CTarnCMDeterWindow* m_deterWindow = nullptr;
    CTarnCMConfirmWindow* m_confirmWindow = nullptr;
    CTarnCMDocCtrl* m_docCtrl = nullptr;
    EventLoopTimerRef m_progressTimer = nullptr;
    BusEventObserver m_busEventObserver;
    CIOKitNotificationSubject* m_ioKitSubject = nullptr;
    IOKitNotificationCB* m_ioKitObserver = nullptr;
    IOCFPlugInInterface** m_plugInInterface = nullptr;
    IOFireWireLibDeviceRef m_deviceInterface = nullptr;
    BusResetDoneCallBackSubject m_busResetDoneSubject;
    int m_busChangeCount = 0;
    unsigned long m_sampleRate = 44100;
    bool m_closeFSWindow = false;
    bool m_userStart = false;
    int m_nextAction = 0;
    int m_otherApp = 0;
    int m_launchRequest = 0;
    std::vector<DeviceInfo> m_devices;
    std::string m_configPath;
    std::string m_restoreGUID;
    std::string m_presetName;
    MenuRef m_menu = nullptr;
    UInt32 m_loadStartTicks = 0;
    // The network's devices (their nicknames and rates), by GUID, as the sample-rate window last opened on them.
    std::map<UInt64, DeviceFacts> m_deviceFacts;
    // For each preset, by path, what a load of it does with the devices of the network, as the enabler told when
    // it was last asked: before a load the window does not watch, when the sample-rate window opened (a rate change
    // changes no device of the network, and the enabler is not asked while a load runs), and after each load
    // (which also shows the devices that did not take the preset's rate).
    PresetCoverages m_coverages;
    // The preset the last load that succeeded loaded: only its coverage keeps the devices that did not take its
    // rate, which a later load may change (a device it leaves out stops following a clock).
    std::string m_lastLoaded;

private:
    void closeMenu();
    // Whether a loading worker still runs: also past the time-out, when it no longer counts as loading.
    bool workerRunning() const;
    // A bus container could not be made: the alert of a failed start, with the code when the cause is known and
    // the text that says it where the alert shows one.
    void failCreation(int code, const std::string& message = {});
    // The matcher's answer for the devices present (the seam's in tests); the rate window's being open counts.
    bool matchConfiguration(bool usePreferences, bool& showProgress);
    // Asks the enabler again what each preset does with the network (main thread, no load running). A device
    // that goes away meanwhile leaves the presets not yet asked out; the bus change that follows asks again.
    void refreshCoverages();
    // The same, keeping what the last load showed of the preset it loaded (the devices that did not take its
    // rate): what an earlier load showed of another preset no longer holds once a later load changed the network.
    void refreshCoveragesKeepingRefusals();
    // A load has been shown to have succeeded: what it did with the network, asked of the enabler and the devices.
    void learnWhatTheLoadLeftOut();
    // Deletes the three dialog windows and their handlers, starting nothing.
    void disposeDialogWindows();
    // Gives back the document controller and everything taken on the computer's node.
    void releaseLocalNode();
    void setAlert(int kind, int code);
    // Kind and code only where none is set yet.
    void setAlertDefaults(int kind, int code);
    void failLoad(bool clearPath);
    // The network fell silent or went: the alert that the application cannot work with it, saying why.
    void failOnAGoneNetwork(const std::string& why);
    // Whether the load about to start names the devices on the computer's other interfaces where it fails: the first
    // load of a start, not a rate change. Once asked, they count as named.
    bool loadNamesElsewhere();
    // The display of a load has ended, its progress window closed (withWindow) or without one: what follows the
    // load on the main thread.
    void loadShown(bool withWindow);
    // Tells the person something that asks nothing of them (a notice), unless another alert waits or it is what
    // they were told last since the bus container was made.
    void tellNotice(int code, const std::string& text);
    // After a preset was restored: the devices present that it does not hold, or that did not take its rate, which
    // keep their own settings, and the devices on another interface, which are not managed.
    void tellDevicesNotHeld();
    // After a start that found no preset: what the person can do, and the devices on another interface.
    void tellNoPresetFits();
    // After a bus change: what it stopped is taken down (the bus container's takeDownStoppedStreams) and told in a
    // notice naming the streams, why they stopped and the devices no longer connected. Whether it stopped any.
    bool tellStoppedStreams();
    bool installOneShot(double seconds, EventLoopTimerProcPtr proc, EventLoopTimerRef* timer = nullptr);
    // The hand-off file; empty without HOME.
    static std::string handOffPath();
    static void saveHandOff(CTarnCMBusContainer* container, LoadState& state);

    Seams m_seams;
    std::shared_ptr<LoadState> m_state = std::make_shared<LoadState>();
    std::thread m_loadThread;
    bool m_workerHandle = false;  // a worker was started, also once it has ended, until the next load
    bool m_loadSucceeded = false;  // the worker has loaded, and the display of the load has not yet ended
    bool m_containerTerminated = false;  // the bus container's node was terminated since the container was made
    bool m_studioConnected = false;      // studioConnected's last answer
    std::string m_noticeText;
    std::string m_lastNotice;      // code and text of the last notice told
    // The devices on the computer's other interfaces have been named (or a load is under way that names them) since
    // the bus container was made: a failed load says it where the notice of a load that succeeds would.
    bool m_elsewhereNamed = false;
    std::vector<EventLoopTimerRef> m_oneShots;  // bus-state and start timers still to fire
    EventHandlerRef m_fsHandler = nullptr;
    EventHandlerRef m_deterHandler = nullptr;
    EventHandlerRef m_confirmHandler = nullptr;
};
