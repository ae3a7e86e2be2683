// The document object: construction and opening, commands, quitting, the window's timer job and IMPPrivateProp.
#include "CRoutaDoc.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ApplyPortNameChecks.h"
#include "CFString.h"
#include "CLoadACXMLData.h"
#include "CNavSaveDialog.h"
#include "ConfigurationFileCheck.h"
#include "DevicesNotFound.h"
#include "CWaitCursor.h"
#include "DocumentFiles.h"
#include "ExchangeMessages.h"
#include "HandOffFolder.h"
#include "LApplication.h"
#include "LException.h"
#include "LWindow.h"
#include "Resources.h"
#include "IRoutaDocWindow.h"
#include "RoutaCommandRecords.h"
#include "StoppedStreams.h"
#include "TarnAlertLists.h"
#include "TarnDrawnConnections.h"
#include "TarnMessageBox.h"
#include "TarnMessageNumbers.h"
#include "TarnNodeList.h"
#include "TarnPaneText.h"
#include "UNavServicesDialogs.h"
#include "XMLTarnDocInfo.h"

namespace {

// The exception codes a failed open ends with.
constexpr ExceptionCode kNoMainWindow = FOUR_CHAR_CODE("nilP");
constexpr ExceptionCode kOutOfMemory32k = FOUR_CHAR_CODE("32k ");

// Messages of the patchbay's message list: why a file cannot be opened; which devices the file and the network
// do not share.
constexpr short kMsgNotAConfiguration = 87;
constexpr short kMsgOutOfMemory = 90;
constexpr short kMsgAddedFromTheNetwork = 102;
// The file's connections whose plugs the model does not keep.
constexpr short kMsgFileConnectionsLeftOut = 114;
constexpr UInt16 kNote = 0;

// Time-outs the model's reads take (its operations do not read them).
constexpr int kDetectProgress = 5000;
constexpr int kDisconnectTimeout = 5000;
constexpr int kUpdateTimeout = 500;

bool EndsWithNoCase(const std::string& text, const char* ending) {
    const std::size_t n = std::strlen(ending);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) !=
            std::tolower(static_cast<unsigned char>(ending[i]))) {
            return false;
        }
    }
    return true;
}

CRoutaDoc::WindowMaker sWindowMaker = nullptr;

}  // namespace

void CRoutaDoc::SetWindowMaker(WindowMaker maker) { sWindowMaker = maker; }

CRoutaDoc::CRoutaDoc(LCommander* super, FSSpec* file, bool openAsTemplate, bool resetNetwork) : LSingleDoc(super) {
    // One document at a time: the others go without being asked to save (the application asked before).
    for (SInt32 i = static_cast<SInt32>(sDocumentList.GetCount()); i >= 1; --i) {
        LDocument* other = nullptr;
        if (sDocumentList.FetchItemAt(i, other) && other != this) delete other;
    }
    LWindow* made = sWindowMaker != nullptr ? sWindowMaker() : nullptr;
    if (made == nullptr) throw LException(kNoMainWindow);
    made->SetSuperCommander(this);
    mWindow = made;
    if (IRoutaDocWindow* window = DocWindow()) window->SetTarnAppMgrPtr(&m_manager);

    bool opened = false;
    if (file != nullptr) {
        GetAllTarnInfo(0);
        opened = OpenFile(*file, openAsTemplate);
        if (opened && !m_manager.chkNodeNum(false)) CTarnAppMgr::NoteTooManyDevices();
    }
    if (!opened) {
        if (resetNetwork) {
            CWaitCursor wait;
            GetAllTarnInfo(kDetectProgress);
            m_manager.DisconnectAllNodes(false, true, kDisconnectTimeout);
            m_manager.GetIsochCHAll();
            if (IRoutaDocWindow* window = DocWindow()) window->StreamNodeAddition();
            Update(kUpdateTimeout, false, true);
        } else {
            GetAllTarnInfo(0);
            if (IRoutaDocWindow* window = DocWindow()) window->StreamNodeAddition();
            Update(kUpdateTimeout, false, false);
        }
        SetProxy(nullptr);
        if (IRoutaDocWindow* window = DocWindow()) window->SetMPPrivateProp(this, true);
    }
    CTarnAppMgr::NoteDevicesNotManaged();
    IsModified();
    mWindow->Show();
}

