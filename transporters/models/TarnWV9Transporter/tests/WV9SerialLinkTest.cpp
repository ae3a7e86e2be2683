// The WV9's serial link to its host instrument on the simulated board: the polling thread claims the serial
// port and asks the host for its configuration, the host's packet reshapes the transporter, the port's claim
// rules, the send path's register traffic, the one-resource wake of the receive thread, the counts held back while
// a worker has the enabler's objects, and the threads' end.
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EnablerLoan.h"
#include "HB7Status.h"
#include "OneResourceSemaphore.h"
#include "WV9Fixture.h"
#include "fwsim/devices/hb7/WV9BoardRegisterMap.h"

using namespace fwsim;
namespace reg = fwsim::wv9dev;

namespace {

constexpr UInt32 kAudio = 0;
constexpr UInt64 kOffsetBits = 0x0000FFFFFFFFFFFFull;

class WV9SerialLink : public WV9Fixture {
protected:
    // The host's answer to the polling thread's request, handled by the receive thread and, for the counts, on
    // this thread's run loop.
    void receiveHostPacket(std::size_t packets = 1) {
        transporter->waitForPolling();
        SimulatedBus::pump();  // the claim and the request
        sim->net.advanceMs(board().host().answerMs);
        SimulatedBus::pump();
        ASSERT_TRUE(transporter->waitForBodies(packets));
        SimulatedBus::pump();
    }
    std::string property(const char* name) {
        std::string value;
        transporter->GetHALPropertyValue(name, value);
        return value;
    }
    UInt16 computerNodeID() { return sim->net.computer().nodeId(); }
};

WV9Host hostWithCounts(UInt8 audioIn, UInt8 audioOut, UInt8 midiIn, UInt8 midiOut) {
    WV9Host host;
    host.audioIn = audioIn;
    host.audioOut = audioOut;
    host.midiIn = midiIn;
    host.midiOut = midiOut;
    host.sfcMask = 0x03;
    return host;
}

}  // namespace

// The polling thread finds the link enabled, points the serial port at a 160-byte space of the computer and
// sends 0xF8; the host answers 2 audio inputs, 6 outputs, 1 MIDI input and 2 MIDI outputs.
TEST_F(WV9SerialLink, TheHostsPacketReshapesTheBoardAndRaisesTheSubjectOnce) {
    startWithHost(true, hostWithCounts(2, 6, 1, 2));
    const UInt32 events = subject.eventCount();
    receiveHostPacket();

    const UInt64 claimed = board().serialAddress();
    EXPECT_EQ(claimed >> 48, computerNodeID());
    EXPECT_EQ(claimed, transporter->serialAddress());
    EXPECT_EQ(board().hostReceived(), std::vector<UInt8>{0xF8});
    EXPECT_EQ(subject.eventCount(), events + 1);
    EXPECT_EQ(property("audioInputChanMask"), "AA");
    EXPECT_EQ(property("audioOutputChanMask"), "AAAAAA");
    EXPECT_EQ(property("selOutputChanMask"), "XXXXXX");
    EXPECT_EQ(transporter->GetNumInputStreams(), 3u);
    EXPECT_EQ(transporter->GetNumHB7InputStreams(), 1u);
    UInt32 sequences = 0;
    ASSERT_EQ(transporter->GetNumSequences(false, 1, kAudio, &sequences, false), noErr);
    EXPECT_EQ(sequences, 6u);
    std::vector<UInt32> rates;
    ASSERT_EQ(transporter->GetSFCListByClockType(true, false, 1, rates), noErr);
    EXPECT_EQ(rates, (std::vector<UInt32>{44100, 48000}));  // a slave board, host mask 0x03
    EXPECT_TRUE(transporter->IsSerialConfigured());
    EXPECT_EQ(board().setupRestarts(), 0u);  // the host's identity is the board's already
}

