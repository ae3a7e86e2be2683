// Making the service's bus manager: which interface it is made over, what the service lists, a computer without any
// FireWire interface, and why a program cannot work with the network when the bus manager cannot be made.
#include <cstdio>
#include <string>
#include <vector>

#include "MacErrors.h"
#include "NetworkTrouble.h"
#include "ServiceNetworkFixture.h"
#include "fwsim/kernel/StreamDeviceRecords.h"

using namespace fwsim;

namespace tarn_test {
namespace {

std::string hex(UInt64 value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(value));
    return text;
}

constexpr UInt64 kComputerOne = 0x000A270000000001ull;
constexpr UInt64 kComputerTwo = 0x000A270000000002ull;

// A controller of the computer, with or without a test node on its bus.
std::string controller(UInt64 computerGuid, bool withDevice, UInt64 deviceGuid) {
    const std::string node = R"({ "model": "testnode", "guid": "0x)" + hex(deviceGuid) + R"(", "speed": 400 })";
    return R"({ "computer": { "guid": "0x)" + hex(computerGuid) + R"(", "speed": 400, "maxRec": 10 }, "nodes": [ )" +
           (withDevice ? node : std::string()) + " ] }";
}

class Enumeration : public ServiceNetworkFixture {
protected:
    // The GUIDs of the devices a bus manager lists, the computer's own last.
    static std::vector<UInt64> guidsOf(VelmorTarn::ITarnBusManager* busManager) {
        std::vector<VelmorTarn::ITarnDevice*> devices;
        busManager->getDeviceList(devices, false);
        std::vector<UInt64> guids;
        for (VelmorTarn::ITarnDevice* device : devices) guids.push_back(device->getGUID());
        return guids;
    }
};

TEST_F(Enumeration, WithoutAFireWireInterfaceThereIsNoBusManagerAndNothingToWalk) {
    EXPECT_TRUE(enumerate().empty());
    std::vector<VelmorTarn::ITarnBusManager*> listed{nullptr};
    service().getBusManagers(listed);
    EXPECT_TRUE(listed.empty());
    EXPECT_EQ(service().getOffendingDevice(), nullptr);
    EXPECT_EQ(failureOf([&] { service().disconnectAll(); }), 0);
    EXPECT_EQ(failureOf([&] { service().adjustInputPhase(); }), kIOReturnNoDevice);

    // A configuration of no bus is written, read and restores nothing; the phase adjustment then has no bus.
    std::string text;
    service().getConfiguration(text);
    EXPECT_NE(text.find("<TarnConfiguration"), std::string::npos);
    EXPECT_EQ(text.find("<IEEE1394Bus"), std::string::npos);
    EXPECT_EQ(failureOf([&] { service().setConfiguration(text, false, false, true); }), kIOReturnNoDevice);
}

TEST_F(Enumeration, ABusWithOnlyTheComputerIsKeptWhenItIsTheLastInterface) {
    start(SimNetwork::withComputerAnd());
    std::vector<VelmorTarn::ITarnBusManager*> listed;
    service().getBusManagers(listed);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(guidsOf(listed[0]), std::vector<UInt64>{computer()->getGUID()});
    EXPECT_TRUE(computer()->isStreamingDriver());
}

struct TwoInterfaces {
    const char* name;
    bool firstHasDevice;
    bool secondHasDevice;
    UInt64 keptComputer;  // the computer's node of the interface whose bus manager is kept
};

class EnumerationOfTwoInterfaces : public Enumeration, public testing::WithParamInterface<TwoInterfaces> {};

TEST_P(EnumerationOfTwoInterfaces, KeepsTheFirstBusWithAnotherDeviceElseTheLast) {
    const TwoInterfaces& c = GetParam();
    start(SimNetwork::fromScenarioText(R"({ "name": "Two interfaces", "controllers": [ )" +
                                       controller(kComputerOne, c.firstHasDevice, kGuidA) + ", " +
                                       controller(kComputerTwo, c.secondHasDevice, kGuidB) + " ] }"));

    std::vector<VelmorTarn::ITarnBusManager*> listed;
    service().getBusManagers(listed);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]->getConnectionManagerDevice()->getGUID(), c.keptComputer);
    // The bus manager of an interface passed over is gone: only the kept bus's device has a transporter.
    std::vector<UInt64> live;
    for (CTestTransporter* t : TestTransporters::live()) live.push_back(t->guid());
    std::vector<UInt64> expected;
    for (UInt64 guid : guidsOf(listed[0])) {
        if (guid != c.keptComputer) expected.push_back(guid);
    }
    EXPECT_EQ(live, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnumerationOfTwoInterfaces,
    testing::Values(TwoInterfaces{"OnlyTheSecondHasADevice", false, true, kComputerTwo},
                    TwoInterfaces{"BothHaveADevice", true, true, kComputerOne},
                    TwoInterfaces{"OnlyTheFirstHasADevice", true, false, kComputerOne},
                    TwoInterfaces{"NeitherHasADevice", false, false, kComputerTwo}),
    [](const testing::TestParamInfo<TwoInterfaces>& tested) { return std::string(tested.param.name); });

