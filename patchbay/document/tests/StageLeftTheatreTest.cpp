// The patchbay in its own main window on a theatre a person new to the suite tried by hand: the computer at S800, a
// KSV "Stage Left", a VTR08 (its link runs at S200) and a test device "Prompt Desk" at S100 last in the chain, all
// at 48 kHz. Stage Left made the only master and set to 88.2 kHz in its attribute dialog: Prompt Desk, which its
// plug-in tells can be set to 88.2 kHz (its model's entry lists 44.1, 48 and 96 kHz), follows it there; the VTR08,
// whose plug-in takes 44.1 and 48 kHz only, is the one device the message names, and stays out at 48 kHz. Apply
// leaves each device's own rate register at the rate its box shows.
#include <map>
#include <string>
#include <vector>

#include "AttributeDialogRate.h"
#include "CAudioAttrDlog.h"
#include "FileText.h"
#include "MainWindowStudio.h"
#include "PatchbayResourceIds.h"
#include "SimulatedDeviceRates.h"
#include "StDialogHandler.h"
#include "TarnAppMgr.h"
#include "TarnAudioNode.h"
#include "TarnBundleTables.h"
#include "fwsim/devices/testnode/TestNodeModel.h"

namespace document_test {
namespace {

constexpr std::uint64_t kStageLeft = 0x4C7E15F000078001;
constexpr std::uint64_t kVTR08 = 0x7A30080000078001;
constexpr std::uint64_t kPromptDesk = 0x4C7E150000078101;
// The attribute dialog's rate panes: master at 88.2 kHz, slave at 88.2 kHz.
constexpr PaneIDT kMasterAt88k = 4;
constexpr PaneIDT kSlaveAt88k = 10;

class StageLeftTheatre : public MainWindowStudio {
protected:
    void StartStudio() override { start(fwsim::SimNetwork::fromScenarioText(fileText(TARN_STAGE_LEFT_THEATRE))); }
    void SetUp() override {
        MainWindowStudio::SetUp();
        OpenInMainWindow();
    }
    CTarnAudioNode* Audio(std::uint64_t guid) const { return document->GetManager().SearchAudioNode(guid); }

    // The rate each device runs at, read from its own registers: the KSV's sync source and the VTR08's output as
    // their firmware keeps them, the test device's sample-rate register.
    std::map<std::uint64_t, UInt32> RatesOnTheDevices() {
        std::map<std::uint64_t, UInt32> rates = tarn_test::ratesOnTheDevices(net());
        for (fwsim::Node* node : net().bus().nodes()) {
            if (auto* test = dynamic_cast<fwsim::TestNodeModel*>(node->model())) rates[node->guid()] = test->sampleRate();
        }
        return rates;
    }

    // The device's attribute dialog as the main window fills it: whether its master and slave panes of 88.2 kHz
    // are enabled.
    std::pair<bool, bool> OffersMasterAndSlaveAt88k(std::uint64_t guid) {
        TarnBundleTable devices("Device");
        StDialogHandler handler(PatchbayResources().PPob_AudioAttributesDlg, window);
        auto* dialog = dynamic_cast<CAudioAttrDlog*>(handler.GetDialog());
        if (dialog == nullptr) return {false, false};
        dialog->SetData(Audio(guid), &document->GetManager(), devices.Array());
        return {dialog->FindPaneByID(kMasterAt88k)->IsEnabled(), dialog->FindPaneByID(kSlaveAt88k)->IsEnabled()};
    }
};

TEST_F(StageLeftTheatre, PromptDeskFollowsStageLeftTo88kAndOnlyTheVTR08IsLeftOut) {
    ASSERT_EQ(RatesOnTheDevices(), (std::map<std::uint64_t, UInt32>{
                                       {kStageLeft, 48000}, {kVTR08, 48000}, {kPromptDesk, 48000}}));
    // Prompt Desk can be set to 88.2 kHz, as master or slave, before anything runs there.
    EXPECT_EQ(OffersMasterAndSlaveAt88k(kPromptDesk), std::make_pair(true, true));
    EXPECT_EQ(OffersMasterAndSlaveAt88k(kVTR08), std::make_pair(false, false));

    MakeOnlyMaster(kStageLeft);
    platform::answerer::reset();
    ASSERT_NO_FATAL_FAILURE(
        ChooseRateInAttributeDialog(*window, document->GetManager(), *Audio(kStageLeft), " 88.2 kHz", 88200));
    EXPECT_EQ(Alerts(), std::vector<std::string>{Message(16) + "\rVTR08"});
    EXPECT_EQ(MasterBoxes(), std::vector<std::uint64_t>{kStageLeft});
    // Prompt Desk's box names Stage Left's clock as the one it follows.
    const std::string master = ClockCaptions()[kStageLeft];
    ASSERT_EQ(master.rfind("MASTER-", 0), 0u) << master;
    EXPECT_EQ(ClockCaptions()[kPromptDesk], "SLAVE-" + master.substr(std::string("MASTER-").size()));
    EXPECT_EQ(RateCaptions()[kPromptDesk], "88.2 kHz");
    EXPECT_EQ(RateCaptions()[kVTR08], " 48 kHz");

    platform::answerer::reset();
    document->Apply(1000);
    EXPECT_EQ(Alerts(), std::vector<std::string>{});
    EXPECT_EQ(RatesOnTheDevices(), (std::map<std::uint64_t, UInt32>{
                                       {kStageLeft, 88200}, {kVTR08, 48000}, {kPromptDesk, 88200}}));
}

}  // namespace
}  // namespace document_test
