// The network-wide settings a bus manager keeps over its devices: the sample rates they offer together, the
// rate it starts at (the one its devices were left at), the rate set on all of them, the bus speed of the connected devices, and the word-clock master that follows from
// the clock connections.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BusManagerFixture.h"
#include "FailureOf.h"
#include "MacErrors.h"
#include "fwsim/devices/testnode/TestNodeRegisterMap.h"

using namespace fwsim;

namespace tarn_test {
namespace {

constexpr UInt32 kNone = 0xFFFFFFFF;
constexpr UInt32 kClockData = 0x1000;
constexpr UInt32 kMIDIData = 0x80;

// Both devices differ in rates, first output channel and top speed, so a test can tell from a
// result which device decided it.
class BusManagerSettings : public BusManagerFixture {
protected:
    // The scripts have to be registered before start(), because start() builds the bus manager
    // over the network at once and its devices take their settings from them.
    void SetUp() override {
        TestTransporters::script(kGuidLow, [](CTestTransporter& t) {
            t.script().stream(false, 0).channel = 10;
            t.script().stream(false, 0).sfcList = {48000, 44100};
        });
        // 48000 is the one rate both devices list. The cap of 200 makes this device the one that
        // limits the bus speed as soon as it is connected.
        TestTransporters::script(kGuidHigh, [](CTestTransporter& t) {
            t.script().stream(false, 0).channel = 20;
            t.script().stream(false, 0).sfcList = {96000, 48000};
            t.script().maxSpeed = 200;
        });
        // The higher GUID comes first on the bus, so a result that follows bus order instead of
        // GUID order shows up in the clock master test.
        start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidHigh}, TestNode{.guid = kGuidLow}));
    }
    VelmorTarn::ITarnPlug* clockOut(VelmorTarn::ITarnDevice* device) { return plug(device, kOut, kPlugTypeWordClock); }
    VelmorTarn::ITarnPlug* clockIn(VelmorTarn::ITarnDevice* device) { return plug(device, kIn, kPlugTypeWordClock); }
};

// True asks for the rates both devices share, false for those at least one of them offers. The
// lower device lists 48000 before 44100 and both list 48000, so the expected union also shows that
// the result is ascending and without duplicates.
TEST_F(BusManagerSettings, AvailableRatesAreTheIntersectionOrTheUnionOfTheDevicesRates) {
    EXPECT_EQ(busManager().getAvailableSampleRates(true), std::vector<UInt32>{48000});
    // Capturing starts after the first query, so the trace examined belongs to the union alone.
    testing::internal::CaptureStdout();
    EXPECT_EQ(busManager().getAvailableSampleRates(false), (std::vector<UInt32>{44100, 48000, 96000}));
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_NE(trace.find("CTarnBusManager::getAvailableSampleRates Result:\nRate: 44100\nRate: 48000\nRate: 96000\n"),
              std::string::npos)
        << trace;
}

TEST_F(BusManagerSettings, ANewRateReachesEveryDeviceThatTakesItAndIsKept) {
    EXPECT_EQ(busManager().getSampleRate(), 48000u);
    // The lower device now refuses a new rate. The call below must still return normally, set the
    // other device and keep 96000 as the network's rate, while the refusing device stays at 48000.
    script(kGuidLow).fail("SetSFC", -50);
    busManager().setSampleRate(96000);
    EXPECT_EQ(busManager().getSampleRate(), 96000u);
    EXPECT_EQ(script(kGuidHigh).stream(false, 0).sfc, 96000u);
    EXPECT_EQ(script(kGuidHigh).stream(true, 0).sfc, 96000u);
    EXPECT_EQ(script(kGuidLow).stream(false, 0).sfc, 48000u);

    // This setter changes just the rate the bus manager remembers: the higher device stays at
    // 96000 although the network rate now reads 44100.
    busManager().setBusManagerSampleRate(44100);
    EXPECT_EQ(busManager().getSampleRate(), 44100u);
    EXPECT_EQ(script(kGuidHigh).stream(false, 0).sfc, 96000u);
}

