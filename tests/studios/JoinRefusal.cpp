/*
 * Works out the alert a refused join ought to raise, or why the refusal is not accounted for. An
 * unsupported rate is settled first; then the streams the computer really made are held against
 * the layout the join calls for, and after that the bus is judged with that whole layout. The part
 * found short picks the label and the cause in the alert. A judgement ends with either the
 * expected text or a failure, not both.
 */
#include "JoinRefusal.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "BandwidthJudge.h"
#include "CouplaLabel.h"
#include "EnablerTexts.h"
#include "StreamShapes.h"

namespace tarn_test::studios {

namespace {

std::string shortageText(const JoinShortage& shortage) {
    // Indexed by the enum's value, so the order must follow JoinShortage::Part.
    static const char* const kParts[] = {"nothing", "the device", "the computer", "a part outside the join"};
    return std::string("; ") + kParts[static_cast<int>(shortage.part)] + " short of " +
           (shortage.channels ? "channels" : "units");
}

// Whether each stream made can be a stream of the layout, its audio and its MIDI at most as many.
bool within(std::vector<StreamShape> made, std::vector<StreamShape> layout) {
    // Fewer streams than the layout pass: a refused join may have stopped partway.
    if (made.size() > layout.size()) return false;
    // next_permutation reaches every order only when it starts from the sorted one.
    std::sort(layout.begin(), layout.end());
    const auto fits = [](const StreamShape& stream, const StreamShape& room) {
        return stream.audio <= room.audio && stream.midi <= room.midi;
    };
    // {18, 0} made against {0, 1} and {18, 0} fails while paired with {0, 1}, and fits in the
    // order that puts {18, 0} first. No streams made fit at once.
    do {
        if (std::equal(made.begin(), made.end(), layout.begin(), fits)) return true;
    } while (std::next_permutation(layout.begin(), layout.end()));
    return false;
}

// Whether the device, starting its output at the speed its transmitters keep where that is slower than the bus's,
// finds too few units beside the shares asked before its own (the devices already sending).
bool shortAtTheSpeedItKept(const RefusedJoin& join, const BusVerdict& verdict) {
    if (!join.sendsAt || *join.sendsAt >= verdict.speed) return false;
    int before = 0;
    // Relies on the shares standing in the order they are asked for.
    for (const BusShare& share : verdict.shares) {
        if (share.device == join.device) break;
        before += share.units;
    }
    int units = 0;
    for (const OutputStream& stream : outputStreamsOf(*join.device->kind, static_cast<int>(join.rate))) {
        if (stream.allocates) units += allocationUnits(*join.sendsAt, stream.overhead, stream.sequences, stream.blocks);
    }
    // With 1000 units free and 300 asked before, 700 still fit and 701 do not.
    return units > verdict.freeUnits - before;
}

}  // namespace

JoinRefusalJudgement judgeRefusedJoin(const GeneratedStudio& studio, fwsim::SimNetwork& net, const RefusedJoin& join) {
    JoinRefusalJudgement judged;
    const std::string label = couplaLabel(studio, *join.device);
    const std::string caption = "Errors connecting device " + label + ": ";
    if (!join.inputs) {
        judged.said = caption + kUnsupportedRateText;
        return judged;
    }
    const std::vector<StreamShape> made = join.computer->madeAtTheirFullest();
    const std::vector<StreamShape> layout = computerStreamsAJoinMakes(
        *join.inputs, join.midiPlace, numbersTheNextStreamZero(join.computer->heldBefore()));
    if (!within(made, layout)) {
        judged.failure = "the refused join made the computer's streams " + testing::PrintToString(made) +
                         ", more than the join makes: " + testing::PrintToString(layout);
        return judged;
    }
    // The whole layout counts, not just what was made, so that the stream that found no room is
    // judged too.
    std::vector<StreamShape> streams = join.computer->heldBefore();
    streams.insert(streams.end(), layout.begin(), layout.end());
    const int rate = static_cast<int>(join.rate);
    const StreamRequest request = requestOfJoin(studio, net, join.joined, join.device->guid, rate, streams);
    const BusVerdict verdict = judgeBus(studio, request);
    // A device that sent before finds too few only where the join slows the bus down: what it lacks is the join's.
    StreamRequest before = request;
    // Takes the joining device to be the last sender in the request.
    before.senders.pop_back();
    before.connected.erase(join.device->guid);
    const bool slowsDown = judgeBus(studio, before).speed > verdict.speed;
    JoinShortage shortage = shortageOfJoin(verdict, static_cast<int>(layout.size()),
                                           joinKeepsTheOutputRunning(*join.inputs, join.sentBefore), slowsDown);
    // Overrides a verdict of no shortage or of another part's; a shortage already the device's
    // keeps its cause, channels or units.
    if (shortage.part != JoinShortage::Part::Device && shortAtTheSpeedItKept(join, verdict)) {
        shortage = {JoinShortage::Part::Device, false};
    }
    judged.why = "the bus, with the computer's streams the join makes, " + testing::PrintToString(layout) + ": " +
                 verdict.text() + shortageText(shortage);
    using Part = JoinShortage::Part;
    if (shortage.part != Part::Device && shortage.part != Part::Computer) {
        judged.failure = "the join's streams fit beside what the bus holds (" + verdict.text() + shortageText(shortage) + ")";
        return judged;
    }
    // Only the device and the computer are left here.
    const std::string named = shortage.part == Part::Device ? label : kCouplaComputerLabel;
    const std::string cause = shortage.channels ? kNoChannelsText : kNoRoomText;
    judged.said = caption + "Device '" + named + "'\n " + cause;
    return judged;
}

}  // namespace tarn_test::studios
