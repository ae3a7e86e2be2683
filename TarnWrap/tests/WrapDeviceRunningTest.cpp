// Whether a device sends, as each family's device says through the library: fresh from power-up it sends nothing;
// connected to the computer it sends, and a program started after this one went finds it still sending; stopped by
// that program's disconnection, it keeps naming the channel it sent on, and says it sends nothing. Judged by the
// device's own registers on the simulator. A device that cannot be asked, or a placeholder, which has no
// transporter, says nothing.
#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TarnPlaceholderDevice.h"
#include "TarnStatus.h"
#include "WrapNetworkFixture.h"
#include "fwsim/devices/hb7/HB7Device.h"
#include "fwsim/devices/hb7/HB7DeviceRegisterMap.h"
#include "fwsim/devices/ksv/KsvRegisterMap.h"
#include "fwsim/devices/vtr08/VTR08RegisterMap.h"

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

struct Family {
    const char* name;
    SimNetwork (*network)();
    std::set<UInt8> (*namedChannels)(SimNetwork& net);
};

void PrintTo(const Family& family, std::ostream* out) { *out << family.name; }

template <class Description>
SimNetwork alone(Description device) {
    device.guid = kGuidA;
    return SimNetwork::withComputerAnd(device);
}

const Family kFamilies[] = {
    {"KSV", [] { return alone(KsvDevice{}); }, KsvNamedChannels},
    {"QD4", [] { return alone(HB7Device::qd4()); }, HB7NamedChannels},
    {"RJ6", [] { return alone(HB7Device::rj6()); }, HB7NamedChannels},
    {"WV9", [] { return alone(HB7Device::wv9()); }, HB7NamedChannels},
    {"ZK16", [] { return alone(HB7Device::zk16(true)); }, HB7NamedChannels},
    {"VTR08", [] { return alone(VTR08Device{.speed = Speed::S200}); }, VTR08NamedChannels},
};

class WrapDeviceRunning : public WrapNetworkFixture, public testing::WithParamInterface<Family> {
protected:
    // What the library answers of the device's output: its status, and whether it sends.
    static std::pair<SInt32, bool> Says() {
        bool running = true;
        const SInt32 status = WrapIsDeviceRunning(device(kGuidA), kOutput, &running);
        return {status, running};
    }
};

TEST_P(WrapDeviceRunning, SaysWhatTheDevicesRegistersSayWhateverChannelTheyName) {
    start(GetParam().network());
    ASSERT_NE(device(kGuidA), nullptr);
    EXPECT_EQ(net().node(kDeviceNode).model()->transmitting(), std::vector<Transmission>{});
    EXPECT_EQ(Says(), std::make_pair(SInt32{0}, false)) << "fresh from power-up";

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

INSTANTIATE_TEST_SUITE_P(Families, WrapDeviceRunning, testing::ValuesIn(kFamilies),
                         [](const testing::TestParamInfo<Family>& param) { return std::string(param.param.name); });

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
