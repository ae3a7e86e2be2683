// The checks the document and the main window run on the model before they act: how many nodes a bus holds (and
// the note, once a run, when the network holds more), template nodes, whether there are nodes at all, a
// word-clock master that feeds others, slow devices on the live network and the bus bandwidth the model would
// need.
#include <algorithm>
#include <cstring>
#include <map>

#include "TarnAppMgr.h"
#include "IsochAllocationUnits.h"
#include "TarnBundleTables.h"
#include "TarnCommandTarget.h"
#include "TarnMessageBox.h"
#include "TarnMessageNumbers.h"
#include "TarnModelWalk.h"
#include "TarnPlugKinds.h"
#include "TarnStreamCost.h"
#include "TarnWrapDevices.h"
#include "TarnWrapDevice.h"

namespace {

// The model-ID text of the chip-based interface whose streams go at S200 once it has a word clock.
constexpr char kS200ModelID[] = "2";
constexpr std::uint32_t kSlowSpeed = 200;
// IEEE 1394 BANDWIDTH_AVAILABLE after a bus reset: the whole cycle's allocation units.
constexpr std::uint32_t kFullBandwidth = 4915;
constexpr short kTooManyDevicesMessage = 70;
constexpr UInt16 kCautionStyle = 0x30;
constexpr UInt16 kNoteStyle = 0x40;

// Whether this run of the program has told the person that the network is larger than the patchbay is made for.
// Main thread only, as every message box.
bool sTooManyDevicesTold = false;

bool HasRecords(const CTarnPlugCommon* plug) { return plug != nullptr && plug->GetNumberOfConnection() > 0; }

bool IsModel(const CTarnNodeList& list, const char* modelID) {
    return list.GetModelID() != nullptr && std::strcmp(list.GetModelID(), modelID) == 0;
}

// What the live network tells of the speeds the streams can run at (Mbit/s): each device's own fastest, no faster
// than the path from the computer to it, by GUID, with the bus the wrapper lists it on; and the computer's own on each
// bus (the computer has a side of its own on each FireWire interface, which may run at another speed). A speed the
// enabler cannot give is not told.
struct LiveSpeeds {
    struct Device {
        std::uint32_t speed = 0;
        std::uint32_t bus = 0;
    };
    std::map<std::uint64_t, Device> devices;
    std::map<std::uint32_t, std::uint32_t> computers;  // by the wrapper's bus number
};

LiveSpeeds ReadLiveSpeeds() {
    LiveSpeeds speeds;
    TarnVisitWrapDevicesByBus([&speeds](WrapHandle device, std::uint32_t bus) {
        try {
            std::uint32_t own = 0;
            if (wrap_device_getMaxBusSpeed(device, &own) == 0 || own == 0) return TarnVisitNext::Device;
            if (wrap_device_isStreamingDriver(device) != 0) {
                speeds.computers.emplace(bus, own);
                return TarnVisitNext::Device;
            }
            std::uint64_t guid = 0;
            wrap_device_getGUID(device, &guid);
            std::uint32_t path = 0;
            if (wrap_device_getMaxBusSpeedToDevice(device, &path) != 0 && path != 0) own = std::min(own, path);
            speeds.devices.emplace(guid, LiveSpeeds::Device{own, bus});
        } catch (long) {
        }
        return TarnVisitNext::Device;
    });
    return speeds;
}

template <typename Kind>
bool AnyRecords(const CTarnNodeList& list) {
    const typename Kind::Node* node = Kind::NodeOf(list);
    for (bool input : {true, false}) {
        for (std::uint32_t i = 0; node != nullptr && i < Kind::Count(*node, input); ++i) {
            if (HasRecords(Kind::PlugOf(*node, input, i))) return true;
        }
    }
    return false;
}

// Whether any plug of the device, of any kind and either side, is connected: the enabler counts such a device
// for the bus's speed.
bool Joined(const CTarnNodeList& list) {
    return AnyRecords<TarnAudioKind>(list) || AnyRecords<TarnMIDIKind>(list) || AnyRecords<TarnWClkKind>(list);
}

// The fastest a device's streams can go: what the live network tells of it, and no faster than S200 for the
// chip-based interface with a word clock. 0: nothing limits it (a device not on the network joins nothing).
std::uint32_t SpeedLimitOf(const CTarnNodeList& list, const LiveSpeeds& live) {
    std::uint32_t limit = 0;
    if (const CTarnAudioNode* audio = list.GetAudioNode()) {
        const auto found = live.devices.find(audio->GetGuid());
        if (found != live.devices.end()) limit = found->second.speed;
        if (IsModel(list, kS200ModelID) && audio->GetWClkNode()->GetOutPlugNum() > 0) {
            limit = limit == 0 ? kSlowSpeed : std::min(limit, kSlowSpeed);
        }
    }
    return limit;
}

// The speed of the computer's side of the bus's own network: of the network the wrapper lists the bus's devices on;
// for a bus none of whose devices the wrapper lists (offline or template devices, which a load pairs with devices
// on the network), of the network the wrapper lists in the bus's place (a load takes the buses in order). 0 when
// there is none (a network on an interface the patchbay does not manage) or it tells no speed.
std::uint32_t ComputerSpeedOf(const CTarnBusList& bus, std::uint32_t place, const LiveSpeeds& live) {
    std::uint32_t network = place;
    for (const CTarnNodeList* list = bus.GetRootNode(); list != nullptr; list = list->GetNextNode()) {
        const CTarnAudioNode* audio = list->GetAudioNode();
        if (list->GetElementType() == kComputerElement || audio == nullptr) continue;
        const auto device = live.devices.find(audio->GetGuid());
        if (device == live.devices.end()) continue;
        network = device->second.bus;
        break;
    }
    const auto computer = live.computers.find(network);
    return computer != live.computers.end() ? computer->second : 0;
}

// How the enabler runs a bus's streams once the model is applied: at the fastest the slowest device joined by a
// connection can take, no faster than the computer's side of that bus's own network, never another's (without that
// computer's word, at the speed the model takes for a bus); and the device that has them run slower than that side,
// the first in chain order whose own limit is their speed (none where nothing slows them).
struct BusStreams {
    std::uint32_t speed = 0;
    const CTarnNodeList* slowedBy = nullptr;
};

BusStreams StreamsOf(const CTarnBusList& bus, std::uint32_t place, const LiveSpeeds& live, std::uint32_t modelSpeed) {
    const std::uint32_t computer = ComputerSpeedOf(bus, place, live);
    BusStreams streams;
    streams.speed = computer != 0 ? computer : modelSpeed;
    for (const CTarnNodeList* list = bus.GetRootNode(); list != nullptr; list = list->GetNextNode()) {
        if (list->GetElementType() == kComputerElement || !Joined(*list)) continue;
        const std::uint32_t limit = SpeedLimitOf(*list, live);
        if (limit == 0 || limit >= streams.speed) continue;
        streams.speed = limit;
        streams.slowedBy = list;
    }
    return streams;
}

// Calls visit(node list, what its connected streams cost, the device that slows its bus's streams or null) for every
// node list, bus by bus, until it answers true: on each bus the devices in chain order, then the computer, whose
// streams start last. Each device's streams are charged at the speed they run at: a quadlet takes the units of the
// transporters' own table at that speed.
template <typename Visit>
void VisitStreamCosts(const CTarnAppMgr& manager, const TarnRoutaLimits& limits, Visit&& visit) {
    const LiveSpeeds live = ReadLiveSpeeds();
    std::uint32_t place = 0;
    TarnVisitBuses(manager, [&](CTarnInterfaceList&, CTarnBusList& bus) {
        const BusStreams streams = StreamsOf(bus, place++, live, manager.GetBusSpeed());
        const std::uint32_t perQuadlet = ieee1394::QuadletUnits(streams.speed);
        for (bool computer : {false, true}) {
            for (const CTarnNodeList* list = bus.GetRootNode(); list != nullptr; list = list->GetNextNode()) {
                if ((list->GetElementType() == kComputerElement) != computer) continue;
                if (visit(*list, TarnStreamCost(*list, limits, perQuadlet), streams.slowedBy)) return true;
            }
        }
        return false;
    });
}

// Runs visit on each device the wrapper lists that is not this computer's streaming driver, until it answers
// true; a device the enabler cannot ask is passed over.
template <typename Visit>
bool AnyOtherDevice(Visit&& visit) {
    bool found = false;
    TarnVisitWrapDevices([&](WrapHandle device) {
        try {
            if (wrap_device_isStreamingDriver(device) != 0) return TarnVisitNext::Device;
            found = visit(device);
        } catch (long) {
        }
        return found ? TarnVisitNext::Stop : TarnVisitNext::Device;
    });
    return found;
}

}  // namespace

