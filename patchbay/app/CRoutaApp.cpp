#include "CRoutaApp.h"

#include <string>

#include "Alerts.h"
#include "CRoutaGUI.h"
#include "CSplashDlg.h"
#include "ConfigurationFileCheck.h"
#include "IRoutaWindowDoc.h"
#include "CarbonSound.h"
#include "LDocument.h"
#include "LMenu.h"
#include "LWindow.h"
#include "Menus.h"
#include "PatchbayResourceIds.h"
#include "Resources.h"
#include "TarnMessageBox.h"
#include "TarnWrap.h"
#include "UDesktopServices.h"
#include "UNavServicesDialogs.h"

namespace {

// The environment feature that says the Appearance Manager is present.
constexpr UInt32 kAppearanceFeature = 0x1000;
// Navigation Services' default options: several files, previews and stationery, no translation items.
constexpr NavDialogOptionFlags kChooserOptions = 0xE4;
constexpr short kAttributeDialogOpenMessage = 8;
constexpr UInt16 kCautionStyle = 0x30;
constexpr UInt16 kNoteStyle = 0x40;
// What the Help menu shows before its text is set.
constexpr unsigned char kPlaceholderItem[] = {5, 'D', 'u', 'm', 'm', 'y'};
constexpr unsigned char kManualItemFallback[] = {6, 'M', 'a', 'n', 'u', 'a', 'l'};

// Clears a flag when the scope ends, however it ends.
class StClearOnExit {
public:
    explicit StClearOnExit(bool& flag) : mFlag(flag) {}
    ~StClearOnExit() { mFlag = false; }
    StClearOnExit(const StClearOnExit&) = delete;
    StClearOnExit& operator=(const StClearOnExit&) = delete;

private:
    bool& mFlag;
};

// The first open document, or null.
LDocument* FirstDocument() {
    return LDocument::sDocumentList.GetCount() > 0 ? *LDocument::sDocumentList.begin() : nullptr;
}

// The first open document when it is a patchbay document, else null.
LDocument* PatchbayDocument() {
    LDocument* document = FirstDocument();
    return dynamic_cast<IRoutaWindowDoc*>(document) != nullptr ? document : nullptr;
}

// Whether the open document is a patchbay document with one of its attribute dialogs open.
bool AttributeDialogOpen(LDocument* document) {
    auto* patchbay = dynamic_cast<IRoutaWindowDoc*>(document);
    return patchbay != nullptr && patchbay->CheckAttrDialog();
}

}  // namespace

CRoutaApp::CRoutaApp() {
    if (UEnvironment::HasFeature(kAppearanceFeature)) RegisterAppearanceClient();
    URegistrar::RegisterClass(CSplashDlg::class_ID, &TRegistrar<CSplashDlg>::CreateFromStream);
    UNavServicesDialogs::Load();
    Splash();
}

CRoutaApp::~CRoutaApp() {
    // A splash still showing must not call back into an application that is going.
    if (m_splash != nullptr) {
        m_splash->SetApplication(nullptr);
        delete m_splash;
        m_splash = nullptr;
    }
    StopIdling();
    // The service ends as the program does, whether it started or not; ending it empties the hand-off file only
    // where it held the network, so a patchbay refused at its start leaves the file another program wrote.
    WrapDelete();
    UNavServicesDialogs::Unload();
}

void CRoutaApp::Splash() {
    try {
        m_splash = dynamic_cast<CSplashDlg*>(LWindow::CreateWindow(PPob_Splash, this));
    } catch (const LException&) {
        m_splash = nullptr;
    }
    if (m_splash != nullptr) {
        m_splash->SetApplication(this);
        m_splash->Show();
    }
    // Until the first document is made, a file the desktop hands over waits to become it.
    m_startUp = true;
    StartIdling();
}

void CRoutaApp::SplashEnded(CSplashDlg* splash) {
    if (m_splash != splash) return;
    m_splash = nullptr;
    // It faded in front of the first document's window, which takes the front again at the next idle time (not
    // from inside the splash's destruction).
    if (m_firstDocumentMade) StartIdling();
}

