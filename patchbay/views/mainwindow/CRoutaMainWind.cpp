// The main window's life, its timer, the forwarding to the document and the jobs.
#include "CRoutaMainWind.h"

#include <memory>

#include "CConnectionMap.h"
#include "CConnectionView.h"
#include "CNodeManager.h"
#include "CProgressBarWind.h"
#include "CToolTip.h"
#include "CWaitCursor.h"
#include "CarbonEvents.h"
#include "CarbonSound.h"
#include "Gestalt.h"
#include "IMPPrivateProp.h"
#include "IRoutaWindowDoc.h"
#include "LCaption.h"
#include "LException.h"
#include "LControl.h"
#include "LMultiPanelView.h"
#include "PatchbayResourceIds.h"
#include "TarnAppMgr.h"
#include "TarnAudioNode.h"
#include "UReanimator.h"
#include "URegistrar.h"

namespace {

// The document's count-downs run on the real time between runs, so the timer passes that, not its nominal period.
constexpr EventTimerInterval kTimerInterval = 0.05;
// Ticks are sixtieths of a second: milliseconds = ticks * 100 / 6.
constexpr UInt32 kMsPerHundredTicks = 100;
constexpr UInt32 kTicksPerHundredMs = 6;
// The identify beep of the computer's own node.
constexpr SInt16 kIdentifyBeep = 9;
// The title caption sits three pixels higher under Mac OS X's taller title bar.
constexpr SInt16 kCaptionLift = -3;
constexpr SInt32 kMacOSXVersion = 0x1000;

bool IsMacOSX() {
    SInt32 version = 0;
    return Gestalt(gestaltSystemVersion, &version) == noErr && version >= kMacOSXVersion;
}

}  // namespace

CRoutaMainWind* CRoutaMainWind::sMainWind = nullptr;

CRoutaMainWind* CRoutaMainWind::Instance() {
    if (sMainWind != nullptr) return sMainWind;
    URegistrar::RegisterClass(class_ID, &CRoutaMainWind::CreateFromStream);
    LWindow* window = LWindow::CreateWindow(PatchbayResources().PPob_TarnPbMainWind, LCommander::sTopCommander);
    auto* made = dynamic_cast<CRoutaMainWind*>(window);
    if (made == nullptr) {
        delete window;
        Throw_(err_NilPointer);
    }
    sMainWind = made;
    return made;
}

SCreatedObject CRoutaMainWind::CreateFromStream(LStream* stream) {
    return TRegistrar<CRoutaMainWind>::CreateFromStream(stream);
}

CRoutaMainWind::CRoutaMainWind(LStream* stream)
    : LWindow(stream), m_timerTask(this, &CRoutaMainWind::TimerCallback) {
    // The controls the window hears are listed under its layout's number.
    SetPaneID(static_cast<PaneIDT>(PatchbayResources().PPob_TarnPbMainWind));
    m_pNodeManager = new CNodeManager;
    m_pNodeManager->SetBusyIndicator([] { return std::make_shared<CWaitCursor>(); });
    m_timerTask.SetUserData(this);
    m_timerTask.Install(GetCurrentEventLoop(), 0, kTimerInterval);
    m_lastTick = TickCount();
    m_timerEnabled = 1;
    // There is never a second main window, however the first was made.
    if (sMainWind == nullptr) sMainWind = this;
}

void CRoutaMainWind::FinishCreateSelf() {
    LWindow::FinishCreateSelf();
    m_pMultiPanelView = dynamic_cast<LMultiPanelView*>(FindPaneByID(kMainMultiPanelView));
    if (m_pMultiPanelView != nullptr) {
        m_pMultiPanelView->CreateAllPanels();
        AttachPanels();
    }
    UReanimator::LinkListenerToControls(this, this, static_cast<ResIDT>(GetPaneID()));
    EnablePanelControls();
    if (IsMacOSX()) {
        if (LPane* caption = FindPaneByID(kMainTitleCaption)) caption->MoveBy(0, kCaptionLift, false);
    }
}

// --- the document ---

IRoutaWindowDoc* CRoutaMainWind::GetRoutaDoc() const { return dynamic_cast<IRoutaWindowDoc*>(GetSuperCommander()); }