// While a worker has the enabler's objects (the connection manager applies a preset on one), the host's counts
// wait on the enabler's thread: the worker sees the model as it was, and once the loan ends the counts reach it
// there, with the subject's one event.
TEST_F(WV9SerialLink, TheHostsCountsWaitForAWorkerThatHasTheEnablersObjects) {
    startWithHost(true, hostWithCounts(2, 6, 1, 2));
    const UInt32 events = subject.eventCount();
    const UInt32 streams = transporter->GetNumInputStreams();
    transporter->waitForPolling();
    SimulatedBus::pump();  // the claim and the request
    sim->net.advanceMs(board().host().answerMs);
    SimulatedBus::pump();
    ASSERT_TRUE(transporter->waitForBodies(1));  // the counts are on their way to this thread

    std::mutex mutex;
    std::condition_variable changed;
    bool lent = false;
    bool pumped = false;
    UInt32 eventsSeen = 0;
    UInt32 streamsSeen = 0;
    std::thread worker([&] {
        const VelmorTarn::EnablerLoan loan;
        std::unique_lock lock(mutex);
        lent = true;
        changed.notify_all();
        changed.wait(lock, [&] { return pumped; });
        eventsSeen = subject.eventCount();
        streamsSeen = transporter->GetNumInputStreams();
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return lent; });
    }
    SimulatedBus::pump();
    {
        std::lock_guard lock(mutex);
        pumped = true;
        changed.notify_all();
    }
    worker.join();
    EXPECT_EQ(eventsSeen, events);
    EXPECT_EQ(streamsSeen, streams);

    SimulatedBus::pump();
    EXPECT_EQ(subject.eventCount(), events + 1);
    EXPECT_EQ(transporter->GetNumInputStreams(), 3u);
}

// The claim's register traffic: a swap of the free value with itself reads the register, a second swap claims.
TEST_F(WV9SerialLink, TheSerialPortIsReadThenClaimedByCompareAndSwap) {
    startWithHost(true, WV9Host{});
    transporter->waitForPolling();
    SimulatedBus::pump();
    const UInt64 reg = reg::tarnRegister(reg::kSerialPort1DataAddress);
    const UInt64 free = 0xFFFF000000000000ull;
    TransactionLog serial;
    for (const LoggedTransaction& t : node().log())
        if (t.offset == (reg & kOffsetBits) || t.offset == (reg::tarnRegister(reg::kSerialPort1DataOut) & kOffsetBits))
            serial.push_back(t);
    EXPECT_EQ(serial, (TransactionLog{traffic::lock64(reg & kOffsetBits, free, free),
                                      traffic::lock64(reg & kOffsetBits, free, transporter->serialAddress()),
                                      traffic::writeBlock(reg::tarnRegister(reg::kSerialPort1DataOut) & kOffsetBits,
                                                          {0xF8})}));
}

TEST_F(WV9SerialLink, WithoutItsOwnClaimThePortIsRefusedButTheReceiveThreadStarts) {
    startWithHost(false, SilentHost());
    // Another object of this computer holds the board: the claim succeeds without being this transporter's own.
    device().setEnablerAddress((UInt64{computerNodeID()} << 48) | 0x123400);
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    transporter->stopPolling();
    node().clearLog();
    EXPECT_EQ(transporter->SetSerialPortAddress(), -17);
    EXPECT_TRUE(transporter->receiveThreadRunning());
    EXPECT_EQ(transporter->serialSpace(), nullptr);
    EXPECT_TRUE(node().log().empty());
}

TEST_F(WV9SerialLink, APortHeldByAnotherComputerIsRefusedAndTheSpaceGoes) {
    start();
    const UInt64 other = 0xFFC5000010000000ull;
    board().setSerialAddress(other);
    EXPECT_EQ(transporter->SetSerialPortAddress(), -17);
    EXPECT_EQ(transporter->serialSpace(), nullptr);
    EXPECT_EQ(transporter->serialAddress(), 0xFFFF000000000000ull);
    EXPECT_EQ(board().serialAddress(), other);
}

TEST_F(WV9SerialLink, ReleasingTheBoardGivesThePortBack) {
    startWithHost(true, WV9Host{});
    receiveHostPacket();
    ASSERT_NE(board().serialAddress() >> 48, 0xFFFFu);
    ASSERT_EQ(transporter->ClearEnablerAddress(), noErr);
    EXPECT_EQ(board().serialAddress(), 0xFFFF000000000000ull);
    EXPECT_EQ(transporter->serialSpace(), nullptr);
    EXPECT_FALSE(transporter->IsSerialConfigured());
}

