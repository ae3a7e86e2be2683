// The generic transporter's streams on the simulated KSV device: the rate change that switches plug layouts,
// the input stream mapping, and output start and stop as the device's registers and the bus's isochronous
// resource manager see them.
#include <algorithm>
#include <vector>

#include "CCoreSpace.h"
#include "KsvLayoutFixture.h"
#include "MacErrors.h"
#include "TarnStatus.h"

using namespace fwsim;
using namespace fwsim::traffic;

namespace {

// The transporter with its core space in reach, as the rate operations use it.
class WithCore : public CGenericTransporter {
public:
    using CGenericTransporter::CGenericTransporter;
    using CGenericTransporter::CoreSpace;
};

constexpr UInt32 kAttribute = 0xE5A70000;
constexpr UInt32 kChannelValid = 0x8000;
constexpr UInt64 kBandwidthAvailable = 0xFFFFF0000220ull;
constexpr UInt32 kAllBandwidth = 4915;
// Layout 0's first output stream: four audio sequences and one MIDI sequence at 48 kHz and 400 Mbit/s.
constexpr UInt32 kStream0Units = 135 + (5 * 8 + 5) * 4;

TransactionLog only(const TransactionLog& log, std::initializer_list<UInt64> offsets, bool writes = true) {
    TransactionLog kept;
    std::copy_if(log.begin(), log.end(), std::back_inserter(kept), [&](const LoggedTransaction& t) {
        const bool write = t.kind == TxKind::WriteQuadlet || t.kind == TxKind::WriteBlock || t.kind == TxKind::Lock32;
        return (!writes || write) && std::find(offsets.begin(), offsets.end(), t.offset) != offsets.end();
    });
    return kept;
}

TransactionLog writesOf(const TransactionLog& log) {
    TransactionLog kept;
    std::copy_if(log.begin(), log.end(), std::back_inserter(kept), [](const LoggedTransaction& t) {
        return t.kind == TxKind::WriteQuadlet || t.kind == TxKind::WriteBlock || t.kind == TxKind::Lock32;
    });
    return kept;
}

class GenericStreams : public KsvTransporterFixture {
protected:
    void SetUp() override {
        start<WithCore>();
        ASSERT_EQ(t().SetEnablerAddress(), noErr);
        dev().clearLog();
    }
    CCoreSpace& core() { return *static_cast<WithCore&>(t()).CoreSpace(); }
    UInt32 bandwidth() { return sim().net.irm().bandwidthAvailable(); }
    // An input stream given its sequence settings, then its channel.
    OSStatus attachInput(UInt32 id, UInt32 type, UInt32 channel) {
        EXPECT_EQ(t().SetSequenceNumber(true, id, type, 0, 0), noErr);
        EXPECT_EQ(t().SetSubsequenceNumber(true, id, type, 0, 0, 0), noErr);
        return t().SetIsochChannel(true, id, channel);
    }
};

}  // namespace

