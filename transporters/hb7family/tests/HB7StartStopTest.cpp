// Starting and stopping an HB7-family device on the simulated bus: the bandwidth requests in the Tarn space, the
// allocations at the isochronous resource manager and the TX control register, in their order, and what is left
// at the resource manager after failures.
#include <functional>
#include <vector>

#include "HB7Fixture.h"
#include "fwsim/bus/FwAddress.h"

using namespace fwsim;
using namespace fwsim::hb7dev;
using fwsim::traffic::writeBlock;

namespace {

constexpr UInt32 kAllBandwidth = IsochResourceManager::kInitialBandwidth;

class HB7StartStopTest : public HB7Fixture {
protected:
    // A device with `chips` LQ6 chips whose transmitters each carry sequences at 400 Mbit/s on channel 3 + id:
    // the HB7 one MIDI sequence (352 + (8 + 5) x 4 = 404 units), each LQ6 two audio sequences (436 units).
    void startTransmitters(UInt32 chips, bool storesTable = true) {
        HB7Device d;
        d.lq6Count = chips;
        start(d, false);
        transporter->storesNoTable = !storesTable;
        ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        for (UInt32 id = 0; id <= chips; ++id) {
            transporter->SetOutputSpeed(id, 400, false);
            transporter->SetNumSequences(false, id, id == 0 ? 1 : 0, id == 0 ? 1 : 2, false);
            transporter->SetIsochChannel(false, id, 3 + id, false);
            sim->net.irm().takeChannel(static_cast<UInt8>(3 + id));  // as the enabler allocates them
        }
        node().clearLog();
    }
    static UInt32 needs(UInt32 id) { return id == 0 ? 404 : 436; }

    // The device's traffic on its requests and TX control, in order.
    TransactionLog requestTraffic() {
        TransactionLog out;
        for (const LoggedTransaction& t : log())
            if (t.kind == TxKind::WriteBlock && t.offset >= tarnRegister(kFirstRequest) &&
                (t.offset < tarnRegister(kFirstRequest + 4 * kRequestSlots) || t.offset == tarnRegister(kTxControl)))
                out.push_back(t);
        return out;
    }
    // The swaps of BANDWIDTH_AVAILABLE, as (old, new) pairs, wherever the resource manager is.
    std::vector<std::pair<UInt64, UInt64>> bandwidthSwaps() {
        std::vector<std::pair<UInt64, UInt64>> out;
        for (UInt8 id : {UInt8{0}, UInt8{1}})
            for (const LoggedTransaction& t : sim->net.node(id).log())
                if (t.kind == TxKind::Lock32 && t.offset == kBandwidthAvailableOffset) out.emplace_back(t.value, t.replacement);
        return out;
    }
    void clearAllLogs() {
        sim->net.node(0).clearLog();
        node().clearLog();
    }
    static LoggedTransaction request(UInt32 id, UInt32 units) {
        return writeBlock(tarnRegister(kFirstRequest + 4 * id), {static_cast<UInt8>(units >> 8), static_cast<UInt8>(units)});
    }
    static LoggedTransaction txControl(UInt8 state) { return writeBlock(tarnRegister(kTxControl), {state}); }
    bool channelFree(UInt8 channel) { return sim->net.irm().channelFree(channel); }
};

}  // namespace

TEST_F(HB7StartStopTest, StartAsksHighestIdFirstThenAllocatesInTheSameOrderThenSetsTxControl) {
    startTransmitters(1);
    clearAllLogs();
    ASSERT_EQ(transporter->Start(false), noErr);
    EXPECT_EQ(requestTraffic(), (TransactionLog{request(1, needs(1)), request(0, needs(0)), txControl(1)}));
    const auto swaps = bandwidthSwaps();
    ASSERT_EQ(swaps.size(), 2u);
    EXPECT_EQ(swaps[0], (std::pair<UInt64, UInt64>{kAllBandwidth, kAllBandwidth - needs(1)}));
    EXPECT_EQ(swaps[1], (std::pair<UInt64, UInt64>{kAllBandwidth - needs(1), kAllBandwidth - needs(1) - needs(0)}));
    bool running = false;
    ASSERT_EQ(transporter->IsRunning(false, &running, false), noErr);
    EXPECT_TRUE(running);
}

