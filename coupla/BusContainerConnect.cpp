// Connecting a device to the computer: for every device plug that carries audio or MIDI to or from the computer
// the streaming driver makes a plug of the opposite direction with the device plug's stream parameters and
// joins the two; the word clock follows. A batch that fails deletes the driver plugs it made; the connection
// then takes this device's links to the computer down again, and the devices connected before stay.
//
// Devices are connected side by side, each on computer streams of its own. The computer hears each stream the
// device sends on a stream of its own (a stream listens on one channel). What it sends the device goes out on the
// streams the connection's stream indexes name (0 audio, 1 MIDI; a device may listen to several sequences of one
// channel). The first plug made for a stream lets the computer pick it, the later plugs join it.
#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QtGlobal>

#include "ChannelMap.h"
#include "CTarnBusContainer.h"
#include "DeviceHelpers.h"
#include "ETarnException.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "ItCMS.h"
#include "RunningRate.h"
#include "TarnSentinels.h"
#include "TarnStatus.h"
#include "TarnTrace.h"

using appsupport::channelMapOf;
using VelmorTarn::ITarnDevice;
using VelmorTarn::ITarnPlug;

namespace {

// The computer's clock output that every connection makes: it carries no audio, so it names no endpoint.
constexpr char kClockEndpointId[] = "00000000-0000-0000-0000-000000000000";
constexpr char kClockPlugName[] = "dummy";

// The stream index of MIDI apart from the audio.
constexpr UInt32 kSeparateMidiStream = 1;
constexpr UInt32 kNoSequence = VelmorTarn::kNoStreamNumber;

// Whether the device lists the rate among those it runs at; a device that cannot say counts as running at it.
bool listsRate(ITarnDevice* device, UInt32 rate) {
    try {
        const std::vector<UInt32> rates = device->getSampleRates();
        return rates.empty() || std::find(rates.begin(), rates.end(), rate) != rates.end();
    } catch (...) {
        return true;
    }
}

// Whether the enabler's code says the bus had no room for a request: no bandwidth, or no channel.
bool noRoom(ETarnCode code) {
    return code == VelmorTarn::failureCode<VelmorTarn::ETarnDeviceNoResources>() ||
           code == VelmorTarn::failureCode<VelmorTarn::ETarnNoIsochChannels>();
}

// The device whose streams found no room on the bus, named on the computer's bus manager, where the service's
// clients read the device to blame (as a restore names it); null for none.
void blame(ITarnDevice* streamingDriver, ITarnDevice* device) {
    if (VelmorTarn::ITarnBusManager* busManager = streamingDriver->getBusManager()) busManager->setIDeviceObject(device);
}

// The device the last refusal for want of room blamed; null for none.
ITarnDevice* blamed(ITarnDevice* streamingDriver) {
    VelmorTarn::ITarnBusManager* busManager = streamingDriver->getBusManager();
    return busManager != nullptr ? busManager->getIDeviceObject() : nullptr;
}

// Runs a request of the computer's own (a plug that may need a new stream, and with it a channel; the start of its
// streams, which asks the bus for their bandwidth): where the bus has no room for it, the computer's streams are
// the ones that found none.
template <class Request>
auto asTheComputer(ITarnDevice* streamingDriver, Request request) -> decltype(request()) {
    try {
        return request();
    } catch (ETarnCode code) {
        if (noRoom(code)) blame(streamingDriver, streamingDriver);
        throw;
    }
}

// The device set to the network's rate. A device that turns the rate down because it cannot run at it is refused
// as such ("Unsupported sample rate."): the enabler reports any rate a device turns down as a device it cannot
// communicate with, which is not what happened.
void setNetworkRate(ITarnDevice* device, UInt32 rate) {
    try {
        device->setSampleRate(rate);
    } catch (ETarnCode) {
        if (!listsRate(device, rate)) VelmorTarn::raise<VelmorTarn::ETarnUnsupportedSampleRate>();
        throw;
    }
}

// A device that did not join runs at the rate it ran at before, not at the network's it was set to for the join.
// Where it cannot be put back, it says so in the trace and keeps the network's.
void giveRateBack(ITarnDevice* device, UInt32 own) {
    if (own == 0) return;
    try {
        if (device->getSampleRate() != own) device->setSampleRate(own);
    } catch (...) {
        TarnTrace("CTarnBusContainer::giveRateBack: the device could not be set to its own rate %u again\n",
                  static_cast<unsigned>(own));
    }
}

// The computer streams again as it did before a join that was refused before anything was made for the device. A
// failure to start is only traced: the person is to learn why the device was refused.
void restartAfterRefusal(ITarnDevice* streamingDriver) {
    try {
        streamingDriver->start(true);
        streamingDriver->start(false);
    } catch (...) {
        TarnTrace("CTarnBusContainer::connectDeviceToStreamingDriver: the computer's streams did not start again\n");
    }
}

std::vector<unsigned int> plugIdsOf(ITarnDevice* device, bool input, UInt32 plugType) {
    std::vector<unsigned int> ids;
    device->getPlugIds(input, plugType, ids);
    return ids;
}

// A plug the device or the driver must have; a missing one means the device's lists disagree.
ITarnPlug* existingPlug(ITarnDevice* device, bool input, UInt32 plugType, UInt32 id) {
    ITarnPlug* plug = device->getPlug(input, plugType, id);
    if (plug == nullptr) throw VelmorTarn::ETarnDeviceInvalidPlug();
    return plug;
}

// Whether addDynamicPlug's answer is a plug the driver made: 4098 is also its answer for a driver without plugs
// of that kind, and plug ids reach 4098 too in a long run.
bool madePlug(ITarnDevice* driver, bool isDst, UInt32 plugType, UInt32 answer) {
    if (answer != static_cast<UInt32>(kTarnNoPlugContainer)) return true;
    const std::vector<unsigned int> ids = plugIdsOf(driver, isDst, plugType);
    return std::find(ids.begin(), ids.end(), answer) != ids.end();
}

// The channels of one type of the map. A device whose order names a type it has no channel of (an empty mask)
// has none of it to join.
const std::vector<ChannelMap::Channel>& channelsOfType(ChannelMap& map, char type) {
    static const std::vector<ChannelMap::Channel> kNone;
    try {
        return map.getChanContainerForType(type);
    } catch (const ChannelMap::EInvalidChanType&) {
        return kNone;
    }
}

// The clock output made for a device that nobody listens to (the computer follows a device, or the connection
// failed before the link was made) goes again, with the placeholder stream it may have needed.
void dropUnusedClockOutput(ITarnDevice* driver, UInt32 plugId) {
    const std::vector<unsigned int> ids = plugIdsOf(driver, false, VelmorTarn::kPlugTypeWordClock);
    if (std::find(ids.begin(), ids.end(), plugId) == ids.end()) return;
    std::vector<ITarnPlug*> listeners;
    driver->getPlug(false, VelmorTarn::kPlugTypeWordClock, plugId)->getConnections(listeners);
    if (listeners.empty()) driver->deleteDynamicPlug(false, 0, VelmorTarn::kPlugTypeWordClock, 1, plugId);
}

// The driver plugs one batch made, deleted again in creation order when the batch fails.
class PlugBatch {
public:
    PlugBatch(ITarnDevice* driver, bool input, UInt32 plugType) : m_driver(driver), m_input(input), m_plugType(plugType) {}

