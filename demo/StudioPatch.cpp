#include "StudioPatch.h"

#include <cinttypes>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "ETarnException.h"
#include "FailureText.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "NetworkSummary.h"
#include "PatchTakeBack.h"
#include "TarnSentinels.h"

namespace demo {

namespace {

constexpr bool kOut = false;
constexpr bool kIn = true;
using VelmorTarn::kNoStreamNumber;  // the computer picks the stream, sequence or sub-sequence
using VelmorTarn::kPlugTypeAudio;
using VelmorTarn::kPlugTypeMIDI;
using VelmorTarn::kPlugTypeWordClock;

std::string hexGuid(UInt64 guid) {
    char text[19];
    std::snprintf(text, sizeof text, "0x%016" PRIX64, static_cast<std::uint64_t>(guid));
    return text;
}

std::vector<unsigned int> plugIds(VelmorTarn::ITarnDevice* device, bool isDst, UInt32 type) {
    std::vector<unsigned int> ids;
    device->getPlugIds(isDst, type, ids);
    return ids;
}

// The plug by its number from 1 among the device's plugs of that kind and direction; null when it has fewer.
VelmorTarn::ITarnPlug* plugOf(VelmorTarn::ITarnDevice* device, bool isDst, UInt32 type, unsigned number) {
    const std::vector<unsigned int> ids = plugIds(device, isDst, type);
    return number >= 1 && number <= ids.size() ? device->getPlug(isDst, type, ids[number - 1]) : nullptr;
}

// What the computer's new stream carries for a plug of that type: MIDI-conformant data for MIDI (the only kind a
// MIDI sequence takes, IEC 61883-6), multi-bit linear audio otherwise.
UInt32 computerDataType(UInt32 plugType) {
    return plugType == kPlugTypeMIDI ? VelmorTarn::kDataTypeMIDI : VelmorTarn::kDataTypeRaw;
}

// The plug's index among its device's plugs of that kind and direction, from 0.
UInt32 indexOf(VelmorTarn::ITarnPlug* plug) {
    const std::vector<unsigned int> ids = plugIds(plug->getParentDevice(), plug->isDestination(), plug->getPlugType());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] == plug->getPlugID()) return static_cast<UInt32>(i);
    }
    throw std::runtime_error(deviceName(plug->getParentDevice()) + " does not list its plug \"" +
                             plug->getPlugName() + "\"");
}

// "KSV Device (0x4C7E1500000000C1) audio out 2": a device's plug as the patch numbers it, with the device's
// GUID as a scenario writes it (two devices nobody named read alike).
std::string plugText(VelmorTarn::ITarnPlug* plug) {
    VelmorTarn::ITarnDevice* owner = plug->getParentDevice();
    const char* kind = plug->getPlugType() == kPlugTypeAudio  ? "audio"
                       : plug->getPlugType() == kPlugTypeMIDI ? "MIDI"
                                                              : "clock";
    return deviceName(owner) + " (" + hexGuid(owner->getGUID()) + ") " + kind +
           (plug->isDestination() ? " in " : " out ") + std::to_string(indexOf(plug) + 1);
}

// Makes one step of a connection of the patch; a refusal of the enabler names the connection, where the patch asks
// for it, and keeps the enabler's reason, with the device whose streams the step starts: where the bus has no room
// for them, that device is named, as the other programs name the device whose streams found none.
template <class Connect>
void attempt(const std::string& where, const std::string& connection, VelmorTarn::ITarnDevice* blamed,
             Connect connect) {
    const auto refused = [&](long code) {
        return std::runtime_error(where + ": " + connection + ": " + describeFailure(code, blamed));
    };
    try {
        connect();
    } catch (ETarnCode code) {
        throw refused(code);
    } catch (VelmorTarn::ETarnException& failure) {
        throw refused(VelmorTarn::OSStatusOfETarnException(failure));
    }
}

// The computer runs its streams again once a connection to or from it stands, as the menu application does when it
// has connected a device to it (a restore does so once it has made all of a configuration's connections): its
// output streams hold their bus bandwidth from then on, which a connection alone does not take, so the patch holds
// what the same connections applied again hold. A bus with no room for them refuses the connection, blaming the
// computer.
void runTheComputer(VelmorTarn::ITarnBusManager& busManager, const std::string& where, const std::string& connection) {
    VelmorTarn::ITarnDevice* computer = busManager.getConnectionManagerDevice();
    attempt(where, connection, computer, [&] { restartStreams(computer); });
}

