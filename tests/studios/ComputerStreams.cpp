#include "ComputerStreams.h"

#include <algorithm>

#include "Velmor1394StreamIF.h"

namespace tarn_test::studios {

namespace {

// createIsochStream's scalars: channel, direction (in the low byte), audio and MIDI sequences; its answer the
// handle. setIsochStreamInfo's: handle, audio and MIDI sequences.
constexpr std::size_t kCreateDirection = 1;
constexpr std::size_t kCreateAudio = 2;
constexpr std::size_t kCreateMIDI = 3;
constexpr UInt32 kDirectionMask = 0xFF;
constexpr std::size_t kSetHandle = 0;
constexpr std::size_t kSetAudio = 1;
constexpr std::size_t kSetMIDI = 2;

}  // namespace

ComputerStreams::ComputerStreams(fwsim::StreamDevice& device) : m_device(device), m_logStart(device.callLog().size()) {
    for (const auto& [handle, stream] : device.isochStreams()) {
        m_before[handle] = {stream.input, stream.audioCount, stream.midiCount};
    }
}

std::map<UInt32, ComputerStreams::Stream> ComputerStreams::atTheirFullest() const {
    std::map<UInt32, Stream> fullest = m_before;
    const auto grow = [&](UInt32 handle, UInt32 audio, UInt32 midi) {
        Stream& stream = fullest[handle];
        stream.audio = std::max(stream.audio, audio);
        stream.midi = std::max(stream.midi, midi);
    };
    const std::vector<fwsim::KernelCall>& log = m_device.callLog();
    for (std::size_t i = std::min(m_logStart, log.size()); i < log.size(); ++i) {
        const fwsim::KernelCall& call = log[i];
        if (call.status != kIOReturnSuccess) continue;
        if (call.selector == Velmor1394StreamIF::kCreateIsochStream && call.scalarsIn.size() > kCreateMIDI &&
            !call.scalarsOut.empty()) {
            fullest[call.scalarsOut.front()].input = (call.scalarsIn[kCreateDirection] & kDirectionMask) != 0;
            grow(call.scalarsOut.front(), call.scalarsIn[kCreateAudio], call.scalarsIn[kCreateMIDI]);
        } else if (call.selector == Velmor1394StreamIF::kSetIsochStreamInfo && call.scalarsIn.size() > kSetMIDI) {
            grow(call.scalarsIn[kSetHandle], call.scalarsIn[kSetAudio], call.scalarsIn[kSetMIDI]);
        }
    }
    return fullest;
}

std::vector<int> ComputerStreams::outputSequences(const std::map<UInt32, Stream>& streams) {
    std::vector<int> sequences;
    for (const auto& [handle, stream] : streams) {
        if (!stream.input) sequences.push_back(static_cast<int>(stream.audio + stream.midi));
    }
    return sequences;
}

std::vector<int> ComputerStreams::heldBefore() const { return outputSequences(m_before); }

std::vector<int> ComputerStreams::heldBeforeAtTheirFullest() const {
    std::map<UInt32, Stream> before = atTheirFullest();
    std::erase_if(before, [this](const auto& entry) { return m_before.count(entry.first) == 0; });
    return outputSequences(before);
}

std::vector<int> ComputerStreams::madeAtTheirFullest() const {
    std::map<UInt32, Stream> made = atTheirFullest();
    std::erase_if(made, [this](const auto& entry) { return m_before.count(entry.first) != 0; });
    return outputSequences(made);
}

std::vector<int> ComputerStreams::madeAndHeld() const {
    std::vector<int> sequences;
    for (const auto& [handle, stream] : m_device.isochStreams()) {
        if (!stream.input && m_before.count(handle) == 0)
            sequences.push_back(static_cast<int>(stream.audioCount + stream.midiCount));
    }
    return sequences;
}

}  // namespace tarn_test::studios
