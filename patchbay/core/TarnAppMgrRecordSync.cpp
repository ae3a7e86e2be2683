// Connection records in two forms: inside the model a record names its peer by node GUID and plug ID, in
// configuration files by transporter UUID and the plug's unique UUID. Reading a file fills the first from the
// second, writing one the second from the first. Only the first interface is synchronised.
#include <cstring>

#include "TarnAppMgr.h"
#include "TarnPlugKinds.h"

namespace {

bool IsSet(const char* text) { return text != nullptr && *text != '\0'; }

template <typename Kind>
void SyncFromUUID(bool peerIsInput, tag_TarnConnectInfo* record, const CTarnBusList* bus) {
    if (record == nullptr || bus == nullptr) return;
    TarnVisitPlugs<Kind>(bus->GetRootNode(), peerIsInput, [&](const CTarnNodeList& list, auto&, auto& plug) {
        if (!IsSet(plug.GetUniqueUUID()) || std::strcmp(plug.GetUniqueUUID(), record->plugUniqueUUID) != 0) {
            return false;
        }
        record->SetGuid(Kind::GuidOf(list));
        record->plugID = plug.GetPlugID();
        record->transporterUUID[0] = '\0';
        TarnCopyRecordText(record->transporterUUID, list.GetTransporterUUID());
        return true;
    });
}

template <typename Kind>
void SyncToUUID(bool peerIsInput, tag_TarnConnectInfo* record, const CTarnBusList* bus) {
    if (record == nullptr || bus == nullptr) return;
    TarnVisitPlugs<Kind>(bus->GetRootNode(), peerIsInput, [&](const CTarnNodeList& list, auto&, auto& plug) {
        if (Kind::GuidOf(list) != record->Guid() || plug.GetPlugID() != record->plugID) return false;
        TarnCopyRecordText(record->plugUniqueUUID, plug.GetUniqueUUID());
        TarnCopyRecordText(record->transporterUUID, list.GetTransporterUUID());
        return true;
    });
}

// Every record of the bus, outputs first (their peers are inputs), then inputs. onRecord(node, input) runs
// for each record met.
template <typename Kind, typename Sync, typename OnRecord>
void SyncBus(CTarnBusList* bus, Sync sync, OnRecord onRecord) {
    if (bus == nullptr) return;
    for (bool input : {false, true}) {
        TarnVisitPlugs<Kind>(bus->GetRootNode(), input, [&](const CTarnNodeList&, auto& node, auto& plug) {
            for (std::uint32_t r = 0; r < plug.GetNumberOfConnection(); ++r) {
                sync(!input, plug.GetConnectionPoint(r), bus);
                onRecord(node, input);
            }
            return false;
        });
    }
}

auto NoRecordStep = [](auto&, bool) {};

}  // namespace

void CTarnAppMgr::SyncAudioPlugUUIDData(bool peerIsInput, tag_TarnConnectInfo* record, const CTarnBusList* bus) {
    SyncFromUUID<TarnAudioKind>(peerIsInput, record, bus);
}
void CTarnAppMgr::SyncMIDIPlugUUIDData(bool peerIsInput, tag_TarnConnectInfo* record, const CTarnBusList* bus) {
    SyncFromUUID<TarnMIDIKind>(peerIsInput, record, bus);
}
void CTarnAppMgr::SyncWClkPlugUUIDData(bool peerIsInput, tag_TarnConnectInfo* record, const CTarnBusList* bus) {
    SyncFromUUID<TarnWClkKind>(peerIsInput, record, bus);
}
void CTarnAppMgr::SyncAudioPlugData(bool peerIsInput, tag_TarnConnectInfo* record, const CTarnBusList* bus) {
    SyncToUUID<TarnAudioKind>(peerIsInput, record, bus);
}
void CTarnAppMgr::SyncMIDIPlugData(bool peerIsInput, tag_TarnConnectInfo* record, const CTarnBusList* bus) {
    SyncToUUID<TarnMIDIKind>(peerIsInput, record, bus);
}
void CTarnAppMgr::SyncWClkPlugData(bool peerIsInput, tag_TarnConnectInfo* record, const CTarnBusList* bus) {
    SyncToUUID<TarnWClkKind>(peerIsInput, record, bus);
}

void CTarnAppMgr::SetConnectAudioPlugUUIDData(CTarnBusList* bus) {
    SyncBus<TarnAudioKind>(bus, SyncAudioPlugUUIDData, NoRecordStep);
}
void CTarnAppMgr::SetConnectMIDIPlugUUIDData(CTarnBusList* bus) {
    SyncBus<TarnMIDIKind>(bus, SyncMIDIPlugUUIDData, NoRecordStep);
}
// A node that feeds a word clock is master; one that is fed is not, whatever it also feeds.
void CTarnAppMgr::SetConnectWClkPlugUUIDData(CTarnBusList* bus) {
    SyncBus<TarnWClkKind>(bus, SyncWClkPlugUUIDData, [](CTarnWClkNode& node, bool input) { node.SetMaster(!input); });
}
void CTarnAppMgr::SetConnectAudioPlugData(CTarnBusList* bus) {
    SyncBus<TarnAudioKind>(bus, SyncAudioPlugData, NoRecordStep);
}
void CTarnAppMgr::SetConnectMIDIPlugData(CTarnBusList* bus) {
    SyncBus<TarnMIDIKind>(bus, SyncMIDIPlugData, NoRecordStep);
}
void CTarnAppMgr::SetConnectWClkPlugData(CTarnBusList* bus) {
    SyncBus<TarnWClkKind>(bus, SyncWClkPlugData, NoRecordStep);
}

void CTarnAppMgr::SetConnectPlugUUIDData() {
    CTarnInterfaceList* first = GetInterfaceList(0);
    for (std::uint32_t b = 0; first != nullptr && b < first->GetNumberOfBuses(); ++b) {
        SetConnectAudioPlugUUIDData(first->GetBusList(b));
        SetConnectMIDIPlugUUIDData(first->GetBusList(b));
        SetConnectWClkPlugUUIDData(first->GetBusList(b));
    }
}

void CTarnAppMgr::SetConnectPlugData() {
    CTarnInterfaceList* first = GetInterfaceList(0);
    for (std::uint32_t b = 0; first != nullptr && b < first->GetNumberOfBuses(); ++b) {
        SetConnectAudioPlugData(first->GetBusList(b));
        SetConnectMIDIPlugData(first->GetBusList(b));
        SetConnectWClkPlugData(first->GetBusList(b));
    }
}
