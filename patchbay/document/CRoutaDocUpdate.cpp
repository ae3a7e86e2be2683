// Update: the live network saved by the enabler into the hand-off folder, read back and merged into the document;
// the look at the network by GUID that Apply and the check before an open take; the merges and their jobs; and
// the progress thread that moves the bar meanwhile.
#include <cstring>
#include <string>
#include <utility>

#include "ApplyTell.h"
#include "CLoadACXMLData.h"
#include "CRoutaDoc.h"
#include "CWaitCursor.h"
#include "DocumentFiles.h"
#include "ExchangeMessages.h"
#include "HandOffFolder.h"
#include "IRoutaDocWindow.h"
#include "ProgressSteps.h"
#include "RoutaCommandRecords.h"
#include "TarnFileMgr.h"
#include "TarnMessageBox.h"
#include "TarnWrap.h"
#include "TarnWrapDevices.h"
#include "XMLTarnDocInfo.h"

using namespace exchange_messages;

namespace {

// Files the enabler writes name the format version they follow; older read-backs without one are version 1.10.
constexpr std::uint32_t kReadBackVersion = 110;
// The model's merges take a time-out they do not read.
constexpr int kMergeTimeout = 5000;
constexpr int kDisconnectTimeout = 5000;

void WaitOneTick() { Delay(1, nullptr); }
CRoutaDoc::ProgressWait sProgressWait = WaitOneTick;

}  // namespace

void CRoutaDoc::SetProgressWait(ProgressWait wait) { sProgressWait = wait != nullptr ? wait : WaitOneTick; }

void CRoutaDoc::Update(int, UInt8 fromApply, UInt8 newDocument) {
    ++m_exchanges;
    struct Ended {
        int& exchanges;
        ~Ended() { --exchanges; }
    } ended{m_exchanges};
    if (IRoutaDocWindow* window = DocWindow()) window->SetSaveTarget(0);
    // What the enabler still holds of a network that has gone is no read-back: the document stays as it is. Apply,
    // whose read-back this is, tells it with what it did to the network.
    if (!TarnNetworkAvailable()) {
        if (fromApply == 0) AfxMessageBox(kNetworkGone, kCaution, 0);
        return;
    }
    StartProgress(kProgressUpdating);

    HandOffFolder folder;
    if (LocateHandOffFolder(folder) != noErr) {
        StopProgress();
        return;
    }
    FSSpec update{};
    FSSpec extension{};
    OSErr status = MakeHandOffFile(folder, kUpdateFileName, update);
    // The extension-mode save is left for the user to look at; nothing reads it, so a failure stops nothing.
    if (MakeHandOffFile(folder, kExtensionSaveFileName, extension) == noErr) {
        MyFFile file(extension);
        if (file.OpenDataFork(fsRdWrPerm) == noErr) DoApplySave(&file, 0, 1);
        file.CloseDataFork();
    }
    const std::string path = status == noErr ? HandOffPath(update) : std::string();
    if (path.empty() || !WrapSaveConfiguration(path.c_str())) {
        StopProgress();
        // The document keeps its model.
        if (fromApply == 0 || TarnNetworkAvailable()) TellNetworkUnread(Looking::ForReload);
        return;
    }
    // The document as it was, for the update job to tell whether the read-back changed it.
    if (fromApply == 0 && newDocument == 0) m_beforeReadBack = ComparableContent();
    m_manager.DisconnectAllNodes(true, true, kDisconnectTimeout);
    if (fromApply == 0) {
        OpenUpdateFile(update, true, newDocument != 0 ? kJobNewObjects : kJobUpdateObjects);
        if (!m_manager.chkNodeNum(false)) {
            StopProgress();
            CTarnAppMgr::NoteTooManyDevices();
        }
    } else {
        OpenApplyFile(update, true);
    }
    StopProgress();
}

void CRoutaDoc::OpenUpdateFile(FSSpec& file, bool, UInt32 job) { ReadBack(file, kUpdateUnreadable, job); }

void CRoutaDoc::OpenApplyFile(FSSpec& file, bool) { ReadBack(file, kApplyUnreadable, kJobApplyObjects); }

