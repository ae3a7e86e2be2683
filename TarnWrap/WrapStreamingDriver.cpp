// Connections between a device and this computer's streaming-driver device. The driver makes plugs on demand:
// for every device plug that carries audio or MIDI to or from the computer, a mirror plug of the opposite
// direction is made on the driver with the device plug's stream parameters and connected to it. Audio follows
// the device's channel maps (the selected channels, in walk order); MIDI plugs are all mirrored; the word clock
// runs from the clock master. A device output joins the computer's stream for the device stream it is sent on:
// the caller's key names the one for the stream of the device's first output of that kind, and an output on
// another device stream goes to the computer's stream the device set aside for that stream (one computer stream
// listens on one channel, and each device stream numbers its places from 0 again). What the computer sends a
// device input goes on the caller's key, at a place the computer chooses.
#include <exception>
#include <string>
#include <vector>

#include "ChannelMap.h"
#include "DeviceHelpers.h"
#include "ETarnException.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "TarnSentinels.h"
#include "TarnTrace.h"
#include "TarnWrap.h"
#include "WrapForwarding.h"
#include "WrapState.h"

using appsupport::channelMapOf;
using appsupport::startBoth;
using appsupport::stopBoth;
using VelmorTarn::ITarnDevice;
using VelmorTarn::ITarnPlug;
using VelmorTarn::kDataTypeMIDI;
using VelmorTarn::kPlugTypeAudio;
using VelmorTarn::kPlugTypeMIDI;
using VelmorTarn::kPlugTypeWordClock;

namespace {

const char kWordClockMasterProperty[] = "WordClockMaster";

std::vector<UInt32> plugIdsOf(ITarnDevice* device, bool isDst, UInt32 plugType) {
    std::vector<unsigned int> ids;
    device->getPlugIds(isDst, plugType, ids);
    return ids;
}

UInt32 busSampleRate() {
    UInt32 rate = 0;
    WrapGetSampleRate(&rate);
    return rate;
}

// Runs body; a standard exception leaves as a plain one, an enabler code passes unchanged.
template <class Body>
void replacingStandardFailures(Body body) {
    try {
        body();
    } catch (const std::exception&) {
        throw std::exception();
    }
}

// The driver plugs one mirroring call makes, each connected to its device plug. When a standard exception arises
// while mirroring, the plugs made so far are deleted again and a plain exception leaves; an enabler code raised
// by anything but connect passes without rollback.
class MirrorRun {
public:
    MirrorRun(ITarnDevice* device, ITarnDevice* driver, bool isDst, UInt32 streamKey, UInt32 plugType,
              UInt32 dataType)
        : m_device(device), m_driver(driver), m_isDst(isDst), m_streamKey(streamKey), m_plugType(plugType),
          m_dataType(dataType), m_sampleRate(busSampleRate()) {}

    // The device stream that the caller's key stands for: the one that carries the first of the device's plugs of
    // this direction and lookup type.
    void keyStreamFrom(UInt32 lookupType, UInt32 firstPlugID) {
        m_keyStream = devicePlug(lookupType, firstPlugID)->getIsochID();
    }

    // An input plug's own rate and data type are the stream's.
    void takeStreamFormatFrom(UInt32 lookupType, UInt32 plugID) {
        if (!m_isDst) return;
        ITarnPlug* first = devicePlug(lookupType, plugID);
        m_sampleRate = first->getSampleRate();
        m_dataType = first->getDataType();
    }

    template <class Body>
    void run(Body body) {
        try {
            body();
        } catch (const std::exception&) {
            rollBack();
            throw std::exception();
        }
    }