TEST_F(GenericStreams, ARateOnlyLayout1RunsSwitchesTheLayoutRebuildsTheStreamsAndTheTableThenSetsTheRate) {
    UInt32 inputs = 0;
    EXPECT_EQ(t().GetMaxIsochChannels(true, &inputs), noErr);
    EXPECT_EQ(inputs, 5u);  // layout 0: four audio and one MIDI input

    EXPECT_EQ(core().SetSFC(false, 0, 96000, &t()), noErr);
    const TransactionLog writes = writesOf(dev().log());
    ASSERT_GE(writes.size(), 3u);
    EXPECT_EQ(writes.front(), writeQuadlet(ksv_at::nc(ksv::kCurrentPlugLayout), 1));
    // The bank's header now names layout 1, and the table closes after layout 1's entries.
    const UInt64 bank = ksv::configurationRegister(ksv::kShippedBankOffset);
    EXPECT_EQ(writes[1], writeBlock(bank, BytesOf({0, 0, 0, 0, 1})));
    EXPECT_NE(std::find(writes.begin(), writes.end(), writeBlock(bank + 76 + 156, BytesOf({0x80000000, 0}))),
              writes.end());
    // After the table the rate: the group's selection (the local source), then the source's rate (bit 4),
    // each followed by its init entry.
    const UInt64 selection = ksv::coreRegister(ksv::syncGroupRegister(ksv::kSyncGroupCurrentSel));
    const UInt64 sourceRate = ksv::coreRegister(ksv::syncSourceRegister(0, ksv::kSyncSrcSfc));
    const TransactionLog sync = only(writes, {selection, sourceRate});
    ASSERT_EQ(sync.size(), 2u);
    EXPECT_EQ(sync[0].offset, selection);
    EXPECT_EQ(sync[1].offset, sourceRate);
    EXPECT_GT(std::find(writes.begin(), writes.end(), sync[0]) - writes.begin(), 2);
    EXPECT_EQ(dev().quadlet(ksv::kSpaces[ksv::kCoreSpace].offset + ksv::syncSourceRegister(0, ksv::kSyncSrcSfc)),
              0x10u);
    EXPECT_EQ(core().GetCurrentPlugLayout(), 1u);
    EXPECT_EQ(t().GetMaxIsochChannels(true, &inputs), noErr);
    EXPECT_EQ(inputs, 3u);  // layout 1: two audio and one MIDI input
    UInt32 rate = 0;
    EXPECT_EQ(core().GetSFC(false, 0, &rate), noErr);
    EXPECT_EQ(rate, 96000u);

    // The rate in force writes nothing; one no layout supports gives -50 and writes nothing.
    dev().clearLog();
    EXPECT_EQ(core().SetSFC(false, 0, 96000, &t()), noErr);
    EXPECT_EQ(core().SetSFC(false, 0, 32000, &t()), paramErr);
    EXPECT_TRUE(writesOf(dev().log()).empty());
}

TEST_F(GenericStreams, AnInputChannelReusesThePortReceivingItElseTakesTheLowestFreeOne) {
    const UInt64 channelOf[] = {ksv_at::isp(2, ksv::kIspIsochChannel), ksv_at::isp(3, ksv::kIspIsochChannel),
                                ksv_at::isp(4, ksv::kIspIsochChannel), ksv_at::isp(5, ksv::kIspIsochChannel)};
    auto channelWrites = [&] {
        return only(dev().log(), {channelOf[0], channelOf[1], channelOf[2], channelOf[3]});
    };
    EXPECT_EQ(attachInput(0, 0, 5), noErr);
    EXPECT_EQ(channelWrites(), (TransactionLog{writeQuadlet(channelOf[0], kAttribute | kChannelValid | 5)}));
    // The same channel: the port already receiving it carries the second VTR too; its channel is not rewritten.
    dev().clearLog();
    EXPECT_EQ(attachInput(1, 0, 5), noErr);
    EXPECT_TRUE(channelWrites().empty());
    EXPECT_EQ(dev().quadlet(ksv::kSpaces[ksv::kCoreSpace].offset + ksv::vtrRegister(1, ksv::kVtrIspId)) & 0x7FFF, 2u);
    // New channels take the lowest free ports in turn.
    dev().clearLog();
    EXPECT_EQ(attachInput(2, 0, 6), noErr);
    EXPECT_EQ(attachInput(3, 0, 7), noErr);
    EXPECT_EQ(attachInput(4, 1, 8), noErr);
    EXPECT_EQ(channelWrites(), (TransactionLog{writeQuadlet(channelOf[1], kAttribute | kChannelValid | 6),
                                               writeQuadlet(channelOf[2], kAttribute | kChannelValid | 7),
                                               writeQuadlet(channelOf[3], kAttribute | kChannelValid | 8)}));
    // Every port busy: a new channel is refused, the stream keeps its channel and no port is written.
    dev().clearLog();
    EXPECT_EQ(t().SetIsochChannel(true, 1, 9), paramErr);
    EXPECT_TRUE(channelWrites().empty());
    UInt32 channel = 0;
    EXPECT_EQ(t().GetIsochChannel(true, 1, &channel), noErr);
    EXPECT_EQ(channel, 5u);
    EXPECT_EQ(t().SetIsochChannel(true, 1, 64), paramErr);
}