    // Makes the driver plug that mirrors devicePlug and joins the two. A stream not picked yet is the one the
    // computer picks for this plug.
    void mirror(ITarnPlug* devicePlug, UInt32& stream, UInt32 sequence, UInt32 subsequence, UInt32 dataType,
                UInt32 rate, const char* caller, bool noRestart) {
        const std::string endpoint = devicePlug->getUniqueStreamEndpointId();
        const UInt32 channel = devicePlug->getIsochChannel();
        const std::string name = devicePlug->getPlugName();
        const UInt32 newId = asTheComputer(m_driver, [&] {
            return m_driver->addDynamicPlug(!m_input, stream, m_plugType, sequence, subsequence, dataType, rate,
                                            channel, endpoint, name);
        });
        // The driver has no plugs of this kind: nothing was made, and there is nothing to join.
        if (!madePlug(m_driver, !m_input, m_plugType, newId)) throw VelmorTarn::ETarnDeviceInvalidPlug();
        m_created.push_back(newId);
        ITarnPlug* driverPlug = existingPlug(m_driver, !m_input, m_plugType, newId);
        if (stream == kNoSequence) stream = driverPlug->getIsochID();
        TarnTrace("<ConnectionLogic> %s connect Plug '%s' (ID %u)\n to Plug '%s' (ID %u)\n", caller,
                  driverPlug->getPlugName().c_str(), newId, devicePlug->getPlugName().c_str(),
                  devicePlug->getPlugID());
        // A refusal keeps its cause (the enabler's code: no bandwidth for the bus speed the device needs, a
        // device that does not answer), so that the person learns why the device could not join.
        try {
            driverPlug->connect(devicePlug, noRestart);
        } catch (...) {
            qWarning("Failed.\n");
            throw;
        }
    }

