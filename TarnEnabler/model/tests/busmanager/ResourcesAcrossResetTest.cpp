// Streams of every device family and of the computer running across bus resets beside another bus client. IEEE
// 1394 puts the isochronous resource manager's registers back to their initial values at every reset, and each
// holder takes again what its streams use: after the bus manager has handled a reset, the registers show taken
// exactly what the devices' registers say they run, what the computer's stream device runs, and what the other
// client holds; every input hears what it was connected to and nothing else. A stream whose channel the other
// client wins in the second a reset gives moves to another, and every input that hears it moves with it; a stream
// that finds no room any more stops, and the trace names its device and why; a reset in the middle of taking the
// streams' resources again costs no stream. Whatever resets came between, a disconnection gives back only what is
// held now, never the other client's.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "BusChanges.h"
#include "DeviceFamilies.h"
#include "ETarnException.h"
#include "StreamsAcrossResets.h"

using namespace fwsim;

namespace tarn_test {
namespace {

// Another bus client holds two channels and some bandwidth from the start and after every reset.
const OtherClient kOther{{60, 61}, 300};

// The resource manager's registers, BANDWIDTH_AVAILABLE to CHANNELS_AVAILABLE_LO.
constexpr UInt64 kResourcesBegin = kBandwidthAvailableOffset;
constexpr UInt64 kResourcesEnd = kChannelsAvailableLoOffset + 4;

bool isResourceLock(const LoggedTransaction& t) {
    return t.kind == TxKind::Lock32 && t.offset >= kResourcesBegin && t.offset < kResourcesEnd;
}

class ResourcesAcrossReset : public StreamsAcrossResets, public testing::WithParamInterface<TwoOfAFamily> {
protected:
    // Two devices of the family in a ring with the computer: the first sends to the second, the second to the
    // computer, the computer to the first.
    void startRing() {
        start(GetParam().network());
        net().irm().setPreallocated({kOther.channels.begin(), kOther.channels.end()}, kOther.units);
        CTarnTransporter* first = device(kGuidA);
        CTarnTransporter* second = device(kGuidB);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        ASSERT_TRUE(connectDevices(plug(first, kOut, kPlugTypeAudio), plug(second, kIn, kPlugTypeAudio)));
        ASSERT_NE(toComputer(second), nullptr);
        ASSERT_NE(fromComputer(first), nullptr);
        computer().start(kOut);
        computer().start(kIn);
        ASSERT_EQ(takenOnTheBus(net()), whatRuns(net(), kOther)) << "before any reset";
        m_streams = sentOnTheBus(net()).size();
        ASSERT_GE(m_streams, 3u);
        m_ring = heard();
        ASSERT_EQ(m_ring, std::set<HeardLink>(m_connected.begin(), m_connected.end())) << "before any reset";
    }
    // The channel each stream of the ring sends on: the first device's, the second's, the computer's.
    UInt8 channelOf(UInt64 sender) {
        if (sender == net().computer().guid()) {
            for (const auto& [handle, stream] : net().streamDevice().isochStreams())
                if (!stream.input) return static_cast<UInt8>(stream.channel);
        }
        return sentBy(sender).at(0).channel;
    }
    // The bus manager hears of a reset (and of any a fault made while it handled it) and handles it; the trace it
    // wrote.
    std::string handled() {
        testing::internal::CaptureStdout();
        pump();
        pump();
        return testing::internal::GetCapturedStdout();
    }
    std::string resetHandled() {
        net().resetBus();
        return handled();
    }
    // The resource manager's locks a reset's handling makes, with the ring running.
    UInt32 locksOfAHandling() {
        Node& manager = net().node(net().bus().resourceManagerId().value());
        manager.clearLog();
        resetHandled();
        UInt32 locks = 0;
        for (const LoggedTransaction& t : manager.log()) locks += isResourceLock(t) ? 1u : 0u;
        return locks;
    }
    // The ring runs on as it ran: every stream sends, every input hears what it heard, the registers hold what
    // runs and what the other client holds.
    void expectTheRingRunsOn(const std::string& trace, const OtherClient& other) {
        EXPECT_EQ(trace.find(kNotStartedAgain), std::string::npos) << trace;
        EXPECT_EQ(sentOnTheBus(net()).size(), m_streams);
        EXPECT_EQ(heard(), m_ring);
        EXPECT_EQ(linksAmiss(trace), std::vector<std::string>{});
        EXPECT_EQ(takenOnTheBus(net()), whatRuns(net(), other));
    }

