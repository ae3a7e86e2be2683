// The output bandwidth and sequence count that every transporter inherits, computed from its own operations.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CMetaTransporter.h"
#include "InterfaceStubs.h"
#include "MacErrors.h"

namespace {

// Answers the operations the inherited code asks, logs each call and fails the one named in failAt.
class ScriptedTransporter : public tarn_test::StubMetaTransporter {
public:
    // These defaults work out to 94 units in the bandwidth test: 10 + (2 * 8 + 5) * 4.
    UInt32 speed = 400;
    UInt32 overhead = 10;
    UInt32 blocks = 8;
    // Maps a sequence type to its number of sequences. The map is ordered, so types are reported
    // in ascending order and the expected call logs are stable.
    std::map<UInt32, UInt32> sequencesByType = {{0, 2}};
    std::string failAt;
    // Tests can replace this status to show that the code under test passes on what it received
    // and not a fixed error.
    OSStatus failure = kFWBusyErr;
    std::vector<std::string> calls;
    std::vector<bool> inputFlags;
    // Holds the stream of the latest call only; the starting value is no stream number used in
    // these tests.
    UInt32 lastStream = 0xFFFFFFFF;

    OSStatus GetOutputSpeed(UInt32 stream, UInt32* value) override {
        return answer("GetOutputSpeed", stream, speed, value);
    }
    OSStatus GetOutputOverhead(UInt32 stream, UInt32* value) override {
        return answer("GetOutputOverhead", stream, overhead, value);
    }
    OSStatus GetOutputMaxDataBlocks(UInt32 stream, UInt32* value) override {
        return answer("GetOutputMaxDataBlocks", stream, blocks, value);
    }
    OSStatus GetSequenceTypeList(bool input, UInt32 stream, std::vector<UInt32>& types) override {
        inputFlags.push_back(input);
        log("GetSequenceTypeList", stream);
        // The call is already logged and the list still untouched when the failure is returned.
        if (failAt == "GetSequenceTypeList") return failure;
        for (const auto& [type, count] : sequencesByType) types.push_back(type);
        return noErr;
    }
    OSStatus GetNumSequences(bool input, UInt32 stream, UInt32 type, UInt32* count) override {
        inputFlags.push_back(input);
        // The type is part of the name, so failAt can pick out one count: "GetNumSequences 1" lets
        // type 0 succeed first.
        const std::string name = "GetNumSequences " + std::to_string(type);
        log(name, stream);
        // Returning before the lookup leaves the output unwritten. Otherwise at() throws for a
        // type that is not in the map, so the code under test may only ask for types it was given.
        if (failAt == name) return failure;
        *count = sequencesByType.at(type);
        return noErr;
    }

private:
    void log(const std::string& name, UInt32 stream) {
        calls.push_back(name);
        lastStream = stream;
    }
    OSStatus answer(const std::string& name, UInt32 stream, UInt32 value, UInt32* out) {
        log(name, stream);
        // Logging comes first, so the failing call is included in the number of calls a test
        // expects.
        if (failAt == name) return failure;
        *out = value;
        return noErr;
    }
};

// A value the calculations here do not produce, so finding it afterwards shows that nothing was
// stored.
constexpr UInt32 kUntouched = 0xDEADBEEF;

TEST(GetOutputNumSequences, SumsTheOutputSequencesOfEveryType) {
    ScriptedTransporter transporter;
    transporter.sequencesByType = {{0, 8}, {1, 2}};
    UInt32 count = kUntouched;
    EXPECT_EQ(transporter.GetOutputNumSequences(3, &count), noErr);
    EXPECT_EQ(count, 10u);
    EXPECT_EQ(transporter.calls,
              (std::vector<std::string>{"GetSequenceTypeList", "GetNumSequences 0", "GetNumSequences 1"}));
    // One flag comes from the type list and two from the counts; each must ask for the output
    // side. The total is 8 + 2.
    EXPECT_EQ(transporter.inputFlags, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(transporter.lastStream, 3u);
}

TEST(GetOutputNumSequences, ReturnsTheFirstFailureAndLeavesTheCountUnstored) {
    struct Case {
        const char* failAt;
        size_t callsMade;
    };
    // Each case stops one query later, so callsMade is the position of the failing call.
    const Case cases[] = {{"GetSequenceTypeList", 1}, {"GetNumSequences 0", 2}, {"GetNumSequences 1", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failAt);
        ScriptedTransporter transporter;
        transporter.sequencesByType = {{0, 8}, {1, 2}};
        transporter.failAt = c.failAt;
        UInt32 count = kUntouched;
        EXPECT_EQ(transporter.GetOutputNumSequences(0, &count), kFWBusyErr);
        // In the last case type 0 has already contributed 8, yet no partial sum may reach the
        // caller.
        EXPECT_EQ(count, kUntouched);
        EXPECT_EQ(transporter.calls.size(), c.callsMade);
    }
}

TEST(GetOutputNumSequences, NoSequenceTypesGiveZeroAndANullCountIsAllowed) {
    ScriptedTransporter transporter;
    transporter.sequencesByType.clear();
    UInt32 count = kUntouched;
    EXPECT_EQ(transporter.GetOutputNumSequences(0, &count), noErr);
    EXPECT_EQ(count, 0u);
    transporter.sequencesByType = {{0, 4}};
    // The status is still returned when the caller wants no count.
    EXPECT_EQ(transporter.GetOutputNumSequences(0, nullptr), noErr);
}

TEST(GetOutputBandwidth, AsksSpeedOverheadSequencesAndBlocksInOrderAndCalculates) {
    ScriptedTransporter transporter;
    UInt32 units = kUntouched;
    EXPECT_EQ(transporter.GetOutputBandwidth(1, &units), noErr);
    EXPECT_EQ(units, 94u);  // 10 + (2 * 8 + 5) * 4
    // The two sequence queries come from GetOutputNumSequences, which runs between the overhead
    // and the block query.
    EXPECT_EQ(transporter.calls, (std::vector<std::string>{"GetOutputSpeed", "GetOutputOverhead",
                                                           "GetSequenceTypeList", "GetNumSequences 0",
                                                           "GetOutputMaxDataBlocks"}));
    EXPECT_EQ(transporter.lastStream, 1u);
}

TEST(GetOutputBandwidth, StopsAtTheFirstFailingQueryAndReturnsItsStatus) {
    struct Case {
        const char* failAt;
        size_t callsMade;
    };
    const Case cases[] = {
        {"GetOutputSpeed", 1},
        {"GetOutputOverhead", 2},
        {"GetSequenceTypeList", 3},
        {"GetNumSequences 0", 4},
        {"GetOutputMaxDataBlocks", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failAt);
        ScriptedTransporter transporter;
        transporter.failAt = c.failAt;
        // Differs from the default failure, so a hard-coded kFWBusyErr would be noticed.
        transporter.failure = paramErr;
        UInt32 units = kUntouched;
        EXPECT_EQ(transporter.GetOutputBandwidth(0, &units), paramErr);
        EXPECT_EQ(units, kUntouched);
        EXPECT_EQ(transporter.calls.size(), c.callsMade);
    }
}

TEST(GetOutputBandwidth, AStreamWithoutSequencesNeedsNoBandwidth) {
    ScriptedTransporter transporter;
    // The type exists but has no sequences. The plain formula would still give 10 + (0 * 8 + 5) *
    // 4 = 30, so zero sequences must be handled as a case of its own, without the overhead.
    transporter.sequencesByType = {{0, 0}};
    UInt32 units = kUntouched;
    EXPECT_EQ(transporter.GetOutputBandwidth(0, &units), noErr);
    EXPECT_EQ(units, 0u);
}

TEST(GetOutputBandwidth, UsesATransportersOwnSequenceCount) {
    struct FixedCount : ScriptedTransporter {
        // The bandwidth code must reach this through the virtual call; the type list and per-type
        // counts are then not asked, as the log below shows.
        OSStatus GetOutputNumSequences(UInt32, UInt32* count) override {
            *count = 3;
            return noErr;
        }
    } transporter;
    // Half the speed doubles the factor from 4 to 8, and with no overhead the result is just the
    // product.
    transporter.speed = 200;
    transporter.overhead = 0;
    transporter.blocks = 1;
    UInt32 units = 0;
    EXPECT_EQ(transporter.GetOutputBandwidth(0, &units), noErr);
    EXPECT_EQ(units, 64u);  // (3 * 1 + 5) * 8
    EXPECT_EQ(transporter.calls,
              (std::vector<std::string>{"GetOutputSpeed", "GetOutputOverhead", "GetOutputMaxDataBlocks"}));
}

}  // namespace
