// A device driven by its transporter plug-in on a simulated bus: its output channels taken on the resource
// manager when its output starts and given back with its last output connection, the channel selections put
// back, the stream ids it draws, and what it answers when closed. The resource manager's registers are read as
// any bus client would see them.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BusManagerFixture.h"
#include "MacErrors.h"
#include "TarnStatus.h"

using namespace fwsim;

namespace tarn_test {
namespace {

constexpr UInt64 kAllFree = ~UInt64{0};

// Every channel but the ones listed, as another bus client's allocations would leave the registers.
std::vector<UInt8> everyChannelBut(std::vector<UInt8> spared) {
    std::vector<UInt8> taken;
    for (UInt8 c = 0; c < 64; ++c) {
        if (std::find(spared.begin(), spared.end(), c) == spared.end()) taken.push_back(c);
    }
    return taken;
}

class DeviceTransporter : public BusManagerFixture {
protected:
    // The low device's output streams want these channels (0xFFFFFFFF, or a stream not listed: none); the high
    // device's first output stream wants channel 30, its second none.
    void startWithOutputChannels(std::vector<UInt32> channels) {
        TestTransporters::script(kGuidLow, [channels](CTestTransporter& t) {
            for (UInt32 s = 0; s < t.script().streamCount(false); ++s) {
                t.script().stream(false, s).channel = s < channels.size() ? channels[s] : tarn_test::kNoChannel;
            }
        });
        TestTransporters::script(kGuidHigh, [](CTestTransporter& t) {
            t.script().stream(false, 0).channel = 30;
            t.script().stream(false, 1).channel = tarn_test::kNoChannel;
        });
        start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidLow}, TestNode{.guid = kGuidHigh}));
        script(kGuidLow).clearLog();
    }
    CTarnTransporter* low() { return device(kGuidLow); }
    std::vector<std::string> channelChanges() { return script(kGuidLow).log({"SetIsochChannel"}); }
    // Feeds the high device from the low one's first output plug.
    VelmorTarn::ITarnPlug* connectLowToHigh(std::size_t input = 0) {
        VelmorTarn::ITarnPlug* out = plug(low(), kOut, kPlugTypeAudio);
        out->connect(plug(device(kGuidHigh), kIn, kPlugTypeAudio, input), false);
        return out;
    }
};

TEST_F(DeviceTransporter, StartingTheOutputTakesTheWantedChannelsAndStoppingItGivesThemBack) {
    startWithOutputChannels({4, 12});
    testing::internal::CaptureStdout();
    low()->start(kOut);
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_EQ(channelsAvailable(), kAllFree & ~channelBit(4) & ~channelBit(12));
    EXPECT_TRUE(low()->isochChannelsAllocated());
    EXPECT_NE(trace.find("CTarnTransporter::Start allocating isoch chan for isoch ID 1\n"
                         "CTarnTransporter::Start allocated Isoch Chan 12 to Isoch Index 1\n"),
              std::string::npos)
        << trace;
    EXPECT_TRUE(channelChanges().empty());

    low()->stop(kOut);
    EXPECT_EQ(channelsAvailable(), kAllFree);
    EXPECT_FALSE(low()->isochChannelsAllocated());
}

TEST_F(DeviceTransporter, AStreamWithoutAChannelIsSkipped) {
    startWithOutputChannels({kNoChannel, 7});
    testing::internal::CaptureStdout();
    low()->start(kOut);
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_EQ(channelsAvailable(), kAllFree & ~channelBit(7));
    EXPECT_EQ(trace.find("for isoch ID 0"), std::string::npos) << trace;
}

TEST_F(DeviceTransporter, TakenChannelsAreReplacedByTheLowestFreeOnesFromChannel2Up) {
    startWithOutputChannels({5, 5});
    net().irm().setPreallocated(everyChannelBut({0, 1, 2, 3}), 0);
    low()->start(kOut);
    EXPECT_EQ(channelChanges(), (std::vector<std::string>{"SetIsochChannel(out,0,2)", "SetIsochChannel(out,1,3)"}));
    EXPECT_EQ(channelsAvailable(), channelBit(0) | channelBit(1));
}

TEST_F(DeviceTransporter, AChannelTakenByTheFirstStreamIsNoReplacementForTheSecond) {
    startWithOutputChannels({2, 5});
    net().irm().setPreallocated({5}, 0);
    low()->start(kOut);
    EXPECT_EQ(channelChanges(), std::vector<std::string>{"SetIsochChannel(out,1,3)"});
    EXPECT_EQ(channelsAvailable(), kAllFree & ~channelBit(2) & ~channelBit(3) & ~channelBit(5));
}

