// MIDI through the driver both ways: bytes a device sends on an input plug arrive as packets at the server, and
// what a client sends to a destination reaches the device's output plug; input records the kernel gets wrong are
// cut where the buffer ends; teardown gives every buffer back.
#include "MIDIDriverFixture.h"

namespace {

using namespace miditest;
using namespace Velmor1394MIDIIF;

// Runs the driver against a simulated kernel service that has two output and three input plugs.
// Input tests inject bytes or raw records into the service and look at what the server received
// per source; output tests send to a destination and look at the writes the service collected.
// Driver work happens in pump and flushIO, so a test calls one of them between causing something
// and checking it. putRecord builds record bytes by hand for the tests whose headers or byte
// counts are deliberately false.
class MIDIFlow : public MIDIDriverFixture {
protected:
    // The service is published before the driver starts, and device 0 is looked up only after
    // that, because the tests reach endpoints through it by name.
    MIDIFlow() {
        kernel = &publish(twoOutThreeIn());
        start();
        device = MIDIGetDevice(0);
    }

    // One input record as the kernel writes it.
    static void putRecord(std::vector<UInt8>& out, UInt32 refNumber, const std::vector<UInt8>& bytes,
                          UInt64 stamp = 0, UInt32 length = 0xFFFFFFFF) {
        // 0xFFFFFFFF stands for "use the real size"; another value goes into the header as it is,
        // so a record can claim a length its bytes don't have.
        const UInt32 n = length == 0xFFFFFFFF ? static_cast<UInt32>(bytes.size()) : length;
        // The header is four little-endian words, 16 bytes: plug, length, low and high half of the
        // stamp. A record with two data bytes thus takes 18.
        for (UInt32 word : {refNumber, n, static_cast<UInt32>(stamp), static_cast<UInt32>(stamp >> 32)})
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<UInt8>(word >> (8 * i)));
        out.insert(out.end(), bytes.begin(), bytes.end());
    }

    fwsim::MIDIDeviceService* kernel = nullptr;
    MIDIDeviceRef device = 0;
};

TEST_F(MIDIFlow, BytesOnAnInputPlugArriveAsPacketsOfItsSource) {
    // The second note has no status byte of its own; running status must supply 0x90 again.
    kernel->injectInput(0x102, {0x90, 0x3C, 0x40, 0x3C, 0x00}, 5000);
    kernel->injectInput(0x101, {0xF8});
    flushIO();
    EXPECT_EQ(received(endpoint(device, "In B")),
              (std::vector<std::vector<Byte>>{{0x90, 0x3C, 0x40}, {0x90, 0x3C, 0x00}}));
    EXPECT_EQ(received(endpoint(device, "In A")), (std::vector<std::vector<Byte>>{{0xF8}}));
    // The front packet is the first note, since plug 0x102 was injected before 0x101.
    EXPECT_EQ(TarnMIDIServerReceived().front().timeStamp, 5000u);
    EXPECT_EQ(kernel->queuedReads(), 4u);  // every read buffer went back to the kernel
}

TEST_F(MIDIFlow, ASysExLongerThanAReadBufferArrivesWhole) {
    std::vector<Byte> sysEx{0xF0};
    // 598 data bytes plus 0xF0 and 0xF7 make 600, which come out as packets of 256, 256 and 88.
    for (int i = 0; i < 598; ++i) sysEx.push_back(static_cast<Byte>(i & 0x7F));
    sysEx.push_back(0xF7);
    kernel->injectInput(0x103, sysEx);
    flushIO();
    std::vector<Byte> joined;
    const auto packets = received(endpoint(device, "In C"));
    ASSERT_EQ(packets.size(), 3u);
    for (const auto& p : packets) joined.insert(joined.end(), p.begin(), p.end());
    EXPECT_EQ(joined, sysEx);
    EXPECT_EQ(packets[0].size(), 256u);
}

TEST_F(MIDIFlow, APacketSentToADestinationReachesItsOutputPlug) {
    ASSERT_EQ(send(endpoint(device, "Out B"), {{0x90, 0x3C, 0x40}, {0x80, 0x3C, 0x00}}), noErr);
    ASSERT_EQ(send(endpoint(device, "Out A"), {{0xC0, 0x05}}), noErr);
    flushIO();
    // outputBytes gives one run of bytes per plug, so the two packets for this plug show up
    // joined, in the order sent.
    EXPECT_EQ(kernel->outputBytes(0x202), (std::vector<UInt8>{0x90, 0x3C, 0x40, 0x80, 0x3C, 0x00}));
    EXPECT_EQ(kernel->outputBytes(0x201), (std::vector<UInt8>{0xC0, 0x05}));
    ASSERT_EQ(kernel->writes().size(), 2u);  // one write per plug
}

