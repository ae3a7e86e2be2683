// The computer's own device on a simulated bus: plugs made on demand for the streams it creates and removed
// with their last connection, its one clock input, what it refuses, and how it identifies itself.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "BusManagerFixture.h"
#include "MacErrors.h"
#include "TarnCarbonTesting.h"
#include "TarnStatus.h"

using namespace fwsim;

namespace tarn_test {
namespace {

constexpr UInt32 kNone = 0xFFFFFFFF;
constexpr UInt32 kAudioData = 0x40;

class ComputerDevice : public BusManagerFixture {
protected:
    void SetUp() override {
        TestTransporters::script(kAnyNode, [](CTestTransporter& t) { t.script().stream(false, 0).channel = 9; });
        start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidLow}, TestNode{.guid = kGuidHigh}));
    }
    // A new output audio plug of the computer on a stream of its choosing.
    VelmorTarn::ITarnPlug* newOutputAudioPlug(const std::string& name, UInt32 sequence = kNone) {
        const UInt32 id = computer().addDynamicPlug(kOut, kNone, kPlugTypeAudio, sequence, kNone, kAudioData, 48000,
                                                    kNone, "{" + name + "}", name);
        return computer().getPlug(id);
    }
    // The channels of the output streams the computer has made on the stream device.
    std::vector<UInt32> outputStreamChannels() {
        std::vector<UInt32> channels;
        for (const auto& [handle, stream] : net().streamDevice().isochStreams()) {
            if (!stream.input) channels.push_back(stream.channel);
        }
        return channels;
    }
    std::size_t outputStreams() { return outputStreamChannels().size(); }
};

TEST_F(ComputerDevice, IdentifyBeepsAsOftenAsAsked) {
    TarnSysBeepReset();
    EXPECT_EQ(computer().identify(3), noErr);
    EXPECT_EQ(TarnSysBeepCount(), 3u);
}

TEST_F(ComputerDevice, IsTheStreamingDriverMakesPlugsOnDemandAndStartsWithOnlyItsClockInput) {
    EXPECT_TRUE(computer().isStreamingDriver());
    EXPECT_TRUE(computer().canCreatePlugsOnDemand());
    EXPECT_EQ(computer().getNumPlugs(kIn, kPlugTypeWordClock), 1u);
    for (UInt32 type : {kPlugTypeAudio, kPlugTypeMIDI, kPlugTypeWordClock}) {
        EXPECT_EQ(computer().getNumPlugs(kOut, type), 0u);
    }
    EXPECT_EQ(computer().getNumPlugs(kIn, kPlugTypeAudio), 0u);
    // The computer's transporter has no unit-directory identity; the device keeps the preset.
    const TransporterModelID id = computer().getHALID();
    EXPECT_EQ(id.vendorID, 0xFFFFFFFFu);
    EXPECT_EQ(id.modelID, 0xFFFFFFFFu);
}

TEST_F(ComputerDevice, WhatDoesNotApplyToTheComputerFailsWith1013) {
    std::vector<UInt32> ids;
    EXPECT_EQ(failureOf([&] { computer().getStreamingDriverIsochIDs(ids); }), 1013);
    EXPECT_EQ(failureOf([&] { computer().restoreInitialSelChannels(); }), 1013);
}

TEST_F(ComputerDevice, ADynamicPlugOfAnUnknownTypeIsRefusedWith4098AndMakesNoStream) {
    const std::size_t calls = net().streamDevice().callLog().size();
    EXPECT_EQ(computer().addDynamicPlug(kOut, kNone, 2, kNone, kNone, kAudioData, 48000, kNone, "{x}", "x"),
              kTarnNoPlugContainer);
    EXPECT_EQ(net().streamDevice().callLog().size(), calls);
}

TEST_F(ComputerDevice, ADynamicPlugIsNamedAndCarriesItsStreamsChannel) {
    VelmorTarn::ITarnPlug* out = newOutputAudioPlug("To the desk");
    EXPECT_EQ(out->getNickName(), "To the desk");
    EXPECT_FALSE(out->isDestination());
    EXPECT_EQ(computer().getNumPlugs(kOut, kPlugTypeAudio), 1u);
    // The stream's channel was taken on the bus.
    const UInt32 channel = out->getIsochChannel();
    ASSERT_LE(channel, 63u);
    EXPECT_EQ(channelsAvailable() & channelBit(channel), 0u);
}

