// A person loads files that cannot be applied through the menu application's File menu on a simulated studio: a
// device is connected to the computer, and every bad file leaves it connected, the resource manager and the
// hand-off file as they were, with a window that names the file and says why.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QMenu>

#include "Answerer.h"
#include "CTarnBusContainer.h"
#include "ConnectionMenu.h"
#include "ConnectionMenuDeviceListItem.h"
#include "CouplaProperties.h"
#include "ETarnException.h"
#include "FileText.h"
#include "ITarnDevice.h"
#include "ItCMS.h"
#include "MainMenu.h"
#include "SimulatedStudioFixture.h"
#include "StudioDevices.h"
#include "ShownWarnings.h"
#include "fwsim/bus/Irm.h"

namespace tarn_test {
namespace {

constexpr UInt64 kGuidA = 0x4C7E150000000001ull;
constexpr UInt64 kGuidB = 0x4C7E150000000002ull;

void writeText(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class LoadRefusalOnStudio : public SimulatedStudioFixture {
protected:
    LoadRefusalOnStudio() {
        platform::answerer::reset();
        std::filesystem::create_directories(home() + "/Tarn");
        scriptEightChannelDevices();
        startNetwork(
            fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA}, fwsim::TestNode{.guid = kGuidB}));
        m_service = VelmorTarn::createtCMS();
        m_container = std::make_unique<CTarnBusContainer>(m_service);
        CouplaProperties::c_bFileOperationsEnabled = true;
        m_mainMenu = std::make_unique<MainMenu>(m_container.get(), m_service);
    }
    ~LoadRefusalOnStudio() override {
        m_container.reset();
        m_mainMenu.reset();
        VelmorTarn::releaseCMS();
        closeWarnings();
        platform::answerer::reset();
        CouplaProperties::c_bFileOperationsEnabled = false;
    }
    static std::vector<WarningsDialog*> openWarnings() { return shownWarningWindows(); }
    static std::vector<std::string> warnings() { return shownWarnings(); }
    static void closeWarnings() { closeShownWarnings(); }
    ConnectionMenuDeviceListItem& item(UInt64 guid) { return *m_mainMenu->connectionMenu()->items().at(guid); }
    void chooseFile(int item, const std::string& path) {
        platform::answerer::queue(platform::Answer::file(path));
        m_mainMenu->fileMenu()->actions().at(item)->trigger();
    }
    // Device A connected to the computer, and the configuration that holds it saved as a person would.
    std::string connectAndSave() {
        ConnectionMenuDeviceListItem& a = item(kGuidA);
        emit a.deviceMenu()->aboutToShow();
        a.connectEntry()->trigger();
        EXPECT_TRUE(a.device()->isConnected());
        const std::string saved = home() + "/Tarn/studio.tnc";
        chooseFile(1, saved);
        EXPECT_EQ(warnings(), std::vector<std::string>{});
        return fileText(saved);
    }
    static std::string loadFailure(const std::string& path, const char* text, const std::string& why) {
        return "Load configuration failed: Failed to load the configuration from file path:\n" + path + "\n" + text +
               "\n" + why;
    }
    std::string handOff() const { return fileText(home() + "/Tarn/cmsave.tnc"); }

    VelmorTarn::ItCMS* m_service = nullptr;
    std::unique_ptr<CTarnBusContainer> m_container;
    std::unique_ptr<MainMenu> m_mainMenu;
};

struct BadFile {
    const char* name;
    // The file's content, made from a good saved configuration.
    std::string (*content)(const std::string& good);
    const char* why;  // how the window ends, after "The file cannot be used: "
};

const BadFile kBadFiles[] = {
    {"Empty", [](const std::string&) { return std::string(); }, "it is empty."},
    {"Truncated", [](const std::string& good) { return good.substr(0, good.size() / 2); },
     "it is not well-formed XML: "},
    {"DeeplyNested",
     [](const std::string&) {
         std::string text = "<TarnConfiguration schemaVersion=\"1\">";
         for (int i = 0; i < 200000; ++i) text += "<a>";
         return text;
     },
     "it is not a configuration: elements nested deeper than 64 levels"},
    {"HugeComment",
     [](const std::string& good) { return replaced(good, "?>", "?><!--" + std::string(17 << 20, 'x') + "-->"); },
     "it is larger than any configuration."},
    {"AbsurdRate",
     [](const std::string& good) {
         std::string text = good;
         for (std::size_t at = text.find("profileSampleRate=\""); at != std::string::npos;
              at = text.find("profileSampleRate=\"", at + 1)) {
             const std::size_t value = at + std::string("profileSampleRate=\"").size();
             text.replace(value, text.find('"', value) - value, "4294967295");
         }
         return text;
     },
     "which no stream can carry."},
    {"NulCharacter", [](const std::string& good) { return good + std::string("\0<!-- more -->", 14); },
     "it holds a NUL character at byte "},
    {"NotUtf8", [](const std::string& good) { return replaced(good, "?>", "?><!-- \xE9t\xE9 -->"); },
     "it is not UTF-8 text."},
};

class BadFiles : public LoadRefusalOnStudio, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFiles, LeaveTheStudioAsItWasAndSayWhy) {
    const std::string good = connectAndSave();
    ASSERT_NE(good.find("<Patch"), std::string::npos);
    const std::string handOffBefore = handOff();
    ASSERT_NE(handOffBefore.find("<Patch"), std::string::npos);
    const UInt32 channelsBefore = net().irm().channelsAvailableHi();
    const UInt32 bandwidthBefore = net().irm().bandwidthAvailable();

