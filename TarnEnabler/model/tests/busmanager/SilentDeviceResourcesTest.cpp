// A device that stops answering while its output runs may go on transmitting for all the enabler can tell: what it
// could not be stopped from sending stays taken at the isochronous resource manager until it answers again, on
// every path (ResourcesHeld.h states the rule): the device map rebuilt without it, a bus reset after which its
// channels and units are taken again, a disconnection whose stop it does not answer. No stream of the computer's is
// put on a channel it sends on. Once it answers again, what was kept for it goes back with its output, or is kept by
// the stream that runs on it: never left taken by nobody. Every family, judged from the simulated devices' registers
// and the resource manager's.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DeviceFamilies.h"
#include "StreamsAcrossResets.h"

using namespace fwsim;

namespace tarn_test {
namespace {

const OtherClient kOther{{60, 61}, 300};

class SilentDeviceResources : public StreamsAcrossResets, public testing::WithParamInterface<TwoOfAFamily> {
protected:
    // The first device sends to the second, the second to the computer, the computer to the first.
    void startRing() {
        start(GetParam().network());
        net().irm().setPreallocated({kOther.channels.begin(), kOther.channels.end()}, kOther.units);
        ASSERT_TRUE(
            connectDevices(plug(device(kGuidA), kOut, kPlugTypeAudio), plug(device(kGuidB), kIn, kPlugTypeAudio)));
        ASSERT_NE(toComputer(device(kGuidB)), nullptr);
        ASSERT_NE(fromComputer(device(kGuidA)), nullptr);
        computer().start(kOut);
        computer().start(kIn);
        ASSERT_FALSE(sentBy(kGuidA).empty());
        ASSERT_EQ(takenOnTheBus(net()), whatRuns(net(), kOther));
    }
    void fallsSilent(UInt64 guid) { net().faults().add(FaultRule::timeout().onNode(guid).always()); }
    void answersAgain() {
        std::lock_guard lock(net().bus().mutex());
        net().faults().clear();
    }
    void handled() {
        pump();
        pump();
    }
    // No two talkers on one channel.
    std::string sharedChannels() {
        std::map<UInt32, int> talkers;
        for (const auto& [channel, sender] : heard::sendersByChannel(net())) ++talkers[channel];
        std::string shared;
        for (const auto& [channel, count] : talkers)
            if (count > 1) shared += "channel " + std::to_string(channel) + ": " + std::to_string(count) + " talkers; ";
        return shared;
    }
};

// The device map is rebuilt while the first device does not answer (it does not take its claim, and is let go):
// its output still sends, and its channel and units stay taken; so they do after a bus reset, taken again in the
// new generation.
TEST_P(SilentDeviceResources, WhatItMaySendOnStaysTakenWhenTheMapLetsItGoAndAfterAReset) {
    ASSERT_NO_FATAL_FAILURE(startRing());
    const std::vector<Transmission> sent = sentBy(kGuidA);
    fallsSilent(kGuidA);

    busManager().forceRecache();
    ASSERT_EQ(device(kGuidA), nullptr) << "a device that does not take its claim is let go";
    EXPECT_EQ(sentBy(kGuidA), sent);
    EXPECT_EQ(takenOnTheBus(net()), whatRuns(net(), kOther)) << "the map rebuilt";

    net().resetBus();
    handled();
    EXPECT_EQ(sentBy(kGuidA), sent);
    EXPECT_EQ(takenOnTheBus(net()), whatRuns(net(), kOther)) << "after a reset";
    answersAgain();
}

// While the first device does not answer, the computer makes a new output stream (to the second device's second
// input): it is never put on a channel the silent device sends on.
TEST_P(SilentDeviceResources, NoStreamOfTheComputersIsPutWhereASilentDeviceSends) {
    ASSERT_NO_FATAL_FAILURE(startRing());
    fallsSilent(kGuidA);
    net().resetBus();
    handled();
    computer().stop(kIn);
    computer().stop(kOut);
    VelmorTarn::ITarnPlug* second = plug(device(kGuidB), kIn, kPlugTypeAudio, 1);
    const UInt32 id = computer().addDynamicPlug(kOut, 0, kPlugTypeAudio, kNoChannel, kNoChannel,
                                                VelmorTarn::kDataTypeRaw, 48000, 0,
                                                second->getUniqueStreamEndpointId(), "To the second input");
    connectDevices(computer().getPlug(id), second, true);
    computer().start(kOut);
    computer().start(kIn);

    EXPECT_EQ(sharedChannels(), "");
    EXPECT_EQ(takenOnTheBus(net()), whatRuns(net(), kOther));
    answersAgain();
}

// A disconnection whose stop the first device does not answer (as a failed load's disconnects every device): its
// output may still send, and keeps what it holds, across a reset too.
TEST_P(SilentDeviceResources, ADisconnectionItDoesNotAnswerLeavesWhatItSendsOnTaken) {
    ASSERT_NO_FATAL_FAILURE(startRing());
    fallsSilent(kGuidA);
    for (const Link& link : links()) {
        try {
            disconnect(link);
        } catch (ETarnCode) {
            // The silent device's end of it.
        }
    }
    EXPECT_FALSE(sentBy(kGuidA).empty());
    EXPECT_EQ(takenOnTheBus(net()), whatRuns(net(), kOther)) << "disconnected";

    net().resetBus();
    handled();
    EXPECT_EQ(takenOnTheBus(net()), whatRuns(net(), kOther)) << "after a reset";
    answersAgain();
}

// A moment's silence while the map is rebuilt (some bus reset after this computer first looked at the bus, so that
// nothing found running later counts as taken by an earlier program): the device is let go, then answers again and
// is made anew. Its output, which no connection uses now, stops, and what was kept for it goes back: nothing stays
// taken by nobody.
TEST_P(SilentDeviceResources, OnceItAnswersAgainWhatWasKeptForItGoesBackWithItsOutput) {
    ASSERT_NO_FATAL_FAILURE(startRing());
    net().resetBus();
    handled();
    fallsSilent(kGuidA);
    busManager().forceRecache();
    answersAgain();

    busManager().forceRecache();

    ASSERT_NE(device(kGuidA), nullptr) << "it answers again";
    EXPECT_TRUE(sentBy(kGuidA).empty()) << "no connection uses its output";
    EXPECT_EQ(takenOnTheBus(net()), whatRuns(net(), kOther));
}

// The same with a bus reset while it was silent: what was kept for it was taken again in the new generation, and
// goes back in it.
TEST_P(SilentDeviceResources, OnceItAnswersAgainAfterAResetWhatWasTakenAgainForItGoesBack) {
    ASSERT_NO_FATAL_FAILURE(startRing());
    fallsSilent(kGuidA);
    busManager().forceRecache();
    net().resetBus();
    handled();
    answersAgain();

    busManager().forceRecache();

    ASSERT_NE(device(kGuidA), nullptr) << "it answers again";
    EXPECT_TRUE(sentBy(kGuidA).empty()) << "no connection uses its output";
    EXPECT_EQ(takenOnTheBus(net()), whatRuns(net(), kOther));
}

INSTANTIATE_TEST_SUITE_P(EachFamily, SilentDeviceResources, testing::ValuesIn(twoOfEachFamily()),
                         [](const auto& param) { return testNameOf(param.param.family); });

}  // namespace
}  // namespace tarn_test