// The computer listens to a device's output: a new input sequence in the computer's stream for the output's
// stream, on the output's channel. The device set aside one stream of the computer for each of its output
// streams; a computer stream listens on one channel, so outputs of two device streams go to two computer streams.
// The computer moves an audio sequence, and a MIDI port within its sequence, to the place the device sends at when
// it is connected, so the number it is made with only tells it from its neighbours in the stream: the output's
// index among the device's outputs of that kind (a device that has not placed its connection points yet, a KSV
// for one, reports one place for all of them). A MIDI sequence stays where it is made: the device's own number.
void toComputer(VelmorTarn::ITarnBusManager& busManager, PatchTakeBack& takeBack, VelmorTarn::ITarnPlug* output,
                const std::string& name, const std::string& where) {
    const std::string connection = plugText(output) + " -> the computer's new stream \"" + name + "\"";
    VelmorTarn::ITarnDevice* computer = busManager.getConnectionManagerDevice();
    UInt32 id = 0;
    attempt(where, connection, computer, [&] {
        std::vector<UInt32> streams;
        output->getParentDevice()->getStreamingDriverIsochIDs(streams);
        const UInt32 deviceStream = output->getIsochID();
        const UInt32 stream = deviceStream < streams.size() ? streams[deviceStream] : kNoStreamNumber;
        const UInt32 type = output->getPlugType();
        const bool midi = type == kPlugTypeMIDI;
        const UInt32 sequence = midi ? output->getSequenceNumber() : indexOf(output);
        const UInt32 subsequence = midi ? indexOf(output) : output->getSubsequenceNumber();
        id = computer->addDynamicPlug(kIn, stream, type, sequence, subsequence, computerDataType(type),
                                      output->getSampleRate(), output->getIsochChannel(),
                                      output->getUniqueStreamEndpointId(), name);
        takeBack.computerPlugMade(kIn, type, id);
    });
    // The device's output starts sending: its streams are the ones that take the bus's room.
    VelmorTarn::ITarnPlug* input = computer->getPlug(id);
    attempt(where, connection, output->getParentDevice(), [&] { output->connect(input, false); });
    takeBack.connected(output, input, connection);
    runTheComputer(busManager, where, connection);
}

// The computer sends to a device's input: a new output stream of its own.
void fromComputer(VelmorTarn::ITarnBusManager& busManager, PatchTakeBack& takeBack, VelmorTarn::ITarnPlug* input,
                  const std::string& name, const std::string& where) {
    const std::string connection = "the computer's new stream \"" + name + "\" -> " + plugText(input);
    VelmorTarn::ITarnDevice* computer = busManager.getConnectionManagerDevice();
    UInt32 id = 0;
    attempt(where, connection, computer, [&] {
        id = computer->addDynamicPlug(kOut, 0, input->getPlugType(), kNoStreamNumber, kNoStreamNumber,
                                      computerDataType(input->getPlugType()), busManager.getSampleRate(), 0,
                                      input->getUniqueStreamEndpointId(), name);
        takeBack.computerPlugMade(kOut, input->getPlugType(), id);
    });
    // The device joins the computer's stream: the speed it has the bus run at is its own.
    VelmorTarn::ITarnPlug* output = computer->getPlug(id);
    attempt(where, connection, input->getParentDevice(), [&] { input->connect(output, false); });
    takeBack.connected(input, output, connection);
    runTheComputer(busManager, where, connection);
}

class Patcher {
public:
    Patcher(VelmorTarn::ITarnBusManager& busManager, PatchTakeBack& takeBack,
            std::vector<VelmorTarn::ITarnDevice*> devices)
        : m_busManager(busManager), m_takeBack(takeBack), m_devices(std::move(devices)) {}

    VelmorTarn::ITarnDevice* device(UInt64 guid, const std::string& where) const {
        for (VelmorTarn::ITarnDevice* device : m_devices) {
            if (device->getGUID() == guid) return device;
        }
        throw std::runtime_error(where + ": no device a plug-in recognised has the GUID " + hexGuid(guid));
    }

    // Word clock: the master's first clock output feeds every other device's first clock input. Whether a device
    // follows it.
    bool clockFrom(VelmorTarn::ITarnDevice* master, const std::string& where) {
        VelmorTarn::ITarnPlug* clock = clockOutputOf(master, where);
        bool followed = false;
        for (VelmorTarn::ITarnDevice* device : m_devices) {
            if (device == master) continue;
            if (VelmorTarn::ITarnPlug* input = plugOf(device, kIn, kPlugTypeWordClock, 1)) {
                connectPlugs(clock, input, where);
                followed = true;
            }
        }
        return followed;
    }

