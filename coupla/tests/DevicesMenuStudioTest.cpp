// The Devices menu on a simulated studio: it lists the studio's devices, follows a device leaving the bus, and
// connects and disconnects a device through its submenu; a slow device in the middle of the chain is reported.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include "BidiIsolation.h"
#include "CTarnBusContainer.h"
#include "ConnectionMenu.h"
#include "ConnectionMenuDeviceListItem.h"
#include "ITarnDevice.h"
#include "ItCMS.h"
#include "GuidWords.h"
#include "S200WarningChecker.h"
#include "SimulatedStudioFixture.h"
#include "StudioDevices.h"
#include "StudioVariants.h"
#include "ShownWarnings.h"

namespace tarn_test {
namespace {

constexpr UInt64 kGuidA = 0x4C7E150000000001ull;
constexpr UInt64 kGuidB = 0x4C7E150000000002ull;
constexpr UInt64 kGuidC = 0x4C7E150000000003ull;
constexpr UInt64 kGuidD = 0x4C7E150000000004ull;

// The slow-device warning as the journal hears it, naming the speed of the slow device (Mbit/s).
std::string speedWarning(int mbps) {
    const std::string speed = "S" + std::to_string(mbps);
    return "Device Configuration Warning: An slower device (" + speed + ") has been connected between two higher "
           "speed devices.\nThis will reduce the number of channels that can transmitted between the two devices. "
           "For best results connect the " + speed + " device at the end of the chain.";
}
const std::string kSpeedWarning = speedWarning(200);

class DevicesMenuOnStudio : public SimulatedStudioFixture {
protected:
    DevicesMenuOnStudio() {
        std::filesystem::create_directories(home() + "/Tarn");
        scriptEightChannelDevices();
    }
    ~DevicesMenuOnStudio() override {
        m_menu.reset();
        m_container.reset();
        if (m_service != nullptr) VelmorTarn::releaseCMS();
        closeShownWarnings();
    }
    void start(fwsim::SimNetwork network) {
        startNetwork(std::move(network));
        m_service = VelmorTarn::createtCMS();
        m_container = std::make_unique<CTarnBusContainer>(m_service);
    }
    ConnectionMenu& attach() {
        m_menu = std::make_unique<ConnectionMenu>();
        m_menu->setMenuBar(&m_bar, nullptr);
        m_menu->setCTarnBusContainer(m_container.get(), m_service);
        return *m_menu;
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> lines;
        for (const QAction* action : m_menu->devicesMenu()->actions())
            lines.push_back(action->isSeparator() ? "-" : platform::WithoutIsolation(action->text().toStdString()) +
                                                              (action->isChecked() ? " [x]" : ""));
        return lines;
    }
    std::string name(UInt64 guid) {
        return platform::WithoutIsolation(m_menu->items().at(guid)->label().toStdString());
    }
    static int speedWarnings() {
        int count = 0;
        for (WarningsDialog* window : shownWarningWindows())
            count += window->windowTitle() == "Device Configuration Warning" ? 1 : 0;
        return count;
    }

    VelmorTarn::ItCMS* m_service = nullptr;
    std::unique_ptr<CTarnBusContainer> m_container;
    QMenuBar m_bar;
    std::unique_ptr<ConnectionMenu> m_menu;
};

TEST_F(DevicesMenuOnStudio, ListsTheDevicesFollowsTheBusAndConnectsThroughTheSubmenu) {
    start(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA}, fwsim::TestNode{.guid = kGuidB}));
    attach();
    ASSERT_EQ(m_menu->items().size(), 2u);
    const std::string a = name(kGuidA);
    const std::string b = name(kGuidB);
    EXPECT_EQ(entries(), (std::vector<std::string>{a, b, "-", "Disconnect all"}));

    ConnectionMenuDeviceListItem& item = *m_menu->items().at(kGuidA);
    emit item.deviceMenu()->aboutToShow();
    item.connectEntry()->trigger();
    for (const std::string& warning : shownWarnings()) ADD_FAILURE() << warning;
    EXPECT_TRUE(item.device()->isConnected());
    EXPECT_EQ(entries(), (std::vector<std::string>{a + " [x]", b, "-", "Disconnect all"}));
    emit item.deviceMenu()->aboutToShow();
    EXPECT_FALSE(item.connectEntry()->isEnabled());
    item.disconnectEntry()->trigger();
    EXPECT_FALSE(item.device()->isConnected());
    EXPECT_EQ(entries(), (std::vector<std::string>{a, b, "-", "Disconnect all"}));

    // Alone of its model, the device reads by its label alone.
    net().bus().setPresent(kGuidB, false);
    net().resetBus();
    pump();
    EXPECT_EQ(entries(), (std::vector<std::string>{"Tarn Test Node", "-", "Disconnect all"}));
}