    const std::string path = home() + "/Tarn/bad.tnc";
    writeText(path, GetParam().content(good));
    chooseFile(0, path);

    const std::vector<std::string> shown = warnings();
    ASSERT_EQ(shown.size(), 1u);
    const std::string expectedStart =
        loadFailure(path, VelmorTarn::ETarnFileOperationException().getDescription(), "The file cannot be used: ");
    EXPECT_EQ(shown.front().substr(0, expectedStart.size()), expectedStart) << shown.front();
    EXPECT_NE(shown.front().find(GetParam().why), std::string::npos) << shown.front();
    EXPECT_TRUE(item(kGuidA).device()->isConnected());
    EXPECT_EQ(handOff(), handOffBefore);
    EXPECT_EQ(net().irm().channelsAvailableHi(), channelsBefore);
    EXPECT_EQ(net().irm().bandwidthAvailable(), bandwidthBefore);
}

INSTANTIATE_TEST_SUITE_P(MainMenu, BadFiles, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<BadFile>& param) { return std::string(param.param.name); });

// A configuration that names a device the bus does not have: nothing changes, and the window names the device.
TEST_F(LoadRefusalOnStudio, AFileWithADeviceThatIsNotThereNamesItAndChangesNothing) {
    const std::string good = connectAndSave();
    const std::string handOffBefore = handOff();
    const std::string path = home() + "/Tarn/moved.tnc";
    writeText(path, replaced(good, "4c7e150000000002", "4c7e1500000000b2"));
    chooseFile(0, path);

    const std::string model = item(kGuidB).device()->getNameString(VelmorTarn::kNameStringModel);
    EXPECT_EQ(warnings(),
              std::vector<std::string>{loadFailure(path,
                                                   VelmorTarn::ETarnRestoreNotAllDevicesFound().getDescription(),
                                                   "Not on the network: " + model + " (GUID 4c7e1500000000b2).")});
    EXPECT_TRUE(item(kGuidA).device()->isConnected());
    EXPECT_EQ(handOff(), handOffBefore);

    // The same file as a template: device B, of the same model, stands in for the missing one.
    closeWarnings();
    const std::string templatePath = home() + "/Tarn/moved.tnx";
    writeText(templatePath, fileText(path));
    chooseFile(3, templatePath);
    EXPECT_EQ(warnings(), std::vector<std::string>{});
    EXPECT_TRUE(item(kGuidA).device()->isConnected());
}

// A configuration at a rate that a device on the bus cannot run at: the load fails for the rate, not for a missing
// device, and the window names the device that is there. The device refuses every rate it is set to, so it cannot be
// put back either: that costs it alone, the window names it with why, and the rest of the network is put back.
TEST_F(LoadRefusalOnStudio, AFileAtARateADeviceCannotRunAtNamesThatDevice) {
    std::string text = connectAndSave();
    const std::string saved48 = "profileSampleRate=\"48000\"";
    for (std::size_t at = text.find(saved48); at != std::string::npos; at = text.find(saved48, at))
        text.replace(at, saved48.size(), "profileSampleRate=\"96000\"");
    const std::string path = home() + "/Tarn/at96k.tnc";
    writeText(path, text);
    for (bool input : {true, false}) script(kGuidB).stream(input, 0).sfcList = {44100, 48000};
    script(kGuidB).fail("SetSFC", ioErr);
    chooseFile(0, path);

    EXPECT_EQ(warnings(), std::vector<std::string>{loadFailure(
                              path, VelmorTarn::ETarnUnsupportedSampleRate().getDescription(),
                              "Does not run at the file's sample rate: Tarn Test Node (GUID 4c7e150000000002).\n"
                              "Tarn Test Node (GUID 4c7e150000000002) could not be put back: it refuses what it is "
                              "told.\nThe rest of the network was put back as it was before the load.")});
    EXPECT_TRUE(item(kGuidA).device()->isConnected());
}

