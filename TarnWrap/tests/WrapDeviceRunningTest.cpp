// Whether a device sends, as each family's device says through the library: fresh from power-up it sends nothing;
// connected to the computer it sends, and a program started after this one went finds it still sending; stopped by
// that program's disconnection, it keeps naming the channel it sent on, and says it sends nothing. Stopped behind
// the library's back (its own firmware stops it, nothing on the bus), it says it sends nothing, asked at the cost of
// one read of the register that says it, no write; one that no longer answers (a response that never comes, a
// node that leaves the bus) says nothing. Judged by the device's own registers and what reached it on the
// simulator. A device that cannot be asked, or a placeholder, which has no transporter, says nothing.
#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "TarnPlaceholderDevice.h"
#include "TarnStatus.h"
#include "WrapNetworkFixture.h"
#include "fwsim/devices/hb7/HB7Device.h"
#include "fwsim/devices/hb7/HB7DeviceRegisterMap.h"
#include "fwsim/devices/ksv/KsvRegisterMap.h"
#include "fwsim/devices/vtr08/VTR08RegisterMap.h"
#include "fwsim/testing/SimNetwork.h"

using namespace fwsim;

namespace tarn_test {
namespace {

// Every device is alone with the computer: the device is node 1.
constexpr UInt8 kDeviceNode = 1;
constexpr bool kOutput = false;

// The channels the registers of the device's transmitters name, whether they send or not.
std::set<UInt8> KsvNamedChannels(SimNetwork& net) {
    std::set<UInt8> named;
    for (UInt32 isp : {0u, 1u}) {
        const UInt32 value = net.ksv(kDeviceNode).quadlet(ksv::kSpaces[ksv::kCoreSpace].offset +
                                                          ksv::ispRegister(isp, ksv::kIspIsochChannel));
        if ((value & ksv::kIspChannelValid) != 0) named.insert(static_cast<UInt8>(value & ksv::kIspChannelBits));
    }
    return named;
}
std::set<UInt8> HB7NamedChannels(SimNetwork& net) {
    const HB7DeviceModel& device = net.hb7(kDeviceNode);
    std::vector<UInt8> values = {device.hb7Register(hb7dev::kHB7TxChannel)};
    for (UInt32 chip = 0; chip < device.description().lq6Count; ++chip) {
        values.push_back(device.lq6Register(chip, hb7dev::kLQ6TxChannel));
    }
    std::set<UInt8> named;
    for (UInt8 value : values) {
        if ((value & hb7dev::kTxChannelValid) != 0) named.insert(value & hb7dev::kTxChannelBits);
    }
    return named;
}
std::set<UInt8> VTR08NamedChannels(SimNetwork& net) {
    const UInt8 value = net.vtr08(kDeviceNode).lq5Register(vtr08::kOutputChannel);
    if ((value & vtr08::kOutputChannelValid) == 0) return {};
    return {static_cast<UInt8>(value & vtr08::kOutputChannelBits)};
}

// A KSV's transmitting ports, the ports of its output whatever layout it runs.
constexpr UInt32 kKsvTransmittingIsps[] = {0, 1};
UInt32 KsvRunningRegister(UInt32 isp) {
    return ksv::kSpaces[ksv::kCoreSpace].offset + ksv::ispRegister(isp, ksv::kIspRunning);
}

// The device's own firmware stops what it sends, whatever a program asked of it: nothing goes over the bus. A
// KSV's ports drop RUNNING; an HB7-family device's or a VTR08's firmware reports TX control stopped.
void KsvStopsItself(SimNetwork& net) {
    KsvModel& ksv = net.ksv(kDeviceNode);
    for (UInt32 isp : kKsvTransmittingIsps) {
        ksv.setQuadlet(KsvRunningRegister(isp), ksv.quadlet(KsvRunningRegister(isp)) & ~ksv::kIspRunningBit);
    }
}
void HB7StopsItself(SimNetwork& net) { net.hb7(kDeviceNode).setTxControl(0); }
void VTR08StopsItself(SimNetwork& net) { net.vtr08(kDeviceNode).setTxControl(0); }

// What reaches the device when it is asked whether it sends: the reads of the registers that say it, once each.
const TransactionLog kKsvAsked = {traffic::readQuadlet(ksv::windowAddress(KsvRunningRegister(0))),
                                  traffic::readQuadlet(ksv::windowAddress(KsvRunningRegister(1)))};
const TransactionLog kHB7Asked = {traffic::readBlock(hb7dev::tarnRegister(hb7dev::kTxControl), 1)};
const TransactionLog kVTR08Asked = {traffic::readBlock(vtr08::kTxControl, 1)};

struct Family {
    const char* name;
    SimNetwork (*network)();
    std::set<UInt8> (*namedChannels)(SimNetwork& net);
    void (*stopsItself)(SimNetwork& net);
    const TransactionLog* asked;
};

void PrintTo(const Family& family, std::ostream* out) { *out << family.name; }

template <class Description>
SimNetwork alone(Description device) {
    device.guid = kGuidA;
    return SimNetwork::withComputerAnd(device);
}

const Family kFamilies[] = {
    {"KSV", [] { return alone(KsvDevice{}); }, KsvNamedChannels, KsvStopsItself, &kKsvAsked},
    {"QD4", [] { return alone(HB7Device::qd4()); }, HB7NamedChannels, HB7StopsItself, &kHB7Asked},
    {"RJ6", [] { return alone(HB7Device::rj6()); }, HB7NamedChannels, HB7StopsItself, &kHB7Asked},
    {"WV9", [] { return alone(HB7Device::wv9()); }, HB7NamedChannels, HB7StopsItself, &kHB7Asked},
    {"ZK16", [] { return alone(HB7Device::zk16(true)); }, HB7NamedChannels, HB7StopsItself, &kHB7Asked},
    {"VTR08", [] { return alone(VTR08Device{.speed = Speed::S200}); }, VTR08NamedChannels, VTR08StopsItself,
     &kVTR08Asked},
};

class DeviceRunningFixture : public WrapNetworkFixture {
protected:
    // What the library answers of the device's output: its status, and whether it sends.
    static std::pair<SInt32, bool> Says() {
        bool running = true;
        const SInt32 status = WrapIsDeviceRunning(device(kGuidA), kOutput, &running);
        return {status, running};
    }
    // The library joins the device's output to the computer and starts it; the device sends.
    void SendThroughTheLibrary() {
        UInt32 keys[4] = {};
        UInt32 count = 0;
        wrap_device_getStreamingDriverIsochIDs(device(kGuidA), keys, 4, &count);
        ASSERT_GE(count, 1u);
        // The library's join leaves the device's output to be started.
        ASSERT_EQ(failureOf([&] {
                      WrapConnectDeviceToStreamingDriver(device(kGuidA), computer(), false, keys[0], keys[count - 1]);
                      wrap_device_start(device(kGuidA), kOutput);
                  }),
                  0);
        ASSERT_NE(net().node(kDeviceNode).model()->transmitting(), std::vector<Transmission>{});
    }
};

class WrapDeviceRunning : public DeviceRunningFixture, public testing::WithParamInterface<Family> {};

TEST_P(WrapDeviceRunning, SaysWhatTheDevicesRegistersSayWhateverChannelTheyName) {
    start(GetParam().network());
    ASSERT_NE(device(kGuidA), nullptr);
    EXPECT_EQ(net().node(kDeviceNode).model()->transmitting(), std::vector<Transmission>{});
    EXPECT_EQ(Says(), std::make_pair(SInt32{0}, false)) << "fresh from power-up";

    ASSERT_NO_FATAL_FAILURE(SendThroughTheLibrary());
    EXPECT_EQ(Says(), std::make_pair(SInt32{0}, true)) << "connected";

    startAnotherProgram();
    std::set<UInt8> sentOn;
    for (const Transmission& stream : net().node(kDeviceNode).model()->transmitting()) sentOn.insert(stream.channel);
    ASSERT_NE(sentOn, std::set<UInt8>{});
    EXPECT_EQ(Says(), std::make_pair(SInt32{0}, true)) << "left sending by a program that went";

    ASSERT_EQ(failureOf([] { WrapDisconnectAll(); }), 0);
    EXPECT_EQ(net().node(kDeviceNode).model()->transmitting(), std::vector<Transmission>{});
    const std::set<UInt8> named = GetParam().namedChannels(net());
    EXPECT_TRUE(std::includes(named.begin(), named.end(), sentOn.begin(), sentOn.end()))
        << "a stopped device keeps naming the channels it sent on";
    EXPECT_EQ(Says(), std::make_pair(SInt32{0}, false)) << "stopped";
}

TEST_P(WrapDeviceRunning, StoppedBehindTheLibrarysBackSaysSoAskedOnlyTheRegisterThatSaysIt) {
    start(GetParam().network());
    ASSERT_NE(device(kGuidA), nullptr);
    ASSERT_NO_FATAL_FAILURE(SendThroughTheLibrary());
    Node& node = net().node(kDeviceNode);
    node.clearLog();
    EXPECT_EQ(Says(), std::make_pair(SInt32{0}, true)) << "sending";
    EXPECT_EQ(node.log(), *GetParam().asked) << "sending";

    GetParam().stopsItself(net());
    ASSERT_EQ(node.model()->transmitting(), std::vector<Transmission>{});
    node.clearLog();
    EXPECT_EQ(Says(), std::make_pair(SInt32{0}, false)) << "stopped by its firmware";
    EXPECT_EQ(node.log(), *GetParam().asked) << "stopped by its firmware";
}

INSTANTIATE_TEST_SUITE_P(Families, WrapDeviceRunning, testing::ValuesIn(kFamilies),
                         [](const testing::TestParamInfo<Family>& param) { return std::string(param.param.name); });

// How a device falls silent once it sends: the reads of it get no response (each waits the response timeout),
// or it leaves the bus at the first of them.
enum class Silence { NoResponse, LeavesTheBus };

const char* NameOf(Silence silence) { return silence == Silence::NoResponse ? "NoResponse" : "LeavesTheBus"; }
void PrintTo(Silence silence, std::ostream* out) { *out << NameOf(silence); }

class WrapDeviceRunningSilenced : public DeviceRunningFixture,
                                  public testing::WithParamInterface<std::tuple<Family, Silence>> {};

TEST_P(WrapDeviceRunningSilenced, SaysNothingAskedOnlyTheRegisterThatSaysIt) {
    const Family& family = std::get<0>(GetParam());
    start(family.network());
    ASSERT_NE(device(kGuidA), nullptr);
    ASSERT_NO_FATAL_FAILURE(SendThroughTheLibrary());

    // Enough for every try the transporter makes; a rule that fires counts them.
    constexpr UInt32 kTries = 100;
    const LoggedTransaction& first = family.asked->front();
    FaultRule silence = std::get<1>(GetParam()) == Silence::NoResponse ? FaultRule::timeout() : FaultRule::leave();
    const std::size_t asked =
        net().faults().add(silence.onNode(kGuidA).at(first.offset).onKind(first.kind).repeat(kTries));
    const std::size_t anythingElse = net().faults().add(FaultRule::timeout().onNode(kGuidA).repeat(kTries));
    const auto [status, running] = Says();
    EXPECT_NE(status, 0);
    EXPECT_FALSE(running);
    EXPECT_LT(net().faults().remaining(asked), kTries) << "the register that says it was not asked";
    EXPECT_EQ(net().faults().remaining(anythingElse), kTries) << "something else was asked of the device";
}

INSTANTIATE_TEST_SUITE_P(Families, WrapDeviceRunningSilenced,
                         testing::Combine(testing::ValuesIn(kFamilies),
                                          testing::Values(Silence::NoResponse, Silence::LeavesTheBus)),
                         [](const testing::TestParamInfo<std::tuple<Family, Silence>>& param) {
                             return std::string(std::get<0>(param.param).name) + NameOf(std::get<1>(param.param));
                         });

TEST(WrapDeviceRunningWithoutATransporter, APlaceholderSaysNothing) {
    TarnPlaceholderDevice placeholder;
    bool running = true;
    EXPECT_EQ(WrapIsDeviceRunning(static_cast<VelmorTarn::ITarnDevice*>(&placeholder), kOutput, &running),
              kTarnDeviceUnusable);
    EXPECT_FALSE(running);
}

class WrapDeviceRunningUnanswered : public WrapNetworkFixture {};

TEST_F(WrapDeviceRunningUnanswered, ADeviceWhoseRegistersCannotBeReadSaysNothing) {
    start(alone(KsvDevice{}));
    ASSERT_NE(device(kGuidA), nullptr);
    net().ksv(kDeviceNode).answerNext(ioErr, 100);
    bool running = true;
    EXPECT_NE(WrapIsDeviceRunning(device(kGuidA), kOutput, &running), 0);
    EXPECT_FALSE(running);
}

}  // namespace
}  // namespace tarn_test
