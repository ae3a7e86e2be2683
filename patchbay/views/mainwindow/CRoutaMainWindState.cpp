// The main window's panels brought up to date with the model, its size and position kept in the document, the
// progress window, the connected-plug list windows, dragging, drawing set-up and the window's end.
#include <algorithm>
#include <memory>
#include <new>
#include <thread>

#include "CConnectionMap.h"
#include "CConnectionView.h"
#include "CNodeAdapter.h"
#include "CNodeManager.h"
#include "CProgressBarWind.h"
#include "CResourceInfoDialog.h"
#include "CRoutaMainWind.h"
#include "Gestalt.h"
#include "IMPPrivateProp.h"
#include "LException.h"
#include "LMultiPanelView.h"
#include "PatchbayResourceIds.h"
#include "QDPorts.h"
#include "QDRegions.h"
#include "QDScreen.h"
#include "QDWindows.h"
#include "StDialogHandler.h"
#include "TarnAudioNode.h"
#include "TarnMIDINode.h"
#include "TarnMessageBox.h"
#include "UDesktopServices.h"

namespace {

constexpr SInt32 kMacOSXVersion = 0x1000;
// PowerPlant's memory-full exception.
constexpr ExceptionCode kMemoryFull = -108;
// The areas of a panel handed to it: left, top, bottom, right strip, centre, whole panel.
constexpr ENodeAreaType kAreaCount = 6;

Rect RegionBounds(WindowRef window, WindowRegionCode which) {
    Rect bounds = {0, 0, 0, 0};
    RgnHandle region = NewRgn();
    if (GetWindowRegion(window, which, region) == noErr) GetRegionBounds(region, &bounds);
    DisposeRgn(region);
    return bounds;
}

SInt16 Narrow(SInt32 value) { return static_cast<SInt16>(value); }

}  // namespace

// --- panels ---

void CRoutaMainWind::RefreshContents() {
    RebuildPanels();
    RefreshConnectedPlugLists();
}

void CRoutaMainWind::RebuildPanels() {
    // The new cables arrive while the boxes still show the old nodes, which a merge may have freed: what the
    // panels would draw at once is drawn at the next update instead, when both are new.
    const bool outer = !m_rebuildingPanels;
    m_rebuildingPanels = true;
    try {
        UpdateConnectionList();
        UpdateNODEINFOList();
    } catch (...) {
        if (outer) m_rebuildingPanels = false;
        throw;
    }
    if (outer) m_rebuildingPanels = false;
    UpdateConnectionsMap();
    Refresh();
}

void CRoutaMainWind::UpdateConnectionList() {
    // The old lists go only once every panel holds its new one: a panel given its list may draw at once, and the
    // drawing reaches the panel on show, which must not meet a list already freed.
    const std::unique_ptr<std::vector<CConnection*>> oldAudio(m_pAudioConnections);
    const std::unique_ptr<std::vector<CConnection*>> oldMIDI(m_pMIDIConnections);
    const std::unique_ptr<std::vector<CConnection*>> oldClock(m_pWClkConnections);
    m_pAudioConnections = new std::vector<CConnection*>;
    m_pMIDIConnections = new std::vector<CConnection*>;
    m_pWClkConnections = new std::vector<CConnection*>;
    if (m_pNodeManager == nullptr) return;
    m_pNodeManager->GetAudioConnections(*m_pAudioConnections);
    m_pNodeManager->GetMIDIConnections(*m_pMIDIConnections);
    m_pNodeManager->GetWClkConnections(*m_pWClkConnections);
    if (m_pAudioView != nullptr) m_pAudioView->SetConnectionList(m_pAudioConnections);
    if (m_pMIDIView != nullptr) m_pMIDIView->SetConnectionList(m_pMIDIConnections);
    if (m_pWClkView != nullptr) m_pWClkView->SetConnectionList(m_pWClkConnections);
}