void CRoutaApp::SpendTime(const EventRecord&) {
    if (!m_checksDone) {
        if (!StartService()) {
            if (!m_serviceRefusal.empty()) RefuseToRun(m_serviceRefusal);
            else RefuseToRun(m_serviceFailure);
            return;
        }
        ChkDefaultBandWidth();
        if (S200WarningChecker()) {
            RefuseToRun(SpeedRefusalText(), SpeedRefusalExplanation());
            return;
        }
        m_checksDone = true;
    }
    StopIdling();
    if (m_firstDocumentMade) {
        // The last document closed and none took its place: with its window the program's menus went, and nothing
        // would be left to reach it by, so it quits, as a program whose only window closed does (the document
        // asked about its changes as it closed).
        if (FirstDocument() == nullptr && !m_startUp) {
            ObeyCommand(cmd_Quit, nullptr);
            return;
        }
        BringDocumentToFront();
        return;
    }
    // The first document follows the checks at once: nothing waits for the splash, which goes on fading in front
    // of the document's window until it ends by itself or at a click.
    m_firstDocumentMade = true;
    m_startUp = true;
    if (FirstDocument() == nullptr) {
        if (m_openPending) {
            MakeDocument(&m_pendingFile, m_openAsTemplate, false);
        } else {
            ObeyCommand(cmd_InitialDocument, nullptr);
        }
    }
    m_startUp = false;
    // The document's window takes the keyboard and the commands at once (a note the document gave as it read the
    // network has gone); the splash, a floating window, goes on fading in front of it.
    BringDocumentToFront();
}

void CRoutaApp::RefuseToRun(const std::string& text, const std::string& explanation) {
    EndStartUpRefused();
    TarnMessageBox(text, explanation, kCautionStyle);
    ObeyCommand(cmd_Quit, nullptr);
}

void CRoutaApp::RefuseToRun(long failure) {
    EndStartUpRefused();
    CRoutaGUI::ErrorAlert(failure);
    ObeyCommand(cmd_Quit, nullptr);
}

void CRoutaApp::EndStartUpRefused() {
    m_refused = true;
    // No later idle time makes a document, and the splash goes before the alert takes the front.
    StopIdling();
    if (m_splash != nullptr) delete m_splash;
}

bool CRoutaApp::AllowSubRemoval(LCommander* sub) {
    if (dynamic_cast<LDocument*>(sub) != nullptr) StartIdling();
    return LDocApplication::AllowSubRemoval(sub);
}

void CRoutaApp::BringDocumentToFront() {
    auto* document = dynamic_cast<LSingleDoc*>(FirstDocument());
    LWindow* window = document != nullptr ? document->GetWindow() : nullptr;
    if (window != nullptr && window->IsVisible()) window->Select();
}

bool CRoutaApp::CloseOpenDocument() {
    LDocument* document = PatchbayDocument();
    if (document == nullptr) return true;
    document->AttemptClose(true);
    return FirstDocument() == nullptr;
}

bool CRoutaApp::ObeyCommand(CommandT command, void* param) {
    switch (command) {
        case cmd_New:
            if (CloseOpenDocument()) SendAECreateDocument();
            return true;
        case cmd_Open:
            // The open document goes only once a file is chosen and can take its place (OpenDocument).
            ChooseDocument();
            return true;
        case cmd_CheckBandwidth:
            ChkDefaultBandWidth();
            return true;
        case cmd_GetBandwidth:
            if (param != nullptr) *static_cast<UInt32*>(param) = m_bandWidth;
            return true;
        case cmd_Manual:
            OpenManual();
            return true;
        case cmd_InitialDocument:
            MakeDocument(nullptr, false, false);
            return true;
        case cmd_OpenAsTemplate: {
            m_openAsTemplate = true;
            StClearOnExit clear(m_openAsTemplate);
            return ObeyCommand(cmd_Open, param);
        }
        default:
            // An item of the system Help menu: the parameter is the menu choice, the menu id in its high word.
            if (param != nullptr && static_cast<MenuID>(*static_cast<SInt32*>(param) >> 16) == kHMHelpMenuID) {
                OpenManual();
                return true;
            }
            return LDocApplication::ObeyCommand(command, param);
    }
}

