// The restorer's device phase: pairing the file's devices with live devices, restoring them, placeholders for
// the missing ones, substitution by spare devices of the same model, the bus's sample rate and device order.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ApplicableConfiguration.h"
#include "DeviceMetadataHelper.h"
#include "DeviceRates.h"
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
#include "TransporterModelID.h"

using VelmorTarn::raise;

namespace {

// The transporters' HAL properties that hold the selection masks of the device's channel maps.
const std::string kSelInputMaskProperty = "selInputChanMask";
const std::string kSelOutputMaskProperty = "selOutputChanMask";

// Direction flags of the device model.
constexpr bool kInput = true;
constexpr bool kOutput = false;

// The device's current mask; empty when it cannot tell (it is still set). Traced either way.
std::string maskBefore(VelmorTarn::ITarnDevice* device, const std::string& property, const char* direction) {
    std::string before;
    const OSStatus status = device->getHALProperty(property, before);
    if (status != noErr) {
        TarnTrace("Restorer::setDeviceSelChannels(): %s channels before set %s (not read, status %d)\n", direction,
                  before.c_str(), static_cast<int>(status));
        return {};
    }
    TarnTrace("Restorer::setDeviceSelChannels(): %s channels before set %s\n", direction, before.c_str());
    return before;
}

// A device shows the selection it was given when the two masks agree over the channels both name: a mask may name
// more channels than the device has (a preset made on a larger model), or fewer.
bool showsSelection(const std::string& shown, const std::string& given) {
    const std::size_t common = std::min(shown.size(), given.size());
    return shown.compare(0, common, given, 0, common) == 0;
}

// Sets the mask and reads it back. What a device answers to the write says nothing (some answer false to every
// write, whatever it did): what it shows afterwards does. A device that shows another selection gets its own back.
void setMask(VelmorTarn::ITarnDevice* device, const std::string& property, const std::string& mask,
             const char* direction) {
    const std::string before = maskBefore(device, property, direction);
    device->setHALProperty(property, mask);
    std::string shown;
    if (device->getHALProperty(property, shown) != noErr) {
        TarnTrace("Restorer::setDeviceSelChannels(): %s channels after set %s (not read back)\n", direction,
                  mask.c_str());
        return;
    }
    if (showsSelection(shown, mask)) {
        TarnTrace("Restorer::setDeviceSelChannels(): %s channels after set %s\n", direction, mask.c_str());
        return;
    }
    TarnTrace("Restorer::setDeviceSelChannels(): %s channels after set %s (not taken: the device shows %s; it "
              "keeps its own selection)\n",
              direction, mask.c_str(), shown.c_str());
    if (!before.empty()) device->setHALProperty(property, before);
}

// Gives the device the name unless it has it already (a name costs the device a write to its memory). What the
// device keeps instead of the name, as it reads it back: a shorter one (its transporter cut a name longer than its
// register after the last whole character that fits, NicknameRegisters.h), or its own, where it did not take the
// name or keeps no name of the user's at all (a test node, which has no name register, answers that it took it).
// Nothing where it keeps the name, or where what it keeps cannot be read.
std::optional<std::string> giveNickname(VelmorTarn::ITarnDevice* device, const std::string& name) {
    try {
        if (device->getNameString(VelmorTarn::kNameStringNickName) == name) return std::nullopt;
    } catch (...) {
        // A name that cannot be read is given all the same.
    }
    const char* const own = "Restorer::restoreDeviceNicknames(): the device keeps its own nickname, ";
    try {
        const OSStatus status = device->setNameString(VelmorTarn::kNameStringNickName, name);
        if (status != noErr) TarnTrace("%s\"%s\" not taken (status %d)\n", own, name.c_str(), static_cast<int>(status));
    } catch (...) {
        TarnTrace("%s\"%s\" not taken (the device failed)\n", own, name.c_str());
    }
    try {
        std::string now = device->getNameString(VelmorTarn::kNameStringNickName);
        if (now == name) return std::nullopt;
        TarnTrace("Restorer::restoreDeviceNicknames(): \"%s\" is kept as \"%s\"\n", name.c_str(), now.c_str());
        return now;
    } catch (...) {
        return std::nullopt;  // what it keeps cannot be said
    }
}

bool listsRate(VelmorTarn::ITarnDevice* device, UInt32 rate) {
    const std::vector<UInt32> rates = device->getSampleRates();
    return std::find(rates.begin(), rates.end(), rate) != rates.end();
}

// How much of the file's names for a device a spare must answer to: its model name and its nickname (two KSVs told
// apart by the names their users gave them), its model name (test devices of one model id, told apart by the model
// names their ROMs give), or none.
enum class Naming { ModelAndNickname, Model, Any };
constexpr Naming kNamings[] = {Naming::ModelAndNickname, Naming::Model, Naming::Any};

// Only a place named by its names alone asks for them; a place of a GUID takes any spare of its model, as the
// device it names is simply not here. A device whose names cannot be read answers to none.
bool answersTo(VelmorTarn::ITarnDevice* live, const TarnDeviceRead& read, Naming naming) {
    if (naming == Naming::Any) return true;
    if (read.m_guid != VelmorTarn::kGuidOfAPlaceNamedByItsNames) return false;
    try {
        if (live->getNameString(VelmorTarn::kNameStringModel) != read.m_model) return false;
        return naming == Naming::Model || live->getNameString(VelmorTarn::kNameStringNickName) == read.m_nickname;
    } catch (...) {
        return false;
    }
}

}  // namespace

