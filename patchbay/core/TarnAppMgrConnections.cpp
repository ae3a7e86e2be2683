// Connections in the model: audio, MIDI and word-clock connections kept as records on both plugs (one source per
// input, any number of peers per output), their removal, and re-making them from the records after the model
// was rebuilt. Nothing here reaches the devices; the document applies the model.
#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "TarnAppMgr.h"
#include "TarnCommandTarget.h"
#include "TarnMessageBox.h"
#include "TarnMessageNumbers.h"
#include "TarnModelWalk.h"
#include "TarnConnectionLookup.h"
#include "TarnPlugKinds.h"

namespace {

using namespace tarn_connections;

// The job that tells the main window a connection went.
constexpr std::uint32_t kConnectionsChangedJob = 1;
constexpr std::uint32_t kInputSide = 1;
constexpr std::uint32_t kOutputSide = 0;
constexpr std::int32_t kAdd = 1;
constexpr std::int32_t kRemove = -1;
// The style of the alert of a device that cannot run at a rate.
constexpr std::uint16_t kNoteStyle = 64;
// What a word-clock connection answers when its slave cannot run at its master's rate.
constexpr int kRateRefused = 1;

void NotifyConnectionsChanged() {
    TarnJobRecord job{kConnectionsChangedJob, 0};
    TarnSendToTarget(kTarnJobCommand, &job);
}

// The audio node a plug belongs to, whatever its kind.
const CTarnBaseNode* NodeOf(const CTarnAudioPlug& plug) { return plug.GetOwner(); }
const CTarnBaseNode* NodeOf(const CTarnMIDIPlug& plug) { return plug.GetOwner(); }
const CTarnBaseNode* NodeOf(const CTarnWClkPlug& plug) {
    return plug.GetOwner() != nullptr ? plug.GetOwner()->GetOwner() : nullptr;
}

template <typename Plug>
std::uint64_t GuidOf(const Plug& plug) {
    const CTarnBaseNode* node = NodeOf(plug);
    return node != nullptr ? node->GetGuid() : kTarnUnsetID;
}

template <typename Plug>
const CTarnBusList* BusOf(const Plug& plug) {
    const CTarnBaseNode* node = NodeOf(plug);
    const CTarnNodeList* list = node != nullptr ? node->GetOwner() : nullptr;
    return list != nullptr ? list->GetOwner() : nullptr;
}

using RecordKey = std::pair<std::uint64_t, std::uint32_t>;

// Replaces the plug's records by the list, GUID and plug ID only; the UUID texts stay empty until the record
// sync fills them.
void StoreRecords(CTarnPlugCommon& plug, const std::vector<RecordKey>& keys) {
    plug.SetConnectionPoint(nullptr);
    plug.SetNumberOfConnection(static_cast<std::uint32_t>(keys.size()));
    if (keys.empty()) return;
    auto* records = new tag_TarnConnectInfo[keys.size()];
    for (std::size_t i = 0; i < keys.size(); ++i) {
        records[i].SetGuid(keys[i].first);
        records[i].plugID = keys[i].second;
    }
    plug.SetConnectionPoint(records);
}

std::vector<RecordKey> RecordsOf(const CTarnPlugCommon& plug) {
    std::vector<RecordKey> keys;
    for (std::uint32_t r = 0; r < plug.GetNumberOfConnection(); ++r) {
        if (const tag_TarnConnectInfo* record = plug.GetConnectionPoint(r)) keys.emplace_back(record->Guid(), record->plugID);
    }
    return keys;
}

// An input keeps one source; an output keeps each peer once, the one connected last at the end.
int UpdateRecords(std::uint32_t side, CTarnPlugCommon* plug, std::uint64_t peerGuid, std::uint32_t peerPlugId,
                  std::int32_t add) {
    if (plug == nullptr) return 0;
    std::vector<RecordKey> keys;
    if (side != kInputSide) {
        for (const RecordKey& key : RecordsOf(*plug)) {
            if (key != RecordKey{peerGuid, peerPlugId}) keys.push_back(key);
        }
    }
    if (add == kAdd) keys.emplace_back(peerGuid, peerPlugId);
    StoreRecords(*plug, keys);
    return 0;
}

// Every kind code of the manager is the void kind, so a plug's single record counts as no connection.
int NormaliseRecords(CTarnPlugCommon* plug) {
    if (plug == nullptr) return 0;
    std::vector<RecordKey> keys = RecordsOf(*plug);
    if (keys.size() == 1) keys.clear();
    StoreRecords(*plug, keys);
    return 0;
}

const CTarnBusList* BusOfNode(const CTarnBaseNode* node) {
    const CTarnNodeList* list = node != nullptr ? node->GetOwner() : nullptr;
    return list != nullptr ? list->GetOwner() : nullptr;
}

tag_TarnConnectInfo RecordFor(const RecordKey& key) {
    tag_TarnConnectInfo record;
    record.SetGuid(key.first);
    record.plugID = key.second;
    return record;
}

// A new source replaces the input's record; the old source forgets the input as well, so that no cable is left
// drawn or saved from it.
template <typename Kind>
int Connect(typename Kind::Plug* out, typename Kind::Plug* in) {
    if (out == nullptr || in == nullptr) return 0;
    const RecordKey source{GuidOf(*out), out->GetPlugID()};
    const RecordKey input{GuidOf(*in), in->GetPlugID()};
    if (const tag_TarnConnectInfo* previous = in->GetConnectionPoint(0)) {
        const tag_TarnConnectInfo old = *previous;
        if (RecordKey{old.Guid(), old.plugID} != source) {
            UpdateRecords(kOutputSide, SearchConnect<Kind>(false, &old, BusOf(*in)), input.first, input.second, kRemove);
        }
    }
    if (UpdateRecords(kInputSide, in, source.first, source.second, kAdd) != 0) return CTarnAppMgr::kRecordNotStored;
    if (UpdateRecords(kOutputSide, out, input.first, input.second, kAdd) != 0) return CTarnAppMgr::kRecordNotStored;
    return 0;
}

template <typename Plug>
int Disconnect(Plug* out, Plug* in, bool bothSides, bool notify) {
    if (in != nullptr) UpdateRecords(kInputSide, in, 0, 0, kRemove);
    if (bothSides && out != nullptr && in != nullptr) UpdateRecords(kOutputSide, out, GuidOf(*in), in->GetPlugID(), kRemove);
    if (notify) NotifyConnectionsChanged();
    return 0;
}

// Disconnects every peer an output records (as the step begins), then leaves the output without records.
template <typename Kind, typename DisconnectPeer>
void DisconnectOutputs(typename Kind::Node& node, const CTarnBusList* bus, DisconnectPeer disconnect) {
    for (std::uint32_t i = 0; i < Kind::Count(node, false); ++i) {
        typename Kind::Plug* out = Kind::PlugOf(node, false, i);
        if (out == nullptr) continue;
        for (const RecordKey& key : RecordsOf(*out)) {
            const tag_TarnConnectInfo record = RecordFor(key);
            if (typename Kind::Plug* in = SearchConnect<Kind>(true, &record, bus)) disconnect(out, in);
        }
        NormaliseRecords(out);
        StoreRecords(*out, {});
    }
}

// Both ends of every connection of the node go, outputs first, then inputs.
template <typename Kind, typename DisconnectPair>
void DisconnectBothSides(typename Kind::Node& node, const CTarnBusList* bus, DisconnectPair disconnect) {
    for (bool input : {false, true}) {
        for (std::uint32_t i = 0; i < Kind::Count(node, input); ++i) {
            typename Kind::Plug* plug = Kind::PlugOf(node, input, i);
            if (plug == nullptr) continue;
            for (const RecordKey& key : RecordsOf(*plug)) {
                const tag_TarnConnectInfo record = RecordFor(key);
                typename Kind::Plug* peer = SearchConnect<Kind>(!input, &record, bus);
                if (peer == nullptr) continue;
                if (input) disconnect(peer, plug);
                else disconnect(plug, peer);
            }
            StoreRecords(*plug, {});
        }
    }
}

// Re-makes the connection of every record on the node's inputs from the source it names. A source that is gone
// may have been replaced: the record then follows the replacement. Answers the failure bits of the kind.
template <typename Kind, typename ConnectPair>
std::uint32_t ReconnectInputs(typename Kind::Node* node, const CTarnBusList* bus, bool followReplaced,
                              std::uint32_t storeBit, std::uint32_t otherBit, ConnectPair connect) {
    std::uint32_t failures = 0;
    for (std::uint32_t i = 0; node != nullptr && i < Kind::Count(*node, true); ++i) {
        typename Kind::Plug* in = Kind::PlugOf(*node, true, i);
        for (std::uint32_t r = 0; in != nullptr && r < in->GetNumberOfConnection(); ++r) {
            tag_TarnConnectInfo* record = in->GetConnectionPoint(r);
            typename Kind::Plug* out = SearchConnect<Kind>(false, record, bus);
            if (out == nullptr && followReplaced) {
                if (typename Kind::Node* replacement = NodeOfKind<Kind>(bus, record->Guid(), true)) {
                    record->SetGuid(GuidOfNode<Kind>(*replacement));
                    out = PlugWithID<Kind>(*replacement, false, record->plugID);
                }
            }
            if (out == nullptr) continue;
            const int result = connect(out, in);
            if (result == CTarnAppMgr::kRecordNotStored) failures |= storeBit;
            else if (result != 0) failures |= otherBit;
        }
    }
    return failures;
}

}  // namespace

