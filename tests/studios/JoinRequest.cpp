#include "JoinRequest.h"

#include <algorithm>
#include <cstring>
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
// its eight inputs, with one MIDI input, in its one output stream. The test devices' plug-ins have no input channel
// map, so a join connects none of their audio: only their two MIDI inputs, their MIDI sent with their audio.
struct JoinInputs {
    const char* key;  // DeviceKind::key
    unsigned rates;   // kRates bits
    int audio;
    int midiInputs;
    bool sharedStream;
};

constexpr unsigned kDoubleRates = kAllRates & ~kSingleRates;

constexpr JoinInputs kJoinInputs[] = {
    {"ksv", kSingleRates, 4, 1, true},
    {"ksv", kDoubleRates, 2, 1, true},
    {"ksv-midi", kSingleRates, 1, 1, true},
    {"qd4", kSingleRates, 18, 5, false},
    {"qd4", kDoubleRates, 10, 5, false},
    {"rj6", kAllRates, 8, 1, false},
    {"wv9", kAllRates, 8, 4, false},
    {"zk16", kAllRates, 8, 1, false},
    {"zk8", kSingleRates, 8, 1, false},
    {"vtr08", kSingleRates, 8, 1, true},
    {"testnode", kAllRates, 0, 2, true},
};

// A stream the computer numbers 0 that would carry no audio (only the clock, or MIDI first) carries two placeholder
// audio sequences, its MIDI after them.
constexpr int kPlaceholderSequences = 2;
// A MIDI input the device says listens at place 1 of a stream: the computer puts its MIDI one sequence further than
// the stream's audio (0 and 1 are places relative to the audio; any other place follows the audio at once).
constexpr std::uint32_t kOneFurther = 1;

bool connected(VelmorTarn::ITarnPlug& plug) {
    std::vector<VelmorTarn::ITarnPlug*> peers;
    plug.getConnections(peers);
    return !peers.empty();
}

bool sends(VelmorTarn::ITarnDevice& device) {
    std::vector<VelmorTarn::ITarnPlug*> plugs;
    device.getPlugs(plugs);
    return std::any_of(plugs.begin(), plugs.end(),
                       [](VelmorTarn::ITarnPlug* plug) { return !plug->isDestination() && connected(*plug); });
}

}  // namespace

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
    const auto row = std::find_if(std::begin(kJoinInputs), std::end(kJoinInputs), [&](const JoinInputs& r) {
        return std::strcmp(r.key, kind.key) == 0 && holdsRate(r.rates, rate);
    });
    if (row == std::end(kJoinInputs)) return {};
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
