// The restorer's connection phase: the file's connections remade on the live bus (audio, then MIDI, then word
// clock), a word-clock master kept where the file's is not on the bus or feeds no device here, the computer's
// plugs found or made on demand, the devices restarted, and each restored device's word-clock master state set
// from the connections and checked.
#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

#include "CTarnDevice.h"
#include "ConfigurationValues.h"
#include "ETarnException.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "LivePlugIndex.h"
#include "RestorableDevice.h"
#include "Restorer.h"
#include "TarnBusManagerRead.h"
#include "TarnDeviceRead.h"
#include "TarnPlugRead.h"
#include "TarnTrace.h"

using VelmorTarn::kPlugTypeAudio;
using VelmorTarn::kPlugTypeMIDI;
using VelmorTarn::kPlugTypeWordClock;
using VelmorTarn::raise;

namespace {

// Direction flags of the device model.
constexpr bool kInput = true;
constexpr bool kOutput = false;

// The connections are made deferred: the devices are restarted together once all of them stand.
constexpr bool kDeferStart = true;

// The HAL properties of the word-clock check, and their values.
const std::string kWordClockMasterProperty = "WordClockMaster";
const std::string kIsWordClockMasterProperty = "IsWordClockMaster";
const std::string kActualSampleRateProperty = "ActualSFC";
const std::string kOn = "On";
const std::string kOff = "Off";

// The enabler's code for a device that finds no isochronous bandwidth or channel for its streams.
constexpr ETarnCode kDeviceNoResources = 1005;
// The enabler's code for a device that could not be reached: it did not answer, or the bus reset under the request.
constexpr ETarnCode kDeviceUnreachable = 1002;

// Names the offending device on the bus manager, where the service object's clients read it back, then fails.
template <class Exception>
[[noreturn]] void raiseForDevice(VelmorTarn::ITarnBusManager* busManager, VelmorTarn::ITarnDevice* device) {
    busManager->setIDeviceObject(device);
    raise<Exception>(device);
}


// The device's first word-clock plug of a direction; null when it has none.
VelmorTarn::ITarnPlug* firstClockPlug(VelmorTarn::ITarnDevice* device, bool input) {
    std::vector<VelmorTarn::ITarnPlug*> plugs;
    device->getPlugs(plugs);
    const auto found = std::find_if(plugs.begin(), plugs.end(), [input](VelmorTarn::ITarnPlug* plug) {
        return plug->getPlugType() == kPlugTypeWordClock && plug->isDestination() == input;
    });
    return found == plugs.end() ? nullptr : *found;
}

bool isConnected(VelmorTarn::ITarnPlug* plug) {
    if (plug == nullptr) return false;
    std::vector<VelmorTarn::ITarnPlug*> peers;
    plug->getConnections(peers);
    return !peers.empty();
}

// Whether the device's clock goes out to another device or the computer: its first clock output is connected, as
// the bus manager tells its word-clock master.
bool sendsClock(VelmorTarn::ITarnDevice* device) { return isConnected(firstClockPlug(device, kOutput)); }

// Whether the file connects the master's clock output to the device's clock input.
bool clocks(const TarnDeviceRead* master, TarnDeviceRead* device) {
    std::vector<TarnPlugRead*> plugs;
    device->getPlugs(plugs);
    return std::any_of(plugs.begin(), plugs.end(), [master](const TarnPlugRead* plug) {
        if (!plug->m_isDestination || plug->m_plugType != kPlugTypeWordClock) return false;
        return std::any_of(plug->m_connectedPlugs.begin(), plug->m_connectedPlugs.end(),
                           [master](const TarnPlugRead* peer) { return peer->m_parent == master; });
    });
}

bool isDynamicPlugType(UInt32 type) {
    return type == kPlugTypeAudio || type == kPlugTypeMIDI || type == kPlugTypeWordClock;
}

// The rate of a stream the computer makes again for one of its plugs: the file's rate for the computer, and where
// the file gives none (a computer with MIDI and clock plugs only saves no rate) the network's, as the computer's
// streams are made at when a device is joined. A stream at 0 Hz has no sample period: the computer's clock output
// on it could clock no device, and its inputs could not be aligned to it.
UInt32 streamRateFor(VelmorTarn::ITarnDevice* computer, const TarnPlugRead& read) {
    if (read.m_sampleRate != 0) return read.m_sampleRate;
    VelmorTarn::ITarnBusManager* network = computer->getBusManager();
    return network == nullptr ? read.m_sampleRate : network->getSampleRate();
}

// The sequence to ask the computer for when it makes one of its plugs again. The file says where each of the
// computer's sequences sits in its stream, and for audio that place is what the computer takes. A MIDI output the
// computer takes by its number among the stream's MIDI sequences instead, and lays after the stream's audio
// sequences itself, as it did when the connection was made: asked for its place, a MIDI sequence saved right after
// one audio sequence (place 1) became the stream's second MIDI sequence (place 2), and the stream carried, and held
// bus bandwidth for, one sequence more than the connections made by hand.
UInt32 sequenceToAsk(TarnPlugRead& read) {
    if (read.m_isDestination || read.m_dataType != VelmorTarn::kDataTypeMIDI || read.m_parent == nullptr) {
        return read.m_sequence;
    }
    std::vector<TarnPlugRead*> plugs;
    read.m_parent->getPlugs(plugs);
    std::set<UInt32> midiPlaces;
    for (const TarnPlugRead* plug : plugs) {
        if (!plug->m_isDestination && plug->m_dataType == VelmorTarn::kDataTypeMIDI &&
            plug->m_isochID == read.m_isochID) {
            midiPlaces.insert(plug->m_sequence);
        }
    }
    return static_cast<UInt32>(std::distance(midiPlaces.begin(), midiPlaces.find(read.m_sequence)));
}

// The computer's stream that a device's output feeds: the one set aside for the device stream the output is
// sent on, as the computer listens to each of its streams on one channel (and a device numbers the places of each
// of its streams from 0 again). An output on a stream the device set none aside for: with one id it carries
// everything; with more, audio goes to the first and MIDI to the second.
UInt32 streamingDriverIsochID(const std::vector<UInt32>& ids, VelmorTarn::ITarnPlug& output) {
    const UInt32 stream = output.getIsochID();
    if (stream < ids.size()) return ids[stream];
    if (ids.size() == 1) return ids[0];
    if (output.getPlugType() == kPlugTypeAudio) return ids[0];
    if (output.getPlugType() == kPlugTypeMIDI) return ids[1];
    return 0;
}

// Turns the automatic channel allocation of the device transporters off for as long as it lives, and on again
// when it goes, whether the connections were made or failed.
class ChannelAllocationPause {
public:
    ChannelAllocationPause() = default;
    ~ChannelAllocationPause() {
        for (RestorableDevice* device : m_devices) device->setAutoAllocateIsochChannels(true);
    }
    ChannelAllocationPause(const ChannelAllocationPause&) = delete;
    ChannelAllocationPause& operator=(const ChannelAllocationPause&) = delete;

