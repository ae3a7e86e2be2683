// The word-clock master of the network and the clock link of each connected device: one clock output of the
// master feeds one clock input of the other side; afterwards the devices must report the roles they were given.
#include <cstdlib>
#include <optional>
#include <exception>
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

// Joins the two clock plugs and checks that both devices took their roles.
void joinClockPlugs(ITarnDevice* master, ITarnDevice* slave, const ClockPlugs& plugs) {
    // Without a clock output on the master or a clock input on the slave there is no link to make.
    if (!plugs.found()) throw VelmorTarn::ETarnDeviceInvalidPlug();
    traceClockLink("CTarnBusContainer::connectClockPlugs connect Device", master, slave, plugs);
    plugs.source->connect(plugs.destination, false);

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