TEST_F(BusManagerSettings, TheBusSpeedIsTheSlowestConnectedDevicesAndEveryDeviceIsSetToIt) {
    const UInt32 computerMax = computer().getMaxBusSpeed();
    // If the computer were slower than 200, it could be the limit itself and the expected 200
    // would prove nothing about the device.
    ASSERT_GE(computerMax, 200u);
    // Cleared so that the logs compared below hold just the speed calls caused by the connection,
    // one for each of the two output streams.
    script(kGuidLow).clearLog();
    script(kGuidHigh).clearLog();
    plug(device(kGuidLow), kOut, kPlugTypeAudio)->connect(plug(device(kGuidHigh), kIn, kPlugTypeAudio), false);
    EXPECT_EQ(busManager().getBusSpeed(), 200u);
    for (UInt64 guid : {kGuidLow, kGuidHigh}) {
        EXPECT_EQ(script(guid).log({"SetOutputSpeed"}),
                  (std::vector<std::string>{"SetOutputSpeed(0,200)", "SetOutputSpeed(1,200)"}));
    }

    plug(device(kGuidLow), kOut, kPlugTypeAudio)->disconnect(plug(device(kGuidHigh), kIn, kPlugTypeAudio), false);
    // With no device connected, the scripted 200 no longer counts and the computer's own maximum
    // applies, capped at 1600: a maximum of 400 would give 400.
    busManager().calcAndSetBusSpeed();
    EXPECT_EQ(busManager().getBusSpeed(), std::min(1600u, computerMax));
}

// A lower speed takes more bandwidth for the same streams. A running device whose output cannot be restarted at
// the speed a new connection needs (the resource manager has no bandwidth for it) refuses that speed: every
// device goes back to the speed the bus had and runs as it did, and the connection is refused for the bandwidth.
TEST_F(BusManagerSettings, ASpeedARunningDeviceFindsNoBandwidthForIsRefusedWithTheConnectionThatNeedsIt) {
    // Adds an input plug to the computer on the given channel and connects the device's MIDI
    // output to it. Returns 0 or the code connect() failed with; a failure to add the plug is not
    // caught here.
    const auto toComputer = [&](UInt64 guid, UInt32 channel) {
        const UInt32 id = computer().addDynamicPlug(kIn, kNone, kPlugTypeMIDI, 0, 0, kMIDIData, 48000, channel,
                                                    "{" + std::to_string(channel) + "}", "From device");
        return failureOf([&] { plug(device(guid), kOut, kPlugTypeMIDI)->connect(computer().getPlug(id), false); });
    };
    ASSERT_EQ(toComputer(kGuidLow, 10), 0);
    const UInt32 speed = busManager().getBusSpeed();
    // The slower device is not connected yet, so the bus runs above 200. Without that margin the
    // second connection would need no speed change and the refusal would never be reached.
    ASSERT_GT(speed, 200u);
    ASSERT_TRUE(script(kGuidLow).isRunning(false));
    // Armed after the first connection, and for one call: the attempt at 200 fails, while the
    // calls that restore the old speed succeed.
    script(kGuidLow).fail("SetOutputSpeed", kIOReturnNoBandwidth, 1);
    script(kGuidLow).clearLog();

    // The S200 device would have the bus run at S200.
    EXPECT_EQ(toComputer(kGuidHigh, 20), 1005);

    EXPECT_EQ(busManager().getBusSpeed(), speed);
    const std::string back = "," + std::to_string(speed) + ")";
    // The order tells the story: stream 0 refuses 200, so stream 1 is never asked for it; then
    // both streams return to the old speed and the output is stopped and started again.
    EXPECT_EQ(script(kGuidLow).log({"SetOutputSpeed", "Stop", "Start"}),
              (std::vector<std::string>{"SetOutputSpeed(0,200)", "SetOutputSpeed(0" + back, "SetOutputSpeed(1" + back,
                                        "Stop(out)", "Start(out)"}));
    EXPECT_TRUE(script(kGuidLow).isRunning(false));
    // The refused connection must leave nothing behind on the device that asked for it: no peer,
    // no connected state, no running output.
    EXPECT_TRUE(connectionsOf(plug(device(kGuidHigh), kOut, kPlugTypeMIDI)).empty());
    EXPECT_FALSE(device(kGuidHigh)->isConnected());
    EXPECT_FALSE(script(kGuidHigh).isRunning(false));
}

TEST_F(BusManagerSettings, EachDevicesSpeedIsAskedOncePerBusChange) {
    const auto connectAudio = [&](std::size_t index) {
        plug(device(kGuidLow), kOut, kPlugTypeAudio, index)
            ->connect(plug(device(kGuidHigh), kIn, kPlugTypeAudio, index), false);
    };
    const auto speedQueries = [&](UInt64 guid) { return script(guid).log({"GetMaxSpeed"}).size(); };
    script(kGuidLow).clearLog();
    script(kGuidHigh).clearLog();
    // Both connections need the bus speed worked out, yet one query per device is expected, so the
    // second uses the remembered answer.
    connectAudio(0);
    connectAudio(1);
    EXPECT_EQ(speedQueries(kGuidLow), 1u);
    EXPECT_EQ(speedQueries(kGuidHigh), 1u);
    EXPECT_EQ(busManager().getBusSpeed(), 200u);

    // After the bus changed the speeds are asked again.
    script(kGuidHigh).maxSpeed = 100;
    // The new maximum of 100 takes effect through this recache; the next connection then brings
    // the bus down to it.
    busManager().forceRecache();
    connectAudio(2);
    // The log was not cleared in between, so 2 is the earlier query plus one after the recache.
    EXPECT_EQ(speedQueries(kGuidHigh), 2u);
    EXPECT_EQ(busManager().getBusSpeed(), 100u);
}

