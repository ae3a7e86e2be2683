// The restorer's device phase: pairing the file's devices with live devices, restoring them, placeholders for
// the missing ones, substitution by spare devices of the same model, the bus's sample rate and device order.
#include <algorithm>
#include <memory>

#include "DeviceMetadataHelper.h"
#include "DeviceOrder.h"
#include "ETarnException.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "RestorableBusManager.h"
#include "Restorer.h"
#include "Subject.h"
#include "TarnBusManagerRead.h"
#include "TarnDeviceRead.h"
#include "TarnPlaceholderDevice.h"
#include "TarnPlugRead.h"
#include "TarnTrace.h"

using VelmorTarn::raise;

namespace {

// The transporters' HAL properties that hold the selection masks of the device's channel maps.
const std::string kSelInputMaskProperty = "selInputChanMask";
const std::string kSelOutputMaskProperty = "selOutputChanMask";

// Direction flags of the device model.
constexpr bool kInput = true;
constexpr bool kOutput = false;

// The device's current mask, read for the trace only: a device that cannot tell is still set.
void traceMaskBefore(VelmorTarn::ITarnDevice* device, const std::string& property, const char* direction) {
    std::string before;
    const OSStatus status = device->getHALProperty(property, before);
    if (status != noErr) {
        TarnTrace("Restorer::setDeviceSelChannels(): %s channels before set %s (not read, status %d)\n", direction,
                  before.c_str(), static_cast<int>(status));
    } else {
        TarnTrace("Restorer::setDeviceSelChannels(): %s channels before set %s\n", direction, before.c_str());
    }
}

void setMask(VelmorTarn::ITarnDevice* device, const std::string& property, const std::string& mask,
             const char* direction) {
    const bool accepted = device->setHALProperty(property, mask);
    TarnTrace("Restorer::setDeviceSelChannels(): %s channels after set %s%s\n", direction, mask.c_str(),
              accepted ? "" : " (refused)");
}

}  // namespace

void Restorer::restoreBusMgr(TarnBusManagerRead* bus, VelmorTarn::ITarnBusManager* busManager) {
    if (bus == nullptr || busManager == nullptr) raise<VelmorTarn::ETarnParamError>();
    busManager->setNickname(bus->m_nickname);
    restoreMetadata(bus, busManager);
    busManager->destroyAllPlaceholderDevices();

    // Nothing of an earlier bus survives into this one; the bus manager's entry starts with no device.
    freePlaceholders();
    m_unmatchedDevices.clear();
    m_placeholderReadDevices.clear();
    m_restoredDevices.clear();
    m_deviceOrderMaker = DeviceOrderMaker();
    m_restoredDevices[busManager];

    try {
        findMatchingDevices(bus, busManager);
        if (m_substitute && !m_placeholderDevices.empty() && !m_unmatchedDevices.empty()) {
            findSubstituteDevices(busManager);
        }
    } catch (...) {
        // The placeholders made so far belong to no one yet.
        freePlaceholders();
        throw;
    }

    if (m_keepPlaceholders && !m_placeholderDevices.empty()) {
        std::vector<VelmorTarn::ITarnDevice*> placeholders(m_placeholderDevices.begin(), m_placeholderDevices.end());
        m_placeholderDevices.clear();  // the bus manager owns them from now on
        busManager->addPlaceholderDevices(placeholders);
    } else {
        m_deviceOrderMaker.removePlaceholders();
        if (!m_placeholderDevices.empty()) {
            freePlaceholders();
            raise<VelmorTarn::ETarnRestoreNotAllDevicesFound>();
        }
    }

    setBusManagerSampleRate(bus, busManager);

    std::vector<TarnDeviceRead*> reads;
    bus->getDevices(reads);
    // Only the enabler's own bus manager keeps an order; any other gets none.
    std::unique_ptr<DeviceOrder> order(m_deviceOrderMaker.make(reads));
    if (auto* restorable = dynamic_cast<RestorableBusManager*>(busManager)) restorable->setDeviceOrder(order.release());
}