int CTarnAppMgr::UpdateAudioConnectPoint(std::uint32_t side, CTarnAudioPlug* plug, std::uint64_t peerGuid,
                                         std::uint32_t peerPlugId, std::int32_t add) {
    return UpdateRecords(side, plug, peerGuid, peerPlugId, add);
}
int CTarnAppMgr::UpdateMIDIConnectPoint(std::uint32_t side, CTarnMIDIPlug* plug, std::uint64_t peerGuid,
                                        std::uint32_t peerPlugId, std::int32_t add) {
    return UpdateRecords(side, plug, peerGuid, peerPlugId, add);
}
int CTarnAppMgr::UpdateWClkConnectPoint(std::uint32_t side, CTarnWClkPlug* plug, std::uint64_t peerGuid,
                                        std::uint32_t peerPlugId, std::int32_t add) {
    return UpdateRecords(side, plug, peerGuid, peerPlugId, add);
}
int CTarnAppMgr::UpdateAudioConnectPoint(std::uint32_t, CTarnAudioPlug* plug) { return NormaliseRecords(plug); }
int CTarnAppMgr::UpdateMIDIConnectPoint(std::uint32_t, CTarnMIDIPlug* plug) { return NormaliseRecords(plug); }
int CTarnAppMgr::UpdateWClkConnectPoint(std::uint32_t, CTarnWClkPlug* plug) { return NormaliseRecords(plug); }

