// How many plugs a node holds at most each way, and how a MIDI stream divides. The device table cannot give a
// model more, and the computer's own node always has this many, whatever a file or its driver says, but for its
// word-clock outputs: it sends its word clock on an output of its own to each device it clocks, so it has one for
// each such device, at least this many. Saved configurations place MIDI plugs by these counts, so they never
// change.
#pragma once

#include <cstdint>

struct TarnNodePlugCounts {
    std::uint32_t audio;             // audio plugs (channels) each way
    std::uint32_t midi;              // MIDI plugs each way
    std::uint32_t midiSubSequences;  // MIDI plugs one stream sequence carries
    std::uint32_t wordClock;         // word-clock plugs each way
};

inline constexpr TarnNodePlugCounts kTarnNodePlugs{32, 16, 8, 1};