void CRoutaApp::FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) {
    if (command == cmd_Manual || command == cmd_OpenAsTemplate) {
        enabled = true;
        return;
    }
    LDocApplication::FindCommandStatus(command, enabled, usesMark, mark, name);
}

void CRoutaApp::ProcessNextEvent() {
    try {
        LDocApplication::ProcessNextEvent();
    } catch (unsigned long code) {
        CRoutaGUI::ErrorAlert(code);
    }
}

void CRoutaApp::ShowAboutBox() { CRoutaGUI::ShowAboutBox(this); }

void CRoutaApp::CatchException(const LException& exception) {
    CRoutaGUI::ErrorAlert(static_cast<long>(exception.GetErrorCode()));
}

void CRoutaApp::DoQuit(SInt32 saveOption) {
    if (AttemptQuit(saveOption)) {
        SetState(programState_Quitting);
        LCommander::sUpdateCommandStatus = false;
    }
}

void CRoutaApp::MakeMenuBar() {
    LDocApplication::MakeMenuBar();
    MenuRef help = nullptr;
    MenuItemIndex first = 0;
    if (HMGetHelpMenu(&help, &first) != noErr || help == nullptr) return;
    AppendMenu(help, kPlaceholderItem);
    StringHandle text = GetString(PatchbayResources().STR_MANUAL);
    SetMenuItemText(help, CountMenuItems(help), text != nullptr ? *text : kManualItemFallback);
}

LSingleDoc* CRoutaApp::MakeDocument(FSSpec* file, bool openAsTemplate, bool resetNetwork) {
    LSingleDoc* made = m_documentMaker != nullptr ? m_documentMaker(this, file, openAsTemplate, resetNetwork) : nullptr;
    // A document made by a person's New or Open comes to the front with the keyboard, as the first one does once
    // the splash has gone: its window is new, and where no window manager runs nobody else gives it the keyboard.
    if (made != nullptr && !m_startUp) BringDocumentToFront();
    return made;
}

LModelObject* CRoutaApp::MakeNewDocument() { return MakeDocument(nullptr, false, true); }

void CRoutaApp::ChooseDocument() {
    LFileChooser chooser;
    chooser.GetDialogOptions()->optionFlags = kChooserOptions;
    if (!chooser.AskOpenFile(nullptr)) return;
    std::vector<FSSpec> files;
    for (SInt32 index = 1; index <= chooser.GetNumberOfFiles(); ++index) {
        FSSpec file{};
        if (chooser.GetFileSpec(index, file)) files.push_back(file);
    }
    SendAEOpenDocList(files);
}

void CRoutaApp::OpenDocument(FSSpec* file) {
    if (LDocument* same = LDocument::FindByFileSpec(*file)) {
        same->MakeCurrent();
        return;
    }
    LDocument* open = PatchbayDocument();
    if (AttributeDialogOpen(open)) {
        SysBeep(9);
        AfxMessageBox(kAttributeDialogOpenMessage, kNoteStyle, 0);
        return;
    }
    // A file that cannot become the document is refused while the open document is still there, untouched.
    const std::string problem = ConfigurationFileProblem(*file);
    if (!problem.empty()) {
        ConfigurationFileAlert(*file, problem);
        return;
    }
    if (open != nullptr) {
        open->AttemptClose(true);
        if (FirstDocument() != nullptr) return;
    }
    if (m_startUp) {
        // The first document is made once the start-up checks are done; a later file replaces an earlier one.
        m_pendingFile = *file;
        m_openPending = true;
        return;
    }
    MakeDocument(file, m_openAsTemplate, false);
}
