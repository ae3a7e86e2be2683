// What each device family sends on the bus, as its registers show it once a computer has written them as a
// transporter does: the channel of every output stream that runs, with the bandwidth the device records for it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fwsim/devices/hb7/HB7DeviceRegisterMap.h"
#include "fwsim/devices/ksv/KsvRegisterMap.h"
#include "fwsim/devices/testnode/TestNodeRegisterMap.h"
#include "fwsim/devices/vtr08/VTR08RegisterMap.h"
#include "fwsim/testing/SimNetwork.h"

using namespace fwsim;

namespace {

Request quadlet(UInt64 address, UInt32 value) { return Request::writeQuadlet(nodeIdOf(1), address, value); }
Request byte(UInt64 address, UInt8 value) { return Request::writeBlock(nodeIdOf(1), address, {value}); }

// A KSV port's register; the attributed ones keep the device's plug attribute in their upper half.
constexpr UInt32 kAttribute = 0xE5A7'0000;
UInt64 isp(UInt32 port, UInt32 reg) { return ksv::coreRegister(ksv::ispRegister(port, reg)); }
std::vector<Request> ksvStarts(UInt32 port, UInt8 channel, UInt32 units, bool start) {
    std::vector<Request> writes{quadlet(isp(port, ksv::kIspIsochChannel), kAttribute | ksv::kIspChannelValid | channel),
                                quadlet(isp(port, ksv::kIspBandwidth), units)};
    if (start) writes.push_back(quadlet(isp(port, ksv::kIspStart), kAttribute | 1));
    return writes;
}

// A QD4: the HB7's transmitter on channel 7 with 64 units, its LQ6's on channel 8 with 500, TX control as given.
std::vector<Request> qd4Streams(UInt8 txControl) {
    return {byte(hb7dev::hb7Register(hb7dev::kHB7TxChannel), hb7dev::kTxChannelValid | 7),
            byte(hb7dev::lq6Register(0, hb7dev::kLQ6TxChannel), hb7dev::kTxChannelValid | 8),
            quadlet(hb7dev::tarnRegister(hb7dev::kFirstRequest), 64u << 16 | 7),
            quadlet(hb7dev::tarnRegister(hb7dev::kFirstRequest + 4), 500u << 16 | 8),
            byte(hb7dev::tarnRegister(hb7dev::kTxControl), txControl)};
}

// A VTR08 whose output (channel 4 since power-on) has a request of 200 units, TX control as given.
std::vector<Request> vtr08Output(UInt8 txControl) {
    return {quadlet(vtr08::tarnRegister(vtr08::kBandwidthRequest), 200u << 16),
            byte(vtr08::kTxControl, txControl)};
}

UInt64 testNodeRequest(UInt32 stream) { return testnode::tarnRegister(testnode::kFirstStreamRequest + 4 * stream); }

struct Case {
    const char* name;
    std::function<SimNetwork()> network;
    std::vector<Request> writes;
    std::vector<Transmission> sent;
};

class DeviceTransmissions : public testing::TestWithParam<Case> {};

TEST_P(DeviceTransmissions, AreTheOutputStreamsItsRegistersRun) {
    SimNetwork net = GetParam().network();
    for (const Request& write : GetParam().writes) ASSERT_EQ(net.fromComputer(write).status, kIOReturnSuccess);
    EXPECT_EQ(net.node(1).model()->transmitting(), GetParam().sent);
}

SimNetwork ksvDevice() { return SimNetwork::withComputerAnd(KsvDevice{}); }
SimNetwork qd4() { return SimNetwork::withComputerAnd(HB7Device::qd4()); }
SimNetwork vtr08Board() { return SimNetwork::withComputerAnd(VTR08Device{}); }
SimNetwork testNode() { return SimNetwork::withComputerAnd(TestNode{}); }

INSTANTIATE_TEST_SUITE_P(
    Families, DeviceTransmissions,
    testing::Values(
        // The KSV's transmitting ports ship with channels but do not run.
        Case{"KsvAtPowerOn", &ksvDevice, {}, {}},
        Case{"KsvPortStarted", &ksvDevice, ksvStarts(0, 9, 320, true), {{9, 320}}},
        Case{"KsvSecondPortStarted", &ksvDevice, ksvStarts(1, 40, 100, true), {{40, 100}}},
        Case{"KsvChannelWrittenNeverStarted", &ksvDevice, ksvStarts(0, 9, 320, false), {}},
        // A receiving port that runs listens on its channel: it sends nothing.
        Case{"KsvReceivingPortStarted", &ksvDevice, ksvStarts(2, 5, 0, true), {}},
        Case{"KsvStartedThenStopped", &ksvDevice,
             [] {
                 std::vector<Request> writes = ksvStarts(0, 9, 320, true);
                 writes.push_back(quadlet(isp(0, ksv::kIspStart), kAttribute));
                 return writes;
             }(),
             {}},
        Case{"Qd4Transmitting", &qd4, qd4Streams(1), {{7, 64}, {8, 500}}},
        // Suspended and waiting states keep bit 0 set: the firmware runs its transmitters.
        Case{"Qd4SuspendedWaitingForWordClock", &qd4, qd4Streams(3), {{7, 64}, {8, 500}}},
        Case{"Qd4Stopped", &qd4, qd4Streams(0), {}},
        // Transmitting with no channel given to the LQ6's transmitter: only the HB7's sends.
        Case{"Qd4WithoutTheLq6Channel", &qd4,
             [] {
                 std::vector<Request> writes = qd4Streams(1);
                 writes.push_back(byte(hb7dev::lq6Register(0, hb7dev::kLQ6TxChannel), 0));
                 return writes;
             }(),
             {{7, 64}}},
        Case{"Vtr08Running", &vtr08Board, vtr08Output(1), {{4, 200}}},
        Case{"Vtr08Stopped", &vtr08Board, vtr08Output(0), {}},
        Case{"TestNodeAtPowerOn", &testNode, {}, {}},
        Case{"TestNodeRequestsWithBandwidthAndChannel", &testNode,
             {quadlet(testNodeRequest(1), 320u << 16 | 5), quadlet(testNodeRequest(2), 0u << 16 | 6),
              quadlet(testNodeRequest(3), 100u << 16 | 0xFFFF)},
             {{5, 320}}}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// What a device's running output holds, where it differs from what it sends or shows why it does not.
class DeviceHoldings : public testing::TestWithParam<Case> {};

TEST_P(DeviceHoldings, AreWhatAProgramThatStopsItsOutputGivesBack) {
    SimNetwork net = GetParam().network();
    for (const Request& write : GetParam().writes) ASSERT_EQ(net.fromComputer(write).status, kIOReturnSuccess);
    EXPECT_EQ(net.node(1).model()->holding(), GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(
    Families, DeviceHoldings,
    testing::Values(
        Case{"Qd4Transmitting", &qd4, qd4Streams(1), {{7, 64}, {8, 500}}},
        Case{"Qd4Stopped", &qd4, qd4Streams(0), {}},
        // The firmware runs the LQ6's transmitter, which has no channel to send on: its request's 500 units were
        // allocated for it all the same, and a transporter reads its channel as the register's low bits.
        Case{"Qd4WithoutTheLq6Channel", &qd4,
             [] {
                 std::vector<Request> writes = qd4Streams(1);
                 writes.push_back(byte(hb7dev::lq6Register(0, hb7dev::kLQ6TxChannel), 0));
                 return writes;
             }(),
             {{7, 64}, {0, 500}}},
        // As a QD4 fresh from power-up is started where channel 0 is free: the HB7's transmitter never had a
        // channel written (the enabler took channel 0, the channel its register reads as), its request records its
        // MIDI line's units on channel 0.
        Case{"Qd4WhoseHb7TransmitterWasNeverGivenAChannel", &qd4,
             {byte(hb7dev::lq6Register(0, hb7dev::kLQ6TxChannel), hb7dev::kTxChannelValid | 2),
              quadlet(hb7dev::tarnRegister(hb7dev::kFirstRequest), 187u << 16 | 0),
              quadlet(hb7dev::tarnRegister(hb7dev::kFirstRequest + 4), 923u << 16 | 2),
              byte(hb7dev::tarnRegister(hb7dev::kTxControl), 1)},
             {{0, 187}, {2, 923}}},
        // A transmitter whose request holds nothing and whose register names no channel holds nothing.
        Case{"Qd4WithAnIdleLq6Transmitter", &qd4,
             {byte(hb7dev::hb7Register(hb7dev::kHB7TxChannel), hb7dev::kTxChannelValid | 7),
              quadlet(hb7dev::tarnRegister(hb7dev::kFirstRequest), 64u << 16 | 7),
              byte(hb7dev::tarnRegister(hb7dev::kTxControl), 1)},
             {{7, 64}}},
        // The other families hold what they send.
        Case{"KsvPortStarted", &ksvDevice, ksvStarts(0, 9, 320, true), {{9, 320}}},
        Case{"Vtr08Running", &vtr08Board, vtr08Output(1), {{4, 200}}},
        Case{"TestNodeRequestsWithBandwidthAndChannel", &testNode,
             {quadlet(testNodeRequest(1), 320u << 16 | 5), quadlet(testNodeRequest(2), 0u << 16 | 6)},
             {{5, 320}}}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
