#include "JoinRequest.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "NetworkOnTheBus.h"
#include "fwsim/devices/ksv/KsvRegisterMap.h"
#include "fwsim/devices/ksv/KsvPlugLayouts.h"
#include "fwsim/devices/testnode/TestNodeModel.h"
#include "fwsim/testing/SimNetwork.h"

namespace tarn_test::studios {

namespace {

// One type of channel of a plug-in's input channel map at the rates of its row: how many the device has and how
// many of them, the first ones, the plug-in selects.
struct ChannelType {
    char type;
    int count;
    int selected;
};

// What each kind's plug-in gives a join, as the rules it follows say: its input channel map (the types in the
// order it walks them, then each type's channels), its MIDI inputs, whether its first audio and MIDI outputs share
// a stream, whether its output map selects audio. The HB7 family sends MIDI from the HB7 (its transmit stream 0) and
// audio from the LQ6 (stream 1), and receives a stream per MIDI input on the HB7: the QD4's map walks its audio
// channels, then its two monitor inputs, all selected (16 audio at 44.1 and 48 kHz, 8 above), with five MIDI
// inputs; the RJ6's walks its eight line inputs, its two S/PDIF and eight digital inputs, of which it selects the
// line inputs, with one MIDI input; the WV9's selects its eight inputs, with the four MIDI inputs of its board; the
// ZK16 card's map has 16 channels in its ZK16 position (8 at 88.2 and 96 kHz, and in its ZK8 position), of which
// it selects eight, with one MIDI input. The VTR08 selects its eight inputs and has one MIDI input, its one output
// stream carrying audio and MIDI. Every one of them selects every audio output. The test devices' plug-in (the
// test transporter) publishes no channel-mask properties a map can be read from: a join connects none of their
// audio either way, only their two MIDI inputs, one for each input stream, their MIDI sent with their audio. The
// KSV's rule is its own (ksvInputs).
struct JoinRule {
    const char* key;  // DeviceKind::key
    unsigned rates;   // kRates bits
    const char* order;
    ChannelType input[3];
    int midiInputs;
    bool sharedStream;
    bool selectsOutputAudio;
};

constexpr unsigned kDoubleRates = kAllRates & ~kSingleRates;

constexpr JoinRule kJoinRules[] = {
    {"qd4", kSingleRates, "AM", {{'A', 16, 16}, {'M', 2, 2}}, 5, false, true},
    {"qd4", kDoubleRates, "AM", {{'A', 8, 8}, {'M', 2, 2}}, 5, false, true},
    {"rj6", kAllRates, "ASD", {{'A', 8, 8}, {'S', 2, 0}, {'D', 8, 0}}, 1, false, true},
    {"wv9", kAllRates, "A", {{'A', 8, 8}}, 4, false, true},
    {"zk16", kSingleRates, "A", {{'A', 16, 8}}, 1, false, true},
    {"zk16", kDoubleRates, "A", {{'A', 8, 8}}, 1, false, true},
    {"zk8", kSingleRates, "A", {{'A', 8, 8}}, 1, false, true},
    {"vtr08", kSingleRates, "A", {{'A', 8, 8}}, 1, true, true},
    {"testnode", kAllRates, "", {}, 2, true, false},
};

// The selected channels of a map, in its walk: only the types its order names take part.
int selectedChannels(const JoinRule& rule) {
    int selected = 0;
    for (const char* type = rule.order; *type != '\0'; ++type) {
        for (const ChannelType& channels : rule.input) {
            if (channels.type == *type) selected += std::min(channels.selected, channels.count);
        }
    }
    return selected;
}

// A stream the computer numbers 0 that would carry no audio (only the clock, or MIDI first) carries two placeholder
// audio sequences.
constexpr int kPlaceholderSequences = 2;
// A MIDI input whose plug-in holds place 1 of a stream for it: the computer puts its MIDI one sequence further than
// the stream's audio (0 and 1 are places relative to the audio; any other place follows the audio at once).
constexpr std::uint32_t kOneFurther = 1;

// A KSV's sample-rate masks: bit k for the k-th of these rates.
constexpr int kKsvRates[] = {32000, 44100, 48000, 88200, 96000, 176400, 192000};

bool ksvLayoutRuns(const fwsim::ksv::PlugLayoutRow& layout, int rate) {
    for (std::size_t bit = 0; bit < std::size(kKsvRates); ++bit) {
        if (kKsvRates[bit] == rate) return (layout.isps[0].rates >> bit & 1u) != 0;
    }
    return false;
}

// The simulated node of the device, and its model as the type asked for; null where it is something else.
template <class Model>
Model* modelOf(fwsim::SimNetwork& net, std::uint64_t guid) {
    for (fwsim::Node* node : net.bus().nodes()) {
        if (node->guid() == guid) return dynamic_cast<Model*>(node->model());
    }
    return nullptr;
}

// The plug layout the KSV runs at the rate, from the set its device offers.
const fwsim::ksv::PlugLayoutRow* ksvLayout(const fwsim::KsvModel& ksv, int rate) {
    const auto& set = fwsim::ksv::kPlugLayoutSets[ksv.description().plugLayouts];
    const auto found = std::find_if(set.layouts.begin(), set.layouts.end(),
                                    [rate](const fwsim::ksv::PlugLayoutRow& row) { return ksvLayoutRuns(row, rate); });
    return found == set.layouts.end() ? nullptr : &*found;
}

// The KSV's plug-in reads its input channels off the device: each receiving connection point of the layout the
// device runs is an input stream, the MIDI ones aside are its audio channels, and every one of them is selected;
// likewise every audio output. Its one transmitting port carries its audio and its MIDI.
std::optional<JoinInputs> ksvInputs(fwsim::SimNetwork& net, const StudioDevice& device, int rate) {
    const auto* ksv = modelOf<fwsim::KsvModel>(net, device.guid);
    const fwsim::ksv::PlugLayoutRow* layout = ksv == nullptr ? nullptr : ksvLayout(*ksv, rate);
    if (layout == nullptr) return std::nullopt;
    JoinInputs inputs{0, 0, true, true};
    for (const fwsim::ksv::VtrTypeRow& points : layout->vtrs) {
        if ((points.direction & fwsim::ksv::kTransmits) != 0) continue;
        (points.subformats == fwsim::ksv::kMidiSubformats ? inputs.midiInputs : inputs.audio) += points.plugs;
    }
    return inputs;
}

// The KSV's receiving MIDI connection point of the layout.
std::optional<std::uint32_t> ksvMidiInput(const fwsim::ksv::PlugLayoutRow& layout) {
    for (const fwsim::ksv::VtrTypeRow& points : layout.vtrs) {
        if ((points.direction & fwsim::ksv::kTransmits) == 0 && points.subformats == fwsim::ksv::kMidiSubformats)
            return points.start;
    }
    return std::nullopt;
}

// A connection point's ATTACH register (bit 0: it listens at its place) and SEQUENCE register (bits 7-0).
constexpr UInt32 kVtrAttachedBit = 0x1;
constexpr UInt32 kVtrSequenceBits = 0xFF;
// The VTR08's MIDI input: its LQ5 register block's sequence number (bits 0-6).
constexpr UInt32 kVTR08MidiSequence = 0xD2;
constexpr UInt32 kVTR08SequenceBits = 0x7F;

}  // namespace

std::optional<JoinInputs> joinInputsOf(fwsim::SimNetwork& net, const StudioDevice& device, int rate) {
    if (!device.plugIn() || !holdsRate(device.kind->rates, rate)) return std::nullopt;
    if (std::strcmp(device.kind->model, "ksv") == 0) return ksvInputs(net, device, rate);
    const auto row = std::find_if(std::begin(kJoinRules), std::end(kJoinRules), [&](const JoinRule& r) {
        return std::strcmp(r.key, device.kind->key) == 0 && holdsRate(r.rates, rate);
    });
    if (row == std::end(kJoinRules)) return std::nullopt;
    return JoinInputs{selectedChannels(*row), row->midiInputs, row->sharedStream, row->selectsOutputAudio};
}

std::optional<std::uint32_t> midiInputPlaceOf(fwsim::SimNetwork& net, const StudioDevice& device) {
    if (const auto* ksv = modelOf<fwsim::KsvModel>(net, device.guid)) {
        // The layout the device runs now, as its node-controller space says.
        const auto& layouts = fwsim::ksv::kPlugLayoutSets[ksv->description().plugLayouts].layouts;
        const UInt32 current = ksv->quadlet(fwsim::ksv::kSpaces[fwsim::ksv::kNodeControllerSpace].offset +
                                            fwsim::ksv::kCurrentPlugLayout);
        const std::optional<std::uint32_t> point =
            current < layouts.size() ? ksvMidiInput(layouts[current]) : std::nullopt;
        if (!point) return std::nullopt;
        const UInt32 core = fwsim::ksv::kSpaces[fwsim::ksv::kCoreSpace].offset;
        if ((ksv->quadlet(core + fwsim::ksv::vtrRegister(*point, fwsim::ksv::kVtrAttach)) & kVtrAttachedBit) == 0)
            return std::nullopt;
        return ksv->quadlet(core + fwsim::ksv::vtrRegister(*point, fwsim::ksv::kVtrSequence)) & kVtrSequenceBits;
    }
    if (const auto* vtr08 = modelOf<fwsim::VTR08DeviceModel>(net, device.guid)) {
        return vtr08->lq5Register(kVTR08MidiSequence) & kVTR08SequenceBits;
    }
    return std::nullopt;
}

MidiInputPlaces midiInputPlacesOf(fwsim::SimNetwork& net, const GeneratedStudio& studio) {
    MidiInputPlaces places;
    for (const StudioDevice* device : studio.devices()) places[device->guid] = midiInputPlaceOf(net, *device);
    return places;
}

std::optional<std::uint32_t> midiPlaceOfTheJoin(fwsim::SimNetwork& net, const StudioDevice& device,
                                                const MidiInputPlaces& whenTaken) {
    if (const std::optional<std::uint32_t> now = midiInputPlaceOf(net, device)) return now;
    const auto then = whenTaken.find(device.guid);
    return then == whenTaken.end() ? std::nullopt : then->second;
}

std::vector<StreamShape> computerStreamsAJoinMakes(const JoinInputs& inputs, std::optional<std::uint32_t> midiPlace,
                                                   bool numberedZero) {
    std::vector<StreamShape> streams;
    if (inputs.midiInputs == 0) {
        // No MIDI: the audio stream, or the clock's stream of placeholders where no audio goes.
        streams = {{inputs.audio != 0 ? inputs.audio : kPlaceholderSequences, 0}};
    } else if (!inputs.sharedStream) {
        // MIDI on a stream of its own, beside the audio: every MIDI input at sequence 0 there, one sequence.
        streams = {{0, 1}, {inputs.audio, 0}};
    } else if (inputs.audio != 0) {
        // MIDI on the stream of the device's audio: after the audio, one further for an input whose place is 1.
        streams = {{inputs.audio, midiPlace == kOneFurther ? 2 : 1}};
    } else {
        // MIDI on a stream that carries none of the device's audio: at sequence 0 there, wherever the device's
        // input listened; after the placeholders where the computer numbers the stream 0.
        streams = {{numberedZero ? kPlaceholderSequences : 0, 1}};
    }
    std::sort(streams.begin(), streams.end());
    return streams;
}

bool numbersTheNextStreamZero(const std::vector<StreamShape>& heldBefore) { return heldBefore.empty(); }

bool sendsOnTheBus(fwsim::SimNetwork& net, const StudioDevice& device, const std::set<std::uint64_t>& joined) {
    if (modelOf<fwsim::TestNodeModel>(net, device.guid) != nullptr) return joined.count(device.guid) != 0;
    for (fwsim::Node* node : net.bus().nodes()) {
        if (node->guid() == device.guid && node->model() != nullptr) return !node->model()->holding().empty();
    }
    return false;
}

bool joinKeepsTheOutputRunning(const JoinInputs& inputs, bool sendingAlready) {
    return sendingAlready || inputs.selectsOutputAudio;
}

JoinShortage shortageOfJoin(const BusVerdict& verdict, int newComputerStreams, bool outputKeptRunning,
                            bool slowsDown) {
    using Part = JoinShortage::Part;
    if (verdict.shares.size() < 2) return {};
    const BusShare& computer = verdict.shares.back();
    const BusShare& device = verdict.shares[verdict.shares.size() - 2];
    // The devices already sending hold their channels, and the computer the channels of its streams for the devices
    // joined before; their units are asked at the speed the join leaves the bus at.
    int channels = verdict.freeChannels - (computer.channels - newComputerStreams);
    int units = verdict.freeUnits;
    for (std::size_t i = 0; i + 2 < verdict.shares.size(); ++i) {
        channels -= verdict.shares[i].channels;
        units -= verdict.shares[i].units;
    }
    if (channels < 0) return {Part::Another, true};
    // Units the devices already sending lack once the join slows the bus down are the join's to lack.
    if (units < 0) return {slowsDown ? Part::Device : Part::Another, false};
    // The device starts its output: its channels, then its units.
    if (channels < device.channels) return {Part::Device, true};
    if (units < device.units) return {Part::Device, false};
    // The computer's new streams take a channel each as they are made.
    const int besideTheDevice = outputKeptRunning ? channels - device.channels : channels;
    if (besideTheDevice < newComputerStreams) return {Part::Computer, true};
    // A device whose output its first connection stopped takes its channels again at its clock link.
    if (!outputKeptRunning && channels - newComputerStreams < device.channels) return {Part::Device, true};
    // The computer starts its streams, all of them: their units.
    if (units - device.units < computer.units) return {Part::Computer, false};
    return {};
}

StreamRequest requestOfJoin(const GeneratedStudio& studio, fwsim::SimNetwork& net,
                            const std::set<std::uint64_t>& joined, std::uint64_t joining, int rate,
                            const std::vector<StreamShape>& computerStreams) {
    StreamRequest request;
    request.computerRate = rate;
    request.computerStreams = sequencesOf(computerStreams);
    std::map<std::uint64_t, UInt32> rates = ratesKeptOnTheBus(net);
    for (const StudioDevice* device : studio.devicesOnBus(0, true)) {
        if (device->guid == joining || !sendsOnTheBus(net, *device, joined)) continue;
        request.senders.push_back({device->guid, static_cast<int>(rates[device->guid])});
        request.connected.insert(device->guid);
    }
    request.senders.push_back({joining, rate});
    request.connected.insert(joining);
    return request;
}

}  // namespace tarn_test::studios
