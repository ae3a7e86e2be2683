// The connection manager's data side on the built-in studio, end to end: the bus container lists the devices, the
// matcher picks one of the installed presets for them, and the service applies it.
#include <gtest/gtest.h>

#include "CTarnCMBusContainer.h"
#include "CTarnCMDocCtrl.h"
#include "DeviceInfo.h"
#include "ETarnException.h"
#include "ITarnDevice.h"
#include "SimulatedStudioFixture.h"
#include "TestMainBundle.h"
#include "TestTransporter.h"
#include "TestTransporters.h"

namespace {

class StudioPresetTest : public tarn_test::SimulatedStudioFixture {
protected:
    StudioPresetTest() {
        installStagedBundles("/Applications/Tarn Tools");
        installStagedBundles("/Library/Application Support/Tarn/Manager");
        // The studio's test devices send on the channels a studio would have set them up with.
        tarn_test::TestTransporters::script(tarn_test::kAnyNode, [](tarn_test::CTestTransporter& transporter) {
            const UInt32 first = 0x10 + 2 * static_cast<UInt32>(transporter.guid() & 0xFF);
            for (UInt32 stream = 0; stream < 2; ++stream) transporter.script().stream(false, stream).channel = first + stream;
        });
    }

    // The devices as the core lists them: the computer's own device with model id 0 only.
    static std::vector<DeviceInfo> devicesOf(CTarnCMBusContainer& container) {
        std::vector<VelmorTarn::ITarnDevice*> devices;
        container.getAllDevices(devices);
        std::vector<DeviceInfo> infos;
        for (VelmorTarn::ITarnDevice* device : devices) {
            DeviceInfo info;
            if (!device->isStreamingDriver()) {
                const TransporterModelID id = device->getHALID();
                info.vendorID = id.vendorID;
                info.modelID = id.modelID;
                info.model = device->getNameString(VelmorTarn::kNameStringModel);
                info.guid = device->getGUID();
            }
            infos.push_back(info);
        }
        return infos;
    }

    TestMainBundle m_application{"/Applications/Tarn Tools/TarnManager.app"};
};

TEST_F(StudioPresetTest, TheMatcherPicksAnInstalledPresetAndTheServiceAppliesIt) {
    startNetwork(fwsim::SimNetwork::defaultStudio());
    CTarnCMBusContainer container;
    CTarnCMDocCtrl docs;
    ASSERT_TRUE(docs.InitTarnCMDocCtrl());
    std::vector<DeviceInfo> devices = devicesOf(container);
    ASSERT_EQ(devices.size(), 9u);
    docs.ComplementDeviceInfo(&devices);
    ASSERT_EQ(devices.size(), 9u);

    unsigned long rate = 44100;
    std::string path, guid, name;
    bool showProgress = false;
    ASSERT_TRUE(docs.GetConfigurationInfo(devices, rate, path, guid, name, false, false, showProgress));
    EXPECT_EQ(path, "/Library/Application Support/Tarn/Manager/Presets/Studio 44100.tnx");
    EXPECT_EQ(guid, "4c7e150000000001");
    EXPECT_EQ(name, "Tarn Test Node A");
    EXPECT_TRUE(showProgress);

    EXPECT_FALSE(container.isConnected());
    try {
        container.loadConfiguration(path, true);
    } catch (ETarnCode code) {
        FAIL() << "the preset was refused: " << code;
    }
    EXPECT_TRUE(container.isConnected());
}

}  // namespace
