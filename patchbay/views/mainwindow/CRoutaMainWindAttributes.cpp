// Node and plug attributes: the modal dialogs the node boxes open, what their OK applies to the model, and the
// node-addition command.
#include <string>
#include <vector>

#include "CAudioAttrDlog.h"
#include "CConnectionView.h"
#include "CMIDIAttrDlog.h"
#include "CNodeAdapter.h"
#include "CNodeAdditionDlog.h"
#include "CNodeManager.h"
#include "CPlugAttrDlogs.h"
#include "CRoutaMainWind.h"
#include "CWaitCursor.h"
#include "PatchbayResourceIds.h"
#include "StDialogHandler.h"
#include "TarnAppMgr.h"
#include "TarnAudioNode.h"
#include "TarnBundleTables.h"
#include "TarnMessageBox.h"
#include "TarnMIDINode.h"
#include "TarnNodeList.h"

namespace {

constexpr MessageT kDialogOK = 900;
constexpr MessageT kDialogCancel = 901;
constexpr UInt16 kCaution = 0x30;
constexpr short kMsgTooManyNodes = 69;
constexpr short kMsgConnectionsRemoved = 111;
// Work the model is given for re-reading a device's plugs, and the progress of a rate change.
constexpr int kPlugInfoWork = 5000;
constexpr int kRateWork = 2500;
constexpr UInt32 kRateSteps = 15000;
// Template nodes get GUIDs counting down from just below this.
constexpr std::uint64_t kTemplateGuidTop = std::uint64_t{1} << 56;

// The node manager takes texts as the model keeps them, ending in a zero byte.
const std::uint8_t* Bytes(const std::string& text) { return reinterpret_cast<const std::uint8_t*>(text.c_str()); }

// Rethrows the model's result as an unsigned long: a catch clause matches the thrown type exactly,
// so a plain 32-bit value could slip past a handler written for the application's errors. Zero
// means success.
void ThrowIfFailed(std::uint32_t result) {
    if (result != 0) throw static_cast<unsigned long>(result);
}

}  // namespace

// Starts from msg_Nothing, so DoDialog runs at least once, and goes round until it returns OK or
// Cancel; other messages just start another pass. The handler stays with the caller, which can
// still read the dialog's fields after this returns.
MessageT CRoutaMainWind::RunModalDialog(StDialogHandler& handler) {
    MessageT message = msg_Nothing;
    while (message != kDialogOK && message != kDialogCancel) {
        message = handler.DoDialog();
        SetDialogRunning(true);
    }
    SetDialogRunning(false);
    return message;
}

// ChangeNodeAttribute throws when the model refuses a value, and then the save target and the
// window's activation stay as they were.
void CRoutaMainWind::ApplyNodeDialog(SChangeNodeAttrParam& record, std::uint64_t guid) {
    ChangeNodeAttribute(&record);
    SetSaveTarget(guid);
    Deactivate();
    Activate();
}

void CRoutaMainWind::DoAudioAttrDlog(CTarnBaseNode* node) {
    // Declared before the dialog handler, so it is destroyed after it: the dialog is given the
    // table's array and must not outlive it.
    TarnBundleTable table("Device");
    if (!table.Loaded()) return;
    CTarnAudioNode* audio = dynamic_cast<CTarnAudioNode*>(node);
    // An adapter is swapped for the audio node it stands for. An adapter without one gives null,
    // and the function returns before any dialog is built.
    if (auto* adapter = dynamic_cast<CNodeAdapter*>(node)) audio = adapter->GetAudioNode();
    if (audio == nullptr) return;
    StDialogHandler handler(static_cast<ResIDT>(PatchbayResources().PPob_AudioAttributesDlg), GetSuperCommander());
    auto* dialog = dynamic_cast<CAudioAttrDlog*>(handler.GetDialog());
    if (dialog == nullptr) return;
    dialog->SetData(audio, m_pAppMgr, table.Array());
    if (RunModalDialog(handler) != kDialogOK) return;
    SChangeNodeAttrParam record;
    // The node's own values stand for whatever the dialog leaves unset.
    record.sampleRate = audio->GetCurrentFs();
    // A count left at the node's own value makes SetNumOfOutPlug skip that side. With 8 inputs
    // here and the dialog leaving them alone, 8 is compared with 8 and no plugs are remade.
    record.inputPlugs = audio->GetInPlugNum();
    record.outputPlugs = audio->GetOutPlugNum();
    // GetData also has to supply the node: nothing here sets it, and ChangeNodeAttribute ignores a
    // record without one.
    dialog->GetData(record);
    ApplyNodeDialog(record, audio->GetGuid());
}