    void pause(RestorableDevice* device) {
        device->setAutoAllocateIsochChannels(false);
        m_devices.push_back(device);
    }

private:
    std::vector<RestorableDevice*> m_devices;
};

}  // namespace

void Restorer::restoreConnections(TarnBusManagerRead* bus, VelmorTarn::ITarnBusManager* busManager) {
    // The device phase gave the bus manager the file's bus name; a bus manager that did not keep it is not the
    // bus the file describes.
    if (bus == nullptr || busManager == nullptr || busManager->getNickname() != bus->m_nickname) {
        raise<VelmorTarn::ETarnParamError>();
    }

    VelmorTarn::ITarnDevice* streamingDriver = getStreamingDriver(busManager);
    if (streamingDriver != nullptr) {
        streamingDriver->stop(kInput);
        streamingDriver->stop(kOutput);
    }

    std::vector<TarnDeviceRead*> reads;
    bus->getDevices(reads);
    std::vector<TarnPlugRead*> readPlugs;
    for (TarnDeviceRead* read : reads) read->getPlugs(readPlugs);

    ChannelAllocationPause pause;
    std::vector<VelmorTarn::ITarnDevice*> liveDevices;
    busManager->getDeviceList(liveDevices, false);
    std::vector<VelmorTarn::ITarnPlug*> plugs;
    for (VelmorTarn::ITarnDevice* device : liveDevices) {
        // A device left as it is takes part in no connection.
        if (isLeftOut(device)) continue;
        device->getPlugs(plugs);
        if (device->isStreamingDriver() || device->isPlaceholder()) continue;
        if (auto* transporterDevice = dynamic_cast<RestorableDevice*>(device)) pause.pause(transporterDevice);
    }
    LivePlugIndex livePlugs(std::move(plugs));

    std::vector<TarnPlugRead*> clockPlugs;
    extractClockPlugs(readPlugs, clockPlugs);
    std::vector<TarnPlugRead*> midiPlugs;
    extractMIDIPlugs(readPlugs, midiPlugs);
    findMatchingPlugAndRestoreConnections(readPlugs, livePlugs, liveDevices);
    findMatchingPlugAndRestoreConnections(midiPlugs, livePlugs, liveDevices);
    findMatchingPlugAndRestoreConnections(clockPlugs, livePlugs, liveDevices);
    keepAClockMaster(reads, liveDevices);

    // Every device of the bus, also those the file does not name, listens again; outputs run where needed.
    for (VelmorTarn::ITarnDevice* device : liveDevices) {
        if (device->isStreamingDriver() || isSetAside(device)) continue;
        startDevice(busManager, device, kInput);
        if (!isLeftOut(device) && sends(device, reads)) startDevice(busManager, device, kOutput);
    }
    // The computer's streams take their bus bandwidth here: a bus without room for them names the computer.
    if (streamingDriver != nullptr) {
        startDevice(busManager, streamingDriver, kOutput);
        startDevice(busManager, streamingDriver, kInput);
    }

    setBusManagerClockMaster(busManager, reads);
}

