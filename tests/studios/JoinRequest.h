// What the streams on the bus the enabler manages ask of it once the menu application has joined one more device
// to the computer, for the bandwidth judge (BandwidthJudge.h). A device sends (every output stream of it, at the
// rate it runs at) when one of its outputs, its word clock's among them, is connected; every device with a
// connection counts for the bus's speed; the joining device sends and counts at the network's rate. The
// computer's streams are what the stream device held at the join (ComputerStreams.h); after a join, those it made
// are checked against the streams the judge's table says the join makes (computerStreamsAJoinMayMake).
#pragma once

#include <optional>
#include <vector>

#include "BandwidthJudge.h"
#include "DeviceKinds.h"
#include "GeneratedStudio.h"
#include "MacTypes.h"

namespace VelmorTarn {
class ITarnDevice;
}

namespace tarn_test::studios {

// The device's MIDI inputs, each at the place (sequence) it listens at in its stream as the join finds it, before
// anything of the join: where the computer's MIDI to the device shares the device's audio stream, an input that
// listened at place 1 has it one sequence further.
std::vector<std::uint32_t> midiInputPlaces(VelmorTarn::ITarnDevice& device);

// The computer's output streams a join may make toward a device of the kind at the rate, from the judge's table of
// what each kind's inputs take of a join (the audio channels its plug-in selects, its MIDI inputs, whether its audio
// and MIDI travel in one stream), as the join lays them out and the computer lays out a stream: the selected audio
// channels one after another from sequence 0 of a stream, with the computer's clock for the device, or only that
// clock and two placeholder audio sequences where no audio goes. The computer lays a stream's MIDI sequences after
// its audio ones: MIDI on a stream of its own starts at sequence 0 there (one sequence, every MIDI input a part of
// it), whatever place the device's input listened at; MIDI that shares the device's audio stream follows the audio,
// one sequence further where the device's MIDI input listened at place 1; a stream the computer numbers 0 that
// would carry no audio carries the placeholders, its MIDI after them. The streams sorted. The number the computer
// gives a new stream is its own bookkeeping, which the judge does not see: where the device's MIDI opens a stream
// without audio, with the placeholders or without them, both layouts are true.
std::vector<std::vector<int>> computerStreamsAJoinMayMake(const DeviceKind& kind, int rate,
                                                          const std::vector<std::uint32_t>& midiPlacesBefore);

// The device's inputs a join connects to the computer at the rate, from the same table: its selected audio channels
// and its MIDI inputs; none for a kind or rate the table has no row for.
struct InputsOfAJoin {
    int audio = 0;
    int midi = 0;
};
std::optional<InputsOfAJoin> inputsAJoinConnects(const DeviceKind& kind, int rate);

// Whether one of the device's outputs, its word clock's among them, is connected: it sends.
bool sends(VelmorTarn::ITarnDevice& device);

// Whether a join keeps the device's output running from its first connection on: its plug-in selects audio the device
// sends, so that connection starts the output again at once, or the device sent already; the output keeps its
// channels. Otherwise (a test device that sends nothing yet) the join's first connection of an output stops it, with
// no connection yet, which gives its channels back, and the output starts again only at the clock link, after the
// computer's streams for it have taken theirs.
bool joinKeepsTheOutputRunning(const DeviceKind& kind, int rate, bool sendingAlready);

// The part of a join that finds the bus without room first, as the join asks the bus step by step: the device
// starts its output (its channels, then its units); the computer's new streams take a channel each as they are
// made; a device whose output the join's first connection stopped takes its channels again at its clock link; the
// computer starts all its streams, asking their units. The devices already sending hold their channels and ask
// their units at the speed the join leaves the bus at: what they lack where the join slows the bus down is the
// device's to lack. Another: a part outside the join lacks room.
struct JoinShortage {
    enum class Part { None, Device, Computer, Another };
    Part part = Part::None;
    bool channels = false;  // else units
    bool operator==(const JoinShortage&) const = default;
};
// verdict: the bus with the join, asked in order (the devices already sending, the joining device, the computer:
// requestOfJoin); newComputerStreams: how many of the computer's streams the join makes.
JoinShortage shortageOfJoin(const BusVerdict& verdict, int newComputerStreams, bool outputKeptRunning,
                            bool slowsDown);

// The devices of the bus manager's list as they stand without the join (before it, or after it was refused), the
// computer's streaming driver among them.
StreamRequest requestOfJoin(const GeneratedStudio& studio, const std::vector<VelmorTarn::ITarnDevice*>& devices,
                            VelmorTarn::ITarnDevice& joining, UInt32 rate, std::vector<int> computerStreams);

}  // namespace tarn_test::studios
