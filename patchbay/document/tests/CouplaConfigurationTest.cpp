// A configuration the menu application saved, made by its own join on a simulated live-broadcast studio: with the
// network at 96 kHz and nothing connected, devices connected to the computer one after the other, each given a
// clock output of the computer's of its own. The patchbay opens it with every clock link the file holds, shows
// them on the word-clock panel, saves them again and applies them: the devices then follow the computer's clock.
#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "CTarnBusContainer.h"
#include "ItCMS.h"
#include "MainWindowStudio.h"
#include "RoutaCommandRecords.h"
#include "fwsim/kernel/StreamDevice.h"

namespace document_test {
namespace {

constexpr std::uint64_t kStageBox = 0x4C7E15F000116001ull;
constexpr std::uint64_t kWV9 = 0x4C7E1500000F1161ull;
constexpr std::uint64_t kQD4 = 0x4C7E1500000D1161ull;
constexpr std::uint64_t kZK16 = 0x4C7E15000A121161ull;
constexpr UInt32 kStudioRate = 96000;

// The studio's computer at S400 with two studio-layout KSVs told apart by nickname, a WV9, a QD4 and a ZK16.
constexpr const char* kStudio = R"({"controllers": [{"computer": {"guid": "0x000A270000116000", "speed": 400},
  "nodes": [
    {"model": "ksv", "guid": "0x4C7E15F000116001", "speed": 400, "params": {"nickname": "Stage Box"}},
    {"model": "ksv", "guid": "0x4C7E15F000116002", "speed": 400, "params": {"nickname": "Commentary"}},
    {"model": "hb7", "guid": "0x4C7E1500000F1161", "speed": 400, "params": {"profile": "wv9"}},
    {"model": "hb7", "guid": "0x4C7E1500000D1161", "speed": 400, "params": {"profile": "qd4"}},
    {"model": "hb7", "guid": "0x4C7E15000A121161", "speed": 400, "params": {"profile": "zk16"}}]}]})";

// The devices connected to the computer, in the order the person connects them.
struct Joined {
    const char* name;
    std::vector<std::uint64_t> devices;
};

void PrintTo(const Joined& joined, std::ostream* out) { *out << joined.name; }

// A file's links, each as the two endpoint texts its "Patch" names, byte for byte (the programs end the empty element
// each in its own way), and which of them leave a clock output.
struct FileLinks {
    std::multiset<std::string> all;
    std::multiset<std::string> clock;
};

FileLinks LinksOf(const std::string& text) {
    static const std::regex clockOutput(
        R"re(<TarnDevicePlug uniqueStreamEndpointID="([^"]*)"[^>]*plugType="clock" direction="out")re");
    static const std::regex patch(R"re(<Patch srcEndPointLocator="([^"]*)" destEndPointLocator="([^"]*)")re");
    std::set<std::string> clockOutputs;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), clockOutput); it != std::sregex_iterator(); ++it) {
        clockOutputs.insert((*it)[1]);
    }
    FileLinks links;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), patch); it != std::sregex_iterator(); ++it) {
        const std::string link = (*it)[1].str() + " -> " + (*it)[2].str();
        links.all.insert(link);
        if (clockOutputs.count((*it)[1]) != 0) links.clock.insert(link);
    }
    return links;
}

class CouplaConfiguration : public MainWindowStudio, public testing::WithParamInterface<Joined> {
protected:
    // The menu application runs first, alone on the studio, and ends; the patchbay starts after it.
    void StartStudio() override {
        startNetwork(fwsim::SimNetwork::fromScenarioText(kStudio));
        std::filesystem::create_directories(home() + "/Tarn");
        SaveCouplaConfiguration();
        startAnotherProgram();
    }
    // In the menu application: Preferences 96000 with nothing connected, each device's "Connect to Mac", then the
    // configuration saved.
    void SaveCouplaConfiguration() {
        VelmorTarn::ItCMS* service = VelmorTarn::createtCMS();
        {
            CTarnBusContainer container(service);
            container.setSampleRate(kStudioRate);
            std::vector<VelmorTarn::ITarnDevice*> devices;
            container.getAllDevices(devices);
            for (std::uint64_t guid : GetParam().devices) {
                const auto found = std::find_if(devices.begin(), devices.end(), [&](VelmorTarn::ITarnDevice* d) {
                    return !d->isStreamingDriver() && d->getGUID() == guid;
                });
                ASSERT_NE(found, devices.end()) << std::hex << guid;
                container.connectDeviceToStreamingDriver(*found, container.streamingDriver(), false, 0, 1);
            }
            ASSERT_TRUE(container.saveConfiguration(QString::fromStdString(CouplaFile())));
        }
        VelmorTarn::releaseCMS();
    }
    std::string CouplaFile() const { return home() + "/broadcast.tnc"; }

