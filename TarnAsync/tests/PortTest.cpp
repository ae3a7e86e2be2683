// Ports of the simulated asynchronous-port device through the root object: the port table, the connect request
// the device receives, messages cut into data packets, and the device's messages reassembled for observers.
#include "CTarnAsyncPort.h"
#include "PortFixture.h"
#include "fwsim/devices/asyncport/AsyncPortLayout.h"

using namespace tarnasync;
using namespace tarnasync::test;
using fwsim::AsyncPortDevice;

namespace {

TEST_F(Ports, OpenPortNeedsThePortTableFirst) {
    EXPECT_EQ(device->OpenPort(0, &port), tarnasync::E_INVALIDARG);
    const std::vector<TAPortEntry> listed = ports();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1].port, 1u);
    EXPECT_EQ(listed[1].word, 0x00020000u);
    EXPECT_EQ(listed[1].size, 256u);
    EXPECT_EQ(device->OpenPort(2, &port), tarnasync::E_INVALIDARG);
}

TEST_F(Ports, ConnectsSendsAndReceives) {
    ports();
    net->node(1).clearLog();
    ASSERT_EQ(device->OpenPort(0, &port), tarnasync::S_OK);
    const fwsim::TransactionLog& log = net->node(1).log();
    ASSERT_EQ(log.size(), 1u);
    const std::vector<UInt8>& request = log[0].data;
    ASSERT_EQ(request.size(), 28u);
    EXPECT_EQ(std::string(request.begin(), request.begin() + 4), "tACP");
    EXPECT_EQ(request[4], 0);
    EXPECT_EQ(request[5], 0);
    EXPECT_EQ(std::string(request.begin() + 8, request.begin() + 12), "CReq");
    // The request names the node it came from (bus id and node number) for the device's answers.
    EXPECT_EQ(static_cast<fwsim::NodeId>((request[12] << 8) | request[13]), log[0].source);
    EXPECT_EQ(fwsim::loadBig32(request.data() + 20), 512u);
    EXPECT_EQ(std::string(request.begin() + 24, request.end()), "EndP");
    EXPECT_EQ(log[0].offset, fwsim::asyncport::kDescriptorBase + 0x1000);

    std::vector<UInt8> message(497);
    for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<UInt8>(i);
    ASSERT_EQ(port->Output(0, 497, message.data(), 7), tarnasync::S_OK);
    ASSERT_EQ(region(0).dataPackets.size(), 2u);
    EXPECT_EQ(region(0).dataPackets[0].size(), 512u);
    EXPECT_EQ(region(0).dataPackets[1].size(), 20u);
    EXPECT_EQ(region(0).dataPackets[1][12], message[496]);

    PortObserver& first = newObserver();
    PortObserver& second = newObserver();
    ASSERT_EQ(port->RegisterObserver(0x10, &first), tarnasync::E_INVALIDARG);
    ASSERT_EQ(port->RegisterObserver(TAPE_DATA | TAPE_RECEIVEERROR, &first), tarnasync::S_OK);
    ASSERT_EQ(port->RegisterObserver(TAPE_DATA, &second), tarnasync::S_OK);
    std::vector<UInt8> answer(1200);
    for (std::size_t i = 0; i < answer.size(); ++i) answer[i] = static_cast<UInt8>(i * 7);
    {
        std::lock_guard lock(net->bus().mutex());
        ASSERT_EQ(region(0).sendMessage(answer), kIOReturnSuccess);
    }
    ASSERT_TRUE(first.waitEvents(1));
    ASSERT_TRUE(second.waitEvents(1));
    EXPECT_EQ(first.messages, (std::vector<std::vector<UInt8>>{answer}));
    EXPECT_EQ(second.messages, (std::vector<std::vector<UInt8>>{answer}));

    // Block 3 right after block 1: an error event, the message dropped.
    {
        std::lock_guard lock(net->bus().mutex());
        ASSERT_EQ(region(0).sendMessage(answer, 2), kIOReturnSuccess);
    }
    ASSERT_TRUE(first.waitEvents(2));
    EXPECT_EQ(first.events, (std::vector<UInt32>{TAPE_DATA, TAPE_RECEIVEERROR}));
}

// Messages of several blocks, some longer than the receive ring, sent back to back: each block's arrival must
// reach the delivery thread however the threads interleave, or a message stalls half way.
TEST_F(Ports, MultiBlockMessagesBackToBackAreEachDeliveredWholeAndInOrder) {
    ports();
    ASSERT_EQ(device->OpenPort(0, &port), tarnasync::S_OK);
    PortObserver& observer = newObserver();
    ASSERT_EQ(port->RegisterObserver(TAPE_DATA | TAPE_RECEIVEERROR, &observer), tarnasync::S_OK);
    // Blocks per message: one past the ring, around a whole ring, single blocks between, the longest message;
    // then many short ones, where the arrival of a last block most often meets a delivery pass ending.
    std::vector<std::size_t> blocks = {17, 1, 16, 17, 32, 2, 33, 255, 18, 1, 17, 17, 17, 48, 16, 15, 17, 64, 3, 20};
    for (std::size_t m = 0; m < 4000; ++m) blocks.push_back(2 + m % 2);
    std::vector<std::vector<UInt8>> sent;
    for (std::size_t m = 0; m < blocks.size(); ++m) {
        // A short last block, so messages differ in length.
        std::vector<UInt8> message(blocks[m] * asyncport::kMaxPayloadBytes - m % 64);
        for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<UInt8>(i * 31 + m);
        sent.push_back(std::move(message));
    }
    for (const std::vector<UInt8>& message : sent)
        ASSERT_EQ(region(0).sendMessageRetryingBusy(message), kIOReturnSuccess);
    ASSERT_TRUE(observer.waitEvents(sent.size()));
    std::lock_guard lock(observer.m_mutex);
    EXPECT_EQ(observer.events, std::vector<UInt32>(sent.size(), TAPE_DATA));
    ASSERT_EQ(observer.messages.size(), sent.size());
    for (std::size_t m = 0; m < sent.size(); ++m) ASSERT_EQ(observer.messages[m], sent[m]) << "message " << m;
}

// A whole exchange, a bus reset in between: the port connects again by itself and the exchange goes on.
TEST_F(Ports, AnExchangeSurvivesABusResetByReconnecting) {
    ports();
    ASSERT_EQ(device->OpenPort(0, &port), tarnasync::S_OK);
    PortObserver& observer = newObserver();
    ASSERT_EQ(port->RegisterObserver(TAPE_DATA, &observer), tarnasync::S_OK);
    const auto exchange = [&](UInt8 seed, std::size_t answered) {
        std::vector<UInt8> message(600);
        for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<UInt8>(i + seed);
        region(0).dataPackets.clear();
        ASSERT_EQ(port->Output(0, 600, message.data(), seed), tarnasync::S_OK);
        ASSERT_EQ(region(0).dataPackets.size(), 2u);
        std::vector<UInt8> answer(message.rbegin(), message.rend());
        {
            std::lock_guard lock(net->bus().mutex());
            ASSERT_EQ(region(0).sendMessage(answer), kIOReturnSuccess);
        }
        ASSERT_TRUE(observer.waitEvents(answered));
        EXPECT_EQ(observer.messages.back(), answer);
    };
    exchange(1, 1);
    net->node(1).clearLog();
    resetBus();
    ASSERT_TRUE(eventually([&] {
        advanceMs(100);
        return !commands().empty() && static_cast<CTarnAsyncPort*>(port)->IsConnected();
    }));
    EXPECT_EQ(commands(), std::vector<std::string>{"CReq"});
    exchange(2, 2);
}

}  // namespace
