// Finding the other end of a connection record in a bus, for any kind of plug: the plug a record names, a node
// by its GUID or by the GUID of the node it replaced, and a node's plug by its plug ID.
#pragma once

#include <type_traits>

#include "TarnAppMgr.h"
#include "TarnPlugKinds.h"

namespace tarn_connections {

template <typename Kind>
typename Kind::Plug* SearchConnect(bool input, const tag_TarnConnectInfo* record, const CTarnBusList* bus) {
    if constexpr (std::is_same_v<Kind, TarnAudioKind>) return CTarnAppMgr::SearchConnectAudioPlug(input, record, bus);
    else if constexpr (std::is_same_v<Kind, TarnMIDIKind>) return CTarnAppMgr::SearchConnectMIDIPlug(input, record, bus);
    else return CTarnAppMgr::SearchConnectWClkPlug(input, record, bus);
}

// Nodes of a bus by GUID, or by the GUID of the node they replaced, seen as the node that holds one kind of plug.
template <typename Kind>
typename Kind::Node* NodeOfKind(const CTarnBusList* bus, std::uint64_t guid, bool replaced) {
    if constexpr (std::is_same_v<Kind, TarnMIDIKind>) {
        return replaced ? CTarnAppMgr::SearchReplacedMIDINode(bus, guid) : CTarnAppMgr::SearchMIDINode(bus, guid);
    } else {
        CTarnAudioNode* audio =
            replaced ? CTarnAppMgr::SearchReplacedAudioNode(bus, guid) : CTarnAppMgr::SearchAudioNode(bus, guid);
        if constexpr (std::is_same_v<Kind, TarnWClkKind>) return audio != nullptr ? audio->GetWClkNode() : nullptr;
        else return audio;
    }
}

template <typename Kind>
std::uint64_t GuidOfNode(const typename Kind::Node& node) {
    if constexpr (std::is_same_v<Kind, TarnWClkKind>) return node.GetOwner() != nullptr ? node.GetOwner()->GetGuid() : kTarnUnsetID;
    else return node.GetGuid();
}

// The plug of one side of a node with that plug ID; null when it has none.
template <typename Kind>
typename Kind::Plug* PlugWithID(typename Kind::Node& node, bool input, std::uint32_t id) {
    for (std::uint32_t i = 0; i < Kind::Count(node, input); ++i) {
        typename Kind::Plug* plug = Kind::PlugOf(node, input, i);
        if (plug != nullptr && plug->GetPlugID() == id) return plug;
    }
    return nullptr;
}

// The node with the record's GUID, or else the one that replaced that GUID; the record then names the replacement.
template <typename Kind>
typename Kind::Node* PeerNode(const CTarnBusList* bus, tag_TarnConnectInfo& record) {
    if (typename Kind::Node* node = NodeOfKind<Kind>(bus, record.Guid(), false)) return node;
    typename Kind::Node* replacement = NodeOfKind<Kind>(bus, record.Guid(), true);
    if (replacement != nullptr) record.SetGuid(GuidOfNode<Kind>(*replacement));
    return replacement;
}

}  // namespace tarn_connections