TEST_F(GenericStreams, StartTakesTheBandwidthOnceAndAChangedStreamTradesItsOldBandwidthForTheNew) {
    ASSERT_EQ(t().SetIsochChannel(false, 0, 3), noErr);
    dev().clearLog();
    EXPECT_EQ(t().Start(false), noErr);
    const UInt64 bw0 = ksv_at::isp(0, ksv::kIspBandwidth);
    const UInt64 start0 = ksv_at::isp(0, ksv::kIspStart);
    EXPECT_EQ(only(dev().log(), {kBandwidthAvailable, bw0, start0}),
              (TransactionLog{lock(kBandwidthAvailable, kAllBandwidth, kAllBandwidth - kStream0Units),
                              writeQuadlet(bw0, kStream0Units), writeQuadlet(start0, kAttribute | 1)}));
    EXPECT_EQ(bandwidth(), kAllBandwidth - kStream0Units);
    // Channels are the enabler's to allocate: the start takes none.
    EXPECT_EQ(sim().net.irm().channelsAvailableHi(), 0xFFFFFFFFu);

    // Again: every port runs with what it needs; nothing is written.
    dev().clearLog();
    EXPECT_EQ(t().Start(false), noErr);
    EXPECT_TRUE(writesOf(dev().log()).empty());
    EXPECT_EQ(bandwidth(), kAllBandwidth - kStream0Units);

    // The MIDI connection point moves to the second port (which has a channel): the first stream needs less.
    constexpr UInt32 kStream0Audio = 135 + (4 * 8 + 5) * 4;
    constexpr UInt32 kStream1Midi = 135 + (1 * 8 + 5) * 4;
    ASSERT_EQ(t().SetIsochChannel(false, 1, 4), noErr);  // stops and restarts the output streams
    core().GetVTRFromVTRSpace(9)->SetISPID(1);
    dev().clearLog();
    EXPECT_EQ(t().Start(false), noErr);
    const UInt64 bw1 = ksv_at::isp(1, ksv::kIspBandwidth);
    const UInt64 start1 = ksv_at::isp(1, ksv::kIspStart);
    EXPECT_EQ(only(dev().log(), {kBandwidthAvailable, bw0, start0, bw1, start1}),
              (TransactionLog{writeQuadlet(start0, kAttribute),
                              lock(kBandwidthAvailable, kAllBandwidth - kStream0Units, kAllBandwidth),
                              lock(kBandwidthAvailable, kAllBandwidth, kAllBandwidth - kStream0Audio),
                              writeQuadlet(bw0, kStream0Audio), writeQuadlet(start0, kAttribute | 1),
                              lock(kBandwidthAvailable, kAllBandwidth - kStream0Audio,
                                   kAllBandwidth - kStream0Audio - kStream1Midi),
                              writeQuadlet(bw1, kStream1Midi), writeQuadlet(start1, kAttribute | 1)}));
    EXPECT_EQ(bandwidth(), kAllBandwidth - kStream0Audio - kStream1Midi);

    // Stop gives back exactly what each port recorded and leaves 0 there.
    dev().clearLog();
    EXPECT_EQ(t().Stop(false), noErr);
    EXPECT_EQ(bandwidth(), kAllBandwidth);
    EXPECT_EQ(dev().quadlet(ksv::kSpaces[ksv::kCoreSpace].offset + ksv::ispRegister(0, ksv::kIspBandwidth)), 0u);
    EXPECT_EQ(dev().quadlet(ksv::kSpaces[ksv::kCoreSpace].offset + ksv::ispRegister(1, ksv::kIspBandwidth)), 0u);
    bool running = true;
    EXPECT_EQ(t().IsRunning(false, &running), noErr);
    EXPECT_FALSE(running);
    // Stopped streams: a second stop reads the ports and does nothing else.
    dev().clearLog();
    EXPECT_EQ(t().Stop(false), noErr);
    EXPECT_TRUE(writesOf(dev().log()).empty());
}

