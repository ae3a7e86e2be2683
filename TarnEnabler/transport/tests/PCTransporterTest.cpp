// The computer-side transporter on the simulated network: which stream device it opens, the audio and MIDI
// devices it keeps there, streaming, bandwidth at the resource manager, and its fixed answers.
#include "PCTransporterFixture.h"
#include "TarnStatus.h"

using namespace pctest;
namespace sd = fwsim::streamdevice;

namespace {

std::vector<UInt32> selectors(const fwsim::StreamDevice& device) {
    std::vector<UInt32> out;
    for (const auto& call : device.callLog()) out.push_back(call.selector);
    return out;
}

constexpr char kTwoControllers[] = R"({
  "name": "Two controllers",
  "controllers": [
    { "computer": { "guid": "0x000A270000000001" },
      "nodes": [ { "model": "testnode", "guid": "0x4C7E150000000001" } ] },
    { "computer": { "guid": "0x000A270000000002" },
      "nodes": [ { "model": "testnode", "guid": "0x4C7E150000000002" } ] } ]
})";

// Bandwidth allocation units of an output stream at 400 Mbit/s: overhead 135, then 4 units per quadlet of the
// packet (5 header and CRC quadlets plus one per sequence and data block).
constexpr UInt32 unitsAt400(UInt32 sequences, UInt32 blocks) { return 135 + (sequences * blocks + 5) * 4; }
// The same packets at 200 Mbit/s take twice the time on the bus: 8 units per quadlet.
constexpr UInt32 unitsAt200(UInt32 sequences, UInt32 blocks) { return 135 + (sequences * blocks + 5) * 8; }

}  // namespace

TEST(ComputerTransporter, OfTwoStreamDevicesOnlyTheOneServingItsComputerIsKept) {
    fwsim::SimNetwork net = fwsim::SimNetwork::fromScenarioText(kTwoControllers);
    StagedSystemRoot root;
    ComputerOnSimulator second(1);
    auto transporter = std::make_unique<CPCTransporter>(&second.bus(), 0);

    // The first stream device serves the other controller: opened, asked, closed again.
    EXPECT_EQ(selectors(net.streamDevice(0)), (std::vector<UInt32>{sd::kOpen, sd::kGetMacGuid, sd::kClose}));
    EXPECT_FALSE(net.streamDevice(0).isOpen());
    EXPECT_EQ(selectors(net.streamDevice(1)), (std::vector<UInt32>{sd::kOpen, sd::kGetMacGuid}));
    EXPECT_TRUE(net.streamDevice(1).isOpen());
    UInt64 guid = 0;
    ASSERT_EQ(transporter->GetGUID(&guid), 0);
    EXPECT_EQ(guid, 0x000A270000000002ull);

    transporter.reset();
    EXPECT_FALSE(net.streamDevice(1).isOpen());
    EXPECT_EQ(selectors(net.streamDevice(1)).back(), sd::kClose);
}

TEST(ComputerTransporter, WithoutAStreamDeviceOfItsComputerConstructionFailsWith1015) {
    const UInt32 refused[] = {sd::kOpen, sd::kGetMacGuid};
    for (UInt32 selector : refused) {
        fwsim::SimNetwork net = fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{});
        StagedSystemRoot root;
        ComputerOnSimulator computer;
        net.streamDevice().failSelector(selector, kIOReturnNotReady);
        EXPECT_EQ(failureOf([&] { CPCTransporter transporter(&computer.bus(), 0); }), 1015) << selector;
        EXPECT_FALSE(net.streamDevice().isOpen()) << selector;
    }
}

TEST_F(PCTransporterTest, StartingWithoutStreamsTouchesNeitherTheStreamDeviceNorTheBus) {
    kernel().clearCallLog();
    EXPECT_EQ(transporter->Start(true), 0);
    EXPECT_EQ(transporter->Start(false), 0);
    EXPECT_EQ(transporter->Stop(false), 0);
    EXPECT_TRUE(kernel().callLog().empty());
    EXPECT_EQ(irm().bandwidthAvailable(), 4915u);
    EXPECT_EQ(locksAt(fwsim::kBandwidthAvailableOffset), 0u);
}

TEST_F(PCTransporterTest, TheAudioDeviceIsCreatedWithTheFirstAudioStreamAndNamedForTheNetwork) {
    EXPECT_TRUE(kernel().audioDevices().empty());
    outputAudio("Out 1");
    ASSERT_EQ(kernel().audioDevices().size(), 1u);
    const auto& device = kernel().audioDevices().begin()->second;
    EXPECT_EQ(device.name, "Tarn Network");
    EXPECT_EQ(device.vendorName, "Velmor");
    EXPECT_EQ(device.vendorId, 0x4C7E15u);
    EXPECT_EQ(device.guid, net.computer().guid());
    EXPECT_TRUE(kernel().midiDevices().empty());
}

