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

#include "BusChanges.h"
#include "CTarnBus.h"
#include "CTarnBusManager.h"
#include "ConfigurationIntake.h"
#include "DeviceRunning.h"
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

// A read device of the computer's kind: the file's entry for the computer's own streaming driver.
constexpr UInt32 kComputerKind = 0;

// How many times the put-back tries the kept network: each attempt after the first follows a bus reset (a cable
// plugged in, a device that left or came back), a failure after which devices were set aside, or one failure that
// named nobody. A few faults in a row are what a studio meets while a cable is plugged in; a bus that keeps
// changing beyond that gets a put-back that says it failed rather than one that never ends.
constexpr int kAttempts = 5;

// Who the put-back leaves out of a round, by cause: one rule for all (LeftOut::judge). A device that left the bus
// needs none: the restore stands a placeholder in for it. Any other device is set aside only where it cannot take
// its connections now.
enum class Cause {
    // It does not answer now: looked at again before every round, and put back once it answers.
    Silent,
    // The bus has no room for its streams: left out for the rest of the put-back.
    NoRoom,
    // It answers, yet a step of its own failed (a clock role or a rate it did not take, a write it refused): the
    // first time it is claimed again and made whole, and takes part in the next round, as a moment's silence may
    // have left it so; where it fails again, it is left out for the rest of the put-back, named with the cause.
    OwnStep,
};

// The cause and the why of a failure that names a device, by the failure's code.
struct FailureWhy {
    ETarnCode code;
    Cause cause;
    const char* why;
};
constexpr FailureWhy kFailureWhys[] = {
    {1005, Cause::NoRoom, "the bus has no room for its streams"},
    {1012, Cause::NoRoom, "the bus has no channel left for its streams"},
    {1018, Cause::OwnStep, "it does not run at the network's rate"},
    {1020, Cause::OwnStep, "it does not follow the word clock it was given"},
    {1022, Cause::OwnStep, "it does not run at the rate it was set to"},
};
// Any other failure of a step of the device's own (a write it answered busy, or not at all, ...).
constexpr FailureWhy kOwnStepFailed{0, Cause::OwnStep, "it refuses what it is told"};

const FailureWhy& whyOfFailure(ETarnCode code) {
    for (const FailureWhy& failure : kFailureWhys)
        if (failure.code == code) return failure;
    return kOwnStepFailed;
}

std::vector<ITarnBusManager*> busManagersOf(ItCMS& service) {
    std::vector<ITarnBusManager*> busManagers;
    service.getBusManagers(busManagers);
    return busManagers;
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

bool listed(const std::vector<ITarnDevice*>& live, UInt64 guid) {
    for (ITarnDevice* device : live) {
        if (!device->isStreamingDriver() && device->getGUID() == guid) return true;
    }
    return false;
}

// Whether a node of that GUID is on the bus manager's bus, as the bus lists its nodes (a device the bus manager
// could not claim is on the bus all the same). Without a bus to ask: whether the bus manager lists it.
bool onTheBus(ITarnBusManager& busManager, const std::vector<ITarnDevice*>& live, UInt64 guid) {
    auto* own = dynamic_cast<CTarnBusManager*>(&busManager);
    if (own == nullptr) return listed(live, guid);
    return own->getBus()->SearchDeviceByGUID(guid, nullptr);
}

std::string nameOf(ITarnDevice& placeholder, unsigned int index) {
    try {
        return placeholder.getNameString(index);
    } catch (...) {
        return {};
    }
}

// The placeholders the restore left on the first bus manager, each the kept text's device that was not put back:
// one no longer on the bus has left; one the put-back set aside, for the reason it was; one the bus manager lists was
// left as it is at its rate; one it does not list could not be claimed: it does not answer.
std::vector<DeviceNotPutBack> placeholdersLeft(ItCMS& service, const std::map<UInt64, std::string>& setAside) {
    std::vector<DeviceNotPutBack> left;
    const std::vector<ITarnBusManager*> busManagers = busManagersOf(service);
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
        const UInt64 guid = notPutBack.device.guid;
        if (!onTheBus(*busManagers.front(), live, guid)) {
            // It left.
        } else if (const auto aside = setAside.find(guid); aside != setAside.end()) {
            notPutBack.why = aside->second;
        } else if (!listed(live, guid)) {
            notPutBack.why = kDoesNotAnswer;
        } else {
            const UInt32 rate = device->getSampleRate();
            notPutBack.why = rate == 0 ? "it cannot run at the network's rate"
                                       : "it cannot run at " + kiloHertz(rate) + " kHz";
        }
        left.push_back(std::move(notPutBack));
    }
    return left;
}