TEST_F(GenericStreams, AStreamOnTheSecondPortAloneStartsAndStops) {
    // Every output connection point on the second port: the first carries nothing and is counted out.
    for (UInt32 vtr = 5; vtr < 10; ++vtr) core().GetVTRFromVTRSpace(vtr)->SetISPID(1);
    UInt32 count = 0;
    EXPECT_EQ(t().GetMaxIsochChannels(false, &count), noErr);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(t().SetIsochChannel(false, 1, 4), noErr);
    EXPECT_EQ(t().Start(false), noErr);
    EXPECT_EQ(bandwidth(), kAllBandwidth - kStream0Units);
    EXPECT_EQ(dev().quadlet(ksv::kSpaces[ksv::kCoreSpace].offset + ksv::ispRegister(1, ksv::kIspRunning)), 1u);
    EXPECT_EQ(dev().quadlet(ksv::kSpaces[ksv::kCoreSpace].offset + ksv::ispRegister(0, ksv::kIspRunning)), 0u);
    EXPECT_EQ(t().Stop(false), noErr);
    EXPECT_EQ(bandwidth(), kAllBandwidth);
    EXPECT_EQ(dev().quadlet(ksv::kSpaces[ksv::kCoreSpace].offset + ksv::ispRegister(1, ksv::kIspRunning)), 0u);
}

TEST_F(GenericStreams, AStreamWithoutAChannelIsRefusedWithoutTakingBandwidth) {
    start<WithCore>(shippedWithoutChannels());
    ASSERT_EQ(t().SetEnablerAddress(), noErr);
    dev().clearLog();
    UInt32 channel = 0;
    // The device keeps no channel requests: the port's own channel is the only answer.
    EXPECT_EQ(t().GetTARNChannelRequest(0, &channel), kTarnBadState);
    EXPECT_EQ(t().Start(false), kTarnBadState);
    EXPECT_EQ(bandwidth(), kAllBandwidth);
    EXPECT_TRUE(only(dev().log(), {kBandwidthAvailable}).empty());
}

TEST_F(GenericStreams, APortThatRefusesToStartGives18AndItsBandwidthBack) {
    ASSERT_EQ(t().SetIsochChannel(false, 0, 3), noErr);
    dev().refuseStart(0);
    dev().clearLog();
    EXPECT_EQ(t().Start(false), kTarnBadState);
    EXPECT_EQ(only(dev().log(), {kBandwidthAvailable}),
              (TransactionLog{lock(kBandwidthAvailable, kAllBandwidth, kAllBandwidth - kStream0Units),
                              lock(kBandwidthAvailable, kAllBandwidth - kStream0Units, kAllBandwidth)}));
    EXPECT_EQ(bandwidth(), kAllBandwidth);
}

// A start that fails gives back the bandwidth it took and nothing else: the stream's channel is the enabler's,
// which took it at the resource manager and still lists the stream (a restart at another bus speed that finds no
// bandwidth, or a port that does not start).
TEST_F(GenericStreams, AFailedStartLeavesTheEnablersChannelTaken) {
    struct Case {
        const char* what;
        void (*arrange)(IsochResourceManager& irm, KsvModel& device);
        OSStatus status;
    };
    const Case cases[] = {
        {"no bandwidth", [](IsochResourceManager& irm, KsvModel&) { irm.takeBandwidth(kAllBandwidth - 100); },
         static_cast<OSStatus>(kIOReturnNoBandwidth)},
        {"a port that does not start", [](IsochResourceManager&, KsvModel& device) { device.refuseStart(0); },
         kTarnBadState},
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_EQ(t().SetIsochChannel(false, 0, 3), noErr);
        sim().net.irm().takeChannel(3);
        c.arrange(sim().net.irm(), dev());
        const UInt32 before = bandwidth();
        EXPECT_EQ(t().Start(false), c.status) << c.what;
        EXPECT_EQ(sim().net.irm().channelsAvailableHi(), ~(0x80000000u >> 3)) << c.what;
        EXPECT_EQ(bandwidth(), before) << c.what;
    }
}