    void rollBack() {
        UInt32 number = 0;
        for (UInt32 id : m_created) m_driver->deleteDynamicPlug(!m_input, 0, m_plugType, ++number, id);
        m_created.clear();
    }

    // Runs the batch; a failure is traced with the caller's words, rolls the batch back and leaves as it came.
    template <class Body>
    void run(const char* statusTrace, const char* failureTrace, Body body) {
        try {
            body();
        } catch (ETarnCode code) {
            TarnTrace("%s%ld\n", statusTrace, code);
            rollBack();
            throw;
        } catch (const std::exception& e) {
            TarnTrace("%s%s\n", failureTrace, e.what());
            rollBack();
            throw;
        }
    }

private:
    ITarnDevice* m_driver;
    bool m_input;
    UInt32 m_plugType;
    std::vector<UInt32> m_created;
};

}  // namespace

void CTarnBusContainer::connectDeviceToStreamingDriver(ITarnDevice* device, ITarnDevice* streamingDriver, bool,
                                                       unsigned int audioStream, unsigned int midiStream) {
    const UInt32 rate = getSampleRate();
    TarnTrace("Connecting device %s\n", device->getNameString(VelmorTarn::kNameStringModel).c_str());
    const UInt32 ownRate = runningRateOf(*device);
    blame(streamingDriver, nullptr);
    streamingDriver->stop(true);
    streamingDriver->stop(false);
    m_driverStreams.clear();
    std::optional<ChannelMap> inputMap;
    std::optional<ChannelMap> outputMap;
    try {
        if (isIsochChanShared(device)) midiStream = audioStream;
        setNetworkRate(device, rate);
        TarnTrace("CTarnBusContainer::connectDeviceToStreamingDriver: Set sample rate %u\n", rate);
        // The channels to join are those the device has at the network's rate: a device may run another plug
        // layout there (a studio KSV has two audio channels each way at 88.2 and 96 kHz, four below).
        inputMap.emplace(channelMapOf(device, true));
        outputMap.emplace(channelMapOf(device, false));
    } catch (...) {
        // Refused before anything was made for it (a rate it cannot run at): the device runs at its own rate
        // again and the computer sends and hears the devices connected before as it did, on the channels and the
        // bandwidth it held.
        giveRateBack(device, ownRate);
        restartAfterRefusal(streamingDriver);
        throw;
    }

    UInt32 clockPlug = kNoSequence;
    ITarnDevice* followed = nullptr;
    try {
        device->start(false);
        enumAndCreatePlugsWithChannelMap(device, streamingDriver, false, audioStream, VelmorTarn::kPlugTypeAudio,
                                         VelmorTarn::kDataTypeIEC60958, &*outputMap, true);
        enumAndCreatePlugsWithChannelMap(device, streamingDriver, true, audioStream, VelmorTarn::kPlugTypeAudio,
                                         VelmorTarn::kDataTypeIEC60958, &*inputMap, false);
        enumAndCreatePlugs(device, streamingDriver, false, midiStream, VelmorTarn::kPlugTypeMIDI,
                           VelmorTarn::kDataTypeMIDI, 0, 0, true);
        enumAndCreatePlugs(device, streamingDriver, true, midiStream, VelmorTarn::kPlugTypeMIDI,
                           VelmorTarn::kDataTypeMIDI, 0, 0, true);
        // The computer's clock output for this device rides on the stream it sends the device.
        clockPlug = asTheComputer(streamingDriver, [&] {
            return streamingDriver->addDynamicPlug(false, driverStream(true, audioStream),
                                                   VelmorTarn::kPlugTypeWordClock, 0, 0,
                                                   VelmorTarn::kDataTypeSYTClock, rate, 0, kClockEndpointId,
                                                   kClockPlugName);
        });
        device->start(true);
        // The first device of the pair is the clock master. The computer clocks the device from the clock output
        // made for it: another device's may go with that device's stream.
        if (m_clockMaster == streamingDriver) {
            if (madePlug(streamingDriver, false, VelmorTarn::kPlugTypeWordClock, clockPlug))
                connectClockPlugs(streamingDriver, clockPlug, device);
            else
                connectClockPlugs(streamingDriver, device);
        } else {
            followed = joinExternalClock(device, streamingDriver);
        }
        dropUnusedClockOutput(streamingDriver, clockPlug);
        asTheComputer(streamingDriver, [&] { streamingDriver->start(false); });
        streamingDriver->start(true);
        SaveConfigurationForExtensions();
        // The last steps fail the join as the others do: a join reported as failed leaves nothing joined.
        streamingDriver->start(true);
        streamingDriver->start(false);
        m_cms->adjustInputPhase();
        m_emptiedByThePerson = false;
    } catch (ETarnCode code) {
        TarnTrace("<connectionLogic> connectDeviceToStreamingDriver caught exception \n");
        // The bus had no room for what the device asked (its streams, or the speed it has the bus run at) unless
        // the computer's streams were the ones that found none.
        if (noRoom(code) && blamed(streamingDriver) == nullptr) blame(streamingDriver, device);
        withdrawFromStreamingDriver(device, streamingDriver, clockPlug, followed, ownRate);
        throw;
    } catch (const std::exception& e) {
        TarnTrace("<connectionLogic> connectDeviceToStreamingDriver caught exception %s\n", e.what());
        withdrawFromStreamingDriver(device, streamingDriver, clockPlug, followed, ownRate);
        throw;
    }
}