void CRoutaMainWind::UpdateNODEINFOList() {
    // As with the cables, the old lists (and the word-clock list's adapters, which its boxes show) go only once
    // every panel has rebuilt from the new ones.
    const std::unique_ptr<std::vector<strNodeInfo>> oldAudio(m_pAudioNodeList);
    const std::unique_ptr<std::vector<strNodeInfo>> oldMIDI(m_pMIDINodeList);
    const std::unique_ptr<std::vector<strNodeInfo>> oldClock(m_pWClkNodeList);
    struct Adapters {
        std::vector<strNodeInfo>* list;
        ~Adapters() { CNodeManager::Delete_Vector_NodeInfo(kWClkData, list); }
    } oldAdapters{oldClock.get()};
    m_pAudioNodeList = new std::vector<strNodeInfo>;
    m_pMIDINodeList = new std::vector<strNodeInfo>;
    m_pWClkNodeList = new std::vector<strNodeInfo>;
    if (m_pNodeManager == nullptr) return;
    m_pNodeManager->GetAudioNodeList(*m_pAudioNodeList);
    m_pNodeManager->GetMIDINodeList(*m_pMIDINodeList);
    m_pNodeManager->GetWClkNodeList(*m_pWClkNodeList);
    const struct {
        CConnectionView* view;
        EDataType kind;
        std::vector<strNodeInfo>* list;
    } panels[] = {{m_pAudioView, kAudioData, m_pAudioNodeList},
                  {m_pMIDIView, kMIDIData, m_pMIDINodeList},
                  {m_pWClkView, kWClkData, m_pWClkNodeList}};
    for (const auto& panel : panels) {
        if (panel.view == nullptr) continue;
        for (ENodeAreaType area = 0; area < kAreaCount; ++area) {
            CPoint origin;
            CPoint size;
            m_pNodeManager->GetArea(panel.kind, area, origin, size);
            // The panels read the rectangle's bottom and right as the area's height and width.
            const Rect rect = {Narrow(origin.y), Narrow(origin.x), Narrow(size.y), Narrow(size.x)};
            panel.view->SetAreaInfo(area, rect);
        }
    }
    for (const auto& panel : panels) {
        if (panel.view != nullptr) panel.view->SetNodeList(panel.list);
    }
}

void CRoutaMainWind::UpdateConnectionsMap() {
    delete m_pConnectionsMap;
    m_pConnectionsMap = nullptr;
    for (CConnectionView* view : {m_pAudioView, m_pMIDIView, m_pWClkView}) {
        if (view != nullptr) view->SetConnectionsMap(nullptr);
    }
    m_mapPending = 1;
    StartIdling();
}

void CRoutaMainWind::UpdateConnectionsMap2() {
    delete m_pConnectionsMap;
    m_pConnectionsMap = nullptr;
    for (CConnectionView* view : {m_pAudioView, m_pMIDIView, m_pWClkView}) {
        if (view != nullptr) view->SetConnectionsMap(nullptr);
    }
    const SInt16 panel = m_pMultiPanelView != nullptr ? static_cast<SInt16>(m_pMultiPanelView->GetCurrentIndex()) : 0;
    CConnectionView* view = GetConnectionView(panel);
    try {
        if (m_pNodeManager != nullptr && view != nullptr) {
            m_pConnectionsMap = m_pNodeManager->CreateConnectionsMap(static_cast<EDataType>(panel - kAudioPanel));
            view->SetConnectionsMap(m_pConnectionsMap);
        }
    } catch (const std::bad_alloc&) {
        m_mapPending = 0;
        StopIdling();
        Throw_(kMemoryFull);
    } catch (...) {
        m_mapPending = 0;
        StopIdling();
        throw;
    }
    m_mapPending = 0;
    StopIdling();
}

void CRoutaMainWind::RefreshError() {
    for (CConnectionView* view : {m_pAudioView, m_pMIDIView, m_pWClkView}) {
        if (view != nullptr) view->RefreshError();
    }
}

void CRoutaMainWind::AttributeChanged(CTarnBaseNode* node) {
    for (CConnectionView* view : {m_pAudioView, m_pMIDIView, m_pWClkView}) {
        if (view != nullptr) view->AttributeChanged(node);
    }
}

