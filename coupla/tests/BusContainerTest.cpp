// The bus container over a recording service: how it starts, how it ends, the rates it reports and the order in
// which bus changes reach its observers.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "ContainerFixture.h"
#include "ETarnException.h"

namespace tarn_test {
namespace {

constexpr UInt64 kGuidC = 0xC;

class BusContainer : public ContainerFixture {
protected:
    BusContainer() {
        bus0->addDevice("B", kGuidB);
    }
    void writeStaleHandOff() const { writeHandOff("<stale/>"); }
};

TEST_F(BusContainer, StartsDisconnectedWithEverySlaveOffAtTheStudiosRateAndThenReadsItsSwitches) {
    FakeBusManager* bus1 = service.addBusManager("bus1");
    bus1->addDevice("C", kGuidC);
    service.properties.values["ShowDebugMenu"] = "1";

    CTarnBusContainer container(&service);

    const CallLog expected = {
        "service enumerateAndCreateBusManagers",
        "bus0 getBusChangeSubject",
        "bus1 getBusChangeSubject",
        "bus0 getConnectionManagerDevice",
        "service disconnectAll",
        "A WordClockMaster=Off",
        "B WordClockMaster=Off",
        "bus0 setBusManagerSampleRate 44100",
        "bus1 setBusManagerSampleRate 44100",
        "service getApplicationProperties",
    };
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(CouplaProperties::c_bShowDebugMenu);
    EXPECT_EQ(container.getSampleRate(), 44100u);
}

// The rates the devices run at when the application starts, A and B on the first bus, C on the second (0: the
// device names no rate), and the network's rate afterwards.
struct StartRateCase {
    const char* name;
    UInt32 a, b, c;
    UInt32 network;
};

class BusContainerStartRate : public BusContainer, public ::testing::WithParamInterface<StartRateCase> {};

TEST_P(BusContainerStartRate, IsTheRateMostDevicesRunAtAndNoDeviceIsSetToIt) {
    const StartRateCase& c = GetParam();
    FakeDevice& deviceC = service.addBusManager("bus1")->addDevice("C", kGuidC);
    deviceA->sampleRate = c.a;
    bus0->devices[1]->sampleRate = c.b;
    deviceC.sampleRate = c.c;
    // The computer's rate went with the connections it had.
    computer->sampleRate = 96000;

    CTarnBusContainer container(&service);

    EXPECT_EQ(container.getSampleRate(), c.network);
    EXPECT_EQ(entriesStartingWith(log, {"bus", "A setSampleRate", "B setSampleRate", "C setSampleRate"}),
              (CallLog{"bus0 getBusChangeSubject", "bus1 getBusChangeSubject", "bus0 getConnectionManagerDevice",
                       "bus0 setBusManagerSampleRate " + std::to_string(c.network),
                       "bus1 setBusManagerSampleRate " + std::to_string(c.network)}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BusContainerStartRate,
    ::testing::Values(StartRateCase{"AllAt48000", 48000, 48000, 48000, 48000},
                      StartRateCase{"MostAt96000AcrossTheBuses", 44100, 96000, 96000, 96000},
                      StartRateCase{"EquallyManyTakesTheLowest", 96000, 48000, 0, 48000},
                      StartRateCase{"NoDeviceNamesARate", 0, 0, 0, 44100}),
    [](const ::testing::TestParamInfo<StartRateCase>& param) { return std::string(param.param.name); });

TEST_F(BusContainer, WithoutABusManagerConstructionFailsBeforeTouchingTheNetwork) {
    service.toHandOut.clear();
    delete bus0;
    log.clear();

    EXPECT_THROW(CTarnBusContainer container(&service), VelmorTarn::ETarnCommsException);
    EXPECT_EQ(log, CallLog{"service enumerateAndCreateBusManagers"});
}

TEST_F(BusContainer, AFailedConstructionDeletesTheBusManagersItTook) {
    service.disconnectAllFailure = 1002;
    EXPECT_THROW(CTarnBusContainer container(&service), ETarnCode);
    EXPECT_EQ(log.back(), "delete bus0");
}

// How the start-up restore of the last configuration went before the end: restored, failed (the bus had no room for
// it), or not yet run (the person quit within the second before it is due).
enum class Restore { Restored, Failed, NeverRan };

// Why nothing is connected at the end, where nothing is: the person disconnected it (Disconnect all), or a failure
// left it so (a load whose put-back found no room, a device that left).
enum class Emptied { ByAFailure, ByThePerson };

struct EndCase {
    const char* name;
    bool persistence;
    bool connected;
    const char* inhibitAutoSave;
    CallLog expected;
    Restore restore = Restore::Restored;
    Emptied emptied = Emptied::ByThePerson;
};

class BusContainerEnd : public BusContainer, public ::testing::WithParamInterface<EndCase> {};

TEST_P(BusContainerEnd, KeepsOrDropsTheLastConfigurationAndAlwaysEmptiesTheHandOffFile) {
    const EndCase& c = GetParam();
    if (c.persistence) service.properties.values["PersistenceEnabled"] = "1";
    service.properties.values["InhibitAutoSave"] = c.inhibitAutoSave;
    writeStaleHandOff();
    auto* container = new CTarnBusContainer(&service);
    if (c.restore == Restore::Failed) service.loadLastFailure = 1012;
    if (c.restore != Restore::NeverRan) {
        try {
            container->loadLastConfiguration();
        } catch (ETarnCode) {
        }
    }
    if (c.emptied == Emptied::ByThePerson) {
        bus0->computer.connected = false;
        container->disconnectAll();
        container->personDisconnected();
    }
    bus0->computer.connected = c.connected;
    log.clear();

    delete container;

    EXPECT_EQ(entriesStartingWith(log, {"bus0 clearUnconnectedDevices", "service saveLastConfiguration",
                                        "service discardLastConfiguration", "service disconnectAll", "delete"}),
              c.expected);
    EXPECT_EQ(handOffText(), "");
}

const CallLog kSaved = {"bus0 clearUnconnectedDevices", "service saveLastConfiguration", "service disconnectAll",
                        "delete bus0"};
const CallLog kDiscarded = {"service discardLastConfiguration", "service disconnectAll", "delete bus0"};
const CallLog kNeither = {"service disconnectAll", "delete bus0"};

INSTANTIATE_TEST_SUITE_P(
    Cases, BusContainerEnd,
    ::testing::Values(EndCase{"PersistenceConnected", true, true, "", kSaved},
                      EndCase{"PersistenceConnectedInhibitTrue", true, true, "true", kSaved},
                      EndCase{"PersistenceNothingConnected", true, false, "", kDiscarded},
                      EndCase{"PersistenceConnectedInhibited", true, true, "1", kNeither},
                      EndCase{"PersistenceNothingConnectedInhibited", true, false, "1", kNeither},
                      EndCase{"NoPersistenceConnected", false, true, "", kNeither},
                      EndCase{"NoPersistenceNothingConnected", false, false, "", kNeither},
                      EndCase{"NoPersistenceInhibited", false, true, "1", kNeither},
                      // Nothing connected by no choice of the person's keeps the last configuration for the next
                      // start: a failure emptied the network, or the restore failed or never ran. What the session
                      // connects itself is kept as the last configuration all the same.
                      EndCase{"PersistenceNothingConnectedByAFailure", true, false, "", kNeither, Restore::Restored,
                              Emptied::ByAFailure},
                      EndCase{"PersistenceNothingConnectedRestoreFailed", true, false, "", kNeither, Restore::Failed,
                              Emptied::ByAFailure},
                      EndCase{"PersistenceNothingConnectedBeforeTheRestore", true, false, "", kNeither,
                              Restore::NeverRan, Emptied::ByAFailure},
                      EndCase{"PersistenceConnectedAfterAFailedRestore", true, true, "", kSaved, Restore::Failed}),
    [](const ::testing::TestParamInfo<EndCase>& param) { return std::string(param.param.name); });

TEST_F(BusContainer, AFailingDisconnectAtTheEndStillDeletesTheBusManagersAndEmptiesTheHandOffFile) {
    writeStaleHandOff();
    auto* container = new CTarnBusContainer(&service);
    service.disconnectAllFailure = 1002;
    log.clear();
    delete container;
    EXPECT_EQ(log, (CallLog{"service getApplicationProperties", "service disconnectAll", "delete bus0"}));
    EXPECT_EQ(handOffText(), "");
}

TEST_F(BusContainer, WithoutHOMETheHandOffFileIsSkipped) {
    writeStaleHandOff();
    auto* container = new CTarnBusContainer(&service);
    const std::string savedHome = std::getenv("HOME");
    unsetenv("HOME");
    delete container;
    setenv("HOME", savedHome.c_str(), 1);
    EXPECT_EQ(handOffText(), "<stale/>");
}

struct RatesCase {
    const char* name;
    std::vector<std::vector<UInt32>> perBusManager;
    bool common;
    std::vector<UInt32> expected;
};

class BusContainerRates : public BusContainer, public ::testing::WithParamInterface<RatesCase> {};

TEST_P(BusContainerRates, CombineTheBusManagersListsAscending) {
    const RatesCase& c = GetParam();
    bus0->rates = c.perBusManager.front();
    for (std::size_t i = 1; i < c.perBusManager.size(); ++i)
        service.addBusManager("bus" + std::to_string(i))->rates = c.perBusManager[i];
    CTarnBusContainer container(&service);
    EXPECT_EQ(container.getAvailableSampleRates(c.common), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BusContainerRates,
    ::testing::Values(RatesCase{"UnionOfTwo", {{44100, 48000}, {48000, 96000}}, false, {44100, 48000, 96000}},
                      RatesCase{"IntersectionOfTwo", {{44100, 48000}, {48000, 96000}}, true, {48000}},
                      RatesCase{"OneUnsorted", {{96000, 44100}}, false, {44100, 96000}},
                      RatesCase{"OneUnsortedCommon", {{96000, 44100}}, true, {44100, 96000}},
                      RatesCase{"NothingInCommon", {{44100}, {96000}}, true, {}}),
    [](const ::testing::TestParamInfo<RatesCase>& param) { return std::string(param.param.name); });

class RecordingObserver : public VelmorTarn::Observer {
public:
    RecordingObserver(VelmorTarn::Subject* subject, CallLog& log) : Observer(subject, true), m_log(log) {}
    void event() override { m_log.push_back("late observer"); }

private:
    CallLog& m_log;
};

TEST_F(BusContainer, AnObserverAddedLaterHearsOfABusChangeAfterTheContainer) {
    // A multi-device preset of A whose device has gone: the container's own observer withdraws it.
    bus0->metadata.add("<Preset><Multidevice>1</Multidevice><PresetName>Duo</PresetName></Preset>",
                       CTarnBusContainer::c_applicationID);
    bus0->devices[0]->connectedOverride = true;
    bus0->devices[0]->connected = true;
    CTarnBusContainer container(&service);
    container.setMetadata();
    ASSERT_TRUE(container.isPresetLoaded());
    RecordingObserver late(&container.m_busChangeMux, log);
    bus0->devices[0]->connected = false;
    log.clear();

    bus0->busChange.raiseEvent();

    EXPECT_EQ(entriesStartingWith(log, {"property", "late"}),
              (CallLog{"property DisableChanSelectionControls=0", "late observer"}));
    EXPECT_FALSE(container.isPresetLoaded());
}

// Nothing to disconnect and connect again: the rate is set, and the network as it now is read back for the hand-off
// file and a save after the network went.
TEST_F(BusContainer, ANewRateBeforeTheDevicesMenuAttachesSetsTheRateAndReadsTheNetworkBack) {
    CTarnBusContainer container(&service);
    log.clear();
    container.setSampleRate(48000);
    EXPECT_EQ(log, (CallLog{"bus0 setSampleRate 48000", "service getConfiguration"}));
}

TEST_F(BusContainer, AllDevicesAreAppendedBusByBusEachWithItsComputerLast) {
    service.addBusManager("bus1")->addDevice("C", kGuidC);
    CTarnBusContainer container(&service);
    FakeDevice earlier(log, "earlier", 0x99);
    std::vector<VelmorTarn::ITarnDevice*> devices{&earlier};
    container.getAllDevices(devices);
    std::vector<std::string> names;
    for (VelmorTarn::ITarnDevice* device : devices) names.push_back(device->getNameString(2));
    EXPECT_EQ(names, (std::vector<std::string>{"earlier", "A", "B", "bus0-computer", "C", "bus1-computer"}));
}

}  // namespace
}  // namespace tarn_test
