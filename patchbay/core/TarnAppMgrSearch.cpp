// Finding nodes and plugs in the model, and telling what kind of node a node is.
#include <cstring>

#include "TarnAppMgr.h"
#include "TarnModelWalk.h"
#include "TarnPlugKinds.h"
#include "TarnWrapDevices.h"
#include "TarnWrapDevice.h"

namespace {

// Walks the bus's node list and returns the first entry that matches, or null. With replacedOnly
// false, guid is compared with the node's own GUID. With it true, guid is that of a node that was
// replaced, and the match is the entry marked as a replacement whose replaced ID equals it. If
// node 0xA was replaced by 0xB, a search for 0xA with replacedOnly gives node 0xB.
template <typename Kind>
typename Kind::Node* SearchInBus(const CTarnBusList* bus, std::uint64_t guid, bool replacedOnly) {
    if (bus == nullptr) return nullptr;
    for (CTarnNodeList* list = bus->GetRootNode(); list != nullptr; list = list->GetNextNode()) {
        typename Kind::Node* node = Kind::NodeOf(*list);
        // An entry may lack a node of this kind, such as a MIDI node, and is passed over.
        if (node == nullptr) continue;
        if (replacedOnly ? (list->IsReplaceNode() && node->GetReplacedID() == guid) : node->GetGuid() == guid) {
            return node;
        }
    }
    return nullptr;
}

// Finds the plug a connection record names. input is the side the peer is on, so a caller holding
// an output plug passes true. GUID and plug ID must both match, since plug IDs start from 0 on
// every rebuilt node. The result points into the node's own plug array, so it must not be kept
// across a plug rebuild, which deletes that array.
template <typename Kind>
typename Kind::Plug* SearchConnectPlug(bool input, const tag_TarnConnectInfo* record, const CTarnBusList* bus) {
    if (record == nullptr || bus == nullptr) return nullptr;
    typename Kind::Plug* found = nullptr;
    TarnVisitPlugs<Kind>(bus->GetRootNode(), input, [&](const CTarnNodeList& list, auto&, auto& plug) {
        if (Kind::GuidOf(list) != record->Guid() || plug.GetPlugID() != record->plugID) return false;
        found = &plug;
        return true;
    });
    return found;
}

}  // namespace

CTarnAudioNode* CTarnAppMgr::SearchAudioNode(std::uint64_t guid) const {
    CTarnAudioNode* found = nullptr;
    // The assignment is also the visitor's answer: a non-null node ends the walk, and null lets it
    // go on to the next bus.
    TarnVisitBuses(*this, [&](CTarnInterfaceList&, CTarnBusList& bus) { return (found = bus.SearchAudioNode(guid)); });
    return found;
}

CTarnMIDINode* CTarnAppMgr::SearchMIDINode(std::uint64_t guid) const {
    CTarnMIDINode* found = nullptr;
    TarnVisitBuses(*this, [&](CTarnInterfaceList&, CTarnBusList& bus) { return (found = bus.SearchMIDINode(guid)); });
    return found;
}

// Finds a node of either kind, along with where it sits. The out parameters are optional and are
// written only on a match, so a caller must set them beforehand or test the result first.
CTarnBaseNode* CTarnAppMgr::SearchNode(std::uint64_t guid, CTarnInterfaceList** interfaceOut, CTarnBusList** busOut,
                                       CTarnNodeList** nodeOut) const {
    CTarnBaseNode* found = nullptr;
    TarnVisitBuses(*this, [&](CTarnInterfaceList& interfaceList, CTarnBusList& bus) {
        for (CTarnNodeList* list = bus.GetRootNode(); list != nullptr; list = list->GetNextNode()) {
            CTarnBaseNode* node = list->GetAudioNode();
            // The MIDI node's GUID is compared only when the entry has no audio node.
            if (node == nullptr) node = list->GetMIDINode();
            if (node == nullptr || node->GetGuid() != guid) continue;
            if (interfaceOut != nullptr) *interfaceOut = &interfaceList;
            if (busOut != nullptr) *busOut = &bus;
            if (nodeOut != nullptr) *nodeOut = list;
            found = node;
            return true;
        }
        return false;
    });
    return found;
}

CTarnAudioNode* CTarnAppMgr::SearchAudioNode(const CTarnBusList* bus, std::uint64_t guid) {
    return SearchInBus<TarnAudioKind>(bus, guid, false);
}
CTarnMIDINode* CTarnAppMgr::SearchMIDINode(const CTarnBusList* bus, std::uint64_t guid) {
    return SearchInBus<TarnMIDIKind>(bus, guid, false);
}
CTarnAudioNode* CTarnAppMgr::SearchReplacedAudioNode(const CTarnBusList* bus, std::uint64_t guid) {
    return SearchInBus<TarnAudioKind>(bus, guid, true);
}
CTarnMIDINode* CTarnAppMgr::SearchReplacedMIDINode(const CTarnBusList* bus, std::uint64_t guid) {
    return SearchInBus<TarnMIDIKind>(bus, guid, true);
}