TEST_F(Enumeration, GetBusManagersEnumeratesOnceWithTheServicesOwnPlugInManagerThenCopies) {
    startWithoutBusManager(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}));
    std::vector<VelmorTarn::ITarnBusManager*> first;
    service().getBusManagers(first);
    adopt(first);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(TestTransporters::calls().size(), 1u);  // the service's plug-in manager loaded the bundle

    std::vector<VelmorTarn::ITarnBusManager*> second{nullptr, nullptr};
    service().getBusManagers(second);
    EXPECT_EQ(second, first);
    EXPECT_EQ(TestTransporters::calls().size(), 1u);
}

TEST_F(Enumeration, EachEnumerationAddsItsBusManagerToTheListAndReturnsOnlyTheNewOne) {
    // Device A is on the first interface's bus but switched off until the second enumeration.
    std::string first = controller(kComputerOne, true, kGuidA);
    first.replace(first.find(R"("speed": 400 })"), 15, R"("speed": 400, "present": false })");
    start(SimNetwork::fromScenarioText(R"({ "name": "Two interfaces", "controllers": [ )" + first + ", " +
                                       controller(kComputerTwo, true, kGuidB) + " ] }"));
    net().bus(0).setPresent(kGuidA, true);
    net().resetBus(0);
    pump();

    const std::vector<VelmorTarn::ITarnBusManager*> made = enumerate();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->getConnectionManagerDevice()->getGUID(), kComputerOne);
    std::vector<VelmorTarn::ITarnBusManager*> listed;
    service().getBusManagers(listed);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]->getConnectionManagerDevice()->getGUID(), kComputerTwo);
    EXPECT_EQ(listed[1], made[0]);

    // The configuration holds both buses, in the order of the list.
    std::string text;
    service().getConfiguration(text);
    const std::size_t busOfB = text.find("GUID=\"4c7e150000000002\"");
    const std::size_t busOfA = text.find("GUID=\"4c7e150000000001\"");
    std::size_t buses = 0;
    for (std::size_t at = text.find("<IEEE1394Bus "); at != std::string::npos;
         at = text.find("<IEEE1394Bus ", at + 1)) {
        ++buses;
    }
    EXPECT_EQ(buses, 2u);
    ASSERT_NE(busOfA, std::string::npos);
    EXPECT_LT(busOfB, busOfA);
}

TEST_F(Enumeration, ABusManagerThatCannotBeMadeLeavesTheResultEmptyAndTheListAsItWas) {
    start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}));
    VelmorTarn::ITarnBusManager* first = &busManager();

    // The computer's stream device serves one client at a time, and the first bus manager holds it.
    std::vector<VelmorTarn::ITarnBusManager*> made{first};
    EXPECT_EQ(failureOf([&] { service().enumerateAndCreateBusManagers(&m_plugInManager, made); }), 1015);
    EXPECT_TRUE(made.empty());
    std::vector<VelmorTarn::ITarnBusManager*> listed;
    service().getBusManagers(listed);
    EXPECT_EQ(listed, std::vector<VelmorTarn::ITarnBusManager*>{first});
}