TEST_F(BusManagerSettings, TheClockMasterIsTheFirstDeviceInGuidOrderWhoseClockOutputIsConnected) {
    EXPECT_EQ(busManager().getClockMaster(), nullptr);
    clockOut(device(kGuidHigh))->connect(clockIn(&computer()), false);
    EXPECT_EQ(busManager().getClockMaster(), device(kGuidHigh));

    // Now both devices have a connected clock output. The lower GUID wins, though its connection
    // is the newer one and its node comes later on the bus.
    clockOut(device(kGuidLow))->connect(clockIn(device(kGuidHigh)), false);
    testing::internal::CaptureStdout();
    EXPECT_EQ(busManager().getClockMaster(), device(kGuidLow));
    const std::string trace = testing::internal::GetCapturedStdout();
    // A rfind from position 0 that returns 0 means the trace starts with this text; the device's
    // name in the middle is left open.
    EXPECT_EQ(trace.rfind("CTarnBusManager::getClockMaster()\t- decided that ", 0), 0u) << trace;
    EXPECT_NE(trace.find(" is the clock master\n"), std::string::npos) << trace;
}

TEST_F(BusManagerSettings, TheComputerIsTheClockMasterOnlyWhenNoDevicesClockOutputIsConnected) {
    const UInt32 id = computer().addDynamicPlug(kOut, kNone, kPlugTypeWordClock, kNone, kNone, kClockData, 48000,
                                                kNone, "{clock}", "Clock");
    computer().getPlug(id)->connect(clockIn(device(kGuidHigh)), false);
    EXPECT_EQ(busManager().getClockMaster(), &computer());
    // The computer's own clock output stays connected, so this shows that a device takes
    // precedence over it.
    clockOut(device(kGuidLow))->connect(clockIn(&computer()), false);
    EXPECT_EQ(busManager().getClockMaster(), device(kGuidLow));
}

// The rates three devices were left at by a program that went before (0: the device's rate cannot be read), and the
// rate the bus manager then starts at.
struct StartRateCase {
    // Becomes the suffix of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    UInt32 rates[3];
    UInt32 network;
};

class BusManagerStartRate : public BusManagerFixture, public ::testing::WithParamInterface<StartRateCase> {};

// The order matters: read failures are scripted before the network starts, and the rates are
// written before a bus manager exists, so that it finds them already in place.
TEST_P(BusManagerStartRate, IsTheRateMostDevicesRunAtAndNoDeviceIsSetToIt) {
    const StartRateCase& c = GetParam();
    const UInt64 guids[3] = {kGuidLow, kGuidHigh, kGuidThird};
    for (std::size_t i = 0; i < 3; ++i) {
        if (c.rates[i] == 0) TestTransporters::script(guids[i], [](CTestTransporter& t) { t.script().fail("GetSFC", -50); });
    }
    startNetwork(SimNetwork::withComputerAnd(TestNode{.guid = kGuidLow}, TestNode{.guid = kGuidHigh},
                                             TestNode{.guid = kGuidThird}));
    for (std::size_t i = 0; i < 3; ++i) {
        if (c.rates[i] == 0) continue;
        // Node i + 1 belongs to guids[i], as the computer comes first, so the array and the node
        // list above must keep the same order. Writing the register directly leaves no SetSFC in
        // the script's log, which the last check relies on.
        const Request write = Request::writeQuadlet(nodeIdOf(static_cast<UInt8>(i + 1)),
                                                    testnode::tarnRegister(testnode::kSampleRate), c.rates[i]);
        ASSERT_EQ(net().fromComputer(write).status, kIOReturnSuccess);
    }
    // No bus manager exists yet, since startNetwork() makes none; this builds the first one.
    rebuildBusManager();
    EXPECT_EQ(busManager().getSampleRate(), c.network);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(script(guids[i]).log({"SetSFC"}), std::vector<std::string>{}) << std::hex << guids[i];
    }
}

// In the first case 96000 wins by two devices to one. In the second the unreadable device has no
// vote, leaving one each for 96000 and 44100, and the lower is taken. With no readable rate the
// result is 48000.
INSTANTIATE_TEST_SUITE_P(
    Cases, BusManagerStartRate,
    ::testing::Values(StartRateCase{"MostAt96000", {96000, 44100, 96000}, 96000},
                      StartRateCase{"EquallyManyTakesTheLowest", {96000, 44100, 0}, 44100},
                      StartRateCase{"NoDeviceNamesARate", {0, 0, 0}, 48000}),
    [](const ::testing::TestParamInfo<StartRateCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tarn_test