bool CRoutaDoc::ReadBack(FSSpec& file, short message, std::uint32_t job) {
    MyFFile reading(file);
    FSRef ref;
    OSErr status = FSpMakeFSRef(&file, &ref);
    MyFFile2 reading2(ref);
    if (status == noErr) status = reading2.OpenDataFork(fsRdPerm);
    if (status != noErr || reading.OpenDataFork(fsRdPerm) != noErr || reading.GetStream() == nullptr ||
        reading2.GetStream() == nullptr) {
        reading.CloseDataFork();
        reading2.CloseDataFork();
        AfxMessageBox(message, kCaution, 0);
        return false;
    }
    XMLTarnDocInfo info;
    info.fileMgr = &m_fileMgr;
    CLoadACXMLData reader;
    if (reader.LoadACXMLData(&file, &m_manager, &info, kReadBackVersion) != 0) {
        reading.CloseDataFork();
        reading2.CloseDataFork();
        AfxMessageBox(message, kCaution, 0);
        return false;
    }
    // The window keeps its geometry: what the enabler's file says of it is not the user's.
    if (IRoutaDocWindow* window = DocWindow()) window->StoreGeometry();
    reading.CloseDataFork();
    reading2.CloseDataFork();
    m_template = 0;
    PostJob(job);
    return true;
}

CRoutaDoc::LiveRead CRoutaDoc::ReadLiveNetwork() {
    // The same folder and path checks as Apply's; the file is read only once the enabler saved the network into it
    // whole, so that an old read-back never merges (one that fails leaves the last read-back as it was).
    HandOffFolder folder;
    if (LocateHandOffFolder(folder) != noErr) return LiveRead::FolderUnusable;
    FSSpec fileSpec{};
    if (MakeHandOffFile(folder, kUpdateFileName, fileSpec) != noErr) return LiveRead::FolderUnusable;
    const std::string path = HandOffPath(fileSpec);
    if (path.empty()) return LiveRead::FolderUnusable;
    const bool saved = WrapSaveConfiguration(path.c_str());
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                           static_cast<CFIndex>(path.size()), false);
    if (url == nullptr) return LiveRead::FolderUnusable;
    if (saved) {
        XMLTarnDocInfo info;
        info.fileMgr = &m_fileMgr;
        CLoadACXMLData reader;
        reader.LoadACXMLData(url, &m_manager, &info, kReadBackVersion);
    }
    CFRelease(url);
    return saved ? LiveRead::Read : LiveRead::NothingRead;
}

bool CRoutaDoc::SyncGUID() { return SyncWithNetwork() != LiveRead::FolderUnusable; }

CRoutaDoc::LiveRead CRoutaDoc::SyncWithNetwork() {
    const LiveRead read = ReadLiveNetwork();
    // What the enabler still holds of a network it could not save is no look at it: nothing of it reaches the
    // document (a device that has gone reads as all ones).
    if (read != LiveRead::Read) return read;
    m_manager.GetIsochCHAll();
    ReplaceNodeInfo4(false, kMergeTimeout);
    const bool first = !m_manager.IsPlugRenaming();
    m_manager.SetPlugRenaming(true);
    m_manager.SetPropatylistData(true, first);
    PostJob(kJobReload);
    return read;
}

void CRoutaDoc::GetAllTarnInfo(int progress) {
    const std::uint32_t n = m_manager.GetNumberOfInterface();
    if (n == 0) return;
    if (m_manager.GetInterfaceList(0) == nullptr) m_manager.SetInterfaceList(n, new CTarnInterfaceList[n]);
    m_manager.DetectAllNode(n, m_manager.GetInterfaceList(0), progress);
}

int CRoutaDoc::Merge(MergeKind kind, bool asTemplate, int timeout) {
    const std::uint32_t f = m_fileMgr.GetNumberOfInterface();
    const std::uint32_t m = m_manager.GetNumberOfInterface();
    const int each = timeout / static_cast<int>(m != 0 ? 2 * m : 2);
    const bool keepsConnectionPoints = kind == MergeKind::Info4;
    const bool readsZK16Mode = kind == MergeKind::Info5 || kind == MergeKind::Info2 || kind == MergeKind::Info3;
    m_manager.DeleteClkMasMgr();
    if (!keepsConnectionPoints) m_manager.DisconnectAllNodes2();
    int result = 0;
    for (std::uint32_t i = 0; i < f && i < m && result == 0; ++i) {
        CTarnInterfaceList* read = m_fileMgr.GetInterfaceList(i);
        CTarnInterfaceList* model = m_manager.GetInterfaceList(i);
        if (read == nullptr || model == nullptr) continue;
        if (readsZK16Mode) CTarnAppMgr::SetRealDataZK16TarnMode(read);
        switch (kind) {
            case MergeKind::Info5:
            case MergeKind::Info2: result = m_manager.ReplaceNodeInfo(read, model, asTemplate, each); break;
            case MergeKind::Info3: result = m_manager.ReplaceNodeInfo2(read, model, asTemplate, each); break;
            case MergeKind::Info4: result = m_manager.ReplaceNodeInfo3(read, model, asTemplate, each); break;
            case MergeKind::Connections: result = m_manager.ReplaceConnectInfo(read, model, asTemplate, each); break;
        }
    }
    m_manager.SetConnectPlugUUIDData();
    m_manager.SetPropatylistData(true, true);
    // A read-back shows the network's clock roles; Apply's look at the network before it writes keeps the
    // document's, which are what it applies.
    if (kind != MergeKind::Info4) m_manager.TakeReportedClockRoles();
    if (result == 0) {
        if (kind == MergeKind::Info5) {
            m_manager.DisconnectAllNodes(true, true, each);
            // The new document keeps the network's roles without its cables: no slave is a master's any more.
            m_manager.NumberWordClockMasters();
        } else if (kind != MergeKind::Info4) {
            m_manager.DisconnectAllNodes(true, false, each);
            m_manager.GetIsochCHAll();
            m_manager.ConnectAllNodes(each, asTemplate, true);
        }
    }
    m_fileMgr.ReleaseTarnIFList();
    return result;
}

