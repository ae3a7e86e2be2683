// Connecting a port of the simulated asynchronous-port device: busy answers, answers of the wrong length, a bus
// reset in the middle of the first connect, reconnecting after resets, and port sizes too small for a request.
#include "PortFixture.h"

using namespace tarnasync;
using namespace tarnasync::test;

namespace {

using Commands = std::vector<std::string>;

TEST_F(Ports, BusyAnswersAreRetriedEvery20MsUpToAHundredTimes) {
    struct Case {
        UInt32 busy;
        TAResult result;
        std::size_t requests;
    };
    for (const Case c : {Case{1, tarnasync::S_OK, 2}, Case{99, tarnasync::S_OK, 100}, Case{100, tarnasync::E_FAIL, 100}}) {
        SCOPED_TRACE(c.busy);
        ports();
        region(0).busyAnswers = c.busy;
        net->node(1).clearLog();
        const UInt64 before = platform::Clock::nowMs();
        EXPECT_EQ(device->OpenPort(0, &port), c.result);
        // Only the connect request again, identical each time; a device that stays busy gets no disconnect.
        EXPECT_EQ(commands(), Commands(c.requests, "CReq"));
        const fwsim::TransactionLog log = net->node(1).log();
        EXPECT_EQ(log.front().data, log.back().data);
        EXPECT_GE(platform::Clock::nowMs() - before, (c.requests - 1) * 20);
        if (port != nullptr) port->Release();
        port = nullptr;
    }
}

TEST_F(Ports, AnswersOfTheWrongLengthAreIgnoredUntilTheTimeOut) {
    ports();
    for (const UInt32 bytes : {19u, 21u}) {
        SCOPED_TRACE(bytes);
        region(0).responseBytes = bytes;
        net->node(1).clearLog();
        const UInt64 before = platform::Clock::nowMs();
        {
            ClockMover mover;
            EXPECT_EQ(device->OpenPort(0, &port), tarnasync::E_FAIL);
        }
        EXPECT_EQ(port, nullptr);
        // 5000 ms for the answer, 200 ms more, then a disconnect request that waits for nothing.
        EXPECT_EQ(commands(), (Commands{"CReq", "DCRq"}));
        EXPECT_GE(platform::Clock::nowMs() - before, 5200u);
    }
    region(0).responseBytes = 20;
    net->node(1).clearLog();
    EXPECT_EQ(device->OpenPort(0, &port), tarnasync::S_OK);
    EXPECT_EQ(commands(), (Commands{"CReq"}));
}

TEST_F(Ports, AResetDuringTheFirstConnectFailsTheOpen) {
    ports();
    region(0).silent = true;
    net->node(1).clearLog();
    const UInt64 before = platform::Clock::nowMs();
    TAResult opened = tarnasync::S_OK;
    std::thread opener([&] { opened = device->OpenPort(0, &port); });
    ASSERT_TRUE(eventually([&] { return commands().size() == 1; }));
    resetBus();
    opener.join();
    EXPECT_EQ(opened, tarnasync::E_FAIL);
    EXPECT_EQ(port, nullptr);
    // Ended by the reset, long before the 5000 ms time-out, and without a disconnect request.
    EXPECT_LT(platform::Clock::nowMs() - before, 5000u);
    EXPECT_EQ(commands(), (Commands{"CReq"}));
}

TEST_F(Ports, TwoResetsWithinASecondGiveOneReconnectASecondAfterTheLast) {
    ports();
    ASSERT_EQ(device->OpenPort(0, &port), tarnasync::S_OK);
    net->node(1).clearLog();
    resetBus();
    resetBus();
    const UInt64 lastReset = platform::Clock::nowMs();
    // The clock moves in steps (the worker may start its wait late in real time); a reconnect seen at a step was
    // sent at that step or before.
    ASSERT_TRUE(eventually([&] {
        advanceMs(100);
        return !commands().empty();
    }));
    EXPECT_GE(platform::Clock::nowMs() - lastReset, 1000u - (kFirstTryMs + kRetryMs));
    advanceMs(3000);
    EXPECT_EQ(commands(), (Commands{"CReq"}));
}

class PortSizes : public Ports {
protected:
    AsyncPortDevice description() const override {
        return AsyncPortDevice{.guid = kDeviceGUID, .ports = {{0x00010000, 27}, {0x00020000, 28}}};
    }
};

TEST_F(PortSizes, APortTooSmallForAConnectRequestIsRefused) {
    ports();
    net->node(1).clearLog();
    EXPECT_EQ(device->OpenPort(0, &port), tarnasync::E_FAIL);
    EXPECT_EQ(port, nullptr);
    EXPECT_EQ(commands(0), Commands{});
    ASSERT_EQ(device->OpenPort(1, &port), tarnasync::S_OK);
    EXPECT_EQ(commands(1), (Commands{"CReq"}));
}

}  // namespace
