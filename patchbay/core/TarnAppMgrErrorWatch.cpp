// Stream bookkeeping of node sides and the error watch the document's timer drives: every 400 ms one side of
// one node list is swept, audio output, audio input, MIDI output, MIDI input, then the next node list.
#include "TarnAppMgr.h"
#include "TarnPlugKinds.h"

namespace {

// Plug k of the side is carried by the k-th sequence met walking the streams; a connected plug clears its
// sequence's status word.
template <typename Kind>
bool SweepSide(typename Kind::Node* node, bool input) {
    if (node == nullptr) return false;
    std::uint32_t k = 0;
    for (std::uint32_t j = 0; j < node->GetNumberOfAvailIsochID(input); ++j) {
        const std::uint32_t id = node->GetIsochID(input, j);
        const std::uint32_t sequences = node->GetNumberOfSeq(input, id);
        if (sequences == ~0u) continue;  // no table for this stream
        // A stream has 32 status words; sequences past them only move the plug count on.
        const std::uint32_t watched = sequences < kTarnSeqStatusWords ? sequences : kTarnSeqStatusWords;
        for (std::uint32_t s = 0; s < watched; ++s, ++k) {
            const typename Kind::Plug* plug = Kind::PlugOf(*node, input, k);
            if (plug != nullptr && plug->GetNumberOfConnection() > 0) node->SetSeqStatus(input, id, s, 0);
        }
        k += sequences - watched;
    }
    return node->SetSeqStatusAll(input, 0);
}

}  // namespace

void CTarnAppMgr::MemAllocIsochBuf(bool input, CTarnBaseNode* node) {
    if (node == nullptr || node->GetOwner() == nullptr) return;
    const std::uint32_t n = node->GetOwner()->GetMaxIsochCHs(input);
    TarnStreamSide& side = node->StreamSide(input);
    side.numSeq.Allocate(n);
    side.maxSeq.Allocate(n);
    side.maxSubSeq.Allocate(n);
    side.channel.Allocate(n);
    side.seqStatus.Allocate(n * kTarnSeqStatusWords);
}

bool CTarnAppMgr::GetAudioSeqStatus(CTarnAudioNode* node, bool input, std::uint32_t) {
    return SweepSide<TarnAudioKind>(node, input);
}

bool CTarnAppMgr::GetMIDISeqStatus(CTarnMIDINode* node, bool input, std::uint32_t) {
    return SweepSide<TarnMIDIKind>(node, input);
}

bool CTarnAppMgr::CheckError(long elapsedMs) {
    if (m_errCountdown < 1) return false;
    m_errCountdown -= elapsedMs;
    if (m_errCountdown > 0) return false;
    const bool changed = CheckError();
    m_errCountdown = 400;
    return changed;
}

bool CTarnAppMgr::CheckError() {
    CTarnInterfaceList* interfaceList = GetInterfaceList(m_errInterface);
    CTarnBusList* bus = interfaceList != nullptr ? interfaceList->GetBusList(m_errBus) : nullptr;
    if (bus == nullptr) {
        ++m_errState;
        return false;
    }
    bool result = false;
    if (m_errNode == nullptr) m_errNode = bus->GetRootNode();
    if (m_errNode != nullptr) {
        if (m_errNodePos >= bus->GetNumberOfDevice()) m_errNodePos = 0;
        const bool input = (m_errState & 1) != 0;
        if ((m_errState & 2) == 0) {
            CTarnAudioNode* audio = m_errNode->GetAudioNode();
            result = GetAudioSeqStatus(audio, input, audio ? audio->GetWClkNode()->IsMasterNode() : 0);
        } else {
            result = GetMIDISeqStatus(m_errNode->GetMIDINode(), input, 0);
        }
        if (m_errState % 4 != 3) {
            ++m_errState;
            return result;
        }
        m_errNode = m_errNode->GetNextNode();
        if (m_errNode != nullptr) {
            ++m_errState;
            return result;
        }
    }
    // End of the bus's chain: on to the next bus, or the next interface.
    if (++m_errBus < interfaceList->GetNumberOfBuses()) return result;
    m_errBus = 0;
    if (++m_errInterface >= m_interfaceCount) m_errInterface = 0;
    m_errState = 0;
    return result;
}

int CTarnAppMgr::SetOutMaxSpeed(CTarnBaseNode* node, std::uint32_t, std::uint32_t speed) {
    if (node == nullptr || node->GetOutputSpeed() == m_busSpeed) return 0;
    for (std::uint32_t j = 0; j < node->GetNumberOfAvailIsochID(false); ++j) node->SetOutputSpeed(speed);
    return 0;
}

// The computer's own node first: other devices are aligned only after it had to be.
int CTarnAppMgr::SetOutSpeedAll(std::uint32_t count, CTarnInterfaceList* interfaces, CProgressCtrl*, bool) {
    int result = 0;
    for (std::uint32_t i = 0; interfaces != nullptr && i < count; ++i) {
        CTarnInterfaceList& interfaceList = interfaces[i];
        bool secondPhase = false;
        for (std::uint32_t b = 0; b < interfaceList.GetNumberOfBuses(); ++b) {
            CTarnBusList* bus = interfaceList.GetBusList(b);
            CTarnNodeList* list = bus != nullptr ? bus->GetRootNode() : nullptr;
            while (list != nullptr) {
                bool computerSet = false;
                for (CTarnBaseNode* node : {static_cast<CTarnBaseNode*>(list->GetAudioNode()),
                                            static_cast<CTarnBaseNode*>(list->GetMIDINode())}) {
                    if (node == nullptr || node->GetOutputSpeed() == m_busSpeed) continue;
                    const bool local = IsLocalDevice(node) != 0;
                    if (!secondPhase) {
                        if (!local) break;
                        result = SetOutMaxSpeed(node, i, m_busSpeed);
                        computerSet = true;
                    } else if (!local) {
                        result = SetOutMaxSpeed(node, i, m_busSpeed);
                    }
                }
                if (computerSet && !secondPhase) {
                    secondPhase = true;
                    list = bus->GetRootNode();
                } else {
                    list = list->GetNextNode();
                }
            }
        }
    }
    return result;
}
