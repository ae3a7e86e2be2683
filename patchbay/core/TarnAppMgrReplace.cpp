// Replacing a node by another (the user's drag-replace): the replacement takes the old node's rate, channels,
// plugs, computer marker and clock role, and the connections that named the old node are made again to it.
#include <algorithm>
#include <type_traits>
#include <vector>

#include "TarnAppMgr.h"
#include "TarnConnectionLookup.h"

using namespace tarn_connections;

namespace {

constexpr long kErrorCheckDelayMs = 3000;

std::uint32_t OutputChannels(const CTarnBaseNode* node) {
    return node != nullptr && node->GetOwner() != nullptr ? node->GetOwner()->GetMaxIsochCHs(false) : 0;
}

// dst's output channels become src's, as far as both nodes have them.
void CopyOutputChannels(const CTarnBaseNode& src, CTarnBaseNode& dst) {
    const std::uint32_t n = std::min(OutputChannels(&src), OutputChannels(&dst));
    for (std::uint32_t i = 0; i < n; ++i) dst.SetIsochCH(false, i, src.GetIsochCH(false, i));
}

template <typename Kind>
void CopyNicknames(const typename Kind::Node& from, typename Kind::Node& to) {
    for (bool input : {true, false}) {
        const std::uint32_t n = std::min(Kind::Count(from, input), Kind::Count(to, input));
        for (std::uint32_t k = 0; k < n; ++k) {
            const auto* source = Kind::PlugOf(from, input, k);
            auto* target = Kind::PlugOf(to, input, k);
            if (source == nullptr || target == nullptr || source->GetNickname() == nullptr ||
                target->GetNickname() == nullptr) {
                continue;
            }
            TarnFormatText(target->GetNickname(), kTarnTextSize, "%.255s", source->GetNickname());
        }
    }
}

void RemoveRecord(CTarnAppMgr& manager, CTarnAudioPlug* out, std::uint64_t guid, std::uint32_t id) {
    manager.UpdateAudioConnectPoint(0, out, guid, id, -1);
}
void RemoveRecord(CTarnAppMgr& manager, CTarnMIDIPlug* out, std::uint64_t guid, std::uint32_t id) {
    manager.UpdateMIDIConnectPoint(0, out, guid, id, -1);
}
void RemoveRecord(CTarnAppMgr& manager, CTarnWClkPlug* out, std::uint64_t guid, std::uint32_t id) {
    manager.UpdateWClkConnectPoint(0, out, guid, id, -1);
}

// Makes the connections of a replacement node again, both ways; afterClock(peer, peerIsSource) follows each
// connect that succeeded.
template <typename Kind, typename ConnectPair, typename AfterClock>
void ConnectAgain(CTarnAppMgr& manager, typename Kind::Node* node, const CTarnBusList* bus, ConnectPair connect,
                  AfterClock afterClock) {
    if (node == nullptr) return;
    const CTarnBaseNode* self = nullptr;
    if constexpr (std::is_same_v<Kind, TarnWClkKind>) self = node->GetOwner();
    else self = node;
    const std::uint64_t replaced = self != nullptr ? self->GetReplacedID() : kTarnUnsetID;
    // Inputs: each record's source, or what replaced it, feeds the input again, and forgets the replaced node.
    for (std::uint32_t i = 0; i < Kind::Count(*node, true); ++i) {
        typename Kind::Plug* in = Kind::PlugOf(*node, true, i);
        for (std::uint32_t r = 0; in != nullptr && r < in->GetNumberOfConnection(); ++r) {
            tag_TarnConnectInfo record = *in->GetConnectionPoint(r);
            typename Kind::Node* peer = PeerNode<Kind>(bus, record);
            typename Kind::Plug* out = peer != nullptr ? PlugWithID<Kind>(*peer, false, record.plugID) : nullptr;
            if (out == nullptr || connect(out, in) != 0) continue;
            if (replaced != kTarnUnsetID) RemoveRecord(manager, out, replaced, in->GetPlugID());
            afterClock(*peer, true);
        }
    }
    // Outputs: each peer recorded as the step begins is fed again; a record that named a replaced node goes, the
    // connect leaves one naming the replacement.
    for (std::uint32_t i = 0; i < Kind::Count(*node, false); ++i) {
        typename Kind::Plug* out = Kind::PlugOf(*node, false, i);
        if (out == nullptr) continue;
        std::vector<tag_TarnConnectInfo> records;
        for (std::uint32_t r = 0; r < out->GetNumberOfConnection(); ++r) records.push_back(*out->GetConnectionPoint(r));
        for (tag_TarnConnectInfo& record : records) {
            const std::uint64_t named = record.Guid();
            typename Kind::Node* peer = PeerNode<Kind>(bus, record);
            typename Kind::Plug* in = peer != nullptr ? PlugWithID<Kind>(*peer, true, record.plugID) : nullptr;
            if (in == nullptr) continue;
            if (record.Guid() != named) RemoveRecord(manager, out, named, record.plugID);
            if (connect(out, in) == 0) afterClock(*peer, false);
        }
    }
}

}  // namespace