void Restorer::restoreBusMgr(TarnBusManagerRead* bus, VelmorTarn::ITarnBusManager* busManager) {
    if (bus == nullptr || busManager == nullptr) raise<VelmorTarn::ETarnParamError>();
    busManager->setNickname(bus->m_nickname);
    restoreMetadata(bus, busManager);
    busManager->destroyAllPlaceholderDevices();

    // Nothing of an earlier bus survives into this one; the bus manager's entry starts with no device.
    freePlaceholders();
    m_pairing = Pairing();
    m_leftOut.clear();
    m_placeholderReadDevices.clear();
    m_restoredDevices.clear();
    m_deviceOrderMaker = DeviceOrderMaker();
    m_restoredDevices[busManager];
    // The device phase starts streams before any connection sets the bus speed: every device streams at the bus's
    // speed from its first start, not at one it came up with (a slower one asks more bandwidth than it needs).
    auto* restorable = dynamic_cast<RestorableBusManager*>(busManager);
    if (restorable != nullptr) restorable->giveBusSpeedToEveryDevice();

    try {
        findMatchingDevices(bus, busManager);
        if (m_substitute && !m_placeholderDevices.empty()) findSubstituteDevices(busManager);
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
            // Every device of the file is on the bus, and one of them only refuses the file's rate: that is the
            // failure, and the device is named, not called missing.
            if (m_pairing.missing().empty() && !m_leftOut.empty()) {
                busManager->setIDeviceObject(m_leftOut.front());
                raise<VelmorTarn::ETarnUnsupportedSampleRate>();
            }
            raise<VelmorTarn::ETarnRestoreNotAllDevicesFound>();
        }
    }

    if (!placedNoneOfItsDevices()) setBusManagerSampleRate(bus, busManager);

    std::vector<TarnDeviceRead*> reads;
    bus->getDevices(reads);
    // Only the enabler's own bus manager keeps an order; any other gets none.
    std::unique_ptr<DeviceOrder> order(m_deviceOrderMaker.make(reads));
    if (restorable != nullptr) restorable->setDeviceOrder(order.release());
}

void Restorer::findMatchingDevices(TarnBusManagerRead* bus, VelmorTarn::ITarnBusManager* busManager) {
    const bool pairedAhead = bus == m_pairedAheadBus && busManager == m_pairedAheadBusManager;
    m_pairing = pairedAhead ? m_pairedAhead : pairDevices(bus, busManager, m_substitute);
    for (std::size_t i = 0; i < m_pairing.reads.size(); ++i) {
        TarnDeviceRead* read = m_pairing.reads[i];
        VelmorTarn::ITarnDevice* live = m_pairing.byGuid[i];
        bool restored = false;
        if (live != nullptr && !isSetAside(live))
            stepOf(live, [&] { restored = restoreDeviceNamingIt(read, live, busManager); });
        if (restored) {
            m_restoredDevices[busManager].push_back(live);
        } else {
            if (live != nullptr) m_leftOut.push_back(live);
            live = createPlaceholderDevice(read);
        }
        m_deviceOrderMaker.add(read, live);
    }
}

