// The connection manager's data side on the built-in studio, end to end: the bus container lists the devices, the
// matcher picks one of the installed presets for them, and the service applies it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QDomDocument>
#include <QFile>

#include "CFRunLoop.h"
#include "CTarnCMApp.h"
#include "CTarnCMBusContainer.h"
#include "CTarnPreference.h"
#include "CarbonNibs.h"
#include "CTarnCMDocCtrl.h"
#include "DeviceInfo.h"
#include "DeviceListing.h"
#include "ETarnException.h"
#include "FileText.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "PresetCoverage.h"
#include "SimulatedStudioFixture.h"
#include "TestMainBundle.h"

namespace {

// The built-in studio's word-clock master, the KSV device.
constexpr UInt64 kKSV = 0x4C7E15F000070001ull;

// "Ørsted" ("Ø" is in Mac Roman) and "Сцена" (none of it is), in UTF-8 as the file system holds names.
const std::string kOrsted = "\xC3\x98rsted";
const std::string kScene = "\xD0\xA1\xD1\x86\xD0\xB5\xD0\xBD\xD0\xB0";

class StudioPresetTest : public tarn_test::SimulatedStudioFixture {
protected:
    StudioPresetTest() {
        installStagedBundles("/Applications/Tarn Tools");
        installStagedBundles("/Library/Application Support/Tarn/Manager");
    }

    TestMainBundle m_application{"/Applications/Tarn Tools/TarnManager.app"};
};

// The installed presets, made from the built-in studio, fit that studio's devices at each of the four rates, as
// the enabler pairs them; the service applies the one picked.
TEST_F(StudioPresetTest, TheMatcherPicksAnInstalledPresetAndTheServiceAppliesIt) {
    startNetwork(fwsim::SimNetwork::defaultStudio());
    CTarnCMBusContainer container;
    CTarnCMDocCtrl docs;
    ASSERT_TRUE(docs.InitTarnCMDocCtrl());
    EXPECT_EQ(docs.m_docs.size(), 4u);
    EXPECT_EQ(docs.m_deviceTable.size(), 8u);
    std::vector<DeviceInfo> devices = listDevices(container);
    ASSERT_EQ(devices.size(), 9u);
    docs.ComplementDeviceInfo(&devices);
    ASSERT_EQ(devices.size(), 9u);
    PresetCoverages coverages;
    for (const CTarnCMDoc* doc : docs.m_docs) {
        coverages[doc->m_path] = coverageOf(container, doc->m_path, static_cast<UInt32>(doc->m_profileSampleRate),
                                            deviceFactsOf(container));
    }

    const std::string presets = "/Library/Application Support/Tarn/Manager/Presets/Studio ";
    std::string path, guid, name;
    for (unsigned long asked : {48000ul, 88200ul, 96000ul, 44100ul}) {
        unsigned long rate = asked;
        bool showProgress = false;
        ASSERT_TRUE(docs.GetConfigurationInfo(devices, rate, path, guid, name, false, false, showProgress, coverages))
            << asked;
        EXPECT_EQ(path, presets + std::to_string(asked) + ".tnx");
        EXPECT_EQ(guid, "4c7e150000000001");
        EXPECT_EQ(name, "Studio " + std::to_string(asked));
        EXPECT_TRUE(showProgress);
    }

    EXPECT_FALSE(container.isConnected());
    try {
        container.loadConfiguration(path, true);
    } catch (ETarnCode code) {
        FAIL() << "the preset was refused: " << code;
    }
    EXPECT_TRUE(container.isConnected());
}

// A preset kept where a folder's or its own name goes beyond Mac Roman ("Ørsted", "Сцена"), under the system's
// folders or in the person's HOME, is read at its path as the file system holds it, and applies.
TEST_F(StudioPresetTest, APresetNamedBeyondMacRomanIsReadWhereItLiesAndApplies) {
    startNetwork(fwsim::SimNetwork::defaultStudio());
    const std::string preset = fileText(hostPath("/Library/Application Support/Tarn/Manager/Presets/Studio 48000.tnx"));
    ASSERT_NE(preset, "(missing)");
    const std::string installed = "/Library/Application Support/Tarn/Manager/" + kOrsted + "/" + kScene + ".tnx";
    writeFile(installed, preset);
    const std::filesystem::path own = home() + "/" + kOrsted + "/" + kScene + "/Studio 48000.tnx";
    std::filesystem::create_directories(own.parent_path());
    std::ofstream(own, std::ios::binary) << preset;

    CTarnCMBusContainer container;
    for (const std::string& path : {installed, own.string()}) {
        container.disconnectAll();
        ASSERT_FALSE(container.isConnected()) << path;
        try {
            container.loadConfiguration(path, true);
        } catch (ETarnCode code) {
            ADD_FAILURE() << path << " was refused: " << code;
        }
        EXPECT_TRUE(container.isConnected()) << path;
    }
}

// Every installed preset is one the built-in studio accepts: it applies at its rate, and the computer and the
// first test node run at that rate afterwards; the computer follows the clock of the preset's master, the KSV, as
// every device does, so that what the manager hands off is a network the patchbay applies.
class StudioPresetRestoreTest : public StudioPresetTest, public testing::WithParamInterface<UInt32> {};

TEST_P(StudioPresetRestoreTest, TheInstalledPresetAppliesAtItsRate) {
    const UInt32 rate = GetParam();
    startNetwork(fwsim::SimNetwork::defaultStudio());
    CTarnCMBusContainer container;
    const std::string path = "/Library/Application Support/Tarn/Manager/Presets/Studio " + std::to_string(rate) + ".tnx";
    try {
        container.loadConfiguration(path, true);
    } catch (ETarnCode code) {
        FAIL() << path << " was refused: " << code;
    }
    EXPECT_TRUE(container.isConnected());
    std::vector<VelmorTarn::ITarnDevice*> devices;
    container.getAllDevices(devices);
    bool sawNodeA = false;
    for (VelmorTarn::ITarnDevice* device : devices) {
        if (device->isStreamingDriver() || device->getGUID() == 0x4C7E150000000001ull) {
            EXPECT_EQ(device->getSampleRate(), rate) << std::hex << device->getGUID();
            sawNodeA = sawNodeA || !device->isStreamingDriver();
        }
        // What feeds the first clock input of a device the preset holds (one that runs at its rate; the VTR08 runs
        // up to 48 kHz): the KSV's clock, for the computer as for every other device.
        if (device->getGUID() == kKSV || device->getSampleRate() != rate) continue;
        std::vector<unsigned int> clockInputs;
        device->getPlugIds(true, VelmorTarn::kPlugTypeWordClock, clockInputs);
        ASSERT_FALSE(clockInputs.empty()) << std::hex << device->getGUID();
        std::vector<VelmorTarn::ITarnPlug*> sources;
        device->getPlug(true, VelmorTarn::kPlugTypeWordClock, clockInputs.front())->getConnections(sources);
        ASSERT_EQ(sources.size(), 1u) << std::hex << device->getGUID();
        EXPECT_EQ(sources.front()->getParentDevice()->getGUID(), kKSV) << std::hex << device->getGUID();
    }
    EXPECT_TRUE(sawNodeA);
}

INSTANTIATE_TEST_SUITE_P(Rates, StudioPresetRestoreTest, testing::Values(44100u, 48000u, 88200u, 96000u),
                         [](const testing::TestParamInfo<UInt32>& p) { return "At" + std::to_string(p.param); });

}  // namespace

