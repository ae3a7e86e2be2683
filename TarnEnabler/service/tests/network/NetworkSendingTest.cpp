// The network read once before a load: each device says whether it sends, is stopped, or does not answer, and what
// other programs left sending is told from that one reading with no further word to any device. Whether a device
// sends and which transactions it saw are read off the simulated bus.
#include <algorithm>
#include <thread>
#include <vector>

#include "DeviceFamilies.h"
#include "EnablerLoan.h"
#include "LeftSending.h"
#include "NetworkSending.h"
#include "fwsim/bus/Faults.h"

using namespace fwsim;
using VelmorTarn::DeviceSaid;
using VelmorTarn::DeviceSays;

namespace tarn_test {
namespace {

class NetworkSendingOfEachFamily : public ServiceNetworkFixture, public testing::WithParamInterface<TwoOfAFamily> {
protected:
    void SetUp() override {
        start(GetParam().network());
        // A sends to B; B's output has nothing to send.
        plug(device(kGuidA), kOut, kPlugTypeAudio)->connect(plug(device(kGuidB), kIn, kPlugTypeAudio), false);
        ASSERT_TRUE(sends(kGuidA));
        ASSERT_FALSE(sends(kGuidB));
    }
    // Whether the device sends, as the simulated bus shows it.
    bool sends(UInt64 guid) {
        for (Node* node : net().bus().nodes())
            if (node->guid() == guid && node->model() != nullptr) return !node->model()->transmitting().empty();
        return false;
    }
    std::size_t transactionsSeen() {
        std::size_t seen = 0;
        for (Node* node : net().bus().nodes()) seen += node->log().size();
        return seen;
    }
    void clearLogs() {
        for (Node* node : net().bus().nodes()) node->clearLog();
    }
    // The reading as a worker that holds the enabler's objects on loan takes it (the connection manager loads on
    // one): the bus's notifications wait on this thread's run loop, which does not run meanwhile.
    std::vector<DeviceSaid> readOnAWorker() {
        VelmorTarn::NetworkSending reading;
        std::thread worker([&] {
            const VelmorTarn::EnablerLoan loan;
            reading = VelmorTarn::NetworkSending::readAsTheBusIs({&busManager()});
        });
        worker.join();
        return reading.devices();
    }
};

TEST_P(NetworkSendingOfEachFamily, EachDeviceSaysWhetherItSendsAndOneThatDoesNotAnswerIsSilent) {
    EXPECT_EQ(VelmorTarn::NetworkSending::read({&busManager()}).devices(),
              (std::vector<DeviceSaid>{{kGuidA, DeviceSays::Sends}, {kGuidB, DeviceSays::Stopped}}));

    for (UInt64 silent : {kGuidA, kGuidB}) {
        SCOPED_TRACE(silent == kGuidA ? "the sender silent" : "the receiver silent");
        net().faults().clear();
        net().faults().add(FaultRule::timeout().onNode(silent).always());
        const VelmorTarn::NetworkSending reading = VelmorTarn::NetworkSending::read({&busManager()});
        EXPECT_EQ(reading.silent(), std::vector<UInt64>{silent});
        const UInt64 other = silent == kGuidA ? kGuidB : kGuidA;
        EXPECT_EQ(reading.of(other), other == kGuidA ? DeviceSays::Sends : DeviceSays::Stopped);
    }
}

// A bus reset that overtakes the reading makes every device wait to be claimed again, and its notification waits
// on a run loop that does not run: the reading hears the change from the bus and asks again, so that a device the
// reset kept from answering is not said to be silent, and one that left is not read.
TEST_P(NetworkSendingOfEachFamily, AReadingOvertakenByABusResetTellsWhatTheDevicesOnTheBusSay) {
    net().faults().add(FaultRule::resetBefore().onNode(kGuidA).repeat(1));
    EXPECT_EQ(readOnAWorker(), (std::vector<DeviceSaid>{{kGuidA, DeviceSays::Sends}, {kGuidB, DeviceSays::Stopped}}));
    EXPECT_TRUE(sends(kGuidA));
}

TEST_P(NetworkSendingOfEachFamily, ADeviceThatLeavesDuringTheReadingIsNotReadAndTheOthersAnswer) {
    net().faults().add(FaultRule::leave().onNode(kGuidA).repeat(1));
    EXPECT_EQ(readOnAWorker(), (std::vector<DeviceSaid>{{kGuidB, DeviceSays::Stopped}}));
}

// What other programs left sending is told from the reading: no device is asked a second time.
TEST_P(NetworkSendingOfEachFamily, WhatOthersLeftSendingIsToldFromTheReadingWithoutAskingAgain) {
    serviceGoes();
    anotherServiceStarts();
    const VelmorTarn::NetworkSending reading = VelmorTarn::NetworkSending::read({&busManager()});
    clearLogs();

    const VelmorTarn::LeftSending left = VelmorTarn::LeftSending::of({&busManager()}, reading);

    EXPECT_EQ(left.guids(), std::vector<UInt64>{kGuidA});
    EXPECT_EQ(transactionsSeen(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EachFamily, NetworkSendingOfEachFamily, testing::ValuesIn(twoOfEachFamily()),
                         [](const auto& param) { return testNameOf(param.param.family); });

}  // namespace
}  // namespace tarn_test
