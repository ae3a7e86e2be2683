// Connection, word-clock and node commands: each asks the model through the node manager, reports a failure with
// a message of the list (or throws it as the application's error), and brings the panels and the document up to
// date. Records that name a word-clock adapter act on the audio node the adapter stands for.
#include <algorithm>
#include <typeinfo>
#include <vector>

#include "CNodeAdapter.h"
#include "CNodeManager.h"
#include "CRoutaMainWind.h"
#include "CWaitCursor.h"
#include "LControl.h"
#include "TarnAppMgr.h"
#include "TarnAudioNode.h"
#include "TarnMessageBox.h"
#include "TarnMessageNumbers.h"
#include "TarnNodeList.h"
#include "TarnPlug.h"

namespace {

constexpr UInt16 kNote = 0;
// The style of the model's own alerts about a device (its rate message among them).
constexpr UInt16 kModelNote = 0x40;
// Messages of the list.
constexpr short kMsgDisconnectFailed = 13;
constexpr short kMsgNodeErrorBit0 = 20;
constexpr short kMsgConnectNoBandwidth = 29;
constexpr short kMsgConnectNoResources = 46;
// Model results the connection commands explain with their own message.
constexpr int kErrNoBandwidth = -4183;
constexpr int kErrNoChannels = -4164;
constexpr int kErrNoResources = -4160;
// The node-list element type of the computer this runs on.
constexpr std::uint32_t kThisComputer = 0;
// Replacing a node shows the progress for this many steps.
constexpr UInt32 kReplaceSteps = 10000;

void ShowMessage(short index) { AfxMessageBox(index, kNote, 0); }

void ReportConnectResult(int result, bool bandwidthMessage) {
    if (bandwidthMessage && result == kErrNoBandwidth) {
        ShowMessage(kMsgConnectNoBandwidth);
    } else if (result == kErrNoChannels) {
        ShowMessage(patchbay_messages::kNoRoom);
    } else if (result == kErrNoResources) {
        ShowMessage(kMsgConnectNoResources);
    } else {
        ShowMessage(patchbay_messages::kConnectionNotMade);
    }
}

// A device that could not take the master's word clock: the causes the connection commands explain, or the
// failure named by the device.
void ReportFollowerFailure(CTarnAppMgr* manager, int result, CTarnAudioNode* follower) {
    if (result == kErrNoChannels || result == kErrNoResources || manager == nullptr) {
        ReportConnectResult(result, false);
    } else {
        manager->ReportErrorWidthModuleName(patchbay_messages::kConnectionNotMade, follower);
    }
}

// A model failure becomes the application's error alert.
void ThrowIfFailed(long result) {
    if (result != 0) throw static_cast<unsigned long>(result);
}

// The audio node a word-clock adapter stands for; any other node as it is.
CTarnBaseNode* Resolve(CTarnBaseNode* node) {
    if (auto* adapter = dynamic_cast<CNodeAdapter*>(node)) return adapter->GetAudioNode();
    return node;
}

CTarnWClkPlug* WClkIn(CTarnAudioNode* node) { return node->GetWClkNode()->GetWClkIn(0); }
CTarnWClkPlug* WClkOut(CTarnAudioNode* node) { return node->GetWClkNode()->GetWClkOut(0); }

bool HasConnection(const CTarnWClkPlug* plug) { return plug != nullptr && plug->GetNumberOfConnection() > 0; }

// The master's word clock into one device; a failure is said once, naming the device. A device whose model cannot
// run at the master's rate the model's own rate check has named with that cause, so nothing more is said of it.
int FeedWordClock(CNodeManager& nodes, CTarnAppMgr* manager, CTarnAudioNode* master, CTarnAudioNode* follower) {
    std::vector<CTarnWClkPlug*> input{WClkIn(follower)};
    std::vector<CTarnWClkPlug*> output{WClkOut(master)};
    const int result = nodes.WClkConnect(input, output);
    if (result != 0 && CTarnAppMgr::RunsAtRate(*follower, master->GetCurrentFs(), true)) {
        ReportFollowerFailure(manager, result, follower);
    }
    return result;
}

}  // namespace