// What a program tells its person when the service could not make its bus manager: the service's 1015 is another
// program holding the network only where the computer's stream device would not open because another client (here
// the first bus manager) has it open; where the device failed otherwise it is that failure, with the call and the
// status it answered. Another failure, none at all, or a computer without a network names no cause.
TEST_F(Enumeration, AFailedEnumerationIsAnotherProgramHoldingTheNetworkOnlyWhereTheStreamDeviceWouldNotOpenForIt) {
    start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}));
    std::vector<VelmorTarn::ITarnBusManager*> made;
    const ETarnCode held = failureOf([&] { service().enumerateAndCreateBusManagers(&m_plugInManager, made); });
    ASSERT_EQ(held, 1015);

    using VelmorTarn::NetworkTroubleKind;
    enum class Before { Nothing, TheFirstBusManagerGoes, TheDeviceRefusesItsOpen, TheNetworkGoes };
    const struct {
        const char* name;
        Before before;
        bool enumerate;
        ETarnCode failure;
        NetworkTroubleKind kind;
        std::string detail;
    } kCases[] = {
        {"the stream device open for another bus manager", Before::Nothing, false, held,
         NetworkTroubleKind::HeldElsewhere, ""},
        {"a device that could not be reached", Before::Nothing, false, 1002, NetworkTroubleKind::Unknown, ""},
        {"no failure", Before::Nothing, false, VelmorTarn::kNoFailure, NetworkTroubleKind::Unknown, ""},
        {"the stream device, free, refusing its open", Before::TheDeviceRefusesItsOpen, true, 1015,
         NetworkTroubleKind::StreamDeviceFailed,
         "The computer's stream device could not be used: open answered 0xE00002D8."},
        {"no network, so nothing made and nothing thrown", Before::TheNetworkGoes, true, VelmorTarn::kNoFailure,
         NetworkTroubleKind::Unknown, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.before == Before::TheDeviceRefusesItsOpen) {
            deleteBusManagers();
            net().streamDevice().failSelector(fwsim::streamdevice::kOpen, kIOReturnNotReady);
        } else if (c.before == Before::TheNetworkGoes) {
            closeNetwork();
        }
        ETarnCode failure = c.failure;
        if (c.enumerate) {
            std::vector<VelmorTarn::ITarnBusManager*> again;
            failure = failureOf([&] { service().enumerateAndCreateBusManagers(&m_plugInManager, again); });
            EXPECT_EQ(failure, c.failure);
            EXPECT_TRUE(again.empty());
        }
        const VelmorTarn::NetworkTrouble trouble = VelmorTarn::networkTrouble(failure);
        EXPECT_EQ(trouble.kind, c.kind);
        EXPECT_EQ(trouble.detail, c.detail);
    }
}

// A client that deletes its bus managers and enumerates again (a second bus container on the same service):
// the service walks only the live one, and disconnecting everything reaches the devices.
TEST_F(Enumeration, ABusManagerTheClientDeletedIsNoLongerListedNorWalked) {
    start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}, TestNode{.guid = kGuidB}));
    deleteBusManagers();

    const std::vector<VelmorTarn::ITarnBusManager*> made = enumerate();
    ASSERT_EQ(made.size(), 1u);
    std::vector<VelmorTarn::ITarnBusManager*> listed;
    service().getBusManagers(listed);
    ASSERT_EQ(listed, made);

    connectStudio();
    ASSERT_TRUE(anyConnection());
    service().disconnectAll();
    EXPECT_FALSE(anyConnection());
    const std::string text = configuration();
    EXPECT_EQ(text.find("<IEEE1394Bus "), text.rfind("<IEEE1394Bus "));
}

}  // namespace
}  // namespace tarn_test
