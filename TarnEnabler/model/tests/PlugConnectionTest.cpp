/*
 * Exercises connecting and disconnecting plugs between fake devices. A test opens devices whose
 * FakeTransporter it sets up in a lambda, calls connect() or disconnect() on a plug, and then
 * checks two views of the result: the model (peers, connection counts, running flags) and the
 * transporter's log of calls. Whole logs are compared in order, so a changed sequence of stops,
 * settings and starts fails a test even when the end state is right. Tests that need set-up calls
 * first clear the logs before the step they examine.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MacErrors.h"
#include "TestTarnDevice.h"

namespace tarn_test {
namespace {

using Log = std::vector<std::string>;

std::vector<VelmorTarn::ITarnPlug*> connectionsOf(VelmorTarn::ITarnPlug* plug) {
    std::vector<VelmorTarn::ITarnPlug*> peers;
    plug->getConnections(peers);
    return peers;
}

// A source device sending on channel 5 and a sink device; neither streams yet.
struct Pair : ::testing::Test {
    // Sequence 1 gets number 6, sub-sequence 2 and data type 0x40, all different from its index,
    // so a connection that passed on the index instead of the values read from the source would
    // show in the log.
    FakeDevice source = openDevice([](FakeTransporter& fake) {
        audioInOut(fake, 5);
        fake.setSequences(kOut, 0, kPlugTypeAudio, 2);
        fake.sequence(kOut, 0, kPlugTypeAudio, 1).number = 6;
        fake.sequence(kOut, 0, kPlugTypeAudio, 1).subsequences = {2};
        fake.sequence(kOut, 0, kPlugTypeAudio, 1).dataType = 0x40;
    });
    FakeDevice sink = openDevice([](FakeTransporter& fake) { audioInOut(fake, 9); });

    CTarnPlug* sourceAudio(std::size_t index) { return source->plug(kOut, kPlugTypeAudio, index); }
    CTarnPlug* sinkAudio(std::size_t index) { return sink->plug(kIn, kPlugTypeAudio, index); }
    void clearLogs() {
        source.fake().clearLog();
        sink.fake().clearLog();
    }
};

TEST_F(Pair, ConnectingRoutesTheDestinationToTheSourcesChannelSequenceAndSubsequenceAndStartsBoth) {
    // The sink's first input takes over what the source's second output sends: sequence number 6,
    // sub-sequence 2, data type 64 (0x40) and finally channel 5. The settings come after both
    // directions have been stopped and before the input starts.
    sourceAudio(1)->connect(sinkAudio(0), false);

    EXPECT_EQ(sink.fake().log(), (Log{"Stop(out)", "Stop(in)", "SetSFC(in,0,48000)", "SetSequenceNumber(in,0,0,0,6)",
                                      "SetSubsequenceNumber(in,0,0,0,0,2)", "SetSequenceDataType(in,0,0,0,64)",
                                      "SetIsochChannel(in,0,5)", "Start(in)"}));
    // The source receives no settings; routing is done entirely on the destination, and the source
    // only stops and starts.
    EXPECT_EQ(source.fake().log(), (Log{"Stop(out)", "Stop(in)", "Start(out)"}));
    EXPECT_EQ(connectionsOf(sourceAudio(1)), std::vector<VelmorTarn::ITarnPlug*>{sinkAudio(0)});
    EXPECT_EQ(connectionsOf(sinkAudio(0)), std::vector<VelmorTarn::ITarnPlug*>{sourceAudio(1)});
    EXPECT_EQ(source->outputConnections(), 1u);
    EXPECT_EQ(sink->inputConnections(), 1u);
    EXPECT_TRUE(source->outputRunning());
    EXPECT_TRUE(sink->inputRunning());
    // The sink's output neither ran before nor has a connection, so it stays stopped.
    EXPECT_FALSE(sink->outputRunning());
}

TEST_F(Pair, ConnectingFromEitherEndMakesTheSameConnection) {
    // The input is the caller here, yet the channel still flows from source to sink: the sink's
    // input ends on 5, not the other way round.
    sinkAudio(0)->connect(sourceAudio(1), false);
    EXPECT_EQ(connectionsOf(sourceAudio(1)), std::vector<VelmorTarn::ITarnPlug*>{sinkAudio(0)});
    EXPECT_EQ(sink.fake().stream(kIn, 0).channel, 5u);
    EXPECT_EQ(source->outputConnections(), 1u);
    EXPECT_EQ(sink->inputConnections(), 1u);
}

// The empty logs at the end show that the direction and null checks come before the first Stop, so
// a refused call does not interrupt streams that are running.
TEST_F(Pair, ConnectionsBetweenPlugsOfTheSameDirectionOrToNothingAreRefusedBeforeAnythingStops) {
    CTarnPlug* otherOutput = source->plug(kOut, kPlugTypeAudio, 0);
    EXPECT_EQ(failureOf([&] { sourceAudio(1)->connect(otherOutput, false); }), 1011);
    EXPECT_EQ(failureOf([&] { sinkAudio(0)->connect(sinkAudio(1), false); }), 1011);
    EXPECT_EQ(failureOf([&] { sinkAudio(0)->connect(nullptr, false); }), 1011);
    EXPECT_TRUE(source.fake().log().empty());
    EXPECT_TRUE(sink.fake().log().empty());
}

TEST_F(Pair, ASecondSourceForAnInputIsRefusedAndLeavesTheModelAndStreamsAsTheyWere) {
    FakeDevice third = openDevice([](FakeTransporter& fake) { audioInOut(fake, 11); });
    sourceAudio(1)->connect(sinkAudio(0), false);
    // Gives the rollback something to restore: this input has no connection in the model, so it
    // can come back only because it ran before the attempt.
    third->start(kIn);  // the third device was receiving something else
    clearLogs();
    third.fake().clearLog();

    CTarnPlug* intruder = third->plug(kOut, kPlugTypeAudio, 0);
    EXPECT_EQ(failureOf([&] { intruder->connect(sinkAudio(0), false); }), 1011);

    EXPECT_TRUE(connectionsOf(intruder).empty());
    EXPECT_EQ(connectionsOf(sinkAudio(0)), std::vector<VelmorTarn::ITarnPlug*>{sourceAudio(1)});
    EXPECT_EQ(third->outputConnections(), 0u);
    // A count of 2 here would mean that the refused attempt was counted and not taken back.
    EXPECT_EQ(sink->inputConnections(), 1u);
    // What was stopped for the attempt runs again; what the attempt started is stopped again.
    EXPECT_EQ(sink.fake().log(), (Log{"Stop(out)", "Stop(in)", "Start(in)"}));
    // The source side is started before the destination refuses, which is why Start(out) is
    // followed by Stop(out). The input that ran before is started last.
    EXPECT_EQ(third.fake().log(), (Log{"Stop(out)", "Stop(in)", "Start(out)", "Stop(out)", "Start(in)"}));
    EXPECT_TRUE(sink->inputRunning());
    EXPECT_TRUE(third->inputRunning());
    EXPECT_FALSE(third->outputRunning());
}

// Rolling back the second attempt must not remove the first connection, although both name the
// same two plugs. The peer lists and the counts of 1 check this from both ends.
TEST_F(Pair, ConnectingTheSamePairTwiceIsRefusedAndKeepsTheFirstConnection) {
    sourceAudio(1)->connect(sinkAudio(0), false);
    EXPECT_EQ(failureOf([&] { sourceAudio(1)->connect(sinkAudio(0), false); }), 1011);
    EXPECT_EQ(connectionsOf(sourceAudio(1)), std::vector<VelmorTarn::ITarnPlug*>{sinkAudio(0)});
    EXPECT_EQ(connectionsOf(sinkAudio(0)), std::vector<VelmorTarn::ITarnPlug*>{sourceAudio(1)});
    EXPECT_EQ(source->outputConnections(), 1u);
    EXPECT_EQ(sink->inputConnections(), 1u);
}

TEST_F(Pair, AConnectionTheDeviceRefusesHalfwayIsRolledBackAndBothDevicesStreamAsBefore) {
    // One stream on each device runs in the direction the connection does not use, so the restart
    // after the failure can be told apart from the start of the new connection.
    source->start(kIn);
    sink->start(kOut);
    clearLogs();
    // SetIsochChannel is the last setting before the input starts, so the failure strikes when all
    // the others have already reached the sink and the source's output is running.
    sink.fake().fail("SetIsochChannel", ioErr, 1);

    EXPECT_EQ(failureOf([&] { sourceAudio(1)->connect(sinkAudio(0), false); }), 1002);

    EXPECT_TRUE(connectionsOf(sourceAudio(1)).empty());
    EXPECT_TRUE(connectionsOf(sinkAudio(0)).empty());
    EXPECT_EQ(source->outputConnections(), 0u);
    EXPECT_EQ(sink->inputConnections(), 0u);
    EXPECT_EQ(source.fake().log(), (Log{"Stop(out)", "Stop(in)", "Start(out)", "Stop(out)", "Start(in)"}));
    // The settings already sent are not taken back; the rollback covers the model and the running
    // state. The sink's output starts again, its input does not.
    EXPECT_EQ(sink.fake().log(),
              (Log{"Stop(out)", "Stop(in)", "SetSFC(in,0,48000)", "SetSequenceNumber(in,0,0,0,6)",
                   "SetSubsequenceNumber(in,0,0,0,0,2)", "SetSequenceDataType(in,0,0,0,64)",
                   "SetIsochChannel(in,0,5)", "Start(out)"}));
    EXPECT_TRUE(source->inputRunning());
    EXPECT_FALSE(source->outputRunning());
    EXPECT_TRUE(sink->outputRunning());
    EXPECT_FALSE(sink->inputRunning());
}

TEST_F(Pair, AnAudioDestinationAtAnotherRateIsRefused) {
    // The rate changes in the transporter after the device was opened, so the refusal comes only
    // if connect() looks at the current rate.
    sink.fake().stream(kIn, 0).sfc = 44100;
    EXPECT_EQ(failureOf([&] { sourceAudio(0)->connect(sinkAudio(0), false); }), 1011);
    EXPECT_TRUE(connectionsOf(sinkAudio(0)).empty());
}

TEST_F(Pair, ASourceWithoutChannelIsRefused) {
    // Without a channel on the source's stream there is nothing the destination could be tuned to,
    // so the attempt ends with 1011 and no peer is recorded.
    source.fake().stream(kOut, 0).channel = kNoChannel;
    EXPECT_EQ(failureOf([&] { sourceAudio(0)->connect(sinkAudio(0), false); }), 1011);
    EXPECT_TRUE(connectionsOf(sourceAudio(0)).empty());
}

// Both devices are still stopped and the connection is still counted, but even the source's input,
// which ran before, stays off. Whoever passes true has to restart the devices afterwards.
TEST_F(Pair, WithTheDeferFlagNothingIsStartedAgain) {
    source->start(kIn);
    clearLogs();
    sourceAudio(1)->connect(sinkAudio(0), true);

    EXPECT_EQ(source.fake().count("Start"), 0);
    EXPECT_EQ(sink.fake().count("Start"), 0);
    EXPECT_FALSE(source->inputRunning());
    EXPECT_FALSE(source->outputRunning());
    EXPECT_FALSE(sink->inputRunning());
    EXPECT_EQ(source->outputConnections(), 1u);
    EXPECT_EQ(sink->inputConnections(), 1u);
}

TEST_F(Pair, WithoutTheDeferFlagEachDeviceRestartsWhatRanOrNowHasConnections) {
    source->start(kIn);
    clearLogs();
    sourceAudio(1)->connect(sinkAudio(0), false);
    EXPECT_TRUE(source->inputRunning());
    EXPECT_TRUE(source->outputRunning());
    // The output starts because it now has a connection, the input because it ran before; the
    // output goes first.
    EXPECT_EQ(source.fake().log(), (Log{"Stop(out)", "Stop(in)", "Start(out)", "Start(in)"}));
}

TEST_F(Pair, DisconnectingTakesTheDestinationOffItsSubsequenceAndRestartsOnlyWhatStillHasConnections) {
    FakeDevice second = openDevice([](FakeTransporter& fake) { audioInOut(fake, 12); });
    sourceAudio(1)->connect(sinkAudio(0), false);
    // Gives the source's output a second listener, so that after the first one leaves it still has
    // a reason to run.
    sourceAudio(1)->connect(second->plug(kIn, kPlugTypeAudio, 1), false);
    clearLogs();

    sinkAudio(0)->disconnect(sourceAudio(1), false);

    EXPECT_EQ(connectionsOf(sourceAudio(1)),
              std::vector<VelmorTarn::ITarnPlug*>{second->plug(kIn, kPlugTypeAudio, 1)});
    EXPECT_TRUE(connectionsOf(sinkAudio(0)).empty());
    // 4294967295, the largest UInt32, goes out as the sub-sequence number to take the input off.
    // The second Stop(in) stands where a restart would be, since the input count has dropped to 0.
    EXPECT_EQ(sink.fake().log(),
              (Log{"Stop(out)", "Stop(in)", "SetSubsequenceNumber(in,0,0,0,0,4294967295)", "Stop(in)"}));
    EXPECT_EQ(source.fake().log(), (Log{"Stop(out)", "Stop(in)", "Start(out)"}));
    EXPECT_EQ(source->outputConnections(), 1u);
    EXPECT_EQ(sink->inputConnections(), 0u);
    EXPECT_FALSE(sink->inputRunning());
}

// Without a peer, an input is only taken off its sub-sequence, with no stop or start, and the
// defer flag suppresses even that. The 1 in the expected call is the sequence of sinkAudio(1). An
// output has nothing to take off and is refused.
TEST_F(Pair, DisconnectingWithoutPeer) {
    clearLogs();
    sinkAudio(1)->disconnect(nullptr, true);
    EXPECT_TRUE(sink.fake().log().empty());
    sinkAudio(1)->disconnect(nullptr, false);
    EXPECT_EQ(sink.fake().log(), (Log{"SetSubsequenceNumber(in,0,0,1,0,4294967295)"}));
    EXPECT_EQ(failureOf([&] { sourceAudio(0)->disconnect(nullptr, false); }), 1011);
}

TEST_F(Pair, ClockConnectionsSetTheDestinationsSytChannelAndDisconnectingReturnsItToItsOwnClock) {
    // A source that follows another clock would pass that one on, so the test starts from this
    // state to see connect() reset it to kNoChannel.
    source.fake().sytChannel = 2;  // the source was following someone else
    CTarnPlug* clockOut = source->plug(kOut, kPlugTypeWordClock, 0);
    CTarnPlug* clockIn = sink->plug(kIn, kPlugTypeWordClock, 0);

    clockOut->connect(clockIn, false);
    // 5 is the channel of the source's output stream, which the sink now takes its clock from.
    EXPECT_EQ(sink.fake().sytChannel, 5u);
    EXPECT_EQ(source.fake().sytChannel, kNoChannel);
    EXPECT_EQ(clockIn->getIsochChannel(), 5u);
    EXPECT_EQ(source.fake().log({"SetSYTSynchChannel"}), (Log{"SetSYTSynchChannel(4294967295)"}));
    EXPECT_EQ(sink.fake().log({"SetSYTSynchChannel"}), (Log{"SetSYTSynchChannel(5)"}));

    clockOut->disconnect(clockIn, false);
    EXPECT_EQ(sink.fake().sytChannel, kNoChannel);
    EXPECT_TRUE(connectionsOf(clockIn).empty());
}

TEST_F(Pair, ADeviceDeletedWithConnectionsLeavesNoPeerPointingAtItsPlugs) {
    sourceAudio(1)->connect(sinkAudio(0), false);
    CTarnPlug* input = sinkAudio(0);
    // The input belongs to the sink and outlives this, so its peer list can be read afterwards; a
    // peer left there would point at a deleted plug.
    source.device.reset();

    EXPECT_TRUE(connectionsOf(input).empty());
    EXPECT_EQ(sink->inputConnections(), 0u);
    EXPECT_FALSE(sink->isConnected());
}

// The computer's device makes a plug for each stream it creates and removes it with its last connection.
TEST(ComputerPlugs, TheLastDisconnectionRemovesTheComputersPlugAndTheDevicesAreRestartedAfterwards) {
    FakeDevice pc = openDevice([](FakeTransporter& fake) { audioInOut(fake, 1); }, TestTarnDevice::Kind::computer);
    FakeDevice device = openDevice([](FakeTransporter& fake) { audioInOut(fake, 8); });
    FakeDevice listener = openDevice([](FakeTransporter& fake) { audioInOut(fake, 9); });
    const UInt32 id = pc->addDynamicPlug(kOut, 0, kPlugTypeAudio, 0, 0, 0, 48000, 1, "{endpoint}", "To device");
    VelmorTarn::ITarnPlug* pcPlug = pc->getPlug(id);
    EXPECT_EQ(pcPlug->getNickName(), "To device");
    CTarnPlug* first = device->plug(kIn, kPlugTypeAudio, 0);
    CTarnPlug* second = device->plug(kIn, kPlugTypeAudio, 1);
    pcPlug->connect(first, false);
    pcPlug->connect(second, false);
    // This connection is unrelated to the computer, but it gives the device's output a reason to
    // run again after the last disconnection.
    device->plug(kOut, kPlugTypeAudio, 0)->connect(listener->plug(kIn, kPlugTypeAudio, 0), false);

    first->disconnect(pcPlug, false);
    EXPECT_EQ(pc->getNumPlugs(kOut, kPlugTypeAudio), 1u);
    // The plug still feeds `second`, so the first disconnection must not remove it.
    EXPECT_TRUE(pc->deletedDynamicPlugs.empty());

    device.fake().clearLog();
    second->disconnect(pcPlug, false);
    EXPECT_EQ(pc->deletedDynamicPlugs, std::vector<unsigned int>{id});
    EXPECT_EQ(pc->getNumPlugs(kOut, kPlugTypeAudio), 0u);
    EXPECT_EQ(failureOf([&] { pc->getPlug(id); }), 1011);
    EXPECT_EQ(pc->outputConnections(), 0u);
    // The device's output still feeds the listener, so it runs again; its inputs have nothing left.
    EXPECT_EQ(device.fake().log({"Start", "Stop"}), (Log{"Stop(out)", "Stop(in)", "Stop(in)", "Start(out)"}));
    EXPECT_TRUE(device->outputRunning());
    EXPECT_FALSE(device->inputRunning());
}

TEST(ComputerPlugs, TheComputersInputClockPlugStaysAfterItsLastConnection) {
    FakeDevice pc = openDevice([](FakeTransporter& fake) { audioInOut(fake, 1); }, TestTarnDevice::Kind::computer);
    FakeDevice device = openDevice([](FakeTransporter& fake) { audioInOut(fake, 8); });
    CTarnPlug* pcClockIn = pc->plug(kIn, kPlugTypeWordClock, 0);
    CTarnPlug* deviceClockOut = device->plug(kOut, kPlugTypeWordClock, 0);

    deviceClockOut->connect(pcClockIn, false);
    EXPECT_EQ(pc.fake().sytChannel, 8u);
    deviceClockOut->disconnect(pcClockIn, false);

    // The deletion is still reported for the clock plug, but its container keeps it: the count
    // below stays 1.
    EXPECT_EQ(pc->deletedDynamicPlugs, std::vector<unsigned int>{pcClockIn->getPlugID()});
    EXPECT_EQ(pc->getNumPlugs(kIn, kPlugTypeWordClock), 1u);
}

TEST(ComputerPlugs, DisposingOfConnectedComputerPlugsDisconnectsEachOnce) {
    FakeDevice pc = openDevice([](FakeTransporter& fake) { audioInOut(fake, 1); }, TestTarnDevice::Kind::computer);
    FakeDevice device = openDevice([](FakeTransporter& fake) { audioInOut(fake, 8); });
    // Both connections are made with the defer flag, so the streams are not restarted and disposal
    // starts from two connected plugs.
    for (UInt32 k = 0; k < 2; ++k) {
        const UInt32 id = pc->addDynamicPlug(kOut, 0, kPlugTypeAudio, k, 0, 0, 48000, 1, "", "");
        pc->getPlug(id)->connect(device->plug(kIn, kPlugTypeAudio, k), true);
    }

    pc->container(kOut, kPlugTypeAudio)->DisposePlugs(true);

    EXPECT_EQ(pc->getNumPlugs(kOut, kPlugTypeAudio), 0u);
    // Losing its last connection already removes a computer's plug, so disposal meets plugs that
    // go away while it disconnects them. A size above 2 would mean that one was reported twice.
    EXPECT_EQ(pc->deletedDynamicPlugs.size(), 2u);
    EXPECT_EQ(device->inputConnections(), 0u);
    EXPECT_TRUE(connectionsOf(device->plug(kIn, kPlugTypeAudio, 0)).empty());
}

}  // namespace
}  // namespace tarn_test
