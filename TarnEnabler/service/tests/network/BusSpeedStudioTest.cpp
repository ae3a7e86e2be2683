// The bus speed on a studio with an S200 node: every ZK16 card that streams does so at S200 and holds the bandwidth
// its streams need at S200, whatever speed it came up with, after a connection or a restore. What the cards'
// transmitters are set to and what the resource manager holds are read off the simulated devices.
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

#include "ServiceNetworkFixture.h"

using namespace fwsim;

namespace tarn_test {
namespace {

constexpr UInt64 kCardA = 0x4C7E15000C120001ull;
constexpr UInt64 kCardB = 0x4C7E15000C120002ull;
constexpr UInt64 kSlowNode = 0x4C7E150000000003ull;

// The cards' transmitters: the HB7's (stream 0, its MIDI port) and the LQ6's (stream 1, audio), each with the speed
// code in bits 4-5 of its speed register.
constexpr UInt32 kHB7TxSpeed = 22;
constexpr UInt32 kLQ6TxSpeed = 50;
constexpr UInt8 kSpeedField = 0x30;
constexpr UInt8 kSpeedCodeS200 = 0x10;
// What a ZK16 card's streams need at 48000 Hz (IEEE 1394 allocation units): its overhead of 135 units, then per
// quadlet 8 units at S200; a packet holds 5 quadlets of headers and up to 8 data blocks, of its one MIDI sequence
// on stream 0 and of its 16 audio channels on stream 1.
constexpr UInt32 kUnitsPerQuadletAtS200 = 8;
constexpr UInt32 streamNeedAtS200(UInt32 sequences) { return 135 + (sequences * 8 + 5) * kUnitsPerQuadletAtS200; }
constexpr UInt32 kCardNeedsAtS200[2] = {streamNeedAtS200(1), streamNeedAtS200(16)};
constexpr UInt32 kCardNeedAtS200 = kCardNeedsAtS200[0] + kCardNeedsAtS200[1];
// Allocation units per quadlet of a packet at each speed: the time a quadlet takes on the bus.
constexpr UInt32 unitsPerQuadlet(UInt32 megabits) { return 1600 / megabits; }

HB7Device card(UInt64 guid) {
    HB7Device zk16 = HB7Device::zk16();
    zk16.guid = guid;
    return zk16;
}

class BusSpeedStudio : public ServiceNetworkFixture {
protected:
    // Both cards and the S200 test node, the computer first; with `bJoinsLater` card B is not on the bus yet.
    void startStudio(bool bJoinsLater) {
        startWithoutBusManager(
            SimNetwork::withComputerAnd(card(kCardA), card(kCardB), TestNode{.guid = kSlowNode, .speed = Speed::S200}));
        if (bJoinsLater) setPresent(kCardB, false);
        enumerate();
    }
    void setPresent(UInt64 guid, bool present) {
        {
            std::lock_guard lock(net().bus().mutex());
            net().bus().setPresent(guid, present);
        }
        net().resetBus();
        pump();
    }
    // The card's output feeding one of the S200 node's inputs: the bus runs at S200 from then on.
    void feedSlowNode(UInt64 guid, std::size_t input) {
        ASSERT_NE(device(guid), nullptr);
        plug(device(guid), kOut, kPlugTypeAudio)->connect(plug(device(kSlowNode), kIn, kPlugTypeAudio, input), false);
    }
    // The studio a restore brings back: card A feeding the S200 node its audio and its word clock.
    std::string savedStudio() {
        feedSlowNode(kCardA, 0);
        plug(device(kCardA), kOut, kPlugTypeWordClock)
            ->connect(plug(device(kSlowNode), kIn, kPlugTypeWordClock), false);
        return configuration();
    }
    // The cards (by physical id) stream at S200 with the bandwidth their streams need there, and the resource
    // manager holds that much beside what others hold.
    void expectStreamingAtS200(const std::vector<UInt8>& cards, UInt32 heldByOthers = 0) {
        UInt32 held = heldByOthers;
        for (UInt8 id : cards) {
            SCOPED_TRACE("card at physical id " + std::to_string(id));
            HB7DeviceModel& model = net().hb7(id);
            EXPECT_EQ(model.hb7Register(kHB7TxSpeed) & kSpeedField, kSpeedCodeS200);
            EXPECT_EQ(model.lq6Register(0, kLQ6TxSpeed) & kSpeedField, kSpeedCodeS200);
            EXPECT_EQ(model.bandwidthRequest(0), kCardNeedsAtS200[0]);
            EXPECT_EQ(model.bandwidthRequest(1), kCardNeedsAtS200[1]);
            held += std::accumulate(std::begin(kCardNeedsAtS200), std::end(kCardNeedsAtS200), 0u);
        }
        EXPECT_EQ(net().irm().bandwidthAvailable(), IsochResourceManager::kInitialBandwidth - held);
    }
    // The computer sends to card A's first input and runs its streams, as the menu application does once it has
    // joined a device: its output runs at the bus's speed then, S400.
    void computerSendsToCardA() {
        connectFromComputer(plug(device(kCardA), kIn, kPlugTypeAudio), "To A");
        computer()->stop(kOut);
        computer()->start(kOut);
    }
    // What the computer's output streams need at that speed, from what the stream device sends: 8 data blocks of
    // their sequences and 5 quadlets of headers a packet, beside the computer's overhead of 135 units.
    UInt32 computerNeedAt(UInt32 megabits) {
        UInt32 units = 0;
        for (const auto& [handle, stream] : net().streamDevice().isochStreams()) {
            if (stream.input) continue;
            units += 135 + ((stream.audioCount + stream.midiCount) * 8 + 5) * unitsPerQuadlet(megabits);
        }
        return units;
    }
    UInt32 computerSendsAt() {
        for (const auto& [handle, stream] : net().streamDevice().isochStreams())
            if (!stream.input) return 100u << stream.speed;
        return 0;
    }
    UInt8 cardSpeedCode(UInt8 physicalId) { return net().hb7(physicalId).hb7Register(kHB7TxSpeed) & kSpeedField; }
};

// A card that joins a bus the S200 node has slowed streams at S200 as soon as it is connected: the speed did not
// change with its connection, so only what it was told when it joined sets it.
TEST_F(BusSpeedStudio, ACardThatJoinsAnS200BusStreamsAtS200) {
    startStudio(true);
    ASSERT_NO_FATAL_FAILURE(feedSlowNode(kCardA, 0));
    setPresent(kCardB, true);
    ASSERT_NO_FATAL_FAILURE(feedSlowNode(kCardB, 1));
    expectStreamingAtS200({1, 2});
}

// A card that came up at S100 (its streams would ask four times what they need at S400) is given the bus's speed
// before the restore starts it: on a bus where another client leaves too little for its streams at S100, the
// restore is not refused, and the card ends at S200.
TEST_F(BusSpeedStudio, ARestoreStartsACardThatCameUpAtS100AtTheBusSpeed) {
    startStudio(false);
    const std::string text = savedStudio();
    service().disconnectAll();
    // As a firmware that powers the transmitters up at S100 leaves them (the card's transporter goes by what it
    // last set), on a fresh service.
    restartService();
    startWithoutBusManager(
        SimNetwork::withComputerAnd(card(kCardA), card(kCardB), TestNode{.guid = kSlowNode, .speed = Speed::S200}));
    net().hb7(1).setHB7Register(kHB7TxSpeed, 0);
    net().hb7(1).setLQ6Register(0, kLQ6TxSpeed, 0);
    enumerate();
    constexpr UInt32 kOtherClient = 2600;  // leaves 2315 units: enough at S200 (1438), not at S100
    net().irm().takeBandwidth(kOtherClient);

    ASSERT_EQ(failureOf([&] { service().setConfiguration(text, false, false, true); }), 0);
    expectStreamingAtS200({1}, kOtherClient);
}

// The computer's output runs at S400 when card B's output to the S200 node slows the bus: what the computer holds is
// counted again at S200 at once, with the same packets, and given back when the S200 node is let go, not only at the
// computer's next stop and start.
TEST_F(BusSpeedStudio, TheComputersRunningOutputHoldsWhatItsStreamsNeedAtTheBusSpeed) {
    startStudio(false);
    computerSendsToCardA();
    ASSERT_EQ(computerSendsAt(), 400u);
    ASSERT_EQ(net().irm().bandwidthAvailable(), IsochResourceManager::kInitialBandwidth - computerNeedAt(400));

    ASSERT_NO_FATAL_FAILURE(feedSlowNode(kCardB, 0));
    EXPECT_EQ(computerSendsAt(), 200u);
    EXPECT_EQ(net().irm().bandwidthAvailable(),
              IsochResourceManager::kInitialBandwidth - computerNeedAt(200) - kCardNeedAtS200);

    plug(device(kCardB), kOut, kPlugTypeAudio)->disconnect(plug(device(kSlowNode), kIn, kPlugTypeAudio, 0), false);
    EXPECT_EQ(computerSendsAt(), 400u);
    EXPECT_EQ(net().irm().bandwidthAvailable(), IsochResourceManager::kInitialBandwidth - computerNeedAt(400));
}

// Where the bus has no more room for the computer's running output at S200, the connection that would slow the bus
// is refused for the bandwidth, and everything stays at S400 as it ran: the cards' transmitters, the computer's
// stream and what it holds. The S200 node's own stream into card A needs no bandwidth: only the computer's is short.
TEST_F(BusSpeedStudio, ASpeedTheComputersRunningOutputFindsNoRoomForIsRefusedWithTheConnection) {
    startStudio(false);
    computerSendsToCardA();
    const UInt32 extraAtS200 = computerNeedAt(200) - computerNeedAt(400);
    net().irm().takeBandwidth(net().irm().bandwidthAvailable() - (extraAtS200 - 1));
    const UInt8 before[2] = {cardSpeedCode(1), cardSpeedCode(2)};
    ASSERT_NE(before[0], kSpeedCodeS200);

    EXPECT_EQ(failureOf([&] {
                  plug(device(kSlowNode), kOut, kPlugTypeAudio)->connect(plug(device(kCardA), kIn, kPlugTypeAudio, 1),
                                                                         false);
              }),
              1005);

    EXPECT_EQ(busManager().getBusSpeed(), 400u);
    EXPECT_EQ(computerSendsAt(), 400u);
    EXPECT_EQ(net().irm().bandwidthAvailable(), extraAtS200 - 1);
    EXPECT_EQ(cardSpeedCode(1), before[0]);
    EXPECT_EQ(cardSpeedCode(2), before[1]);
}

}  // namespace
}  // namespace tarn_test
