// The connection manager holding the built-in studio connected by its preset, then a bus reset in whose second
// another bus client takes all the room the streams held: nothing starts again, the computer's streams first. The
// person is told which streams stopped and why, the network is disconnected (the status shows it unconnected, and
// the hand-off file holds no link), and no input of the network listens where nothing of it sends. No load is tried
// on a bus with no room: the notice says how to load the preset again.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BidiIsolation.h"
#include "CTarnCMApp.h"
#include "CTarnCMBusContainer.h"
#include "HeardLinks.h"
#include "LocalizedText.h"
#include "ManagerOnStudioFixture.h"
#include "NSPanel.h"

namespace {

class StoppedAtReset : public ManagerOnStudioFixture {
protected:
    std::set<tarn_test::HeardLink> heard() {
        std::vector<VelmorTarn::ITarnDevice*> devices;
        controller.core()->m_busContainer->getAllDevices(devices);
        return tarn_test::heardLinks(net(), devices);
    }
};

TEST_F(StoppedAtReset, AnotherClientTakingTheRoomAtAResetIsToldAndTakesTheNetworkDown) {
    startNetwork(fwsim::SimNetwork::defaultStudio());
    startManager();
    CTarnCMApp& core = *controller.core();
    while (controller.alertPanel() != nullptr) acknowledge();  // what the preset leaves out, where it says so
    ASSERT_TRUE(core.m_busContainer->isConnected());
    ASSERT_FALSE(heard().empty());
    ASSERT_FALSE(handedOffConnections().empty());

    net().irm().takeAtNextReset({}, fwsim::IsochResourceManager::kInitialBandwidth);
    net().resetBus();
    ASSERT_TRUE(runUntil(core, [&core] { return core.m_busChangeCount > 0; })) << "the bus change never arrived";
    ASSERT_TRUE(settle(controller));

    NSPanel* panel = controller.alertPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->headline(), localizedString("String.Streams.Stopped"));
    const std::string message = platform::WithoutIsolation(panel->message());
    EXPECT_EQ(message,
              "The bus has no room left for the streams of the computer, the RJ6, the KSV Device \"KSV\" and the "
              "VTR08: another bus client took it at a bus reset, and they stopped.\n"
              "No longer connected: the Tarn Test Node A, the Tarn Test Node B, the QD4, the RJ6, the WV9, the ZK16, "
              "the KSV Device \"KSV\" and the VTR08.\n" +
                  localizedString("String.Streams.Hint"));
    EXPECT_NE(told().find(localizedString("String.Streams.Stopped")), std::string::npos) << told();
    EXPECT_FALSE(core.m_busContainer->isConnected());
    EXPECT_EQ(handedOffConnections(), std::vector<std::string>{});
    EXPECT_EQ(heard(), std::set<tarn_test::HeardLink>{});

    // Acknowledged, it changes nothing: no load on a bus without room.
    acknowledge();
    EXPECT_EQ(controller.alertPanel(), nullptr);
    EXPECT_FALSE(core.m_busContainer->isConnected());
}

}  // namespace