TEST_F(PCTransporterTest, OutputStartAllocatesBandwidthOncePerBusGenerationAndAgainAfterAReset) {
    const MadeStream out = outputAudio("Out 1");
    ASSERT_LT(out.channel, 64u);
    EXPECT_FALSE(irm().channelFree(static_cast<UInt8>(out.channel)));

    ASSERT_EQ(transporter->Start(false), 0);
    EXPECT_EQ(irm().bandwidthAvailable(), 4915u - unitsAt400(1, 8));
    EXPECT_TRUE(kernel().audioDevices().begin()->second.running);
    ASSERT_EQ(transporter->Start(false), 0);
    EXPECT_EQ(irm().bandwidthAvailable(), 4915u - unitsAt400(1, 8));
    EXPECT_EQ(locksAt(fwsim::kBandwidthAvailableOffset), 1u);

    // A reset gives every resource back; the next output start takes the same channel and the bandwidth again.
    net.resetBus();
    EXPECT_TRUE(irm().channelFree(static_cast<UInt8>(out.channel)));
    EXPECT_EQ(irm().bandwidthAvailable(), 4915u);
    ASSERT_EQ(transporter->Start(false), 0);
    EXPECT_FALSE(irm().channelFree(static_cast<UInt8>(out.channel)));
    EXPECT_EQ(irm().bandwidthAvailable(), 4915u - unitsAt400(1, 8));
    EXPECT_EQ(locksAt(fwsim::kBandwidthAvailableOffset), 2u);

    ASSERT_EQ(transporter->Stop(false), 0);
    EXPECT_EQ(irm().bandwidthAvailable(), 4915u);
    EXPECT_FALSE(kernel().audioDevices().begin()->second.running);
}

TEST_F(PCTransporterTest, DoubleRateStreamsCarrySixteenBlocksPerPacket) {
    outputAudio("Out 1", kNone, kNone, 96000);
    outputAudio("Out 2", 0, kNone, 96000);
    ASSERT_EQ(transporter->Start(false), 0);
    EXPECT_EQ(irm().bandwidthAvailable(), 4915u - unitsAt400(2, 16));
}

TEST_F(PCTransporterTest, ARefusedBandwidthStopsWhatTheStartBegan) {
    outputAudio("Out 1");
    irm().takeBandwidth(4915 - 100);
    EXPECT_EQ(transporter->Start(false), kIOReturnNoBandwidth);
    EXPECT_FALSE(kernel().audioDevices().begin()->second.running);
    EXPECT_EQ(irm().bandwidthAvailable(), 100u);
}

// A running output holds what its stream needs at the speed it sends at: a slower bus takes more for the same packets
// and a faster one less, at once, not at the output's next start. Where the bus has no more to give, the stream keeps
// its speed and what it held. A stopped output takes nothing until it starts, at the speed it has then.
TEST_F(PCTransporterTest, ASpeedChangeOfARunningOutputTakesOrGivesBackTheDifferenceAtOnce) {
    const MadeStream out = outputAudio("Out 1");
    const auto streamSpeed = [&] { return kernel().isochStreams().begin()->second.speed; };
    ASSERT_EQ(transporter->Start(false), 0);
    ASSERT_EQ(irm().bandwidthAvailable(), 4915u - unitsAt400(1, 8));

    EXPECT_EQ(transporter->SetOutputSpeed(out.isochID, 200), 0);
    EXPECT_EQ(streamSpeed(), static_cast<UInt32>(kFWSpeed200MBit));
    EXPECT_EQ(irm().bandwidthAvailable(), 4915u - unitsAt200(1, 8));
    EXPECT_EQ(transporter->SetOutputSpeed(out.isochID, 400), 0);
    EXPECT_EQ(irm().bandwidthAvailable(), 4915u - unitsAt400(1, 8));

    // Stopped, the speed changes alone; the next start takes what the stream needs at it.
    ASSERT_EQ(transporter->Stop(false), 0);
    EXPECT_EQ(transporter->SetOutputSpeed(out.isochID, 200), 0);
    EXPECT_EQ(irm().bandwidthAvailable(), 4915u);
    ASSERT_EQ(transporter->Start(false), 0);
    EXPECT_EQ(irm().bandwidthAvailable(), 4915u - unitsAt200(1, 8));
    ASSERT_EQ(transporter->SetOutputSpeed(out.isochID, 400), 0);

    // Another client leaves less than S200 would need beside what the stream holds.
    const UInt32 leftOver = unitsAt200(1, 8) - unitsAt400(1, 8) - 1;
    irm().takeBandwidth(irm().bandwidthAvailable() - leftOver);
    EXPECT_EQ(transporter->SetOutputSpeed(out.isochID, 200), kIOReturnNoBandwidth);
    EXPECT_EQ(streamSpeed(), static_cast<UInt32>(kFWSpeed400MBit));
    EXPECT_EQ(irm().bandwidthAvailable(), leftOver);
    EXPECT_TRUE(kernel().audioDevices().begin()->second.running);
    ASSERT_EQ(transporter->Stop(false), 0);
    EXPECT_EQ(irm().bandwidthAvailable(), leftOver + unitsAt400(1, 8));
}