void CRoutaMainWind::Connect(SConnectParams* params) {
    if (m_pNodeManager == nullptr || params == nullptr) return;
    // Only pairs present in both lists are joined; a shorter output list leaves the surplus inputs as they are.
    std::vector<CTarnBasePlug*> inputs = params->inputs;
    std::vector<CTarnBasePlug*> outputs = params->outputs;
    const std::size_t pairs = std::min(inputs.size(), outputs.size());
    inputs.resize(pairs);
    outputs.resize(pairs);
    FindDisconnectPlug(inputs, true);
    const int result = m_pNodeManager->Connect(inputs, outputs);
    if (result == 0) {
        UpdateJobConnection();
    } else {
        ReportConnectResult(result, true);
    }
    SetModified();
}

void CRoutaMainWind::FindDisconnectPlug(std::vector<CTarnBasePlug*> plugs, bool inputs) {
    if (m_pNodeManager == nullptr) return;
    for (CTarnBasePlug* plug : plugs) {
        if (plug == nullptr) continue;
        const bool audio = typeid(*plug) == typeid(CTarnAudioPlug);
        if (!audio && typeid(*plug) != typeid(CTarnMIDIPlug)) continue;
        // Collected first: every removal rewrites the plug's connection records.
        std::vector<CTarnBasePlug*> peers;
        for (std::uint32_t i = 0; i < plug->GetNumberOfConnection(); ++i) {
            if (CTarnBasePlug* peer = CNodeManager::FindBasePlug(plug->GetConnectionPoint(i), audio, !inputs)) {
                peers.push_back(peer);
            }
        }
        for (CTarnBasePlug* peer : peers) {
            SDisconnectParams record;
            record.byPlugs = 1;
            record.outputOrPair = reinterpret_cast<std::uintptr_t>(inputs ? peer : plug);
            record.inputOrCable = reinterpret_cast<std::uintptr_t>(inputs ? plug : peer);
            Disconnect(&record, true);
        }
    }
}

void CRoutaMainWind::Disconnect(SDisconnectParams* params, bool) {
    if (m_pNodeManager == nullptr || params == nullptr) return;
    // The model posts job 1 for every removed connection; the panels are rebuilt once, when all are gone.
    const UInt8 outer = m_disconnecting;
    m_disconnecting = 1;
    int result = 0;
    try {
        if (params->byPlugs != 0) {
            result = m_pNodeManager->Disconnect(reinterpret_cast<CTarnBasePlug*>(params->outputOrPair),
                                                reinterpret_cast<CTarnBasePlug*>(params->inputOrCable));
        } else {
            result = m_pNodeManager->Disconnect(reinterpret_cast<CConnection*>(params->inputOrCable),
                                                static_cast<std::uint32_t>(params->outputOrPair), nullptr);
        }
    } catch (...) {
        m_disconnecting = outer;
        throw;
    }
    if (result != 0) ShowMessage(kMsgDisconnectFailed);
    m_disconnecting = outer;
    if (outer == 0 && m_disconnectUpdateDeferred != 0) {
        m_disconnectUpdateDeferred = 0;
        UpdateJobDisconnect();
    }
    SetModified();
}

void CRoutaMainWind::WCDisconnect(SWCDisconnectParam* params) {
    if (m_pNodeManager == nullptr || params == nullptr) return;
    if (m_pNodeManager->WClkDisconnect(params->output, params->input) != 0) ShowMessage(kMsgDisconnectFailed);
    SetModified();
}

void CRoutaMainWind::SetWordClockMaster(SSetWordClockMasterParam* params) {
    if (m_pNodeManager == nullptr || params == nullptr) return;
    auto* node = dynamic_cast<CTarnAudioNode*>(Resolve(params->node));
    if (node == nullptr) return;
    CTarnWClkNode* clock = node->GetWClkNode();
    const bool wasMaster = clock->IsMasterNode() != 0;
    if (wasMaster && params->master == 1) return;
    // A device that cannot run at its would-be master's rate cannot be its slave: it keeps its role and its
    // master's number. The word clock fed to it with the request is refused, naming it.
    if (params->master == 0 && params->reference != nullptr &&
        !CTarnAppMgr::RunsAtRate(*node, params->reference->GetCurrentFs(), true)) {
        return;
    }
    // The cables the change makes wrong are kept aside and handed to job 2 only once the model took the change:
    // a failed change must not cost any cable.
    // A master loses the cables of every word-clock output it has (the computer has one for each device it
    // clocks), a slave the cable into its input.
    std::vector<SWCDisconnectParam> disconnections;
    const std::uint32_t plugs = wasMaster ? clock->GetOutPlugNum() : 1;
    for (std::uint32_t p = 0; p < plugs; ++p) {
        CTarnWClkPlug* plug = wasMaster ? clock->GetWClkOut(p) : WClkIn(node);
        if (plug == nullptr) continue;
        for (std::uint32_t i = plug->GetNumberOfConnection(); i-- > 0;) {
            CTarnWClkPlug* peer = m_pNodeManager->GetWClkBasePlug(plug->GetConnectionPoint(i), wasMaster);
            disconnections.push_back(wasMaster ? SWCDisconnectParam{peer, plug} : SWCDisconnectParam{plug, peer});
        }
    }
    CTarnWClkNode* reference = params->reference != nullptr ? params->reference->GetWClkNode() : nullptr;
    ThrowIfFailed(m_pNodeManager->SetNodeMasterSlave(clock, params->master != 0, reference));
    m_pendingWCDisconnects.insert(m_pendingWCDisconnects.end(), disconnections.begin(), disconnections.end());
    m_pendingMasterSlave.push_back(node);
    MasterSlaveChanged(node);
    SetModified();
    UpdateJobSetWClk();
    UpdateJobConnection();
}