TEST_F(GenericStreams, ABusResetDuringStartIsReportedAndLeavesNothingAllocated) {
    struct Case {
        const char* what;
        UInt64 at;  // the transaction a reset comes just before
    };
    const Case cases[] = {
        {"before the allocation", kBandwidthAvailable},
        {"after the allocation, before the port starts", ksv_at::isp(0, ksv::kIspStart)},
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_EQ(t().SetIsochChannel(false, 0, 3), noErr);
        sim().net.faults().add(FaultRule::resetBefore().at(c.at));
        EXPECT_EQ(t().Start(false), kIOFireWireBusReset) << c.what;
        SimulatedBus::pump();
        EXPECT_EQ(bandwidth(), kAllBandwidth) << c.what;
        EXPECT_EQ(sim().net.irm().channelsAvailableHi(), 0xFFFFFFFFu) << c.what;
        EXPECT_EQ(dev().quadlet(ksv::kSpaces[ksv::kCoreSpace].offset + ksv::ispRegister(0, ksv::kIspBandwidth)), 0u)
            << c.what;
    }
}

using GenericOutputPlaces = KsvTransporterFixture;

// Where a claimed device says its transmitting connection points send: each audio one at its own sequence of the
// first output stream, in order, and the MIDI ones behind the audio sequences, one port each, on every set of
// layouts the device offers and whichever layout it starts in.
TEST_F(GenericOutputPlaces, EveryOutputReportsItsOwnPlaceInTheStream) {
    struct Case {
        const char* what;
        KsvDevice device;
        std::vector<UInt32> audio;  // the sequence of each audio output
        UInt32 midiSequence;
        std::vector<UInt32> midi;  // the port of each MIDI output
    };
    const Case cases[] = {
        {"the studio at 48 kHz", KsvDevice{}, {0, 1, 2, 3}, 4, {0}},
        {"the studio starting at 96 kHz", KsvDevice{.currentPlugLayout = 1}, {0, 1}, 2, {0}},
        {"the MIDI interface", KsvDevice{.plugLayouts = 1}, {0, 1, 2, 3}, 4, {0, 1, 2, 3}},
    };
    constexpr UInt32 kAudio = 0;
    constexpr UInt32 kMidi = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startClaimed(c.device);
        std::vector<UInt32> audio;
        UInt32 count = 0;
        ASSERT_EQ(t().GetNumSequences(false, 0, kAudio, &count), noErr);
        for (UInt32 sequence = 0; sequence < count; ++sequence) {
            UInt32 number = 0xFFFFFFFF;
            EXPECT_EQ(t().GetSequenceNumber(false, 0, kAudio, sequence, &number), noErr);
            audio.push_back(number);
        }
        EXPECT_EQ(audio, c.audio);

        UInt32 midiSequence = 0xFFFFFFFF;
        EXPECT_EQ(t().GetSequenceNumber(false, 0, kMidi, 0, &midiSequence), noErr);
        EXPECT_EQ(midiSequence, c.midiSequence);
        std::vector<UInt32> midi;
        ASSERT_EQ(t().GetNumSubsequences(false, 0, kMidi, 0, &count), noErr);
        for (UInt32 port = 0; port < count; ++port) {
            UInt32 number = 0xFFFFFFFF;
            EXPECT_EQ(t().GetSubsequenceNumber(false, 0, kMidi, 0, port, &number), noErr);
            midi.push_back(number);
        }
        EXPECT_EQ(midi, c.midi);
    }
}
