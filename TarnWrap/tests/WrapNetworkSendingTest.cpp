// The network read once before a load, through the library: each device of each family says whether its output
// sends, is stopped, or does not answer, and whether another program left it sending; the disconnection that
// follows in the same bus generation asks no device again, while one after a bus reset reads the devices anew.
// Judged by what reached each device on the simulator.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "WrapNetworkFixture.h"
#include "fwsim/bus/Faults.h"
#include "fwsim/devices/hb7/WV9BoardRegisterMap.h"
#include "fwsim/testing/SimNetwork.h"

using namespace fwsim;

// The library's record compared and printed where the tests find it, beside the record (the global namespace).
inline bool operator==(const WrapDeviceReading& a, const WrapDeviceReading& b) {
    return a.guid == b.guid && a.says == b.says && a.othersLeftIt == b.othersLeftIt;
}
inline void PrintTo(const WrapDeviceReading& said, std::ostream* out) {
    *out << std::hex << said.guid << std::dec << " says " << said.says << (said.othersLeftIt ? ", left by others" : "");
}

namespace tarn_test {
namespace {

// Every device is alone with the computer: the device is node 1.
constexpr UInt8 kDeviceNode = 1;
constexpr bool kOutput = false;

struct Family {
    const char* name;
    SimNetwork (*network)();
};

void PrintTo(const Family& family, std::ostream* out) { *out << family.name; }

template <class Description>
SimNetwork alone(Description device) {
    device.guid = kGuidA;
    return SimNetwork::withComputerAnd(device);
}

const Family kFamilies[] = {
    {"KSV", [] { return alone(KsvDevice{}); }},
    {"QD4", [] { return alone(HB7Device::qd4()); }},
    {"RJ6", [] { return alone(HB7Device::rj6()); }},
    {"WV9", [] { return alone(HB7Device::wv9()); }},
    {"ZK16", [] { return alone(HB7Device::zk16(true)); }},
    {"VTR08", [] { return alone(VTR08Device{.speed = Speed::S200}); }},
};

class WrapNetworkSending : public WrapNetworkFixture, public testing::WithParamInterface<Family> {
protected:
    // What reached the device from the library: a WV9's polling thread asks its host-reset monitor on a clock of its
    // own, whenever it is due, and is left out.
    TransactionLog asked() {
        TransactionLog log = net().node(kDeviceNode).log();
        std::erase_if(log, [](const LoggedTransaction& t) {
            return t.offset == wv9dev::coreAddress(wv9dev::kHostResetMonitor);
        });
        return log;
    }
    static std::vector<WrapDeviceReading> Read() {
        std::vector<WrapDeviceReading> said(8);
        said.resize(WrapReadNetworkSending(said.data(), static_cast<uint32_t>(said.size())));
        return said;
    }
    // The library joins the device's output to the computer and starts it; the device sends.
    void SendThroughTheLibrary() {
        UInt32 keys[4] = {};
        UInt32 count = 0;
        wrap_device_getStreamingDriverIsochIDs(device(kGuidA), keys, 4, &count);
        ASSERT_GE(count, 1u);
        ASSERT_EQ(failureOf([&] {
                      WrapConnectDeviceToStreamingDriver(device(kGuidA), computer(), false, keys[0], keys[count - 1]);
                      wrap_device_start(device(kGuidA), kOutput);
                  }),
                  0);
        ASSERT_FALSE(net().node(kDeviceNode).model()->transmitting().empty());
    }
};

// The disconnection's own traffic (a KSV's ports are asked whether they run as they are stopped) is the same with a
// reading kept and without one, once a first disconnection has set the device up; without one, the disconnection
// reads the device first.
TEST_P(WrapNetworkSending, TheDisconnectionThatFollowsAsksNoDeviceAgain) {
    start(GetParam().network());
    Node& node = net().node(kDeviceNode);
    ASSERT_EQ(failureOf([] { WrapDisconnectAll(); }), 0);
    node.clearLog();
    ASSERT_EQ(failureOf([] { WrapDisconnectAll(); }), 0);
    const TransactionLog withoutAReading = asked();

    node.clearLog();
    EXPECT_EQ(Read(), (std::vector<WrapDeviceReading>{{kGuidA, kWrapDeviceStopped, false}}));
    TransactionLog readFirst = asked();
    ASSERT_FALSE(readFirst.empty()) << "the device was not asked";
    node.clearLog();
    ASSERT_EQ(failureOf([] { WrapDisconnectAll(); }), 0);
    const TransactionLog disconnection = asked();
    readFirst.insert(readFirst.end(), disconnection.begin(), disconnection.end());
    EXPECT_EQ(withoutAReading, readFirst) << "the disconnection asked the device again";
}

TEST_P(WrapNetworkSending, AfterABusResetTheDisconnectionReadsTheDevicesAnew) {
    start(GetParam().network());
    Node& node = net().node(kDeviceNode);
    node.clearLog();
    ASSERT_EQ(Read().size(), 1u);
    const TransactionLog reading = asked();
    net().resetBus();
    pump();

    node.clearLog();
    ASSERT_EQ(failureOf([] { WrapDisconnectAll(); }), 0);
    const TransactionLog seen = asked();
    ASSERT_GE(seen.size(), reading.size());
    EXPECT_EQ(TransactionLog(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(reading.size())), reading)
        << "the reading of an earlier bus generation was used";
}

TEST_P(WrapNetworkSending, ADeviceThatDoesNotAnswerIsSilent) {
    start(GetParam().network());
    net().faults().add(FaultRule::timeout().onNode(kGuidA).always());
    EXPECT_EQ(Read(), (std::vector<WrapDeviceReading>{{kGuidA, kWrapDeviceSilent, false}}));
}

// An earlier program joined the device to the computer and went; the device still sends, and this program's
// service holds no connection of it.
TEST_P(WrapNetworkSending, ADeviceAnotherProgramLeftSendingSaysSo) {
    start(GetParam().network());
    ASSERT_NO_FATAL_FAILURE(SendThroughTheLibrary());
    EXPECT_EQ(Read(), (std::vector<WrapDeviceReading>{{kGuidA, kWrapDeviceSends, false}})) << "its own connection";

    startAnotherProgram();
    EXPECT_EQ(Read(), (std::vector<WrapDeviceReading>{{kGuidA, kWrapDeviceSends, true}}));
}

INSTANTIATE_TEST_SUITE_P(Families, WrapNetworkSending, testing::ValuesIn(kFamilies),
                         [](const testing::TestParamInfo<Family>& param) { return std::string(param.param.name); });

// The caller's room: the count is every device, the entries as many as fit.
class WrapNetworkSendingRoom : public WrapNetworkFixture {};

TEST_F(WrapNetworkSendingRoom, AnswersHowManyDevicesThereAreAndWritesAsManyAsFit) {
    start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}, TestNode{.guid = kGuidB}));
    EXPECT_EQ(WrapReadNetworkSending(nullptr, 0), 2u);
    WrapDeviceReading one[1] = {};
    EXPECT_EQ(WrapReadNetworkSending(one, 1), 2u);
    EXPECT_EQ(one[0].guid, kGuidA);
}

}  // namespace
}  // namespace tarn_test