bool CTarnAppMgr::chkNodeNum(bool adding) {
    // Signed, so that a limit of 0 with a node about to be added still fails every bus.
    std::int64_t limit = TarnLoadRoutaLimits().maxNodes;
    if (adding) --limit;
    return !TarnVisitBuses(*this, [limit](CTarnInterfaceList&, CTarnBusList& bus) {
        return static_cast<std::int64_t>(bus.GetNumberOfDevice()) > limit;
    });
}

void CTarnAppMgr::NoteTooManyDevices() {
    if (sTooManyDevicesTold) return;
    sTooManyDevicesTold = true;
    AfxMessageBox(kTooManyDevicesMessage, kNoteStyle, 0);
}

void CTarnAppMgr::ForgetTooManyDevicesNote() { sTooManyDevicesTold = false; }

std::uint32_t CTarnAppMgr::BandwidthNeeded() {
    std::uint32_t needed = 0;
    VisitStreamCosts(*this, TarnLoadRoutaLimits(), [&needed](const CTarnNodeList&, std::uint32_t cost,
                                                             const CTarnNodeList*) {
        needed += cost;
        return false;
    });
    return needed;
}

std::uint32_t CTarnAppMgr::BandwidthGivenBack(const TarnLiveSending& sending) {
    const TarnRoutaLimits limits = TarnLoadRoutaLimits();
    // The computer's streams give back what its transporter holds for them, whatever its connections: a stream
    // whose start found no room keeps its channel and its connection, and holds no bandwidth.
    std::uint32_t back = sending.computerUnits;
    TarnVisitBuses(*this, [&](CTarnInterfaceList&, CTarnBusList& bus) {
        for (const CTarnNodeList* list = bus.GetRootNode(); list != nullptr; list = list->GetNextNode()) {
            if (list->GetElementType() == kComputerElement) continue;
            // A device sending holds what all its streams take at the speed they go at, which the program that
            // started them chose; one that does not say it sends holds nothing, whatever its connections.
            const CTarnBaseNode* node = list->GetAudioNode();
            if (node == nullptr) node = list->GetMIDINode();
            const auto sent = node != nullptr ? sending.speeds.find(node->GetGuid()) : sending.speeds.end();
            if (sent != sending.speeds.end()) back += TarnSentCost(*list, limits, ieee1394::QuadletUnits(sent->second));
        }
        return false;
    });
    return back;
}