// A load that failed because a device left, or a bus reset, may not have let the bus managers hear the change: once
// heard, they list the devices on the bus now, each claimed in the new generation.
void hearPendingBusChanges(ItCMS& service) {
    try {
        hearBusChanges(busManagersOf(service));
    } catch (...) {
        TarnTrace("putNetworkBack(): the bus managers could not be listed to hear the bus change\n");
    }
}

// What every device on the bus says of its output now, each asked once. Never throws.
NetworkSending sendingNow(ItCMS& service) {
    try {
        const std::vector<ITarnBusManager*> busManagers = busManagersOf(service);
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
        const std::vector<ITarnBusManager*> busManagers = busManagersOf(service);
        auto* writable = busManagers.empty() ? nullptr : dynamic_cast<WritableBusManager*>(busManagers.front());
        UInt32 generation = 0;
        if (writable != nullptr && writable->getBusGeneration(&generation) == noErr) return generation;
    } catch (...) {
    }
    return std::nullopt;
}

// One round of the kept network, the devices set aside left as they are; the device at fault where a step of one
// device's failed it. A service of another class than the enabler's own has no put-back of its own: its
// setConfiguration keeps placeholders all the same, and names a device only as its offending device.
void putBackOnce(ItCMS& service, const std::string& kept, tCMS::PutBackRound& round) {
    if (auto* own = dynamic_cast<tCMS*>(&service)) {
        own->putConfigurationBack(kept, round);
        return;
    }
    round.deviceAtFault = 0;
    service.setConfiguration(kept, false, true, true);
}

// The bus managers claim again the devices left unavailable (a stop of theirs failed while they did not answer, and
// they are not driven until claimed again) and those of `failed`: each is read again, and one that answers now is
// taken back whole, with what its transporter still holds for it. Never throws.
void takeBackDevices(ItCMS& service, const std::set<UInt64>& failed = {}) {
    try {
        const std::vector<ITarnBusManager*> busManagers = busManagersOf(service);
        for (ITarnBusManager* busManager : busManagers)
            if (auto* own = dynamic_cast<CTarnBusManager*>(busManager)) own->claimDevicesAgain(failed);
    } catch (...) {
        TarnTrace("putNetworkBack(): the devices could not be claimed again\n");
    }
}

// The bus managers list the devices on the bus again, as after a bus reset: a device that did not answer at a reset
// is not listed, and may answer now. Never throws.
void listDevicesAgain(ItCMS& service) {
    try {
        const std::vector<ITarnBusManager*> busManagers = busManagersOf(service);
        for (ITarnBusManager* busManager : busManagers) busManager->forceRecache();
    } catch (...) {
        TarnTrace("putNetworkBack(): the devices could not be listed again\n");
    }
}

// The devices of the kept text that are on the bus though the bus manager does not list them: they could not be
// claimed when the bus manager last looked (they did not answer). Never throws.
std::vector<UInt64> keptDevicesUnlisted(ItCMS& service, const std::set<UInt64>& keptDevices) {
    std::vector<UInt64> unlisted;
    try {
        const std::vector<ITarnBusManager*> busManagers = busManagersOf(service);
        if (busManagers.empty()) return unlisted;
        std::vector<ITarnDevice*> live;
        busManagers.front()->getDeviceList(live, false);
        for (const UInt64 guid : keptDevices)
            if (!listed(live, guid) && onTheBus(*busManagers.front(), live, guid)) unlisted.push_back(guid);
    } catch (...) {
        unlisted.clear();
    }
    return unlisted;
}

// The device of that GUID the first bus manager lists (the computer's own stream device aside), if it lists one.
ITarnDevice* listedDevice(ItCMS& service, UInt64 guid) {
    const std::vector<ITarnBusManager*> busManagers = busManagersOf(service);
    if (busManagers.empty()) return nullptr;
    std::vector<ITarnDevice*> live;
    busManagers.front()->getDeviceList(live, false);
    for (ITarnDevice* device : live)
        if (!device->isStreamingDriver() && device->getGUID() == guid) return device;
    return nullptr;
}