TEST_F(PCTransporterTest, InputStartStartsTheDevicesButTakesNoBusResources) {
    inputAudio("In 1", 3, 12);
    ASSERT_EQ(transporter->Start(true), 0);
    EXPECT_TRUE(kernel().audioDevices().begin()->second.running);
    EXPECT_EQ(irm().bandwidthAvailable(), 4915u);
    EXPECT_TRUE(irm().channelFree(12));
    UInt32 channel = 0;
    ASSERT_EQ(transporter->GetIsochChannel(true, 3, &channel), 0);
    EXPECT_EQ(channel, 12u);
}

// The audio device carries both directions, so running it for an input transmits the output streams too: after a
// reset that left the output's channel to another client, an input start must not run the output on it.
TEST_F(PCTransporterTest, AnInputStartWaitsWhileAnOutputHasNotTakenItsChannelBack) {
    const MadeStream out = outputAudio("Out 1");
    inputAudio("In 1", 3, 12);
    ASSERT_EQ(transporter->Start(false), 0);
    const auto& device = kernel().audioDevices().begin()->second;
    ASSERT_TRUE(device.running);

    net.resetBus();
    for (UInt8 channel = 0; channel < 64; ++channel) irm().takeChannel(channel);
    EXPECT_NE(transporter->Start(false), 0);
    EXPECT_FALSE(device.running);
    EXPECT_EQ(transporter->Start(true), 0);
    EXPECT_FALSE(device.running) << "the output would transmit on channel " << out.channel;
    EXPECT_EQ(irm().bandwidthAvailable(), 4915u);

    // Running, the input is stopped by the next start that finds the output's channel not held.
    net.resetBus();
    ASSERT_EQ(transporter->Start(false), 0);
    ASSERT_TRUE(device.running);
    net.resetBus();
    EXPECT_EQ(transporter->Start(true), 0);
    EXPECT_FALSE(device.running);

    // Once the output holds its channel again, both directions run.
    ASSERT_EQ(transporter->Start(false), 0);
    EXPECT_TRUE(device.running);
    EXPECT_FALSE(irm().channelFree(static_cast<UInt8>(out.channel)));
    EXPECT_EQ(transporter->Start(true), 0);
    EXPECT_TRUE(device.running);
}

TEST_F(PCTransporterTest, TheSamplePeriodFollowsTheOutputStreamsRate) {
    const MadeStream at48 = outputAudio("Out 48k");
    UInt32 period = 0;
    ASSERT_EQ(transporter->GetOutputSamplePeriod(at48.isochID, &period), 0);
    EXPECT_EQ(period, 512u);
    ASSERT_EQ(transporter->SetSFC(false, at48.isochID, 96000), 0);
    ASSERT_EQ(transporter->GetOutputSamplePeriod(at48.isochID, &period), 0);
    EXPECT_EQ(period, 256u);
    EXPECT_EQ(kernel().isochStreams().begin()->second.sampleRate, 96000u);
    EXPECT_EQ(transporter->GetOutputSamplePeriod(7, &period), kTarnStreamNotFound);
    EXPECT_EQ(transporter->GetIsochChannel(false, 7, &period), kTarnNoComputerStream);
}

TEST_F(PCTransporterTest, NamesAndFixedAnswers) {
    std::string text;
    struct Name {
        unsigned int index;
        OSStatus status;
        const char* value;
    };
    const Name names[] = {{1, 0, "Velmor"},      {2, 0, "Streaming Driver"}, {3, 0, "Velmor"},
                          {4, 0, "Tarn Driver"}, {5, 0, "Tarn Driver"},      {6, unimpErr, ""}};
    for (const Name& n : names) {
        text.clear();
        EXPECT_EQ(transporter->GetNameString(n.index, text), n.status) << n.index;
        EXPECT_EQ(text, n.value) << n.index;
    }
    EXPECT_EQ(transporter->SetNameString(5, "Studio Mac"), 0);
    EXPECT_EQ(transporter->SetNameString(4, "x"), kTarnNameReadOnly);
    ASSERT_EQ(transporter->GetNameString(5, text), 0);
    EXPECT_EQ(text, "Tarn Driver");

    EXPECT_EQ(transporter->SetOutputTransferDelay(0, 9830), 0);
    EXPECT_EQ(transporter->SetOutputTransferDelay(0, 9831), unimpErr);
    UInt32 speed = 0;
    EXPECT_EQ(transporter->GetMaxSpeed(&speed), 0);
    EXPECT_EQ(speed, 400u);
    EXPECT_NE(transporter->getPlugHALID(false, 0, 0, 0, 0), transporter->getPlugHALID(false, 0, 0, 0, 0));

    const std::vector<char> list = transporter->GetHALPropertyList();
    EXPECT_EQ(std::string(list.begin(), list.end()),
              "<?xml version=\"1.0\"?>\n<PropertyList>\n  <name>Property1</name>\n  <name>Property2</name>\n"
              "</PropertyList>\n");
    EXPECT_EQ(transporter->GetHALPropertyValue("Property2", text), 0);
    EXPECT_EQ(text, "value2");
    EXPECT_EQ(failureOf([&] { transporter->GetHALPropertyValue("Identify", text); }), 1016);
    EXPECT_EQ(failureOf([&] { transporter->SetHALProperty("Property1", "x"); }), 1016);
    EXPECT_EQ(failureOf([&] { transporter->GetMaxBusSpeedToDevice(); }), 1013);
}

