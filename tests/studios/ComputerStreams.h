// The computer's output streams as the simulated kernel's stream device holds them: the sequences (audio and
// MIDI) of each, as a program asked the kernel for them. Over an action of a program, each stream at its fullest:
// the streams a refused join made and filled stand as they were when it was refused, before it took them down
// again.
#pragma once

#include <compare>
#include <map>
#include <ostream>
#include <vector>

#include "fwsim/kernel/StreamDevice.h"

namespace tarn_test::studios {

// An output stream of the computer: its audio sequences and its MIDI sequences, laid after the audio ones.
struct StreamShape {
    int audio = 0;
    int midi = 0;
    int sequences() const { return audio + midi; }
    bool operator==(const StreamShape&) const = default;
    auto operator<=>(const StreamShape&) const = default;
};
void PrintTo(const StreamShape& shape, std::ostream* out);
// The sequences of each stream, as the bandwidth judge counts them.
std::vector<int> sequencesOf(const std::vector<StreamShape>& streams);

class ComputerStreams {
public:
    // The stream device's output streams now; its call log is where the action's calls are read from next.
    explicit ComputerStreams(fwsim::StreamDevice& device);

    // The sequences of each output stream held at the construction, as they were then, in handle order.
    std::vector<StreamShape> heldBefore() const;
    // The same streams, each at its fullest since the construction: a program that grows them asks the bus for more.
    std::vector<StreamShape> heldBeforeAtTheirFullest() const;
    // The output streams made by the calls since the construction, each at its fullest (those taken down again
    // too), in handle order.
    std::vector<StreamShape> madeAtTheirFullest() const;
    // The output streams the stream device holds now that it did not hold at the construction, in handle order.
    std::vector<StreamShape> madeAndHeld() const;

private:
    struct Stream {
        bool input = false;
        UInt32 audio = 0;
        UInt32 midi = 0;
    };
    // Every stream held at the construction or made since, each at its fullest.
    std::map<UInt32, Stream> atTheirFullest() const;
    static std::vector<StreamShape> outputShapes(const std::map<UInt32, Stream>& streams);
    fwsim::StreamDevice& m_device;
    std::size_t m_logStart = 0;
    std::map<UInt32, Stream> m_before;
};

}  // namespace tarn_test::studios