// Whether the device the bus manager lists by that GUID says what it sends when asked once now. Never throws.
bool answersNow(ItCMS& service, UInt64 guid) {
    try {
        bool running = false;
        ITarnDevice* device = listedDevice(service, guid);
        return device != nullptr && deviceSaysRunning(*device, false, &running) == noErr;
    } catch (...) {
        return false;
    }
}

// The GUIDs of the devices of the text's first bus, the computer's entry aside.
std::set<UInt64> devicesOf(Reader& reader) {
    std::set<UInt64> guids;
    TarnConfigurationRead* configuration = reader.getConfiguration();
    std::vector<TarnBusManagerRead*> buses;
    if (configuration != nullptr && configuration->m_network != nullptr)
        configuration->m_network->getBusManagers(buses);
    if (buses.empty()) return guids;
    std::vector<TarnDeviceRead*> devices;
    buses.front()->getDevices(devices);
    for (TarnDeviceRead* device : devices)
        if (device->m_kind != kComputerKind) guids.insert(device->m_guid);
    return guids;
}

// A device on the bus that the put-back could not get an answer from, named as the bus manager lists it.
std::optional<DeviceNotPutBack> silentDevice(ItCMS& service, UInt64 guid) {
    ITarnDevice* device = listedDevice(service, guid);
    if (device == nullptr) return std::nullopt;
    return DeviceNotPutBack{{guid, nameOf(*device, kNameStringModel), nameOf(*device, kNameStringNickName)},
                            kDoesNotAnswer};
}

// The device a round's failure names, with the failure's cause: the device whose own step failed it, else the
// service's offending device; none for the computer, a placeholder, or a device the kept text does not name.
std::map<UInt64, const FailureWhy*> namedBy(ItCMS& service, ETarnCode failure, UInt64 deviceAtFault,
                                            const std::set<UInt64>& keptDevices) {
    std::map<UInt64, const FailureWhy*> named;
    try {
        UInt64 guid = deviceAtFault;
        if (guid == 0) {
            ITarnDevice* offending = service.getOffendingDevice();
            if (offending != nullptr && !offending->isStreamingDriver() && !offending->isPlaceholder())
                guid = offending->getGUID();
        }
        if (keptDevices.count(guid) != 0) named[guid] = &whyOfFailure(failure);
    } catch (...) {
        TarnTrace("putNetworkBack(): the device the failure names could not be read\n");
    }
    return named;
}

// Who the put-back leaves out of its rounds, and why (Cause): the one rule, applied after every round that failed
// with the bus as it was, or that ended with a device put back that did not answer.
class LeftOut {
public:
    explicit LeftOut(std::set<UInt64> keptDevices) : m_keptDevices(std::move(keptDevices)) {}

    const std::set<UInt64>& keptDevices() const { return m_keptDevices; }
    std::set<UInt64> guids() const {
        std::set<UInt64> guids;
        for (const auto& [guid, aside] : m_aside) guids.insert(guid);
        return guids;
    }
    // Why each device set aside is, by GUID.
    std::map<UInt64, std::string> whys() const {
        std::map<UInt64, std::string> whys;
        for (const auto& [guid, aside] : m_aside) whys[guid] = aside.why;
        return whys;
    }
    bool isAside(UInt64 guid) const { return m_aside.count(guid) != 0; }

