#include "TarnDrawnConnections.h"

#include <type_traits>

#include "BidiIsolation.h"
#include "TarnAlertLists.h"
#include "TarnAppMgr.h"
#include "TarnConnectionLookup.h"
#include "TarnDeviceNames.h"
#include "TarnMessageBox.h"
#include "TarnMessageNumbers.h"
#include "TarnModelWalk.h"
#include "TarnPlugKinds.h"

namespace {

using namespace tarn_connections;

// Messages of the patchbay's message list: why a connection is not held, ^0 the device.
constexpr short kMsgNoSuchInput = 104;
constexpr short kMsgNoSuchOutput = 105;
constexpr short kMsgNotOnTheNetwork = 106;
constexpr short kMsgNotMade = 107;
constexpr std::uint16_t kCautionStyle = 0x30;

std::string WithDevice(short message, const std::string& device) {
    std::string text = TarnMessageText(message);
    if (const std::size_t at = text.find("^0"); at != std::string::npos) text.replace(at, 2, device);
    return text;
}

bool IsComputer(const CTarnNodeList& list) { return list.GetElementType() == kComputerElement; }

template <typename Kind>
DrawnEnd EndOf(const CTarnNodeList& list, const typename Kind::Plug& plug) {
    return {Kind::GuidOf(list), plug.GetPlugID(), TarnDeviceName(Kind::NodeOf(list))};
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
                DrawnConnection c{std::is_same_v<Kind, TarnMIDIKind>, EndOf<Kind>(*from, *output),
                                  EndOf<Kind>(to, input), ""};
                c.text = c.from.device + " " + platform::IsolatedName(TarnPlugName(output)) + " -> " + c.to.device +
                         " " + platform::IsolatedName(TarnPlugName(&input));
                drawn.push_back(std::move(c));
            }
            return false;
        });
        return false;
    });
}

// The device of the model an end names, followed to the GUID it has now; null when the model holds none.
template <typename Kind>
const CTarnNodeList* DeviceOf(const CTarnAppMgr& model, const DrawnEnd& end) {
    const std::uint64_t guid = model.CurrentGuid(end.guid);
    const CTarnBaseNode* node = nullptr;
    if constexpr (std::is_same_v<Kind, TarnMIDIKind>) node = model.SearchMIDINode(guid);
    else node = model.SearchAudioNode(guid);
    return node != nullptr ? node->GetOwner() : nullptr;
}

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

// The two ends of a connection as the model holds them now.
struct Ends {
    const CTarnNodeList* from = nullptr;
    const CTarnNodeList* to = nullptr;
};

// Whether the model holds the connection. The computer's end is whichever of its plugs the network gave the
// stream: the device's plug recording the computer is enough.
template <typename Kind>
bool Held(const DrawnConnection& c, const Ends& ends) {
    const std::uint64_t fromGuid = Kind::GuidOf(*ends.from);
    const std::uint64_t toGuid = Kind::GuidOf(*ends.to);
    if (IsComputer(*ends.from)) return Records<Kind>(PlugOf<Kind>(*ends.to, true, c.to.plug), fromGuid, nullptr);
    if (IsComputer(*ends.to)) return Records<Kind>(PlugOf<Kind>(*ends.from, false, c.from.plug), toGuid, nullptr);
    return Records<Kind>(PlugOf<Kind>(*ends.to, true, c.to.plug), fromGuid, &c.from.plug);
}

// The plug an end's device no longer has, said as "<device> has no such input."; empty when both are there.
template <typename Kind>
std::string MissingPlug(const DrawnConnection& c, const Ends& ends) {
    if (PlugOf<Kind>(*ends.to, true, c.to.plug) == nullptr) {
        return WithDevice(kMsgNoSuchInput, TarnDeviceName(Kind::NodeOf(*ends.to)));
    }
    if (PlugOf<Kind>(*ends.from, false, c.from.plug) == nullptr) {
        return WithDevice(kMsgNoSuchOutput, TarnDeviceName(Kind::NodeOf(*ends.from)));
    }
    return {};
}

// Why the network did not make it: a device not on it, a plug the device does not have, or the network's own.
template <typename Kind>
std::string WhyNotMade(const DrawnConnection& c, const Ends& ends) {
    for (const CTarnNodeList* list : {ends.from, ends.to}) {
        if (!IsComputer(*list) && list->GetStatus() == 0) {
            return WithDevice(kMsgNotOnTheNetwork, TarnDeviceName(Kind::NodeOf(*list)));
        }
    }
    if (std::string missing = MissingPlug<Kind>(c, ends); !missing.empty()) return missing;
    return TarnMessageText(kMsgNotMade);
}

// Why an edit lost it: a plug its device no longer has, or else that it could not be made again.
template <typename Kind>
std::string WhyRemoved(const DrawnConnection& c, const Ends& ends) {
    if (std::string missing = MissingPlug<Kind>(c, ends); !missing.empty()) return missing;
    return TarnMessageText(patchbay_messages::kConnectionNotMade);
}

// The lines of the connections the model does not hold, each with why: an end whose device the model no longer
// holds is said so with the name the person knew it by; otherwise why(connection, ends).
template <typename Why>
std::vector<std::string> NotHeld(const CTarnAppMgr& model, const std::vector<DrawnConnection>& drawn, Why&& why) {
    std::vector<std::string> lines;
    for (const DrawnConnection& c : drawn) {
        const Ends ends = c.midi ? Ends{DeviceOf<TarnMIDIKind>(model, c.from), DeviceOf<TarnMIDIKind>(model, c.to)}
                                 : Ends{DeviceOf<TarnAudioKind>(model, c.from), DeviceOf<TarnAudioKind>(model, c.to)};
        std::string reason;
        if (ends.from == nullptr || ends.to == nullptr) {
            reason = WithDevice(kMsgNotOnTheNetwork, (ends.from == nullptr ? c.from : c.to).device);
        } else if (c.midi ? !Held<TarnMIDIKind>(c, ends) : !Held<TarnAudioKind>(c, ends)) {
            reason = why(c, ends);
        }
        if (!reason.empty()) lines.push_back(c.text + ": " + reason);
    }
    return lines;
}

}  // namespace

std::vector<DrawnConnection> DrawnConnections(const CTarnAppMgr& manager) {
    std::vector<DrawnConnection> drawn;
    Collect<TarnAudioKind>(manager, drawn);
    Collect<TarnMIDIKind>(manager, drawn);
    return drawn;
}

std::vector<std::string> ConnectionsNotMade(const CTarnAppMgr& readBack, const std::vector<DrawnConnection>& drawn) {
    return NotHeld(readBack, drawn, [](const DrawnConnection& c, const Ends& ends) {
        return c.midi ? WhyNotMade<TarnMIDIKind>(c, ends) : WhyNotMade<TarnAudioKind>(c, ends);
    });
}

std::vector<std::string> ConnectionsRemoved(const CTarnAppMgr& manager, const std::vector<DrawnConnection>& drawn) {
    return NotHeld(manager, drawn, [](const DrawnConnection& c, const Ends& ends) {
        return c.midi ? WhyRemoved<TarnMIDIKind>(c, ends) : WhyRemoved<TarnAudioKind>(c, ends);
    });
}

void TellConnections(short message, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    TarnMessageBox(TarnAlertListText(message, lines), kCautionStyle);
}
