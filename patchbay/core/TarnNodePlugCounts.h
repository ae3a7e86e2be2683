// How many plugs a node holds at most each way, and how a MIDI stream divides. The device table cannot give a
// model more. The computer's own node always holds this many, whatever a file or its driver says, and more of some
// kinds where a configuration gives it more (below). Saved configurations place MIDI plugs by these counts, so they
// never change.
#pragma once

#include <cstdint>

struct TarnNodePlugCounts {
    std::uint32_t audio;             // audio plugs (channels) each way
    std::uint32_t midi;              // MIDI plugs each way
    std::uint32_t midiSubSequences;  // MIDI plugs one stream sequence carries
    std::uint32_t wordClock;         // word-clock plugs each way
};

inline constexpr TarnNodePlugCounts kTarnNodePlugs{32, 16, 8, 1};

// What the computer's node holds of one kind one way: the fixed count at least, and where it grows, every plug it
// holds past that.
struct TarnComputerSide {
    std::uint32_t fixed;
    bool grows;
    constexpr std::uint32_t Count(std::uint32_t held) const { return grows && held > fixed ? held : fixed; }
};

struct TarnComputerKind {
    TarnComputerSide out;
    TarnComputerSide in;
    constexpr const TarnComputerSide& Side(bool input) const { return input ? in : out; }
};

// The menu application gives the computer a plug for each channel of each device it connects, on streams of that
// device's own, and a word-clock output for each device it clocks, so that a configuration of it may hold more than
// the fixed counts: the computer's node keeps every audio plug either way, every MIDI input and every word-clock
// output such a file holds. Its MIDI outputs stay the fixed sixteen, the two MIDI sequences of its one output stream,
// and it has its one word-clock input.
inline constexpr TarnComputerKind kTarnComputerAudio{{kTarnNodePlugs.audio, true}, {kTarnNodePlugs.audio, true}};
inline constexpr TarnComputerKind kTarnComputerMIDI{{kTarnNodePlugs.midi, false}, {kTarnNodePlugs.midi, true}};
inline constexpr TarnComputerKind kTarnComputerClock{{kTarnNodePlugs.wordClock, true},
                                                     {kTarnNodePlugs.wordClock, false}};
