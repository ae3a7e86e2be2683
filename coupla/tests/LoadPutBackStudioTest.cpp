// File > Load configuration in the menu application where a device leaves the bus once the load has disconnected
// the network: the network the person had joined is put back but for that device, and the failure's window says so
// on its last lines, naming the device and why. A studio of two KSVs and a VTR08 between them, the first KSV and the
// VTR08 joined to the computer. What the devices send, what the computer's streams are on and what the resource
// manager holds are read off the simulated bus; the Devices menu and the hand-off file follow. (A load that fails
// with every device still there is put back whole: BroadcastTruckStudioTest.cpp.) And the start-up restore that
// fails once the application's start has stopped what another program had left running: its window names the
// device and what the person can do.
#include <regex>
#include <string>
#include <vector>

#include "BusView.h"
#include "CouplaProperties.h"
#include "ITarnBusManager.h"
#include "ITarnPlug.h"
#include "FileText.h"
#include "MenusOnStudioFixture.h"
#include "fwsim/bus/Faults.h"

namespace tarn_test {
namespace {

constexpr UInt64 kStage = 0x4C7E15F0000E0001ull;  // a KSV, joined
constexpr UInt64 kVtr08 = 0x7A300800000E0001ull;  // joined, and leaves
constexpr UInt64 kBooth = 0x4C7E15F0000E0002ull;  // a KSV, last: the root, which keeps the resource registers

class LoadPutBackOnStudio : public MenusOnStudioFixture {
protected:
    void SetUp() override {
        startStudio(fwsim::SimNetwork::withComputerAnd(fwsim::KsvDevice{.guid = kStage, .nickname = "Stage"},
                                                       fwsim::VTR08Device{.guid = kVtr08},
                                                       fwsim::KsvDevice{.guid = kBooth, .nickname = "Booth"}));
        buildMainMenu();
    }

    BusView busView() { return busViewOf(net()); }
    bool sends(UInt64 guid) {
        for (fwsim::Node* node : net().bus().nodes())
            if (node->guid() == guid && node->model() != nullptr) return !node->model()->transmitting().empty();
        return false;
    }
    // The Patch elements of the hand-off file.
    std::vector<std::string> handedOffLinks() const {
        const std::string text = fileText(home() + "/Tarn/cmsave.tnc");
        static const std::regex kPatch("<Patch [^>]*>");
        std::vector<std::string> links;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), kPatch); it != std::sregex_iterator(); ++it)
            links.push_back(it->str());
        return links;
    }
};

TEST_F(LoadPutBackOnStudio, ADeviceThatLeavesDuringTheLoadIsNamedAndTheRestIsPutBack) {
    // The bus as the Stage joined alone leaves it: what the put-back is to give back.
    choose(kStage, true);
    ASSERT_EQ(shownWarnings(), std::vector<std::string>{});
    const BusView stageAlone = busView();
    const std::vector<std::string> stageLinks = handedOffLinks();
    ASSERT_FALSE(stageLinks.empty());
    choose(kVtr08, true);
    ASSERT_EQ(shownWarnings(), std::vector<std::string>{});
    ASSERT_TRUE(sends(kVtr08));
    const std::string path = home() + "/Tarn/studio.tnc";
    ASSERT_TRUE(m_container->saveConfiguration(QString::fromStdString(path)));

    // Once the load has stopped the Stage's streams, the VTR08 leaves instead of answering.
    net().faults().add(fwsim::FaultRule::leave().onNode(kVtr08).onlyWhile([this] { return !sends(kStage); }));
    EXPECT_FALSE(m_mainMenu->doLoad(QString::fromStdString(path), false));

    const std::string lastLines =
        "\nVTR08 (GUID 7a300800000e0001) could not be put back: it had left the bus when the network was put back.\n"
        "The rest of the network was put back as it was before the load.";
    const std::vector<std::string> windows = shownWarnings();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_TRUE(windows.front().ends_with(lastLines)) << windows.front();
    EXPECT_EQ(busView(), stageAlone);
    EXPECT_TRUE(item(kStage).device()->isConnected());
    EXPECT_FALSE(connectionMenu().items().contains(kVtr08));
    EXPECT_EQ(handedOffLinks().size(), stageLinks.size());
}

// A device that leaves during the load and comes back once the network has been put back without it (a device that
// reboots is off the bus for a moment): the window's words on it are still true when the person reads them, with the
// device back on the bus, unconnected and sending nothing.
TEST_F(LoadPutBackOnStudio, ADeviceBackAfterThePutBackIsStillToldTruly) {
    choose(kStage, true);
    choose(kVtr08, true);
    ASSERT_EQ(shownWarnings(), std::vector<std::string>{});
    const std::string path = home() + "/Tarn/studio.tnc";
    ASSERT_TRUE(m_container->saveConfiguration(QString::fromStdString(path)));
    net().faults().add(fwsim::FaultRule::leave().onNode(kVtr08).onlyWhile([this] { return !sends(kStage); }));
    EXPECT_FALSE(m_mainMenu->doLoad(QString::fromStdString(path), false));

    net().bus().setPresent(kVtr08, true);
    net().resetBus();
    pump();

    ASSERT_TRUE(connectionMenu().items().contains(kVtr08)) << "the VTR08 did not come back";
    EXPECT_FALSE(item(kVtr08).device()->isConnected());
    EXPECT_FALSE(sends(kVtr08));
    const std::vector<std::string> windows = shownWarnings();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_NE(windows.front().find("\nVTR08 (GUID 7a300800000e0001) could not be put back: it had left the bus when "
                                   "the network was put back.\n"),
              std::string::npos)
        << windows.front();
    EXPECT_EQ(windows.front().find("no longer on the bus"), std::string::npos) << windows.front();
}

