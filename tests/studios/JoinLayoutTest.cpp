// The computer's streams the judge says a join of TarnCoupla makes toward a device, worked by hand from each kind's
// inputs: a layout one sequence longer or shorter than these is a join that asks the bus for what no plug uses, or
// leaves a plug without its sequence. And the part of a join that finds the bus without room first, worked by hand
// as the join asks the bus step by step.
#include <gtest/gtest.h>

#include <bit>
#include <optional>
#include <vector>

#include "JoinRequest.h"
#include "fwsim/testing/SimNetwork.h"

namespace tarn_test::studios {
namespace {

constexpr std::optional<std::uint32_t> kNoPlace;

// Each kind's inputs as the judge's rules give them (a KSV's from the plug layout its simulated device runs at the
// rate), laid out as the computer lays its streams: where the computer numbers the join's new stream 0 and where it
// does not. They differ only for a device that takes MIDI and no audio on one stream (the placeholders go first
// there).
TEST(JoinLayout, EachKindsJoinMakesTheComputerStreamsItsInputsTake) {
    struct Case {
        const char* what;
        const char* key;
        int rate;
        std::optional<std::uint32_t> midiPlace;
        std::vector<StreamShape> numberedZero;
        std::vector<StreamShape> numberedOtherwise;
    };
    const Case cases[] = {
        {"a studio KSV: four channels and MIDI after them", "ksv", 48000, kNoPlace, {{4, 1}}, {{4, 1}}},
        {"a studio KSV at 96 kHz: two channels and MIDI", "ksv", 96000, kNoPlace, {{2, 1}}, {{2, 1}}},
        {"a studio KSV whose MIDI listened at place 2: right after the two channels", "ksv", 96000, 2, {{2, 1}},
         {{2, 1}}},
        {"a studio KSV whose MIDI listened at place 4: right after the four channels", "ksv", 44100, 4, {{4, 1}},
         {{4, 1}}},
        {"a MIDI-interface KSV whose MIDI listened at place 1: one sequence further", "ksv-midi", 48000, 1, {{1, 2}},
         {{1, 2}}},
        {"a MIDI-interface KSV whose MIDI listened at place 2: right after its channel", "ksv-midi", 48000, 2,
         {{1, 1}}, {{1, 1}}},
        {"a QD4: sixteen channels and two monitors, MIDI on a stream of its own", "qd4", 44100, 0, {{0, 1}, {18, 0}},
         {{0, 1}, {18, 0}}},
        {"a QD4 at 88.2 kHz: eight channels and two monitors", "qd4", 88200, 0, {{0, 1}, {10, 0}},
         {{0, 1}, {10, 0}}},
        {"an RJ6 whose MIDI listened at place 8: its eight line inputs, MIDI at 0 of its own", "rj6", 48000, 8,
         {{0, 1}, {8, 0}}, {{0, 1}, {8, 0}}},
        {"a ZK16 at 88.2 kHz", "zk16", 88200, 0, {{0, 1}, {8, 0}}, {{0, 1}, {8, 0}}},
        {"a VTR08 whose MIDI listened at place 2: right after its eight channels", "vtr08", 48000, 2, {{8, 1}},
         {{8, 1}}},
        {"a test device whose MIDI listened at its own place 8: at 0 of a stream without audio, after the "
         "placeholders where the computer numbers it 0",
         "testnode", 44100, 8, {{2, 1}}, {{0, 1}}},
        {"a test device whose MIDI listened at no place", "testnode", 96000, kNoPlace, {{2, 1}}, {{0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DeviceKind& kind = kindOfKey(c.key);
        const GeneratedStudio studio = studioOfOneDevice(kind, kSpeedsMbps[std::bit_width(kind.speeds) - 1]);
        fwsim::SimNetwork net = fwsim::SimNetwork::fromScenarioText(studio.scenario());
        const std::optional<JoinInputs> inputs = joinInputsOf(net, studio.buses[0].devices[0], c.rate);
        ASSERT_TRUE(inputs.has_value());
        EXPECT_EQ(computerStreamsAJoinMakes(*inputs, c.midiPlace, true), c.numberedZero);
        EXPECT_EQ(computerStreamsAJoinMakes(*inputs, c.midiPlace, false), c.numberedOtherwise);
    }
}

// The computer numbers a join's new stream 0 exactly where it held no output stream before the join.
TEST(JoinLayout, TheComputerNumbersANewStreamZeroWhereItHeldNone) {
    EXPECT_TRUE(numbersTheNextStreamZero({}));
    EXPECT_FALSE(numbersTheNextStreamZero({{2, 1}}));
    EXPECT_FALSE(numbersTheNextStreamZero({{0, 1}, {18, 0}}));
}

TEST(JoinShortage, ThePartThatFindsNoRoomIsTheFirstToAskForWhatIsNoLongerThere) {
    using Part = JoinShortage::Part;
    const StudioDevice sending;
    const StudioDevice joining;
    struct Case {
        const char* what;
        int freeChannels;
        int freeUnits;
        BusShare sender;    // a device sending before the join: units, channels
        BusShare device;    // the joining device
        BusShare computer;  // all the computer's streams
        int newComputerStreams;
        bool outputKeptRunning;
        bool slowsDown;
        JoinShortage expected;
    };
    const Case cases[] = {
        {"everything fits", 10, 1000, {&sending, 300, 2}, {&joining, 300, 2}, {nullptr, 300, 3}, 1, true, false, {}},
        {"the device's channels", 3, 1000, {&sending, 300, 2}, {&joining, 300, 2}, {nullptr, 100, 1}, 1, true, false,
         {Part::Device, true}},
        {"the computer's new stream, beside the device's channels", 4, 1000, {&sending, 300, 2}, {&joining, 300, 2},
         {nullptr, 100, 1}, 1, true, false, {Part::Computer, true}},
        {"the computer's streams for the devices joined before hold their channels", 5, 1000, {&sending, 300, 2},
         {&joining, 300, 1}, {nullptr, 100, 3}, 1, true, false, {Part::Computer, true}},
        {"a device whose output its first connection stopped takes its channels after the computer's new stream", 4,
         1000, {&sending, 0, 2}, {&joining, 0, 2}, {nullptr, 100, 1}, 1, false, false, {Part::Device, true}},
        {"a device whose output its first connection stopped, with a channel to spare", 5, 1000, {&sending, 0, 2},
         {&joining, 0, 2}, {nullptr, 100, 1}, 1, false, false, {}},
        {"the device's units", 10, 500, {&sending, 300, 2}, {&joining, 300, 2}, {nullptr, 100, 1}, 1, true, false,
         {Part::Device, false}},
        {"the computer's units, all its streams'", 10, 650, {&sending, 300, 2}, {&joining, 300, 2},
         {nullptr, 100, 2}, 1, true, false, {Part::Computer, false}},
        {"the channels go before the units: the computer's new stream", 4, 650, {&sending, 300, 2},
         {&joining, 300, 2}, {nullptr, 100, 1}, 1, true, false, {Part::Computer, true}},
        {"units the devices sending lack once the join slows the bus down", 10, 250, {&sending, 300, 2},
         {&joining, 300, 2}, {nullptr, 100, 1}, 1, true, true, {Part::Device, false}},
        {"units the devices sending lacked already", 10, 250, {&sending, 300, 2}, {&joining, 300, 2},
         {nullptr, 100, 1}, 1, true, false, {Part::Another, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BusVerdict verdict;
        verdict.freeChannels = c.freeChannels;
        verdict.freeUnits = c.freeUnits;
        verdict.shares = {c.sender, c.device, c.computer};
        EXPECT_EQ(shortageOfJoin(verdict, c.newComputerStreams, c.outputKeptRunning, c.slowsDown), c.expected);
    }
}

}  // namespace
}  // namespace tarn_test::studios