void CRoutaMainWind::AttributeChanged(CTarnBasePlug* plug) {
    for (CConnectionView* view : {m_pAudioView, m_pMIDIView, m_pWClkView}) {
        if (view != nullptr) view->AttributeChanged(plug);
    }
}

void CRoutaMainWind::MasterSlaveChanged(CTarnAudioNode* node) {
    // Only the audio and word-clock panels show who is master.
    if (m_pAudioView != nullptr) m_pAudioView->MasterSlaveChanged(node);
    if (m_pWClkView != nullptr) m_pWClkView->MasterSlaveChanged(node);
}

void CRoutaMainWind::UpdateNodeView(std::vector<CTarnBaseNode*>* nodes) {
    if (m_pAudioView != nullptr) m_pAudioView->ChangeNode(m_pAudioNodeList, nodes);
    if (m_pMIDIView != nullptr) m_pMIDIView->ChangeNode(m_pMIDINodeList, nodes);
    if (m_pWClkView != nullptr) m_pWClkView->ChangeNode(m_pWClkNodeList, nodes);
}

bool CRoutaMainWind::CloseAllSelectorWind() {
    bool anyOpen = false;
    for (CConnectionView* view : {m_pAudioView, m_pMIDIView, m_pWClkView}) {
        // Every panel is asked, whatever the ones before answered.
        if (view != nullptr && view->CloseAllSelectorWind()) anyOpen = true;
    }
    return anyOpen;
}

CTarnBaseNode* CRoutaMainWind::GetCurrentNode() {
    if (m_pMultiPanelView == nullptr) return nullptr;
    const UInt16 index = m_pMultiPanelView->GetCurrentIndex();
    LView* panel = m_pMultiPanelView->GetPanel(index);
    auto* view = panel != nullptr ? dynamic_cast<CConnectionView*>(panel->FindPaneByID(index)) : nullptr;
    return view != nullptr ? view->GetCurrentNode() : nullptr;
}

bool CRoutaMainWind::SetSaveTarget(std::uint64_t guid) {
    if (m_pMultiPanelView == nullptr) return false;
    CConnectionView* view = GetConnectionView(static_cast<SInt16>(m_pMultiPanelView->GetCurrentIndex()));
    return view != nullptr && view->SetSaveTarget(guid);
}

// --- window state ---

void CRoutaMainWind::SaveWindowSize() {
    if (m_pPrivateProp == nullptr) return;
    SDimension16 frame;
    GetFrameSize(frame);
    m_pPrivateProp->SetWindowSize(CSize{frame.width, frame.height});
    Rect bounds;
    GetGlobalBounds(bounds);
    m_pPrivateProp->SetWindowPos(CPoint{bounds.left, bounds.top});
}

void CRoutaMainWind::RestoreWindowSize() {
    Rect screen = {0, 0, 0, 0};
    GetPortBounds(UScreenPort::GetScreenPort(), &screen);
    const Rect structure = RegionBounds(GetMacWindow(), kWindowStructureRgn);
    const Rect content = RegionBounds(GetMacWindow(), kWindowContentRgn);
    SDimension16 frame;
    GetFrameSize(frame);
    const SInt32 menuBar = GetMBarHeight();
    const SInt32 maxW = screen.right - ((structure.right - structure.left) - frame.width);
    const SInt32 maxH = screen.bottom - menuBar - ((structure.bottom - structure.top) - frame.height);
    if (m_pPrivateProp != nullptr) {
        CSize size;
        m_pPrivateProp->GetWindowSize(&size);
        if (size.cx > 0 && size.cy > 0) {
            const SInt32 width = std::min(size.cx, maxW);
            const SInt32 height = std::min(size.cy, maxH);
            ResizeWindowTo(Narrow(width), Narrow(height));
            CPoint pos;
            m_pPrivateProp->GetWindowPos(&pos);
            const SInt32 bottomFrame = structure.bottom - content.bottom;
            const SInt32 titleBar = content.top - structure.top;
            const SInt32 rightFrame = structure.right - content.right;
            const SInt32 leftFrame = content.left - structure.left;
            if (height + pos.y + bottomFrame > screen.bottom) pos.y = screen.bottom - height - bottomFrame;
            // The title bar stays below the menu bar.
            if (pos.y < menuBar + titleBar) pos.y = menuBar + titleBar;
            if (width + pos.x + rightFrame > screen.right) pos.x = screen.right - width - rightFrame;
            if (pos.x < leftFrame) pos.x = leftFrame;
            MoveWindowTo(Narrow(pos.x), Narrow(pos.y));
        }
    }
    SetStandardSize(SDimension16{Narrow(maxW), Narrow(maxH)});
}

