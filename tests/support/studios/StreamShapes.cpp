#include "StreamShapes.h"

#include <cstring>

namespace tarn_test::studios {

namespace {

// The computer's transporter: 135 units of overhead a stream, 8 data blocks a packet at 44.1 and 48 kHz, 16 above.
constexpr int kComputerOverhead = 135;
constexpr int kComputerBlocks = 8;
constexpr int kComputerDoubleRateBlocks = 16;

constexpr unsigned kDoubleRates = kAllRates & ~kSingleRates;

struct KindStreams {
    const char* key;  // DeviceKind::key
    unsigned rates;   // kRates bits
    OutputStream streams[2];
    // False for the test plug-in, which takes its streams' channels but allocates no bandwidth for them.
    bool allocates = true;
};

// Each kind's output streams in stream order. The KSV: its first transmitting port, the four audio outputs and
// the MIDI sequence of the studio layout (two and MIDI at double rates), or the MIDI-interface layout's four and
// MIDI. The HB7 family: the HB7's MIDI transmitter, then the LQ6's audio transmitter with the model's channels
// (the QD4 24 at single rates, 16 at double; the RJ6 and the ZK16 card in its ZK8 position 8; the WV9 16; the
// ZK16 16 at single rates, 8 at double), their packets as long as the rate's SYT interval, the MIDI transmitter's
// always 8 blocks. The VTR08: eight audio and a MIDI sequence, 352 units of overhead. The test device: two
// streams of eight audio and a MIDI sequence.
constexpr KindStreams kKindStreams[] = {
    {"ksv", kSingleRates, {{5, 135, 8}}},
    {"ksv", kDoubleRates, {{3, 135, 16}}},
    {"ksv-midi", kSingleRates, {{5, 135, 8}}},
    {"qd4", kSingleRates, {{1, 135, 8}, {24, 135, 8}}},
    {"qd4", kDoubleRates, {{1, 135, 8}, {16, 135, 16}}},
    {"rj6", kSingleRates, {{1, 135, 8}, {8, 135, 8}}},
    {"rj6", kDoubleRates, {{1, 135, 8}, {8, 135, 16}}},
    {"wv9", kSingleRates, {{1, 135, 8}, {16, 135, 8}}},
    {"wv9", kDoubleRates, {{1, 135, 8}, {16, 135, 16}}},
    {"zk16", kSingleRates, {{1, 135, 8}, {16, 135, 8}}},
    {"zk16", kDoubleRates, {{1, 135, 8}, {8, 135, 16}}},
    {"zk8", kSingleRates, {{1, 135, 8}, {8, 135, 8}}},
    {"vtr08", kSingleRates, {{9, 352, 8}}},
    {"testnode", kAllRates, {{9, 0, 0}, {9, 0, 0}}, false},
};

}  // namespace

std::vector<OutputStream> outputStreamsOf(const DeviceKind& kind, int rate) {
    for (const KindStreams& row : kKindStreams) {
        if (std::strcmp(row.key, kind.key) != 0 || !holdsRate(row.rates, rate)) continue;
        std::vector<OutputStream> streams;
        for (OutputStream stream : row.streams) {
            stream.allocates = row.allocates;
            if (stream.sequences != 0) streams.push_back(stream);
        }
        return streams;
    }
    return {};
}

OutputStream computerOutputStream(int sequences, int rate) {
    return {sequences, kComputerOverhead, holdsRate(kSingleRates, rate) ? kComputerBlocks : kComputerDoubleRateBlocks};
}

}  // namespace tarn_test::studios