    // After a round: every device left unavailable, and every device `named` (each with its failure's cause), is
    // claimed again; those of the kept text that still do not answer are set aside as silent; of the others named,
    // one whose streams found no room is set aside, and one whose own step failed is set aside only where it had
    // already been made whole once in this put-back. Whether anything changed for the next round. Never throws.
    bool judge(ItCMS& service, const std::map<UInt64, const FailureWhy*>& named) {
        std::set<UInt64> failed;
        for (const auto& [guid, why] : named) failed.insert(guid);
        takeBackDevices(service, failed);
        bool changed = false;
        std::vector<UInt64> silent = sendingNow(service).silent();
        if (!silent.empty()) listDevicesAgain(service);
        const std::vector<UInt64> unlisted = keptDevicesUnlisted(service, m_keptDevices);
        silent.insert(silent.end(), unlisted.begin(), unlisted.end());
        for (const UInt64 guid : silent) {
            if (isAside(guid) || m_keptDevices.count(guid) == 0) continue;
            m_aside[guid] = {Cause::Silent, kDoesNotAnswer};
            changed = true;
        }
        for (const auto& [guid, why] : named) {
            if (isAside(guid)) continue;
            if (why->cause == Cause::OwnStep && m_madeWhole.insert(guid).second) {
                TarnTrace("putNetworkBack(): a device whose own step failed (%s) is claimed again\n", why->why);
                changed = true;
                continue;
            }
            m_aside[guid] = {why->cause, why->why};
            changed = true;
        }
        return changed;
    }

    // Before a round: a device of the kept text that did not answer when the bus manager last looked is looked for
    // again, and one set aside as silent takes part again once it answers: the bus manager lists it again (it took
    // its claim), and, claimed again where its last stop went unanswered, it says what it sends. A device that missed
    // a few transactions (a moment's silence, not a departure) is put back with the others. Whether any set aside
    // takes part again. Never throws.
    bool lookAgain(ItCMS& service) {
        const bool anySilent = std::any_of(m_aside.begin(), m_aside.end(),
                                           [](const auto& aside) { return aside.second.cause == Cause::Silent; });
        const bool anyUnlisted = !keptDevicesUnlisted(service, m_keptDevices).empty();
        if (!anySilent && !anyUnlisted) return false;
        if (anyUnlisted) listDevicesAgain(service);
        if (anySilent) takeBackDevices(service);
        const std::vector<UInt64> stillUnlisted = keptDevicesUnlisted(service, m_keptDevices);
        return std::erase_if(m_aside, [&](const auto& aside) {
                   return aside.second.cause == Cause::Silent &&
                          std::find(stillUnlisted.begin(), stillUnlisted.end(), aside.first) ==
                              stillUnlisted.end() &&
                          answersNow(service, aside.first);
               }) != 0;
    }

    // The devices of the kept text that the reading says did not answer and that were not set aside: they took no
    // part in the network put back, whatever the restore did.
    std::vector<UInt64> silentIn(const NetworkSending& sending) const {
        std::vector<UInt64> silent;
        for (const UInt64 guid : sending.silent())
            if (!isAside(guid) && m_keptDevices.count(guid) != 0) silent.push_back(guid);
        return silent;
    }

private:
    struct Aside {
        Cause cause;
        std::string why;
    };
    std::set<UInt64> m_keptDevices;
    std::map<UInt64, Aside> m_aside;
    // The devices claimed again after a step of their own failed.
    std::set<UInt64> m_madeWhole;
};

// The bus managers let the placeholders a put-back left go: the network holds no such devices. Never throws.
void letPlaceholdersGo(ItCMS& service) {
    try {
        const std::vector<ITarnBusManager*> busManagers = busManagersOf(service);
        for (ITarnBusManager* busManager : busManagers) busManager->destroyAllPlaceholderDevices();
    } catch (...) {
        TarnTrace("putNetworkBack(): the placeholders could not be let go\n");
    }
}

// The put-back once its rounds are over: the devices not put back named, each with why (at the last round, a device
// that did not answer is named all the same), and the placeholders let go.
PutBack ended(ItCMS& service, PutBack result, const LeftOut& leftOut, const std::vector<UInt64>& silent) {
    try {
        result.notPutBack = placeholdersLeft(service, leftOut.whys());
        for (const UInt64 guid : silent)
            if (std::optional<DeviceNotPutBack> named = silentDevice(service, guid))
                result.notPutBack.push_back(std::move(*named));
    } catch (...) {
        // The network is put back; which devices were not cannot be told.
        TarnTrace("putNetworkBack(): the devices not put back could not be read\n");
    }
    letPlaceholdersGo(service);
    result.outcome = result.notPutBack.empty() ? PutBack::Outcome::Whole : PutBack::Outcome::WithoutSome;
    return result;
}

PutBack failed(ItCMS& service, PutBack result, ETarnCode failure) {
    letPlaceholdersGo(service);
    result.outcome = PutBack::Outcome::Failed;
    result.failure = failure;
    result.sending = sendingNow(service);
    return result;
}