void Restorer::findMatchingDevices(TarnBusManagerRead* bus, VelmorTarn::ITarnBusManager* busManager) {
    m_unmatchedDevices.clear();
    busManager->getDeviceList(m_unmatchedDevices, false);
    std::vector<TarnDeviceRead*> reads;
    bus->getDevices(reads);
    for (TarnDeviceRead* read : reads) {
        VelmorTarn::ITarnDevice* live = nullptr;
        const auto found = std::find_if(m_unmatchedDevices.begin(), m_unmatchedDevices.end(), DevicesMatch{read});
        if (found != m_unmatchedDevices.end()) {
            live = *found;
            m_unmatchedDevices.erase(found);
            restoreDevice(read, live);
            m_restoredDevices[busManager].push_back(live);
        } else {
            live = createPlaceholderDevice(read);
        }
        m_deviceOrderMaker.add(read, live);
    }
}

Restorer::Pairing Restorer::pairDevices(TarnBusManagerRead* bus, VelmorTarn::ITarnBusManager* busManager,
                                        bool substitute) {
    Pairing pairing;
    if (bus == nullptr || busManager == nullptr) return pairing;
    std::vector<VelmorTarn::ITarnDevice*>& unmatched = pairing.leftAsTheyAre;
    busManager->getDeviceList(unmatched, false);
    std::vector<TarnDeviceRead*> reads;
    bus->getDevices(reads);
    // As findMatchingDevices: each device of the file, in order, takes the first live device it matches.
    for (TarnDeviceRead* read : reads) {
        const auto found = std::find_if(unmatched.begin(), unmatched.end(), DevicesMatch{read});
        if (found != unmatched.end()) {
            unmatched.erase(found);
        } else {
            pairing.missing.push_back(read);
        }
    }
    if (!substitute) return pairing;
    // As findSubstituteDevices: from the last missing device to the first.
    for (std::size_t i = pairing.missing.size(); i-- > 0;) {
        const auto found =
            std::find_if(unmatched.begin(), unmatched.end(), CanSubstituteReadDevice{pairing.missing[i]});
        if (found == unmatched.end()) continue;
        unmatched.erase(found);
        pairing.missing.erase(pairing.missing.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return pairing;
}

std::vector<TarnDeviceRead*> Restorer::missingDevices(TarnBusManagerRead* bus, VelmorTarn::ITarnBusManager* busManager,
                                                      bool substitute) {
    return pairDevices(bus, busManager, substitute).missing;
}

std::vector<VelmorTarn::ITarnDevice*> Restorer::devicesLeftAsTheyAre(TarnBusManagerRead* bus,
                                                                     VelmorTarn::ITarnBusManager* busManager,
                                                                     bool substitute) {
    return pairDevices(bus, busManager, substitute).leftAsTheyAre;
}

void Restorer::restoreDevice(TarnDeviceRead* read, VelmorTarn::ITarnDevice* live) {
    live->stop(kInput);
    live->stop(kOutput);
    restoreMetadata(read, live);
    // A device with MIDI plugs only saves no rate (0), and no device runs at 0 Hz: its own rate stays.
    if (read->m_profileSampleRate != 0) live->setSampleRate(read->m_profileSampleRate);
    if (!live->isStreamingDriver()) restoreDeviceSelChannels(read, live);

    std::vector<VelmorTarn::ITarnPlug*> candidates;
    live->getPlugs(candidates);
    std::vector<TarnPlugRead*> readPlugs;
    read->getPlugs(readPlugs);
    for (TarnPlugRead* readPlug : readPlugs) {
        const auto found = std::find_if(candidates.begin(), candidates.end(), PlugsMatch{readPlug});
        if (found == candidates.end()) continue;
        VelmorTarn::ITarnPlug* plug = *found;
        candidates.erase(found);
        restorePlug(readPlug, plug);
    }

    live->start(kInput);
    if (needsOutput(read)) live->start(kOutput);
    if (VelmorTarn::Subject* subject = live->getStateChageSubject()) subject->raiseEvent();
}

void Restorer::restorePlug(TarnPlugRead* read, VelmorTarn::ITarnPlug* live) {
    live->setUniqueStreamEndpointId(read->m_uniqueStreamEndpointID);
    live->setNickName(read->m_plugName);
    restoreMetadata(read, live);
}

void Restorer::restoreDeviceSelChannels(TarnDeviceRead*, VelmorTarn::ITarnDevice* live) {
    TarnTrace(" Line 0x331 Restorer::restoreDeviceSelChannels(): restoring selected channels for device %s\n",
              nameForTrace(live).c_str());
    traceMaskBefore(live, kSelInputMaskProperty, "input");
    // Without the service's item in the device's metadata both masks are set empty.
    DeviceMetadataHelper helper(live);
    helper.populateFromDeviceMetadata();
    setMask(live, kSelInputMaskProperty, helper.getSelInputChannels(), "input");
    traceMaskBefore(live, kSelOutputMaskProperty, "output");
    setMask(live, kSelOutputMaskProperty, helper.getSelOutputChannels(), "output");
}

TarnPlaceholderDevice* Restorer::createPlaceholderDevice(TarnDeviceRead* read) {
    auto placeholder = std::make_unique<TarnPlaceholderDevice>();
    placeholder->populateFromReadDevice(read);
    m_placeholderDevices.push_back(placeholder.get());
    m_placeholderReadDevices[placeholder.get()] = read;
    return placeholder.release();
}

void Restorer::findSubstituteDevices(VelmorTarn::ITarnBusManager* busManager) {
    // From the last placeholder to the first: later devices of the file get the first pick.
    for (std::size_t i = m_placeholderDevices.size(); i-- > 0;) {
        TarnPlaceholderDevice* placeholder = m_placeholderDevices[i];
        const auto found =
            std::find_if(m_unmatchedDevices.begin(), m_unmatchedDevices.end(), CanSubstituteDevice{placeholder});
        if (found == m_unmatchedDevices.end()) continue;
        VelmorTarn::ITarnDevice* substitute = *found;
        substituteDevice(placeholder, substitute);
        m_restoredDevices[busManager].push_back(substitute);
        std::erase(m_unmatchedDevices, substitute);
        m_placeholderReadDevices.erase(placeholder);
        m_placeholderDevices.erase(m_placeholderDevices.begin() + static_cast<std::ptrdiff_t>(i));
        delete placeholder;
    }
}

void Restorer::substituteDevice(VelmorTarn::ITarnDevice* placeholder, VelmorTarn::ITarnDevice* substitute) {
    substitute->stop(kInput);
    substitute->stop(kOutput);
    m_deviceOrderMaker.substitute(placeholder, substitute);

    // From now on every GUID comparison (connections, word clock) takes the substitute for the file's device.
    const auto entry = m_placeholderReadDevices.find(placeholder);
    TarnDeviceRead* read = entry == m_placeholderReadDevices.end() ? nullptr : entry->second;
    if (read != nullptr) read->m_guid = substitute->getGUID();

    substituteMetadata(placeholder, substitute);
    // A placeholder of a device with MIDI plugs only has no rate (0); the substitute keeps its own.
    const UInt32 rate = placeholder->getSampleRate();
    if (rate != 0) substitute->setSampleRate(rate);
    if (!substitute->isStreamingDriver()) restoreDeviceSelChannels(read, substitute);

    std::vector<VelmorTarn::ITarnPlug*> candidates;
    substitute->getPlugs(candidates);
    std::vector<VelmorTarn::ITarnPlug*> placeholderPlugs;
    placeholder->getPlugs(placeholderPlugs);
    for (VelmorTarn::ITarnPlug* placeholderPlug : placeholderPlugs) {
        TarnTrace("Restorer::substituteDevice(): placeholder plug HALID %s\n",
                  placeholderPlug->getPlugHALID().c_str());
        const auto found = std::find_if(candidates.begin(), candidates.end(), CanSubstitutePlug{placeholderPlug});
        if (found == candidates.end()) continue;
        VelmorTarn::ITarnPlug* plug = *found;
        candidates.erase(found);
        substitutePlug(placeholderPlug, plug);
    }

    substitute->start(kInput);
    if (needsOutput(read)) substitute->start(kOutput);
}

void Restorer::substitutePlug(VelmorTarn::ITarnPlug* placeholderPlug, VelmorTarn::ITarnPlug* substitutePlug) {
    substitutePlug->setUniqueStreamEndpointId(placeholderPlug->getUniqueStreamEndpointId());
    substitutePlug->setNickName(placeholderPlug->getName());
    substituteMetadata(placeholderPlug, substitutePlug);
}

void Restorer::setBusManagerSampleRate(TarnBusManagerRead* bus, VelmorTarn::ITarnBusManager* busManager) {
    std::vector<TarnDeviceRead*> reads;
    bus->getDevices(reads);
    if (reads.empty()) return;
    const UInt32 rate = reads.front()->m_profileSampleRate;
    const UInt32 old = busManager->getSampleRate();
    if (rate == 0) return;
    TarnTrace("Restorer::setBusManagerSampleRate(): old rate is %u setting to %u\n", old, rate);
    busManager->setBusManagerSampleRate(rate);
}