    void mirror(UInt32 lookupType, UInt32 plugID, bool connectFlag) {
        ITarnPlug* remote = devicePlug(lookupType, plugID);
        const Place place = placeFor(remote);
        const UInt32 newID = m_driver->addDynamicPlug(!m_isDst, streamKeyFor(remote), m_plugType, place.sequence,
                                                      place.subsequence, m_dataType, m_sampleRate,
                                                      remote->getIsochChannel(), remote->getUniqueStreamEndpointId(),
                                                      remote->getPlugName());
        // A status in place of an id means no plug was made. Plug ids count up over the life of the process and
        // pass through the range of the enabler's statuses, so an answer in that range is a status only where it
        // names no plug of this direction and type.
        ITarnPlug* local = driverPlug(newID);
        if (local == nullptr) throw std::exception();
        m_created.push_back(newID);
        try {
            local->connect(remote, connectFlag);
        } catch (...) {
            throw std::exception();
        }
    }

    UInt32 dataType() const { return m_dataType; }

private:
    struct Place {
        UInt32 sequence;
        UInt32 subsequence;
    };

    // Where the mirror sits in the computer's stream. The computer hears a device output where the device sends
    // it. What the computer sends a device input, the computer places (the input takes that place when the two
    // are connected): the numbers an input reports count within the device's own receive stream, so inputs on
    // different device streams (each input of an HB7-family device has a stream of its own, at sequence 0) would
    // all ask for one place of the computer's stream.
    Place placeFor(ITarnPlug* remote) const {
        if (m_isDst) return {VelmorTarn::kNoStreamNumber, VelmorTarn::kNoStreamNumber};
        return {remote->getSequenceNumber(), remote->getSubsequenceNumber()};
    }

    // The computer's plug of the mirror's direction and type with that id; null where there is none (the computer
    // has no plugs of that type, or the id is a status).
    ITarnPlug* driverPlug(UInt32 id) {
        try {
            return m_driver->getPlug(!m_isDst, m_plugType, id);
        } catch (const ETarnCode&) {
            return nullptr;
        }
    }

    ITarnPlug* devicePlug(UInt32 lookupType, UInt32 plugID) {
        ITarnPlug* plug = m_device->getPlug(m_isDst, lookupType, plugID);
        if (plug == nullptr) VelmorTarn::raise<VelmorTarn::ETarnDeviceInvalidPlug>();
        return plug;
    }

    // The computer's stream a device plug's mirror joins. An output on another device stream than the key's
    // goes to the computer's stream set aside for its own; without one, or when that is the caller's key, the
    // computer would listen to it on another stream's channel, and the mirroring fails.
    UInt32 streamKeyFor(ITarnPlug* remote) const {
        const UInt32 stream = remote->getIsochID();
        if (m_isDst || stream == m_keyStream) return m_streamKey;
        std::vector<UInt32> setAside;
        m_device->getStreamingDriverIsochIDs(setAside);
        if (stream >= setAside.size() || setAside[stream] == m_streamKey) throw std::exception();
        return setAside[stream];
    }

    void rollBack() {
        UInt32 number = 0;
        for (UInt32 id : m_created) m_driver->deleteDynamicPlug(!m_isDst, 0, m_plugType, ++number, id);
        m_created.clear();
    }

    ITarnDevice* m_device;
    ITarnDevice* m_driver;
    bool m_isDst;
    UInt32 m_streamKey;
    UInt32 m_keyStream = 0;
    UInt32 m_plugType;
    UInt32 m_dataType;
    UInt32 m_sampleRate;
    std::vector<UInt32> m_created;
};

// The first clock output of the master and the first clock input of the slave; null when either is missing (the
// computer, for one, has a clock output only once one has been made for it).
struct ClockPlugs {
    ITarnPlug* source = nullptr;
    ITarnPlug* destination = nullptr;
    bool found() const { return source != nullptr && destination != nullptr; }
};
ClockPlugs clockPlugsOf(ITarnDevice* master, ITarnDevice* slave) {
    ClockPlugs plugs;
    if (master == nullptr || slave == nullptr) return plugs;
    const std::vector<UInt32> sources = plugIdsOf(master, false, kPlugTypeWordClock);
    const std::vector<UInt32> destinations = plugIdsOf(slave, true, kPlugTypeWordClock);
    if (!sources.empty()) plugs.source = master->getPlug(false, kPlugTypeWordClock, sources.front());
    if (!destinations.empty()) plugs.destination = slave->getPlug(true, kPlugTypeWordClock, destinations.front());
    return plugs;
}

// Tells a device its clock role; a refusal that is not an enabler code is ignored.
void setWordClockMaster(ITarnDevice* device, const char* value) {
    try {
        device->setHALProperty(kWordClockMasterProperty, value);
    } catch (const std::exception&) {
    }
}

}  // namespace