// A report whose counts the board cannot carry is refused as a whole: the host's identity in it reaches neither
// the transporter nor the configuration ROM, and the board is not restarted.
TEST_F(WV9SerialLink, AReportWithCountsBeyondTheBoardChangesNothing) {
    WV9Host host = hostWithCounts(40, 6, 1, 2);
    host.moduleId = 0x123456;
    host.moduleName = "Studio Synth";
    startWithHost(true, host);
    const std::vector<UInt8> image = board().romImage();
    const UInt32 events = subject.eventCount();
    receiveHostPacket();
    EXPECT_EQ(board().romImage(), image);
    EXPECT_EQ(board().setupRestarts(), 0u);
    EXPECT_FALSE(transporter->IsSerialConfigured());
    EXPECT_EQ(subject.eventCount(), events);
    EXPECT_EQ(transporter->GetHostCounts(), wv9::kDefaultCounts);
    EXPECT_EQ(transporter->GetHostConfiguration().moduleID, 0u);
    EXPECT_EQ(property("audioInputChanMask"), "AAAAAAAA");
}

// Every way of giving the board up ends the threads that read through the transporter's device first: a claim
// that a bus reset cut short is given up by the close alone.
struct GiveUp {
    const char* name;
    bool resetFirst;
    bool clear;  // ClearEnablerAddress, else the last Close
};

class WV9GivingTheBoardUp : public WV9Fixture, public ::testing::WithParamInterface<GiveUp> {};

TEST_P(WV9GivingTheBoardUp, StopsThePollingThreadBeforeTheDeviceGoes) {
    startWithHost(true, SilentHost());
    ASSERT_TRUE(transporter->pollingRunning());
    if (GetParam().resetFirst) sim->net.resetBus();
    if (GetParam().clear) {
        transporter->ClearEnablerAddress();
    } else {
        ASSERT_EQ(transporter->Open(), noErr);
        transporter->Close();
    }
    EXPECT_FALSE(transporter->pollingRunning());
    EXPECT_FALSE(transporter->receiveThreadRunning());
    node().clearLog();
    sim->net.advanceMs(5000);
    EXPECT_TRUE(node().log().empty());
}

INSTANTIATE_TEST_SUITE_P(Paths, WV9GivingTheBoardUp,
                         ::testing::Values(GiveUp{"Released", false, true}, GiveUp{"ReleasedAfterReset", true, true},
                                           GiveUp{"Closed", false, false}, GiveUp{"ClosedAfterReset", true, false}),
                         [](const ::testing::TestParamInfo<GiveUp>& c) { return std::string(c.param.name); });

// Restoring the defaults reboots the board, which gives the claim up: the threads end before it.
TEST_F(WV9SerialLink, RestoringTheDefaultsEndsTheThreadsBeforeTheBoardReboots) {
    startWithHost(true, SilentHost());
    ASSERT_TRUE(transporter->pollingRunning());
    ASSERT_EQ(transporter->RestoreWholeParameters(nullptr, 0), noErr);
    EXPECT_FALSE(transporter->IsUnderControl());
    EXPECT_FALSE(transporter->pollingRunning());
}

// A board given up and claimed again polls the host again, with threads started anew.
TEST_F(WV9SerialLink, AClaimAfterAReleasePollsAgainAndTakesTheHostsReport) {
    startWithHost(true, hostWithCounts(2, 6, 1, 2));
    ASSERT_EQ(transporter->ClearEnablerAddress(), noErr);
    ASSERT_FALSE(transporter->pollingRunning());
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    receiveHostPacket();
    EXPECT_TRUE(transporter->IsSerialConfigured());
    EXPECT_EQ(property("audioOutputChanMask"), "AAAAAA");
}

// Bytes for the host go in block writes of at most four bytes to the data-out register.
TEST_F(WV9SerialLink, SendingNineBytesWritesFourFourAndOne) {
    start();
    const std::vector<UInt8> bytes{1, 2, 3, 4, 5, 6, 7, 8, 9};
    UInt32 count = 9;
    ASSERT_EQ(transporter->OutputPortSend(1, &count, bytes.data()), noErr);
    EXPECT_EQ(count, 9u);
    const UInt64 out = reg::tarnRegister(reg::kSerialPort1DataOut) & kOffsetBits;
    EXPECT_EQ(node().log(), (TransactionLog{traffic::writeBlock(out, {1, 2, 3, 4}), traffic::writeBlock(out, {5, 6, 7, 8}),
                                            traffic::writeBlock(out, {9})}));
    EXPECT_EQ(board().hostReceived(), bytes);

    struct Case {
        UInt32 port;
        OSStatus status;
    };
    for (const Case& c : {Case{2, -50}, Case{0, -4}}) {
        count = 9;
        EXPECT_EQ(transporter->OutputPortSend(c.port, &count, bytes.data()), c.status) << c.port;
    }
}