TEST_F(ComputerDevice, DeletingADynamicPlugNeedsTheDeviceOpen) {
    VelmorTarn::ITarnPlug* out = newOutputAudioPlug("Out");
    const UInt32 id = out->getPlugID();
    ASSERT_EQ(computer().close(), noErr);
    EXPECT_EQ(failureOf([&] { computer().deleteDynamicPlug(kOut, 0, kPlugTypeAudio, 0, id); }), 1010);
    ASSERT_EQ(computer().open(), noErr);
}

TEST_F(ComputerDevice, TheLastDisconnectionRemovesTheComputersPlugAndTheListenerStopsListening) {
    VelmorTarn::ITarnPlug* out = newOutputAudioPlug("To device");
    const UInt32 id = out->getPlugID();
    VelmorTarn::ITarnPlug* first = plug(device(kGuidLow), kIn, kPlugTypeAudio, 0);
    VelmorTarn::ITarnPlug* second = plug(device(kGuidHigh), kIn, kPlugTypeAudio, 0);
    out->connect(first, false);
    out->connect(second, false);
    EXPECT_TRUE(computer().isConnected());

    first->disconnect(out, false);
    EXPECT_EQ(computer().getNumPlugs(kOut, kPlugTypeAudio), 1u);

    second->disconnect(out, false);
    EXPECT_EQ(computer().getNumPlugs(kOut, kPlugTypeAudio), 0u);
    EXPECT_EQ(failureOf([&] { computer().getPlug(id); }), 1011);
    EXPECT_FALSE(computer().isConnected());
    EXPECT_FALSE(device(kGuidHigh)->isConnected());
}

TEST_F(ComputerDevice, TheComputersInputClockPlugStaysAfterItsLastConnection) {
    VelmorTarn::ITarnPlug* clockIn = plug(&computer(), kIn, kPlugTypeWordClock);
    VelmorTarn::ITarnPlug* deviceClockOut = plug(device(kGuidLow), kOut, kPlugTypeWordClock);
    deviceClockOut->connect(clockIn, false);
    EXPECT_EQ(clockIn->getIsochChannel(), 9u);
    deviceClockOut->disconnect(clockIn, false);

    EXPECT_EQ(computer().getNumPlugs(kIn, kPlugTypeWordClock), 1u);
    EXPECT_EQ(plug(&computer(), kIn, kPlugTypeWordClock), clockIn);
    EXPECT_TRUE(connectionsOf(clockIn).empty());
}

// Following a device's clock with no output of its own, the computer sends a stream of placeholders on a channel it
// takes for it. When it follows no clock any more, that stream goes and gives its channel back, also where the
// computer has an output of its own by then, whose stream stays. Where that output was there before the clock, the
// clock rides on its stream: no stream of placeholders is made, nor left.
enum class OwnOutput { None, MadeWhileFollowing, MadeFirst };

struct FollowingCase {
    const char* name;
    OwnOutput own;
};

class ComputerFollowingAClock : public ComputerDevice, public testing::WithParamInterface<FollowingCase> {};

TEST_P(ComputerFollowingAClock, TheStreamSentWhileFollowingAClockGoesWhenTheComputerFollowsNone) {
    const OwnOutput own = GetParam().own;
    const UInt64 freeBefore = channelsAvailable();
    VelmorTarn::ITarnPlug* clockIn = plug(&computer(), kIn, kPlugTypeWordClock);
    VelmorTarn::ITarnPlug* deviceClockOut = plug(device(kGuidLow), kOut, kPlugTypeWordClock);
    VelmorTarn::ITarnPlug* out = own == OwnOutput::MadeFirst ? newOutputAudioPlug("To the desk") : nullptr;

    deviceClockOut->connect(clockIn, false);
    const std::vector<UInt32> sending = outputStreamChannels();
    ASSERT_EQ(sending.size(), 1u);
    // The placeholders, or the output's own audio stream alone.
    ASSERT_EQ(net().streamDevice().audioStreams().size(), own == OwnOutput::MadeFirst ? 1u : 2u);
    // Taken on the bus: that stream's channel, and those of the device's output streams, which it started.
    ASSERT_LE(sending.front(), 63u);
    UInt64 taken = channelBit(sending.front());
    FakeTransporter& node = TestTransporters::forGUID(kGuidLow)->script();
    for (UInt32 stream = 0; stream < node.streamCount(false); ++stream) {
        taken |= channelBit(node.stream(false, stream).channel);
    }
    ASSERT_EQ(channelsAvailable(), freeBefore & ~taken);
    if (own == OwnOutput::MadeFirst) {
        EXPECT_EQ(sending.front(), out->getIsochChannel());
    }
    if (own == OwnOutput::MadeWhileFollowing) out = newOutputAudioPlug("To the desk");

    deviceClockOut->disconnect(clockIn, false);

    const bool owned = own != OwnOutput::None;
    EXPECT_EQ(outputStreams(), owned ? 1u : 0u);
    EXPECT_EQ(net().streamDevice().audioStreams().size(), owned ? 1u : 0u);
    EXPECT_EQ(channelsAvailable(), owned ? freeBefore & ~channelBit(out->getIsochChannel()) : freeBefore);
    if (out != nullptr) computer().deleteDynamicPlug(kOut, 0, kPlugTypeAudio, 0, out->getPlugID());
    EXPECT_EQ(channelsAvailable(), freeBefore);
}