int CTarnAppMgr::AudioConnect(CTarnAudioPlug* out, CTarnAudioPlug* in) { return Connect<TarnAudioKind>(out, in); }
int CTarnAppMgr::MIDIConnect(CTarnMIDIPlug* out, CTarnMIDIPlug* in) { return Connect<TarnMIDIKind>(out, in); }

int CTarnAppMgr::AudioDisconnect(CTarnAudioPlug* out, CTarnAudioPlug* in, bool bothSides, bool notify) {
    return Disconnect(out, in, bothSides, notify);
}
int CTarnAppMgr::MIDIDisconnect(CTarnMIDIPlug* out, CTarnMIDIPlug* in, bool bothSides, bool notify) {
    return Disconnect(out, in, bothSides, notify);
}

int CTarnAppMgr::WClkConnect(CTarnWClkPlug* out, CTarnWClkPlug* in) {
    if (out == nullptr || in == nullptr || out->GetOwner() == nullptr || in->GetOwner() == nullptr) return 0;
    CTarnAudioNode* master = out->GetOwner()->GetOwner();
    CTarnAudioNode* slave = in->GetOwner()->GetOwner();
    if (master == nullptr || slave == nullptr) return 0;
    const std::uint32_t rate = master->GetCurrentFs();
    if (const int failed = SetSampleRate(true, slave, rate, 0, false); failed != 0) {
        WClkDisconnect(out, in, true);
        return failed;
    }
    slave->SetCurrentFs(rate);
    // The slave shows the plugs its model has at the new rate. Without a table entry the counts it has stay.
    SNodePropatyListParam model;
    model.audioIn = slave->GetInPlugNum();
    model.audioOut = slave->GetOutPlugNum();
    GetPropatylistDeviceData(slave->GetOwner(), &model);
    const char* modelID = slave->GetOwner() != nullptr ? slave->GetOwner()->GetModelID() : nullptr;
    const bool tableDecides = modelID != nullptr && (std::strstr(modelID, "1048585") != nullptr ||
                                                     std::strstr(modelID, "1048591") != nullptr);
    const std::uint32_t outputs = tableDecides ? model.audioOut : std::min(slave->GetOutPlugNum(), model.audioOut);
    slave->SetMaxOutPlugNum(model.audioOut);
    GetAudioPlugInfo(slave, slave->GetGuid(), 0, true, model.audioIn, 1);
    GetAudioPlugInfo(slave, 0, 0, false, outputs, 1);
    if (UpdateRecords(kInputSide, in, master->GetGuid(), out->GetPlugID(), kAdd) != 0) return kRecordNotStored;
    if (UpdateRecords(kOutputSide, out, slave->GetGuid(), in->GetPlugID(), kAdd) != 0) return kRecordNotStored;
    return 0;
}