void CRoutaMainWind::SetWordClockMasterSimple(SSetWordClockMasterParam* params) {
    if (m_pNodeManager == nullptr || params == nullptr) return;
    auto* node = dynamic_cast<CTarnAudioNode*>(Resolve(params->node));
    if (node == nullptr) return;
    CTarnWClkNode* reference = params->reference != nullptr ? params->reference->GetWClkNode() : nullptr;
    ThrowIfFailed(m_pNodeManager->SetNodeMasterSlave(node->GetWClkNode(), params->master != 0, reference));
    MasterSlaveChanged(node);
    SetModified();
}

void CRoutaMainWind::CreateWCPlugList(const std::vector<CTarnAudioNode*>& nodes, std::vector<CTarnWClkPlug*>& plugs,
                                      bool inputs) {
    for (CTarnAudioNode* node : nodes) plugs.push_back(inputs ? WClkIn(node) : WClkOut(node));
}

void CRoutaMainWind::WCConnect(SWCConnectionParam* params) {
    if (m_pNodeManager == nullptr || params == nullptr || params->master == nullptr) return;
    for (CTarnAudioNode* slave : params->slaves) {
        CTarnWClkPlug* input = WClkIn(slave);
        if (!HasConnection(input)) continue;
        SWCDisconnectParam record{input, m_pNodeManager->GetWClkBasePlug(input->GetConnectionPoint(0), false)};
        WCDisconnect(&record);
    }
    // A slave that follows the master's rate has the plugs of that rate, which may take connections with them.
    const std::vector<DrawnConnection> before = ConnectionsBeforeEdit();
    SSetWordClockMasterParam master{params->master, 1, nullptr};
    SetWordClockMaster(&master);
    for (CTarnAudioNode* slave : params->slaves) {
        SSetWordClockMasterParam record{slave, 0, params->master};
        SetWordClockMaster(&record);
    }
    // The master's output feeds every slave, each on its own, so a slave that cannot take it is the one named.
    bool connected = false;
    for (CTarnAudioNode* slave : params->slaves) {
        if (FeedWordClock(*m_pNodeManager, m_pAppMgr, params->master, slave) == 0) connected = true;
    }
    if (connected) UpdateJobConnection();
    SetModified();
    TellConnectionsRemoved(before);
}