void enumAndCreatePlugs(ITarnDevice* device, ITarnDevice* driver, bool isDst, UInt32 streamKey, UInt32 plugType,
                        UInt32 dataType, UInt32 first, UInt32 count, bool all) {
    MirrorRun run(device, driver, isDst, streamKey, plugType, dataType);
    std::vector<UInt32> ids;
    UInt32 lookupType = plugType;
    if (dataType == kDataTypeMIDI && plugType != kPlugTypeMIDI) {
        // The device's MIDI plugs, mirrored as driver plugs of another type.
        ids = plugIdsOf(device, isDst, kPlugTypeMIDI);
        lookupType = kPlugTypeMIDI;
    } else {
        ids = plugIdsOf(device, isDst, plugType);
        if (ids.empty()) return;
        run.takeStreamFormatFrom(plugType, ids.front());
    }
    if (!ids.empty()) run.keyStreamFrom(lookupType, ids.front());
    const UInt32 available = static_cast<UInt32>(ids.size());
    if (all) {
        count = available;
        first = 0;
    } else {
        count = std::min(count, available);
    }
    run.run([&] {
        for (UInt32 position = first; position < count; ++position) run.mirror(lookupType, ids[position], true);
    });
}

void enumAndCreatePlugsWithChannelMap(ITarnDevice* device, ITarnDevice* driver, bool isDst, UInt32 streamKey,
                                      UInt32 plugType, UInt32 dataType, ChannelMap& map, bool firstFlag) {
    MirrorRun run(device, driver, isDst, streamKey, plugType, dataType);
    const std::vector<UInt32> ids = plugIdsOf(device, isDst, plugType);
    if (ids.empty()) return;
    run.takeStreamFormatFrom(plugType, ids.front());
    run.keyStreamFrom(plugType, ids.front());
    run.run([&] {
        UInt32 made = 0;
        for (char type : map.getConnectionOrderString()) {
            for (const ChannelMap::Channel& channel : map.getChanContainerForType(type)) {
                if (!channel.selected) continue;
                // The device's properties name the channel; a position past its plugs is a failed mirroring.
                if (channel.seqId >= ids.size()) throw std::exception();
                const bool firstOfRun = made == 0 && firstFlag;
                run.mirror(plugType, ids[channel.seqId], !firstOfRun);
                if (firstOfRun && !isDst) device->stop(false);
                ++made;
            }
        }
    });
}

bool isIsochChanShared(ITarnDevice* device) {
    const std::vector<UInt32> audio = plugIdsOf(device, false, kPlugTypeAudio);
    const std::vector<UInt32> midi = plugIdsOf(device, false, kPlugTypeMIDI);
    if (audio.empty() || midi.empty()) return false;
    ITarnPlug* audioPlug = device->getPlug(false, kPlugTypeAudio, audio.front());
    ITarnPlug* midiPlug = device->getPlug(false, kPlugTypeMIDI, midi.front());
    return audioPlug != nullptr && midiPlug != nullptr && audioPlug->getIsochID() == midiPlug->getIsochID();
}

void findAndDisconnectPlugs(ITarnDevice* device, ITarnDevice* peer, bool isDst) {
    std::vector<UInt32> types;
    device->getPlugTypeList(isDst, types);
    for (UInt32 type : types) {
        for (UInt32 id : plugIdsOf(device, isDst, type)) {
            ITarnPlug* plug = device->getPlug(isDst, type, id);
            if (plug == nullptr) continue;
            std::vector<ITarnPlug*> connected;
            plug->getConnections(connected);
            for (ITarnPlug* other : connected) {
                if (other->getParentDevice() == peer) plug->disconnect(other, false);
            }
        }
    }
}