// The network goes (its controller is terminated, as when the simulated network's daemon ends): the devices go
// from the menu at once, connected ones too, and a later bus change brings none back.
TEST_F(DevicesMenuOnStudio, WhenTheNetworkGoesItsDevicesGoFromTheMenu) {
    start(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA}, fwsim::TestNode{.guid = kGuidB}));
    attach();
    ConnectionMenuDeviceListItem& item = *m_menu->items().at(kGuidA);
    emit item.deviceMenu()->aboutToShow();
    item.connectEntry()->trigger();
    ASSERT_EQ(entries(), (std::vector<std::string>{name(kGuidA) + " [x]", name(kGuidB), "-", "Disconnect all"}));

    net().network().registry().postMessage(net().controller().entry(), kIOMessageServiceIsTerminated);
    pump();
    EXPECT_TRUE(m_container->networkGone());
    EXPECT_TRUE(m_menu->items().empty());
    EXPECT_EQ(entries(), (std::vector<std::string>{"<No Devices>", "-", "Disconnect all"}));
    net().resetBus();
    pump();
    EXPECT_EQ(entries(), (std::vector<std::string>{"<No Devices>", "-", "Disconnect all"}));
}

// A computer with two interfaces: the menu lists the devices of the one the enabler manages and says once, after
// them, which devices on the other interface are not managed, named as the menu names devices (the GUID where
// another reads the same).
TEST_F(DevicesMenuOnStudio, TheDevicesOnAnotherInterfaceAreNamedAsNotManaged) {
    start(fwsim::SimNetwork::fromScenarioText(R"({"controllers": [
      {"computer": {"guid": "0x000A27000051B001"},
       "nodes": [{"model": "testnode", "guid": "0x4C7E150000000001"},
                 {"model": "testnode", "guid": "0x4C7E150000000002", "params": {"modelName": "Second"}}]},
      {"computer": {"guid": "0x000A27000051B002"},
       "nodes": [{"model": "hb7", "guid": "0x4C7E15000C120001", "params": {"profile": "zk16"}},
                 {"model": "testnode", "guid": "0x4C7E1500000C00C1", "params": {"modelName": "Second"}}]}]})"));
    attach();
    EXPECT_EQ(entries(),
              (std::vector<std::string>{
                  name(kGuidA), name(kGuidB),
                  "Devices on another FireWire interface are not managed: ZK16 and Second (GUID 4c7e1500000c00c1)", "-",
                  "Disconnect all"}));
    ASSERT_NE(m_menu->notManagedEntry(), nullptr);
    EXPECT_FALSE(m_menu->notManagedEntry()->isEnabled());
    net().resetBus();
    pump();
    EXPECT_EQ(entries().size(), 5u) << "not said once after a bus change";
}

// A second interface with many devices: the list goes on down the menu, entry by entry, so that the Devices menu
// stays on its screen; the entries read in order still name every device once.
TEST_F(DevicesMenuOnStudio, AManyDevicesNotManagedListKeepsTheMenuOnItsScreen) {
    std::string others;
    std::vector<std::string> names;
    for (int i = 0; i < 24; ++i) {
        names.push_back("Rack Unit " + std::to_string(100 + i));
        char guid[24];
        std::snprintf(guid, sizeof guid, "0x4C7E1500000D%04X", i + 1);
        others += std::string(i == 0 ? "" : ",") + R"({"model": "testnode", "guid": ")" + guid +
                  R"(", "params": {"modelName": ")" + names.back() + R"("}})";
    }
    start(fwsim::SimNetwork::fromScenarioText(R"({"controllers": [
      {"computer": {"guid": "0x000A27000051B001"}, "nodes": [{"model": "testnode", "guid": "0x4C7E150000000001"}]},
      {"computer": {"guid": "0x000A27000051B002"}, "nodes": [)" + others + "]}]}"));
    attach();
    QMenu& menu = *m_menu->devicesMenu();
    const QRect screen = menu.screen()->availableGeometry();
    EXPECT_LE(menu.sizeHint().width(), screen.width()) << "the menu runs off its screen";

    std::string sentence;
    int notManaged = 0;
    for (const QAction* action : menu.actions()) {
        if (action->objectName() != "NotManaged") continue;
        ++notManaged;
        EXPECT_FALSE(action->isEnabled());
        sentence += (sentence.empty() ? "" : " ") + platform::WithoutIsolation(action->text().toStdString());
    }
    EXPECT_GT(notManaged, 1);
    std::string expected = "Devices on another FireWire interface are not managed: ";
    for (std::size_t i = 0; i < names.size(); ++i)
        expected += names[i] + (i + 2 < names.size() ? ", " : i + 2 == names.size() ? " and " : "");
    EXPECT_EQ(sentence, expected);
    EXPECT_EQ(m_menu->notManagedEntry(), menu.actions().at(1));
}

