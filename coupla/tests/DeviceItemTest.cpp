// A device item following its device: the clock check and its one warning, state changes that reconnect the
// device when its channel layout changed, and the bus speed warning.
#include <fstream>

#include <QTimer>

#include "DevicesMenuFixture.h"
#include "S200WarningChecker.h"

namespace tarn_test {
namespace {

const Warning kClockWarning{"Clock Warning", "Configure device 'A (Desk)' to use Tarn AutoSlave mode."};

class ClockCheck : public DevicesMenuFixture {
protected:
    ClockCheck() {
        deviceA->userName = "Desk";
        attach();
        item(kGuidA).connectDevice();
        deviceA->halProperties["WordClockMaster"] = "On";
        deviceA->halProperties["IsWordClockMaster"] = "Off";
    }
    ConnectionMenuDeviceListItem& a() { return item(kGuidA); }
};

TEST_F(ClockCheck, RunsEveryFiveSecondsWhileConnectedAndWarnsOnceUntilReconnected) {
    QTimer* timer = a().clockCheckTimerObject();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->objectName(), "ClockCheckTimer");
    EXPECT_EQ(timer->parent(), &a());
    EXPECT_EQ(timer->interval(), 5000);
    EXPECT_FALSE(timer->isSingleShot());
    EXPECT_TRUE(timer->isActive());

    a().clockCheckTimer();
    EXPECT_EQ(warnings(), std::vector<Warning>{kClockWarning});
    EXPECT_FALSE(a().clockCheckTimerObject()->isActive());

    // Still connected: a state change restarts no check.
    deviceA->stateChange.raiseEvent();
    EXPECT_EQ(a().clockCheckTimerObject(), nullptr);
    closeWarnings();

