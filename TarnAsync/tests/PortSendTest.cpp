// Sending messages to a port of the simulated asynchronous-port device: the length limits, blocks sized from the
// port size, transmission results in mode 2, synchronous outputs one after the other, and the send reset.
#include <thread>

#include "PortFixture.h"

using namespace tarnasync;
using namespace tarnasync::test;

namespace {

// A port of 512 bytes (blocks of 496) and one of 100 bytes (blocks of 84).
class PortSends : public Ports {
protected:
    AsyncPortDevice description() const override {
        return AsyncPortDevice{.guid = kDeviceGUID, .ports = {{0x00010000, 512}, {0x00020000, 100}}};
    }
    void open(UInt32 n) {
        ports();
        ASSERT_EQ(device->OpenPort(n, &port), tarnasync::S_OK);
    }
    static std::vector<UInt8> pattern(std::size_t length, UInt8 seed) {
        std::vector<UInt8> bytes(length);
        for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<UInt8>(i * 13 + seed);
        return bytes;
    }
    // The messages the device got, put together again from the data packets in the order they came.
    std::vector<std::vector<UInt8>> received(UInt32 n) {
        std::vector<std::vector<UInt8>> messages;
        for (const std::vector<UInt8>& packet : region(n).dataPackets) {
            if (packet[9] == 1) messages.emplace_back();
            const UInt32 payload = fwsim::loadBig32(packet.data() + 8) & 0xFFFF;
            messages.back().insert(messages.back().end(), packet.begin() + 12, packet.begin() + 12 + payload);
        }
        return messages;
    }
};

TEST_F(PortSends, MessagesAreCutIntoBlocksOfThePortSizeUpTo255Blocks) {
    struct Case {
        UInt32 port;
        UInt32 block;  // payload bytes per packet
    };
    for (const Case c : {Case{0, 496}, Case{1, 84}}) {
        SCOPED_TRACE(c.port);
        open(c.port);
        const UInt32 largest = 255 * c.block;
        std::vector<UInt8> message = pattern(largest + 1, 5);
        EXPECT_EQ(port->Output(0, largest + 1, message.data(), 1), tarnasync::E_FAIL);
        EXPECT_TRUE(region(c.port).dataPackets.empty());
        ASSERT_EQ(port->Output(0, largest, message.data(), 2), tarnasync::S_OK);
        const std::vector<std::vector<UInt8>>& packets = region(c.port).dataPackets;
        ASSERT_EQ(packets.size(), 255u);
        for (UInt32 i = 0; i < packets.size(); ++i) {
            ASSERT_EQ(packets[i].size(), c.block + 16) << i;
            EXPECT_EQ(packets[i][8], 255);
            EXPECT_EQ(packets[i][9], i + 1);
        }
        message.pop_back();
        EXPECT_EQ(received(c.port), std::vector<std::vector<UInt8>>{message});

        // A short last block is padded to a multiple of four before the end mark.
        region(c.port).dataPackets.clear();
        const UInt32 length = c.block + 5;
        ASSERT_EQ(port->Output(0, length, message.data(), 3), tarnasync::S_OK);
        ASSERT_EQ(packets.size(), 2u);
        EXPECT_EQ(packets[1].size(), 16u + 8u);
        EXPECT_EQ(std::string(packets[1].end() - 4, packets[1].end()), "EndP");
        EXPECT_EQ(std::vector<UInt8>(packets[1].begin() + 17, packets[1].end() - 4), std::vector<UInt8>(3, 0));
        port->Release();
        port = nullptr;
    }
}

TEST_F(PortSends, BadArgumentsAreRefusedAndAnEmptyMessageSendsNothing) {
    open(0);
    UInt8 byte = 1;
    EXPECT_EQ(port->Output(0, 0, &byte, 1), tarnasync::S_OK);
    EXPECT_EQ(port->Output(0, 1, nullptr, 1), tarnasync::E_INVALIDARG);
    EXPECT_EQ(port->Output(3, 1, &byte, 1), tarnasync::E_INVALIDARG);
    EXPECT_TRUE(region(0).dataPackets.empty());
}

TEST_F(PortSends, ModeTwoReportsEachMessageOnceWithItsId) {
    open(0);
    PortObserver& observer = newObserver();
    ASSERT_EQ(port->RegisterObserver(TAPE_TRANSMITRESULT, &observer), tarnasync::S_OK);
    std::vector<UInt8> message = pattern(1200, 1);
    ASSERT_EQ(port->Output(2, 1200, message.data(), 41), tarnasync::S_OK);
    ASSERT_EQ(port->Output(2, 10, message.data(), 42), tarnasync::S_OK);
    // Mode 1 reports nothing; a synchronous output after it finds the earlier ones sent.
    ASSERT_EQ(port->Output(1, 10, message.data(), 43), tarnasync::S_OK);
    ASSERT_EQ(port->Output(0, 10, message.data(), 44), tarnasync::S_OK);
    ASSERT_TRUE(observer.waitEvents(2));
    EXPECT_EQ(observer.results, (std::vector<std::pair<std::uintptr_t, UInt32>>{{1, 41}, {1, 42}}));
    EXPECT_EQ(region(0).dataPackets.size(), 6u);
}

TEST_F(PortSends, SynchronousOutputsFromTwoThreadsGoOneAfterTheOther) {
    open(1);
    std::vector<UInt8> first = pattern(1000, 1);
    std::vector<UInt8> second = pattern(700, 2);
    TAResult firstResult = tarnasync::E_FAIL;
    TAResult secondResult = tarnasync::E_FAIL;
    std::thread a([&] { firstResult = port->Output(0, 1000, first.data(), 1); });
    std::thread b([&] { secondResult = port->Output(0, 700, second.data(), 2); });
    a.join();
    b.join();
    EXPECT_EQ(firstResult, tarnasync::S_OK);
    EXPECT_EQ(secondResult, tarnasync::S_OK);
    // Each message's blocks in one run, whichever came first.
    const std::vector<std::vector<UInt8>> got = received(1);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE((got == std::vector<std::vector<UInt8>>{first, second}) ||
                (got == std::vector<std::vector<UInt8>>{second, first}));
}

// A block the device refuses fails its whole message: the blocks after it are not sent, the failure is reported
// by mode (the synchronous result, or event 4 with 0 and the message's id), and the next message goes out whole.
TEST_F(PortSends, ARefusedBlockFailsItsWholeMessageAndTheNextOneGoesOut) {
    struct Case {
        UInt32 mode;
        UInt32 blocks;   // blocks of the message
        UInt32 refused;  // the block the device answers busy (1-based)
    };
    open(0);
    PortObserver& observer = newObserver();
    ASSERT_EQ(port->RegisterObserver(TAPE_TRANSMITRESULT, &observer), tarnasync::S_OK);
    std::size_t reported = 0;
    UInt32 id = 100;
    for (const Case c : {Case{0, 3, 2}, Case{0, 3, 3}, Case{0, 1, 1}, Case{2, 3, 1}, Case{2, 3, 3}, Case{2, 2, 2}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", block " << c.refused << " of " << c.blocks);
        {
            std::lock_guard lock(net->bus().mutex());
            region(0).dataPackets.clear();
            net->faults().clear();
            net->faults().add(fwsim::FaultRule::busy()
                                  .onNode(kDeviceGUID)
                                  .at(fwsim::AsyncPortModel::portOffset(0))
                                  .after(c.refused - 1));
        }
        std::vector<UInt8> failing = pattern(c.blocks * 496 - 7, static_cast<UInt8>(id));
        const TAResult result = port->Output(c.mode, static_cast<UInt32>(failing.size()), failing.data(), ++id);
        if (c.mode == 0) {
            EXPECT_EQ(result, tarnasync::E_FAIL);
        } else {
            EXPECT_EQ(result, tarnasync::S_OK);
            ASSERT_TRUE(observer.waitEvents(++reported));
            std::lock_guard lock(observer.m_mutex);
            EXPECT_EQ(observer.results.back(), (std::pair<std::uintptr_t, UInt32>{0, id}));
        }
        std::vector<UInt8> next = pattern(600, 9);
        ASSERT_EQ(port->Output(0, 600, next.data(), ++id), tarnasync::S_OK);
        std::lock_guard lock(net->bus().mutex());
        const std::vector<std::vector<UInt8>>& packets = region(0).dataPackets;
        ASSERT_EQ(packets.size(), c.refused - 1 + 2);
        for (UInt32 i = 0; i + 1 < c.refused; ++i) EXPECT_EQ(packets[i][9], i + 1);
        EXPECT_EQ(received(0).back(), next);
    }
    std::lock_guard lock(observer.m_mutex);
    EXPECT_EQ(observer.results.size(), reported);
}

TEST_F(PortSends, ASendResetOfAnIdlePortChangesNothing) {
    open(0);
    EXPECT_EQ(port->Reset(0x2), tarnasync::S_OK);
    EXPECT_EQ(port->Reset(0x3), tarnasync::S_OK);
    std::vector<UInt8> message = pattern(600, 3);
    ASSERT_EQ(port->Output(0, 600, message.data(), 1), tarnasync::S_OK);
    EXPECT_EQ(received(0), std::vector<std::vector<UInt8>>{message});
}

}  // namespace
