// The network put back after a failed load: the kept text restored with placeholders allowed, so that a device
// that left the bus since (the commonest reason a load fails) costs the others nothing, and the placeholders the
// restore left standing name what was not put back; and what other programs had left sending that the load stopped.
#include "PutBack.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "CFRunLoop.h"
#include "ConfigurationIntake.h"
#include "ETarnException.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ItCMS.h"
#include "Reader.h"
#include "TarnBusManagerRead.h"
#include "TarnConfigurationRead.h"
#include "TarnDeviceRead.h"
#include "TarnNetworkRead.h"
#include "TarnTrace.h"

namespace VelmorTarn {
namespace {

const char kNoLongerOnTheBus[] = "it is no longer on the bus";

// Whether the network the text describes holds a connection: every connection has an output end. A restore
// applies the first bus alone.
bool holdsALink(Reader& reader) {
    TarnConfigurationRead* configuration = reader.getConfiguration();
    std::vector<TarnBusManagerRead*> buses;
    if (configuration != nullptr && configuration->m_network != nullptr)
        configuration->m_network->getBusManagers(buses);
    if (buses.empty()) return false;
    std::vector<TarnDeviceRead*> devices;
    buses.front()->getDevices(devices);
    for (TarnDeviceRead* device : devices) {
        if (device->hasOutputConnections() || device->clockmaster()) return true;
    }
    return false;
}

// A rate as the programs say it to a person: 44100 is "44.1", 48000 "48".
std::string kiloHertz(UInt32 rate) {
    std::string text = std::to_string(rate / 1000);
    if (const UInt32 hundreds = rate % 1000 / 100; hundreds != 0) text += "." + std::to_string(hundreds);
    return text;
}

bool onTheBus(const std::vector<ITarnDevice*>& live, UInt64 guid) {
    for (ITarnDevice* device : live) {
        if (!device->isStreamingDriver() && device->getGUID() == guid) return true;
    }
    return false;
}

std::string nameOf(ITarnDevice& placeholder, unsigned int index) {
    try {
        return placeholder.getNameString(index);
    } catch (...) {
        return {};
    }
}

// The placeholders the restore left on the first bus manager, each the kept text's device that was not put back:
// one whose GUID is on the bus was left as it is at its rate; the others have left. The bus managers then let
// every placeholder go.
std::vector<DeviceNotPutBack> placeholdersLeft(ItCMS& service) {
    std::vector<DeviceNotPutBack> left;
    std::vector<ITarnBusManager*> busManagers;
    service.getBusManagers(busManagers);
    if (busManagers.empty()) return left;
    std::vector<ITarnDevice*> all;
    std::vector<ITarnDevice*> live;
    busManagers.front()->getDeviceList(all, true);
    busManagers.front()->getDeviceList(live, false);
    for (ITarnDevice* device : all) {
        if (!device->isPlaceholder()) continue;
        DeviceNotPutBack notPutBack{{device->getGUID(), nameOf(*device, kNameStringModel),
                                     nameOf(*device, kNameStringNickName)},
                                    kNoLongerOnTheBus};
        if (onTheBus(live, notPutBack.device.guid)) {
            const UInt32 rate = device->getSampleRate();
            notPutBack.why = rate == 0 ? "it cannot run at the network's rate"
                                       : "it cannot run at " + kiloHertz(rate) + " kHz";
        }
        left.push_back(std::move(notPutBack));
    }
    for (ITarnBusManager* busManager : busManagers) busManager->destroyAllPlaceholderDevices();
    return left;
}

// The bus-change notifications are delivered on this thread's run loop, and a load that failed because a device
// left may not have let them run: one pass hears them, so that the bus manager lists the devices on the bus now.
void hearPendingBusChanges() { CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false); }

// What every device on the bus says of its output now, each asked once. Never throws.
NetworkSending sendingNow(ItCMS& service) {
    try {
        std::vector<ITarnBusManager*> busManagers;
        service.getBusManagers(busManagers);
        return NetworkSending::read(busManagers);
    } catch (...) {
        TarnTrace("putNetworkBack(): what the devices send could not be read\n");
        return {};
    }
}

// The devices of `left` that say, in the reading taken at the put-back's end, that they no longer send, by GUID in
// the reading's order. A device that did not answer, or left, is not claimed stopped.
std::vector<UInt64> othersStopped(const LeftSending& left, const NetworkSending& sending) {
    std::vector<UInt64> guids;
    for (const DeviceSaid& said : sending.devices()) {
        if (said.says != DeviceSays::Stopped) continue;
        if (std::find(left.guids().begin(), left.guids().end(), said.guid) != left.guids().end())
            guids.push_back(said.guid);
    }
    return guids;
}

// The put-back of the kept network alone.
PutBack restoreKept(ItCMS& service, const std::string& kept) {
    PutBack result;
    Reader reader;
    if (const std::optional<std::string> fault = ConfigurationIntake::read(kept, reader)) {
        TarnTrace("putNetworkBack(): the kept network cannot be read: %s\n", fault->c_str());
        result.outcome = PutBack::Outcome::Failed;
        result.failure = failureCode<ETarnFileOperationException>();
        return result;
    }
    if (!holdsALink(reader)) return result;
    hearPendingBusChanges();
    try {
        service.setConfiguration(kept, false, true, true);
    } catch (const ETarnCode& code) {
        result.outcome = PutBack::Outcome::Failed;
        result.failure = code;
        return result;
    } catch (...) {
        result.outcome = PutBack::Outcome::Failed;
        result.failure = kTarnUnknownException;
        return result;
    }
    try {
        result.notPutBack = placeholdersLeft(service);
    } catch (...) {
        // The network is put back; which devices were not cannot be told.
        TarnTrace("putNetworkBack(): the devices not put back could not be read\n");
    }
    result.outcome = result.notPutBack.empty() ? PutBack::Outcome::Whole : PutBack::Outcome::WithoutSome;
    return result;
}

}  // namespace

std::string keepNetwork(ItCMS& service) {
    std::string kept;
    try {
        service.getConfiguration(kept);
    } catch (...) {
        TarnTrace("keepNetwork(): the network cannot be read, and will not be put back\n");
        kept.clear();
    }
    return kept;
}

PutBack putNetworkBack(ItCMS& service, const std::string& kept, const LeftSending& leftSending) {
    PutBack result = restoreKept(service, kept);
    result.sending = sendingNow(service);
    result.othersStopped = othersStopped(leftSending, result.sending);
    return result;
}

}  // namespace VelmorTarn
