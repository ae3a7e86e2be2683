// A configuration the menu application saved on the built-in studio with "Tarn Test Node A" alone joined to the
// computer, loaded by the connection manager: the device selects no audio channel, so the join links its MIDI both
// ways and the computer's word clock to it, and the computer, without audio plugs, is saved with no sample rate. The
// manager's load, as it loads a preset, connects it again, the device following the computer's clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QString>

#include "CTarnBusContainer.h"
#include "CTarnCMBusContainer.h"
#include "FileText.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "ItCMS.h"
#include "SimulatedStudioFixture.h"

namespace {

constexpr UInt64 kNodeA = 0x4C7E150000000001ull;

class CouplaMidiConfiguration : public tarn_test::SimulatedStudioFixture {
protected:
    // In the menu application, alone on the studio: Node A's "Connect to Mac", then the configuration saved; then
    // the menu application ends.
    void saveCouplaConfiguration(const std::string& path) {
        VelmorTarn::ItCMS* service = VelmorTarn::createtCMS();
        {
            CTarnBusContainer container(service);
            std::vector<VelmorTarn::ITarnDevice*> devices;
            container.getAllDevices(devices);
            for (VelmorTarn::ITarnDevice* found : devices) {
                if (!found->isStreamingDriver() && found->getGUID() == kNodeA)
                    container.connectDeviceToStreamingDriver(found, container.streamingDriver(), false, 0, 1);
            }
            ASSERT_TRUE(container.saveConfiguration(QString::fromStdString(path)));
        }
        VelmorTarn::releaseCMS();
    }
    static VelmorTarn::ITarnDevice* deviceOf(CTarnCMBusContainer& container, UInt64 guid) {
        std::vector<VelmorTarn::ITarnDevice*> devices;
        container.getAllDevices(devices);
        for (VelmorTarn::ITarnDevice* device : devices)
            if (!device->isStreamingDriver() && device->getGUID() == guid) return device;
        return nullptr;
    }
};

TEST_F(CouplaMidiConfiguration, TheManagersLoadConnectsTheDeviceToTheComputersClock) {
    startNetwork(fwsim::SimNetwork::defaultStudio());
    std::filesystem::create_directories(home() + "/Tarn");
    const std::string path = home() + "/midi.tnc";
    saveCouplaConfiguration(path);
    // The computer has no audio plug: the file gives it no rate.
    ASSERT_NE(fileText(path).find("profileSampleRate=\"\""), std::string::npos);

    CTarnCMBusContainer container;
    container.disconnectAll();
    ASSERT_FALSE(container.isConnected());
    try {
        container.loadConfiguration(path, true);
    } catch (ETarnCode code) {
        FAIL() << "the configuration was refused: " << code;
    }
    EXPECT_TRUE(container.isConnected());
    VelmorTarn::ITarnPlug* clockIn = plug(deviceOf(container, kNodeA), tarn_test::kIn, VelmorTarn::kPlugTypeWordClock);
    ASSERT_NE(clockIn, nullptr);
    std::vector<VelmorTarn::ITarnPlug*> feeds;
    clockIn->getConnections(feeds);
    ASSERT_EQ(feeds.size(), 1u);
    EXPECT_TRUE(feeds.front()->getParentDevice()->isStreamingDriver());
}

}  // namespace
