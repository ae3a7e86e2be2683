// The menu application as a person uses it on a simulated studio: the Devices menu lists the devices, one is
// connected to the computer, the Preferences change the sample rate and the device comes back connected at the
// new rate, a configuration is saved and loaded again.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>

#include "Answerer.h"
#include "CTarnBusContainer.h"
#include "ConnectionMenu.h"
#include "ConnectionMenuDeviceListItem.h"
#include "CouplaProperties.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ItCMS.h"
#include "MainMenu.h"
#include "Preferences.h"
#include "SimulatedStudioFixture.h"
#include "StudioDevices.h"
#include "ShownWarnings.h"

namespace tarn_test {
namespace {

constexpr UInt64 kGuidA = 0x4C7E150000000001ull;
constexpr UInt64 kGuidB = 0x4C7E150000000002ull;

// Runs the real menu over a service, a container and a simulated network. The answerer and the
// File switch are static state that outlives a test, so the destructor puts both back.
class MainMenuOnStudio : public SimulatedStudioFixture {
protected:
    MainMenuOnStudio() {
        platform::answerer::reset();
        std::filesystem::create_directories(home() + "/Tarn");
        scriptEightChannelDevices();
        startNetwork(
            fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA}, fwsim::TestNode{.guid = kGuidB}));
        m_service = VelmorTarn::createtCMS();
        m_container = std::make_unique<CTarnBusContainer>(m_service);
        // Set after the container, which reads the switches from the service as it is made, and
        // before the menu is built.
        CouplaProperties::c_bFileOperationsEnabled = true;
        m_mainMenu = std::make_unique<MainMenu>(m_container.get(), m_service);
    }
    ~MainMenuOnStudio() override {
        // As the application ends: the container first.
        m_container.reset();
        m_mainMenu.reset();
        // Released only once the container and the menu, which were both given its pointer, are
        // gone.
        VelmorTarn::releaseCMS();
        closeShownWarnings();
        platform::answerer::reset();
        CouplaProperties::c_bFileOperationsEnabled = false;
    }
    static std::vector<std::string> warnings() { return shownWarnings(); }
    // A GUID with no entry makes at() throw, so a missing device fails the test instead of
    // yielding a bad reference.
    ConnectionMenuDeviceListItem& item(UInt64 guid) { return *m_mainMenu->connectionMenu()->items().at(guid); }
    // The answer is queued before the trigger because the dialog asks for it while the trigger
    // runs. The item is a position in the File menu, separators counted: 0 loads, 1 saves, 3 is
    // the template entry.
    void chooseFile(int item, const std::string& path) {
        platform::answerer::queue(platform::Answer::file(path));
        m_mainMenu->fileMenu()->actions().at(item)->trigger();
    }

    VelmorTarn::ItCMS* m_service = nullptr;
    std::unique_ptr<CTarnBusContainer> m_container;
    std::unique_ptr<MainMenu> m_mainMenu;
};

TEST_F(MainMenuOnStudio, ConnectChangeTheRateSaveAndLoadAgain) {
    // Three nodes are on the bus, but the computer gets no entry of its own.
    ASSERT_EQ(m_mainMenu->connectionMenu()->items().size(), 2u);
    ConnectionMenuDeviceListItem& a = item(kGuidA);
    // No menu opens on screen, so the test sends the signal that opening it would send.
    emit a.deviceMenu()->aboutToShow();
    a.connectEntry()->trigger();
    ASSERT_EQ(warnings(), std::vector<std::string>{});
    ASSERT_TRUE(a.device()->isConnected());

    // Preferences: 48000 from the rate list.
    m_mainMenu->helpMenu()->actions().front()->trigger();
    QComboBox* rates = m_mainMenu->preferences()->sampleRate;
    const int index = rates->findText("48000");
    // findText gives -1 for a rate that is not offered; stopping here keeps that index out of the
    // signal below.
    ASSERT_GE(index, 0);
    // Qt sends activated only for a user's choice, so it is emitted by hand.
    emit rates->activated(index);
    EXPECT_EQ(warnings(), std::vector<std::string>{});
    EXPECT_EQ(m_container->getSampleRate(), 48000u);
    EXPECT_EQ(a.device()->getSampleRate(), 48000u);
    EXPECT_TRUE(a.device()->isConnected());
    EXPECT_FALSE(item(kGuidB).device()->isConnected());

    const std::string saved = home() + "/Tarn/studio";
    // The path has no extension; saving adds ".tnc", and the load below names the full file.
    chooseFile(1, saved);
    ASSERT_TRUE(std::filesystem::exists(saved + ".tnc"));

    // With everything disconnected first, a connection seen after the load can only come from the
    // file.
    m_mainMenu->connectionMenu()->disconnectAllAction()->trigger();
    ASSERT_FALSE(item(kGuidA).device()->isConnected());
    chooseFile(0, saved + ".tnc");
    EXPECT_EQ(warnings(), std::vector<std::string>{});
    EXPECT_TRUE(item(kGuidA).device()->isConnected());
    EXPECT_FALSE(item(kGuidB).device()->isConnected());
    emit item(kGuidA).deviceMenu()->aboutToShow();
    EXPECT_TRUE(item(kGuidA).deviceEntry()->isChecked());
}

}  // namespace
}  // namespace tarn_test
