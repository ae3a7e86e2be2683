#include "TarnDrawnConnections.h"

#include <type_traits>

#include "TarnAppMgr.h"
#include "TarnConnectionLookup.h"
#include "TarnDeviceNames.h"
#include "TarnMessageBox.h"
#include "TarnModelWalk.h"
#include "TarnPlugKinds.h"

namespace {

using namespace tarn_connections;

// Messages of the patchbay's message list: why a connection was not made, ^0 the device.
constexpr short kMsgNoSuchInput = 104;
constexpr short kMsgNoSuchOutput = 105;
constexpr short kMsgNotOnTheNetwork = 106;
constexpr short kMsgNotMade = 107;

std::string WithDevice(short message, const std::string& device) {
    std::string text = TarnMessageText(message);
    if (const std::size_t at = text.find("^0"); at != std::string::npos) text.replace(at, 2, device);
    return text;
}

template <typename Kind>
std::string PlugText(const CTarnNodeList& list, const typename Kind::Plug& plug) {
    return TarnDeviceName(Kind::NodeOf(list)) + " " + TarnPlugName(&plug);
}

template <typename Kind>
void Collect(const CTarnAppMgr& manager, std::vector<DrawnConnection>& drawn) {
    TarnVisitBuses(manager, [&](CTarnInterfaceList&, CTarnBusList& bus) {
        TarnVisitPlugs<Kind>(bus.GetRootNode(), true, [&](const CTarnNodeList& to, auto&, auto& input) {
            for (std::uint32_t r = 0; r < input.GetNumberOfConnection(); ++r) {
                typename Kind::Plug* output = SearchConnect<Kind>(false, input.GetConnectionPoint(r), &bus);
                const CTarnNodeList* from = output != nullptr && output->GetOwner() != nullptr
                                                ? output->GetOwner()->GetOwner()
                                                : nullptr;
                if (from == nullptr) continue;
                drawn.push_back({std::is_same_v<Kind, TarnMIDIKind>, from, output->GetPlugID(), &to,
                                 input.GetPlugID(),
                                 PlugText<Kind>(*from, *output) + " -> " + PlugText<Kind>(to, input)});
            }
            return false;
        });
        return false;
    });
}

bool HoldsList(const CTarnAppMgr& manager, const CTarnNodeList* wanted) {
    return TarnVisitBuses(manager, [&](CTarnInterfaceList&, CTarnBusList& bus) {
        for (const CTarnNodeList* list = bus.GetRootNode(); list != nullptr; list = list->GetNextNode()) {
            if (list == wanted) return true;
        }
        return false;
    });
}

bool IsComputer(const CTarnNodeList& list) { return list.GetElementType() == kComputerElement; }

template <typename Kind>
typename Kind::Plug* PlugOf(const CTarnNodeList& list, bool input, std::uint32_t id) {
    typename Kind::Node* node = Kind::NodeOf(list);
    return node != nullptr ? PlugWithID<Kind>(*node, input, id) : nullptr;
}

template <typename Kind>
bool Records(const typename Kind::Plug* plug, std::uint64_t guid, const std::uint32_t* plugID) {
    for (std::uint32_t r = 0; plug != nullptr && r < plug->GetNumberOfConnection(); ++r) {
        const tag_TarnConnectInfo* record = plug->GetConnectionPoint(r);
        if (record != nullptr && record->Guid() == guid && (plugID == nullptr || record->plugID == *plugID)) return true;
    }
    return false;
}

// Whether the read-back holds the connection. The computer's end is whichever of its plugs the network gave the
// stream: the device's plug recording the computer is enough.
template <typename Kind>
bool Made(const DrawnConnection& c) {
    const std::uint64_t fromGuid = Kind::GuidOf(*c.from);
    const std::uint64_t toGuid = Kind::GuidOf(*c.to);
    if (IsComputer(*c.from)) return Records<Kind>(PlugOf<Kind>(*c.to, true, c.input), fromGuid, nullptr);
    if (IsComputer(*c.to)) return Records<Kind>(PlugOf<Kind>(*c.from, false, c.output), toGuid, nullptr);
    return Records<Kind>(PlugOf<Kind>(*c.to, true, c.input), fromGuid, &c.output);
}

// Why the network did not make it: a device not on it, a plug the device does not have, or the network's own.
template <typename Kind>
std::string Why(const DrawnConnection& c) {
    for (const CTarnNodeList* list : {c.from, c.to}) {
        if (!IsComputer(*list) && list->GetStatus() == 0) {
            return WithDevice(kMsgNotOnTheNetwork, TarnDeviceName(Kind::NodeOf(*list)));
        }
    }
    if (PlugOf<Kind>(*c.to, true, c.input) == nullptr) {
        return WithDevice(kMsgNoSuchInput, TarnDeviceName(Kind::NodeOf(*c.to)));
    }
    if (PlugOf<Kind>(*c.from, false, c.output) == nullptr) {
        return WithDevice(kMsgNoSuchOutput, TarnDeviceName(Kind::NodeOf(*c.from)));
    }
    return TarnMessageText(kMsgNotMade);
}

}  // namespace

std::vector<DrawnConnection> DrawnConnections(const CTarnAppMgr& manager) {
    std::vector<DrawnConnection> drawn;
    Collect<TarnAudioKind>(manager, drawn);
    Collect<TarnMIDIKind>(manager, drawn);
    return drawn;
}

std::vector<std::string> ConnectionsNotMade(const CTarnAppMgr& readBack, const std::vector<DrawnConnection>& drawn) {
    std::vector<std::string> lines;
    for (const DrawnConnection& c : drawn) {
        std::string why;
        if (!HoldsList(readBack, c.from) || !HoldsList(readBack, c.to)) {
            why = TarnMessageText(kMsgNotMade);
        } else if (c.midi ? !Made<TarnMIDIKind>(c) : !Made<TarnAudioKind>(c)) {
            why = c.midi ? Why<TarnMIDIKind>(c) : Why<TarnAudioKind>(c);
        }
        if (!why.empty()) lines.push_back(c.text + ": " + why);
    }
    return lines;
}