CTarnAudioPlug* CTarnAppMgr::SearchConnectAudioPlug(bool input, const tag_TarnConnectInfo* record,
                                                    const CTarnBusList* bus) {
    return SearchConnectPlug<TarnAudioKind>(input, record, bus);
}
CTarnMIDIPlug* CTarnAppMgr::SearchConnectMIDIPlug(bool input, const tag_TarnConnectInfo* record,
                                                  const CTarnBusList* bus) {
    return SearchConnectPlug<TarnMIDIKind>(input, record, bus);
}
CTarnWClkPlug* CTarnAppMgr::SearchConnectWClkPlug(bool input, const tag_TarnConnectInfo* record,
                                                  const CTarnBusList* bus) {
    return SearchConnectPlug<TarnWClkKind>(input, record, bus);
}

// index is a position among the node's outputs, not a plug ID looked up as in SearchConnectPlug.
CTarnAudioPlug* CTarnAppMgr::GetAudioPlug(const CTarnBusList* bus, std::uint64_t guid, std::uint32_t index) {
    CTarnAudioNode* node = bus ? bus->SearchAudioNode(guid) : nullptr;
    return node ? node->GetAudioOut(index) : nullptr;
}
CTarnMIDIPlug* CTarnAppMgr::GetMIDIPlug(const CTarnBusList* bus, std::uint64_t guid, std::uint32_t index) {
    CTarnMIDINode* node = bus ? bus->SearchMIDINode(guid) : nullptr;
    return node ? node->GetMIDIOut(index) : nullptr;
}
// Word clock plugs belong to the audio node, so guid is an audio node's GUID.
CTarnWClkPlug* CTarnAppMgr::GetWClkPlug(const CTarnBusList* bus, std::uint64_t guid, std::uint32_t index) {
    CTarnAudioNode* node = bus ? bus->SearchAudioNode(guid) : nullptr;
    return node ? node->GetWClkNode()->GetWClkOut(index) : nullptr;
}

// Gives 1 when the node's entry holds a computer marker, 0 when it doesn't or the node has no
// owner, and -1 for null. As -1 also tests as true, compare with 1.
int CTarnAppMgr::IsLocalDevice(const CTarnBaseNode* node) {
    if (node == nullptr) return -1;
    return (node->GetOwner() != nullptr && node->GetOwner()->GetPCNode() != nullptr) ? 1 : 0;
}

// Each bus's first streaming driver is the computer's own.
bool CTarnAppMgr::IsStreamDriver(std::uint64_t guid) {
    if (guid == 0) return true;
    bool matched = false;
    TarnVisitWrapDevices([&](WrapHandle device) {
        if (wrap_device_isStreamingDriver(device) == 0) return TarnVisitNext::Device;
        // Starts at 0, which guid can't be here, so a GUID left unfilled never matches.
        std::uint64_t found = 0;
        wrap_device_getGUID(device, &found);
        matched = found == guid;
        // The first streaming driver settles its bus: on a mismatch the walk skips to the next
        // bus, and a second driver on the same bus is not compared.
        return matched ? TarnVisitNext::Stop : TarnVisitNext::Bus;
    });
    return matched;
}

bool CTarnAppMgr::CheckDeviceIsConnected(const CTarnNodeList* nodeList) {
    if (nodeList == nullptr) return false;
    auto connected = [](const auto* plug) { return plug != nullptr && plug->GetNumberOfConnection() > 0; };
    for (bool input : {true, false}) {
        if (const CTarnAudioNode* audio = nodeList->GetAudioNode()) {
            for (std::uint32_t i = 0; i < TarnAudioKind::Count(*audio, input); ++i) {
                if (connected(TarnAudioKind::PlugOf(*audio, input, i))) return true;
            }
            // Of the word clock plugs, just the first on each side is looked at.
            if (connected(TarnWClkKind::PlugOf(*audio->GetWClkNode(), input, 0))) return true;
        }
        if (const CTarnMIDINode* midi = nodeList->GetMIDINode()) {
            for (std::uint32_t i = 0; i < TarnMIDIKind::Count(*midi, input); ++i) {
                if (connected(TarnMIDIKind::PlugOf(*midi, input, i))) return true;
            }
        }
    }
    return false;
}

// Looks for text anywhere in the module name, case-sensitively, reading at most 255 bytes of the
// name.
bool CTarnAppMgr::chkKindKSV(const CTarnNodeList* nodeList, const char* text) {
    if (nodeList == nullptr || text == nullptr || nodeList->GetModuleName() == nullptr) return false;
    const std::string module(nodeList->GetModuleName(), strnlen(nodeList->GetModuleName(), 255));
    return module.find(text) != std::string::npos;
}

// The return value is 0 even when nothing was written, so it can't tell a caller whether master
// was filled in.
int CTarnAppMgr::IsWordClockMaster(CTarnAudioNode* node, std::uint32_t* master) {
    if (node != nullptr && master != nullptr) *master = node->GetWClkNode()->IsMasterNode();
    return 0;
}