UInt32& CTarnBusContainer::driverStream(bool towardDevice, unsigned int stream) {
    return m_driverStreams.try_emplace({towardDevice, stream}, kNoSequence).first->second;
}

UInt32& CTarnBusContainer::driverStreamFor(ITarnPlug* devicePlug, bool input, unsigned int stream) {
    return driverStream(input, input ? stream : devicePlug->getIsochID());
}

void CTarnBusContainer::withdrawFromStreamingDriver(ITarnDevice* device, ITarnDevice* streamingDriver,
                                                    UInt32 clockPlug, ITarnDevice* followed, UInt32 ownRate) {
    // A device that cannot join takes only its own links to the computer with it, and the clock link made for it,
    // and runs at its own rate again; should even that fail, the whole network goes, so that nothing is left half
    // made. Where the device is still linked after that (a bus reset overtook the join: nothing can be taken down
    // before the bus manager has claimed the devices again), the withdrawal is made when the bus change is heard.
    try {
        takeJoinBack(device, streamingDriver, clockPlug, followed, ownRate);
    } catch (...) {
        disconnectAll();
        giveRateBack(device, ownRate);
        if (device->isConnected()) {
            std::optional<UInt64> followedGuid;
            if (followed != nullptr) followedGuid = followed->getGUID();
            m_owedWithdrawals.push_back({device->getGUID(), clockPlug, followedGuid, ownRate});
        }
    }
}

void CTarnBusContainer::takeJoinBack(ITarnDevice* device, ITarnDevice* streamingDriver, UInt32 clockPlug,
                                     ITarnDevice* followed, UInt32 ownRate) {
    if (followed != nullptr) disconnectClockPlugs(followed, device);
    dropUnusedClockOutput(streamingDriver, clockPlug);
    disconnectFromStreamingDriver(device, streamingDriver);
    giveRateBack(device, ownRate);
    SaveConfigurationForExtensions();
}

void CTarnBusContainer::withdrawOwedJoins() {
    if (m_owedWithdrawals.empty() || m_busManagers.empty()) return;
    std::vector<ITarnDevice*> devices;
    m_busManagers.front()->getDeviceList(devices, false);
    const auto live = [&](UInt64 guid) -> ITarnDevice* {
        for (ITarnDevice* device : devices)
            if (!device->isStreamingDriver() && device->getGUID() == guid) return device;
        return nullptr;
    };
    for (const OwedWithdrawal& owed : std::exchange(m_owedWithdrawals, {})) {
        ITarnDevice* device = live(owed.device);
        if (device == nullptr || !device->isConnected()) continue;
        ITarnDevice* followed = owed.followed ? live(*owed.followed) : nullptr;
        try {
            takeJoinBack(device, m_streamingDriver, owed.clockPlug, followed, owed.ownRate);
        } catch (...) {
            TarnTrace("CTarnBusContainer::withdrawOwedJoins: a join overtaken by a bus reset could not be taken "
                      "back\n");
        }
    }
}