TEST_F(MIDIFlow, MoreThanTheWriteBuffersHoldGoesOutAsTheyComeBack) {
    std::vector<std::vector<Byte>> packets;
    std::vector<UInt8> expected;
    for (Byte i = 0; i < 200; ++i) {
        // The mask keeps the note below 0x80, where it would read as a status byte: i = 128 gives
        // note 0.
        packets.push_back({0x90, static_cast<Byte>(i & 0x7F), 0x40});
        expected.insert(expected.end(), {0x90, static_cast<UInt8>(i & 0x7F), 0x40});
    }
    // The packet count must stay a multiple of 50, or the last slice would run past the end of the
    // vector.
    for (std::size_t at = 0; at < packets.size(); at += 50)
        ASSERT_EQ(send(endpoint(device, "Out A"),
                       std::vector<std::vector<Byte>>(packets.begin() + static_cast<long>(at),
                                                      packets.begin() + static_cast<long>(at + 50))),
                  noErr);
    flushIO();
    EXPECT_EQ(kernel->outputBytes(0x201), expected);
    // Packing stops at the size less five, 251 here, but finishes a three-byte message begun just
    // before that, so a write can reach 253.
    for (const auto& write : kernel->writes()) EXPECT_LE(write.bytes.size(), 256u - 3u);
}

TEST_F(MIDIFlow, AfterTheDeviceStoppingNoticeNothingIsSent) {
    kernel->announceStopping();
    pump();
    // The send still reports success after the notice; only the absence of writes shows that the
    // bytes were dropped.
    ASSERT_EQ(send(endpoint(device, "Out A"), {{0x90, 0x3C, 0x40}}), noErr);
    flushIO();
    EXPECT_TRUE(kernel->writes().empty());
}

TEST_F(MIDIFlow, ARemovedInputKeepsTheOtherParsersAndAnAddedOneGetsItsOwn) {
    kernel->removePlug(true, 0x102);
    kernel->addPlug(true, {0x104, "In D"});
    pump();
    // The low bits of each plug number become its program number (0x104 sends 4), so bytes that
    // reached the wrong parser would show.
    for (UInt32 ref : {0x101u, 0x102u, 0x103u, 0x104u}) kernel->injectInput(ref, {0xC0, static_cast<UInt8>(ref & 0x7F)});
    flushIO();
    EXPECT_EQ(received(endpoint(device, "In A")), (std::vector<std::vector<Byte>>{{0xC0, 0x01}}));
    EXPECT_EQ(received(endpoint(device, "In C")), (std::vector<std::vector<Byte>>{{0xC0, 0x03}}));
    EXPECT_EQ(received(endpoint(device, "In D")), (std::vector<std::vector<Byte>>{{0xC0, 0x04}}));
    EXPECT_EQ(TarnMIDIServerReceived().size(), 3u);  // plug 0x102's bytes have no parser
}

TEST_F(MIDIFlow, ARecordLongerThanWhatRemainsEndsTheWalk) {
    std::vector<UInt8> content;
    putRecord(content, 0x101, {0xC0, 0x01});
    putRecord(content, 0x101, {0xC0, 0x02});
    putRecord(content, 0x101, {0xC0, 0x03}, 0, 200);  // says 200 bytes, holds 2
    // The byte count given here is true, 54 for three records of 18; only the third record's own
    // length is false.
    ASSERT_TRUE(kernel->completeReadRaw(content, static_cast<UInt32>(content.size())));
    flushIO();
    EXPECT_EQ(received(endpoint(device, "In A")), (std::vector<std::vector<Byte>>{{0xC0, 0x01}, {0xC0, 0x02}}));
}

TEST_F(MIDIFlow, AByteCountBeyondTheBufferIsCutAtItsEnd) {
    // The buffer is 256 bytes; the records fill it exactly, and the kernel claims far more.
    std::vector<UInt8> content;
    putRecord(content, 0x101, {0xC0, 0x01});
    // The first record takes 18 bytes and this header 16, which leaves 222 zeros. Each zero is a
    // full program change under running status, hence 223 packets in the end.
    putRecord(content, 0x101, std::vector<UInt8>(256 - 18 - 16, 0x00), 0, 256 - 18 - 16);
    ASSERT_EQ(content.size(), 256u);
    ASSERT_TRUE(kernel->completeReadRaw(content, 0xFFFFFFF0u));
    flushIO();
    const auto packets = received(endpoint(device, "In A"));
    ASSERT_GE(packets.size(), 1u);
    EXPECT_EQ(packets.front(), (std::vector<Byte>{0xC0, 0x01}));
    // Running status turns the zero bytes into program changes; nothing past the buffer is read.
    EXPECT_EQ(packets.size(), 1u + (256u - 18u - 16u));
}

TEST_F(MIDIFlow, StoppingTheDriverGivesEveryBufferBackBeforeClosing) {
    // Drops the calls made during start, so the list compared below holds teardown alone.
    kernel->clearCallLog();
    stop();
    // Order matters here: stop and close come first, then the four read and four write buffers are
    // released, and the user client closes last.
    std::vector<UInt32> expected{kStop, kClose};
    expected.insert(expected.end(), 4, kUnPrepareReadBuffer);
    expected.insert(expected.end(), 4, kUnPrepareWriteBuffer);
    expected.push_back(kCloseUserClient);
    EXPECT_EQ(selectors(*kernel), expected);
    EXPECT_EQ(kernel->queuedReads(), 0u);
    EXPECT_EQ(kernel->preparedBuffers(), 0u);
}

}  // namespace
