// Streams of every device family and of the computer running across bus resets beside another bus client. IEEE
// 1394 puts the isochronous resource manager's registers back to their initial values at every reset, and each
// holder takes again what its streams use: after the bus manager has handled a reset, the registers show taken
// exactly what the devices' registers say they run, what the computer's stream device runs, and what the other
// client holds; a stream that finds no room any more stops, and the trace names its device and why. Whatever
// resets came between, a disconnection gives back only what is held now, never the other client's.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BusManagerFixture.h"
#include "DeviceFamilies.h"
#include "WhatRunsOnTheBus.h"

using namespace fwsim;

namespace tarn_test {
namespace {

// Another bus client holds two channels and some bandwidth from the start and after every reset.
const OtherClient kOther{{60, 61}, 300};

class ResourcesAcrossReset : public BusManagerFixture, public testing::WithParamInterface<TwoOfAFamily> {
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
        plug(first, kOut, kPlugTypeAudio)->connect(plug(second, kIn, kPlugTypeAudio), false);
        ASSERT_NE(toComputer(second), nullptr);
        ASSERT_NE(fromComputer(first), nullptr);
        computer().start(kOut);
        computer().start(kIn);
        ASSERT_EQ(takenOnTheBus(net()), whatRuns(net(), kOther)) << "before any reset";
        ASSERT_FALSE(sentOnTheBus(net()).empty());
    }
    // The computer's new input on the device's first audio output's stream, connected.
    VelmorTarn::ITarnPlug* toComputer(CTarnTransporter* from) {
        VelmorTarn::ITarnPlug* output = plug(from, kOut, kPlugTypeAudio);
        std::vector<UInt32> ids;
        from->getStreamingDriverIsochIDs(ids);
        const UInt32 id = computer().addDynamicPlug(
            kIn, ids.at(output->getIsochID()), kPlugTypeAudio, output->getSequenceNumber(),
            output->getSubsequenceNumber(), VelmorTarn::kDataTypeRaw, 48000, output->getIsochChannel(),
            output->getUniqueStreamEndpointId(), "From the family");
        VelmorTarn::ITarnPlug* input = computer().getPlug(id);
        output->connect(input, false);
        return input;
    }
    // The computer's new output, connected to the device's first audio input.
    VelmorTarn::ITarnPlug* fromComputer(CTarnTransporter* to) {
        VelmorTarn::ITarnPlug* input = plug(to, kIn, kPlugTypeAudio);
        const UInt32 id = computer().addDynamicPlug(kOut, 0, kPlugTypeAudio, kNoChannel, kNoChannel,
                                                    VelmorTarn::kDataTypeRaw, 48000, 0,
                                                    input->getUniqueStreamEndpointId(), "To the family");
        VelmorTarn::ITarnPlug* output = computer().getPlug(id);
        input->connect(output, false);
        return output;
    }
    // What a device sends now, as its registers show it.
    std::vector<Transmission> sentBy(UInt64 guid) {
        return net().bus().anyNodeByGuid(guid)->model()->transmitting();
    }
    void disconnectEverything() {
        for (VelmorTarn::ITarnDevice* device : {static_cast<VelmorTarn::ITarnDevice*>(device(kGuidA)),
                                                static_cast<VelmorTarn::ITarnDevice*>(device(kGuidB)),
                                                static_cast<VelmorTarn::ITarnDevice*>(&computer())}) {
            std::vector<VelmorTarn::ITarnPlug*> plugs;
            device->getPlugs(plugs);
            for (VelmorTarn::ITarnPlug* input : plugs) {
                if (!input->isDestination()) continue;
                for (VelmorTarn::ITarnPlug* output : connectionsOf(input)) input->disconnect(output, false);
            }
        }
    }
};

TEST_P(ResourcesAcrossReset, EveryStreamHoldsWhatItRunsAgainAfterEachReset) {
    ASSERT_NO_FATAL_FAILURE(startRing());
    const BusTaken running = whatRuns(net(), kOther);
    const std::vector<Transmission> sent = sentOnTheBus(net());
    for (int resets = 1; resets <= 3; ++resets) {
        SCOPED_TRACE(testing::Message() << "after reset " << resets);
        reset();
        EXPECT_EQ(sentOnTheBus(net()), sent) << "every stream runs on";
        EXPECT_EQ(whatRuns(net(), kOther), running);
        EXPECT_EQ(takenOnTheBus(net()), running);
    }
}

// The disconnections after the resets give back what was taken again, and nothing more: the other client's units
// and channels stay taken.
TEST_P(ResourcesAcrossReset, ADisconnectionAfterResetsGivesBackOnlyWhatIsHeldNow) {
    ASSERT_NO_FATAL_FAILURE(startRing());
    reset();
    reset();

    disconnectEverything();

    EXPECT_TRUE(sentOnTheBus(net()).empty());
    EXPECT_EQ(takenOnTheBus(net()), whatRuns(net(), kOther));
    EXPECT_EQ(takenOnTheBus(net()), (BusTaken{kOther.units, kOther.channels}));
}

// Right after a reset, before this computer hears of it, the other client takes all but a few units: the
// family's devices cannot have their bandwidth back and stop, the trace naming each and why (1005: no room), and
// the registers show taken what still runs and the other client's; the disconnection afterwards frees none of it.
TEST_P(ResourcesAcrossReset, AStreamTheBusHasNoRoomForAfterAResetStopsAndIsNamed) {
    ASSERT_NO_FATAL_FAILURE(startRing());
    constexpr UInt32 kLeftFree = 10;
    net().resetBus();
    const UInt32 taken = net().irm().bandwidthAvailable() - kLeftFree;
    net().irm().takeBandwidth(taken);
    const OtherClient other{kOther.channels, kOther.units + taken};
    testing::internal::CaptureStdout();
    pump();
    const std::string trace = testing::internal::GetCapturedStdout();

    EXPECT_TRUE(sentOnTheBus(net()).empty());
    EXPECT_EQ(takenOnTheBus(net()), whatRuns(net(), other));
    const std::string name = device(kGuidA)->getNameString(VelmorTarn::kNameStringModel);
    EXPECT_NE(trace.find("CTarnBusManager::updateDeviceMap() '" + name +
                         "' did not start again after the bus change: 1005\n"),
              std::string::npos)
        << trace;
    disconnectEverything();
    EXPECT_EQ(takenOnTheBus(net()), (BusTaken{other.units, other.channels}));
}

// A device that left the bus while it sent and comes back still sending, after the resets have given back what its
// stream held: its output, which no connection uses any more, is stopped, and gives back nothing (the units its
// registers record were freed by the resets, the channel it sends on is the other client's by then).
TEST_P(ResourcesAcrossReset, ADeviceThatComesBackSendingGivesBackNothingTheResetsFreed) {
    ASSERT_NO_FATAL_FAILURE(startRing());
    const std::vector<Transmission> sent = sentBy(kGuidB);
    ASSERT_FALSE(sent.empty());
    net().bus().setPresent(kGuidB, false);
    reset();
    net().bus().setPresent(kGuidB, true);
    net().resetBus();
    OtherClient other = kOther;
    other.channels.insert(sent.front().channel);
    net().irm().takeChannel(sent.front().channel);
    pump();

    ASSERT_NE(device(kGuidB), nullptr);
    EXPECT_TRUE(sentBy(kGuidB).empty());
    EXPECT_EQ(takenOnTheBus(net()), whatRuns(net(), other));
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

    reset();

    EXPECT_EQ(sentOnTheBus(net()), sent);
    EXPECT_EQ(takenOnTheBus(net()), running);
}

INSTANTIATE_TEST_SUITE_P(EachFamily, ResourcesAcrossReset, testing::ValuesIn(twoOfEachFamily()),
                         [](const auto& param) { return testNameOf(param.param.family); });

}  // namespace
}  // namespace tarn_test
