/*
 * Works out the computer's output streams from a snapshot taken at construction and the kernel
 * calls logged since. The snapshot's handles, sizes and directions seed a replay of the successful
 * calls, whose result is split by whether a handle was in the snapshot; one query reads the
 * device's present streams instead. Input streams are tracked too and dropped only when shapes are
 * built. The object must be built before the action it measures, and the device must outlive it,
 * since each query reads the device through a kept reference.
 */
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
// The higher bits do not count: 0x0100 reads as output, 0x0101 as input.
constexpr UInt32 kDirectionMask = 0xFF;
constexpr std::size_t kSetHandle = 0;
constexpr std::size_t kSetAudio = 1;
constexpr std::size_t kSetMIDI = 2;

}  // namespace

// The log's present length marks where the replay starts: with 12 calls logged so far, the first
// one considered is at index 12.
ComputerStreams::ComputerStreams(fwsim::StreamDevice& device) : m_device(device), m_logStart(device.callLog().size()) {
    for (const auto& [handle, stream] : device.isochStreams()) {
        m_before[handle] = {stream.input, stream.audioCount, stream.midiCount};
    }
}

std::map<UInt32, ComputerStreams::Stream> ComputerStreams::atTheirFullest() const {
    std::map<UInt32, Stream> fullest = m_before;
    // Audio and MIDI peak separately: a stream set to 8 + 0 and later to 4 + 1 ends as 8 + 1. A
    // handle not seen before gets a new entry, an output without sequences until told otherwise.
    const auto grow = [&](UInt32 handle, UInt32 audio, UInt32 midi) {
        Stream& stream = fullest[handle];
        stream.audio = std::max(stream.audio, audio);
        stream.midi = std::max(stream.midi, midi);
    };
    const std::vector<fwsim::KernelCall>& log = m_device.callLog();
    for (std::size_t i = std::min(m_logStart, log.size()); i < log.size(); ++i) {
        const fwsim::KernelCall& call = log[i];
        // Sizes asked for in a call that failed must not count towards the fullest.
        if (call.status != kIOReturnSuccess) continue;
        if (call.selector == Velmor1394StreamIF::kCreateIsochStream && call.scalarsIn.size() > kCreateMIDI &&
            !call.scalarsOut.empty()) {
            // A creation that returns a handle already in the map replaces its direction but keeps
            // the larger counts, and such a handle still counts as held before.
            fullest[call.scalarsOut.front()].input = (call.scalarsIn[kCreateDirection] & kDirectionMask) != 0;
            grow(call.scalarsOut.front(), call.scalarsIn[kCreateAudio], call.scalarsIn[kCreateMIDI]);
        } else if (call.selector == Velmor1394StreamIF::kSetIsochStreamInfo && call.scalarsIn.size() > kSetMIDI) {
            grow(call.scalarsIn[kSetHandle], call.scalarsIn[kSetAudio], call.scalarsIn[kSetMIDI]);
        }
    }
    return fullest;
}

// GoogleTest finds this by its name and signature when it prints a shape: {8, 1} gives "8 audio +
// 1 MIDI".
void PrintTo(const StreamShape& shape, std::ostream* out) {
    *out << shape.audio << " audio + " << shape.midi << " MIDI";
}

std::vector<int> sequencesOf(const std::vector<StreamShape>& streams) {
    std::vector<int> sequences;
    for (const StreamShape& stream : streams) sequences.push_back(stream.sequences());
    return sequences;
}

std::vector<StreamShape> ComputerStreams::outputShapes(const std::map<UInt32, Stream>& streams) {
    std::vector<StreamShape> shapes;
    // The map iterates by ascending handle, which gives the callers their order.
    for (const auto& [handle, stream] : streams) {
        if (!stream.input) shapes.push_back({static_cast<int>(stream.audio), static_cast<int>(stream.midi)});
    }
    return shapes;
}

std::vector<StreamShape> ComputerStreams::heldBefore() const { return outputShapes(m_before); }

std::vector<StreamShape> ComputerStreams::heldBeforeAtTheirFullest() const {
    std::map<UInt32, Stream> before = atTheirFullest();
    // The replay removes no entry, so a stream held at the construction and taken down since is
    // still listed.
    std::erase_if(before, [this](const auto& entry) { return m_before.count(entry.first) == 0; });
    return outputShapes(before);
}

std::vector<StreamShape> ComputerStreams::madeAtTheirFullest() const {
    std::map<UInt32, Stream> made = atTheirFullest();
    std::erase_if(made, [this](const auto& entry) { return m_before.count(entry.first) != 0; });
    return outputShapes(made);
}

std::vector<StreamShape> ComputerStreams::madeAndHeld() const {
    std::map<UInt32, Stream> held;
    for (const auto& [handle, stream] : m_device.isochStreams()) {
        // Sizes are the device's present ones: a stream made with 8 audio sequences and later cut
        // to 4 reads 4 here but 8 in madeAtTheirFullest.
        if (m_before.count(handle) == 0) held[handle] = {stream.input, stream.audioCount, stream.midiCount};
    }
    return outputShapes(held);
}

}  // namespace tarn_test::studios