void CRoutaMainWind::SetModified() {
    if (IRoutaWindowDoc* doc = GetRoutaDoc()) doc->SetModified(true);
    // An edit is what Apply is for: the network no longer holds the document as it is.
    SetNetworkHoldsDocument(false);
}

bool CRoutaMainWind::OffersApply() const { return GetRoutaDoc() != nullptr && !m_networkHolds; }

void CRoutaMainWind::SetNetworkHoldsDocument(bool holds) {
    m_networkHolds = holds;
    // The button and the menu item say the same.
    if (auto* button = dynamic_cast<LControl*>(FindPaneByID(kMainCommandButton))) {
        if (OffersApply()) button->Enable();
        else button->Disable();
    }
    SetUpdateCommandStatus(true);
}

void CRoutaMainWind::SetMPPrivateProp(IMPPrivateProp* prop, bool restore) {
    if (m_pPrivateProp != nullptr) m_pPrivateProp->Release();
    m_pPrivateProp = prop;
    // Without a document the node manager holds no model, never the one of a document that went away.
    CTarnAppMgr* manager = nullptr;
    if (prop != nullptr) {
        prop->AddRef();
        prop->GetTarnAppMgrPtr(&manager);
    }
    if (m_pNodeManager != nullptr) m_pNodeManager->SetAppMgr(manager);
    if (restore) RestoreWindowSize();
    RebuildPanels();
}

void CRoutaMainWind::SetTarnAppMgrPtr(CTarnAppMgr* manager) {
    m_pAppMgr = manager;
    if (manager != nullptr) manager->SetProgressPtr(&m_progress);
}

bool CRoutaMainWind::CheckAttrDialog() { return m_dialogRunning != 0; }

void CRoutaMainWind::Update(int code) {
    if (m_pNodeManager == nullptr) return;
    if (CloseAllSelectorWind()) Draw(nullptr);
    const std::uint32_t changes = m_updateChanges;
    IRoutaWindowDoc* doc = GetRoutaDoc();
    if (doc != nullptr) doc->Update(code, false, false);
    Reload();
    // The read-back changed the document, which the network then holds: marked, but no edit.
    if (doc != nullptr && m_updateChanges != changes) doc->SetModified(true);
}

void CRoutaMainWind::Apply(int code) {
    if (IRoutaWindowDoc* doc = GetRoutaDoc()) doc->Apply(code);
}

void CRoutaMainWind::Reload() {
    if (m_pNodeManager == nullptr) return;
    m_pNodeManager->RebuildConnection();
    CloseAllSelectorWind();
    RefreshContents();
}

void CRoutaMainWind::NewNodeDetected(void*) { RefreshContents(); }

void CRoutaMainWind::DisableNodeDetected(void*) { RefreshContents(); }

// --- the timer ---

void CRoutaMainWind::TimerCallback(LTimerTask* task) {
    auto* window = static_cast<CRoutaMainWind*>(task->GetUserData());
    if (window == nullptr) return;
    // The GUI thread moves the bar to what the document's progress thread left.
    window->TakeProgressFromOtherThread();
    if (window->GetSuperCommander() == nullptr || window->m_timerEnabled == 0) return;
    IRoutaWindowDoc* doc = window->GetRoutaDoc();
    if (doc == nullptr) return;
    const UInt32 now = TickCount();
    doc->TimerJob(static_cast<SInt32>((now - window->m_lastTick) * kMsPerHundredTicks / kTicksPerHundredMs));
    window->m_lastTick = now;
    if (window->m_identifyBeep == 1) SysBeep(kIdentifyBeep);
}

void CRoutaMainWind::PauseTimer() { m_timerEnabled = 0; }

void CRoutaMainWind::ResumeTimer() {
    m_lastTick = TickCount();
    m_timerEnabled = 1;
    // There is never a second main window, however the first was made.
    if (sMainWind == nullptr) sMainWind = this;
}

bool CRoutaMainWind::IsEnableTimer() { return m_timerEnabled != 0; }

// --- panels ---

void CRoutaMainWind::SwitchViewControl(short panel) {
    if (CToolTipWindow::sToolTipWin != nullptr) CToolTipWindow::sToolTipWin->DoClose();
    if (m_pMultiPanelView != nullptr) m_pMultiPanelView->SwitchToPanel(static_cast<UInt16>(panel), false);
    EnablePanelControls();
    UpdateConnectionsMap();
}

