// The simulated KSV device: its unit, its register window, the claim register, the reboot that takes it off
// the bus for its reboot time, scripted busy registers and its scenario parameters.
#include <gtest/gtest.h>

#include "PlatformClock.h"
#include "fwsim/devices/ksv/KsvRegisterMap.h"
#include "fwsim/testing/SimNetwork.h"

using namespace fwsim;
using namespace fwsim::traffic;

namespace {

// Drives a simulated device at node 1 with bus requests from the computer, and compares the
// answers with the register map's constants and with the state the device model reports. Some
// tests set that state directly through the model, such as a claimed enabler address, a busy
// register or a refused start, and then look at it from the bus. The tests that depend on time
// create a virtual clock before the network, so that time moves just when the test advances it.
// The last test builds its networks from scenario text instead, to check which parameters are
// accepted and where they show up in the registers.
Response send(SimNetwork& net, Request request) { return net.fromComputer(std::move(request)); }

// These are full bus addresses, ready for a request. The model's own accessors take offsets from
// the start of the window instead, as busyFor, quadlet and bytes do below.
constexpr UInt64 kEnabler = ksv::nodeControllerRegister(ksv::kEnablerAddress);
constexpr UInt64 kReboot = ksv::nodeControllerRegister(ksv::kReboot);
constexpr UInt64 kPrivate = ksv::kWindowBase;

}  // namespace

TEST(KsvDevice, PrivateSpaceLocatesTheFourSpacesAndIsReadOnly) {
    SimNetwork net = SimNetwork::withComputerAnd(KsvDevice{});
    // Four entries of 8 bytes, a big-endian offset followed by a big-endian size: the entry for
    // space 2 has its offset at byte 16 and its size at byte 20.
    const Response map = send(net, Request::readBlock(nodeIdOf(1), kPrivate, 32));
    ASSERT_EQ(map.status, kIOReturnSuccess);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(loadBig32(map.data.data() + 8 * i), ksv::kSpaces[i].offset) << ksv::kSpaces[i].name;
        EXPECT_EQ(loadBig32(map.data.data() + 8 * i + 4), ksv::kSpaces[i].size) << ksv::kSpaces[i].name;
    }
    EXPECT_EQ(send(net, Request::writeQuadlet(nodeIdOf(1), kPrivate, 0)).status, kIOFireWireTypeError);
    // Between the spaces nothing answers.
    EXPECT_EQ(send(net, Request::readQuadlet(nodeIdOf(1), kPrivate + 0x40)).status, kIOFireWireAddressError);
}

TEST(KsvDevice, TheEnablerAddressChangesOnlyByACompareAndSwapAndIsFreedByAReset) {
    SimNetwork net = SimNetwork::withComputerAnd(KsvDevice{});
    const UInt64 ours = 0xFFC0'0000'1234'0000ull;
    // The write has the register's full 8 bytes, so it is the kind of access that is refused and
    // not the length.
    EXPECT_EQ(send(net, Request::writeBlock(nodeIdOf(1), kEnabler, std::vector<UInt8>(8, 0))).status,
              kIOFireWireTypeError);
    const Response swap = send(net, Request::lock64(nodeIdOf(1), kEnabler, ksv::kFreeEnablerAddress, ours));
    // Getting the free value back means that the comparison matched and the swap took place.
    EXPECT_EQ(swap.old, ksv::kFreeEnablerAddress);
    EXPECT_EQ(net.ksv(1).enablerAddress(), ours);
    net.resetBus();
    EXPECT_EQ(net.ksv(1).enablerAddress(), ksv::kFreeEnablerAddress);
}

