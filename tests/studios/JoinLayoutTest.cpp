// The computer's streams the judge says a join of TarnCoupla makes toward a device, worked by hand from each kind's
// inputs: a layout one sequence longer or shorter than these is a join that asks the bus for what no plug uses, or
// leaves a plug without its sequence.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "JoinRequest.h"

namespace tarn_test::studios {
namespace {

const DeviceKind& kindOf(const char* key) {
    for (const DeviceKind& kind : kDeviceKinds) {
        if (std::strcmp(kind.key, key) == 0) return kind;
    }
    throw std::invalid_argument(key);
}

constexpr std::uint32_t kNoPlace = 0xFFFFFFFF;

TEST(JoinLayout, EachKindsJoinMakesTheComputerStreamsItsInputsTake) {
    struct Case {
        const char* what;
        const char* key;
        int rate;
        std::vector<std::uint32_t> midiPlaces;
        std::vector<std::vector<int>> layouts;
    };
    const Case cases[] = {
        {"a studio KSV: four channels and MIDI after them", "ksv", 48000, {kNoPlace}, {{5}}},
        {"a studio KSV at 96 kHz: two channels and MIDI", "ksv", 96000, {kNoPlace}, {{3}}},
        {"a studio KSV whose MIDI listened at place 2: right after the two channels", "ksv", 96000, {2}, {{3}}},
        {"a studio KSV whose MIDI listened at place 4: right after the four channels", "ksv", 44100, {4}, {{5}}},
        {"a MIDI-interface KSV whose MIDI listened at place 1: one sequence further", "ksv-midi", 48000, {1}, {{3}}},
        {"a MIDI-interface KSV whose MIDI listened at place 2: right after its channel", "ksv-midi", 48000, {2},
         {{2}}},
        {"a QD4: sixteen channels and two monitors, MIDI on a stream of its own", "qd4", 44100, {0, 0, 0, 0, 0},
         {{1, 18}}},
        {"a QD4 at 88.2 kHz: eight channels and two monitors", "qd4", 88200, {0, 0, 0, 0, 0}, {{1, 10}}},
        {"an RJ6 whose MIDI listened at place 8: its eight line inputs, MIDI at 0 of its own", "rj6", 48000, {8},
         {{1, 8}}},
        {"a ZK16 at 88.2 kHz", "zk16", 88200, {0}, {{1, 8}}},
        {"a VTR08 whose MIDI listened at place 2: right after its eight channels", "vtr08", 48000, {2}, {{9}}},
        {"a test device whose MIDI listened at its own place 8: at 0 of a stream without audio, after the "
         "placeholders where the computer numbers it 0",
         "testnode", 44100, {8, 8}, {{3}, {1}}},
        {"a test device whose MIDI listened at no place", "testnode", 96000, {kNoPlace, kNoPlace}, {{3}, {1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(computerStreamsAJoinMayMake(kindOf(c.key), c.rate, c.midiPlaces), c.layouts);
    }
}

}  // namespace
}  // namespace tarn_test::studios