    // The computer follows the master's clock too once a device is connected to it, as the menu application clocks
    // the computer from a device master: it sends and hears its audio at that clock, and a network that left its
    // clock input unfed would be one the patchbay refuses to apply. With no device to follow the master it follows
    // it anyway, so that the studio still has a master. Made last, once the computer's streams to and from the
    // devices stand, as the menu application links a device's clock after its audio and a restore makes the clock
    // links after the rest: the computer keeps its output stream in step with the clock it follows, and one made
    // for the clock alone would have only placeholder sequences, which the audio it sends afterwards would come
    // behind. Its streams are run again then, as after any connection to it; where the bus has no room for the
    // stream the clock has the computer send, the link is refused (and the patch taken back with it).
    void clockTheComputer(VelmorTarn::ITarnDevice* master, bool followed, const std::string& where) {
        VelmorTarn::ITarnDevice* computer = m_busManager.getConnectionManagerDevice();
        if (followed && !computer->isConnected()) return;
        VelmorTarn::ITarnPlug* clock = clockOutputOf(master, where);
        VelmorTarn::ITarnPlug* input = plugOf(computer, kIn, kPlugTypeWordClock, 1);
        if (input == nullptr) return;
        connectPlugs(clock, input, where);
        runTheComputer(m_busManager, where, plugText(clock) + " -> " + plugText(input));
    }

    // The first device with a clock output.
    VelmorTarn::ITarnDevice* firstClockSource() const {
        for (VelmorTarn::ITarnDevice* device : m_devices) {
            if (plugOf(device, kOut, kPlugTypeWordClock, 1) != nullptr) return device;
        }
        throw std::runtime_error("no recognised device has a word-clock output to be the studio's master");
    }

    VelmorTarn::ITarnPlug* clockOutputOf(VelmorTarn::ITarnDevice* master, const std::string& where) const {
        VelmorTarn::ITarnPlug* clock = plugOf(master, kOut, kPlugTypeWordClock, 1);
        if (clock == nullptr) throw std::runtime_error(where + ": " + deviceName(master) + " has no clock output");
        return clock;
    }

    VelmorTarn::ITarnPlug* plugAt(const PatchEnd& end, bool isDst, UInt32 type, const std::string& where) const {
        VelmorTarn::ITarnDevice* owner = device(end.guid, where + ".device");
        VelmorTarn::ITarnPlug* plug = plugOf(owner, isDst, type, end.plug);
        if (plug == nullptr) {
            throw std::runtime_error(where + ".plug: " + deviceName(owner) + " has " +
                                     std::to_string(plugIds(owner, isDst, type).size()) + " " +
                                     (type == kPlugTypeAudio ? "audio" : "MIDI") +
                                     (isDst ? " inputs" : " outputs") + ", no number " + std::to_string(end.plug));
        }
        return plug;
    }

    void connect(const PatchConnection& c) {
        if (c.to.computer) {
            toComputer(m_busManager, m_takeBack, plugAt(c.from, kOut, c.plugType, c.where + ".from"), c.to.name,
                       c.where);
        } else if (c.from.computer) {
            fromComputer(m_busManager, m_takeBack, plugAt(c.to, kIn, c.plugType, c.where + ".to"), c.from.name,
                         c.where);
        } else {
            connectPlugs(plugAt(c.from, kOut, c.plugType, c.where + ".from"),
                         plugAt(c.to, kIn, c.plugType, c.where + ".to"), c.where);
        }
    }

    // Without a patch section: the computer's audio to each device's first audio input (MIDI where a device has
    // no audio), and the master's first audio output to the computer. A device's output streams take bus
    // bandwidth as soon as one of its outputs is connected, and a whole studio's outputs at once would need more
    // than a bus has; the inputs and the clock take none.
    void fromTheComputerToEveryDevice(VelmorTarn::ITarnDevice* master) {
        for (UInt32 type : {kPlugTypeAudio, kPlugTypeMIDI}) {
            if (VelmorTarn::ITarnPlug* output = plugOf(master, kOut, type, 1)) {
                toComputer(m_busManager, m_takeBack, output, "From " + deviceName(master), kOwnPatch);
                break;
            }
        }
        for (VelmorTarn::ITarnDevice* device : m_devices) {
            for (UInt32 type : {kPlugTypeAudio, kPlugTypeMIDI}) {
                if (VelmorTarn::ITarnPlug* input = plugOf(device, kIn, type, 1)) {
                    fromComputer(m_busManager, m_takeBack, input, "To " + deviceName(device), kOwnPatch);
                    break;
                }
            }
        }
    }

private:
    // Where the patch asks for the connections it makes when the scenario has no patch section.
    static constexpr const char* kOwnPatch = "the demo's own patch";

