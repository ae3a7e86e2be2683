// The connection manager started where another program left its connections running: that program loaded the preset at
// 96 kHz on a bus another client holds most of (ShortOfRoomStudio.json) and quit, leaving the devices streaming (a
// connection outlives the program that made it). The manager's first load, of the preset at 48 kHz, finds no room for
// all the streams (the VTR08's at S200 among them) once it has disconnected the network, and its own network held
// nothing to put back: the alert says why, what can be done, and whose streams, left running by the other program, the
// load stopped, with what the person can do about them. The menu application started there instead disconnects
// everything as it starts, and its restore of the last configuration (the built-in studio's, whose devices are not
// here) fails: its window says the same of the streams its start stopped. Either way the bus is then as the other
// client alone holds it (the daemon's resource registers), as a device sees it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CouplaPerson.h"
#include "ManagerPerson.h"
#include "StudioBounds.h"
#include "StudioFixture.h"
#include "StudioNetwork.h"
#include "StudioProcesses.h"

using namespace studiotest;

namespace {

const std::string kScenario = std::string(TARN_STUDIO_SOURCE_DIR) + "/tests/studio/ShortOfRoomStudio.json";
const std::string kPreset96 = "/Library/Application Support/Tarn/Manager/Presets/Studio 96000.tnx";
// The resource registers of the bus as the other client alone holds it (IEEE 1394: 4915 units after a reset, 3600
// of them and channels 0 to 3 the other client's; channel 0 is the high register's most significant bit).
const std::vector<std::uint32_t> kOtherClientsAlone = {4915 - 3600, 0x0FFFFFFFu, 0xFFFFFFFFu};

std::string caseName() { return testing::UnitTest::GetInstance()->current_test_info()->name(); }

class AfterAnotherProgram : public StudioFixture {
protected:
    AfterAnotherProgram()
        : StudioFixture(std::string(TARN_STUDIO_ARTIFACTS) + "-left-running-" + caseName()), m_person(*this) {}

    // The daemon serving the studio, and the other program: it loads the preset at 96 kHz and quits, leaving its
    // connections running. Empty, else why not.
    std::string anotherProgramLeftItsConnections() {
        if (std::string failure = m_person.startDaemon(kScenario); !failure.empty()) return failure;
        Process other({TARN_APPLY_PRESET_PROGRAM, "--leave-running", kPreset96}, programEnvironment(),
                      log("tarn-apply-preset"));
        if (other.waitForExit(kStartMs) != 0) return "the other program failed: " + readFile(log("tarn-apply-preset"));
        if (resourceRegisters(studioSocket()) == kOtherClientsAlone) return "the other program left nothing running";
        return {};
    }

    ManagerPerson m_person;
};

TEST_F(AfterAnotherProgram, TheManagersFailedFirstLoadSaysWhoseStreamsLeftRunningItStopped) {
    ASSERT_EQ(anotherProgramLeftItsConnections(), "");
    ASSERT_EQ(m_person.prepareUser(), "");
    ASSERT_EQ(m_person.startManager(), "");
    const pid_t manager = m_person.manager().pid();

    const std::string failed =
        std::string(kManagerTitle) +
        ": The preset \"Studio 48000\" could not be loaded. Try again? / Insufficient isochronous channels or bus "
        "bandwidth. / The bus has no room left for the streams of the KSV Device \"KSV\". / To make room, free what "
        "other programs hold on the bus, or connect fewer devices with TarnRouta or TarnCoupla. / The streams other "
        "programs had left running on the KSV Device \"KSV\" were stopped for the load and could not be put back: "
        "connect them again with the program that made them.";
    const XWindow question = m_person.alertSaying(failed);
    ASSERT_NE(question.id, 0u) << "the manager did not say what its failed load stopped: "
                               << testing::PrintToString(toldBy(manager)) << "\n" << windowList();
    screenshot("1-first-load-failed");
    EXPECT_EQ(resourceRegisters(studioSocket()), kOtherClientsAlone);

    // No: the manager makes its bus container again and loads nothing, and nothing more changes on the bus.
    ASSERT_EQ(m_person.answeredNo(question), "");
    EXPECT_EQ(resourceRegisters(studioSocket()), kOtherClientsAlone);
    EXPECT_EQ(toldBy(manager), std::vector<std::string>{failed});
}

TEST_F(AfterAnotherProgram, TheMenuApplicationsFailedStartUpRestoreSaysWhoseStreamsLeftRunningWereStopped) {
    ASSERT_EQ(anotherProgramLeftItsConnections(), "");
    ASSERT_EQ(m_person.prepareUser(), "");
    CouplaPerson coupla(*this);
    ASSERT_EQ(coupla.start(), "");

    const std::string failed =
        "Restoring last known state failed: Devices in template or saved state not available whilst restoring. / The "
        "streams other programs had left running on KSV Device (KSV) were stopped for the load and could not be put "
        "back: connect them again with the program that made them.";
    ASSERT_TRUE(m_x->waitUntil([&] { return told(coupla.pid(), failed); }, kWindowMs))
        << "the menu application did not say what its start stopped: " << testing::PrintToString(toldBy(coupla.pid()))
        << "\n" << windowList();
    screenshot("1-restore-failed");
    EXPECT_EQ(resourceRegisters(studioSocket()), kOtherClientsAlone);
    // Told last (the warning of the VTR08 between faster devices comes first, as the menu application starts).
    const std::vector<std::string> told = toldBy(coupla.pid());
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), failed);
    EXPECT_EQ(coupla.quit(), "");
}

}  // namespace