    a().disconnectDevice();
    EXPECT_EQ(a().clockCheckTimerObject(), nullptr);
    a().connectDevice();
    ASSERT_NE(a().clockCheckTimerObject(), nullptr);
    deviceA->halProperties["WordClockMaster"] = "On";
    a().clockCheckTimer();
    EXPECT_EQ(warnings(), std::vector<Warning>{kClockWarning});
}

TEST_F(ClockCheck, MatchingRolesGiveNoWarningAndTheCheckRunsOn) {
    deviceA->halProperties["WordClockMaster"] = "Off";
    a().clockCheckTimer();
    EXPECT_TRUE(warnings().empty());
    EXPECT_TRUE(a().clockCheckTimerObject()->isActive());
}

// Refused: the read fails, or answers the text a property list gives a read it refuses ("Error"), which tells no
// more of the device's clock than a failure does.
TEST_F(ClockCheck, ADeviceRefusingEitherReadOnlyTracesAndTheCheckRunsOn) {
    for (const char* refused : {"IsWordClockMaster", "WordClockMaster"}) {
        for (const bool answered : {false, true}) {
            SCOPED_TRACE(std::string(refused) + (answered ? " answered Error" : " failed"));
            closeWarnings();
            a().stopClockCheck();
            a().startClockCheck();
            deviceA->halProperties["WordClockMaster"] = "Off";
            deviceA->halProperties["IsWordClockMaster"] = "Off";
            deviceA->failingHALProperty = answered ? "" : refused;
            if (answered) deviceA->halProperties[refused] = "Error";
            a().clockCheckTimer();
            EXPECT_TRUE(warnings().empty());
            EXPECT_TRUE(a().clockCheckTimerObject()->isActive());
        }
    }
}

// A device that followed the clock of the device disconnected and could be given no other is named on the warning's
// first line, also where the cause is a code of no class of the enabler's (its role could not be set).
class ClockLossWarning : public DevicesMenuFixture {};

TEST_F(ClockLossWarning, NamesTheDeviceBeforeACauseThatIsAPlainCode) {
    FakeDevice& b = bus0->addDevice("B", kGuidB);
    b.addPlug(true, VelmorTarn::kPlugTypeWordClock, "clock-in");
    b.connectedOverride = b.connected = true;
    FakePlug& aClock = deviceA->addPlug(false, VelmorTarn::kPlugTypeWordClock, "clock-out");
    computer->addPlug(false, VelmorTarn::kPlugTypeWordClock, "computer-clock-out");
    aClock.connect(b.plugs.front().get(), true);
    attach();
    b.failingHALProperty = "WordClockMaster";
    b.failingHALPropertyCode = kIOReturnInternalError;

    item(kGuidA).disconnectDevice();

    const Warning lost{"Clock Warning", "Device 'B' follows no word clock since 'A' was disconnected.\n"
                                        "Unknown error (" + std::to_string(kIOReturnInternalError) + ")."};
    EXPECT_EQ(warnings(), std::vector<Warning>{lost});
}

class StateChange : public DevicesMenuFixture {
protected:
    StateChange() {
        deviceA->addPlug(false, VelmorTarn::kPlugTypeAudio, "out2");
        deviceA->halProperties["audioOutputChanMask"] = "AA";
        deviceA->halProperties["selOutputChanMask"] = "A-";
        attach();
    }
    CallLog reconnects() const {
        return entriesStartingWith(log, {"disconnect A:out", "connect bus0-computer:out"});
    }
};

TEST_F(StateChange, ANewSelectionOfAConnectedDeviceReconnectsItKeepingItsNumber) {
    item(kGuidA).connectDevice();
    const std::uint32_t number = item(kGuidA).connectionNumber();
    startLogging();
    deviceA->stateChange.raiseEvent();
    EXPECT_TRUE(reconnects().empty());

    deviceA->halProperties["selOutputChanMask"] = "AA";
    deviceA->stateChange.raiseEvent();
    EXPECT_EQ(reconnects(), (CallLog{"disconnect A:out1 bus0-computer:out1", "connect bus0-computer:out1 A:out1 restart",
                                     "connect bus0-computer:out2 A:out2 noRestart"}));
    EXPECT_EQ(item(kGuidA).connectionNumber(), number);
    EXPECT_EQ(entries().front(), "A [x]");
}

TEST_F(StateChange, ADisconnectedDeviceOnlyGetsItsLabelAndMenusRefreshed) {
    deviceA->userName = "Desk";
    deviceA->halProperties["selOutputChanMask"] = "AA";
    startLogging();
    deviceA->stateChange.raiseEvent();
    EXPECT_TRUE(reconnects().empty());
    EXPECT_EQ(entries().front(), "A (Desk)");
}

TEST_F(StateChange, WhileAConfigurationLoadsOnlyTheMapsAreRefreshed) {
    item(kGuidA).connectDevice();
    const std::string path = home() + "/setup.tnc";
    std::ofstream(path) << configurationText("configuration");
    service.onLoad = [&] {
        deviceA->userName = "Desk";
        deviceA->halProperties["selOutputChanMask"] = "AA";
        deviceA->stateChange.raiseEvent();
    };
    startLogging();
    container().loadConfiguration(QString::fromStdString(path), false);
    EXPECT_TRUE(reconnects().empty());
    EXPECT_EQ(entries().front(), "A [x]");
    // The maps already hold the new selection: the next change finds nothing to reconnect.
    service.onLoad = nullptr;
    deviceA->stateChange.raiseEvent();
    EXPECT_TRUE(reconnects().empty());
}

// The slow-device warning naming the speed of the slow device (Mbit/s).
Warning speedWarning(int mbps) {
    const std::string speed = "S" + std::to_string(mbps);
    return {"Device Configuration Warning",
            "An slower device (" + speed + ") has been connected between two higher speed devices.\nThis will reduce "
            "the number of channels that can transmitted between the two devices. For best results connect the " +
                speed + " device at the end of the chain."};
}
const Warning kSpeedWarning = speedWarning(200);

class BusSpeed : public DevicesMenuFixture {};

TEST_F(BusSpeed, WarnsOnceWhenAPathIsSlowerThanTheDeviceAndNeverComparesTheComputer) {
    computer->pathSpeed = 0;
    S200WarningChecker checker(&container(), &service);
    EXPECT_TRUE(warnings().empty());

    FakeDevice& b = bus0->addDevice("B", kGuidB);
    b.pathSpeed = 200;
    bus0->busChange.raiseEvent();
    EXPECT_EQ(warnings(), std::vector<Warning>{kSpeedWarning});
    closeWarnings();

    bus0->devices.pop_back();
    bus0->busChange.raiseEvent();
    bus0->addDevice("B", kGuidB).pathSpeed = 200;
    bus0->busChange.raiseEvent();
    EXPECT_TRUE(warnings().empty());
}

// The warning names the speed the bus reaches the slowed device at, which is the slow device's: S200 as the text
// has always read, another speed as it is.
TEST_F(BusSpeed, TheWarningNamesTheSpeedOfTheSlowDevice) {
    for (const UInt32 speed : {100u, 200u}) {
        SCOPED_TRACE(speed);
        deviceA->pathSpeed = speed;
        S200WarningChecker checker(&container(), &service);
        EXPECT_EQ(warnings(), std::vector<Warning>{speedWarning(static_cast<int>(speed))});
        closeWarnings();
    }
}

TEST_F(BusSpeed, AFailingSpeedQueryEndsTheCheckWithoutAWarning) {
    deviceA->pathSpeed = 200;
    deviceA->failingSpeedQuery = true;
    S200WarningChecker checker(&container(), &service);
    EXPECT_TRUE(warnings().empty());
    EXPECT_FALSE(checker.warningShown());
    deviceA->failingSpeedQuery = false;
    bus0->busChange.raiseEvent();
    EXPECT_EQ(warnings(), std::vector<Warning>{kSpeedWarning});
}

}  // namespace
}  // namespace tarn_test