Restorer::Pairing Restorer::pairDevices(TarnBusManagerRead* bus, VelmorTarn::ITarnBusManager* busManager,
                                        bool substitute) {
    Pairing pairing;
    if (busManager == nullptr) return pairing;
    std::vector<VelmorTarn::ITarnDevice*>& unmatched = pairing.leftAsTheyAre;
    busManager->getDeviceList(unmatched, false);
    // Without a bus of the file nothing is restored on the bus manager: every device is left as it is.
    if (bus == nullptr) return pairing;
    bus->getDevices(pairing.reads);
    pairing.byGuid.assign(pairing.reads.size(), nullptr);
    pairing.spare.assign(pairing.reads.size(), nullptr);
    const auto take = [&unmatched](auto rule) -> VelmorTarn::ITarnDevice* {
        const auto found = std::find_if(unmatched.begin(), unmatched.end(), rule);
        if (found == unmatched.end()) return nullptr;
        VelmorTarn::ITarnDevice* device = *found;
        unmatched.erase(found);
        return device;
    };
    for (std::size_t i = 0; i < pairing.reads.size(); ++i) pairing.byGuid[i] = take(DevicesMatch{pairing.reads[i]});
    if (!substitute) return pairing;
    // Where the bus has more spares of a model than the file has places for, the places go first to spares that
    // say they run at the rate of the file's device: one that cannot would only be left as it is, and another
    // that could is left out for it. Of those, a place the file names by its names alone (the patchbay's template,
    // saved without GUIDs) goes first to the spare that answers to them, every such place before any place takes
    // another spare: each goes back to the device it was saved from, not to another of its model that merely comes
    // first on the bus. Then the places still open take any spare, as before.
    for (const bool atItsRate : {true, false}) {
        for (const Naming naming : kNamings) {
            for (std::size_t i = pairing.reads.size(); i-- > 0;) {
                if (pairing.byGuid[i] != nullptr || pairing.spare[i] != nullptr) continue;
                TarnDeviceRead* read = pairing.reads[i];
                pairing.spare[i] = take([read, atItsRate, naming](VelmorTarn::ITarnDevice* live) {
                    return CanSubstituteReadDevice{read}(live) &&
                           (!atItsRate || VelmorTarn::saysItRunsAt(*live, read->m_profileSampleRate)) &&
                           answersTo(live, *read, naming);
                });
            }
        }
    }
    return pairing;
}

bool Restorer::placedNoneOfItsDevices() const {
    const auto restored = m_restoredDevices.begin();
    if (restored == m_restoredDevices.end()) return false;
    const auto isDevice = [](const TarnDeviceRead* read) { return !isComputerKind(read); };
    const auto placed = [](VelmorTarn::ITarnDevice* device) { return !device->isStreamingDriver(); };
    return std::any_of(m_pairing.reads.begin(), m_pairing.reads.end(), isDevice) &&
           std::none_of(restored->second.begin(), restored->second.end(), placed);
}

std::vector<TarnDeviceRead*> Restorer::Pairing::missing() const {
    std::vector<TarnDeviceRead*> missing;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        if (byGuid[i] == nullptr && spare[i] == nullptr) missing.push_back(reads[i]);
    }
    return missing;
}

VelmorTarn::ITarnDevice* Restorer::Pairing::spareFor(const TarnDeviceRead* read) const {
    const auto found = std::find(reads.begin(), reads.end(), read);
    return found == reads.end() ? nullptr : spare[static_cast<std::size_t>(found - reads.begin())];
}

std::vector<TarnDeviceRead*> Restorer::missingDevices(TarnBusManagerRead* bus, VelmorTarn::ITarnBusManager* busManager,
                                                      bool substitute) {
    return pairDevices(bus, busManager, substitute).missing();
}

std::vector<VelmorTarn::ITarnDevice*> Restorer::devicesLeftAsTheyAre(TarnBusManagerRead* bus,
                                                                     VelmorTarn::ITarnBusManager* busManager,
                                                                     bool substitute) {
    return pairDevices(bus, busManager, substitute).leftAsTheyAre;
}