    // The source starts sending: its streams are the ones that take the bus's room.
    void connectPlugs(VelmorTarn::ITarnPlug* source, VelmorTarn::ITarnPlug* destination, const std::string& where) {
        const std::string connection = plugText(source) + " -> " + plugText(destination);
        attempt(where, connection, source->getParentDevice(), [&] { source->connect(destination, false); });
        m_takeBack.connected(source, destination, connection);
    }

    VelmorTarn::ITarnBusManager& m_busManager;
    PatchTakeBack& m_takeBack;
    std::vector<VelmorTarn::ITarnDevice*> m_devices;
};

// Every device to the rate. The bus manager moves each device it can and passes over those that refuse; those
// are named, for a patch across two rates would be saved and then refused when it is applied again.
void setRate(VelmorTarn::ITarnBusManager& busManager, PatchTakeBack& takeBack,
             const std::vector<VelmorTarn::ITarnDevice*>& devices, UInt32 rate, const std::string& where) {
    takeBack.rateWas(busManager.getSampleRate());
    busManager.setSampleRate(rate);
    std::string refused;
    for (VelmorTarn::ITarnDevice* device : devices) {
        const UInt32 kept = device->getSampleRate();
        if (kept == rate) continue;
        refused += (refused.empty() ? "" : "; ") + deviceName(device) + " (" + hexGuid(device->getGUID()) +
                   ") cannot run at " + std::to_string(rate) + " Hz and runs at " + std::to_string(kept) + " Hz";
    }
    if (!refused.empty()) throw std::runtime_error(where + ": " + refused);
}

// The patch in the order the patch section or the demo's own patch asks for it; what it makes is recorded for the
// taking back.
void patch(VelmorTarn::ITarnBusManager& busManager, PatchTakeBack& takeBack,
           const std::vector<VelmorTarn::ITarnDevice*>& devices, const PatchSection& section) {
    Patcher patcher(busManager, takeBack, devices);
    if (section.rate != 0) setRate(busManager, takeBack, devices, section.rate, section.source + ": patch.rate");
    VelmorTarn::ITarnDevice* master = nullptr;
    std::string clockWhere = "the studio's word-clock master";
    if (section.clockMaster != 0) {
        clockWhere = section.source + ": patch.clockMaster";
        master = patcher.device(section.clockMaster, clockWhere);
    } else {
        master = patcher.firstClockSource();
    }
    const bool followed = patcher.clockFrom(master, clockWhere);
    if (!section.given) {
        patcher.fromTheComputerToEveryDevice(master);
    } else {
        // The computer's input stream runs at the rate of the first sequence made in it, and one first made for
        // MIDI runs at 48 kHz, where the computer's MIDI streams run: audio of the same device stream would then be
        // refused at any other rate. So the computer's audio inputs are made before its MIDI inputs, each in the
        // patch's order.
        const auto midiToComputer = [](const PatchConnection& c) {
            return c.to.computer && c.plugType == kPlugTypeMIDI;
        };
        for (bool midi : {false, true}) {
            for (const PatchConnection& connection : section.connections) {
                if (midiToComputer(connection) == midi) patcher.connect(connection);
            }
        }
    }
    patcher.clockTheComputer(master, followed, clockWhere);
}

}  // namespace

std::vector<VelmorTarn::ITarnDevice*> studioDevices(VelmorTarn::ITarnBusManager& busManager) {
    std::vector<VelmorTarn::ITarnDevice*> devices;
    busManager.getDeviceList(devices, false);
    std::erase_if(devices, [](VelmorTarn::ITarnDevice* device) { return device->isStreamingDriver(); });
    return devices;
}

void patchStudio(VelmorTarn::ITarnBusManager& busManager, const PatchSection& section) {
    const std::vector<VelmorTarn::ITarnDevice*> devices = studioDevices(busManager);
    if (devices.size() < 2) {
        throw std::runtime_error("the studio needs two devices that a plug-in recognises besides the computer, and " +
                                 std::to_string(devices.size()) + (devices.size() == 1 ? " was" : " were") +
                                 " recognised");
    }
    // A patch refused part way is taken back whole: the refusal says what the taking back did, and what of it
    // failed.
    PatchTakeBack takeBack(busManager);
    try {
        patch(busManager, takeBack, devices, section);
    } catch (const std::runtime_error& refusal) {
        const std::string undone = takeBack.takeBack();
        if (undone.empty()) throw;
        throw std::runtime_error(refusal.what() + undone);
    } catch (...) {
        takeBack.takeBack();
        throw;
    }
}

}  // namespace demo