    // The cables the word-clock panel should draw: one from the computer to each device connected to it.
    static std::set<std::pair<std::uint64_t, std::uint64_t>> ClockCablesFromTheComputer() {
        std::set<std::pair<std::uint64_t, std::uint64_t>> cables;
        for (std::uint64_t guid : GetParam().devices) cables.emplace(0, guid);
        return cables;
    }
    // The channels the computer sends on.
    std::set<UInt32> ComputerSendsOn() {
        std::set<UInt32> channels;
        for (const auto& [handle, stream] : net().streamDevice().isochStreams()) {
            if (!stream.input) channels.insert(stream.channel);
        }
        return channels;
    }
};

TEST_P(CouplaConfiguration, KeepsEveryClockLinkOpenedShownSavedAndApplied) {
    const FileLinks original = LinksOf(fileText(CouplaFile()));
    // The menu application's file: a clock output of the computer for each device connected to it.
    ASSERT_EQ(original.clock.size(), GetParam().devices.size());

    FSSpec file = SpecOf(CouplaFile());
    OpenInMainWindow(&file);
    {
        SCOPED_TRACE("opened");
        EXPECT_EQ(Alerts(), std::vector<std::string>{});
        EXPECT_EQ(ClockCables(), ClockCablesFromTheComputer());
        const std::map<std::uint64_t, std::string> captions = ClockCaptions();
        EXPECT_EQ(captions.at(0), "MASTER-1");
        for (std::uint64_t guid : GetParam().devices) EXPECT_EQ(captions.at(guid), "SLAVE-1") << std::hex << guid;
    }

    platform::answerer::queue(platform::Answer::file(home() + "/saved.tnc"));
    document->ObeyCommand(cmd_SaveAs, nullptr);
    ASSERT_EQ(Alerts(), std::vector<std::string>{});
    const FileLinks saved = LinksOf(fileText(home() + "/saved.tnc"));
    {
        SCOPED_TRACE("saved");
        EXPECT_EQ(saved.clock.size(), original.clock.size());
        EXPECT_EQ(saved.clock, original.clock);
        EXPECT_EQ(saved.all.size(), original.all.size());
        EXPECT_EQ(saved.all, original.all);
    }

    // Apply loads the whole file: every device connected to the computer follows the computer's clock, as its
    // registers say (the channel whose time stamps it follows is one the computer sends on), and says it is no
    // master.
    document->Apply(1000);
    SCOPED_TRACE("applied");
    EXPECT_EQ(Alerts(), std::vector<std::string>{});
    const std::set<UInt32> computerChannels = ComputerSendsOn();
    for (std::uint64_t guid : GetParam().devices) {
        SCOPED_TRACE(testing::Message() << std::hex << guid);
        VelmorTarn::ITarnPlug* clockIn = plug(device(guid), tarn_test::kIn, VelmorTarn::kPlugTypeWordClock);
        ASSERT_NE(clockIn, nullptr);
        EXPECT_EQ(computerChannels.count(clockIn->getIsochChannel()), 1u) << clockIn->getIsochChannel();
        std::string master;
        device(guid)->getHALProperty("IsWordClockMaster", master);
        EXPECT_EQ(master, "Off");
    }
    EXPECT_EQ(ClockCables(), ClockCablesFromTheComputer());
}

// Made a slave on the word-clock panel, the computer gives up every clock cable it feeds, one on each of its clock
// outputs.
TEST_P(CouplaConfiguration, TheComputerMadeASlaveFeedsNoDeviceAnyMore) {
    FSSpec file = SpecOf(CouplaFile());
    OpenInMainWindow(&file);
    ASSERT_EQ(ClockCables(), ClockCablesFromTheComputer());
    SSetWordClockMasterParam slave{document->GetManager().SearchAudioNode(0), 0, nullptr};
    window->ProcessCommand(cmd_RoutaSetWordClockMaster, &slave);
    EXPECT_EQ(ClockCables(), (std::set<std::pair<std::uint64_t, std::uint64_t>>{}));
    EXPECT_EQ(ClockLinks(*document), std::set<ModelLink>{});
}

const Joined kJoined[] = {
    {"QD4ThenStageBox", {kQD4, kStageBox}},
    {"WV9ThenZK16", {kWV9, kZK16}},
    {"StageBoxQD4AndZK16", {kStageBox, kQD4, kZK16}},
};
INSTANTIATE_TEST_SUITE_P(Joins, CouplaConfiguration, testing::ValuesIn(kJoined),
                         [](const testing::TestParamInfo<Joined>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace document_test