std::vector<VelmorTarn::ITarnDevice*> Restorer::devicesJoinedToTheComputer(TarnBusManagerRead* bus,
                                                                           VelmorTarn::ITarnBusManager* busManager,
                                                                           bool substitute) {
    const Pairing pairing = pairDevices(bus, busManager, substitute);
    std::vector<VelmorTarn::ITarnDevice*> joined;
    for (std::size_t i = 0; i < pairing.reads.size(); ++i) {
        TarnDeviceRead* read = pairing.reads[i];
        VelmorTarn::ITarnDevice* live = pairing.byGuid[i] != nullptr ? pairing.byGuid[i] : pairing.spare[i];
        if (live == nullptr || isComputerKind(read)) continue;
        std::vector<TarnPlugRead*> plugs;
        read->getPlugs(plugs);
        const bool toTheComputer = std::any_of(plugs.begin(), plugs.end(), [](const TarnPlugRead* plug) {
            return std::any_of(plug->m_connectedPlugs.begin(), plug->m_connectedPlugs.end(),
                               [](const TarnPlugRead* peer) { return isComputerKind(peer->m_parent); });
        });
        if (toTheComputer) joined.push_back(live);
    }
    return joined;
}

std::vector<std::pair<VelmorTarn::ITarnDevice*, UInt32>> Restorer::devicesOffTheRate(
    TarnBusManagerRead* bus, VelmorTarn::ITarnBusManager* busManager, bool substitute) {
    const Pairing pairing = pairDevices(bus, busManager, substitute);
    std::vector<std::pair<VelmorTarn::ITarnDevice*, UInt32>> off;
    for (std::size_t i = 0; i < pairing.reads.size(); ++i) {
        VelmorTarn::ITarnDevice* live = pairing.byGuid[i] != nullptr ? pairing.byGuid[i] : pairing.spare[i];
        const UInt32 rate = pairing.reads[i]->m_profileSampleRate;
        if (live == nullptr || rate == 0 || live->isStreamingDriver()) continue;
        // Only the rates a device tells are all it can be set to; those it lists now may lack rates it takes.
        const std::vector<UInt32> told = VelmorTarn::toldSampleRates(*live);
        if (!told.empty() && std::find(told.begin(), told.end(), rate) == told.end()) off.emplace_back(live, rate);
    }
    return off;
}

bool Restorer::restoreDevice(TarnDeviceRead* read, VelmorTarn::ITarnDevice* live,
                             VelmorTarn::ITarnBusManager* busManager) {
    live->stop(kInput);
    live->stop(kOutput);
    // The rate first: a device that cannot run at it is left as it is, its metadata and plugs its own.
    if (!takesRate(live, read->m_profileSampleRate)) return false;
    restoreMetadata(read, live);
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

    startDevice(busManager, live, kInput);
    if (needsOutput(read)) startDevice(busManager, live, kOutput);
    if (VelmorTarn::Subject* subject = live->getStateChageSubject()) subject->raiseEvent();
    return true;
}

bool Restorer::restoreDeviceNamingIt(TarnDeviceRead* read, VelmorTarn::ITarnDevice* live,
                                     VelmorTarn::ITarnBusManager* busManager) {
    try {
        return restoreDevice(read, live, busManager);
    } catch (ETarnCode code) {
        nameFailedDevice(busManager, live, code);
        throw;
    }
}

bool Restorer::takesRate(VelmorTarn::ITarnDevice* device, UInt32 rate) {
    // A device with MIDI plugs only saves no rate (0), and no device runs at 0 Hz: its own rate stays.
    if (rate == 0) return true;
    UInt32 own = 0;
    try {
        own = device->getSampleRate();
    } catch (...) {
        own = 0;  // it is not put back then
    }
    try {
        device->setSampleRate(rate);
        return true;
    } catch (...) {
        // A device that lists the rate, or cannot tell, failed for another reason: the restore fails with it.
        bool lists = true;
        try {
            lists = listsRate(device, rate);
        } catch (...) {
        }
        if (lists) throw;
    }
    TarnTrace("Restorer::takesRate(): device %s does not run at %u Hz and is left as it is\n",
              nameForTrace(device).c_str(), static_cast<unsigned>(rate));
    try {
        if (own != 0) device->setSampleRate(own);
    } catch (...) {
        // It keeps whatever it runs at now.
    }
    return false;
}

