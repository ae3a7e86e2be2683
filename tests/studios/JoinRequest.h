// What the menu application's join of one more device to the computer asks of the bus, for the bandwidth judge
// (BandwidthJudge.h), worked without the programs' objects: the bus as the simulator holds it (each device's
// output as its own registers record it, the rate its registers keep, the computer's streams on the stream device,
// ComputerStreams.h), the joins the run made, and what each kind's inputs take of a join as the rules its plug-in
// follows give it. A device sends (every output stream of it, at the rate it runs at) when its registers show its
// output running, or, for a test device, whose plug-in keeps its streams in the program and none in the device,
// when the run joined it; every device that sends has a connection and counts for the bus's speed; the joining
// device sends and counts at the network's rate. After a join, the computer's streams it made are checked against
// those the judge says the join makes (computerStreamsAJoinMakes).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "BandwidthJudge.h"
#include "ComputerStreams.h"
#include "GeneratedStudio.h"

namespace fwsim {
class SimNetwork;
}

namespace tarn_test::studios {

// What a device's plug-in gives a join: the audio channels its input channel map selects, in the map's walk (the
// computer sends them, one sequence each from sequence 0 of a stream), its MIDI inputs, whether its first audio and
// first MIDI outputs travel in one stream (the computer's MIDI to it then shares the computer's audio stream too),
// and whether its output channel map selects audio the device sends (the join's first connection then starts its
// output at once).
struct JoinInputs {
    int audio = 0;
    int midiInputs = 0;
    bool sharedStream = false;
    bool selectsOutputAudio = false;
};
// None for a device no plug-in drives or a rate it does not run at. A KSV's channels follow the plug layout the
// device runs (read from the simulated device).
std::optional<JoinInputs> joinInputsOf(fwsim::SimNetwork& net, const StudioDevice& device, int rate);

// The place (sequence) the device's MIDI input listens at in its stream now, as its registers hold it, where the
// join lays the computer's MIDI after the device's audio in one stream: the sequence a KSV's receiving MIDI
// connection point of the layout it runs holds while it is attached (a detached one listens nowhere, whatever
// sequence it still holds), a VTR08's MIDI input's; none for another kind, whose place plays no part.
std::optional<std::uint32_t> midiInputPlaceOf(fwsim::SimNetwork& net, const StudioDevice& device);

// The place each device of the studio listens at (midiInputPlaceOf), by GUID, read as a program is about to take the
// devices.
using MidiInputPlaces = std::map<std::uint64_t, std::optional<std::uint32_t>>;
MidiInputPlaces midiInputPlacesOf(fwsim::SimNetwork& net, const GeneratedStudio& studio);

// The place the join goes by: the one the plug-in of the program that took the device holds for its MIDI input. It
// is where the input listens now; where it listens nowhere now, where it listened when the program took the device
// (whenTaken, midiInputPlacesOf then). A plug-in takes the place of a connection point it finds attached and keeps
// it when its own program disconnects the point (the start of the menu application disconnects what another program
// left connected); a point it found detached has no place for it, though the point may still hold the sequence of a
// connection another program made and took back before. The runs judged connect each device's MIDI input once after
// the start at most, at its join, so no connection of the program's own came and went between. (A switch to another
// plug layout reads the points again: only a studio KSV switches, whose MIDI follows its audio at once, at place 2 or
// 4 or none alike.)
std::optional<std::uint32_t> midiPlaceOfTheJoin(fwsim::SimNetwork& net, const StudioDevice& device,
                                                const MidiInputPlaces& whenTaken);

// The computer's output streams a join makes toward a device with those inputs, as the join lays them out and the
// computer lays out a stream: the selected audio channels one after another from sequence 0 of a stream, with the
// computer's clock for the device, or only that clock and two placeholder audio sequences where no audio goes. The
// computer lays a stream's MIDI sequences after its audio ones: MIDI on a stream of its own starts at sequence 0
// there (one sequence, every MIDI input a part of it), whatever place the device's input listened at; MIDI that
// shares the device's audio stream follows the audio, one sequence further where the place the join goes by is 1
// (midiPlace, midiPlaceOfTheJoin); a stream the computer numbers 0 that would carry no audio carries the
// placeholders, its MIDI after them. numberedZero: whether the computer numbers the join's new stream 0 (numbersTheNextStreamZero). Sorted.
std::vector<StreamShape> computerStreamsAJoinMakes(const JoinInputs& inputs, std::optional<std::uint32_t> midiPlace,
                                                   bool numberedZero);
// Whether the computer numbers the next stream it makes 0, from its output streams held before the join (the stream
// device's, ComputerStreams::heldBefore): it gives a new stream the lowest number none of its streams holds, and the
// runs judged make the computer's streams by joins alone, none of them going before a later join but those a refused
// join made and took down again, so the streams it holds are numbered from 0 on without a gap, and a new one is
// numbered 0 exactly where it held none.
bool numbersTheNextStreamZero(const std::vector<StreamShape>& heldBefore);

// Whether the device sends now: its registers show its output running, or, a test device, the run joined it.
bool sendsOnTheBus(fwsim::SimNetwork& net, const StudioDevice& device, const std::set<std::uint64_t>& joined);

// Whether a join keeps the device's output running from its first connection on: its plug-in selects audio the
// device sends, so that connection starts the output again at once, or the device sent already; the output keeps
// its channels. Otherwise (a test device that sends nothing yet) the join's first connection of an output stops it,
// with no connection yet, which gives its channels back, and the output starts again only at the clock link, after
// the computer's streams for it have taken theirs.
bool joinKeepsTheOutputRunning(const JoinInputs& inputs, bool sendingAlready);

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

// The studio's first bus as it stands without the join (before it, or after it was refused), the joining device
// sending at the network's rate, and the computer's streams: the devices sending (sendsOnTheBus) at the rates their
// registers keep, the joining device last of them.
StreamRequest requestOfJoin(const GeneratedStudio& studio, fwsim::SimNetwork& net,
                            const std::set<std::uint64_t>& joined, std::uint64_t joining, int rate,
                            const std::vector<StreamShape>& computerStreams);

}  // namespace tarn_test::studios
