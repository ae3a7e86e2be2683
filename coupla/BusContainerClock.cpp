// The word-clock master of the network and the clock link of each connected device: one clock output of the
// master feeds one clock input of the other side; afterwards the devices must report the roles they were given.
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "CTarnBusContainer.h"
#include "ETarnException.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "TarnTrace.h"

using VelmorTarn::ITarnDevice;
using VelmorTarn::ITarnPlug;

namespace {

const std::string kWordClockMaster = "WordClockMaster";
const std::string kIsWordClockMaster = "IsWordClockMaster";
const std::string kActualSFC = "ActualSFC";
const std::string kOn = "On";
const std::string kOff = "Off";

// The master's first clock output and the slave's first clock input; null where one has none.
struct ClockPlugs {
    ITarnPlug* source = nullptr;
    UInt32 sourceId = 0;
    ITarnPlug* destination = nullptr;
    UInt32 destinationId = 0;
    bool found() const { return source != nullptr && destination != nullptr; }
};

// The master's clock output is the one with sourceId, without one its first.
ClockPlugs clockPlugsOf(ITarnDevice* master, ITarnDevice* slave, std::optional<UInt32> sourceId = std::nullopt) {
    ClockPlugs plugs;
    if (!sourceId) {
        std::vector<unsigned int> sources;
        master->getPlugIds(false, VelmorTarn::kPlugTypeWordClock, sources);
        if (!sources.empty()) sourceId = sources.front();
    }
    std::vector<unsigned int> destinations;
    slave->getPlugIds(true, VelmorTarn::kPlugTypeWordClock, destinations);
    if (sourceId) {
        plugs.sourceId = *sourceId;
        plugs.source = master->getPlug(false, VelmorTarn::kPlugTypeWordClock, plugs.sourceId);
    }
    if (!destinations.empty()) {
        plugs.destinationId = destinations.front();
        plugs.destination = slave->getPlug(true, VelmorTarn::kPlugTypeWordClock, plugs.destinationId);
    }
    return plugs;
}

void traceClockLink(const char* what, ITarnDevice* master, ITarnDevice* slave, const ClockPlugs& plugs) {
    TarnTrace("%s '%s' plug '%s' (ID %u)\n to Device '%s' plug '%s' (ID %u)\n", what,
              master->getNameString(VelmorTarn::kNameStringModel).c_str(), plugs.source->getPlugName().c_str(),
              plugs.sourceId, slave->getNameString(VelmorTarn::kNameStringModel).c_str(),
              plugs.destination->getPlugName().c_str(), plugs.destinationId);
}

// Runs a step of the clock check; a failure is traced with the step's words and, when rethrow is set, leaves.
template <class Step>
void clockStep(const char* words, bool rethrow, Step step) {
    try {
        step();
    } catch (ETarnCode code) {
        TarnTrace("%sOSStatus = %ld\n", words, code);
        if (rethrow) throw;
    } catch (const std::exception&) {
        TarnTrace("%s\n", words);
        if (rethrow) throw;
    }
}

// A rate text as a number; a text that is not a number is 0.
UInt32 rateOf(const std::string& text) { return static_cast<UInt32>(std::strtoul(text.c_str(), nullptr, 10)); }

// The role the device reports ("On" or "Off"); none when it does not answer.
std::optional<std::string> reportedRole(ITarnDevice* device) {
    std::string role;
    try {
        if (device->getHALProperty(kIsWordClockMaster, role) != noErr) return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
    return role;
}

// Whether the link from the master's clock output to the slave's clock input is made.
bool linked(const ClockPlugs& plugs) {
    std::vector<ITarnPlug*> destinations;
    plugs.source->getConnections(destinations);
    return std::find(destinations.begin(), destinations.end(), plugs.destination) != destinations.end();
}

// Switches the master on and the slave off, and checks that both took their roles.
void takeClockRoles(ITarnDevice* master, ITarnDevice* slave) {
    if (!master->isStreamingDriver()) {
        clockStep("Setting 'WordClockMaster' property failed ", false,
                  [&] { master->setHALProperty(kWordClockMaster, kOn); });
    }
    if (!slave->isStreamingDriver()) {
        clockStep("Setting 'WordClockMaster' property failed ", true, [&] {
            slave->setHALProperty(kWordClockMaster, kOff);
            std::string claims;
            slave->getHALProperty(kIsWordClockMaster, claims);
            if (claims == kOn) throw VelmorTarn::ETarnRestoreDeviceClockStateWrong(slave);
        });
    }
    if (!master->isStreamingDriver()) {
        clockStep("Setting 'SampleRate' failed ", true, [&] {
            std::string actualText;
            master->getHALProperty(kActualSFC, actualText);
            const UInt32 actual = rateOf(actualText);
            const UInt32 rate = master->getSampleRate();
            if (actual != rate) {
                TarnTrace("CTarnBusContainer::connectClockPlugs() : TarnFs = %u MotherFs = %u\n", rate, actual);
                throw VelmorTarn::ETarnDeviceSampleRateMismatch(master);
            }
        });
    }
}

// Joins the two clock plugs and checks that both devices took their roles. A link refused (its roles, or the link
// itself) is taken down again, and a master that reported it was no master before is switched off again: nothing
// of it stays for the caller to undo.
void joinClockPlugs(ITarnDevice* master, ITarnDevice* slave, const ClockPlugs& plugs) {
    // Without a clock output on the master or a clock input on the slave there is no link to make.
    if (!plugs.found()) throw VelmorTarn::ETarnDeviceInvalidPlug();
    traceClockLink("CTarnBusContainer::connectClockPlugs connect Device", master, slave, plugs);
    const std::optional<std::string> masterRole =
        master->isStreamingDriver() ? std::nullopt : reportedRole(master);
    try {
        plugs.source->connect(plugs.destination, false);
        takeClockRoles(master, slave);
    } catch (...) {
        try {
            if (linked(plugs)) plugs.source->disconnect(plugs.destination, false);
            if (masterRole == kOff) master->setHALProperty(kWordClockMaster, kOff);
        } catch (...) {
            TarnTrace("CTarnBusContainer::connectClockPlugs: the refused clock link could not be undone\n");
        }
        throw;
    }
}

// What feeds the device's first clock input: nothing, or the clock output it follows.
std::vector<ITarnPlug*> clockSourcesOf(ITarnDevice* device) {
    std::vector<ITarnPlug*> sources;
    std::vector<unsigned int> inputs;
    device->getPlugIds(true, VelmorTarn::kPlugTypeWordClock, inputs);
    if (inputs.empty()) return sources;
    if (ITarnPlug* input = device->getPlug(true, VelmorTarn::kPlugTypeWordClock, inputs.front()))
        input->getConnections(sources);
    return sources;
}

// The device whose clock the computer follows; null when it follows none.
ITarnDevice* deviceClockingTheComputer(ITarnDevice* streamingDriver) {
    const std::vector<ITarnPlug*> sources = clockSourcesOf(streamingDriver);
    return sources.empty() ? nullptr : sources.front()->getParentDevice();
}

}  // namespace

ITarnDevice* CTarnBusContainer::getClockMaster() {
    if (ITarnDevice* named = m_busManagers.front()->getClockMaster()) m_clockMaster = named;
    return m_clockMaster;
}

void CTarnBusContainer::setClockMaster(ITarnDevice* master) {
    withConnectedDevicesAway([&] {
        setDevicesClockMaster(!master->isStreamingDriver());
        m_clockMaster = master;
    });
}

void CTarnBusContainer::setDevicesClockMaster(bool on) {
    if (m_busManagers.empty()) return;
    std::vector<ITarnDevice*> devices;
    m_busManagers.front()->getDeviceList(devices, false);
    for (ITarnDevice* device : devices) {
        if (!device->isStreamingDriver()) device->setHALProperty(kWordClockMaster, on ? kOn : kOff);
    }
}

void CTarnBusContainer::connectClockPlugs(ITarnDevice* master, ITarnDevice* slave) {
    joinClockPlugs(master, slave, clockPlugsOf(master, slave));
}

void CTarnBusContainer::connectClockPlugs(ITarnDevice* master, UInt32 sourcePlugId, ITarnDevice* slave) {
    joinClockPlugs(master, slave, clockPlugsOf(master, slave, sourcePlugId));
}

ITarnDevice* CTarnBusContainer::joinExternalClock(ITarnDevice* device, ITarnDevice* streamingDriver) {
    ITarnDevice* clocking = deviceClockingTheComputer(streamingDriver);
    if (clocking == nullptr) {
        connectClockPlugs(device, streamingDriver);
        return nullptr;
    }
    // A second link into the computer's clock input would be refused as a parameter error; the device follows the
    // clock already there, unless it follows one already (a link of a loaded configuration).
    if (clocking == device || !clockSourcesOf(device).empty()) return nullptr;
    connectClockPlugs(clocking, device);
    return clocking;
}

void CTarnBusContainer::disconnectClockPlugs(ITarnDevice* master, ITarnDevice* slave) {
    const ClockPlugs plugs = clockPlugsOf(master, slave);
    if (!plugs.found()) return;
    traceClockLink("CTarnBusContainer::discconnectClockPlugs disconnect Device", master, slave, plugs);
    plugs.source->disconnect(plugs.destination, false);
}

std::vector<ITarnDevice*> CTarnBusContainer::clockFollowersOf(ITarnDevice* device) {
    std::vector<ITarnDevice*> followers;
    std::vector<unsigned int> outputs;
    device->getPlugIds(false, VelmorTarn::kPlugTypeWordClock, outputs);
    for (unsigned int id : outputs) {
        ITarnPlug* output = device->getPlug(false, VelmorTarn::kPlugTypeWordClock, id);
        if (output == nullptr) continue;
        std::vector<ITarnPlug*> inputs;
        output->getConnections(inputs);
        for (ITarnPlug* input : inputs) {
            ITarnDevice* follower = input->getParentDevice();
            if (std::find(followers.begin(), followers.end(), follower) == followers.end())
                followers.push_back(follower);
        }
    }
    return followers;
}

std::exception_ptr CTarnBusContainer::linkClock(ITarnDevice* master, ITarnDevice* slave) {
    try {
        connectClockPlugs(master, slave);
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

std::vector<CTarnBusContainer::ClockLoss> CTarnBusContainer::clockAgain(const std::vector<ITarnDevice*>& followers,
                                                                        ITarnDevice* streamingDriver) {
    std::vector<ClockLoss> losses;
    if (m_connectedDevicesAway) return losses;
    // The devices still connected that follow no clock now, in the order they were connected: the followers of the
    // device that went, and the others (on a clock of their own).
    std::vector<ITarnDevice*> unclocked;
    std::vector<ITarnDevice*> ownClock;
    for (ITarnDevice* device : devicesInConnectionOrder()) {
        if (!device->isConnected() || !clockSourcesOf(device).empty()) continue;
        const bool follower = std::find(followers.begin(), followers.end(), device) != followers.end();
        (follower ? unclocked : ownClock).push_back(device);
    }
    const bool computerFollowed = std::find(followers.begin(), followers.end(), streamingDriver) != followers.end();
    const bool computerUnclocked = computerFollowed && deviceClockingTheComputer(streamingDriver) == nullptr;
    if (unclocked.empty() && !computerUnclocked) return losses;
    // Under a device's clock the computer follows the first of them that can give it one, as it follows the first
    // device joined; where none of them can and the computer followed the device that went, the first of the others
    // that can. Under the computer's clock, each of them follows the computer.
    const bool deviceClocks = m_clockMaster != streamingDriver;
    std::vector<ClockLoss> refused;  // the candidates that could not clock the computer, each with why
    if (deviceClocks && deviceClockingTheComputer(streamingDriver) == nullptr) {
        std::vector<ITarnDevice*> candidates = unclocked;
        if (computerUnclocked) candidates.insert(candidates.end(), ownClock.begin(), ownClock.end());
        for (ITarnDevice* candidate : candidates) {
            const std::exception_ptr failure = linkClock(candidate, streamingDriver);
            if (!failure) break;
            refused.push_back({candidate, failure});
        }
    }
    ITarnDevice* clock = deviceClocks ? deviceClockingTheComputer(streamingDriver) : streamingDriver;
    if (clock == nullptr) {
        // No connected device could be given the clock: nothing is connected that could clock the computer.
        if (refused.empty()) return losses;
        // Every one of them was refused: neither the computer nor the followers have a clock to follow. The computer
        // is told why the first one tried, the one a join would have made its clock, could not be; the others keep
        // the clock they follow.
        losses.push_back({streamingDriver, refused.front().cause});
        for (const ClockLoss& loss : refused) {
            if (std::find(unclocked.begin(), unclocked.end(), loss.device) != unclocked.end()) losses.push_back(loss);
        }
        return losses;
    }
    for (ITarnDevice* device : unclocked) {
        if (device == clock) continue;
        if (const std::exception_ptr failure = linkClock(clock, device)) losses.push_back({device, failure});
    }
    return losses;
}