int CTarnAppMgr::ResetupAudioNode(CTarnAudioNode* src, CTarnAudioNode* dst) {
    if (src == nullptr || dst == nullptr) return 0;
    // A node that runs at the rate already has nothing to set: the network ran it there, and a rate its model's
    // entry lacks has been said when the node took it.
    const bool slave = dst->GetWClkNode()->IsMasterNode() == 0;
    if (src->GetCurrentFs() != dst->GetCurrentFs() && SetSampleRate(slave, dst, src->GetCurrentFs(), 0, false) != 0) {
        return 1;
    }
    CopyOutputChannels(*src, *dst);
    return 0;
}

int CTarnAppMgr::ResetupMIDINode(CTarnMIDINode* src, CTarnMIDINode* dst) {
    if (src != nullptr && dst != nullptr) CopyOutputChannels(*src, *dst);
    return 0;
}

void CTarnAppMgr::CopyNicknameAudioPlug(const CTarnAudioNode* from, CTarnAudioNode* to) {
    if (from == nullptr || to == nullptr) return;
    CopyNicknames<TarnAudioKind>(*from, *to);
    CopyNicknames<TarnWClkKind>(*from->GetWClkNode(), *to->GetWClkNode());
}

void CTarnAppMgr::CopyNicknameMIDIPlug(const CTarnMIDINode* from, CTarnMIDINode* to) {
    if (from != nullptr && to != nullptr) CopyNicknames<TarnMIDIKind>(*from, *to);
}

int CTarnAppMgr::ReplaceNode(CTarnNodeList* old, CTarnNodeList* replacement) {
    if (old == nullptr || replacement == nullptr || old->GetAudioNode() == nullptr ||
        replacement->GetAudioNode() == nullptr) {
        return 0;
    }
    InitErrStatusParam();
    CTarnAudioNode& oldAudio = *old->GetAudioNode();
    CTarnAudioNode& newAudio = *replacement->GetAudioNode();
    if (const int failed = ResetupAudioNode(&oldAudio, &newAudio); failed != 0) return failed;
    ResetupMIDINode(old->GetMIDINode(), replacement->GetMIDINode());
    CopyAudioPlug(&oldAudio, &newAudio);
    CopyMIDIPlug(old->GetMIDINode(), replacement->GetMIDINode());
    if (replacement->GetPCNode() != nullptr) {
        replacement->SetPCNode(old->GetPCNode() != nullptr ? new CTarnPCNode : nullptr);
        old->SetPCNode(nullptr);
    }
    newAudio.GetWClkNode()->SetWClockNo(oldAudio.GetWClkNode()->GetWClockNo());
    SetWordClockMaster(&newAudio, oldAudio.GetWClkNode()->IsMasterNode() != 0, 0);
    replacement->SetReplaceNode();
    newAudio.SetReplacedID(oldAudio.GetGuid());
    if (replacement->GetMIDINode() != nullptr && old->GetMIDINode() != nullptr) {
        replacement->GetMIDINode()->SetReplacedID(old->GetMIDINode()->GetGuid());
    }
    ReplaceNodeConnection(replacement, 7000);
    m_errCountdown = kErrorCheckDelayMs;
    return 0;
}

void CTarnAppMgr::ReplaceNodeConnection(CTarnNodeList* nodeList, int) {
    const CTarnBusList* bus = nodeList != nullptr ? nodeList->GetOwner() : nullptr;
    if (bus == nullptr) return;
    auto noClock = [](auto&, bool) {};
    // A clock source fed again is master; a clock output's peer fed again follows.
    auto clockRole = [this](CTarnWClkNode& peer, bool peerIsSource) {
        CTarnAudioNode* audio = peer.GetOwner();
        if (audio == nullptr) return;
        if (peerIsSource && peer.IsMasterNode() == 0) SetWordClockMaster(audio, true, audio->GetCurrentFs());
        else if (!peerIsSource && peer.IsMasterNode() != 0) SetWordClockMaster(audio, false, 0);
    };
    for (CTarnNodeList* list = bus->GetRootNode(); list != nullptr; list = list->GetNextNode()) {
        if (!list->IsReplaceNode()) continue;
        CTarnAudioNode* audio = list->GetAudioNode();
        ConnectAgain<TarnWClkKind>(*this, audio != nullptr ? audio->GetWClkNode() : nullptr, bus,
                                   [this](CTarnWClkPlug* out, CTarnWClkPlug* in) { return WClkConnect(out, in); },
                                   clockRole);
        ConnectAgain<TarnAudioKind>(*this, audio, bus,
                                    [this](CTarnAudioPlug* out, CTarnAudioPlug* in) { return AudioConnect(out, in); },
                                    noClock);
        ConnectAgain<TarnMIDIKind>(*this, list->GetMIDINode(), bus,
                                   [this](CTarnMIDIPlug* out, CTarnMIDIPlug* in) { return MIDIConnect(out, in); },
                                   noClock);
    }
}