TEST_F(HB7StartStopTest, StopWithdrawsTheRequestsStopsAndGivesBackExactlyWhatTheyHeld) {
    startTransmitters(1);
    ASSERT_EQ(transporter->Start(false), noErr);
    sim->net.irm().takeBandwidth(100);  // another node's allocation stays
    clearAllLogs();
    ASSERT_EQ(transporter->Stop(false), noErr);
    EXPECT_EQ(requestTraffic(), (TransactionLog{request(1, 0), request(0, 0), txControl(0)}));
    EXPECT_EQ(sim->net.irm().bandwidthAvailable(), kAllBandwidth - 100);
    EXPECT_EQ(device().bandwidthRequest(0), 0);
    EXPECT_EQ(device().bandwidthRequest(1), 0);
    // Stop gives back no channel: the enabler owns them.
    EXPECT_FALSE(channelFree(3));
    EXPECT_EQ(transporter->Stop(false), noErr);  // no longer running: nothing more
}

// With two LQ6 chips the middle transmitter's allocation fails: the highest one's bandwidth goes back, TX control
// stays untouched, and every channel stays with the enabler that took it.
TEST_F(HB7StartStopTest, AFailingMiddleAllocationReleasesWhatTheHigherIdsTook) {
    startTransmitters(2, false);
    sim->net.irm().takeBandwidth(kAllBandwidth - needs(2) - 10);
    clearAllLogs();
    EXPECT_NE(transporter->Start(false), noErr);
    EXPECT_EQ(requestTraffic(),
              (TransactionLog{request(2, needs(2)), request(1, needs(1)), request(0, needs(0))}));
    EXPECT_EQ(sim->net.irm().bandwidthAvailable(), needs(2) + 10);
    EXPECT_FALSE(channelFree(3));
    EXPECT_FALSE(channelFree(4));
    EXPECT_FALSE(channelFree(5));
    EXPECT_EQ(device().txControl(), 0);
}

// A start that gave everything back left nothing transmitting: the next start, once the device answers, starts
// the firmware rather than answering that it runs already.
TEST_F(HB7StartStopTest, AStartAfterAFailedOneTransmits) {
    startTransmitters(1);
    sim->net.faults().add(FaultRule::busy().at(tarnRegister(kTxControl)).onKind(TxKind::WriteBlock).always());
    EXPECT_NE(transporter->Start(false), noErr);
    EXPECT_EQ(sim->net.irm().bandwidthAvailable(), kAllBandwidth);
    sim->net.faults().clear();
    EXPECT_EQ(transporter->Start(false), noErr);
    EXPECT_EQ(device().txControl() & 0x01, 1);
    EXPECT_EQ(sim->net.irm().bandwidthAvailable(), kAllBandwidth - needs(0) - needs(1));
}

// A start cut short among its requests (the device stops answering, or a bus reset makes it wait for a new claim)
// before its withdrawal of the requests it wrote gets through: the firmware was never told to transmit, so the next
// start, once the device answers, starts it rather than answering that it runs already.
TEST_F(HB7StartStopTest, AStartCutShortAmongItsRequestsLeavesTheNextStartToTransmit) {
    startTransmitters(1);
    // The request of the LQ6 transmitter (id 1) goes through; the HB7's (id 0) and the withdrawal of id 1 do not.
    sim->net.faults().add(
        FaultRule::timeout().at(tarnRegister(kFirstRequest)).onKind(TxKind::WriteBlock).always());
    sim->net.faults().add(
        FaultRule::timeout().at(tarnRegister(kFirstRequest + 4)).onKind(TxKind::WriteBlock).after(1).always());
    EXPECT_NE(transporter->Start(false), noErr);
    EXPECT_EQ(device().txControl(), 0);
    EXPECT_EQ(sim->net.irm().bandwidthAvailable(), kAllBandwidth);
    bool running = true;
    ASSERT_EQ(transporter->IsRunning(false, &running, true), noErr);
    EXPECT_FALSE(running);

    sim->net.faults().clear();
    EXPECT_EQ(transporter->Start(false), noErr);
    EXPECT_EQ(device().txControl() & 0x01, 1);
    EXPECT_EQ(sim->net.irm().bandwidthAvailable(), kAllBandwidth - needs(0) - needs(1));
}