int CTarnAppMgr::WClkDisconnect(CTarnWClkPlug* out, CTarnWClkPlug* in, bool bothSides) {
    int result = 0;
    if (in != nullptr) {
        result = UpdateRecords(kInputSide, in, 0, 0, kRemove);
        if (out != nullptr && bothSides) {
            result = UpdateRecords(kOutputSide, out, GuidOf(*in), in->GetPlugID(), kRemove);
            if (result == 0 && in->GetOwner() != nullptr) UpdateAudioNodeInfo(in->GetOwner()->GetOwner());
        }
    }
    NotifyConnectionsChanged();
    return result;
}

int CTarnAppMgr::AudioDisconnectAll(CTarnAudioNode* node, bool, bool, bool outputsToo) {
    if (node == nullptr) return 0;
    const int result = DisconnectDanglingPlugAll();
    if (!outputsToo) return result;
    DisconnectOutputs<TarnAudioKind>(*node, BusOfNode(node), [this](CTarnAudioPlug* out, CTarnAudioPlug* in) {
        if (in != nullptr) AudioDisconnect(out, in, true, false);
    });
    return result;
}

int CTarnAppMgr::MIDIDisconnectAll(CTarnMIDINode* node, bool, bool outputsToo) {
    if (node == nullptr) return 0;
    const int result = DisconnectDanglingPlugAll();
    if (!outputsToo) return result;
    DisconnectOutputs<TarnMIDIKind>(*node, BusOfNode(node), [this](CTarnMIDIPlug* out, CTarnMIDIPlug* in) {
        if (in != nullptr) MIDIDisconnect(out, in, true, false);
    });
    return result;
}

int CTarnAppMgr::WClkDisconnectAll(CTarnAudioNode* node, bool outputsToo) {
    if (node == nullptr) return 0;
    const int result = DisconnectDanglingPlugAll();
    if (!outputsToo) return result;
    DisconnectOutputs<TarnWClkKind>(*node->GetWClkNode(), BusOfNode(node),
                                    [this](CTarnWClkPlug* out, CTarnWClkPlug* in) {
                                        if (in != nullptr) WClkDisconnect(out, in, true);
                                    });
    return result;
}

int CTarnAppMgr::AudioDisconnectAll2(CTarnAudioNode* node) {
    if (node == nullptr) return 0;
    DisconnectBothSides<TarnAudioKind>(*node, BusOfNode(node), [this](CTarnAudioPlug* out, CTarnAudioPlug* in) {
        AudioDisconnect(out, in, true, true);
    });
    return 0;
}

int CTarnAppMgr::MIDIDisconnectAll2(CTarnMIDINode* node) {
    if (node == nullptr) return 0;
    DisconnectBothSides<TarnMIDIKind>(*node, BusOfNode(node), [this](CTarnMIDIPlug* out, CTarnMIDIPlug* in) {
        MIDIDisconnect(out, in, true, true);
    });
    return 0;
}

int CTarnAppMgr::WClkDisconnectAll2(CTarnAudioNode* node) {
    if (node == nullptr) return 0;
    DisconnectBothSides<TarnWClkKind>(*node->GetWClkNode(), BusOfNode(node),
                                      [this](CTarnWClkPlug* out, CTarnWClkPlug* in) { WClkDisconnect(out, in, true); });
    return 0;
}

void CTarnAppMgr::DisconnectAllNodes(bool a, bool outputsToo, int) {
    TarnVisitBuses(*this, [&](CTarnInterfaceList&, CTarnBusList& bus) {
        for (CTarnNodeList* list = bus.GetRootNode(); list != nullptr; list = list->GetNextNode()) {
            AudioDisconnectAll(list->GetAudioNode(), true, a, outputsToo);
            WClkDisconnectAll(list->GetAudioNode(), outputsToo);
            MIDIDisconnectAll(list->GetMIDINode(), false, outputsToo);
        }
        return false;
    });
}