bool Restorer::sends(VelmorTarn::ITarnDevice* device, std::vector<TarnDeviceRead*>& reads) {
    return needsOutput(findMatchingReadDevice(device, reads)) || sendsClock(device);
}

VelmorTarn::ITarnDevice* Restorer::restoredDeviceFor(TarnDeviceRead* read,
                                                     const std::vector<VelmorTarn::ITarnDevice*>& liveDevices) const {
    const auto found = std::find_if(liveDevices.begin(), liveDevices.end(), DevicesMatch{read});
    return found == liveDevices.end() || isLeftOut(*found) ? nullptr : *found;
}

VelmorTarn::ITarnDevice* Restorer::standInForClockMaster(TarnDeviceRead* master, std::vector<TarnDeviceRead*>& reads,
                                                         const std::vector<VelmorTarn::ITarnDevice*>& liveDevices) {
    VelmorTarn::ITarnDevice* standIn = nullptr;
    VelmorTarn::ITarnPlug* standInClock = nullptr;
    // The computer the master clocked follows the stand-in too, whichever comes first in the file: the computer
    // sends and hears its audio at the clock the devices follow.
    VelmorTarn::ITarnDevice* computer = nullptr;
    for (TarnDeviceRead* read : reads) {
        if (!clocks(master, read)) continue;
        VelmorTarn::ITarnDevice* device = restoredDeviceFor(read, liveDevices);
        if (device == nullptr) continue;
        if (isComputerKind(read)) {
            computer = device;
            continue;
        }
        if (standIn == nullptr) {
            standInClock = firstClockPlug(device, kOutput);
            if (standInClock == nullptr) continue;
            standIn = device;
            TarnTrace("Restorer::standInForClockMaster(): the file's word-clock master %s is not restored; %s "
                      "takes its place\n",
                      master->m_model.c_str(), nameForTrace(standIn).c_str());
            continue;
        }
        if (VelmorTarn::ITarnPlug* clockIn = firstClockPlug(device, kInput)) standInClock->connect(clockIn, kDeferStart);
    }
    VelmorTarn::ITarnPlug* computerClock = computer == nullptr ? nullptr : firstClockPlug(computer, kInput);
    if (standIn != nullptr && computerClock != nullptr && !isConnected(computerClock)) {
        standInClock->connect(computerClock, kDeferStart);
    }
    return standIn;
}