TEST_F(DeviceTransporter, AReplacementAnotherClientTookSinceTheSnapshotIsPassedOverForTheNext) {
    startWithOutputChannels({5});
    net().irm().setPreallocated({5}, 0);
    // Another bus client takes channel 2 just before this computer's swap for it.
    net().faults().add(FaultRule::loseCompareSwap([](UInt64 v) { return v & ~UInt64{channelMask(2)}; })
                           .onNode(kGuidHigh)
                           .at(kChannelsAvailableHiOffset));
    low()->start(kOut);
    EXPECT_EQ(channelChanges(), std::vector<std::string>{"SetIsochChannel(out,0,3)"});
    EXPECT_EQ(channelsAvailable(), kAllFree & ~channelBit(2) & ~channelBit(3) & ~channelBit(5));
}

TEST_F(DeviceTransporter, WithNoChannelLeftTheStartFailsWith1012AndGivesBackWhatItTook) {
    startWithOutputChannels({7, 9});
    net().irm().setPreallocated(everyChannelBut({7}), 0);
    EXPECT_EQ(failureOf([&] { low()->start(kOut); }), 1012);
    EXPECT_EQ(channelsAvailable(), channelBit(7));
    EXPECT_FALSE(low()->isochChannelsAllocated());
    EXPECT_TRUE(channelChanges().empty());
}

// A bus reset between the generation read and the first lock voids the lock, not the start: the channels are taken
// in the new generation, once each, and the output starts.
TEST_F(DeviceTransporter, AResetBeforeTheFirstChannelLockTakesTheChannelsInTheNewGeneration) {
    startWithOutputChannels({7, 9});
    // The resource manager is the last node: the high device.
    net().faults().add(
        FaultRule::resetBefore().onNode(kGuidHigh).at(kChannelsAvailableHiOffset).onKind(TxKind::Lock32));
    EXPECT_EQ(failureOf([&] { low()->start(kOut); }), 0);
    EXPECT_EQ(channelsAvailable(), kAllFree & ~channelBit(7) & ~channelBit(9));
    EXPECT_TRUE(script(kGuidLow).isRunning(kOut));
    pump();
}

TEST_F(DeviceTransporter, InputsNeverTakeOrGiveBackChannels) {
    startWithOutputChannels({4});
    low()->start(kIn);
    EXPECT_EQ(channelsAvailable(), kAllFree);
    low()->start(kOut);
    low()->stop(kIn);
    EXPECT_EQ(channelsAvailable(), kAllFree & ~channelBit(4));
}

TEST_F(DeviceTransporter, ChannelsStayTakenWhileAnOutputConnectionRemains) {
    startWithOutputChannels({4});
    VelmorTarn::ITarnPlug* out = connectLowToHigh(0);
    out->connect(plug(device(kGuidHigh), kIn, kPlugTypeAudio, 1), false);
    EXPECT_EQ(channelsAvailable(), kAllFree & ~channelBit(4));

    plug(device(kGuidHigh), kIn, kPlugTypeAudio, 0)->disconnect(out, false);
    EXPECT_EQ(channelsAvailable(), kAllFree & ~channelBit(4));
    plug(device(kGuidHigh), kIn, kPlugTypeAudio, 1)->disconnect(out, false);
    EXPECT_EQ(channelsAvailable(), kAllFree);
}

TEST_F(DeviceTransporter, ADeviceFoundStreamingHoldsItsChannelsAlreadyAndGivesThemBackWhenStopped) {
    TestTransporters::script(kGuidLow, [](CTestTransporter& t) {
        t.script().stream(false, 0).channel = 6;
        t.script().running[0] = true;
    });
    // Taken in an earlier session, as the registers show it.
    SimNetwork network = SimNetwork::withComputerAnd(TestNode{.guid = kGuidLow});
    network.irm().takeChannel(6);
    start(std::move(network));
    EXPECT_TRUE(low()->isochChannelsAllocated());
    low()->start(kOut);
    EXPECT_EQ(channelsAvailable(), kAllFree & ~channelBit(6));
    low()->stop(kOut);
    EXPECT_EQ(channelsAvailable(), kAllFree);
}

