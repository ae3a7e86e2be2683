// The menu application on a live-broadcast truck (tests/broadcast-truck.json: the computer at S400, two studio KSVs
// told apart by nickname, a WV9, a QD4, a ZK16, an HB7 board no plug-in drives and an S200 test node "Talkback" at
// the end of the chain, beside another client's channels 0-2 and 600 units).
//
// A configuration with the WV9 as the only word-clock master, loaded on a fresh studio, connects the whole of it the
// first time, as it does the second: the WV9, master, lists 44.1 kHz alone while it runs at the file's 48 kHz, and
// the Preferences, refilled after the load, must not move the network off the rate the file was loaded at.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QMenu>

#include "Answerer.h"
#include "CouplaProperties.h"
#include "FileText.h"
#include "ITarnBusManager.h"
#include "ITarnPlug.h"
#include "MenusOnStudioFixture.h"
#include "Preferences.h"
#include "fwsim/bus/Irm.h"

namespace tarn_test {
namespace {

constexpr UInt64 kStageBox = 0x4C7E15F000116001ull;
constexpr UInt64 kCommentary = 0x4C7E15F000116002ull;
constexpr UInt64 kWV9 = 0x4C7E1500000F1161ull;
constexpr UInt64 kQD4 = 0x4C7E1500000D1161ull;
constexpr UInt64 kZK16 = 0x4C7E15000A121161ull;
constexpr UInt64 kTalkback = 0x4C7E150000116101ull;
const std::vector<UInt64> kDevices = {kStageBox, kCommentary, kWV9, kQD4, kZK16, kTalkback};

// The indexes of the File menu's commands.
constexpr int kLoadConfiguration = 0;
constexpr int kLoadTemplate = 3;

class BroadcastTruck : public MenusOnStudioFixture {
protected:
    BroadcastTruck() {
        platform::answerer::reset();
        CouplaProperties::c_bFileOperationsEnabled = true;
    }
    ~BroadcastTruck() override {
        endApplication();
        platform::answerer::reset();
        CouplaProperties::c_bFileOperationsEnabled = false;
    }

    // A fresh studio, nothing connected, and the application started on it.
    void startTruck() {
        startStudio(fwsim::SimNetwork::fromScenarioFile(TARN_BROADCAST_TRUCK_SCENARIO));
        buildMainMenu();
    }
    VelmorTarn::ITarnDevice* computer() { return m_container->busManagers().front()->getConnectionManagerDevice(); }
    static VelmorTarn::ITarnPlug* clockInput(VelmorTarn::ITarnDevice* device) {
        return plug(device, true, VelmorTarn::kPlugTypeWordClock);
    }
    // The device whose clock the device's first clock input follows; null: none.
    static VelmorTarn::ITarnDevice* clockOf(VelmorTarn::ITarnDevice* device) {
        std::vector<VelmorTarn::ITarnPlug*> sources;
        clockInput(device)->getConnections(sources);
        return sources.empty() ? nullptr : sources.front()->getParentDevice();
    }

    // The network as the patchbay's Apply leaves it with the WV9 made the only master and QD4 OUT 1 -> ZK16 IN 1:
    // the WV9's clock feeds every other device and the computer. Saved as TarnCoupla saves it, in the "Tarn" folder.
    std::string savePatchbayNetwork() {
        VelmorTarn::ITarnPlug* master = plug(device(kWV9), false, VelmorTarn::kPlugTypeWordClock);
        for (UInt64 guid : kDevices) {
            if (guid != kWV9) master->connect(clockInput(device(guid)), false);
        }
        master->connect(clockInput(computer()), false);
        plug(device(kQD4), false, VelmorTarn::kPlugTypeAudio)
            ->connect(plug(device(kZK16), true, VelmorTarn::kPlugTypeAudio), false);
        const std::string path = home() + "/Tarn/truck.tnc";
        EXPECT_TRUE(m_container->saveConfiguration(QString::fromStdString(path)));
        return path;
    }

    void loadFile(int command, const std::string& path) {
        platform::answerer::queue(platform::Answer::file(path));
        m_mainMenu->fileMenu()->actions().at(command)->trigger();
    }
    // Help > Preferences..., and one of its lists set as a person sets it.
    QComboBox& preferences(QComboBox* Preferences::*list) {
        m_mainMenu->helpMenu()->actions().front()->trigger();
        return *(m_mainMenu->preferences()->*list);
    }
    std::vector<UInt64> connectedDevices() {
        std::vector<UInt64> connected;
        for (UInt64 guid : kDevices) {
            if (device(guid)->isConnected()) connected.push_back(guid);
        }
        return connected;
    }
    struct BusResources {
        UInt32 units;
        UInt32 channelsHi;
        UInt32 channelsLo;
        bool operator==(const BusResources&) const = default;
    };
    BusResources busResources() {
        return {net().irm().bandwidthAvailable(), net().irm().channelsAvailableHi(), net().irm().channelsAvailableLo()};
    }
};

// The patchbay writes a template's devices without their GUIDs.
std::string asTemplate(const std::string& configuration) {
    return std::regex_replace(configuration, std::regex(R"(GUID="[0-9a-fA-F]+")"), R"(GUID="ffffffffffffff")");
}

struct LoadCase {
    const char* name;
    int command;
    bool asTemplate;
};

class LoadOnBroadcastTruck : public BroadcastTruck, public testing::WithParamInterface<LoadCase> {
protected:
    // The configuration written on a studio of its own, then the application started on a fresh studio; the file
    // to load.
    std::string fileOnAFreshStudio() {
        startTruck();
        const std::string saved = fileText(savePatchbayNetwork());
        endApplication();
        closeNetwork();
        const std::string path = home() + "/Tarn/truck." + (GetParam().asTemplate ? "tnx" : "tnc");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << (GetParam().asTemplate ? asTemplate(saved) : saved);
        startTruck();
        return path;
    }
};

TEST_P(LoadOnBroadcastTruck, TheFirstLoadConnectsTheWholeConfigurationAsTheSecondDoes) {
    const std::string path = fileOnAFreshStudio();
    ASSERT_EQ(m_container->getSampleRate(), 48000u);

    loadFile(GetParam().command, path);
    EXPECT_EQ(shownWarnings(), std::vector<std::string>{});
    EXPECT_EQ(connectedDevices(), kDevices);
    EXPECT_EQ(m_container->getSampleRate(), 48000u);
    EXPECT_EQ(preferences(&Preferences::sampleRate).currentText().toStdString(), "48000");
    EXPECT_EQ(clockOf(device(kQD4)), device(kWV9));
    EXPECT_EQ(clockOf(computer()), device(kWV9));
    const BusResources first = busResources();

    loadFile(GetParam().command, path);
    EXPECT_EQ(shownWarnings(), std::vector<std::string>{});
    EXPECT_EQ(connectedDevices(), kDevices);
    EXPECT_EQ(busResources(), first);
}

const LoadCase kLoads[] = {
    {"Configuration", kLoadConfiguration, false},
    {"Template", kLoadTemplate, true},
};

INSTANTIATE_TEST_SUITE_P(Files, LoadOnBroadcastTruck, testing::ValuesIn(kLoads),
                         [](const testing::TestParamInfo<LoadCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tarn_test