const FollowingCase kFollowingCases[] = {
    {"WithNoOutputOfItsOwn", OwnOutput::None},
    {"WithAnOutputOfItsOwnMadeWhileFollowing", OwnOutput::MadeWhileFollowing},
    {"WithAnOutputOfItsOwnMadeFirst", OwnOutput::MadeFirst},
};
INSTANTIATE_TEST_SUITE_P(Cases, ComputerFollowingAClock, testing::ValuesIn(kFollowingCases),
                         [](const testing::TestParamInfo<FollowingCase>& param) {
                             return std::string(param.param.name);
                         });

// A MIDI output made first on a new stream of the computer's own numbering 0 gives the stream two placeholder audio
// sequences before it; the computer's clock output for the same device rides on that stream. Whichever of the two
// plugs goes last, the stream goes with it, placeholders and all, and gives its channel back: nothing of the
// computer's is left sending on the bus.
TEST_F(ComputerDevice, AStreamGoesWithItsLastPlugWhateverOrderThePlugsGoIn) {
    constexpr UInt32 kMIDIData = 0x80;
    constexpr UInt32 kClockData = 0x1000;
    const UInt64 freeBefore = channelsAvailable();
    for (const bool clockLast : {true, false}) {
        SCOPED_TRACE(clockLast ? "the clock output last" : "the MIDI output last");
        const UInt32 midi =
            computer().addDynamicPlug(kOut, kNone, kPlugTypeMIDI, 0, kNone, kMIDIData, 48000, kNone, "{m}", "MIDI");
        const UInt32 stream = computer().getPlug(midi)->getIsochID();
        const UInt32 clock = computer().addDynamicPlug(kOut, stream, kPlugTypeWordClock, 0, 0, kClockData, 48000, 0,
                                                       "{00000000-0000-0000-0000-000000000000}", "dummy");
        ASSERT_EQ(net().streamDevice().audioStreams().size(), 2u);  // the placeholders
        ASSERT_NE(channelsAvailable(), freeBefore);

        const std::pair<UInt32, UInt32> order[] = {{kPlugTypeMIDI, midi}, {kPlugTypeWordClock, clock}};
        for (std::size_t i = 0; i < 2; ++i) {
            const auto& [type, id] = order[clockLast ? i : 1 - i];
            computer().deleteDynamicPlug(kOut, 0, type, static_cast<UInt32>(i + 1), id);
        }

        EXPECT_EQ(outputStreams(), 0u);
        EXPECT_EQ(net().streamDevice().audioStreams().size(), 0u);
        EXPECT_EQ(channelsAvailable(), freeBefore);
    }
}

// Another bus client takes the channel of the computer's output right after a bus reset, before the bus
// manager starts the computer again.
class ComputerOutputAcrossAReset : public ComputerDevice {
protected:
    void SetUp() override {
        ComputerDevice::SetUp();
        out = newOutputAudioPlug("To device");
        listener = plug(device(kGuidLow), kIn, kPlugTypeAudio, 0);
        out->connect(listener, false);
        lost = out->getIsochChannel();
        ASSERT_LE(lost, 63u);
    }
    void resetWhileAnotherClientTakes(const std::vector<UInt8>& channels) {
        net().resetBus();
        for (UInt8 channel : channels) net().irm().takeChannel(channel);
        pump();
    }
    VelmorTarn::ITarnPlug* out = nullptr;
    VelmorTarn::ITarnPlug* listener = nullptr;
    UInt32 lost = kNone;
};

