// A device that does not answer, on the built-in studio with two more VTR08 boards (the preset "Studio 48000" holds
// the first board and leaves the other two as they are): the manager reads the network once before a load
// disconnects anything, and a device that does not answer is a reason to refuse the load before anything changes,
// naming it: the load stops every device, one the preset leaves as it is too. On the first load and on a rate
// change. Judged from the simulated bus (what each device sends, the computer's streams, the resource manager's
// registers, the rates the devices' registers keep) and from the alert's words.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <ostream>
#include <string>

#include "BidiIsolation.h"
#include "BusView.h"
#include "CTarnCMApp.h"
#include "CTarnCMBusContainer.h"
#include "ITarnDevice.h"
#include "ManagerOnStudioFixture.h"
#include "MoreVTR08sStudio.h"
#include "NSPanel.h"
#include "SimulatedDeviceRates.h"

namespace {

using tarn_test::BusView;
using tarn_test::busViewOf;
using tarn_test::kStudioVTR08s;

constexpr UInt64 kRJ6 = 0x4C7E1500000000E6;
constexpr UInt64 kSecondVTR08 = kStudioVTR08s[1];

enum class When { FirstLoad, RateChange };

struct SilentCase {
    const char* name;
    When when;
    UInt64 silent;  // the device that stops answering
    const char* headline;
    const char* message;
};

void PrintTo(const SilentCase& c, std::ostream* out) { *out << c.name; }

constexpr const char* kNotAnswered =
    "The load changed nothing: the RJ6 did not answer. Check that it is switched on and connected, then try again.";

const SilentCase kCases[] = {
    {"TheFirstLoadIsRefusedForADeviceItRestores", When::FirstLoad, kRJ6,
     "The preset \"Studio 48000\" could not be loaded. Try again?", kNotAnswered},
    {"TheFirstLoadIsRefusedForADeviceItLeavesAsItIs", When::FirstLoad, kSecondVTR08,
     "The preset \"Studio 48000\" could not be loaded. Try again?",
     "The load changed nothing: the VTR08 (GUID 7a30080000000002) did not answer. Check that it is switched on and "
     "connected, then try again."},
    {"ARateChangeIsRefusedForADeviceItRestores", When::RateChange, kRJ6,
     "The devices could not be connected at the new sample rate. The previous rate is restored.", kNotAnswered},
};

class SilentDevice : public ManagerOnStudioFixture, public testing::WithParamInterface<SilentCase> {
protected:
    // Every transaction to the device from now on goes unanswered.
    void silence(UInt64 guid) {
        std::lock_guard lock(net().bus().mutex());
        net().faults().add(fwsim::FaultRule::timeout().always().onNode(guid));
    }
};

TEST_P(SilentDevice, ADeviceThatDoesNotAnswerRefusesTheLoadBeforeAnythingChanges) {
    const SilentCase& c = GetParam();
    startNetwork(fwsim::SimNetwork::fromScenarioText(tarn_test::studioWithThreeVTR08s()));
    CTarnCMAppCtrl& manager = controller;
    if (c.when == When::FirstLoad) {
        // The manager holds the network, its first load still to come, when the device stops answering.
        ASSERT_NO_FATAL_FAILURE(startHolding(manager));
        silence(c.silent);
    } else {
        ASSERT_NO_FATAL_FAILURE(startManager());
        ASSERT_NE(manager.alertPanel(), nullptr) << "the notice of the devices the preset leaves out";
        acknowledge();
        ASSERT_TRUE(manager.core()->m_busContainer->isConnected());
        silence(c.silent);
    }
    const BusView before = busViewOf(net());
    const std::map<UInt64, UInt32> ratesBefore = tarn_test::ratesOnTheDevices(net());
    if (c.when == When::FirstLoad) {
        ASSERT_TRUE(settle(manager));
    } else {
        WindowRef window = chooseRate(0);  // 44.1 kHz
        ASSERT_NE(window, nullptr);
        click(window, "appy");
        ASSERT_TRUE(settle(manager));
    }

    NSPanel* panel = manager.alertPanel();
    ASSERT_NE(panel, nullptr) << "the load was not refused";
    EXPECT_EQ(panel->headline(), c.headline);
    EXPECT_EQ(platform::WithoutIsolation(panel->message()), c.message);
    // Nothing of the network changed: what each device sends, the computer's streams, the resource manager's
    // registers and the devices' rates.
    EXPECT_EQ(busViewOf(net()), before);
    EXPECT_EQ(tarn_test::ratesOnTheDevices(net()), ratesBefore);
    acknowledge();
    // Acknowledged, the network stays as it is: nothing is disconnected and nothing loaded.
    EXPECT_EQ(busViewOf(net()), before);
    EXPECT_EQ(tarn_test::ratesOnTheDevices(net()), ratesBefore);
    if (c.when == When::RateChange) {
        EXPECT_EQ(saved("SamplingRate"), "48000");
        click(manager.core()->m_fsWindow->window(), "cancel");
        ASSERT_TRUE(settle(manager));
    }
}

// A bus reset as a change of rate begins (a cable plugged in, or the RJ6 leaving) keeps every device from answering
// until it is claimed again in the new generation, and the load runs on a worker while the bus's notifications wait
// for the main thread: the manager hears the change from the bus before it blames a device, so that no device that
// answers is said not to, and the change is made on the devices on the bus. Whether the main thread waits for the
// worker or keeps running its loop meanwhile (as the application does; the notifications then wait for the load's
// end instead of changing the enabler's objects under the worker).
class BusResetAtARateChange : public ManagerOnStudioFixture {
protected:
    // A manager of its own on a new built-in studio, as a new person starts it, connected at 48 kHz.
    void startConnected(CTarnCMAppCtrl& manager) {
        ASSERT_NO_FATAL_FAILURE(startAfresh(manager, fwsim::SimNetwork::defaultStudio()));
        ASSERT_TRUE(settle(manager));
        ASSERT_EQ(manager.alertPanel(), nullptr);
        ASSERT_EQ(saved("SamplingRate"), "48000");
    }
    // Runs the main thread's loop, without letting time pass, until the loading worker has ended.
    static void keepRunningWhileTheWorkerLoads(CTarnCMApp& core) {
        ASSERT_TRUE(runUntil(core, [&core] { return core.loading(); }));
        while (workerRuns(core)) run(0);
    }
    static bool workerRuns(CTarnCMApp& core) {
        std::lock_guard lock(core.loadState().mutex);
        return core.loadState().workerRunning;
    }
};

TEST_F(BusResetAtARateChange, NoDeviceThatAnswersIsSaidNotToAndTheDevicesOnTheBusTakeTheRate) {
    struct ResetCase {
        const char* name;
        fwsim::FaultRule rule;
        bool mainLoopRuns;
    };
    const ResetCase cases[] = {
        {"a bus reset before the RJ6 answers", fwsim::FaultRule::resetBefore(), false},
        {"the RJ6 leaves", fwsim::FaultRule::leave(), false},
        {"a bus reset before the RJ6 answers, the main loop running", fwsim::FaultRule::resetBefore(), true},
        {"the RJ6 leaves, the main loop running", fwsim::FaultRule::leave(), true},
    };
    for (const ResetCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTarnCMAppCtrl manager;
        ASSERT_NO_FATAL_FAILURE(startConnected(manager));
        {
            std::lock_guard lock(net().bus().mutex());
            fwsim::FaultRule rule = c.rule;
            net().faults().add(rule.onNode(kRJ6).repeat(1).onlyWhile([&manager] { return manager.core()->loading(); }));
        }
        WindowRef window = chooseRate(manager, 0);  // 44.1 kHz
        ASSERT_NE(window, nullptr);
        click(window, "appy");
        if (c.mainLoopRuns) {
            ASSERT_NO_FATAL_FAILURE(keepRunningWhileTheWorkerLoads(*manager.core()));
        }
        ASSERT_TRUE(settle(manager));

        NSPanel* panel = manager.alertPanel();
        const std::string told = panel == nullptr ? "" : platform::WithoutIsolation(panel->message());
        EXPECT_EQ(told.find("did not answer"), std::string::npos) << told;
        for (const auto& [guid, rate] : tarn_test::ratesOnTheDevices(net())) EXPECT_EQ(rate, 44100u) << std::hex << guid;
        // The computer hears a device: one of its input streams is on a channel a device sends on.
        const BusView after = busViewOf(net());
        bool computerHears = false;
        for (const auto& [input, channel] : after.computerStreams) {
            for (const auto& [guid, channels] : after.sent)
                for (const UInt8 sent : channels) computerHears |= input && sent == channel;
        }
        EXPECT_TRUE(computerHears) << testing::PrintToString(after);
        {
            std::lock_guard lock(net().bus().mutex());
            net().faults().clear();
        }
        NSApp->setDelegate(nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SilentDevice, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SilentCase>& tested) { return std::string(tested.param.name); });

}  // namespace
