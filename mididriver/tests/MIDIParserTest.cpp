// The parser on byte streams as a device sends them: what packets come out, with which port and time stamp.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MIDIParser.h"

namespace {

// Feeds byte runs to a parser and compares what it emits with a table of expected packets.
// RecordingParser overrides the emit hook and turns each packet into an Emitted, which holds the
// port, stamp and bytes to compare. Each case gets a new parser but feeds all its runs to that
// one, so running status and open messages carry over between runs and not between cases.
struct Emitted {
    Byte port;
    MIDITimeStamp timeStamp;
    std::vector<Byte> bytes;
    bool operator==(const Emitted&) const = default;
};

class RecordingParser : public MIDIParser {
public:
    explicit RecordingParser(bool portSelect) : MIDIParser(portSelect) {}
    std::vector<Emitted> emitted;

protected:
    void EmitPacketList(Byte port, const MIDIPacketList& list) override {
        // The assertion leaves only this function, so a list with another packet count is not
        // recorded, and the test goes on to its comparison.
        ASSERT_EQ(list.numPackets, 1u);
        const MIDIPacket& p = list.packet[0];
        // Copies exactly length bytes, so the record does not depend on the list after the call
        // returns.
        emitted.push_back({port, p.timeStamp, std::vector<Byte>(p.data, p.data + p.length)});
    }
};

// 0xF0 and that many data bytes, without the end.
std::vector<Byte> sysExOpen(std::size_t dataBytes) {
    std::vector<Byte> bytes{0xF0};
    // Filler stays below 0x80, since a status byte inside would end the SysEx early.
    for (std::size_t i = 0; i < dataBytes; ++i) bytes.push_back(static_cast<Byte>(i & 0x7F));
    return bytes;
}

// The result is two bytes longer than asked: 598 data bytes give 600.
std::vector<Byte> sysEx(std::size_t dataBytes) {
    std::vector<Byte> bytes = sysExOpen(dataBytes);
    bytes.push_back(0xF7);
    return bytes;
}

struct ParserCase {
    std::string name;
    bool portSelect;
    std::vector<std::vector<Byte>> runs;  // run i carries time stamp 100 + i
    std::vector<Emitted> expected;
};

class MIDIParserCases : public ::testing::TestWithParam<ParserCase> {};

TEST_P(MIDIParserCases, EmitsThePacketsOfTheStream) {
    const ParserCase& c = GetParam();
    RecordingParser parser(c.portSelect);
    MIDITimeStamp stamp = 100;
    // The stamp rises by one per run, so an expected stamp tells which run a packet is dated from.
    for (const auto& run : c.runs) parser.FeedBytes(stamp++, run.data(), static_cast<int>(run.size()));
    EXPECT_EQ(parser.emitted, c.expected);
}

std::vector<Emitted> sysExPackets() {
    // Only the last slice, 88 bytes, carries 0xF7; the first two are cut purely by size and all
    // three keep the stamp of their single run.
    const std::vector<Byte> all = sysEx(598);
    return {{0, 100, {all.begin(), all.begin() + 256}},
            {0, 100, {all.begin() + 256, all.begin() + 512}},
            {0, 100, {all.begin() + 512, all.end()}}};
}

// Two cases differ only in what was pending at the run's end. A note split over two runs keeps
// stamp 100, because its first bytes were still waiting. An open SysEx of 255 data bytes is 256
// with its 0xF0, so it fills a packet and leaves at once with stamp 100; the 0x11 that follows
// starts a new packet and takes 101. In the system common case, 0x33 is dropped because 0xF2
// cleared the earlier 0x90.
INSTANTIATE_TEST_SUITE_P(
    Streams, MIDIParserCases,
    ::testing::Values(
        ParserCase{"RunningStatusNoteOnRepeats", false, {{0x90, 0x3C, 0x40, 0x3C, 0x00}},
                   {{0, 100, {0x90, 0x3C, 0x40}}, {0, 100, {0x90, 0x3C, 0x00}}}},
        ParserCase{"RunningStatusProgramChange", false, {{0xC0, 0x05, 0x06}},
                   {{0, 100, {0xC0, 0x05}}, {0, 100, {0xC0, 0x06}}}},
        ParserCase{"ClockInsideANoteComesFirst", false, {{0x90, 0x3C, 0xF8, 0x40}},
                   {{0, 100, {0xF8}}, {0, 100, {0x90, 0x3C, 0x40}}}},
        ParserCase{"StatusEndsAnOpenSysEx", false, {{0xF0, 0x01, 0x02, 0x90, 0x3C, 0x40}},
                   {{0, 100, {0xF0, 0x01, 0x02, 0xF7}}, {0, 100, {0x90, 0x3C, 0x40}}}},
        ParserCase{"LongSysExInPacketsOf256", false, {sysEx(598)}, sysExPackets()},
        ParserCase{"PortSelectionRoutesTheNote", true, {{0xF5, 0x03, 0x90, 0x3C, 0x40}},
                   {{3, 100, {0x90, 0x3C, 0x40}}}},
        ParserCase{"QuarterFrame", false, {{0xF1, 0x10}}, {{0, 100, {0xF1, 0x10}}}},
        ParserCase{"TuneRequestAtOnce", false, {{0xF6}}, {{0, 100, {0xF6}}}},
        ParserCase{"UndefinedRealTimeDropped", false, {{0xF9, 0xFD}}, {}},
        ParserCase{"SystemCommonClearsRunningStatus", false, {{0x90, 0x3C, 0x40, 0xF2, 0x01, 0x02, 0x33}},
                   {{0, 100, {0x90, 0x3C, 0x40}}, {0, 100, {0xF2, 0x01, 0x02}}}},
        ParserCase{"DataWithoutStatusDropped", false, {{0x3C, 0x40}}, {}},
        ParserCase{"MessageSplitOverRunsKeepsFirstStamp", false, {{0x90, 0x3C}, {0x40}},
                   {{0, 100, {0x90, 0x3C, 0x40}}}},
        ParserCase{"SysExDataAfterAFlushTakesItsRunsStamp", false,
                   {sysExOpen(255), {0x11, 0xF7}},
                   {{0, 100, sysExOpen(255)}, {0, 101, {0x11, 0xF7}}}}),
    [](const ::testing::TestParamInfo<ParserCase>& caseInfo) { return caseInfo.param.name; });

}  // namespace
