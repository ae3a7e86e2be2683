// The patchbay on a studio the connection manager changed to 96 kHz through its preset: the built-in studio, the
// built-in studio with three VTR08 boards (two with nicknames), and a studio of nine devices; the boards, and a ZK16
// card in its ZK8 position, cannot run at 96 kHz and keep 48. At 88.2 kHz the built-in studio's test devices run at
// the preset's rate, which their model's entry does not list, and follow the master there.
// The word-clock panel shows the one master the network has; Make Only Master leaves the boards out at their own
// rate, as the change did, and says once which and why; Apply loads what the patchbay shows.
// The patchbay started as a program of its own after another program changed the rate and went (the manager
// giving the network up to "Open TarnRouta", the menu application quitting) shows every device at the rate the
// device runs at, the computer at the network's, and one master; a Reload then leaves the document unchanged.
#include <map>
#include <string>
#include <vector>

#include "FileText.h"
#include "HostPath.h"
#include "MainWindowStudio.h"
#include "NodeCaptions.h"
#include "MoreVTR08sStudio.h"
#include "RoutaProgramParts.h"
#include "TarnAppMgr.h"
#include "TarnAudioNode.h"
#include "TarnWClkNode.h"
#include "TarnWClkPlug.h"

namespace document_test {
namespace {

using tarn_test::kStudioVTR08s;

constexpr UInt64 kKSV = 0x4C7E15F000070001;
constexpr UInt64 kWV9 = 0x4C7E1500000000F9;
constexpr UInt64 kComputer = 0;
constexpr UInt64 kTestNodeA = 0x4C7E150000000001;
constexpr UInt64 kTestNodeB = 0x4C7E150000000002;
constexpr const char* kPreset48 = "/Library/Application Support/Tarn/Manager/Presets/Studio 48000.tnx";
constexpr const char* kPreset88 = "/Library/Application Support/Tarn/Manager/Presets/Studio 88200.tnx";
constexpr const char* kPreset96 = "/Library/Application Support/Tarn/Manager/Presets/Studio 96000.tnx";

bool IsBoard(std::uint64_t guid) { return guid >> 40 == kStudioVTR08s[0] >> 40; }

// The document in the main window on a studio whose devices run at more than one rate.
class NetworkRatesStudio : public MainWindowStudio {
protected:
    // The rates the network's devices run at, by GUID (the computer aside).
    static std::map<std::uint64_t, UInt32> NetworkRates() {
        std::vector<VelmorTarn::ITarnDevice*> devices;
        busManager()->getDeviceList(devices, false);
        std::map<std::uint64_t, UInt32> rates;
        for (VelmorTarn::ITarnDevice* d : devices) {
            if (!d->isStreamingDriver()) rates[d->getGUID()] = d->getSampleRate();
        }
        return rates;
    }
};

// The built-in studio after the connection manager changed it to 96 kHz through its preset, as the manager loads
// it; the document opened from the live network in the main window.
class BuiltInStudioAt96k : public NetworkRatesStudio {
protected:
    void StartStudio() override {
        installStagedBundles("/Library/Application Support/Tarn/Manager");
        start(fwsim::SimNetwork::defaultStudio());
        ChangeTo96k();
    }
    static void ChangeTo96k() { ChangeThrough(kPreset96); }
    static void ChangeThrough(const char* preset) {
        char message[TARN_WRAP_MESSAGE_SIZE] = {};
        ASSERT_EQ(WrapLoadConfiguration(platform::HostPath(preset).c_str(), true, message), 0) << message;
    }
    void SetUp() override {
        NetworkRatesStudio::SetUp();
        OpenInMainWindow();
    }
};

// The KSV clocks every device that runs at 96 kHz and the computer, which is no second master.
TEST_F(BuiltInStudioAt96k, TheWordClockPanelShowsTheOneMasterAndMakeOnlyMasterNamesTheBoardItLeavesOut) {
    const std::uint64_t board = kStudioVTR08s[0];
    EXPECT_EQ(MasterBoxes(), std::vector<std::uint64_t>{kKSV});
    EXPECT_TRUE(Alerts().empty());

    // The board stays out at 48 kHz as the change left it, and the person is told which device and why.
    platform::answerer::reset();
    MakeOnlyMaster(kKSV);
    EXPECT_EQ(Alerts(), std::vector<std::string>{Message(16) + "\rVTR08"});
    EXPECT_EQ(MasterBoxes(), std::vector<std::uint64_t>{kKSV});
    CTarnAppMgr& manager = document->GetManager();
    EXPECT_EQ(manager.SearchAudioNode(board)->GetWClkNode()->GetWClkIn(0)->GetNumberOfConnection(), 0u);
    EXPECT_EQ(manager.SearchAudioNode(board)->GetCurrentFs(), 48000u);
    for (const auto& [guid, rate] : NetworkRates()) {
        if (guid == kKSV || guid == board) continue;
        EXPECT_EQ(ClockCaptions()[guid].rfind("SLAVE", 0), 0u) << std::hex << guid;
        EXPECT_EQ(manager.SearchAudioNode(guid)->GetWClkNode()->GetWClkIn(0)->GetNumberOfConnection(), 1u)
            << std::hex << guid;
    }
}

// The built-in studio after the connection manager changed it to 88.2 kHz through its preset. The test devices run
// at 88.2 kHz, though their model's entry lists 44.1, 48 and 96 kHz only: each box offers the rate it runs at, and
// Make Only Master clocks them there, leaving out the board alone.
class BuiltInStudioAt88k : public BuiltInStudioAt96k {
protected:
    void StartStudio() override {
        installStagedBundles("/Library/Application Support/Tarn/Manager");
        start(fwsim::SimNetwork::defaultStudio());
        ChangeThrough(kPreset88);
    }
};

TEST_F(BuiltInStudioAt88k, MakeOnlyMasterClocksTheTestDevicesAtTheRateTheyRunAtAndNamesOnlyTheBoard) {
    constexpr std::uint32_t k88200Bit = 1u << 3;
    CTarnAppMgr& manager = document->GetManager();
    for (std::uint64_t guid : {kTestNodeA, kTestNodeB}) {
        SCOPED_TRACE(testing::Message() << std::hex << guid);
        ASSERT_EQ(NetworkRates().at(guid), 88200u);
        const CTarnAudioNode* node = manager.SearchAudioNode(guid);
        EXPECT_EQ(node->GetCurrentFs(), 88200u);
        EXPECT_NE(node->GetMasterFs() & k88200Bit, 0u);
        EXPECT_NE(node->GetSlaveFs() & k88200Bit, 0u);
    }

    platform::answerer::reset();
    MakeOnlyMaster(kKSV);
    EXPECT_EQ(Alerts(), std::vector<std::string>{Message(16) + "\rVTR08"});
    for (std::uint64_t guid : {kTestNodeA, kTestNodeB}) {
        SCOPED_TRACE(testing::Message() << std::hex << guid);
        EXPECT_EQ(ClockCaptions()[guid].rfind("SLAVE", 0), 0u);
        EXPECT_EQ(manager.SearchAudioNode(guid)->GetWClkNode()->GetWClkIn(0)->GetNumberOfConnection(), 1u);
        EXPECT_EQ(manager.SearchAudioNode(guid)->GetCurrentFs(), 88200u);
    }
}

// Word clock dragged in the word-clock panel from the KSV, the master at 96 kHz, to the board, which runs at 44.1
// and 48 kHz only: one message names the board and the cause, and the board stays as it was, out at 48 kHz.
TEST_F(BuiltInStudioAt96k, WordClockDraggedToADeviceThatCannotFollowTheRateSaysOnceWhichAndWhyAndLeavesIt) {
    const std::uint64_t board = kStudioVTR08s[0];
    CTarnAppMgr& manager = document->GetManager();
    CTarnWClkNode* boardClock = manager.SearchAudioNode(board)->GetWClkNode();
    const std::uint32_t boardWasMaster = boardClock->IsMasterNode();
    const std::map<std::uint64_t, std::string> captions = ClockCaptions();
    window->ProcessCommand(cmd_RoutaShowWordClock, nullptr);
    auto* panel = dynamic_cast<CGUIConnectionView*>(window->GetConnectionView(kWordClockPanel));
    ASSERT_NE(panel, nullptr);
    CTarnBaseNode* ksvBox = ClockBox(kKSV);
    CTarnBaseNode* boardBox = ClockBox(board);
    ASSERT_NE(ksvBox, nullptr);
    ASSERT_NE(boardBox, nullptr);

    platform::answerer::reset();
    panel->WCConnect(ksvBox, boardBox);
    EXPECT_EQ(Alerts(), std::vector<std::string>{Message(16) + "\rVTR08"});
    EXPECT_EQ(boardClock->GetWClkIn(0)->GetNumberOfConnection(), 0u);
    EXPECT_EQ(boardClock->IsMasterNode(), boardWasMaster);
    EXPECT_EQ(manager.SearchAudioNode(board)->GetCurrentFs(), 48000u);
    EXPECT_EQ(ClockCaptions(), captions) << "every box's clock caption as it was";
}

class PatchbayAfterARateChange : public BuiltInStudioAt96k {
protected:
    void StartStudio() override {
        installStagedBundles("/Library/Application Support/Tarn/Manager");
        start(fwsim::SimNetwork::fromScenarioText(tarn_test::studioWithThreeVTR08s()));
        // The person named two of the boards; then the connection manager changed the rate through its preset.
        ASSERT_EQ(device(kStudioVTR08s[1])->setNameString(VelmorTarn::kNameStringNickName, "Drums"), 0);
        ASSERT_EQ(device(kStudioVTR08s[2])->setNameString(VelmorTarn::kNameStringNickName, "Keys"), 0);
        ChangeTo96k();
    }
};

TEST_F(PatchbayAfterARateChange, MakeOnlyMasterNamesEachBoardItLeavesOutOnceAndApplyLeavesThemAtTheirRate) {
    CTarnAppMgr& manager = document->GetManager();
    for (const auto& [guid, rate] : NetworkRates()) {
        EXPECT_EQ(rate, IsBoard(guid) ? 48000u : 96000u) << std::hex << guid;
        ASSERT_NE(manager.SearchAudioNode(guid), nullptr) << std::hex << guid;
        EXPECT_EQ(manager.SearchAudioNode(guid)->GetCurrentFs(), rate) << std::hex << guid;
    }

    // Make Only Master on the KSV: no board can follow it at 96 kHz, so each stays out at 48 as the change left it;
    // one message names each board once, by its nickname where it has one, with the cause.
    platform::answerer::reset();
    MakeOnlyMaster(kKSV);
    EXPECT_EQ(Alerts(), std::vector<std::string>{Message(16) + "\rVTR08\rDrums\rKeys"});
    EXPECT_EQ(MasterBoxes(), std::vector<std::uint64_t>{kKSV});
    for (const auto& [guid, rate] : NetworkRates()) {
        const CTarnWClkPlug* input = manager.SearchAudioNode(guid)->GetWClkNode()->GetWClkIn(0);
        if (guid == kKSV || input == nullptr) continue;
        EXPECT_EQ(input->GetNumberOfConnection(), IsBoard(guid) ? 0u : 1u) << std::hex << guid;
    }

    // Apply: the boards, which nothing joins to the others, keep 48 kHz; everything else runs at 96 from the KSV.
    platform::answerer::reset();
    document->Apply(1000);
    EXPECT_EQ(Alerts(), std::vector<std::string>{});
    for (const auto& [guid, rate] : NetworkRates()) EXPECT_EQ(rate, IsBoard(guid) ? 48000u : 96000u) << std::hex << guid;
    std::map<std::uint64_t, std::uint64_t> clockOf;
    eachConnection([&](VelmorTarn::ITarnDevice* source, VelmorTarn::ITarnPlug* output, VelmorTarn::ITarnPlug* input) {
        if (output->getPlugType() == VelmorTarn::kPlugTypeWordClock && !input->getParentDevice()->isStreamingDriver())
            clockOf[input->getParentDevice()->getGUID()] = source->getGUID();
    });
    for (const auto& [guid, rate] : NetworkRates()) {
        if (guid == kKSV || IsBoard(guid)) continue;
        EXPECT_EQ(clockOf[guid], kKSV) << std::hex << guid;
    }
    for (UInt64 board : kStudioVTR08s) EXPECT_EQ(clockOf.count(board), 0u);
}

// The studio of nine devices (two ZK16 cards, the second with its switch in the ZK8 position, three KSVs of which
// one has a nickname, a VTR08, a plain HB7, a WV9, a test node; another bus client holds channels 0-2 and 300
// units) the connection manager loaded at 48 kHz and then changed to 96 kHz through its presets, which hold the
// first card and Front Desk but not the others: those two run at 96 kHz, the second card, the other KSVs and the
// VTR08 stay at 48. The card in its ZK8 position runs at 44.1 and 48 kHz only, as the VTR08 does, though it gives
// its model name as "ZK16".
class NineDevicesAt96k : public NetworkRatesStudio {
protected:
    void StartStudio() override {
        installStagedBundles("/Library/Application Support/Tarn/Manager");
        start(fwsim::SimNetwork::fromScenarioText(fileText(TARN_NINE_DEVICES_SCENARIO)));
        // As the manager loads a preset: the devices of the built-in studio it names that this studio lacks are
        // kept as placeholders while the others restore, then let go.
        for (const char* preset : {kPreset48, kPreset96}) {
            const std::string text = fileText(platform::HostPath(preset));
            ASSERT_FALSE(text.empty()) << preset;
            VelmorTarn::createtCMS()->setConfiguration(text, true, true, true);
            VelmorTarn::releaseCMS();
            busManager()->destroyAllPlaceholderDevices();
        }
    }
    void SetUp() override {
        NetworkRatesStudio::SetUp();
        OpenInMainWindow();
    }
};

// Make Only Master on Front Desk names both devices that cannot follow it to 96 kHz, the card in its ZK8 position
// among them, and leaves them at 48; Apply then loads what the patchbay shows.
TEST_F(NineDevicesAt96k, MakeOnlyMasterLeavesOutTheCardInItsZK8PositionAndApplyLoads) {
    constexpr std::uint64_t kFrontDesk = 0x4C7E15F0000B0101, kZK8Card = 0x4C7E15000B120002,
                            kVTR08 = 0x7A300800000B0001;
    const std::map<std::uint64_t, UInt32> before = NetworkRates();
    ASSERT_EQ(before.at(kFrontDesk), 96000u);
    ASSERT_EQ(before.at(kZK8Card), 48000u);

    platform::answerer::reset();
    MakeOnlyMaster(kFrontDesk);
    EXPECT_EQ(Alerts(), std::vector<std::string>{Message(16) + "\rZK16 (GUID 4c7e15000b120002)\rVTR08"});
    EXPECT_EQ(document->GetManager().SearchAudioNode(kZK8Card)->GetCurrentFs(), 48000u);

    platform::answerer::reset();
    document->Apply(1000);
    EXPECT_EQ(Alerts(), std::vector<std::string>{});
    const std::map<std::uint64_t, UInt32> after = NetworkRates();
    EXPECT_EQ(after.at(kFrontDesk), 96000u);
    EXPECT_EQ(after.at(kZK8Card), 48000u);
    EXPECT_EQ(after.at(kVTR08), 48000u);
}

// The enabler's clock check after a restore (a word-clock master that runs at another rate than it was set to):
// the patchbay's text, and the enabler's words naming the device, whole, in the message or below it.
TEST_F(DocumentStudio, ARateMismatchAtApplyNamesTheDevice) {
    CRoutaDoc* document = Open();
    script(tarn_test::kGuidA).halProperties["ActualSFC"] = "44100";
    platform::answerer::reset();
    document->Apply(1000);
    const std::vector<std::string> shown = Alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().rfind(Message(39) + "\r", 0), 0u) << shown.front();
    const std::string told = shown.front() + "\r" + platform::answerer::asked().back().detail;
    EXPECT_NE(told.find("Device '"), std::string::npos) << told;
    EXPECT_NE(told.find("The sampling rate (Sample Rate) setting differs from that specified on the device."),
              std::string::npos)
        << told;
    EXPECT_EQ(told.find("\xE2\x80\xA6"), std::string::npos) << "a word was cut: " << told;
    script(tarn_test::kGuidA).halProperties.erase("ActualSFC");
}

// What the program that went before left the built-in studio as, and what the patchbay started afterwards shows.
struct LeftBehind {
    const char* name;
    void (*firstProgram)(VelmorTarn::ITarnBusManager& busManager);
    UInt32 networkRate;
    std::uint64_t master;
};

// The connection manager's change to 96 kHz through its preset, then the network given up to launch the patchbay:
// the WV9, whose word clock no longer comes from the KSV, runs on its own clock at 96 kHz and says so.
void ManagersChangeTo96kGivenUp(VelmorTarn::ITarnBusManager&) {
    char message[TARN_WRAP_MESSAGE_SIZE] = {};
    ASSERT_EQ(WrapLoadConfiguration(platform::HostPath(kPreset96).c_str(), true, message), 0) << message;
    WrapDisconnectAll();
}
// The menu application at 44.1 kHz, quit: every device a slave at that rate (it gave each that role at its start),
// the computer its clock.
void MenuApplicationAt44100Quit(VelmorTarn::ITarnBusManager& busManager) {
    std::vector<VelmorTarn::ITarnDevice*> devices;
    busManager.getDeviceList(devices, false);
    for (VelmorTarn::ITarnDevice* device : devices) {
        if (!device->isStreamingDriver()) device->setHALProperty("WordClockMaster", "Off");
    }
    WrapSetSampleRate(44100);
    WrapDisconnectAll();
}

class StartedAfterAnother : public NetworkRatesStudio, public testing::WithParamInterface<LeftBehind> {
protected:
    void StartStudio() override {
        installStagedBundles("/Library/Application Support/Tarn/Manager");
        start(fwsim::SimNetwork::defaultStudio());
        GetParam().firstProgram(*busManager());
        startAnotherProgram();
    }
    void SetUp() override {
        NetworkRatesStudio::SetUp();
        OpenInMainWindow();
    }
};

TEST_P(StartedAfterAnother, ShowsEveryDeviceAtItsRateTheComputerAtTheNetworksAndOneMaster) {
    const LeftBehind& left = GetParam();
    const std::map<std::uint64_t, UInt32> network = NetworkRates();
    // The test devices kept the rate the first program set, as every device does.
    EXPECT_EQ(network.at(tarn_test::kGuidA), left.networkRate);
    EXPECT_EQ(network.at(tarn_test::kGuidB), left.networkRate);
    std::map<std::uint64_t, std::string> expected{{kComputer, nodeview::RateCaption(left.networkRate)}};
    for (const auto& [guid, rate] : network) expected[guid] = nodeview::RateCaption(rate);
    EXPECT_EQ(RateCaptions(), expected);
    EXPECT_EQ(MasterBoxes(), std::vector<std::uint64_t>{left.master});
    EXPECT_EQ(ClockCaptions().at(left.master), "MASTER-1");
    EXPECT_EQ(Alerts(), std::vector<std::string>{});

    // Nothing changed on the network: a Reload leaves the document as it was.
    const std::map<std::uint64_t, std::string> clocks = ClockCaptions();
    window->ProcessCommand(cmd_RoutaReload, nullptr);
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(RateCaptions(), expected);
    EXPECT_EQ(ClockCaptions(), clocks);
}

const LeftBehind kLeftBehind[] = {
    {"ManagersChangeTo96kGivenUp", ManagersChangeTo96kGivenUp, 96000, kWV9},
    {"MenuApplicationAt44100Quit", MenuApplicationAt44100Quit, 44100, kComputer},
};
INSTANTIATE_TEST_SUITE_P(Studios, StartedAfterAnother, testing::ValuesIn(kLeftBehind),
                         [](const testing::TestParamInfo<LeftBehind>& param) { return std::string(param.param.name); });

// The studio of nine devices after the manager's change to 96 kHz, given up: the WV9 at 96 kHz and the card in its
// ZK8 position at 48 each run on their own clock and say so, four devices run at each rate. The patchbay started
// then shows each device at its own rate and one master, one that says so at the rate the computer's box shows.
class NineDevicesGivenUpAt96k : public NineDevicesAt96k {
protected:
    void StartStudio() override {
        NineDevicesAt96k::StartStudio();
        WrapDisconnectAll();
        startAnotherProgram();
    }
};

TEST_F(NineDevicesGivenUpAt96k, ShowsEveryDeviceAtItsRateAndOneMaster) {
    const std::map<std::uint64_t, std::string> rates = RateCaptions();
    for (const auto& [guid, rate] : NetworkRates()) EXPECT_EQ(rates.at(guid), nodeview::RateCaption(rate)) << std::hex << guid;
    const std::vector<std::uint64_t> masters = MasterBoxes();
    ASSERT_EQ(masters.size(), 1u);
    std::string says;
    ASSERT_TRUE(device(masters.front())->getHALProperty("IsWordClockMaster", says) == noErr);
    EXPECT_EQ(says, "On");
    EXPECT_EQ(rates.at(masters.front()), rates.at(kComputer));
}

}  // namespace
}  // namespace document_test