void CRoutaMainWind::DoMIDIAttrDlog(CTarnBaseNode* node) {
    auto* midi = dynamic_cast<CTarnMIDINode*>(node);
    if (midi == nullptr) return;
    StDialogHandler handler(static_cast<ResIDT>(PatchbayResources().PPob_MIDIAttributesDlg), GetSuperCommander());
    auto* dialog = dynamic_cast<CMIDIAttrDlog*>(handler.GetDialog());
    if (dialog == nullptr) return;
    dialog->SetData(midi, m_pAppMgr);
    if (RunModalDialog(handler) != kDialogOK) return;
    // Rate and plug counts need no starting values here, because ChangeNodeAttribute reads them
    // only for audio nodes.
    SChangeNodeAttrParam record;
    dialog->GetData(record);
    ApplyNodeDialog(record, midi->GetGuid());
}

void CRoutaMainWind::DoOutputPlugAttrDlog(CTarnBasePlug* plug, bool audio) {
    const PatchbayResourceIds& ids = PatchbayResources();
    StDialogHandler handler(static_cast<ResIDT>(audio ? ids.PPob_AudioOutputDlg : ids.PPob_MIDIOutputDlg),
                            GetSuperCommander());
    auto* dialog = dynamic_cast<COutputPlugDlog*>(handler.GetDialog());
    if (dialog == nullptr) return;
    dialog->SetData(plug, audio);
    // The answer is dropped: whether the user chose OK or Cancel, nothing is read back from the
    // dialog here.
    RunModalDialog(handler);
}

void CRoutaMainWind::DoInputPlugAttrDlog(CTarnBasePlug* plug, bool audio) {
    if (plug == nullptr) return;
    const PatchbayResourceIds& ids = PatchbayResources();
    StDialogHandler handler(static_cast<ResIDT>(audio ? ids.PPob_AudioInputDlg : ids.PPob_MIDIInputDlg),
                            GetSuperCommander());
    auto* dialog = dynamic_cast<CInputPlugDlog*>(handler.GetDialog());
    if (dialog == nullptr) return;
    dialog->SetData(plug, audio);
    RunModalDialog(handler);
}

// Each attribute is first put to the manager's check and written only if that asks for it, so an
// unchanged dialog does not mark the document modified. A refused value throws at its own step:
// the attributes before it stay applied, the later ones are not tried.
void CRoutaMainWind::ChangeNodeAttribute(SChangeNodeAttrParam* params) {
    if (m_pNodeManager == nullptr || params == nullptr || params->node == nullptr) return;
    CTarnBaseNode* node = params->node;
    if (m_pNodeManager->CheckNodeNickname(node, Bytes(params->nickname))) {
        ThrowIfFailed(m_pNodeManager->SetNodeNickname(node, Bytes(params->nickname)));
        SetModified();
    }
    if (m_pNodeManager->CheckNodeBackColor(node, params->colour)) {
        ThrowIfFailed(m_pNodeManager->SetNodeBackColor(node, params->colour));
        SetModified();
    }
    if (m_pNodeManager->CheckNodeIcon(node, params->icon)) {
        ThrowIfFailed(m_pNodeManager->SetNodeIcon(node, params->icon));
        SetModified();
    }
    // The dialogs return the plug nicknames edited in them; the changed ones are applied as a plug's own would be.
    for (SChangePlugAttrParam& plug : params->plugs) {
        if (m_pNodeManager->CheckPlugNickname(plug.plug, Bytes(plug.nickname))) ChangePlugAttribute(&plug);
    }
    if (auto* audio = dynamic_cast<CTarnAudioNode*>(node)) {
        const CWaitCursor busy;
        // Has to be taken before the two calls below, since they can remove connections and
        // TellConnectionsRemoved works from the earlier state.
        const std::vector<DrawnConnection> before = ConnectionsBeforeEdit();
        bool changed = SetNumOfOutPlug(audio, params->inputPlugs, params->outputPlugs);
        // The call stands on the left of the || so that it runs even when the plug counts have
        // already changed; the other way round, a new rate would be skipped.
        changed = SetSampleRate(audio, params->sampleRate) || changed;
        if (changed) {
            m_pNodeManager->RebuildConnection();
            CloseAllSelectorWind();
            // The device's plugs were made anew: the connected-plug list, which names plugs, is rebuilt with the
            // panels.
            RefreshContents();
            SetModified();
            // A plug the device no longer has at its new rate or channels takes its connections with it.
            TellConnectionsRemoved(before);
        }
    }
    // Reached for every kind of node, even when none of the checks found a difference.
    AttributeChanged(node);
}

void CRoutaMainWind::ChangePlugAttribute(SChangePlugAttrParam* params) {
    if (m_pNodeManager == nullptr || params == nullptr || params->plug == nullptr) return;
    if (m_pNodeManager->CheckPlugNickname(params->plug, Bytes(params->nickname))) {
        ThrowIfFailed(m_pNodeManager->SetPlugNickname(params->plug, Bytes(params->nickname)));
        SetModified();
    }
    AttributeChanged(params->plug);
}

// Called before the model remakes plugs, so that no panel keeps a list naming plugs about to
// disappear. A panel that does not exist is skipped.
void CRoutaMainWind::DetachConnectionLists() {
    for (CConnectionView* view : {m_pAudioView, m_pMIDIView, m_pWClkView}) {
        if (view != nullptr) view->SetConnectionList(nullptr);
    }
}