// A bus reset comes instead of the VTR08's answer once the load has the Stage sending again: the load fails, the
// window keeps the enabler's words and says below them that a bus reset interrupted the load, and the network is put
// back as it was.
TEST_F(LoadPutBackOnStudio, ABusResetThatFailsTheLoadIsSaid) {
    choose(kStage, true);
    choose(kVtr08, true);
    ASSERT_EQ(shownWarnings(), std::vector<std::string>{});
    const BusView before = busView();
    const std::string path = home() + "/Tarn/studio.tnc";
    ASSERT_TRUE(m_container->saveConfiguration(QString::fromStdString(path)));
    bool stopped = false;
    net().faults().add(
        fwsim::FaultRule::busReset().onNode(kVtr08).onKind(fwsim::TxKind::WriteQuadlet).onlyWhile([this, &stopped] {
            stopped = stopped || !sends(kStage);
            return stopped && sends(kStage);
        }));
    EXPECT_FALSE(m_mainMenu->doLoad(QString::fromStdString(path), false));
    net().faults().clear();

    const std::vector<std::string> windows = shownWarnings();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_NE(windows.front().find("\nUnabled to communicate with device.\nA bus reset interrupted the load"),
              std::string::npos)
        << windows.front();
    EXPECT_TRUE(windows.front().ends_with("\nThe network was put back as it was before the load.")) << windows.front();
    EXPECT_EQ(busView(), before);
}

// A device that does not answer when the network is read before the load: the load is refused before anything
// changes, naming the device, as a file the bus has no room or devices for is.
TEST_F(LoadPutBackOnStudio, ADeviceThatDoesNotAnswerRefusesTheLoadBeforeAnythingChanges) {
    choose(kStage, true);
    ASSERT_EQ(shownWarnings(), std::vector<std::string>{});
    const std::string path = home() + "/Tarn/studio.tnc";
    ASSERT_TRUE(m_container->saveConfiguration(QString::fromStdString(path)));
    const BusView before = busView();
    const std::vector<std::string> links = handedOffLinks();

    net().faults().add(fwsim::FaultRule::timeout().onNode(kBooth).always());
    EXPECT_FALSE(m_mainMenu->doLoad(QString::fromStdString(path), false));
    net().faults().clear();

    EXPECT_EQ(shownWarnings(),
              std::vector<std::string>{"Load configuration failed: Failed to load the configuration from file path:\n" +
                                       path + "\nUnabled to communicate with device.\nDid not answer: KSV Device "
                                       "\"Booth\" (GUID 4c7e15f0000e0002)."});
    EXPECT_EQ(busView(), before);
    EXPECT_TRUE(sends(kStage));
    EXPECT_EQ(handedOffLinks(), links);
}

// Another program, gone, left the Booth sending to the Stage (a connection outlives the program that made it); the
// last configuration joins the Stage and the VTR08, which has left the bus since. The application's start stops the
// Booth, as it disconnects everything, and the restore then fails: nothing of the application's own is put back,
// and the window says which device's streams, left running by another program, stay stopped.
TEST_F(LoadPutBackOnStudio, AFailedStartUpRestoreNamesWhatAnotherProgramHadLeftRunning) {
    CouplaProperties::c_bPersistenceEnabled = true;
    choose(kStage, true);
    choose(kVtr08, true);
    ASSERT_EQ(shownWarnings(), std::vector<std::string>{});
    // The application quits, keeping its connections as the last configuration.
    endApplication();

    // The other program: the enabler of a process of its own, which connects the Booth to the Stage and goes
    // without disconnecting anything.
    VelmorTarn::ItCMS* other = VelmorTarn::createtCMS();
    std::vector<VelmorTarn::ITarnBusManager*> busManagers;
    other->enumerateAndCreateBusManagers(&m_plugInManager, busManagers);
    ASSERT_FALSE(busManagers.empty());
    std::vector<VelmorTarn::ITarnDevice*> devices;
    busManagers.front()->getDeviceList(devices, false);
    const auto ofGuid = [&](UInt64 guid) {
        for (VelmorTarn::ITarnDevice* device : devices)
            if (device->getGUID() == guid) return device;
        return static_cast<VelmorTarn::ITarnDevice*>(nullptr);
    };
    ASSERT_NE(ofGuid(kBooth), nullptr);
    ASSERT_NE(ofGuid(kStage), nullptr);
    plug(ofGuid(kBooth), false, VelmorTarn::kPlugTypeAudio)
        ->connect(plug(ofGuid(kStage), true, VelmorTarn::kPlugTypeAudio), false);
    for (VelmorTarn::ITarnBusManager* busManager : busManagers) delete busManager;
    VelmorTarn::releaseCMS();
    ASSERT_TRUE(sends(kBooth)) << "the other program did not leave the Booth sending";

    net().bus().setPresent(kVtr08, false);
    net().resetBus();
    pump();
    startApplication();
    CouplaProperties::c_bPersistenceEnabled = true;
    buildMainMenu();
    m_mainMenu->restoreTimer()->setInterval(0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    CouplaProperties::c_bPersistenceEnabled = false;

    const std::vector<std::string> windows = shownWarnings();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_TRUE(windows.front().ends_with(
        "\nThe streams other programs had left running on KSV Device (Booth) were stopped for the load and could not "
        "be put back: connect them again with the program that made them."))
        << windows.front();
    EXPECT_FALSE(sends(kBooth));
}

}  // namespace
}  // namespace tarn_test
