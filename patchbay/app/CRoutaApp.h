// TarnRouta's application object. It shows the splash, starts the wrapper library's service, reads the bus's
// free isochronous bandwidth, refuses to run when a device is reached more slowly than it can run, and then
// opens the first document at once, the splash fading on in front of it: the live network, or a file the desktop
// handed over before. It
// serves the application's commands: new, open, open as template, the manual, and the bandwidth commands the
// document and its manager send up the chain of command. Its menus live in the document's window, so once the
// last document has closed and none took its place the application quits: no patchbay runs without a window.
#pragma once

#include <string>
#include <vector>

#include "Files.h"
#include "LApplication.h"
#include "LPeriodical.h"
#include "RoutaAppCommands.h"

class CSplashDlg;
class LSingleDoc;

// IEEE 1394: 4915 bandwidth-allocation units are the whole bus's isochronous time.
inline constexpr UInt32 kWholeBusBandwidth = 4915;
// What the program ends with when it refused to run on the studio it found (a device reached more slowly than it
// can run, a network another program holds, a studio whose file could not be read), so that whoever started it
// can tell.
inline constexpr int kRoutaRefusedExitStatus = 1;

class CRoutaApp : public LDocApplication, public LPeriodical {
public:
    CRoutaApp();
    ~CRoutaApp() override;

    bool ObeyCommand(CommandT command, void* param) override;
    void FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) override;
    void ProcessNextEvent() override;
    void ShowAboutBox() override;
    void DoQuit(SInt32 saveOption) override;
    void StartUp() override {}
    void MakeMenuBar() override;
    void CatchException(const LException& exception) override;
    void OpenDocument(FSSpec* file) override;
    void PrintDocument(FSSpec*) override {}
    LModelObject* MakeNewDocument() override;
    void ChooseDocument() override;
    void SpendTime(const EventRecord& event) override;
    // A document that goes (File > Close, its window's close box) may have been the last: the next idle time
    // decides, once whatever replaces it (New, Open) has been made.
    bool AllowSubRemoval(LCommander* sub) override;
    virtual void SetStartUp(bool startUp) { m_startUp = startUp; }

    void Splash();
    // Starts the wrapper library's service. When the service cannot work with the network for a cause the enabler
    // names (another program holds it, the computer's stream device failed, the studio's file could not be read)
    // the refusal's text is kept; when it fails for a cause of its own, the enabler's code. Either way the answer is
    // false: the program says why and quits.
    bool StartService();
    void ChkDefaultBandWidth();
    // True when a device is reached more slowly than it can run; the refusal's text is kept: the slower device
    // that slows it, named first, what to do, and the devices it slows.
    bool S200WarningChecker();
    // The refusal the last speed check found: its message and the slower devices, each on a line of its own; and,
    // as the alert's explanation below it, with room of its own, the devices they slow down under their heading.
    std::string SpeedRefusalText() const;
    std::string SpeedRefusalExplanation() const;
    void OpenManual();
    // The splash tells the application it is going, so that only a live splash is ever deleted.
    void SplashEnded(CSplashDlg* splash);

    // What makes the application's documents: the program's patchbay document, a test's recording document.
    // Without a maker no document is made.
    using DocumentMaker = LSingleDoc* (*)(LCommander* super, FSSpec* file, bool openAsTemplate, bool resetNetwork);
    void SetDocumentMaker(DocumentMaker maker) { m_documentMaker = maker; }

    bool IsStartingUp() const { return m_startUp; }
    // 0, or kRoutaRefusedExitStatus once the start-up checks refused the studio.
    int ExitStatus() const { return m_refused ? kRoutaRefusedExitStatus : 0; }
    CSplashDlg* GetSplash() const { return m_splash; }

private:
    // Closes the open patchbay document, asking first; false when it stays open.
    bool CloseOpenDocument();
    // Makes the open document's window the front one again, with the keyboard.
    void BringDocumentToFront();
    // A new document through the maker; null without one.
    LSingleDoc* MakeDocument(FSSpec* file, bool openAsTemplate, bool resetNetwork);
    // Says why the program cannot run on the studio it found, caution alert, and quits; no document is made.
    void RefuseToRun(const std::string& text, const std::string& explanation = std::string());
    // The same for a service that failed with an enabler code of no named cause: the application-error alert.
    void RefuseToRun(long failure);
    // What both refusals do before they say why.
    void EndStartUpRefused();

    bool m_openAsTemplate = false;
    bool m_startUp = false;
    bool m_openPending = false;
    FSSpec m_pendingFile = {};
    UInt32 m_bandWidth = kWholeBusBandwidth;
    bool m_checksDone = false;
    // What the last speed check found, each device as a person finds it (its name and its GUID): the slower
    // devices that slow others down, where the bus tells which they are, and the devices they slow down.
    std::vector<std::string> m_slowDevices;
    std::vector<std::string> m_slowedDevices;
    // Why the service could not start, as the person reads it (empty where only the enabler's code says why), and
    // whether it started.
    std::string m_serviceRefusal;
    long m_serviceFailure = 0;
    bool m_serviceStarted = false;
    bool m_refused = false;
    bool m_firstDocumentMade = false;
    CSplashDlg* m_splash = nullptr;
    DocumentMaker m_documentMaker = nullptr;
};