void Restorer::keepAClockMaster(std::vector<TarnDeviceRead*>& reads,
                                std::vector<VelmorTarn::ITarnDevice*>& liveDevices) {
    // The file's masters as they stand on this bus: the device itself where it is restored, else the first device
    // of the file it clocks that is, with its clock going to the others it clocks.
    VelmorTarn::ITarnDevice* firstMaster = nullptr;
    for (TarnDeviceRead* read : reads) {
        if (isComputerKind(read) || !read->clockmaster()) continue;
        VelmorTarn::ITarnDevice* master = restoredDeviceFor(read, liveDevices);
        if (master == nullptr) master = standInForClockMaster(read, reads, liveDevices);
        if (firstMaster == nullptr) firstMaster = master;
    }
    // A bus whose master clocks no device here would have none: the master's clock goes to the computer, which
    // follows it, as the computer follows the master of a network connected device by device.
    if (firstMaster == nullptr || std::any_of(liveDevices.begin(), liveDevices.end(), sendsClock)) return;
    VelmorTarn::ITarnDevice* computer = nullptr;
    for (VelmorTarn::ITarnDevice* device : liveDevices) {
        if (device->isStreamingDriver()) computer = device;
    }
    VelmorTarn::ITarnPlug* clockOut = firstClockPlug(firstMaster, kOutput);
    VelmorTarn::ITarnPlug* clockIn = computer == nullptr ? nullptr : firstClockPlug(computer, kInput);
    if (clockOut == nullptr || clockIn == nullptr || isConnected(clockIn)) return;
    TarnTrace("Restorer::keepAClockMaster(): %s clocks no device; its clock goes to the computer\n",
              nameForTrace(firstMaster).c_str());
    clockOut->connect(clockIn, kDeferStart);
}