CRoutaDoc::~CRoutaDoc() {
    TakeOffDuty();
    if (mFile != nullptr) {
        try {
            mFile->CloseDataFork();
            mFile->CloseResourceFork();
        } catch (...) {
            // A document going away cannot report a failed close.
        }
    }
    // The progress thread draws into the window: it stops first.
    StopProgress();
    // The port-name checks of the last Apply belong to this document's network.
    RemovePortNameChecks();
    delete m_saveDialog;
    m_saveDialog = nullptr;
    // The window goes with the document, before the model it shows: its connected-plug list, going, tells the
    // window, which reads the list's device and its own boxes' nodes.
    while (!GetSubCommanders().empty()) delete GetSubCommanders().back();
    mWindow = nullptr;
    m_manager.ReleaseEnablerCtrl();
    sUpdateCommandStatus = true;
}

LDocument* CRoutaDoc::FindDocument() {
    return sDocumentList.GetCount() > 0 ? *sDocumentList.begin() : nullptr;
}

bool CRoutaDoc::CheckAttrDialog() {
    IRoutaDocWindow* window = DocWindow();
    return window != nullptr && window->CheckAttrDialog();
}

IRoutaDocWindow* CRoutaDoc::DocWindow() const { return dynamic_cast<IRoutaDocWindow*>(mWindow); }

bool CRoutaDoc::OpenFile(FSSpec& file, bool asTemplate) {
    SetFile(nullptr);
    try {
        auto reading = std::make_unique<MyFFile>(file);
        FSRef ref;
        OSErr status = FSpMakeFSRef(&file, &ref);
        MyFFile2 reading2(ref);
        if (status == noErr) status = reading2.OpenDataFork(fsRdPerm);
        if (status == noErr && reading->OpenDataFork(fsRdPerm) != noErr) status = kOpenReadFailed;
        if (status != noErr || reading->GetStream() == nullptr || reading2.GetStream() == nullptr) {
            ConfigurationFileAlert(file, TarnMessageText(patchbay_messages::kFileUnreadable));
            return false;
        }
        const std::string name = FileNameOf(file);
        const bool isTemplate = asTemplate || EndsWithNoCase(name, ".tnx");

        XMLTarnDocInfo info;
        info.fileMgr = &m_fileMgr;
        CLoadACXMLData reader;
        CFURLRef url = CFURLCreateFromFSRef(nullptr, &ref);
        const int loaded = url != nullptr ? reader.LoadACXMLData(url, &m_manager, &info, 0) : 1;
        if (url != nullptr) CFRelease(url);
        if (loaded != 0) {
            // The reader only says no; the check says why.
            std::string problem = ConfigurationFileProblem(file);
            if (problem.empty()) problem = TarnMessageText(kMsgNotAConfiguration);
            ConfigurationFileAlert(file, problem);
            return false;
        }
        if (info.windowX >= 0 && info.windowY >= 0) SetWindowPos(CPoint{info.windowX, info.windowY});
        if (info.windowWidth > 0 && info.windowHeight > 0) SetWindowSize(CSize{info.windowWidth, info.windowHeight});

        if (isTemplate) {
            m_template = 1;
        } else {
            m_template = 0;
            SetTitleFromFile(routa_files::NameOf(ref));
            SetSpecified(true);
            SetProxy(&file);
            SetFile(reading.release());
        }
        reading2.CloseDataFork();

        const std::uint32_t count = m_fileMgr.GetNumberOfInterface();
        m_manager.SetInterfaceList(count, m_fileMgr.DetachInterfaceList());
        m_manager.SetConnectPlugUUIDData();
        // The file's connections, to say those whose plugs the model does not keep (a computer's MIDI output past
        // the sixteen it sends on, a plug a device on the network does not have).
        const std::vector<DrawnConnection> inFile = DrawnConnections(m_manager);
        // A template's devices stand for any of their models, which Apply finds on the bus; a configuration names
        // its devices, and the bus may hold others.
        const std::vector<const CTarnNodeList*> added = isTemplate ? std::vector<const CTarnNodeList*>{}
                                                                   : AddDevicesNotInFile();
        m_manager.SetPropatylistData(true, !asTemplate);
        // The boxes show the word-clock roles the file holds, as its cables give them.
        m_manager.TakeFileClockRoles();
        if (IRoutaDocWindow* window = DocWindow()) {
            // What the file holds is for Apply to load: the network does not hold it.
            window->SetNetworkHoldsDocument(false);
            window->SetMPPrivateProp(this, true);
        }
        TellDevicesNotInBoth(added);
        TellConnections(kMsgFileConnectionsLeftOut, ConnectionsRemoved(m_manager, inFile));
        // A template that names its devices by model alone cannot be saved as a configuration until Apply has found
        // them: the person hears why Save and Save As are not offered, and why the boxes show no device. (One whose
        // devices named by GUID are not on the network waits the same; the note above names those devices.)
        if (isTemplate && m_manager.ChkNodeTemplete()) {
            AfxMessageBox(patchbay_messages::kTemplateWaitsForApply, kNote, 0);
        }
        return true;
    } catch (const std::bad_alloc&) {
        // Out of memory: nothing was adopted, so the document takes the live network instead.
        ConfigurationFileAlert(file, TarnMessageText(kMsgOutOfMemory));
        return false;
    } catch (const LException& e) {
        if (e.GetErrorCode() != kOutOfMemory32k) throw;
        ConfigurationFileAlert(file, TarnMessageText(kMsgOutOfMemory));
        return false;
    }
}