// An S200 and an S100 device between S400 ones: both are named, and the speed the message gives is the slower's,
// at which the devices behind both are reached.
TEST_F(DevicesMenuOnStudio, SlowDevicesBetweenFastOnesAreReportedOncePerRunByTheirNames) {
    start(fwsim::SimNetwork::withComputerAnd(
        fwsim::TestNode{.guid = kGuidA},
        fwsim::TestNode{.guid = kGuidB, .speed = fwsim::Speed::S200, .modelName = "Slow Rack"},
        fwsim::TestNode{.guid = kGuidD, .speed = fwsim::Speed::S100, .modelName = "Slower Rack"},
        fwsim::TestNode{.guid = kGuidC}));
    S200WarningChecker checker(m_container.get(), m_service);
    EXPECT_TRUE(checker.warningShown());
    EXPECT_EQ(shownWarnings(), std::vector<std::string>{speedWarning(100) + "\nSlow Rack, Slower Rack"});
    net().resetBus();
    pump();
    EXPECT_EQ(speedWarnings(), 1);
}

// One slow device between S400 ones: the message gives the speed it has, S200 as it always read, S100 as it is.
TEST_F(DevicesMenuOnStudio, TheWarningGivesTheSpeedTheSlowDeviceHas) {
    const std::pair<fwsim::Speed, int> cases[] = {{fwsim::Speed::S100, 100}, {fwsim::Speed::S200, 200}};
    for (const auto& [speed, mbps] : cases) {
        SCOPED_TRACE(mbps);
        start(fwsim::SimNetwork::withComputerAnd(
            fwsim::TestNode{.guid = kGuidA},
            fwsim::TestNode{.guid = kGuidB, .speed = speed, .modelName = "Tape Remote"},
            fwsim::TestNode{.guid = kGuidC}));
        {
            S200WarningChecker checker(m_container.get(), m_service);
            EXPECT_EQ(shownWarnings(), std::vector<std::string>{speedWarning(mbps) + "\nTape Remote"});
        }
        closeShownWarnings();
        m_container.reset();
        VelmorTarn::releaseCMS();
        m_service = nullptr;
    }
}

// The nine-device studio of S400 nodes, its VTR08 (whose link runs at S200) in the middle of the chain or at its
// end, on an S400 or an S200 node: only an S200 node in the middle slows the devices behind it.
TEST_F(DevicesMenuOnStudio, AVTR08SlowsTheStudioOnlyOnASlowNodeInTheMiddleOfTheChain) {
    struct Case {
        qsizetype place;
        int speed;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {4, 400, {}},
        {9, 400, {}},
        {4, 200, {kSpeedWarning + "\nVTR08"}},
        {9, 200, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("place " + std::to_string(c.place) + " at " + std::to_string(c.speed));
        start(fwsim::SimNetwork::fromScenarioText(
            studioWithItsVTR08At(TARN_ALL_S400_STUDIO_SCENARIO, c.place, c.speed)));
        {
            S200WarningChecker checker(m_container.get(), m_service);
            EXPECT_EQ(shownWarnings(), c.warnings);
        }
        closeShownWarnings();
        m_container.reset();
        VelmorTarn::releaseCMS();
        m_service = nullptr;
    }
}

// Two devices that read alike ("Tape Remote"), the first of them slow between fast ones: the warning tells it from the
// other by its GUID, as the Devices menu does.
TEST_F(DevicesMenuOnStudio, ASlowDeviceThatReadsLikeAnotherIsNamedWithItsGuid) {
    start(fwsim::SimNetwork::withComputerAnd(
        fwsim::TestNode{.guid = kGuidA},
        fwsim::TestNode{.guid = kGuidB, .speed = fwsim::Speed::S200, .modelName = "Tape Remote"},
        fwsim::TestNode{.guid = kGuidC, .modelName = "Tape Remote"}));
    S200WarningChecker checker(m_container.get(), m_service);
    EXPECT_EQ(shownWarnings(),
              std::vector<std::string>{kSpeedWarning + "\nTape Remote (" + platform::GuidWords(kGuidB) + ")"});
}

// What slows the devices behind it is an S100 node no plug-in drives (an AP2), while an S100 device of the studio
// already sits at the end of the chain: the warning names the AP2, by the model and the GUID its configuration ROM
// gives, so that the person moves that one and not the device at the end.
TEST_F(DevicesMenuOnStudio, ASlowNodeNoPlugInDrivesIsNamedByItsModelAndGuid) {
    start(fwsim::SimNetwork::withComputerAnd(
        fwsim::TestNode{.guid = kGuidA},
        fwsim::AsyncPortDevice{.guid = kGuidB, .speed = fwsim::Speed::S100},
        fwsim::TestNode{.guid = kGuidC},
        fwsim::TestNode{.guid = kGuidD, .speed = fwsim::Speed::S100, .modelName = "End Rack"}));
    S200WarningChecker checker(m_container.get(), m_service);
    EXPECT_EQ(shownWarnings(),
              std::vector<std::string>{speedWarning(100) + "\nAP2 (" + platform::GuidWords(kGuidB) + ")"});
}

TEST_F(DevicesMenuOnStudio, AChainOfEqualSpeedsIsNotReported) {
    start(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA}, fwsim::TestNode{.guid = kGuidB}));
    S200WarningChecker checker(m_container.get(), m_service);
    EXPECT_FALSE(checker.warningShown());
    EXPECT_EQ(speedWarnings(), 0);
}

}  // namespace
}  // namespace tarn_test
