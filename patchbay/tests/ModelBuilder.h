// Builds model trees in code for the tests: interfaces of buses of node lists, with plugs and connections.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TarnAppMgr.h"

namespace patchbay_test {

struct PlugDesc {
    std::string uuid{};  // unique UUID; empty for none
    std::uint32_t stream = 0;    // the isochronous stream it goes on
    std::uint32_t sequence = 0;  // its sequence in that stream
};

struct NodeDesc {
    std::uint64_t guid = 0;
    std::string module{};
    std::string nickname{};
    std::string transporterUUID{};
    std::vector<PlugDesc> audioIn{}, audioOut{}, midiIn{}, midiOut{}, clockIn{}, clockOut{};
    std::uint32_t elementType = 2;
};

inline char* Text(const std::string& text) { return DupXMLstr(text.c_str()); }

template <typename Plug>
Plug* MakePlugs(const std::vector<PlugDesc>& descs, bool input) {
    if (descs.empty()) return nullptr;
    Plug* plugs = new Plug[descs.size()];
    for (std::size_t i = 0; i < descs.size(); ++i) {
        plugs[i].SetPlugID(static_cast<std::uint32_t>(i));
        if (!descs[i].uuid.empty()) plugs[i].SetUniqueUUID(Text(descs[i].uuid));
        plugs[i].SetIsochID(descs[i].stream);
        plugs[i].SetSequence(descs[i].sequence);
        if constexpr (requires { plugs[i].SetDirection(input); }) plugs[i].SetDirection(input);
    }
    return plugs;
}

// Every plug of a side gets its node as owner.
template <typename Node, typename Plug>
void Own(Node* owner, Plug* plugs, std::size_t count) {
    for (std::size_t i = 0; plugs != nullptr && i < count; ++i) plugs[i].SetOwner(owner);
}

inline CTarnNodeList* MakeNode(const NodeDesc& desc) {
    auto* list = new CTarnNodeList;
    if (!desc.module.empty()) list->SetModuleName(Text(desc.module));
    if (!desc.nickname.empty()) list->SetNickname(Text(desc.nickname));
    if (!desc.transporterUUID.empty()) list->SetTransporterUUID(Text(desc.transporterUUID));
    list->SetElementType(desc.elementType);
    CTarnAudioNode* audio = list->GetAudioNode();
    audio->SetGuid(desc.guid);
    audio->SetInPlugNum(static_cast<std::uint32_t>(desc.audioIn.size()));
    audio->SetOutPlugNum(static_cast<std::uint32_t>(desc.audioOut.size()));
    audio->SetAudioIn(MakePlugs<CTarnAudioPlug>(desc.audioIn, true));
    audio->SetAudioOut(MakePlugs<CTarnAudioPlug>(desc.audioOut, false));
    CTarnWClkNode* clock = audio->GetWClkNode();
    clock->SetInPlugNum(static_cast<std::uint32_t>(desc.clockIn.size()));
    clock->SetOutPlugNum(static_cast<std::uint32_t>(desc.clockOut.size()));
    clock->SetWClkIn(MakePlugs<CTarnWClkPlug>(desc.clockIn, true));
    clock->SetWClkOut(MakePlugs<CTarnWClkPlug>(desc.clockOut, false));
    Own(audio, audio->GetAudioIn(0), desc.audioIn.size());
    Own(audio, audio->GetAudioOut(0), desc.audioOut.size());
    Own(clock, clock->GetWClkIn(0), desc.clockIn.size());
    Own(clock, clock->GetWClkOut(0), desc.clockOut.size());
    CTarnMIDINode* midi = list->GetMIDINode();
    midi->SetGuid(desc.guid);
    midi->SetInPlugNum(static_cast<std::uint32_t>(desc.midiIn.size()));
    midi->SetOutPlugNum(static_cast<std::uint32_t>(desc.midiOut.size()));
    midi->SetMIDIIn(MakePlugs<CTarnMIDIPlug>(desc.midiIn, true));
    midi->SetMIDIOut(MakePlugs<CTarnMIDIPlug>(desc.midiOut, false));
    Own(midi, midi->GetMIDIIn(0), desc.midiIn.size());
    Own(midi, midi->GetMIDIOut(0), desc.midiOut.size());
    return list;
}

// Chains the node lists onto the bus; deviceCount of them are counted as devices (all by default).
inline void FillBus(CTarnBusList& bus, const std::vector<CTarnNodeList*>& nodes, int deviceCount = -1) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        nodes[i]->SetOwner(&bus);
        nodes[i]->SetNextNode(i + 1 < nodes.size() ? nodes[i + 1] : nullptr);
    }
    bus.SetRootNode(nodes.empty() ? nullptr : nodes[0]);
    const auto count = static_cast<std::uint32_t>(deviceCount < 0 ? static_cast<int>(nodes.size()) : deviceCount);
    bus.SetNumberOfDevice(count, count);
}

// A manager holding interfaces of one bus each, bus i holding the node lists of buses[i].
inline void GiveTree(CTarnAppMgr& manager, const std::vector<std::vector<NodeDesc>>& buses) {
    auto* interfaces = new CTarnInterfaceList[buses.size()];
    for (std::size_t i = 0; i < buses.size(); ++i) {
        auto* bus = new CTarnBusList[1];
        bus[0].SetOwner(&interfaces[i]);
        std::vector<CTarnNodeList*> nodes;
        for (const NodeDesc& desc : buses[i]) nodes.push_back(MakeNode(desc));
        FillBus(bus[0], nodes);
        interfaces[i].SetParameter(1, bus);
    }
    manager.SetInterfaceList(static_cast<std::uint32_t>(buses.size()), interfaces);
}

// The index-th node list of the first bus of the first interface.
inline CTarnNodeList* NodeListAt(const CTarnAppMgr& manager, std::size_t index) {
    CTarnNodeList* list = manager.GetInterfaceList(0)->GetBusList(0)->GetRootNode();
    for (std::size_t i = 0; i < index && list != nullptr; ++i) list = list->GetNextNode();
    return list;
}

// Connects output plug of one side to input plug of another, a record at both ends, in model form.
template <typename Plug>
void AddRecord(Plug& plug, std::uint64_t peerGuid, std::uint32_t peerPlug) {
    const std::uint32_t n = plug.GetNumberOfConnection();
    auto* records = new tag_TarnConnectInfo[n + 1];
    for (std::uint32_t r = 0; r < n; ++r) records[r] = *plug.GetConnectionPoint(r);
    records[n].SetGuid(peerGuid);
    records[n].plugID = peerPlug;
    plug.SetConnectionPoint(records);
    plug.SetNumberOfConnection(n + 1);
}

}  // namespace patchbay_test