LPane* CRoutaMainWind::GetPane(long id) { return FindPaneByID(static_cast<PaneIDT>(id)); }

CConnectionView* CRoutaMainWind::GetConnectionView(SInt16 panel) const {
    switch (panel) {
        case kAudioPanel: return m_pAudioView;
        case kMIDIPanel: return m_pMIDIView;
        case kWordClockPanel: return m_pWClkView;
        default: return nullptr;
    }
}

const std::vector<strNodeInfo>* CRoutaMainWind::GetNodeList(SInt16 panel) const {
    switch (panel) {
        case kAudioPanel: return m_pAudioNodeList;
        case kMIDIPanel: return m_pMIDINodeList;
        case kWordClockPanel: return m_pWClkNodeList;
        default: return nullptr;
    }
}

const std::vector<CConnection*>* CRoutaMainWind::GetConnectionList(SInt16 panel) const {
    switch (panel) {
        case kAudioPanel: return m_pAudioConnections;
        case kMIDIPanel: return m_pMIDIConnections;
        case kWordClockPanel: return m_pWClkConnections;
        default: return nullptr;
    }
}

void CRoutaMainWind::SpendTime(const EventRecord&) {
    if (m_mapPending != 0) UpdateConnectionsMap2();
}

// --- jobs ---

void CRoutaMainWind::PostJob(std::uint32_t job) {
    SRoutaJob record{job, 0};
    ProcessCommand(cmd_RoutaJob, &record);
}

void CRoutaMainWind::StoreGeometry() {
    SRoutaJob record{0, 0};
    ProcessCommand(cmd_RoutaSaveWindowSize, &record);
}

void CRoutaMainWind::UpdateJobConnection() {
    if (m_pNodeManager != nullptr) m_pNodeManager->RebuildConnection();
    RebuildPanels();
}

void CRoutaMainWind::UpdateJobDisconnect() {
    // Inside a disconnection the model posts this job once per removed connection; the command runs it once
    // when it is done.
    if (m_disconnecting != 0) {
        m_disconnectUpdateDeferred = 1;
        return;
    }
    UpdateJobConnection();
}

void CRoutaMainWind::UpdateJobSetWClk() {
    std::vector<SWCDisconnectParam> disconnections;
    disconnections.swap(m_pendingWCDisconnects);
    for (SWCDisconnectParam& params : disconnections) WCDisconnect(&params);
    std::vector<CTarnAudioNode*> nodes;
    nodes.swap(m_pendingMasterSlave);
    for (CTarnAudioNode* node : nodes) MasterSlaveChanged(node);
}

void CRoutaMainWind::UpdateJobSetWClkForceUpdate() {
    if (m_pAudioNodeList == nullptr) return;
    // A copy: a panel may rebuild the list while it hears of a change.
    const std::vector<strNodeInfo> nodes = *m_pAudioNodeList;
    for (const strNodeInfo& info : nodes) {
        if (auto* node = dynamic_cast<CTarnAudioNode*>(info.node)) MasterSlaveChanged(node);
    }
}

void CRoutaMainWind::UpdateJobUpdateObjects() {
    UpdateJobConnection();
    IRoutaWindowDoc* doc = GetRoutaDoc();
    if (doc != nullptr && doc->UpdateObjects()) ++m_updateChanges;
    // The document is the network read back.
    SetNetworkHoldsDocument(true);
}

void CRoutaMainWind::UpdateJobApplyObjects() {
    UpdateJobConnection();
    if (IRoutaWindowDoc* doc = GetRoutaDoc()) doc->ApplyObjects();
    // The read-back of an Apply that succeeded: the network holds what the panels show, so Apply is offered again
    // only with the next edit. A failed Apply reads nothing back.
    SetNetworkHoldsDocument(true);
}

void CRoutaMainWind::UpdateJobSyncObjects() {
    if (IRoutaWindowDoc* doc = GetRoutaDoc()) doc->SyncObjects();
}

void CRoutaMainWind::NewJobSyncObjects() {
    if (IRoutaWindowDoc* doc = GetRoutaDoc()) doc->NewObjects();
}

void CRoutaMainWind::AutoLoadJobSyncObjects() {
    if (IRoutaWindowDoc* doc = GetRoutaDoc()) doc->AutoLoadObjects();
}