// A device that reports streaming on a channel the resource manager shows as free holds nothing: giving that
// channel back later could free another client's allocation of it.
TEST_F(DeviceTransporter, ADeviceFoundStreamingOnAFreeChannelAdoptsNothing) {
    TestTransporters::script(kGuidLow, [](CTestTransporter& t) {
        t.script().stream(false, 0).channel = 6;
        t.script().running[0] = true;
    });
    start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidLow}));
    EXPECT_TRUE(low()->heldChannels().empty());
    net().irm().takeChannel(6);  // another client, after the device was found
    low()->stop(kOut);
    EXPECT_EQ(channelsAvailable() & channelBit(6), 0u);
}

// A connection outlives the program that made it: the channels a device's output still transmits on stay taken
// when its bus manager goes, and the next program's bus manager finds the device streaming, holds them and gives
// them back when it stops the output.
TEST_F(DeviceTransporter, DestroyingTheDeviceLeavesTheChannelsItsOutputTransmitsOn) {
    startWithOutputChannels({4, 12});
    connectLowToHigh();
    const UInt64 taken = kAllFree & ~channelBit(4) & ~channelBit(12);
    EXPECT_EQ(channelsAvailable(), taken);
    destroyBusManager();
    EXPECT_EQ(channelsAvailable(), taken) << "the channels of a transmitting output went with its program";
    // The device goes on transmitting, as the next program finds it.
    TestTransporters::script(kGuidLow, [](CTestTransporter& t) { t.script().running[0] = true; });
    rebuildBusManager();
    EXPECT_EQ(low()->heldChannels(), (std::vector<UInt32>{4, 12}));
    low()->stop(kOut);
    EXPECT_EQ(channelsAvailable(), kAllFree);
}

TEST_F(DeviceTransporter, DestroyingTheDeviceGivesBackTheChannelsOfAnOutputThatNoLongerTransmits) {
    startWithOutputChannels({4, 12});
    connectLowToHigh();
    low()->stop(kOut);  // its connection keeps the channels held
    EXPECT_NE(channelsAvailable(), kAllFree);
    destroyBusManager();
    EXPECT_EQ(channelsAvailable(), kAllFree);
}

TEST_F(DeviceTransporter, AfterABusResetTheChannelsAreTakenAgainAndGivenBackInTheNewGeneration) {
    startWithOutputChannels({4});
    VelmorTarn::ITarnPlug* out = connectLowToHigh();
    reset();
    EXPECT_EQ(channelsAvailable(), kAllFree & ~channelBit(4));
    plug(device(kGuidHigh), kIn, kPlugTypeAudio)->disconnect(out, false);
    EXPECT_EQ(channelsAvailable(), kAllFree);
}

// A device that refuses to start its output leaves the bus as it found it: the channels taken for the start are
// given back and the refused connection holds nothing.
TEST_F(DeviceTransporter, ARefusedOutputStartGivesBackTheChannelsItTook) {
    startWithOutputChannels({4, 12});
    script(kGuidLow).fail("Start", ioErr);
    EXPECT_EQ(failureOf([&] { connectLowToHigh(); }), 1002);
    EXPECT_EQ(channelsAvailable(), kAllFree);
    EXPECT_FALSE(low()->isochChannelsAllocated());
    EXPECT_FALSE(script(kGuidLow).isRunning(kOut));
}

// A device that cannot be told to stop may go on transmitting: whether its start was refused or the input of a
// connection that started it was, it keeps the channels it may transmit on until the bus manager takes it back
// after a reset and stops it. (Connecting stops both devices first: the third stop is the one that fails.)
TEST_F(DeviceTransporter, AnOutputThatCannotBeStoppedKeepsItsChannelsUntilTheNextReset) {
    struct Case {
        const char* name;
        const char* refusedOperation;
        UInt64 refusingDevice;
    };
    for (const Case& c : {Case{"start refused", "Start", kGuidLow},
                          Case{"input refused", "SetIsochChannel", kGuidHigh}}) {
        SCOPED_TRACE(c.name);
        startWithOutputChannels({4, 12});
        script(c.refusingDevice).fail(c.refusedOperation, ioErr);
        script(kGuidLow).fail("Stop", ioErr, FakeTransporter::kAlways, 2);
        EXPECT_EQ(failureOf([&] { connectLowToHigh(); }), 1002);
        EXPECT_EQ(channelsAvailable(), kAllFree & ~channelBit(4) & ~channelBit(12));

        script(c.refusingDevice).clearFailures();
        script(kGuidLow).clearFailures();
        reset();
        EXPECT_FALSE(script(kGuidLow).isRunning(kOut));
        EXPECT_EQ(channelsAvailable(), kAllFree);
    }
}