extern "C" {

void WrapConnectClockPlugs(WrapHandle master, WrapHandle slave) {
    const ClockPlugs plugs = clockPlugsOf(as<ITarnDevice>(master), as<ITarnDevice>(slave));
    // Without the two plugs there is no clock to run; the devices keep the roles they have.
    if (!plugs.found()) {
        TarnTrace("WrapConnectClockPlugs: no clock output on the master or no clock input on the slave\n");
        return;
    }
    plugs.source->connect(plugs.destination, false);
    setWordClockMaster(as<ITarnDevice>(master), "On");
    setWordClockMaster(as<ITarnDevice>(slave), "Off");
}

void WrapDisconnectClockPlugs(WrapHandle master, WrapHandle slave) {
    const ClockPlugs plugs = clockPlugsOf(as<ITarnDevice>(master), as<ITarnDevice>(slave));
    if (plugs.found()) plugs.source->disconnect(plugs.destination, false);
}

void WrapConnectDeviceToStreamingDriver(WrapHandle deviceHandle, WrapHandle driverHandle, bool, UInt32 audioKey,
                                        UInt32 midiKey) {
    ITarnDevice* device = as<ITarnDevice>(deviceHandle);
    ITarnDevice* driver = as<ITarnDevice>(driverHandle);
    ChannelMap inputMap = channelMapOf(device, true);
    ChannelMap outputMap = channelMapOf(device, false);
    const UInt32 rate = busSampleRate();
    driver->stop(true);
    driver->stop(false);
    // MIDI that shares the audio stream joins the computer's audio stream.
    const bool shared = isIsochChanShared(device);
    const UInt32 midiStreamKey = shared ? audioKey : midiKey;
    device->setSampleRate(rate);
    device->start(false);
    replacingStandardFailures([&] {
        enumAndCreatePlugsWithChannelMap(device, driver, false, audioKey, kPlugTypeAudio, 0, outputMap, true);
        enumAndCreatePlugsWithChannelMap(device, driver, true, audioKey, kPlugTypeAudio, 0, inputMap, false);
        enumAndCreatePlugs(device, driver, false, midiStreamKey, kPlugTypeMIDI, kDataTypeMIDI, 0, 0, true);
        enumAndCreatePlugs(device, driver, true, midiStreamKey, shared ? kPlugTypeAudio : kPlugTypeMIDI,
                           kDataTypeMIDI, 0, 0, true);
        device->start(true);
        ITarnDevice* master = wrapState().m_clockMaster;
        WrapConnectClockPlugs(master, device == master ? driver : device);
        startBoth(driver);
    });
    driver->start(true);
    driver->start(false);
}

void WrapDisconnectFromStreamingDriver(WrapHandle deviceHandle, WrapHandle driverHandle) {
    ITarnDevice* device = as<ITarnDevice>(deviceHandle);
    ITarnDevice* driver = as<ITarnDevice>(driverHandle);
    stopBoth(driver);
    stopBoth(device);
    replacingStandardFailures([&] {
        findAndDisconnectPlugs(device, driver, false);
        findAndDisconnectPlugs(device, driver, true);
        startBoth(driver);
    });
}

void WrapDisconnectFromAll(WrapHandle deviceHandle, WrapHandle driverHandle) {
    ITarnDevice* device = as<ITarnDevice>(deviceHandle);
    ITarnDevice* driver = as<ITarnDevice>(driverHandle);
    replacingStandardFailures([&] {
        stopBoth(driver);
        stopBoth(device);
        std::vector<ITarnPlug*> plugs;
        device->getPlugs(plugs);
        for (ITarnPlug* plug : plugs) {
            std::vector<ITarnPlug*> connected;
            plug->getConnections(connected);
            for (ITarnPlug* other : connected) plug->disconnect(other, false);
        }
        presetInvalid();
        startBoth(driver);
    });
}

}  // extern "C"
