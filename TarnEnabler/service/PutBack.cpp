// The network put back after a failed load: the kept text restored with placeholders allowed, so that a device
// that left the bus since (the commonest reason a load fails) costs the others nothing, and the placeholders the
// restore left standing name what was not put back; a fault while it runs (a device that leaves or falls silent, a
// bus reset) costs that device at most, the put-back trying again in the bus as it is then; and what the devices
// send at its end, and what other programs had left sending that the load stopped.
#include "PutBack.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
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
#include "WritableBusManager.h"
#include "tCMS.h"

namespace VelmorTarn {
namespace {

const char kNoLongerOnTheBus[] = "it is no longer on the bus";
const char kDoesNotAnswer[] = "it does not answer";

// How many times the put-back tries the kept network: each attempt after the first follows a bus reset (a cable
// plugged in, a device that left or came back), a failure after which devices were set aside, or one failure that
// named nobody. A few faults in a row are what a studio meets while a cable is plugged in; a bus that keeps
// changing beyond that gets a put-back that says it failed rather than one that never ends.
constexpr int kAttempts = 5;

// Why a device the service names for a failure is set aside, by the failure's code: only failures of that device's
// own (its streams find no room, it does not take its clock role or rate).
struct FailureWhy {
    ETarnCode code;
    const char* why;
};
constexpr FailureWhy kFailureWhys[] = {
    {1005, "the bus has no room for its streams"},
    {1012, "the bus has no channel left for its streams"},
    {1018, "it does not run at the network's rate"},
    {1020, "it does not follow the word clock it was given"},
    {1022, "it does not run at the rate it was set to"},
};

const char* whyOfFailure(ETarnCode code) {
    for (const FailureWhy& failure : kFailureWhys)
        if (failure.code == code) return failure.why;
    return nullptr;
}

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
// one the put-back set aside, for the reason it was; another whose GUID is on the bus was left as it is at its rate;
// the others have left.
std::vector<DeviceNotPutBack> placeholdersLeft(ItCMS& service, const std::map<UInt64, std::string>& setAside) {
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
        if (!onTheBus(live, notPutBack.device.guid)) {
            // It left.
        } else if (const auto aside = setAside.find(notPutBack.device.guid); aside != setAside.end()) {
            notPutBack.why = aside->second;
        } else {
            const UInt32 rate = device->getSampleRate();
            notPutBack.why = rate == 0 ? "it cannot run at the network's rate"
                                       : "it cannot run at " + kiloHertz(rate) + " kHz";
        }
        left.push_back(std::move(notPutBack));
    }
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

// The bus generation of the first bus manager, where its class can tell; a bus reset changes it, and every device
// that leaves or comes back resets the bus.
std::optional<UInt32> generationOf(ItCMS& service) {
    try {
        std::vector<ITarnBusManager*> busManagers;
        service.getBusManagers(busManagers);
        auto* writable = busManagers.empty() ? nullptr : dynamic_cast<WritableBusManager*>(busManagers.front());
        UInt32 generation = 0;
        if (writable != nullptr && writable->getBusGeneration(&generation) == noErr) return generation;
    } catch (...) {
    }
    return std::nullopt;
}

std::set<UInt64> guidsOf(const std::map<UInt64, std::string>& setAside) {
    std::set<UInt64> guids;
    for (const auto& [guid, why] : setAside) guids.insert(guid);
    return guids;
}

// One attempt at the kept network, the devices set aside left as they are. A service of another class than the
// enabler's own has no put-back of its own: its setConfiguration keeps placeholders all the same.
void putBackOnce(ItCMS& service, const std::string& kept, const std::set<UInt64>& setAside) {
    if (auto* own = dynamic_cast<tCMS*>(&service)) {
        own->putConfigurationBack(kept, setAside);
        return;
    }
    service.setConfiguration(kept, false, true, true);
}

// After an attempt that failed with the bus as it was: the devices to set aside, each with why. Those that do not
// answer now; and the device the service named for the failure, where it names one for a cause of that device's
// own. Never throws.
std::map<UInt64, std::string> culprits(ItCMS& service, ETarnCode failure,
                                       const std::map<UInt64, std::string>& setAside) {
    std::map<UInt64, std::string> found;
    for (const UInt64 guid : sendingNow(service).silent())
        if (setAside.count(guid) == 0) found[guid] = kDoesNotAnswer;
    try {
        ITarnDevice* named = service.getOffendingDevice();
        const char* why = whyOfFailure(failure);
        if (named != nullptr && why != nullptr && !named->isStreamingDriver() && !named->isPlaceholder()) {
            const UInt64 guid = named->getGUID();
            if (setAside.count(guid) == 0 && found.count(guid) == 0) found[guid] = why;
        }
    } catch (...) {
        TarnTrace("putNetworkBack(): the device the failure names could not be read\n");
    }
    return found;
}

// The bus managers let the placeholders a put-back left go: the network holds no such devices. Never throws.
void letPlaceholdersGo(ItCMS& service) {
    try {
        std::vector<ITarnBusManager*> busManagers;
        service.getBusManagers(busManagers);
        for (ITarnBusManager* busManager : busManagers) busManager->destroyAllPlaceholderDevices();
    } catch (...) {
        TarnTrace("putNetworkBack(): the placeholders could not be let go\n");
    }
}

// The put-back of the kept network alone, attempt after attempt (see kAttempts): after a bus reset (a cable plugged
// in, a device that left or came back) the next runs in the new bus generation with the devices on the bus then;
// after a failure with the bus as it was, without the devices that do not answer or that the failure names, set
// aside. A failure in which nothing changed and nobody can be named is tried once more (a device may have failed
// only for a moment), then ends the put-back as Failed. The reading of what the devices send, taken at the end of
// an attempt that succeeded, is its read-back: a bus reset while it is taken leaves what it read in the past, and
// the put-back starts over.
PutBack restoreKept(ItCMS& service, const std::string& kept) {
    PutBack result;
    Reader reader;
    if (const std::optional<std::string> fault = ConfigurationIntake::read(kept, reader)) {
        TarnTrace("putNetworkBack(): the kept network cannot be read: %s\n", fault->c_str());
        result.outcome = PutBack::Outcome::Failed;
        result.failure = failureCode<ETarnFileOperationException>();
        result.sending = sendingNow(service);
        return result;
    }
    if (!holdsALink(reader)) {
        result.sending = sendingNow(service);
        return result;
    }
    std::map<UInt64, std::string> setAside;
    bool triedAgainBlind = false;
    for (int attempt = 1;; ++attempt) {
        const bool last = attempt == kAttempts;
        hearPendingBusChanges();
        const std::optional<UInt32> generation = generationOf(service);
        ETarnCode failure = kTarnUnknownException;
        try {
            putBackOnce(service, kept, guidsOf(setAside));
            result.sending = sendingNow(service);
            if (generationOf(service) == generation || last) {
                try {
                    result.notPutBack = placeholdersLeft(service, setAside);
                } catch (...) {
                    // The network is put back; which devices were not cannot be told.
                    TarnTrace("putNetworkBack(): the devices not put back could not be read\n");
                }
                letPlaceholdersGo(service);
                result.outcome = result.notPutBack.empty() ? PutBack::Outcome::Whole : PutBack::Outcome::WithoutSome;
                return result;
            }
            TarnTrace("putNetworkBack(): the bus was reset as the put-back ended; it starts over\n");
            continue;
        } catch (const ETarnCode& code) {
            failure = code;
        } catch (...) {
        }
        hearPendingBusChanges();
        const bool busChanged = generationOf(service) != generation;
        std::map<UInt64, std::string> newlySetAside;
        if (!busChanged && !last) newlySetAside = culprits(service, failure, setAside);
        if (last || (!busChanged && newlySetAside.empty() && triedAgainBlind)) {
            TarnTrace("putNetworkBack(): the put-back failed (%ld) at its attempt %d\n", static_cast<long>(failure),
                      attempt);
            letPlaceholdersGo(service);
            result.outcome = PutBack::Outcome::Failed;
            result.failure = failure;
            result.sending = sendingNow(service);
            return result;
        }
        if (!busChanged && newlySetAside.empty()) triedAgainBlind = true;
        setAside.insert(newlySetAside.begin(), newlySetAside.end());
        TarnTrace("putNetworkBack(): attempt %d failed (%ld)%s; %zu device(s) set aside\n", attempt,
                  static_cast<long>(failure), busChanged ? " as the bus changed" : "", setAside.size());
    }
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
    result.othersStopped = othersStopped(leftSending, result.sending);
    return result;
}

}  // namespace VelmorTarn