void Restorer::extractClockPlugs(std::vector<TarnPlugRead*>& source, std::vector<TarnPlugRead*>& target) {
    for (std::size_t i = source.size(); i-- > 0;) {
        if (source[i]->m_plugType != kPlugTypeWordClock) continue;
        target.push_back(source[i]);
        source.erase(source.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void Restorer::extractMIDIPlugs(std::vector<TarnPlugRead*>& source, std::vector<TarnPlugRead*>& target) {
    for (auto it = source.begin(); it != source.end();) {
        if ((*it)->m_plugType == kPlugTypeMIDI) {
            target.push_back(*it);
            it = source.erase(it);
        } else {
            ++it;
        }
    }
}

VelmorTarn::ITarnPlug* Restorer::findMatchingPlug(TarnPlugRead* read, const LivePlugIndex& livePlugs) {
    const TarnDeviceRead* device = read->m_parent;
    // Without a device the rule takes no plug.
    if (device == nullptr) return nullptr;
    return livePlugs.find(device->m_guid, isComputerKind(device), PlugsMatch{read});
}

void Restorer::findMatchingPlugAndRestoreConnections(std::vector<TarnPlugRead*>& reads, LivePlugIndex& livePlugs,
                                                     std::vector<VelmorTarn::ITarnDevice*>& liveDevices) {
    for (TarnPlugRead* read : reads) {
        VelmorTarn::ITarnPlug* live = findMatchingPlug(read, livePlugs);
        if (live == nullptr) continue;
        // Connections are made from the devices' plugs; the computer's end is found or made for each of them.
        VelmorTarn::ITarnDevice* device = live->getParentDevice();
        if (device == nullptr || device->isStreamingDriver()) continue;
        restorePlugConnections(read, live, livePlugs, liveDevices);
    }
}

void Restorer::restorePlugConnections(TarnPlugRead* read, VelmorTarn::ITarnPlug* live, LivePlugIndex& livePlugs,
                                      std::vector<VelmorTarn::ITarnDevice*>& liveDevices) {
    TarnTrace("Restorer::restorePlugConnections(): read plug and net plug u. s. p. ids for plug whose "
              "connections we're going to restore: \n%s\n%s\n",
              read->m_uniqueStreamEndpointID.c_str(), live->getUniqueStreamEndpointId().c_str());

    for (TarnPlugRead* peer : read->m_connectedPlugs) {
        TarnDeviceRead* peerDevice = peer->m_parent;
        if (peerDevice == nullptr) continue;

        if (!isComputerKind(peerDevice)) {
            // Between two devices the connection is made once, from its source.
            if (read->m_isDestination) continue;
            if (VelmorTarn::ITarnPlug* found = findMatchingPlug(peer, livePlugs)) live->connect(found, kDeferStart);
            continue;
        }

        const auto computerFound = std::find_if(liveDevices.begin(), liveDevices.end(), DevicesMatch{peerDevice});
        if (computerFound == liveDevices.end()) continue;
        VelmorTarn::ITarnDevice* computer = *computerFound;

        VelmorTarn::ITarnPlug* computerPlug = nullptr;
        if (!peer->m_isDestination && peer->m_plugType == kPlugTypeWordClock) {
            if (dynamic_cast<CTarnDevice*>(computer) == nullptr) continue;
            computerPlug = createStreamingDriverPlug(computer, peer, live->getIsochChannel(),
                                                     live->getUniqueStreamEndpointId(), live->getNickName());
        } else {
            std::vector<UInt32> ids;
            // The device's output goes to the computer's stream set aside for its own stream.
            if (!live->isDestination()) live->getParentDevice()->getStreamingDriverIsochIDs(ids);
            if (!ids.empty()) peer->m_isochID = streamingDriverIsochID(ids, *live);
            // An audio or MIDI input listens in that stream; the computer's one clock input serves every clock.
            if (!ids.empty() && peer->m_plugType != kPlugTypeWordClock) {
                computerPlug = findInputInItsStream(computer, *peer, livePlugs);
            } else {
                computerPlug = findStreamingDriverPlug(computer, peer->m_uniqueStreamEndpointID);
            }
            if (computerPlug == nullptr) {
                computerPlug = createStreamingDriverPlug(computer, peer, live->getIsochChannel(),
                                                         live->getUniqueStreamEndpointId(), live->getNickName());
            }
        }
        if (computerPlug != nullptr) live->connect(computerPlug, kDeferStart);
    }
}

VelmorTarn::ITarnPlug* Restorer::findInputInItsStream(VelmorTarn::ITarnDevice* computer, const TarnPlugRead& input,
                                                      LivePlugIndex& livePlugs) {
    VelmorTarn::ITarnPlug* found = findStreamingDriverPlug(computer, input.m_uniqueStreamEndpointID);
    if (found != nullptr && found->getIsochID() == input.m_isochID && isConnected(found)) return found;
    std::vector<VelmorTarn::ITarnPlug*> plugs;
    computer->getPlugs(plugs);
    for (VelmorTarn::ITarnPlug* plug : plugs) {
        if (!plug->isDestination() || plug->getPlugType() == kPlugTypeWordClock || isConnected(plug)) continue;
        const bool inTheWay = plug->getIsochID() == input.m_isochID && plug->getPlugType() == input.m_plugType &&
                              plug->getSeqID() == input.m_sequence && plug->getSubSeqID() == input.m_subsequence;
        if (plug != found && !inTheWay) continue;
        TarnTrace("Restorer::findInputInItsStream(): the computer's input %s in its stream %u hears nothing and is "
                  "left over; it goes\n",
                  plug->getUniqueStreamEndpointId().c_str(), static_cast<unsigned>(plug->getIsochID()));
        livePlugs.forget(plug);
        computer->deleteDynamicPlug(true, plug->getIsochID(), plug->getPlugType(), plug->getSeqID(), plug->getPlugID());
    }
    return nullptr;
}

VelmorTarn::ITarnPlug* Restorer::findStreamingDriverPlug(VelmorTarn::ITarnDevice* computer,
                                                         const std::string& endpointId) {
    std::vector<VelmorTarn::ITarnPlug*> plugs;
    computer->getPlugs(plugs);
    const auto found = std::find_if(plugs.begin(), plugs.end(), [&endpointId](VelmorTarn::ITarnPlug* plug) {
        return plug->getUniqueStreamEndpointId() == endpointId;
    });
    return found == plugs.end() ? nullptr : *found;
}

VelmorTarn::ITarnPlug* Restorer::createStreamingDriverPlug(VelmorTarn::ITarnDevice* computer, TarnPlugRead* read,
                                                           UInt32 channel, const std::string& endpointId,
                                                           const std::string& name) {
    // The computer makes audio, MIDI and clock streams only; it would answer a status, not a plug id.
    if (!isDynamicPlugType(read->m_plugType)) return nullptr;
    const UInt32 id = computer->addDynamicPlug(read->m_isDestination, read->m_isochID, read->m_plugType,
                                               sequenceToAsk(*read), read->m_subsequence, read->m_dataType,
                                               streamRateFor(computer, *read), channel, endpointId, name);
    VelmorTarn::ITarnPlug* made = computer->getPlug(id);
    // A later restore finds the plug again by the file's endpoint id.
    if (made != nullptr) made->setUniqueStreamEndpointId(read->m_uniqueStreamEndpointID);
    return made;
}

void Restorer::setBusManagerClockMaster(VelmorTarn::ITarnBusManager* busManager,
                                        std::vector<TarnDeviceRead*>& reads) {
    const auto restored = m_restoredDevices.find(busManager);
    if (restored == m_restoredDevices.end()) return;
    const std::vector<VelmorTarn::ITarnDevice*> devices = restored->second;
    for (VelmorTarn::ITarnDevice* device : devices) {
        if (device->isStreamingDriver()) continue;
        stepOf(device, [&] {
            try {
                setClockRole(busManager, device, reads);
            } catch (ETarnCode code) {
                nameFailedDevice(busManager, device, code);
                throw;
            }
        });
    }
}

void Restorer::setClockRole(VelmorTarn::ITarnBusManager* busManager, VelmorTarn::ITarnDevice* device,
                            std::vector<TarnDeviceRead*>& reads) {
    device->stop(kOutput);
    device->stop(kInput);

    const bool master = deviceIsClockMaster(device);
    TarnTrace("Restorer::setBusManagerClockMaster() setting device %s%s\n", nameForTrace(device).c_str(),
              master ? " as clockmaster" : " not clockmaster");
    // A device without the property simply keeps its clock.
    try {
        device->setHALProperty(kWordClockMasterProperty, master ? kOn : kOff);
    } catch (...) {
    }

    if (sends(device, reads)) startDevice(busManager, device, kOutput);
    startDevice(busManager, device, kInput);

    // A device that cannot report its clock state passes the check.
    std::string state = kOff;
    try {
        std::string reported;
        if (device->getHALProperty(kIsWordClockMasterProperty, reported) == noErr) state = reported;
    } catch (...) {
        state = kOff;
    }
    if (state == kOn && !master) raiseForDevice<VelmorTarn::ETarnRestoreDeviceClockStateWrong>(busManager, device);

    if (master) {
        const UInt32 rate = device->getSampleRate();
        std::string actualText;
        const OSStatus status = device->getHALProperty(kActualSampleRateProperty, actualText);
        if (status != noErr) throw static_cast<ETarnCode>(status);
        const UInt32 actual = ConfigurationValues::readDecimal(QString::fromStdString(actualText));
        if (rate != actual) raiseForDevice<VelmorTarn::ETarnDeviceSampleRateMismatch>(busManager, device);
    }
}

void Restorer::startDevice(VelmorTarn::ITarnBusManager* busManager, VelmorTarn::ITarnDevice* device, bool isDst) {
    stepOf(device, [&] {
        try {
            device->start(isDst);
        } catch (ETarnCode code) {
            if (code == kDeviceNoResources) busManager->setIDeviceObject(device);
            nameFailedDevice(busManager, device, code);
            throw;
        }
    });
}

void Restorer::nameFailedDevice(VelmorTarn::ITarnBusManager* busManager, VelmorTarn::ITarnDevice* device,
                                ETarnCode code) {
    // The computer's own streams failing is no device of the studio failing to answer.
    if (busManager == nullptr || device == nullptr || code != kDeviceUnreachable || device->isStreamingDriver()) return;
    if (busManager->getIDeviceObject() == nullptr) busManager->setIDeviceObject(device);
}

bool Restorer::deviceIsClockMaster(VelmorTarn::ITarnDevice* device) {
    auto* modelDevice = dynamic_cast<CTarnDevice*>(device);
    if (modelDevice == nullptr) return true;
    VelmorTarn::ITarnPlug* clockInput = modelDevice->findFirstPlug(kInput, kPlugTypeWordClock);
    if (clockInput == nullptr) return true;
    std::vector<VelmorTarn::ITarnPlug*> feeds;
    clockInput->getConnections(feeds);
    return feeds.empty();
}