// The firmware transmits, the start cannot confirm it and cannot tell it to stop either: the transmitter counts
// as running and keeps its requests and bandwidth, so that the next stop tells the firmware to stop and gives the
// bandwidth back, once.
TEST_F(HB7StartStopTest, AFirmwareThatCannotBeToldToStopAfterAFailedStartIsStoppedByTheNextStop) {
    startTransmitters(1);
    // The start's write of TX control goes through; the read that confirms it and the write that takes it back
    // get no answer.
    sim->net.faults().add(FaultRule::timeout().at(tarnRegister(kTxControl)).after(1).repeat(2));
    EXPECT_NE(transporter->Start(false), noErr);
    EXPECT_EQ(device().txControl() & 0x01, 1);
    EXPECT_EQ(sim->net.irm().bandwidthAvailable(), kAllBandwidth - needs(0) - needs(1));
    bool running = false;
    ASSERT_EQ(transporter->IsRunning(false, &running, true), noErr);
    EXPECT_TRUE(running);

    sim->net.faults().clear();
    EXPECT_EQ(transporter->Stop(false), noErr);
    EXPECT_EQ(device().txControl() & 0x01, 0);
    EXPECT_EQ(device().bandwidthRequest(0), 0);
    EXPECT_EQ(device().bandwidthRequest(1), 0);
    EXPECT_EQ(sim->net.irm().bandwidthAvailable(), kAllBandwidth);
    sim->net.irm().takeBandwidth(100);  // another node's allocation stays
    EXPECT_EQ(transporter->Stop(false), noErr);
    EXPECT_EQ(sim->net.irm().bandwidthAvailable(), kAllBandwidth - 100);
}

TEST_F(HB7StartStopTest, TwoLQ6ChipsWithTheStoredTableFailBeforeAnyAllocation) {
    startTransmitters(2);
    EXPECT_EQ(transporter->Start(false), memFullErr);
    EXPECT_EQ(sim->net.irm().bandwidthAvailable(), kAllBandwidth);
    EXPECT_EQ(device().txControl(), 0);
}

TEST_F(HB7StartStopTest, AFirmwareThatNeverTransmitsIsToldToStopAndAskedForNothing) {
    startTransmitters(1);
    device().holdTxControl(true);
    clearAllLogs();
    EXPECT_EQ(transporter->Start(false), -18);
    device().holdTxControl(false);
    EXPECT_EQ(requestTraffic(), (TransactionLog{request(1, needs(1)), request(0, needs(0)), txControl(1), txControl(0),
                                                request(0, 0), request(1, 0)}));
    EXPECT_EQ(sim->net.irm().bandwidthAvailable(), kAllBandwidth);
    EXPECT_FALSE(channelFree(3));
    EXPECT_FALSE(channelFree(4));
    // Nothing is held, so a stop gives nothing back.
    bool running = true;
    ASSERT_EQ(transporter->IsRunning(false, &running, true), noErr);
    EXPECT_FALSE(running);
}

TEST_F(HB7StartStopTest, AStreamWithoutSequencesTakesBackTheHigherRequests) {
    startTransmitters(1);
    transporter->SetNumSequences(false, 0, 1, 0, false);
    EXPECT_EQ(transporter->Start(false), static_cast<OSStatus>(kIOReturnNoBandwidth));
    EXPECT_EQ(device().bandwidthRequest(1), 0);
    EXPECT_EQ(sim->net.irm().bandwidthAvailable(), kAllBandwidth);
    bool running = true;
    ASSERT_EQ(transporter->IsRunning(false, &running, true), noErr);
    EXPECT_FALSE(running);
}

