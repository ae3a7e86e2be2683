#include "TarnStreamCost.h"

#include <algorithm>
#include <map>
#include <set>

#include "TarnAudioNode.h"
#include "TarnMIDINode.h"
#include "TarnNodeList.h"
#include "TarnPlugKinds.h"
#include "TarnWClkNode.h"

namespace {

// Above this rate a packet carries twice the data blocks (the SYT interval doubles).
constexpr std::uint32_t kSingleRateTop = 48000;
// The two audio sequences the computer's stream carries where no audio of its own goes out: its MIDI on its first
// stream, and a stream only a word clock goes out on, still need a packet to carry the time stamps.
constexpr std::uint32_t kPlaceholderSequences = 2;
// The computer's MIDI goes out on two sequences of eight plugs each; a sequence number names one of them.
constexpr std::uint32_t kComputerMIDISequences = 2;

bool Connected(const CTarnPlugCommon* plug) { return plug != nullptr && plug->GetNumberOfConnection() > 0; }

// One output stream: its audio sequences and its MIDI sequences.
struct Stream {
    std::uint32_t audio = 0;
    std::uint32_t midi = 0;
};
using Streams = std::map<std::uint32_t, Stream>;  // by the stream's ID

std::uint32_t UnitsOf(const Streams& streams, std::uint32_t rate, const TarnStreamCharge& charge,
                      std::uint32_t perQuadlet) {
    std::uint32_t units = 0;
    for (const auto& [id, stream] : streams) {
        if (stream.audio + stream.midi == 0) continue;
        // A stream that carries audio packs the rate's data blocks; one of MIDI alone, the base rate's.
        const std::uint32_t blocks = stream.audio != 0 && rate > kSingleRateTop ? 2 * charge.sample : charge.sample;
        units += charge.overhead + perQuadlet * (blocks * (stream.audio + stream.midi) + charge.header);
    }
    return units;
}

// A device's transporter starts every output stream of the device at once, each with every sequence it carries:
// an audio output is a sequence, the MIDI outputs of one sequence number share one.
Streams DeviceStreams(const CTarnAudioNode* audio, const CTarnMIDINode* midi) {
    Streams streams;
    for (std::uint32_t i = 0; audio != nullptr && i < audio->GetOutPlugNum(); ++i) {
        if (const CTarnAudioPlug* plug = audio->GetAudioOut(i)) ++streams[plug->GetIsochID()].audio;
    }
    std::map<std::uint32_t, std::set<std::uint32_t>> midiSequences;
    for (std::uint32_t i = 0; midi != nullptr && i < midi->GetOutPlugNum(); ++i) {
        const CTarnMIDIPlug* plug = midi->GetMIDIOut(i);
        if (plug != nullptr) midiSequences[plug->GetIsochID()].insert(plug->GetSequence());
    }
    for (const auto& [id, sequences] : midiSequences) streams[id].midi = static_cast<std::uint32_t>(sequences.size());
    return streams;
}

// The computer makes a stream for the outputs the connections ask of it, on the stream each names: its audio
// sequences up to the highest a connected output takes; its MIDI after them, on the sequence its number gives
// (a stream without audio of its own counts MIDI from its first sequence, but for the computer's first stream,
// which carries placeholders then); placeholders on a stream only its word clock goes out on.
Streams ComputerStreams(const CTarnAudioNode* audio, const CTarnMIDINode* midi) {
    Streams streams;
    for (std::uint32_t i = 0; audio != nullptr && i < audio->GetOutPlugNum(); ++i) {
        const CTarnAudioPlug* plug = audio->GetAudioOut(i);
        if (!Connected(plug)) continue;
        Stream& stream = streams[plug->GetIsochID()];
        stream.audio = std::max(stream.audio, plug->GetSequence() + 1);
    }
    for (std::uint32_t i = 0; midi != nullptr && i < midi->GetOutPlugNum(); ++i) {
        const CTarnMIDIPlug* plug = midi->GetMIDIOut(i);
        if (!Connected(plug)) continue;
        Stream& stream = streams[plug->GetIsochID()];
        if (stream.audio == 0 && plug->GetIsochID() == 0) stream.audio = kPlaceholderSequences;
        const std::uint32_t number = plug->GetSequence() < kComputerMIDISequences ? plug->GetSequence() : 0;
        stream.midi = std::max(stream.midi, stream.audio != 0 ? number + 1 : plug->GetSequence() + 1);
    }
    const CTarnWClkNode* clock = audio != nullptr ? audio->GetWClkNode() : nullptr;
    for (std::uint32_t i = 0; clock != nullptr && i < clock->GetOutPlugNum(); ++i) {
        const CTarnWClkPlug* plug = clock->GetWClkOut(i);
        if (!Connected(plug)) continue;
        Stream& stream = streams[plug->GetIsochID()];
        if (stream.audio + stream.midi == 0) stream.audio = kPlaceholderSequences;
    }
    return streams;
}

std::uint32_t RateOf(const CTarnAudioNode* audio) { return audio != nullptr ? audio->GetCurrentFs() : 0; }

template <typename Kind>
bool AnyOutputConnected(const CTarnNodeList& list) {
    const typename Kind::Node* node = Kind::NodeOf(list);
    for (std::uint32_t i = 0; node != nullptr && i < Kind::Count(*node, false); ++i) {
        if (Connected(Kind::PlugOf(*node, false, i))) return true;
    }
    return false;
}

}  // namespace

std::uint32_t TarnStreamCost(const CTarnNodeList& list, const TarnRoutaLimits& limits, std::uint32_t perQuadlet) {
    if (!AnyOutputConnected<TarnAudioKind>(list) && !AnyOutputConnected<TarnMIDIKind>(list) &&
        !AnyOutputConnected<TarnWClkKind>(list)) {
        return 0;
    }
    // The computer's streams are charged as the list charges any stream; a device's as its model's transporter
    // charges them.
    if (list.GetElementType() == kComputerElement) {
        const CTarnAudioNode* audio = list.GetAudioNode();
        return UnitsOf(ComputerStreams(audio, list.GetMIDINode()), RateOf(audio), limits.charge, perQuadlet);
    }
    return TarnSentCost(list, limits, perQuadlet);
}

std::uint32_t TarnSentCost(const CTarnNodeList& list, const TarnRoutaLimits& limits, std::uint32_t perQuadlet) {
    if (list.GetElementType() == kComputerElement) return 0;
    const CTarnAudioNode* audio = list.GetAudioNode();
    return UnitsOf(DeviceStreams(audio, list.GetMIDINode()), RateOf(audio), limits.ChargeOf(list.GetModelID()),
                   perQuadlet);
}