std::vector<const CTarnNodeList*> CRoutaDoc::AddDevicesNotInFile() {
    std::vector<const CTarnNodeList*> added;
    if (ReadLiveNetwork() != LiveRead::Read) return added;
    for (std::uint32_t i = 0; i < m_fileMgr.GetNumberOfInterface() && i < m_manager.GetNumberOfInterface(); ++i) {
        const std::vector<const CTarnNodeList*> more =
            m_manager.AppendDevicesNotIn(m_fileMgr.GetInterfaceList(i), m_manager.GetInterfaceList(i));
        added.insert(added.end(), more.begin(), more.end());
    }
    m_fileMgr.ReleaseTarnIFList();
    return added;
}

void CRoutaDoc::TellDevicesNotInBoth(const std::vector<const CTarnNodeList*>& added) {
    // A template's devices named by their model alone are looked for by Apply; its note says so.
    const std::vector<std::string> absent = DevicesNotOnTheNetwork(m_manager, DevicesNamed::ByGuid);
    std::vector<std::string> joined;
    for (const CTarnNodeList* list : added) joined.push_back(DeviceText(*list));
    std::vector<TarnAlertList> lists;
    if (!absent.empty()) lists.push_back({TarnMessageText(patchbay_messages::kNotOnTheNetwork), absent});
    if (!joined.empty()) lists.push_back({TarnMessageText(kMsgAddedFromTheNetwork), joined});
    if (lists.empty()) return;
    // The devices the note has no room for are named below it, in its explanation.
    const TarnAlertText text = TarnAlertListsExplained(lists);
    TarnMessageBox(text.message, text.explanation, kNote);
}

void CRoutaDoc::TimerJob(SInt32 elapsedMs) {
    // Menus are asked about in nested loops during which the window pauses this timer, so no menu is ever
    // being tracked here.
    if (m_manager.CheckError(elapsedMs) && mWindow != nullptr) PostJob(kJobRefreshError);
    m_manager.SetIdentifyLED(10);
    if (m_exchanges == 0) TakeDownStoppedStreams();
}

void CRoutaDoc::TakeDownStoppedStreams() {
    if (WrapTakeDownStoppedStreams() == 0) return;
    std::vector<WrapStoppedStream> streams(WrapGetStoppedStreams(nullptr, 0));
    streams.resize(WrapGetStoppedStreams(streams.data(), static_cast<std::uint32_t>(streams.size())));
    const StoppedStreamsText told = TellStoppedStreamsText(streams, m_manager);
    TarnMessageBox(told.message, told.explanation, exchange_messages::kCaution);
    Update(0, false, false);
    // Reload writes the document as it was before the read-back: the other programs find the network as it is.
    HandOffFolder folder;
    FSSpec handOff{};
    if (LocateHandOffFolder(folder) == noErr && MakeHandOffFile(folder, kExtensionSaveFileName, handOff) == noErr)
        WrapSaveConfiguration(HandOffPath(handOff).c_str());
}

OSType CRoutaDoc::GetFileType() const { return FOUR_CHAR_CODE("TEXT"); }

// The window is marked while the document has changes not yet saved, the changes Quit asks about: a fresh
// untitled document shows the network as it is and is not marked until the person changes it.
bool CRoutaDoc::IsModified() {
    if (mWindow != nullptr) mWindow->SetModifiedMark(mIsModified);
    return mIsModified;
}

void CRoutaDoc::SetModified(bool modified) {
    if (modified == mIsModified) return;
    mIsModified = modified;
    sUpdateCommandStatus = true;
    IsModified();
}

void CRoutaDoc::FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) {
    switch (command) {
        case cmd_Save:
        case cmd_SaveAs:
            if (!m_manager.ChkEnabledNode() || !SavesAsConfiguration()) {
                enabled = false;
            } else {
                enabled = true;
                LSingleDoc::FindCommandStatus(command, enabled, usesMark, mark, name);
            }
            break;
        case cmd_TemplateSave:
            enabled = m_manager.ChkEnabledNode();
            break;
        default:
            LSingleDoc::FindCommandStatus(command, enabled, usesMark, mark, name);
    }
    if (m_saveSheet != 0 && ((command >= 1 && command <= 6) || command == cmd_Quit || command == cmd_OpenAsTemplate ||
                             command == cmd_TemplateSave)) {
        enabled = false;
    }
}