// --- progress ---

void CRoutaMainWind::ShowProgressBarWindow(UInt32 steps) {
    if (m_pProgressWind == nullptr) {
        LWindow* window = LWindow::CreateWindow(PPob_ProgressBarWind, this);
        m_pProgressWind = dynamic_cast<CProgressBarWind*>(window);
        if (m_pProgressWind == nullptr) delete window;
    }
    m_progressFromThread.store(kNoProgressFromThread);
    m_progress.SetTarget(this);
    m_progress.SetRange(0, static_cast<SInt16>(steps));
    m_progress.SetPos(0);
    if (m_pProgressWind == nullptr) return;
    m_pProgressWind->SetRange(steps);
    m_pProgressWind->Show();
    m_pProgressWind->Activate();
    m_pProgressWind->UpdatePort();
    // An alert while it shows ends the work it stands for: the alert takes it down, so that it is not left drawn
    // behind the alert until OK.
    TarnSetBeforeAlert(this, [this] { HideProgressBarWindow(); });
}

void CRoutaMainWind::SetPosProgressBarWinddow(UInt32 position) {
    // The document's progress thread advances the model too; only the GUI thread draws, so a position from
    // another thread waits for the GUI thread's next timer run.
    if (std::this_thread::get_id() != m_guiThread) {
        m_progressFromThread.store(static_cast<SInt64>(position));
        return;
    }
    if (m_pProgressWind != nullptr) m_pProgressWind->SetPos(static_cast<SInt32>(position));
}

void CRoutaMainWind::TakeProgressFromOtherThread() {
    const SInt64 position = m_progressFromThread.exchange(kNoProgressFromThread);
    if (position != kNoProgressFromThread && m_pProgressWind != nullptr) {
        m_pProgressWind->SetPos(static_cast<SInt32>(position));
    }
}

void CRoutaMainWind::HideProgressBarWindow() {
    TarnClearBeforeAlert(this);
    m_progress.SetTarget(nullptr);
    m_progressFromThread.store(kNoProgressFromThread);
    if (m_pProgressWind == nullptr) return;
    m_pProgressWind->Hide();
    delete m_pProgressWind;
    m_pProgressWind = nullptr;
}

// --- the resource information ---

void CRoutaMainWind::ShowResourceInfo() {
    if (m_pNodeManager == nullptr) return;
    std::vector<strResourceInfo*> buses;
    // The records are ours whichever way this ends.
    struct Owned {
        std::vector<strResourceInfo*>& records;
        ~Owned() {
            for (strResourceInfo* record : records) delete record;
        }
    } owned{buses};
    if (const std::uint32_t result = m_pNodeManager->GetAvailBandWidLists(buses); result != 0) {
        throw static_cast<unsigned long>(result);
    }
    StDialogHandler handler(static_cast<ResIDT>(PatchbayResources().GET_RESOUCE_INFO_ID), GetSuperCommander());
    if (auto* dialog = dynamic_cast<CResourceInfoDialog*>(handler.GetDialog())) dialog->SetPercentage(buses);
    while (handler.DoDialog() != msg_OK) SetDialogRunning(true);
    SetDialogRunning(false);
}

// --- dragging, drawing and the title ---