// A bus reset anywhere between the requests and TX control, or a firmware that never reports transmitting, ends
// the start with an error and nothing allocated at the resource manager. (After a reset the device answers this
// computer again only once it is claimed anew.)
TEST_F(HB7StartStopTest, ABusResetOrAFirmwareThatNeverTransmitsLeavesNothingAllocated) {
    const struct {
        const char* name;
        std::function<void()> fault;
        bool firmwareToldToStop;  // the device still answers this computer, which stops it
    } cases[] = {
        {"reset before the first allocation",
         [this] {
             sim->net.faults().add(FaultRule::resetBefore().at(kBandwidthAvailableOffset).onKind(TxKind::Lock32));
         },
         false},
        {"reset before the second allocation",
         [this] {
             sim->net.faults().add(
                 FaultRule::resetBefore().at(kBandwidthAvailableOffset).onKind(TxKind::Lock32).after(1));
         },
         false},
        {"reset before TX control",
         [this] { sim->net.faults().add(FaultRule::resetBefore().at(tarnRegister(kTxControl))); }, false},
        {"firmware never transmits", [this] { device().holdTxControl(true); }, false},
        // The firmware transmits, but the init table that records it cannot be written: the start reports the
        // failure, so it must hold nothing either.
        {"init table refused after the start",
         [this] {
             // A clean start's rewrites, on a device of its own: the last one, after the firmware transmits, fails.
             transporter->initTableRewrites = 0;
             ASSERT_EQ(transporter->Start(false), noErr);
             const int rewrites = transporter->initTableRewrites;
             startTransmitters(1);
             transporter->initTableRewritesLeft = rewrites - 1;
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startTransmitters(1);
        c.fault();
        const UInt32 generationBefore = sim->net.bus().generation();
        EXPECT_NE(transporter->Start(false), noErr);
        EXPECT_EQ(sim->net.irm().bandwidthAvailable(), kAllBandwidth);
        // The channels are the enabler's, which gives them back itself (a reset has freed them already).
        if (sim->net.bus().generation() == generationBefore) {
            EXPECT_FALSE(channelFree(3));
            EXPECT_FALSE(channelFree(4));
        }
        if (c.firmwareToldToStop) {
            EXPECT_EQ(device().txControl() & 0x01, 0);
        }
        sim->net.faults().clear();
    }
}

// The firmware transmits, but the stop's read of TX control answers "stopped": the firmware is told to stop all
// the same and the bandwidth the start took goes back, so the next start takes it once.
TEST_F(HB7StartStopTest, AStopWhoseTxControlReadsStoppedStillStopsTheFirmwareAndGivesBackItsBandwidth) {
    startTransmitters(1);
    ASSERT_EQ(transporter->Start(false), noErr);
    sim->net.faults().add(FaultRule::lie(0).at(tarnRegister(kTxControl)).always());
    EXPECT_EQ(transporter->Stop(false), noErr);
    sim->net.faults().clear();
    EXPECT_EQ(device().txControl() & 0x01, 0);
    EXPECT_EQ(sim->net.irm().bandwidthAvailable(), kAllBandwidth);

    EXPECT_EQ(transporter->Start(false), noErr);
    EXPECT_EQ(device().txControl() & 0x01, 1);
    EXPECT_EQ(sim->net.irm().bandwidthAvailable(), kAllBandwidth - needs(0) - needs(1));
}

// A bus reset gives every allocation back while the firmware goes on transmitting. Once the node is claimed in the
// new generation, the enabler has the start's bandwidth taken again, which stops the firmware when the resource
// manager has no more; a stop gives back what was taken again, never what the start took in the old generation,
// so another client's bandwidth taken since stays taken.
TEST_F(HB7StartStopTest, AfterABusResetTheBandwidthIsTakenAgainAndAStopGivesBackOnlyThat) {
    const UInt32 needed = needs(0) + needs(1);
    const struct {
        const char* name;
        UInt32 takenByAnother;
        bool transmitsAfterTheClaim;
    } cases[] = {
        {"room for it", 100, true},
        {"no room for it", kAllBandwidth - needed + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startTransmitters(1);
        ASSERT_EQ(transporter->Start(false), noErr);
        sim->net.resetBus();
        sim->net.irm().takeBandwidth(c.takenByAnother);  // another client, in the new generation
        ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        EXPECT_EQ(transporter->TakeOutputBandwidthAgain(),
                  c.transmitsAfterTheClaim ? OSStatus{noErr} : OSStatus{kIOReturnNoBandwidth});
        EXPECT_EQ(device().txControl() & 0x01, c.transmitsAfterTheClaim ? 1 : 0);
        EXPECT_EQ(sim->net.irm().bandwidthAvailable(),
                  kAllBandwidth - c.takenByAnother - (c.transmitsAfterTheClaim ? needed : 0));
        EXPECT_EQ(transporter->Stop(false), noErr);
        EXPECT_EQ(device().txControl() & 0x01, 0);
        EXPECT_EQ(sim->net.irm().bandwidthAvailable(), kAllBandwidth - c.takenByAnother);
    }
}

// This transporter started the transmitters once and stopped them; another program started them since and ended,
// leaving them transmitting. Claimed again, the transporter finds them transmitting, and its stop gives back what
// the requests record: the bandwidth its own start took went back with its own stop.
TEST_F(HB7StartStopTest, AStopOfTransmittersAnotherProgramStartedSinceGivesBackWhatTheirRequestsRecord) {
    startTransmitters(1);
    ASSERT_EQ(transporter->Start(false), noErr);
    ASSERT_EQ(transporter->Stop(false), noErr);
    {
        HB7TestTransporter other(sim->bus(), sim->node(1), &subject);
        ASSERT_EQ(other.SetEnablerAddress(), noErr);
        ASSERT_EQ(other.Start(false), noErr);
    }
    ASSERT_EQ(sim->net.irm().bandwidthAvailable(), kAllBandwidth - needs(0) - needs(1));
    ASSERT_EQ(transporter->ClearEnablerAddress(), noErr);
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    EXPECT_EQ(transporter->Stop(false), noErr);
    EXPECT_EQ(device().txControl() & 0x01, 0);
    EXPECT_EQ(sim->net.irm().bandwidthAvailable(), kAllBandwidth);
}
