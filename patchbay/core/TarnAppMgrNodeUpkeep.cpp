// Small per-node maintenance while node information is read: text buffers, the word-clock master state read
// again, and the passes that keep no state of their own (disabled nodes, reopening, resource information).
#include "TarnAppMgr.h"

namespace {

// Gives the holder a zeroed 256-byte buffer for the text when it has none.
template <typename Holder, typename Get, typename Set>
void EnsureText(Holder& holder, Get get, Set set) {
    if ((holder.*get)() == nullptr) (holder.*set)(DupXMLstr(nullptr));
}

}  // namespace

void CTarnAppMgr::MemAllocNodeParams(CTarnBaseNode* node) {
    if (node == nullptr) return;
    // The nickname and module name are the owner's; a node without one has nowhere to keep them.
    if (CTarnNodeList* owner = node->GetOwner()) {
        EnsureText(*owner, &CTarnNodeList::GetNickname, &CTarnNodeList::SetNickname);
        EnsureText(*owner, &CTarnNodeList::GetModuleName, &CTarnNodeList::SetModuleName);
    }
    EnsureText(*node, &CTarnBaseNode::GetVendorName, &CTarnBaseNode::SetVendorName);
    EnsureText(*node, &CTarnBaseNode::GetNodeName, &CTarnBaseNode::SetNodeName);
    EnsureText(*node, &CTarnBaseNode::GetVersion, &CTarnBaseNode::SetVersion);
}

void CTarnAppMgr::UpdateAudioNodeInfo(CTarnAudioNode* node) {
    if (node == nullptr) return;
    std::uint32_t master = 0;
    IsWordClockMaster(node, &master);
    CTarnWClkNode* clock = node->GetWClkNode();
    if ((master != 0) == (clock->IsMasterNode() != 0)) return;
    if (master == 0) {
        clock->SetMaster(false);
    } else if (IsLocalDevice(node) != 0) {
        clock->SetMaster(true);
    } else {
        // Another device becomes master through a request, which keeps the rate it has.
        ReqWordClockMaster(node, 1, true, 0);
    }
}

// Nodes keep no disabled state, so marking the ones at another speed changes nothing.
void CTarnAppMgr::SetDisableNode(std::uint32_t count, CTarnInterfaceList* interfaces, std::uint32_t speed) {
    for (std::uint32_t i = 0; interfaces != nullptr && i < count; ++i) {
        for (std::uint32_t b = 0; b < interfaces[i].GetNumberOfBuses(); ++b) {
            CTarnBusList* bus = interfaces[i].GetBusList(b);
            for (CTarnNodeList* list = bus != nullptr ? bus->GetRootNode() : nullptr; list != nullptr;
                 list = list->GetNextNode()) {
                for (CTarnBaseNode* node : {static_cast<CTarnBaseNode*>(list->GetAudioNode()),
                                            static_cast<CTarnBaseNode*>(list->GetMIDINode())}) {
                    if (node != nullptr && node->GetOutputSpeed() != speed) node->SetDisable(true);
                }
            }
        }
    }
}

// The nodes the word clock feeds are looked up; reopening them is the enabler's business on Apply.
int CTarnAppMgr::ReopenAllNodes(CTarnAudioNode* node, std::uint32_t, bool) {
    CTarnNodeList* owner = node != nullptr ? node->GetOwner() : nullptr;
    const CTarnBusList* bus = owner != nullptr ? owner->GetOwner() : nullptr;
    if (bus == nullptr) return 0;
    const CTarnWClkNode& clock = *node->GetWClkNode();
    for (std::uint32_t i = 0; i < clock.GetOutPlugNum(); ++i) {
        const CTarnWClkPlug* plug = clock.GetWClkOut(i);
        for (std::uint32_t r = 0; plug != nullptr && r < plug->GetNumberOfConnection(); ++r) {
            (void)SearchAudioNode(bus, plug->GetConnectionPoint(r)->Guid());
        }
    }
    return 0;
}

// The bandwidth list reads the buses itself; this only counts them.
int CTarnAppMgr::GetResourceInfo() {
    std::uint32_t buses = 0;
    for (std::uint32_t i = 0; i < m_interfaceCount; ++i) {
        if (const CTarnInterfaceList* interfaceList = GetInterfaceList(i)) buses += interfaceList->GetNumberOfBuses();
    }
    (void)buses;
    return 0;
}