void CTarnAppMgr::DisconnectAllNodes2() {
    TarnVisitBuses(*this, [&](CTarnInterfaceList&, CTarnBusList& bus) {
        for (CTarnNodeList* list = bus.GetRootNode(); list != nullptr; list = list->GetNextNode()) {
            AudioDisconnectAll2(list->GetAudioNode());
            WClkDisconnectAll2(list->GetAudioNode());
            MIDIDisconnectAll2(list->GetMIDINode());
        }
        return false;
    });
}


std::uint32_t CTarnAppMgr::ConnectAllNodes(int, bool followReplaced, bool passRate) {
    // Failure bits: low bits for a failed connect, high bits for a record that could not be stored.
    constexpr std::uint32_t kAudioFailed = 1, kClockFailed = 2, kMIDIFailed = 4;
    constexpr std::uint32_t kAudioNotStored = 16, kClockNotStored = 32, kMIDINotStored = 64;
    std::uint32_t failures = 0;
    // The slaves that cannot run at their master's rate lose their word clock and stay at their own rate; they are
    // named together, once, rather than in an alert each.
    std::vector<CTarnBaseNode*> leftOut;
    const auto connectClock = [this, &leftOut](CTarnWClkPlug* out, CTarnWClkPlug* in) {
        CTarnAudioNode* master = out->GetOwner() != nullptr ? out->GetOwner()->GetOwner() : nullptr;
        CTarnAudioNode* slave = in->GetOwner() != nullptr ? in->GetOwner()->GetOwner() : nullptr;
        if (master != nullptr && slave != nullptr && !RunsAtRate(*slave, master->GetCurrentFs(), true) &&
            !IsStreamDriver(slave->GetGuid())) {
            WClkDisconnect(out, in, true);
            leftOut.push_back(slave);
            return kRateRefused;
        }
        return WClkConnect(out, in);
    };
    TarnVisitBuses(*this, [&](CTarnInterfaceList&, CTarnBusList& bus) {
        if (bus.GetLocalDevice() == nullptr) return false;
        for (CTarnNodeList* list = bus.GetRootNode(); list != nullptr; list = list->GetNextNode()) {
            CTarnAudioNode* audio = list->GetAudioNode();
            if (audio != nullptr && !(list->IsReplaceNode() && followReplaced)) {
                const bool master = audio->GetWClkNode()->IsMasterNode() != 0;
                SetWordClockMaster(audio, master, (passRate && master) ? audio->GetCurrentFs() : 0);
            }
            failures |= ReconnectInputs<TarnWClkKind>(
                audio != nullptr ? audio->GetWClkNode() : nullptr, &bus, followReplaced, kClockNotStored, kClockFailed,
                connectClock);
            failures |= ReconnectInputs<TarnAudioKind>(
                audio, &bus, followReplaced, kAudioNotStored, kAudioFailed,
                [this](CTarnAudioPlug* out, CTarnAudioPlug* in) { return AudioConnect(out, in); });
            failures |= ReconnectInputs<TarnMIDIKind>(
                list->GetMIDINode(), &bus, followReplaced, kMIDINotStored, kMIDIFailed,
                [this](CTarnMIDIPlug* out, CTarnMIDIPlug* in) { return MIDIConnect(out, in); });
        }
        if (followReplaced) {
            for (CTarnNodeList* list = bus.GetRootNode(); list != nullptr; list = list->GetNextNode()) {
                list->ResetReplaceNode();
                if (list->GetAudioNode() != nullptr) list->GetAudioNode()->SetReplacedID(kTarnUnsetID);
                if (list->GetMIDINode() != nullptr) list->GetMIDINode()->SetReplacedID(kTarnUnsetID);
            }
        }
        return false;
    });
    // Reported once, after every bus, in this order. A word-clock connection fails only where its slave cannot run
    // at its master's rate, which the one rate message says, naming each such device: no second alert for it.
    if (!leftOut.empty()) ReportWithNodeNames(patchbay_messages::kRateUnsupported, leftOut, kNoteStyle);
    constexpr std::pair<std::uint32_t, short> kMessages[] = {{kAudioFailed, 30},    {kMIDIFailed, 31},
                                                             {kAudioNotStored, 49}, {kClockNotStored, 50},
                                                             {kMIDINotStored, 31}};
    for (const auto& [bit, message] : kMessages) {
        if ((failures & bit) != 0) AfxMessageBox(message, 64, 0);
    }
    return failures;
}
