#include "JoinRequest.h"

#include <algorithm>
#include <cstring>
#include <cstddef>
#include <iterator>

#include "ITarnDevice.h"
#include "ITarnPlug.h"

namespace tarn_test::studios {

namespace {

// What a kind's inputs take of a join at the rates of the row: the audio channels its plug-in selects, which a join
// connects (its input channel map's selected channels), its MIDI inputs, and whether its audio and MIDI travel in one
// stream (its first audio and MIDI outputs in one stream: the computer's MIDI to it then shares the computer's audio
// stream too). The KSV's plug-in selects every channel of its layout: four, two at double rates, one of the MIDI-
// interface layout, each with one MIDI input in its one stream. The QD4's selects its sixteen audio inputs and two
// monitor inputs (eight and two at double rates) and has five MIDI inputs; the RJ6's its eight line inputs of eighteen
// (fourteen at double rates); the WV9's its eight inputs, with four MIDI inputs; the ZK16's eight of its sixteen (all
// eight at double rates and in the ZK8 position); the HB7 family sends MIDI on a stream of its own. The VTR08's selects
// its eight inputs, with one MIDI input, in its one output stream. The test devices' plug-ins have no channel maps,
// so a join connects none of their audio either way: only their two MIDI inputs, their MIDI sent with their audio,
// and their MIDI outputs; every other kind's plug-in selects audio the device sends to the computer.
struct JoinInputs {
    const char* key;  // DeviceKind::key
    unsigned rates;   // kRates bits
    int audio;
    int midiInputs;
    bool sharedStream;
    bool sendsAudio;
};

constexpr unsigned kDoubleRates = kAllRates & ~kSingleRates;

constexpr JoinInputs kJoinInputs[] = {
    {"ksv", kSingleRates, 4, 1, true, true},
    {"ksv", kDoubleRates, 2, 1, true, true},
    {"ksv-midi", kSingleRates, 1, 1, true, true},
    {"qd4", kSingleRates, 18, 5, false, true},
    {"qd4", kDoubleRates, 10, 5, false, true},
    {"rj6", kAllRates, 8, 1, false, true},
    {"wv9", kAllRates, 8, 4, false, true},
    {"zk16", kAllRates, 8, 1, false, true},
    {"zk8", kSingleRates, 8, 1, false, true},
    {"vtr08", kSingleRates, 8, 1, true, true},
    {"testnode", kAllRates, 0, 2, true, false},
};

// A stream the computer numbers 0 that would carry no audio (only the clock, or MIDI first) carries two placeholder
// audio sequences, its MIDI after them.
constexpr int kPlaceholderSequences = 2;
// A MIDI input the device says listens at place 1 of a stream: the computer puts its MIDI one sequence further than
// the stream's audio (0 and 1 are places relative to the audio; any other place follows the audio at once).
constexpr std::uint32_t kOneFurther = 1;

const JoinInputs* rowOf(const DeviceKind& kind, int rate) {
    const auto row = std::find_if(std::begin(kJoinInputs), std::end(kJoinInputs), [&](const JoinInputs& r) {
        return std::strcmp(r.key, kind.key) == 0 && holdsRate(r.rates, rate);
    });
    return row == std::end(kJoinInputs) ? nullptr : row;
}

bool connected(VelmorTarn::ITarnPlug& plug) {
    std::vector<VelmorTarn::ITarnPlug*> peers;
    plug.getConnections(peers);
    return !peers.empty();
}

}  // namespace

bool sends(VelmorTarn::ITarnDevice& device) {
    std::vector<VelmorTarn::ITarnPlug*> plugs;
    device.getPlugs(plugs);
    return std::any_of(plugs.begin(), plugs.end(),
                       [](VelmorTarn::ITarnPlug* plug) { return !plug->isDestination() && connected(*plug); });
}

std::vector<std::uint32_t> midiInputPlaces(VelmorTarn::ITarnDevice& device) {
    std::vector<std::uint32_t> places;
    std::vector<VelmorTarn::ITarnPlug*> plugs;
    device.getPlugs(plugs);
    for (VelmorTarn::ITarnPlug* plug : plugs) {
        if (plug->isDestination() && plug->getPlugType() == VelmorTarn::kPlugTypeMIDI) {
            places.push_back(plug->getSequenceNumber());
        }
    }
    return places;
}

std::vector<std::vector<int>> computerStreamsAJoinMayMake(const DeviceKind& kind, int rate,
                                                          const std::vector<std::uint32_t>& midiPlacesBefore) {
    const JoinInputs* row = rowOf(kind, rate);
    if (row == nullptr) return {};
    // No MIDI: the audio stream, or the clock's stream of placeholders where no audio goes.
    if (row->midiInputs == 0) return {{row->audio != 0 ? row->audio : kPlaceholderSequences}};
    // MIDI on a stream of its own, beside the audio: every MIDI input at sequence 0 there, one sequence.
    if (!row->sharedStream) return {{1, row->audio}};
    // MIDI on the stream of the device's audio: after the audio, one further for an input that listened at place 1.
    if (row->audio != 0) {
        const bool further =
            std::find(midiPlacesBefore.begin(), midiPlacesBefore.end(), kOneFurther) != midiPlacesBefore.end();
        return {{row->audio + 1 + (further ? 1 : 0)}};
    }
    // MIDI on a stream that carries none of the device's audio: at sequence 0 there, wherever the device's input
    // listened; after the placeholders where the computer numbers the stream 0.
    return {{kPlaceholderSequences + 1}, {1}};
}

std::optional<InputsOfAJoin> inputsAJoinConnects(const DeviceKind& kind, int rate) {
    const JoinInputs* row = rowOf(kind, rate);
    if (row == nullptr) return std::nullopt;
    return InputsOfAJoin{row->audio, row->midiInputs};
}

bool joinKeepsTheOutputRunning(const DeviceKind& kind, int rate, bool sendingAlready) {
    const JoinInputs* row = rowOf(kind, rate);
    return sendingAlready || row == nullptr || row->sendsAudio;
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

StreamRequest requestOfJoin(const GeneratedStudio& studio, const std::vector<VelmorTarn::ITarnDevice*>& devices,
                            VelmorTarn::ITarnDevice& joining, UInt32 rate, std::vector<int> computerStreams) {
    StreamRequest request;
    request.computerRate = static_cast<int>(rate);
    request.computerStreams = std::move(computerStreams);
    for (VelmorTarn::ITarnDevice* device : devices) {
        if (device->isStreamingDriver() || device == &joining || studio.device(device->getGUID()) == nullptr) continue;
        if (sends(*device)) request.senders.push_back({device->getGUID(), static_cast<int>(device->getSampleRate())});
        if (device->isConnected()) request.connected.insert(device->getGUID());
    }
    request.senders.push_back({joining.getGUID(), static_cast<int>(rate)});
    request.connected.insert(joining.getGUID());
    return request;
}

}  // namespace tarn_test::studios