TEST(KsvDevice, TheRebootKeyTakesTheDeviceOffTheBusForItsRebootTime) {
    platform::VirtualTimeScope virtualTime;
    SimNetwork net = SimNetwork::withComputerAnd(KsvDevice{.rebootMs = 200});
    // The device is looked up by GUID from here on, since it has no place on the bus while it
    // reboots.
    const UInt64 guid = net.node(1).guid();
    // Claims the enabler directly in the model, so that finding it free at the end shows that the
    // reboot cleared it.
    net.ksv(1).setEnablerAddress(0xFFC0'0000'1234'0000ull);
    const UInt32 generation = net.bus().generation();

    // Another value is ignored; the key is answered, then the device leaves.
    EXPECT_EQ(send(net, Request::writeQuadlet(nodeIdOf(1), kReboot, 0x1234)).status, kIOReturnSuccess);
    EXPECT_EQ(send(net, Request::writeQuadlet(nodeIdOf(1), kReboot, ksv::kRebootKey)).status, kIOReturnSuccess);
    EXPECT_EQ(net.ksv(1).rebootCount(), 1u);
    // Moves no time, but lets the departure that is already due happen. The write itself was still
    // answered with success before the device left.
    net.advanceMs(0);
    EXPECT_EQ(net.bus().generation(), generation + 1);
    EXPECT_EQ(net.bus().nodeByGuid(guid), nullptr);

    // One millisecond short of the 200 of rebootMs: the device is still away. The next millisecond
    // brings it back with a second reset, so the generation has risen by one for leaving and one
    // for returning.
    net.advanceMs(199);
    EXPECT_EQ(net.bus().nodeByGuid(guid), nullptr);
    net.advanceMs(1);
    EXPECT_EQ(net.bus().generation(), generation + 2);
    // Stops the test if the device did not return, because the next line reaches it as node 1
    // again.
    ASSERT_NE(net.bus().nodeByGuid(guid), nullptr);
    EXPECT_EQ(net.ksv(1).enablerAddress(), ksv::kFreeEnablerAddress);
}

TEST(KsvDevice, ARegisterBusyForAWhileAnswersBusyUntilItsTimeHasPassed) {
    platform::VirtualTimeScope virtualTime;
    SimNetwork net = SimNetwork::withComputerAnd(KsvDevice{});
    // An offset inside the window, as busyFor expects; the request below adds the window base to
    // it.
    const UInt32 identify = ksv::kSpaces[ksv::kNodeControllerSpace].offset + ksv::kIdentify;
    net.ksv(1).busyFor(identify, 10);
    const Request read = Request::readQuadlet(nodeIdOf(1), ksv::kWindowBase + identify);
    EXPECT_EQ(send(net, read).status, kFWBusyErr);
    // Ten milliseconds are 10,000 microseconds. The clock is moved directly, in microseconds, to
    // stand one short of the end and then exactly on it, which is where the register answers
    // again.
    platform::Clock::advanceUs(9'999);
    EXPECT_EQ(send(net, read).status, kFWBusyErr);
    platform::Clock::advanceUs(1);
    EXPECT_EQ(send(net, read).status, kIOReturnSuccess);
}

TEST(KsvDevice, AnIspShowsRunningAsSoonAsStartIsWrittenUnlessItRefuses) {
    SimNetwork net = SimNetwork::withComputerAnd(KsvDevice{});
    // The start register holds the plug attribute in its upper half and the run bit at the bottom,
    // so a start writes 0xE5A70001 and a stop 0xE5A70000.
    const UInt64 start = ksv::coreRegister(ksv::ispRegister(1, ksv::kIspStart));
    const UInt64 running = ksv::coreRegister(ksv::ispRegister(1, ksv::kIspRunning));
    EXPECT_EQ(send(net, Request::readQuadlet(nodeIdOf(1), start)).quadlet, 0xE5A70000u);  // the plug attribute
    send(net, Request::writeQuadlet(nodeIdOf(1), start, 0xE5A70001));
    EXPECT_EQ(send(net, Request::readQuadlet(nodeIdOf(1), running)).quadlet, 1u);
    send(net, Request::writeQuadlet(nodeIdOf(1), start, 0xE5A70000));
    EXPECT_EQ(send(net, Request::readQuadlet(nodeIdOf(1), running)).quadlet, 0u);
    // The same start value that worked above now leaves the running register at 0; the refusal
    // shows there and not as a failed write.
    net.ksv(1).refuseStart(1);
    send(net, Request::writeQuadlet(nodeIdOf(1), start, 0xE5A70001));
    EXPECT_EQ(send(net, Request::readQuadlet(nodeIdOf(1), running)).quadlet, 0u);

    // Errors are scripted per index: ISP 1 reports the code it was given, VTR 3 a plain 1.
    net.ksv(1).setIspError(1, 0xA);
    net.ksv(1).setVtrError(3, true);
    EXPECT_EQ(send(net, Request::readQuadlet(nodeIdOf(1), ksv::coreRegister(ksv::ispRegister(1, ksv::kIspError)))).quadlet,
              0xAu);
    EXPECT_EQ(send(net, Request::readQuadlet(nodeIdOf(1), ksv::coreRegister(ksv::vtrRegister(3, ksv::kVtrError)))).quadlet,
              1u);
}

TEST(KsvDevice, ScenariosNameItKsvWithItsParameters) {
    SimNetwork net = SimNetwork::fromScenarioText(R"({"controllers": [{"computer": {"guid": "0x1"},
        "nodes": [{"model": "ksv", "guid": "0x4C7E150000000009",
                   "params": {"maxRec": 5, "nickname": "Stage Left", "largestAcceptedBlock": 32}}]}]})");
    KsvModel& device = net.ksv(1);
    EXPECT_EQ(device.description().nickname, "Stage Left");
    EXPECT_EQ(net.node(1).maxRec(), 5u);
    const UInt32 record = ksv::kSpaces[ksv::kNodeControllerSpace].offset + ksv::kNicknameRecord;
    // The name starts 4 bytes into the record with its length: 10 for "Stage Left", then the 10
    // characters, 11 bytes in all.
    EXPECT_EQ(device.bytes(record + 4, 11), (std::vector<UInt8>{10, 'S', 't', 'a', 'g', 'e', ' ', 'L', 'e', 'f', 't'}));
    // A maxRec of 5 allows 2^(5+1) = 64 bytes, so it is largestAcceptedBlock that refuses this
    // read, and 32 bytes pass.
    EXPECT_EQ(send(net, Request::readBlock(nodeIdOf(1), kEnabler, 64)).status, kIOFireWireTypeError);
    EXPECT_EQ(send(net, Request::readBlock(nodeIdOf(1), kEnabler, 32)).status, kIOReturnSuccess);

    // A parameter value out of range makes the whole scenario fail to load; it is not clamped.
    // Here and below that goes for a link speed code of 8, 2 banks and 2 plug layouts.
    EXPECT_THROW(SimNetwork::fromScenarioText(R"({"controllers": [{"computer": {"guid": "0x1"},
        "nodes": [{"model": "ksv", "guid": "0x2", "params": {"linkSpeedCode": 8}}]}]})"),
                 std::runtime_error);
    EXPECT_THROW(SimNetwork::fromScenarioText(R"({"controllers": [{"computer": {"guid": "0x1"},
        "nodes": [{"model": "ksv", "guid": "0x2", "params": {"banks": 2}}]}]})"),
                 std::runtime_error);

    // A device fresh from the factory: no bank, another plug attribute.
    SimNetwork fresh = SimNetwork::fromScenarioText(R"({"controllers": [{"computer": {"guid": "0x1"},
        "nodes": [{"model": "ksv", "guid": "0x2", "params": {"banks": 0, "plugAttribute": 4660}}]}]})");
    EXPECT_EQ(fresh.ksv(1).quadlet(ksv::kSpaces[ksv::kConfigurationSpace].offset + ksv::kNumBanks), 0u);
    // JSON has no hexadecimal numbers: 4660 is 0x1234, which lands in the upper half of the
    // subformat while the lower half stays 1.
    EXPECT_EQ(fresh.ksv(1).quadlet(ksv::kSpaces[ksv::kCoreSpace].offset + ksv::vtrRegister(0, ksv::kVtrSubformat)),
              0x12340001u);
    EXPECT_THROW(SimNetwork::fromScenarioText(R"({"controllers": [{"computer": {"guid": "0x1"},
        "nodes": [{"model": "testnode", "guid": "0x2", "params": {"tarnModel": "0xF00007"}}]}]})"),
                 std::runtime_error);

    // The MIDI interface: one layout whose last four connection points transmit MIDI.
    SimNetwork midi = SimNetwork::fromScenarioText(R"({"controllers": [{"computer": {"guid": "0x1"},
        "nodes": [{"model": "ksv", "guid": "0x2", "params": {"plugLayouts": 1}}]}]})");
    const UInt32 core = ksv::kSpaces[ksv::kCoreSpace].offset;
    EXPECT_EQ(midi.ksv(1).quadlet(core + ksv::kCorePlugLayoutTable), 1u);
    // Connection points 5 and 6 stand on either side of the border: the lower half is 1 for the
    // last one before the MIDI group and 5 for the first one in it.
    EXPECT_EQ(midi.ksv(1).quadlet(core + ksv::vtrRegister(5, ksv::kVtrSubformat)), 0xE5A70001u);
    EXPECT_EQ(midi.ksv(1).quadlet(core + ksv::vtrRegister(6, ksv::kVtrSubformat)), 0xE5A70005u);
    EXPECT_THROW(SimNetwork::fromScenarioText(R"({"controllers": [{"computer": {"guid": "0x1"},
        "nodes": [{"model": "ksv", "guid": "0x2", "params": {"plugLayouts": 2}}]}]})"),
                 std::runtime_error);
}