TEST_F(ComputerOutputAcrossAReset, MovesToAFreeChannelWhenAnotherClientTookItsOwn) {
    resetWhileAnotherClientTakes({static_cast<UInt8>(lost)});

    const UInt32 moved = out->getIsochChannel();
    ASSERT_LE(moved, 63u);
    EXPECT_NE(moved, lost);
    EXPECT_EQ(channelsAvailable() & channelBit(moved), 0u);
    EXPECT_EQ(outputStreamChannels(), std::vector<UInt32>{moved});
    // The output starts again, and the last disconnection gives back its own channel and nothing else.
    EXPECT_EQ(failureOf([&] { computer().start(false); }), 0);
    EXPECT_EQ(failureOf([&] { listener->disconnect(out, false); }), 0);
    EXPECT_NE(channelsAvailable() & channelBit(moved), 0u);
    EXPECT_EQ(channelsAvailable() & channelBit(lost), 0u);
}

TEST_F(ComputerOutputAcrossAReset, NeverGivesBackAChannelItDidNotTakeInThisGeneration) {
    // Every channel goes to the other client: the output cannot be moved, and what it held before the reset
    // is the other client's now.
    std::vector<UInt8> every;
    for (UInt8 channel = 0; channel < 64; ++channel) every.push_back(channel);
    resetWhileAnotherClientTakes(every);

    failureOf([&] { listener->disconnect(out, false); });
    EXPECT_EQ(channelsAvailable(), 0u);
    EXPECT_EQ(computer().getNumPlugs(kOut, kPlugTypeAudio), 0u);
}

TEST_F(ComputerDevice, DisposingOfConnectedComputerPlugsDisconnectsEachOnce) {
    for (UInt32 k = 0; k < 2; ++k) {
        newOutputAudioPlug("Out " + std::to_string(k))->connect(plug(device(kGuidLow), kIn, kPlugTypeAudio, k), true);
    }
    ASSERT_EQ(computer().getNumPlugs(kOut, kPlugTypeAudio), 2u);
    computer().disposePlugs(true);

    EXPECT_FALSE(device(kGuidLow)->isConnected());
    EXPECT_TRUE(connectionsOf(plug(device(kGuidLow), kIn, kPlugTypeAudio, 0)).empty());
    EXPECT_TRUE(connectionsOf(plug(device(kGuidLow), kIn, kPlugTypeAudio, 1)).empty());
}

// The computer at S800 with S400 devices: once the last connection goes, the bus may run at the computer's
// speed, but a device is only ever told the speed it can send at.
class FastComputer : public BusManagerFixture {
protected:
    void SetUp() override {
        TestTransporters::script(kAnyNode, [](CTestTransporter& t) {
            t.script().stream(false, 0).channel = 9;
        });
        start(SimNetwork::withComputer(Computer{.speed = Speed::S800}, TestNode{.guid = kGuidLow},
                                       TestNode{.guid = kGuidHigh}));
        const UInt32 id = computer().addDynamicPlug(kOut, kNone, kPlugTypeAudio, kNone, kNone, kAudioData, 48000,
                                                    kNone, "{To device}", "To device");
        out = computer().getPlug(id);
        in = plug(device(kGuidLow), kIn, kPlugTypeAudio, 0);
        out->connect(in, false);
        node = TestTransporters::forGUID(kGuidLow);
        ASSERT_NE(node, nullptr);
    }
    UInt32 outputSpeed() { return node->script().stream(false, 0).speed; }

    VelmorTarn::ITarnPlug* out = nullptr;
    VelmorTarn::ITarnPlug* in = nullptr;
    CTestTransporter* node = nullptr;
};

TEST_F(FastComputer, FreeingTheBusNeverAsksASlowerDeviceForTheComputersSpeed) {
    EXPECT_EQ(outputSpeed(), 400u);
    EXPECT_EQ(failureOf([&] { in->disconnect(out, false); }), 0);
    EXPECT_EQ(outputSpeed(), 400u);
    EXPECT_FALSE(device(kGuidLow)->isConnected());
    EXPECT_EQ(computer().getNumPlugs(kOut, kPlugTypeAudio), 0u);
}

// A disconnection that fails half-way (here the device refuses the bus speed that the freed bus brings) still
// leaves both plugs without each other, so that destroying the bus manager afterwards, which deletes the
// computer's plugs and the devices' in turn, never reaches a plug already freed (run under ASan).
TEST_F(FastComputer, AFailedDisconnectionLeavesNoPlugListingAFreedPeer) {
    node->script().fail("SetOutputSpeed", kIOReturnError);
    EXPECT_EQ(failureOf([&] { in->disconnect(out, false); }), 1002);

    EXPECT_TRUE(connectionsOf(in).empty());
    EXPECT_EQ(computer().getNumPlugs(kOut, kPlugTypeAudio), 0u);
    EXPECT_FALSE(device(kGuidLow)->isConnected());
    EXPECT_FALSE(computer().isConnected());
    destroyBusManager();
}

}  // namespace
}  // namespace tarn_test