// A template at a rate that a device it gives a place tells it cannot be set to: the load is refused for the rate
// before anything is disconnected, the window naming the rate, the device and the rates it runs at; where the
// template names a device the bus does not have, the window says that too. The load disconnected the network first
// and failed only then (1018), naming the device alone.
TEST_F(LoadRefusalOnStudio, ATemplateAtARateADeviceCannotRunAtIsRefusedBeforeAnythingChanges) {
    std::string text = connectAndSave();
    const std::string saved48 = "profileSampleRate=\"48000\"";
    for (std::size_t at = text.find(saved48); at != std::string::npos; at = text.find(saved48, at))
        text.replace(at, saved48.size(), "profileSampleRate=\"96000\"");
    for (bool input : {true, false}) script(kGuidB).stream(input, 0).sfcList = {44100, 48000};
    script(kGuidB).fail("SetSFC", ioErr);
    script(kGuidB).halProperties["SupportedSFCList"] = "44100,48000";
    const std::string handOffBefore = handOff();
    const UInt32 channelsBefore = net().irm().channelsAvailableHi();
    const UInt32 bandwidthBefore = net().irm().bandwidthAvailable();
    const std::string offTheRate = "Does not run at the file's sample rate of 96 kHz: Tarn Test Node (GUID "
                                   "4c7e150000000002), which runs at 44.1 and 48 kHz only.";

    const std::string path = home() + "/Tarn/at96k.tnx";
    writeText(path, text);
    chooseFile(3, path);
    EXPECT_EQ(warnings(), std::vector<std::string>{loadFailure(
                              path, VelmorTarn::ETarnUnsupportedSampleRate().getDescription(), offTheRate)});
    EXPECT_TRUE(item(kGuidA).device()->isConnected());
    EXPECT_EQ(handOff(), handOffBefore);
    EXPECT_EQ(net().irm().channelsAvailableHi(), channelsBefore);
    EXPECT_EQ(net().irm().bandwidthAvailable(), bandwidthBefore);

    closeWarnings();
    const std::string withAMissingDevice = home() + "/Tarn/at96k-elsewhere.tnx";
    // Device A's place for a model the bus does not have.
    writeText(withAMissingDevice, replaced(text, "GUID=\"4c7e150000000001\" vendorID=\"5013013\" modelID=\"61695\"",
                                           "GUID=\"4c7e1500000000b1\" vendorID=\"5013013\" modelID=\"61694\""));
    chooseFile(3, withAMissingDevice);
    const std::vector<std::string> shown = warnings();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown.front().find(VelmorTarn::ETarnRestoreNotAllDevicesFound().getDescription()), std::string::npos)
        << shown.front();
    EXPECT_NE(shown.front().find("\nNot on the network: "), std::string::npos) << shown.front();
    EXPECT_TRUE(shown.front().ends_with("\n" + offTheRate)) << shown.front();
    EXPECT_TRUE(item(kGuidA).device()->isConnected());
}

// Failure windows opened one after another do not hide each other.
TEST_F(LoadRefusalOnStudio, EachFailureWindowOpensBelowAndRightOfTheLast) {
    const std::string path = home() + "/Tarn/empty.tnc";
    writeText(path, "");
    chooseFile(0, path);
    chooseFile(0, path);
    chooseFile(0, path);
    const std::vector<WarningsDialog*> shown = openWarnings();
    ASSERT_EQ(shown.size(), 3u);
    std::vector<QPoint> positions;
    for (WarningsDialog* window : shown) positions.push_back(window->pos());
    std::sort(positions.begin(), positions.end(), [](QPoint a, QPoint b) { return a.x() < b.x(); });
    EXPECT_EQ(positions[1] - positions[0], QPoint(28, 28));
    EXPECT_EQ(positions[2] - positions[1], QPoint(28, 28));
}

}  // namespace
}  // namespace tarn_test