void CRoutaMainWind::SetOneMaster(SSetOneMasterParam* params) {
    if (m_pNodeManager == nullptr || params == nullptr || params->master == nullptr) return;
    const auto removeSource = [this](CTarnAudioNode* node) {
        CTarnWClkPlug* input = WClkIn(node);
        if (!HasConnection(input)) return true;
        CTarnWClkPlug* output = m_pNodeManager->GetWClkBasePlug(input->GetConnectionPoint(0), false);
        return m_pNodeManager->WClkDisconnect(output, input) == 0;
    };
    if (!removeSource(params->master)) {
        ShowMessage(kMsgDisconnectFailed);
        SetModified();
        return;
    }
    bool allRemoved = true;
    for (CTarnAudioNode* other : params->others) {
        if (!removeSource(other)) allRemoved = false;
    }
    if (!allRemoved) {
        ShowMessage(kMsgDisconnectFailed);
        SetModified();
        return;
    }
    // A slave that follows the master's rate has the plugs of that rate, which may take connections with them.
    const std::vector<DrawnConnection> before = ConnectionsBeforeEdit();
    CTarnWClkNode* masterClock = params->master->GetWClkNode();
    m_pNodeManager->SetNodeMasterSlave(masterClock, true, nullptr);
    // A device whose model cannot follow the master's rate stays out at its own rate, as a rate change leaves
    // it: it is not connected, and one message names every such device with the cause once the panels show the
    // change. Each device that fails to follow otherwise is reported by its name.
    const std::uint32_t rate = params->master->GetCurrentFs();
    std::vector<CTarnBaseNode*> leftOut;
    for (CTarnAudioNode* other : params->others) {
        if (!CTarnAppMgr::RunsAtRate(*other, rate, true)) {
            leftOut.push_back(other);
            continue;
        }
        FeedWordClock(*m_pNodeManager, m_pAppMgr, params->master, other);
    }
    UpdateJobConnection();
    for (CTarnAudioNode* other : params->others) {
        if (!HasConnection(WClkIn(other))) continue;
        m_pNodeManager->SetNodeMasterSlave(other->GetWClkNode(), false, masterClock);
        MasterSlaveChanged(other);
    }
    UpdateJobConnection();
    SetModified();
    if (!leftOut.empty()) CTarnAppMgr::ReportWithNodeNames(patchbay_messages::kRateUnsupported, leftOut, kModelNote);
    TellConnectionsRemoved(before);
}

void CRoutaMainWind::DisposeNode(SDisposeNodeParam* params) {
    if (m_pNodeManager == nullptr || params == nullptr) return;
    ThrowIfFailed(m_pNodeManager->DisposeNode(Resolve(params->node)));
    Reload();
    SetModified();
    RefreshContents();
}

void CRoutaMainWind::ReplaceNode(SReplaceNodeParam* params) {
    if (m_pNodeManager == nullptr || params == nullptr) return;
    CTarnBaseNode* replacement = Resolve(params->replacement);
    CTarnBaseNode* replaced = Resolve(params->replaced);
    int result = 0;
    {
        const CWaitCursor busy;
        ShowProgressBarWindow(kReplaceSteps);
        try {
            result = m_pNodeManager->ReplaceNode(replacement, replaced);
        } catch (...) {
            HideProgressBarWindow();
            throw;
        }
        HideProgressBarWindow();
    }
    ThrowIfFailed(result);
    SetModified();
    RefreshContents();
}

void CRoutaMainWind::MoveNode(SMoveNodeParam* params) {
    if (m_pNodeManager == nullptr || params == nullptr) return;
    ThrowIfFailed(m_pNodeManager->MoveNode(Resolve(params->node), params->area, params->slot));
    SetModified();
    RefreshContents();
}

void CRoutaMainWind::IdentifyNode(SIdentifyNodeParam* params) {
    if (m_pNodeManager == nullptr || params == nullptr) return;
    CTarnBaseNode* node = Resolve(params->node);
    if (node == nullptr) return;
    const CTarnNodeList* device = node->GetOwner();
    if (device != nullptr && device->GetElementType() == kThisComputer) {
        // This computer has no LED: the window beeps until identification is switched off.
        SetIdentifyBeep(params->on != 0);
        return;
    }
    ThrowIfFailed(static_cast<long>(m_pNodeManager->SetNodeLed(node, params->on != 0)));
}

void CRoutaMainWind::DispNodeError(CTarnBaseNode* node) {
    if (node == nullptr) return;
    // An adapter answers for its device only through its own type.
    auto* adapter = dynamic_cast<CNodeAdapter*>(node);
    const std::uint32_t errors = adapter != nullptr ? adapter->IsErrorNode() : node->IsErrorNode();
    // Each alert names the device, as every alert about one does.
    CTarnBaseNode* device = adapter != nullptr && adapter->GetAudioNode() != nullptr ? adapter->GetAudioNode() : node;
    for (short bit = 0; bit < 4; ++bit) {
        if ((errors & (1u << bit)) != 0) {
            CTarnAppMgr::ReportWithNodeName(static_cast<short>(kMsgNodeErrorBit0 + bit), device, kNote);
        }
    }
}

bool CRoutaMainWind::CheckSameNode(CTarnBaseNode* node, std::vector<CTarnBaseNode*> nodes) {
    return std::find(nodes.begin(), nodes.end(), node) == nodes.end();
}