void CRoutaMainWind::ClickInDrag(const EventRecord& event) {
    Point before = {0, 0};
    PortToGlobalPoint(before);
    LWindow::ClickInDrag(event);
    Point after = {0, 0};
    PortToGlobalPoint(after);
    const SInt16 dh = Narrow(after.h - before.h);
    const SInt16 dv = Narrow(after.v - before.v);
    for (CConnectionView* view : {m_pAudioView, m_pMIDIView, m_pWClkView}) {
        if (view != nullptr) view->WindowMoved(dh, dv);
    }
}

void CRoutaMainWind::EstablishPort() {
    LWindow::EstablishPort();
    SInt32 version = 0;
    if (Gestalt(gestaltSystemVersion, &version) != noErr || version < kMacOSXVersion) return;
    LPane::sBitDepth = GetPixDepth(GetPortPixMap(GetMacPort()));
    LPane::sDeviceHasColor = true;
}

StringPtr CRoutaMainWind::GetDescriptor(Str255 outDescriptor) const {
    if (LPane* caption = const_cast<CRoutaMainWind*>(this)->FindPaneByID(kMainTitleCaption)) {
        return caption->GetDescriptor(outDescriptor);
    }
    return LWindow::GetDescriptor(outDescriptor);
}

void CRoutaMainWind::SetDescriptor(ConstStr255Param descriptor) {
    if (LPane* caption = FindPaneByID(kMainTitleCaption)) caption->SetDescriptor(descriptor);
    // The title bar names the document too.
    LWindow::SetDescriptor(descriptor);
}

CFStringRef CRoutaMainWind::CopyCFDescriptor() const {
    if (LPane* caption = const_cast<CRoutaMainWind*>(this)->FindPaneByID(kMainTitleCaption)) {
        return caption->CopyCFDescriptor();
    }
    return LWindow::CopyCFDescriptor();
}

void CRoutaMainWind::SetCFDescriptor(CFStringRef descriptor) {
    if (LPane* caption = FindPaneByID(kMainTitleCaption)) caption->SetCFDescriptor(descriptor);
    LWindow::SetCFDescriptor(descriptor);
}

// --- the end ---

void CRoutaMainWind::DeleteLists() {
    delete m_pAudioNodeList;
    delete m_pMIDINodeList;
    delete m_pWClkNodeList;
    m_pAudioNodeList = m_pMIDINodeList = m_pWClkNodeList = nullptr;
    delete m_pAudioConnections;
    delete m_pMIDIConnections;
    delete m_pWClkConnections;
    m_pAudioConnections = m_pMIDIConnections = m_pWClkConnections = nullptr;
    delete m_pConnectionsMap;
    m_pConnectionsMap = nullptr;
}

CRoutaMainWind::~CRoutaMainWind() {
    // The model manager keeps a pointer to the progress model, which goes with the window.
    if (m_pAppMgr != nullptr && m_pAppMgr->GetProgressPtr() == &m_progress) m_pAppMgr->SetProgressPtr(nullptr);
    m_progress.SetTarget(nullptr);
    m_timerEnabled = 0;
    m_timerTask.SetUserData(nullptr);
    m_timerTask.Remove();
    SaveWindowSize();
    // The adapters go here; the emptied list goes with the others.
    CNodeManager::Delete_Vector_NodeInfo(kWClkData, m_pWClkNodeList);
    delete m_pNodeManager;
    m_pNodeManager = nullptr;
    DeleteLists();
    StopListening();
    DeleteConnectedPlugListWindows();
    HideProgressBarWindow();
    // The panels are numbered 1 to 3: each is taken out by its number, so none stays behind to be destroyed
    // twice.
    if (m_pMultiPanelView != nullptr) {
        for (int panel = kWordClockPanel; panel >= kAudioPanel; --panel) {
            delete m_pMultiPanelView->RemovePanel(static_cast<UInt16>(panel));
        }
    }
    m_pAudioView = m_pMIDIView = m_pWClkView = nullptr;
    if (sMainWind == this) sMainWind = nullptr;
}