TEST_F(WV9SerialLink, SendingWithoutTheClaimAnswersNotUnderControl) {
    start(false);
    UInt32 count = 1;
    const UInt8 byte = 0xF8;
    EXPECT_EQ(transporter->OutputPortSend(1, &count, &byte), -17);
    EXPECT_TRUE(node().log().empty());
}

// While the receive thread handles one packet, two more arrive: it then handles the second only, from its own
// copy, whatever the space's buffer holds by then.
TEST_F(WV9SerialLink, TwoPacketsBeforeTheThreadRunsGiveOneCallWithTheSecond) {
    startWithHost(true, WV9Host{});
    transporter->hold(true);
    transporter->waitForPolling();
    SimulatedBus::pump();
    sim->net.advanceMs(board().host().answerMs);
    SimulatedBus::pump();
    ASSERT_TRUE(transporter->waitForEntered(1));

    const std::vector<UInt8> first{0xF0, 0x02, 0x80, 0x41, 0xF7};
    const std::vector<UInt8> second{0xF0, 0x02, 0x80, 0x42, 0xF7};
    IEEE1394AddressSpace* space = transporter->serialSpace();
    const UInt64 at = transporter->serialAddress();
    CTarnWV9Transporter::SerialRx(space, 0, 0, at, static_cast<UInt32>(first.size()), first.data(), transporter.get());
    CTarnWV9Transporter::SerialRx(space, 0, 0, at, static_cast<UInt32>(second.size()), second.data(),
                                  transporter.get());
    // A write beyond the space's start is no packet and wakes nothing.
    CTarnWV9Transporter::SerialRx(space, 0, 0, at + 4, static_cast<UInt32>(first.size()), first.data(),
                                  transporter.get());
    transporter->hold(false);
    ASSERT_TRUE(transporter->waitForBodies(2));
    transporter->tellThreadsToQuit();
    transporter->waitForThreadsToQuit();
    const auto bodies = transporter->bodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0], board().host().configurationPacket());
    EXPECT_EQ(bodies[1], second);
}

TEST(OneResourceSemaphore, ReleasesWhileFreeCountOnce) {
    OneResourceSemaphore semaphore;
    EXPECT_TRUE(semaphore.tryAcquire());
    EXPECT_FALSE(semaphore.tryAcquire());
    semaphore.release();
    semaphore.release();
    EXPECT_TRUE(semaphore.tryAcquire());
    EXPECT_FALSE(semaphore.tryAcquire());
}

// The polling thread waits for a host that keeps the link off; the transporter goes at once, in virtual time.
TEST_F(WV9SerialLink, TheThreadsQuitWithinASecondWhenTheTransporterGoes) {
    startWithHost(true, SilentHost());
    sim->net.advanceMs(1000);
    const std::uint64_t before = platform::Clock::nowMs();
    transporter.reset();
    EXPECT_LE(platform::Clock::nowMs() - before, 1000u);
}

// Until the host enables the link the polling thread asks the monitor once a second of the platform clock.
TEST_F(WV9SerialLink, ThePollingThreadStartsTheLinkOnceTheHostEnablesIt) {
    startWithHost(true, SilentHost());
    EXPECT_TRUE(board().hostReceived().empty());
    board().setHost(WV9Host{});
    // The clock moves only when this thread moves it: a second at a time until the thread has looked again.
    for (UInt32 second = 0; second < 100000 && transporter->pollingRunning(); ++second) sim->net.advanceMs(1000);
    transporter->waitForPolling();
    SimulatedBus::pump();
    EXPECT_EQ(board().hostReceived(), std::vector<UInt8>{0xF8});
    EXPECT_EQ(board().serialAddress(), transporter->serialAddress());
}