    std::set<HeardLink> m_ring;
    std::size_t m_streams = 0;
};

TEST_P(ResourcesAcrossReset, EveryStreamHoldsWhatItRunsAgainAfterEachReset) {
    ASSERT_NO_FATAL_FAILURE(startRing());
    const BusTaken running = whatRuns(net(), kOther);
    const std::vector<Transmission> sent = sentOnTheBus(net());
    for (int resets = 1; resets <= 3; ++resets) {
        SCOPED_TRACE(testing::Message() << "after reset " << resets);
        const std::string trace = resetHandled();
        EXPECT_EQ(sentOnTheBus(net()), sent) << "every stream runs on";
        EXPECT_EQ(heard(), m_ring);
        EXPECT_EQ(whatRuns(net(), kOther), running);
        EXPECT_EQ(takenOnTheBus(net()), running);
    }
}

// The disconnections after the resets give back what was taken again, and nothing more: the other client's units
// and channels stay taken.
TEST_P(ResourcesAcrossReset, ADisconnectionAfterResetsGivesBackOnlyWhatIsHeldNow) {
    ASSERT_NO_FATAL_FAILURE(startRing());
    resetHandled();
    resetHandled();

    disconnectEverything();

    EXPECT_TRUE(sentOnTheBus(net()).empty());
    EXPECT_TRUE(heard().empty());
    EXPECT_EQ(takenOnTheBus(net()), whatRuns(net(), kOther));
    EXPECT_EQ(takenOnTheBus(net()), (BusTaken{kOther.units, kOther.channels}));
}

// In the second a reset gives, the other client wins the channel one stream of the ring sends on: that stream moves
// to another channel that no connection of the network is on, and every input that heard it (a device's, the
// computer's) listens there from then on. No stream stops, no input hears another device, and the registers hold
// what runs and the other client's channel; a later reset, which gives the channel back, changes nothing.
TEST_P(ResourcesAcrossReset, AStreamWhoseChannelAnotherClientWinsAtAResetMovesWithEveryInputThatHearsIt) {
    ASSERT_NO_FATAL_FAILURE(startRing());
    const struct {
        const char* stream;
        UInt64 sender;
    } kCases[] = {{"the first device's output", kGuidA},
                  {"the second device's output, which the computer hears", kGuidB},
                  {"the computer's output", net().computer().guid()}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.stream);
        const UInt8 won = channelOf(c.sender);
        net().irm().takeAtNextReset({won}, 0);
        OtherClient other = kOther;
        other.channels.insert(won);

        const std::string trace = resetHandled();

        expectTheRingRunsOn(trace, other);
        for (const Transmission& stream : sentOnTheBus(net())) EXPECT_NE(stream.channel, won);
        expectTheRingRunsOn(resetHandled(), kOther);
    }
}

// Right after a reset, before this computer hears of it, the other client takes all but a few units: the
// family's devices cannot have their bandwidth back and stop, the trace naming each and why (1005: no room), and
// the registers show taken what still runs and the other client's; no input hears another device, and the
// disconnection afterwards frees none of it.
TEST_P(ResourcesAcrossReset, AStreamTheBusHasNoRoomForAfterAResetStopsAndIsNamed) {
    ASSERT_NO_FATAL_FAILURE(startRing());
    constexpr UInt32 kLeftFree = 10;
    net().resetBus();
    const UInt32 taken = net().irm().bandwidthAvailable() - kLeftFree;
    net().irm().takeBandwidth(taken);
    const OtherClient other{kOther.channels, kOther.units + taken};
    const std::string trace = handled();

    EXPECT_TRUE(sentOnTheBus(net()).empty());
    EXPECT_EQ(takenOnTheBus(net()), whatRuns(net(), other));
    const std::string name = device(kGuidA)->getNameString(VelmorTarn::kNameStringModel);
    EXPECT_NE(trace.find("CTarnBusManager::updateDeviceMap() '" + name + "' " + kNotStartedAgain + ": 1005\n"),
              std::string::npos)
        << trace;
    EXPECT_EQ(linksAmiss(trace), std::vector<std::string>{});
    // The programs learn it as well: the computer's streams and both devices stopped for want of room, until a
    // program takes them down.
    std::vector<std::pair<VelmorTarn::ITarnDevice*, ETarnCode>> told;
    for (const VelmorTarn::StoppedAtBusChange& stopped : VelmorTarn::stoppedStillConnected({&busManager()}).stopped)
        told.emplace_back(stopped.device, stopped.why);
    const ETarnCode noRoom = VelmorTarn::failureCode<VelmorTarn::ETarnDeviceNoResources>();
    EXPECT_EQ(told, (std::vector<std::pair<VelmorTarn::ITarnDevice*, ETarnCode>>{
                        {&computer(), noRoom}, {device(kGuidA), noRoom}, {device(kGuidB), noRoom}}));
    disconnectEverything();
    EXPECT_TRUE(VelmorTarn::stoppedStillConnected({&busManager()}).stopped.empty());
    EXPECT_EQ(takenOnTheBus(net()), (BusTaken{other.units, other.channels}));
}

// A bus reset before each of the resource manager's locks that taking the ring's resources again makes (a cable
// plugged in while the computer and the devices take their channels and bandwidth again): the taking starts again
// in the new generation, and once that reset is handled too, every stream runs and is heard as before, no stream
// is said not to have started again, and the registers hold exactly what runs.
TEST_P(ResourcesAcrossReset, AResetDuringTheReReservationCostsNoStream) {
    ASSERT_NO_FATAL_FAILURE(startRing());
    const UInt32 locks = locksOfAHandling();
    ASSERT_GE(locks, 3u);
    const UInt64 manager = net().node(net().bus().resourceManagerId().value()).guid();
    for (UInt32 lock = 0; lock < locks; ++lock) {
        SCOPED_TRACE(testing::Message() << "a reset before lock " << lock << " of " << locks);
        const std::size_t rule = net().faults().add(FaultRule::resetBefore()
                                                        .onNode(manager)
                                                        .within(kResourcesBegin, kResourcesEnd)
                                                        .onKind(TxKind::Lock32)
                                                        .after(lock));
        const std::string trace = resetHandled();
        EXPECT_EQ(net().faults().remaining(rule), 0u);
        net().faults().clear();
        expectTheRingRunsOn(trace, kOther);
    }
}

// The reset in the middle of the re-reservation is one in whose second the other client wins a stream's channel:
// taken again in the new generation, the stream moves, and its listeners with it.
TEST_P(ResourcesAcrossReset, AChannelWonAtAResetDuringTheReReservationMovesItsStreamWithItsListeners) {
    ASSERT_NO_FATAL_FAILURE(startRing());
    const UInt32 locks = locksOfAHandling();
    const UInt64 manager = net().node(net().bus().resourceManagerId().value()).guid();
    for (UInt64 sender : {kGuidA, kGuidB, net().computer().guid()}) {
        for (UInt32 lock : {0u, locks / 2, locks - 1}) {
            SCOPED_TRACE(testing::Message() << "the channel of " << std::hex << sender << std::dec
                                            << " won at a reset before lock " << lock);
            const UInt8 won = channelOf(sender);
            const std::size_t rule =
                net().faults().add(FaultRule::resetBefore()
                                       .onNode(manager)
                                       .within(kResourcesBegin, kResourcesEnd)
                                       .onKind(TxKind::Lock32)
                                       .after(lock)
                                       .onlyWhile([this, won] {
                                           net().irm().takeAtNextReset({won}, 0);
                                           return true;
                                       }));
            const std::string trace = resetHandled();
            EXPECT_EQ(net().faults().remaining(rule), 0u);
            net().faults().clear();
            OtherClient other = kOther;
            other.channels.insert(won);
            expectTheRingRunsOn(trace, other);
            // The other client lets go of it at the next reset.
            expectTheRingRunsOn(resetHandled(), kOther);
        }
    }
}

// A device that left the bus while it sent and comes back still sending, after the resets have given back what its
// stream held: its output, which no connection uses any more, is stopped, and gives back nothing (the units its
// registers record were freed by the resets, the channel it sends on is the other client's by then).
TEST_P(ResourcesAcrossReset, ADeviceThatComesBackSendingGivesBackNothingTheResetsFreed) {
    ASSERT_NO_FATAL_FAILURE(startRing());
    const std::vector<Transmission> sent = sentBy(kGuidB);
    ASSERT_FALSE(sent.empty());
    net().bus().setPresent(kGuidB, false);
    resetHandled();
    forgetConnectionsOf(kGuidB);
    net().bus().setPresent(kGuidB, true);
    net().resetBus();
    OtherClient other = kOther;
    other.channels.insert(sent.front().channel);
    net().irm().takeChannel(sent.front().channel);
    const std::string trace = handled();

    ASSERT_NE(device(kGuidB), nullptr);
    EXPECT_TRUE(sentBy(kGuidB).empty());
    EXPECT_EQ(takenOnTheBus(net()), whatRuns(net(), other));
    EXPECT_EQ(linksAmiss(trace), std::vector<std::string>{});
}

// A stop of the first device's output (as a load's disconnection stops every device) that it answers only in part:
// it stops answering after the stop's first transaction, which may leave the output half stopped while its
// transporter still says it runs. Once the device answers again and the bus resets, the bus manager starts the
// output, which its connection still uses, whole again: every stream sends as before and holds what it runs.
TEST_P(ResourcesAcrossReset, AnOutputWhoseStopWentUnansweredRunsWholeAfterTheNextReset) {
    ASSERT_NO_FATAL_FAILURE(startRing());
    const std::vector<Transmission> sent = sentOnTheBus(net());
    const BusTaken running = whatRuns(net(), kOther);
    net().faults().add(FaultRule::timeout().onNode(kGuidA).after(1).always());
    EXPECT_ANY_THROW(device(kGuidA)->stop(false));
    net().faults().clear();

    resetHandled();

    EXPECT_EQ(sentOnTheBus(net()), sent);
    EXPECT_EQ(heard(), m_ring);
    EXPECT_EQ(takenOnTheBus(net()), running);
}

INSTANTIATE_TEST_SUITE_P(EachFamily, ResourcesAcrossReset, testing::ValuesIn(twoOfEachFamily()),
                         [](const auto& param) { return testNameOf(param.param.family); });

}  // namespace
}  // namespace tarn_test