TEST(ComputerTransporterSpeeds, ConvertBetweenIOKitCodesAndMegabits) {
    const std::pair<IOFWSpeed, UInt32> pairs[] = {
        {kFWSpeed100MBit, 100}, {kFWSpeed200MBit, 200}, {kFWSpeed400MBit, 400}, {kFWSpeed800MBit, 800}};
    for (const auto& [code, megabits] : pairs) {
        EXPECT_EQ(fromFWspeed(code), megabits);
        EXPECT_EQ(toFWSpeed(megabits), code);
    }
    EXPECT_EQ(fromFWspeed(kFWSpeedInvalid), 0u);
    EXPECT_EQ(toFWSpeed(1600), kFWSpeed400MBit);
}

TEST_F(PCTransporterTest, DestroyingTheTransporterGivesEverythingBack) {
    outputAudio("Out 1");
    inputAudio("In 1", 2, 9);
    create(false, 1, kMIDI, 0, 0, kNone, 48000, kNone, "MIDI Out");
    ASSERT_EQ(transporter->Start(false), 0);
    transporter.reset();
    EXPECT_TRUE(kernel().audioStreams().empty());
    EXPECT_TRUE(kernel().midiPlugs().empty());
    EXPECT_TRUE(kernel().isochStreams().empty());
    EXPECT_TRUE(kernel().audioDevices().empty());
    EXPECT_TRUE(kernel().midiDevices().empty());
    EXPECT_FALSE(kernel().isOpen());
    EXPECT_EQ(irm().channelsAvailableHi(), 0xFFFFFFFFu);
    EXPECT_EQ(irm().channelsAvailableLo(), 0xFFFFFFFFu);
    EXPECT_EQ(irm().bandwidthAvailable(), 4915u);
}

// The network goes while the computer streams out (its controller went away with the studio): the bus can no
// longer be read, yet stopping the output and destroying the transporter end without a failure escaping, since the
// bandwidth went with the bus. A program that loses its network still disconnects and quits.
TEST(ComputerTransporter, StreamingOutWhenTheNetworkWentStopsAndGoesWithoutAFailureEscaping) {
    auto net = std::make_unique<fwsim::SimNetwork>(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{}));
    StagedSystemRoot root;
    ComputerOnSimulator computer;
    auto transporter = std::make_unique<CPCTransporter>(&computer.bus(), 0);
    UInt32 sequence = kNone;
    UInt32 channel = kNone;
    UInt32 subSequence = kNone;
    transporter->CreateNewStream(false, 0, kAudio, kNone, kNone, kNone, 48000, kNone, &sequence, &channel,
                                 &subSequence, "{Out 1}", "Out 1");
    ASSERT_EQ(transporter->Start(false), 0);
    ASSERT_LT(net->irm().bandwidthAvailable(), 4915u) << "no bandwidth held";
    net.reset();  // the studio goes
    EXPECT_NO_THROW(transporter->Stop(false));
    EXPECT_NO_THROW(transporter.reset());
}

TEST(ComputerTransporter, AComputerGuidThatCannotBeReadFailsWithTheStreamingDriverErrorObject) {
    // The FireWire layer refuses a GUID of all ones as unreadable.
    fwsim::SimNetwork net =
        fwsim::SimNetwork::withComputer(fwsim::Computer{.guid = 0xFFFFFFFFFFFFFFFFull}, fwsim::TestNode{});
    StagedSystemRoot root;
    ComputerOnSimulator computer;
    EXPECT_THROW(CPCTransporter(&computer.bus(), 0), VelmorTarn::ETarnStreamingDriverError);
    EXPECT_TRUE(net.streamDevice().callLog().empty());
}