// After a bus reset another client holds every channel but one: the output cannot take its two channels back, so
// it stops rather than transmit on a channel it does not hold. Its connection stays listed and streams again once
// the channels are free at a later reset.
TEST_F(DeviceTransporter, AnOutputThatCannotRetakeItsChannelsAfterAResetStopsUntilItCan) {
    startWithOutputChannels({4, 12});
    VelmorTarn::ITarnPlug* out = connectLowToHigh();
    ASSERT_TRUE(script(kGuidLow).isRunning(kOut));
    net().resetBus();
    for (UInt8 channel : everyChannelBut({4})) net().irm().takeChannel(channel);
    pump();
    EXPECT_FALSE(script(kGuidLow).isRunning(kOut));
    EXPECT_FALSE(low()->isochChannelsAllocated());
    EXPECT_EQ(channelsAvailable(), channelBit(4));
    EXPECT_EQ(connectionsOf(out).size(), 1u);

    reset();
    EXPECT_TRUE(script(kGuidLow).isRunning(kOut));
    EXPECT_EQ(channelsAvailable(), kAllFree & ~channelBit(4) & ~channelBit(12));
}

TEST_F(DeviceTransporter, ADeviceThatLeftNeverGivesBackAChannelSomeoneTookInTheNewGeneration) {
    startWithOutputChannels({4});
    connectLowToHigh();
    net().bus().setPresent(kGuidLow, false);
    net().resetBus();
    net().irm().takeChannel(4);
    pump();
    EXPECT_EQ(device(kGuidLow), nullptr);
    EXPECT_EQ(channelsAvailable() & channelBit(4), 0u);
}

TEST_F(DeviceTransporter, EveryOpenDrawsOneStreamIdPerOutputStream) {
    startWithOutputChannels({});
    std::vector<UInt32> ids;
    low()->getStreamingDriverIsochIDs(ids);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(low()->open(), noErr);
    std::vector<UInt32> again;
    low()->getStreamingDriverIsochIDs(again);
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(again[3], again[2] + 1);
    EXPECT_GT(again[2], ids[1]);
}

TEST_F(DeviceTransporter, IdentifyAnswers4109WhenClosedAndSendsNothing) {
    startWithOutputChannels({});
    EXPECT_EQ(low()->identify(3), noErr);
    ASSERT_EQ(low()->close(), noErr);
    EXPECT_EQ(low()->identify(3), kTarnDeviceNotOpen);
    EXPECT_EQ(testNode(kGuidLow).identifyCount(), 0u);
    EXPECT_FALSE(low()->isStreamingDriver());
    EXPECT_FALSE(low()->canCreatePlugsOnDemand());
}

TEST_F(DeviceTransporter, ChannelSelectionsArePutBackAsTheyWereWhenTheDeviceWasFound) {
    startWithOutputChannels({});
    low()->setHALProperty("selInputChanMask", "X-------X-------");
    low()->setHALProperty("selOutputChanMask", "--------");
    testing::internal::CaptureStdout();
    low()->restoreInitialSelChannels();
    const std::string trace = testing::internal::GetCapturedStdout();
    std::string input;
    std::string output;
    low()->getHALProperty("selInputChanMask", input);
    low()->getHALProperty("selOutputChanMask", output);
    EXPECT_EQ(input, "XXXXXXXXXXXXXXXX");
    EXPECT_EQ(output, "XXXXXXXXXXXXXXXX");
    EXPECT_NE(trace.find("CTarnTransporter::restoreInitialSelChannels(): restored sel input channels to: "
                         "XXXXXXXXXXXXXXXX\n"),
              std::string::npos)
        << trace;
}

TEST_F(DeviceTransporter, APlugInThatFailsLeavesItsNodeOutOfTheModel) {
    TestTransporters::throwFromConstructor(kGuidLow, 1002);
    TestTransporters::failMakeHAL(kGuidHigh, E_FAIL);
    start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidLow}, TestNode{.guid = kGuidHigh}));
    EXPECT_TRUE(guidsInMap().empty());
    // Tried again at the next bus change.
    reset();
    EXPECT_EQ(guidsInMap(), (std::vector<UInt64>{kGuidLow, kGuidHigh}));
}

}  // namespace
}  // namespace tarn_test