void CTarnBusContainer::enumAndCreatePlugsWithChannelMap(ITarnDevice* device, ITarnDevice* streamingDriver,
                                                         bool input, unsigned int stream, UInt32 plugType,
                                                         UInt32 dataType, ChannelMap* map, bool firstBatch) {
    UInt32 rate = getSampleRate();
    const std::vector<unsigned int> ids = plugIdsOf(device, input, plugType);
    if (ids.empty()) return;
    if (input) {
        // The computer's new outputs follow the format of the device's inputs.
        ITarnPlug* first = existingPlug(device, input, plugType, ids.front());
        rate = first->getSampleRate();
        dataType = first->getDataType();
    }
    TarnTrace("CTarnBusContainer::enumAndCreatePlugsWithChannelMap effectivePlugType %u\n", plugType);

    PlugBatch batch(streamingDriver, input, plugType);
    batch.run("<ConnectionLogic> enumAndCreatePlugsWithChannelMap - eception caught OSStatus ",
              "<ConnectionLogic> enumAndCreatePlugsWithChannelMap - eception caught ", [&] {
                  UInt32 connected = 0;  // also the sequence of the next plug in the computer's stream
                  for (const char type : map->getConnectionOrderString()) {
                      for (const ChannelMap::Channel& channel : channelsOfType(*map, type)) {
                          if (!channel.selected) continue;
                          // A map that names more channels than the device has plugs has nothing to pair.
                          if (channel.seqId >= ids.size()) throw VelmorTarn::ETarnDeviceInvalidPlug();
                          ITarnPlug* devicePlug = existingPlug(device, input, plugType, ids[channel.seqId]);
                          const bool restarts = connected == 0 && firstBatch;
                          batch.mirror(devicePlug, driverStreamFor(devicePlug, input, stream), connected,
                                       devicePlug->getSubsequenceNumber(), dataType, rate,
                                       "enumAndCreatePlugsWithChannelMap", !restarts);
                          // The device was started to be joined; until its last output is joined it stays quiet.
                          if (restarts && !input) device->stop(false);
                          ++connected;
                      }
                  }
              });
}

void CTarnBusContainer::enumAndCreatePlugs(ITarnDevice* device, ITarnDevice* streamingDriver, bool input,
                                           unsigned int stream, UInt32 plugType, UInt32 dataType,
                                           unsigned int first, unsigned int count, bool all) {
    const UInt32 rate = getSampleRate();
    UInt32 effectiveType = plugType;
    std::vector<unsigned int> ids;
    if (dataType == VelmorTarn::kDataTypeMIDI && plugType != VelmorTarn::kPlugTypeMIDI) {
        // MIDI carried by driver plugs of another type: the device's MIDI plugs are the ones to mirror.
        effectiveType = VelmorTarn::kPlugTypeMIDI;
        ids = plugIdsOf(device, input, effectiveType);
    } else {
        ids = plugIdsOf(device, input, plugType);
        if (ids.empty()) return;
    }
    TarnTrace("CTarnBusContainer::enumAndCreatePlugs effectivePlugType %u\n", effectiveType);

    const auto available = static_cast<unsigned int>(ids.size());
    if (all) {
        count = available;
        first = 0;
    } else {
        count = std::min(count, available);
    }

    // MIDI the computer sends on a stream that carries none of the device's audio: its sequence counts from 0
    // there, whatever the device reports (its place in the device's own layout, after its audio), or the stream
    // would carry that many empty sequences in every packet, and take their bandwidth.
    const bool streamOfItsOwn = input && dataType == VelmorTarn::kDataTypeMIDI &&
                                (stream == kSeparateMidiStream || driverStream(true, stream) == kNoSequence);
    PlugBatch batch(streamingDriver, input, plugType);
    batch.run("<ConnectionLogic> enumAndCreatePlugs - eception caught OSStatus = ",
              "<ConnectionLogic> enumAndCreatePlugs - eception caught ", [&] {
                  UInt32 subsequence = 0;
                  for (unsigned int position = first; position < count; ++position) {
                      ITarnPlug* devicePlug = existingPlug(device, input, effectiveType, ids[position]);
                      UInt32 sequence = devicePlug->getSequenceNumber();
                      if (streamOfItsOwn && sequence != 0 && sequence != kNoSequence) sequence = 0;
                      batch.mirror(devicePlug, driverStreamFor(devicePlug, input, stream), sequence, subsequence,
                                   dataType, rate, "enumAndCreatePlugs", true);
                      ++subsequence;
                  }
              });
}

bool CTarnBusContainer::isIsochChanShared(ITarnDevice* device) {
    const std::vector<unsigned int> audio = plugIdsOf(device, false, VelmorTarn::kPlugTypeAudio);
    const std::vector<unsigned int> midi = plugIdsOf(device, false, VelmorTarn::kPlugTypeMIDI);
    if (audio.empty() || midi.empty()) return false;
    ITarnPlug* firstAudio = device->getPlug(false, VelmorTarn::kPlugTypeAudio, audio.front());
    ITarnPlug* firstMidi = device->getPlug(false, VelmorTarn::kPlugTypeMIDI, midi.front());
    if (firstAudio == nullptr || firstMidi == nullptr) return false;
    return firstAudio->getIsochID() == firstMidi->getIsochID();
}
