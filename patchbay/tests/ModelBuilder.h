// Builds model trees in code for the tests: interfaces of buses of node lists, with plugs and connections.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TarnAppMgr.h"

namespace patchbay_test {

struct PlugSpec {
    std::string uuid{};  // unique UUID; empty for none
};

struct NodeSpec {
    std::uint64_t guid = 0;
    std::string module{};
    std::string nickname{};
    std::string transporterUUID{};
    std::vector<PlugSpec> audioIn{}, audioOut{}, midiIn{}, midiOut{}, clockIn{}, clockOut{};
    std::uint32_t elementType = 2;
};

inline char* Text(const std::string& text) { return DupXMLstr(text.c_str()); }

template <typename Plug>
Plug* MakePlugs(const std::vector<PlugSpec>& specs, bool input) {
    if (specs.empty()) return nullptr;
    Plug* plugs = new Plug[specs.size()];
    for (std::size_t i = 0; i < specs.size(); ++i) {
        plugs[i].SetPlugID(static_cast<std::uint32_t>(i));
        if (!specs[i].uuid.empty()) plugs[i].SetUniqueUUID(Text(specs[i].uuid));
        if constexpr (requires { plugs[i].SetDirection(input); }) plugs[i].SetDirection(input);
    }
    return plugs;
}

inline CTarnNodeList* MakeNode(const NodeSpec& spec) {
    auto* list = new CTarnNodeList;
    if (!spec.module.empty()) list->SetModuleName(Text(spec.module));
    if (!spec.nickname.empty()) list->SetNickname(Text(spec.nickname));
    if (!spec.transporterUUID.empty()) list->SetTransporterUUID(Text(spec.transporterUUID));
    list->SetElementType(spec.elementType);
    CTarnAudioNode* audio = list->GetAudioNode();
    audio->SetGuid(spec.guid);
    audio->SetInPlugNum(static_cast<std::uint32_t>(spec.audioIn.size()));
    audio->SetOutPlugNum(static_cast<std::uint32_t>(spec.audioOut.size()));
    audio->SetAudioIn(MakePlugs<CTarnAudioPlug>(spec.audioIn, true));
    audio->SetAudioOut(MakePlugs<CTarnAudioPlug>(spec.audioOut, false));
    CTarnWClkNode* clock = audio->GetWClkNode();
    clock->SetInPlugNum(static_cast<std::uint32_t>(spec.clockIn.size()));
    clock->SetOutPlugNum(static_cast<std::uint32_t>(spec.clockOut.size()));
    clock->SetWClkIn(MakePlugs<CTarnWClkPlug>(spec.clockIn, true));
    clock->SetWClkOut(MakePlugs<CTarnWClkPlug>(spec.clockOut, false));
    CTarnMIDINode* midi = list->GetMIDINode();
    midi->SetGuid(spec.guid);
    midi->SetInPlugNum(static_cast<std::uint32_t>(spec.midiIn.size()));
    midi->SetOutPlugNum(static_cast<std::uint32_t>(spec.midiOut.size()));
    midi->SetMIDIIn(MakePlugs<CTarnMIDIPlug>(spec.midiIn, true));
    midi->SetMIDIOut(MakePlugs<CTarnMIDIPlug>(spec.midiOut, false));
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
inline void GiveTree(CTarnAppMgr& manager, const std::vector<std::vector<NodeSpec>>& buses) {
    auto* interfaces = new CTarnInterfaceList[buses.size()];
    for (std::size_t i = 0; i < buses.size(); ++i) {
        auto* bus = new CTarnBusList[1];
        bus[0].SetOwner(&interfaces[i]);
        std::vector<CTarnNodeList*> nodes;
        for (const NodeSpec& spec : buses[i]) nodes.push_back(MakeNode(spec));
        FillBus(bus[0], nodes);
        interfaces[i].SetParameter(1, bus);
    }
    manager.SetInterfaceList(static_cast<std::uint32_t>(buses.size()), interfaces);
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