int CRoutaDoc::ReplaceNodeInfo2(bool asTemplate, int timeout) { return Merge(MergeKind::Info2, asTemplate, timeout); }
int CRoutaDoc::ReplaceNodeInfo3(bool asTemplate, int timeout) { return Merge(MergeKind::Info3, asTemplate, timeout); }
int CRoutaDoc::ReplaceNodeInfo4(bool asTemplate, int timeout) { return Merge(MergeKind::Info4, asTemplate, timeout); }
int CRoutaDoc::ReplaceNodeInfo5(bool asTemplate, int timeout) { return Merge(MergeKind::Info5, asTemplate, timeout); }
int CRoutaDoc::ReplaceConnectInfo(bool asTemplate, int timeout) {
    return Merge(MergeKind::Connections, asTemplate, timeout);
}

void CRoutaDoc::RunMergeJob(MergeKind kind, bool renamePlugs) {
    CWaitCursor wait;
    m_manager.GetIsochCHAll();
    Merge(kind, m_template == 1, kMergeTimeout);
    m_manager.SetPropatylistData(true, renamePlugs);
    PostJob(kJobReload);
}

bool CRoutaDoc::UpdateObjects() {
    RunMergeJob(MergeKind::Info2, false);
    // A read-back that finds the network as the document had it leaves the document unchanged. A document that
    // could not be written cannot be compared: the merge counts as a change.
    const std::string before = std::exchange(m_beforeReadBack, {});
    const std::string after = ComparableContent();
    return before.empty() || after.empty() || after != before;
}
void CRoutaDoc::ApplyObjects() { RunMergeJob(MergeKind::Info3, false); }
void CRoutaDoc::SyncObjects() { RunMergeJob(MergeKind::Info4, true); }
void CRoutaDoc::NewObjects() {
    // The new document holds the network's devices without their connections: the network holds it only when it
    // has none either.
    bool networkConnected = false;
    for (std::uint32_t i = 0; i < m_fileMgr.GetNumberOfInterface(); ++i) {
        const CTarnInterfaceList* read = m_fileMgr.GetInterfaceList(i);
        for (std::uint32_t b = 0; read != nullptr && b < read->GetNumberOfBuses(); ++b) {
            const CTarnBusList* bus = read->GetBusList(b);
            for (const CTarnNodeList* list = bus != nullptr ? bus->GetRootNode() : nullptr; list != nullptr;
                 list = list->GetNextNode()) {
                networkConnected |= CTarnAppMgr::CheckDeviceIsConnected(list);
            }
        }
    }
    RunMergeJob(MergeKind::Info5, true);
    if (IRoutaDocWindow* window = DocWindow()) window->SetNetworkHoldsDocument(!networkConnected);
}
void CRoutaDoc::AutoLoadObjects() { RunMergeJob(MergeKind::Connections, true); }

void CRoutaDoc::StartProgress(std::uint32_t state) {
    m_progressState = state;
    if (!m_progressThread.joinable()) m_progressThread = std::thread(threadRoutine, this);
}

void CRoutaDoc::StopProgress() {
    if (!m_progressThread.joinable()) return;
    m_progressState = kProgressStop;
    m_progressThread.join();
}

void* CRoutaDoc::threadRoutine(void* document) {
    auto* self = static_cast<CRoutaDoc*>(document);
    IRoutaDocWindow* window = self->DocWindow();
    RunProgress(
        self->m_progressState,
        [window](std::uint32_t position) {
            if (window != nullptr) window->SetPosProgressBarWinddow(position);
        },
        [] { sProgressWait(); });
    return nullptr;
}
