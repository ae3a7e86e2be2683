// Packing what clients sent into kernel writes: bytes per write, one plug per write, skipped bytes, cut messages.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WriteQueue.h"

namespace {

// Checks how queued client packets are packed into kernel writes, and how a queued packet stores
// its bytes. queuePacket fills the queue in sending order, and drain calls PackOutput until it
// returns zero, collecting each write with its plug number. Sent serves for both sides of a case,
// the packets put in and the writes expected out.
struct Sent {
    UInt32 refNumber;
    std::vector<Byte> bytes;
    bool operator==(const Sent&) const = default;
};

void queuePacket(WriteQueue& queue, UInt32 refNumber, const std::vector<Byte>& bytes) {
    MIDIPacket packet{};
    packet.length = static_cast<UInt16>(bytes.size());
    // Nothing checks the size here: the bytes must fit in the packet's data array, as those of the
    // cases do.
    std::copy(bytes.begin(), bytes.end(), packet.data);
    // The element is created in the queue first and filled there, so a packet that owns heap data
    // need not be copied in.
    WriteQueueElem& elem = queue.emplace_back();
    ASSERT_TRUE(elem.packet.Create(&packet));
    elem.refNumber = refNumber;
}

// Every write the queue packs into buffers of `size` bytes, until nothing more comes out.
std::vector<Sent> drain(WriteQueue& queue, UInt32 size) {
    std::vector<Sent> writes;
    std::vector<Byte> buffer(size);
    for (;;) {
        UInt32 ref = 0;
        const UInt32 count = PackOutput(queue, buffer.data(), size, &ref);
        // Zero ends the loop even if the queue still holds packets, as with a buffer too small to
        // carry anything; waiting for an empty queue would then never finish.
        if (count == 0) break;
        // The same buffer serves every round, so the bytes are copied out before the next call
        // overwrites them.
        writes.push_back({ref, std::vector<Byte>(buffer.begin(), buffer.begin() + count)});
    }
    return writes;
}

std::vector<Byte> sysEx100() {
    std::vector<Byte> bytes{0xF0};
    // The data runs from 0 to 97, all valid data bytes without a mask; the whole message is 100
    // bytes.
    for (Byte i = 0; i < 98; ++i) bytes.push_back(i);
    bytes.push_back(0xF7);
    return bytes;
}

struct PackCase {
    std::string name;
    UInt32 bufferSize;
    std::vector<Sent> packets;
    std::vector<Sent> writes;
};

class PackOutputCases : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackOutputCases, WritesWhatTheDeviceReceives) {
    const PackCase& c = GetParam();
    WriteQueue queue;
    for (const Sent& p : c.packets) queuePacket(queue, p.refNumber, p.bytes);
    EXPECT_EQ(drain(queue, c.bufferSize), c.writes);
    // A case that expects no writes may leave packets queued; all others must empty the queue.
    EXPECT_TRUE(c.writes.empty() || queue.empty());
}

// The input and the expected slices use this one vector, so both iterators of a slice belong to
// the same range.
const std::vector<Byte> kSysEx = sysEx100();

// With a 32-byte buffer the SysEx leaves as 27, 27, 27 and 19 bytes. With 9 bytes the limit is 4:
// the second note starts at 3, below it, and is finished at 6. With 5 bytes the limit is 0, so not
// even a clock goes out. A message cut by its packet's end is not completed from the next packet:
// 0x90 0x3C is dropped, while the lone 0x40 after it passes as it came.
INSTANTIATE_TEST_SUITE_P(
    Packets, PackOutputCases,
    ::testing::Values(
        PackCase{"ThreePacketsOfOnePlugShareOneWrite", 32,
                 {{7, {0x90, 0x3C, 0x40, 0x3E}}, {7, {0x80, 0x3C, 0x00}}, {7, {0xC0, 0x05}}},
                 {{7, {0x90, 0x3C, 0x40, 0x3E, 0x80, 0x3C, 0x00, 0xC0, 0x05}}}},
        PackCase{"TwoPlugsNeverShareAWrite", 32, {{7, {0x90, 0x3C, 0x40}}, {9, {0x90, 0x3E, 0x40}}},
                 {{7, {0x90, 0x3C, 0x40}}, {9, {0x90, 0x3E, 0x40}}}},
        PackCase{"LongSysExFillsWritesUpToSizeLessFive", 32, {{7, kSysEx}},
                 {{7, {kSysEx.begin(), kSysEx.begin() + 27}},
                  {7, {kSysEx.begin() + 27, kSysEx.begin() + 54}},
                  {7, {kSysEx.begin() + 54, kSysEx.begin() + 81}},
                  {7, {kSysEx.begin() + 81, kSysEx.end()}}}},
        PackCase{"UndefinedSystemBytesSkippedWithTheirData", 32, {{7, {0xF4, 0x12, 0x34, 0x90, 0x40, 0x7F}}},
                 {{7, {0x90, 0x40, 0x7F}}}},
        PackCase{"AMessageStartedNearTheEndStillFits", 9, {{7, {0x90, 0x3C, 0x40, 0x90, 0x3E, 0x40}}},
                 {{7, {0x90, 0x3C, 0x40, 0x90, 0x3E, 0x40}}}},
        PackCase{"ABufferOfFiveBytesCarriesNothing", 5, {{7, {0xF8}}}, {}},
        PackCase{"AMessageCutOffByThePacketEndIsDropped", 32, {{7, {0xF8, 0x90, 0x3C}}, {7, {0x40}}},
                 {{7, {0xF8, 0x40}}}},
        PackCase{"ACutSongPositionIsDropped", 32, {{7, {0xF2, 0x01}}}, {}}),
    [](const ::testing::TestParamInfo<PackCase>& caseInfo) { return caseInfo.param.name; });

TEST(QueuedMIDIPacket, LongPacketsLiveOnTheHeapShortOnesInline) {
    MIDIPacket packet{};
    packet.length = 200;
    for (UInt16 i = 0; i < 200; ++i) packet.data[i] = static_cast<Byte>(i & 0x7F);
    QueuedMIDIPacket held;
    ASSERT_TRUE(held.Create(&packet));
    EXPECT_NE(held.heapData, nullptr);
    EXPECT_EQ(std::vector<Byte>(held.Data(), held.Data() + 200), std::vector<Byte>(packet.data, packet.data + 200));

    // Exactly kInlineBytes must still be stored inline, which pins the boundary; only the length
    // changes, the data stays from above.
    packet.length = QueuedMIDIPacket::kInlineBytes;
    QueuedMIDIPacket small;
    ASSERT_TRUE(small.Create(&packet));
    EXPECT_EQ(small.heapData, nullptr);
    // Data() has to follow the storage in use, here the array inside the object.
    EXPECT_EQ(small.Data(), small.inlineData);
    EXPECT_EQ(std::vector<Byte>(small.Data(), small.Data() + QueuedMIDIPacket::kInlineBytes),
              std::vector<Byte>(packet.data, packet.data + QueuedMIDIPacket::kInlineBytes));
}

}  // namespace