// Saving writes the model as it is: a document the network would refuse (audio without a word clock) is work
// in progress the user must be able to keep. Only Apply runs the network's checks.
bool CRoutaDoc::ObeyCommand(CommandT command, void* param) {
    if (command == cmd_TemplateSave) return TmplFileSaveCmd();
    // Save and Save As wait, greyed, for a document that is no configuration yet; their keys too.
    if ((command == cmd_Save || command == cmd_SaveAs) && !SavesAsConfiguration()) return true;
    return LSingleDoc::ObeyCommand(command, param);
}

bool CRoutaDoc::SavesAsConfiguration() const {
    // A configuration names each of its devices by GUID: a template's devices named by their model alone, or those
    // of a template not found on the network, have none to give it until Apply finds them.
    if (m_manager.ChkNodeTemplete()) return false;
    return m_template == 0 || DevicesNotOnTheNetwork(m_manager, DevicesNamed::ByGuid).empty();
}

SInt16 CRoutaDoc::AskSaveChanges(bool quitting) {
    MakeCurrent();
    unsigned char name[256] = {0};
    GetMyDescriptor(name, 3);
    Str255 application = {0};
    GetIndString(application, 200, 1);
    // The document's name is UTF-8, as its file is named; the application's is the resource's Mac Roman.
    const std::string utf8(reinterpret_cast<const char*>(name + 1), name[0]);
    CFStringRef document = CFStringCreateWithCString(nullptr, utf8.c_str(), kCFStringEncodingUTF8);
    CFStringRef program = CFStringCreateWithPascalString(nullptr, application, kCFStringEncodingMacRoman);
    const SInt16 answer = UNavServicesDialogs::AskSaveChanges(document, program, quitting);
    for (CFStringRef text : {document, program}) {
        if (text != nullptr) CFRelease(text);
    }
    return answer;
}

bool CRoutaDoc::AttemptQuitSelf(SInt32 saveOption) {
    if (m_saveSheet != 0 || CheckAttrDialog()) return false;
    if (IsModified() && saveOption != kAENo) {
        bool save = true;
        if (saveOption == kAEAsk) {
            AEInteractWithUser(kAEDefaultTimeout, nullptr, nullptr);
            const SInt16 answer = AskSaveChanges(true);
            if (answer == answer_Cancel) return false;
            save = answer == answer_Save;
        }
        if (save) {
            if (IsSpecified()) {
                DoSave();
                // The save failed (and said why): the changes stay, and so does the document.
                if (mIsModified) return false;
            } else {
                AEInteractWithUser(kAEDefaultTimeout, nullptr, nullptr);
                m_quitAfterSave = true;
                FSSpec unused{};
                AskSaveAs(unused, false);
                // The sheet answers later; its save attempts the quit again.
                return false;
            }
        }
    }
    delete this;
    return true;
}

bool CRoutaDoc::TakeQuitAfterSave() {
    const bool quit = m_quitAfterSave;
    m_quitAfterSave = false;
    return quit;
}

void CRoutaDoc::SetProxy(const FSSpec* fileSpec) {
    m_hasProxy = fileSpec != nullptr;
    m_proxy = fileSpec != nullptr ? *fileSpec : FSSpec{};
    if (mWindow == nullptr) return;
    std::string path;
    if (fileSpec != nullptr) {
        FSRef ref;
        if (FSpMakeFSRef(fileSpec, &ref) == noErr) path = routa_files::PathOf(ref);
    }
    mWindow->SetProxyPath(path);
}

void CRoutaDoc::SetTitleFromFile(const std::string& name) {
    if (mWindow != nullptr) TarnSetPaneText(*mWindow, name);
}

void CRoutaDoc::PostJob(std::uint32_t job) {
    if (IRoutaDocWindow* window = DocWindow()) window->PostJob(job);
}

SInt32 CRoutaDoc::QueryInterface(char*, void**) { return 0; }
SInt32 CRoutaDoc::AddRef() { return 0; }
SInt32 CRoutaDoc::Release() { return 0; }

SInt32 CRoutaDoc::GetTarnAppMgrPtr(CTarnAppMgr** out) {
    *out = &m_manager;
    return 0;
}

SInt32 CRoutaDoc::GetWindowPos(CPoint* out) {
    *out = m_windowPos;
    return 0;
}

SInt32 CRoutaDoc::SetWindowPos(CPoint pos) {
    m_windowPos = pos;
    return 0;
}

SInt32 CRoutaDoc::GetWindowSize(CSize* out) {
    *out = m_windowSize;
    return 0;
}

SInt32 CRoutaDoc::SetWindowSize(CSize size) {
    m_windowSize = size;
    return 0;
}