bool CTarnAppMgr::CheckBandWidthBeforeBeingReflected(unsigned char, unsigned char, std::uint32_t released) {
    std::uint32_t available = kFullBandwidth;
    TarnSendToTarget(kTarnGetBandwidthCommand, &available);
    std::int64_t left = std::int64_t{available} + released;
    const CTarnNodeList* over = nullptr;
    const CTarnNodeList* slowedBy = nullptr;
    VisitStreamCosts(*this, TarnLoadRoutaLimits(),
                     [&](const CTarnNodeList& list, std::uint32_t cost, const CTarnNodeList* slowing) {
                         left -= cost;
                         if (left < 0) {
                             over = &list;
                             slowedBy = slowing;
                         }
                         return over != nullptr;
                     });
    if (over == nullptr) return true;
    // The streams of the devices before it fit, its own no longer do: the alert names it, so that the person
    // knows which connections to give up. The computer's streams, which start last, are those of the devices they
    // join: where a slower device has every stream of the bus run at its speed, they find no room at that device's
    // speed, and the alert names that device, whose streams they are.
    if (over->GetElementType() == kComputerElement && slowedBy != nullptr) over = slowedBy;
    CTarnBaseNode* device = over->GetAudioNode();
    if (device == nullptr) device = over->GetMIDINode();
    ReportWithNodeName(patchbay_messages::kNoRoom, device, kCautionStyle);
    return false;
}

bool CTarnAppMgr::ChkNodeTemplete() const {
    return TarnVisitBuses(*this, [](CTarnInterfaceList&, CTarnBusList& bus) {
        const CTarnNodeList* list = bus.GetRootNode();
        for (std::uint32_t n = 0; n < bus.GetNumberOfDevice() && list != nullptr; ++n, list = list->GetNextNode()) {
            if (list->IsTemplateNode()) return true;
        }
        return false;
    });
}

bool CTarnAppMgr::ChkEnabledNode() const {
    return TarnVisitBuses(*this, [](CTarnInterfaceList&, CTarnBusList& bus) { return bus.GetRootNode() != nullptr; });
}

CTarnWClkNode* CTarnAppMgr::CheckMasterConnection() const {
    CTarnWClkNode* found = nullptr;
    TarnVisitBuses(*this, [&found](CTarnInterfaceList&, CTarnBusList& bus) {
        for (const CTarnNodeList* list = bus.GetRootNode(); list != nullptr; list = list->GetNextNode()) {
            if (list->GetAudioNode() == nullptr) continue;
            CTarnWClkNode* clock = list->GetAudioNode()->GetWClkNode();
            if (clock->IsMasterNode() == 0) continue;
            for (std::uint32_t i = 0; i < clock->GetOutPlugNum(); ++i) {
                if (HasRecords(clock->GetWClkOut(i))) {
                    found = clock;
                    return true;
                }
            }
        }
        return false;
    });
    return found;
}

bool CTarnAppMgr::S200WarningChecker() {
    return AnyOtherDevice([](WrapHandle device) {
        std::uint32_t speed = 0;
        return wrap_device_getBusSpeed(device, &speed) != 0 && speed == kSlowSpeed;
    });
}

bool CTarnAppMgr::S200WarningChecker(std::uint64_t guid) {
    return AnyOtherDevice([guid](WrapHandle device) {
        std::uint64_t found = 0;
        wrap_device_getGUID(device, &found);
        if (found != guid) return false;
        std::uint32_t toDevice = 0, own = 0;
        return wrap_device_getMaxBusSpeedToDevice(device, &toDevice) != 0 &&
               wrap_device_getMaxBusSpeed(device, &own) != 0 && toDevice != own;
    });
}
