// The clock check of a connected device on the built-in studio, told by the KSV device's sync registers: while the
// device does what its word-clock role asks (a slave follows the time stamps of a stream it receives, a master runs
// its own clock) no warning comes; when it does not (it went back to its own clock by itself, a person at its
// panel, or follows a stream while it is the master) the "Clock Warning" comes once. A configuration loaded with the
// KSV in it gives no warning either, nor one that links the KSV to no clock (only a test device's MIDI into it, as
// the patchbay leaves a device that only receives MIDI): it was given no clock to follow and clocks nobody.
#include <optional>
#include <string>
#include <vector>

#include <QTimer>

#include "ITarnPlug.h"
#include "MenusOnStudioFixture.h"
#include "fwsim/devices/ksv/KsvModel.h"
#include "fwsim/devices/ksv/KsvRegisterMap.h"

namespace tarn_test {
namespace {

constexpr UInt64 kKSV = 0x4C7E15F000070001ull;
// The KSV's sync sources: its own clock, then the time stamps of a stream it receives.
constexpr UInt32 kOwnClock = 0;
constexpr UInt32 kReceivedStream = 1;
const std::string kKSVClockWarning = "Clock Warning: Configure device 'KSV Device (KSV)' to use Tarn AutoSlave mode.";

class ClockCheckOnStudio : public MenusOnStudioFixture {
protected:
    ClockCheckOnStudio() {
        startStudio(fwsim::SimNetwork::defaultStudio());
        attachDevicesMenu();
    }

    ConnectionMenuDeviceListItem& ksvItem() { return item(kKSV); }
    // Devices > KSV Device (KSV) > Connect to Mac.
    void connectKSV() {
        choose(kKSV, true);
        ASSERT_TRUE(ksvItem().device()->isConnected()) << testing::PrintToString(shownWarnings());
    }
    // The KSV's model, found by its GUID among the nodes (the last node ends the walk with out_of_range).
    fwsim::KsvModel& ksv() {
        for (UInt8 id = 1;; ++id)
            if (net().node(id).guid() == kKSV) return net().ksv(id);
    }
    // The sync source the KSV's sync output runs from, as the device holds it.
    static constexpr UInt32 kSelection =
        fwsim::ksv::kSpaces[fwsim::ksv::kCoreSpace].offset + fwsim::ksv::syncGroupRegister(fwsim::ksv::kSyncGroupCurrentSel);
    UInt32 clockSource() { return ksv().quadlet(kSelection); }
    // One tick of the KSV's clock check, as its timer gives it every five seconds.
    void clockCheckTick() {
        ASSERT_NE(ksvItem().clockCheckTimerObject(), nullptr) << "the connected KSV's clock is not checked";
        ksvItem().clockCheckTimer();
    }
};

struct ClockCase {
    const char* name;
    bool ksvIsMaster;
    UInt32 sourceGiven;                     // where the connection leaves the KSV's clock
    std::optional<UInt32> deviceSwitchesTo;  // the device's own change afterwards
    bool warned;
};

class ClockCheckCases : public ClockCheckOnStudio, public testing::WithParamInterface<ClockCase> {};

TEST_P(ClockCheckCases, WarnsExactlyWhenTheKSVDoesNotFollowItsRole) {
    const ClockCase& c = GetParam();
    connectKSV();
    if (c.ksvIsMaster) m_container->setClockMaster(ksvItem().device());
    ASSERT_EQ(shownWarnings(), std::vector<std::string>{});
    ASSERT_EQ(clockSource(), c.sourceGiven);
    clockCheckTick();
    ASSERT_EQ(shownWarnings(), std::vector<std::string>{});

    if (c.deviceSwitchesTo) ksv().setQuadlet(kSelection, *c.deviceSwitchesTo);
    clockCheckTick();
    EXPECT_EQ(shownWarnings(), c.warned ? std::vector<std::string>{kKSVClockWarning} : std::vector<std::string>{});
    // One warning: the check stops after it, and goes on while there is nothing to warn of.
    EXPECT_EQ(ksvItem().clockCheckTimerObject()->isActive(), !c.warned);
}

INSTANTIATE_TEST_SUITE_P(
    CouplaClockCheck, ClockCheckCases,
    testing::Values(ClockCase{"SlaveFollowingTheComputer", false, kReceivedStream, std::nullopt, false},
                    ClockCase{"SlaveBackOnItsOwnClock", false, kReceivedStream, kOwnClock, true},
                    ClockCase{"MasterOnItsOwnClock", true, kOwnClock, std::nullopt, false},
                    ClockCase{"MasterFollowingAStream", true, kOwnClock, kReceivedStream, true}),
    [](const testing::TestParamInfo<ClockCase>& param) { return std::string(param.param.name); });

TEST_F(ClockCheckOnStudio, AConfigurationLoadedWithTheKSVGivesNoWarning) {
    connectKSV();
    const QString path = QString::fromStdString(home() + "/Tarn/ksv.tnc");
    ASSERT_TRUE(m_container->saveConfiguration(path));
    m_container->disconnectAll();
    ASSERT_FALSE(ksvItem().device()->isConnected());

    m_container->loadConfiguration(path, false);
    emit m_menu->devicesMenu()->aboutToShow();
    ASSERT_TRUE(ksvItem().device()->isConnected());
    EXPECT_EQ(clockSource(), kReceivedStream);
    clockCheckTick();
    EXPECT_EQ(shownWarnings(), std::vector<std::string>{});
}

TEST_F(ClockCheckOnStudio, AConfigurationThatLinksTheKSVToNoClockGivesNoWarning) {
    constexpr UInt64 kTestNodeA = 0x4C7E150000000001ull;
    constexpr UInt64 kQD4 = 0x4C7E1500000000D4ull;
    const auto firstPlug = [this](UInt64 guid, bool input) {
        std::vector<unsigned int> ids;
        item(guid).device()->getPlugIds(input, VelmorTarn::kPlugTypeMIDI, ids);
        return item(guid).device()->getPlug(input, VelmorTarn::kPlugTypeMIDI, ids.at(0));
    };
    // The QD4 joined to the computer, which clocks it; the test device's MIDI output drawn to the KSV's input.
    choose(kQD4, true);
    firstPlug(kTestNodeA, false)->connect(firstPlug(kKSV, true), false);
    const QString path = QString::fromStdString(home() + "/Tarn/midi-only.tnc");
    ASSERT_TRUE(m_container->saveConfiguration(path));
    m_container->disconnectAll();

    // As File > Load configuration... loads it: the Devices menu shows the network afterwards.
    m_container->loadConfiguration(path, false);
    m_menu->forceDeviceMenuUpdate();
    ASSERT_TRUE(ksvItem().device()->isConnected());
    // Told to be the master of its own clock, it runs its own clock and sends nothing, so it says it clocks nobody.
    std::string role;
    std::string reported;
    ksvItem().device()->getHALProperty("WordClockMaster", role);
    ksvItem().device()->getHALProperty("IsWordClockMaster", reported);
    EXPECT_EQ(role + "/" + reported, "On/Off");
    EXPECT_EQ(clockSource(), kOwnClock);
    clockCheckTick();
    EXPECT_EQ(shownWarnings(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tarn_test