std::vector<DrawnConnection> CRoutaMainWind::ConnectionsBeforeEdit() const {
    return m_pAppMgr != nullptr ? DrawnConnections(*m_pAppMgr) : std::vector<DrawnConnection>{};
}

void CRoutaMainWind::TellConnectionsRemoved(const std::vector<DrawnConnection>& before) const {
    if (m_pAppMgr != nullptr) TellConnections(kMsgConnectionsRemoved, ConnectionsRemoved(*m_pAppMgr, before));
}

// Handles both directions, outputs first, and skips a side that already has the wanted count. For
// a node with 8 outputs and 8 inputs asked for 8 outputs and 4 inputs, only SetNumberOfPlug(true,
// node, 4) is called. The result is true whenever a side differed, even if the model refused it:
// the panels have lost their lists by then and the caller must rebuild them.
bool CRoutaMainWind::SetNumOfOutPlug(CTarnAudioNode* node, UInt32 inPlugs, UInt32 outPlugs) {
    if (m_pAppMgr == nullptr || node == nullptr) return false;
    bool changed = false;
    const struct {
        bool input;
        std::uint32_t now;
        std::uint32_t wanted;
    } sides[] = {{false, node->GetOutPlugNum(), outPlugs}, {true, node->GetInPlugNum(), inPlugs}};
    for (const auto& side : sides) {
        if (side.now == side.wanted) continue;
        DetachConnectionLists();
        // Zero is success; only then are the object reopened and the plugs of that side read
        // again.
        if (m_pAppMgr->SetNumberOfPlug(side.input, node, side.wanted) == 0) {
            m_pAppMgr->ReopenObject();
            m_pAppMgr->GetAudioPlugInfo(node, node->GetGuid(), kPlugInfoWork, side.input, side.wanted, 0);
        }
        changed = true;
    }
    return changed;
}

// False means there was nothing to do. True covers a refused change too, because the connection
// lists are already detached and the caller has to refresh the panels.
bool CRoutaMainWind::SetSampleRate(CTarnAudioNode* node, UInt32 rate) {
    if (!CheckSetSampleRate(node, rate)) return false;
    DetachConnectionLists();
    ShowProgressBarWindow(kRateSteps);
    // The model manager reports a refusal itself; the panels are rebuilt all the same.
    if (m_pAppMgr->SetSampleRate(false, node, rate, kRateWork, true) == 0 &&
        m_pAppMgr->SetSampleRate(true, node, rate, kRateWork, false) == 0) {
        // Both rate calls must have succeeded to get here; if the first is refused, the second is
        // not made.
        m_pAppMgr->ReopenObject();
        m_pAppMgr->GetIsochronousInfo(node->GetOwner(), 0, 0);
        m_pAppMgr->GetAudioPlugInfo(node, node->GetGuid(), kRateWork, false, node->GetOutPlugNum(), 0);
        // Connections are taken down before the nodes are reopened at the new rate and made again
        // only afterwards; keep these three calls in this order.
        m_pAppMgr->DisconnectAllNodes(false, false, kRateWork);
        m_pAppMgr->ReopenAllNodes(node, rate, true);
        m_pAppMgr->ConnectAllNodes(kRateWork, false, false);
    }
    HideProgressBarWindow();
    return true;
}

// Its null tests also cover SetSampleRate, which uses the manager and the node without testing
// them again.
bool CRoutaMainWind::CheckSetSampleRate(CTarnAudioNode* node, UInt32 rate) {
    return m_pAppMgr != nullptr && node != nullptr && node->GetCurrentFs() != rate;
}

void CRoutaMainWind::NodeAdditionCmd() {
    if (m_pAppMgr == nullptr) return;
    if (!m_pAppMgr->chkNodeNum(true)) {
        AfxMessageBox(kMsgTooManyNodes, kCaution, 0);
        return;
    }
    {
        // The inner block ends the dialog and then the table before the window is reloaded below.
        TarnBundleTable table("Device");
        if (table.Loaded()) {
            StDialogHandler handler(static_cast<ResIDT>(PatchbayResources().PPob_NodeAdditionDlg),
                                    GetSuperCommander());
            if (auto* dialog = dynamic_cast<CNodeAdditionDlog*>(handler.GetDialog())) {
                dialog->SetData(table.Array());
                if (m_pNodeManager != nullptr) dialog->SetColor(m_pNodeManager->GetNewColor(true));
                if (RunModalDialog(handler) == kDialogOK) {
                    SNodeAdditionParam record{};
                    dialog->GetData(record);
                    NodeAddition(&record);
                    SetModified();
                }
            }
        }
    }
    // Also reached after Cancel or when the table did not load; only OK adds a node and marks the
    // document.
    Reload();
    RefreshContents();
    // With 3 added nodes the target is 2^56 - 3, the third GUID counting down from 2^56 - 1.
    SetSaveTarget(kTemplateGuidTop - m_pAppMgr->GetAddedNodeCount());
}