bool Restorer::isLeftOut(VelmorTarn::ITarnDevice* device) const {
    return std::find(m_leftOut.begin(), m_leftOut.end(), device) != m_leftOut.end();
}

bool Restorer::isSetAside(VelmorTarn::ITarnDevice* device) const {
    return !m_setAside.empty() && !device->isStreamingDriver() && m_setAside.count(device->getGUID()) != 0;
}

void Restorer::restorePlug(TarnPlugRead* read, VelmorTarn::ITarnPlug* live) {
    live->setUniqueStreamEndpointId(read->m_uniqueStreamEndpointID);
    live->setNickName(read->m_plugName);
    restoreMetadata(read, live);
}

std::vector<VelmorTarn::ShortenedNickname> Restorer::restoreDeviceNicknames() {
    std::vector<VelmorTarn::ShortenedNickname> shortened;
    if (m_substitute) return shortened;
    for (std::size_t i = 0; i < m_pairing.reads.size(); ++i) {
        const TarnDeviceRead* read = m_pairing.reads[i];
        VelmorTarn::ITarnDevice* live = m_pairing.byGuid[i];
        if (live == nullptr || !read->m_nicknameGiven || isLeftOut(live) || live->isStreamingDriver()) continue;
        if (std::optional<std::string> kept = giveNickname(live, read->m_nickname)) {
            shortened.push_back({live->getGUID(), read->m_nickname, std::move(*kept)});
        }
    }
    return shortened;
}

void Restorer::restoreDeviceSelChannels(TarnDeviceRead*, VelmorTarn::ITarnDevice* live) {
    TarnTrace(" Line 0x331 Restorer::restoreDeviceSelChannels(): restoring selected channels for device %s\n",
              nameForTrace(live).c_str());
    // Without the service's item in the device's metadata both masks are set empty.
    DeviceMetadataHelper helper(live);
    helper.populateFromDeviceMetadata();
    setMask(live, kSelInputMaskProperty, helper.getSelInputChannels(), "input");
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
    // From the last placeholder to the first: later devices of the file get the first pick, as the pairing gave it.
    for (std::size_t i = m_placeholderDevices.size(); i-- > 0;) {
        TarnPlaceholderDevice* placeholder = m_placeholderDevices[i];
        const auto entry = m_placeholderReadDevices.find(placeholder);
        if (entry == m_placeholderReadDevices.end()) continue;
        VelmorTarn::ITarnDevice* substitute = m_pairing.spareFor(entry->second);
        if (substitute == nullptr) continue;
        bool substituted = false;
        stepOf(substitute, [&] { substituted = substituteDevice(placeholder, substitute, busManager); });
        if (!substituted) {
            m_leftOut.push_back(substitute);
            continue;
        }
        m_restoredDevices[busManager].push_back(substitute);
        m_placeholderReadDevices.erase(placeholder);
        m_placeholderDevices.erase(m_placeholderDevices.begin() + static_cast<std::ptrdiff_t>(i));
        delete placeholder;
    }
}

bool Restorer::substituteDevice(VelmorTarn::ITarnDevice* placeholder, VelmorTarn::ITarnDevice* substitute,
                                VelmorTarn::ITarnBusManager* busManager) {
    substitute->stop(kInput);
    substitute->stop(kOutput);
    // The rate first: a spare that cannot run at it is left as it is, and the placeholder stays.
    if (!takesRate(substitute, placeholder->getSampleRate())) return false;
    m_deviceOrderMaker.substitute(placeholder, substitute);

    // From now on every GUID comparison (connections, word clock) takes the substitute for the file's device.
    const auto entry = m_placeholderReadDevices.find(placeholder);
    TarnDeviceRead* read = entry == m_placeholderReadDevices.end() ? nullptr : entry->second;
    if (read != nullptr) read->m_guid = substitute->getGUID();

    substituteMetadata(placeholder, substitute);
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

    startDevice(busManager, substitute, kInput);
    if (needsOutput(read)) startDevice(busManager, substitute, kOutput);
    return true;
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