namespace {

// The core on the built-in studio, driven without its controller.
class StudioCoreTest : public StudioPresetTest {
protected:
    static void run(double seconds) { CFRunLoopRunInMode(kCFRunLoopDefaultMode, seconds, false); }
};

TEST_F(StudioCoreTest, NewContainerLoadsTheFittingPresetAndHandsItOff) {
    startNetwork(fwsim::SimNetwork::defaultStudio());
    CTarnCMApp core;
    ASSERT_TRUE(core.InitTarnCMApp());
    core.CTarnStartSelect(true, true);
    ASSERT_NE(core.m_busContainer, nullptr);
    run(2.0);
    // The load runs on the worker while the progress window shows the preset.
    ASSERT_NE(core.m_pbWindow, nullptr);
    EXPECT_EQ(TarnNibWindowCount(), 1);
    ASSERT_TRUE(core.waitForWorker());
    run(10.0);
    EXPECT_EQ(core.m_pbWindow, nullptr);
    EXPECT_FALSE(core.alertPending()) << core.alertKind() << " " << core.alertCode();
    EXPECT_FALSE(core.busy());
    EXPECT_TRUE(core.m_busContainer->isConnected());
    // The rate comes from the preferences (their default, as nothing was saved before).
    const std::string preset = "/Library/Application Support/Tarn/Manager/Presets/Studio " +
                               std::to_string(core.m_sampleRate) + ".tnx";
    EXPECT_EQ(getConfigPathFromPreference(), preset);
    EXPECT_EQ(getRestoreGUIDFromPreference(), "4c7e150000000001");

    // The hand-off file holds the live configuration, as the service writes it.
    const std::string handOff = home() + "/Tarn/cmsave.tnc";
    QFile file(QString::fromStdString(handOff));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << handOff;
    QDomDocument saved;
    ASSERT_TRUE(saved.setContent(&file));
    file.close();
    ASSERT_TRUE(core.m_busContainer->saveConfiguration(home() + "/again.tnc"));
    QFile again(QString::fromStdString(home() + "/again.tnc"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    QDomDocument live;
    ASSERT_TRUE(live.setContent(&again));
    EXPECT_EQ(saved.documentElement().tagName(), live.documentElement().tagName());
    EXPECT_EQ(saved.elementsByTagName("*").size(), live.elementsByTagName("*").size());

    // A bus reset: the bus change is checked 3.5 s later and finds the network still connected, so nothing loads
    // and the icon stops blinking.
    net().resetBus();
    run(4.0);
    EXPECT_FALSE(core.busy());
    EXPECT_FALSE(core.loading());
    EXPECT_FALSE(core.alertPending());
    EXPECT_TRUE(core.m_busContainer->isConnected());
}

TEST_F(StudioCoreTest, ABusResetReachesTheCoreThroughTheComputersNode) {
    startNetwork(fwsim::SimNetwork::defaultStudio());
    CTarnCMApp core;
    ASSERT_TRUE(core.InitTarnCMApp());
    // As an earlier reset that had not settled would leave it.
    core.m_busSuspended = true;
    net().resetBus();
    run(0.1);
    // The node's "suspended" and then its "topology changed" came in: the bus has settled.
    EXPECT_FALSE(core.m_busSuspended);
}

}  // namespace