// The put-back of the kept network alone, round after round (see kAttempts): after a bus reset (a cable plugged in,
// a device that left or came back) the next runs in the new bus generation with the devices on the bus then; after
// a round that failed with the bus as it was, or that put back a device that did not answer, LeftOut::judge says who
// is left out of the next. A failure in which nothing changed and nobody can be named is tried once more (a device
// may have failed only for a moment), then ends the put-back as Failed. The reading of what the devices send, taken
// at the end of a round that succeeded, is its read-back: a bus reset while it is taken leaves what it read in the
// past, and the put-back starts over.
PutBack restoreKept(ItCMS& service, const std::string& kept) {
    PutBack result;
    Reader reader;
    if (const std::optional<std::string> fault = ConfigurationIntake::read(kept, reader)) {
        TarnTrace("putNetworkBack(): the kept network cannot be read: %s\n", fault->c_str());
        return failed(service, result, failureCode<ETarnFileOperationException>());
    }
    if (!holdsALink(reader)) {
        result.sending = sendingNow(service);
        return result;
    }
    LeftOut leftOut(devicesOf(reader));
    bool triedAgainBlind = false;
    for (int attempt = 1;; ++attempt) {
        const bool last = attempt == kAttempts;
        hearPendingBusChanges(service);
        leftOut.lookAgain(service);
        const std::optional<UInt32> generation = generationOf(service);
        tCMS::PutBackRound round{leftOut.guids()};
        ETarnCode failure = kTarnUnknownException;
        bool succeeded = false;
        try {
            putBackOnce(service, kept, round);
            result.sending = sendingNow(service);
            succeeded = true;
        } catch (const ETarnCode& code) {
            failure = code;
        } catch (...) {
        }
        if (!succeeded) hearPendingBusChanges(service);
        const bool busChanged = generationOf(service) != generation;
        if (busChanged && !last) {
            TarnTrace("putNetworkBack(): the bus was reset in round %d; the put-back starts over\n", attempt);
            continue;
        }
        if (succeeded) {
            const std::vector<UInt64> silent = busChanged ? std::vector<UInt64>{} : leftOut.silentIn(result.sending);
            if (last) return ended(service, result, leftOut, silent);
            // A device put back that did not answer at its turn (its stop failed while it was silent, and it was not
            // driven since) is taken back, and the network put back again, without it where it still does not
            // answer; a device set aside that answers now (its silence was a moment's) is put back with the others.
            if (!silent.empty()) leftOut.judge(service, {});
            if (!silent.empty() || leftOut.lookAgain(service)) {
                TarnTrace("putNetworkBack(): round %d left devices to look at again; the put-back starts over\n",
                          attempt);
                continue;
            }
            return ended(service, result, leftOut, silent);
        }
        const bool judged =
            !last && !busChanged &&
            leftOut.judge(service, namedBy(service, failure, round.deviceAtFault, leftOut.keptDevices()));
        if (judged || (!last && !busChanged && !triedAgainBlind)) {
            triedAgainBlind = triedAgainBlind || !judged;
            TarnTrace("putNetworkBack(): round %d failed (%ld); %zu device(s) set aside\n", attempt,
                      static_cast<long>(failure), leftOut.guids().size());
            continue;
        }
        TarnTrace("putNetworkBack(): the put-back failed (%ld) at its round %d\n", static_cast<long>(failure), attempt);
        return failed(service, result, failure);
    }
}

}  // namespace

std::string keepNetwork(ItCMS& service) {
    // A bus reset makes every device wait to be claimed again: a reading it overtook is taken again once the bus
    // change is heard.
    for (int reading = 1; reading <= 2; ++reading) {
        std::string kept;
        try {
            service.getConfiguration(kept);
            return kept;
        } catch (...) {
        }
        hearPendingBusChanges(service);
    }
    TarnTrace("keepNetwork(): the network cannot be read, and will not be put back\n");
    return {};
}

PutBack putNetworkBack(ItCMS& service, const std::string& kept, const LeftSending& leftSending) {
    PutBack result = restoreKept(service, kept);
    result.othersStopped = othersStopped(leftSending, result.sending);
    return result;
}

}  // namespace VelmorTarn
