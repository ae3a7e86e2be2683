// The patchbay on a studio the connection manager changed to 96 kHz through a preset made for other devices: the
// built-in studio with three VTR08 boards (two with nicknames), which cannot run at 96 kHz and keep 48. Make Only
// Master names each board it cannot make a slave, and Apply loads what the patchbay shows, the boards left out at
// their own rate.
#include <map>
#include <string>
#include <vector>

#include "CGUIConnectionView.h"
#include "HostPath.h"
#include "MainWindowStudio.h"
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
constexpr const char* kPreset96 = "/Library/Application Support/Tarn/Manager/Presets/Studio 96000.tnx";

bool IsBoard(std::uint64_t guid) { return guid >> 40 == kStudioVTR08s[0] >> 40; }

class PatchbayAfterARateChange : public MainWindowStudio {
protected:
    void StartStudio() override {
        installStagedBundles("/Library/Application Support/Tarn/Manager");
        start(fwsim::SimNetwork::fromScenarioText(tarn_test::studioWithThreeVTR08s()));
        // The person named two of the boards; then the connection manager changed the rate through its preset.
        ASSERT_EQ(device(kStudioVTR08s[1])->setNameString(VelmorTarn::kNameStringNickName, "Drums"), 0);
        ASSERT_EQ(device(kStudioVTR08s[2])->setNameString(VelmorTarn::kNameStringNickName, "Keys"), 0);
        char message[TARN_WRAP_MESSAGE_SIZE] = {};
        ASSERT_EQ(WrapLoadConfiguration(platform::HostPath(kPreset96).c_str(), true, message), 0) << message;
    }
    void SetUp() override {
        MainWindowStudio::SetUp();
        OpenInMainWindow();
    }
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

TEST_F(PatchbayAfterARateChange, MakeOnlyMasterNamesEachBoardAndApplyLeavesTheBoardsOutAtTheirRate) {
    CTarnAppMgr& manager = document->GetManager();
    for (const auto& [guid, rate] : NetworkRates()) {
        EXPECT_EQ(rate, IsBoard(guid) ? 48000u : 96000u) << std::hex << guid;
        ASSERT_NE(manager.SearchAudioNode(guid), nullptr) << std::hex << guid;
        EXPECT_EQ(manager.SearchAudioNode(guid)->GetCurrentFs(), rate) << std::hex << guid;
    }

    // Make Only Master on the KSV: no board can follow it at 96 kHz, and each says so once, by its name.
    platform::answerer::reset();
    auto* panel = dynamic_cast<CGUIConnectionView*>(window->GetConnectionView(kAudioPanel));
    ASSERT_NE(panel, nullptr);
    panel->SetOneMaster(manager.SearchAudioNode(kKSV));
    const std::string cannot = Message(16) + "\r";
    EXPECT_EQ(Alerts(), (std::vector<std::string>{cannot + "VTR08 : VTR08", cannot + "VTR08 : Drums",
                                                  cannot + "VTR08 : Keys", Message(53)}));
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

// The enabler's clock check after a restore (a word-clock master that runs at another rate than it was set to):
// the patchbay's text, and the enabler's words naming the device.
TEST_F(DocumentStudio, ARateMismatchAtApplyNamesTheDevice) {
    CRoutaDoc* document = Open();
    script(tarn_test::kGuidA).halProperties["ActualSFC"] = "44100";
    platform::answerer::reset();
    document->Apply(1000);
    const std::vector<std::string> shown = Alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().rfind(Message(39) + "\rDevice '", 0), 0u) << shown.front();
    EXPECT_NE(shown.front().find("The sampling rate (Sample Rate) setting differs"), std::string::npos) << shown.front();
    script(tarn_test::kGuidA).halProperties.erase("ActualSFC");
}

}  // namespace
}  // namespace document_test
