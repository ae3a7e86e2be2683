// The menu application started on a studio another program left running at 48 kHz: nine devices, a ZK16 card
// the word-clock master, routed by the scenario's patch section as the demo routes it. Starting, and the restore
// of the last configuration a second later, change no device's rate: the network keeps the studio's rate, the
// Preferences show it and the hand-off file says it of every device.
#include <regex>
#include <set>
#include <string>

#include <QComboBox>

#include "FileText.h"
#include "MenusOnStudioFixture.h"
#include "PatchedStudio.h"
#include "Preferences.h"
#include "SimulatedDeviceRates.h"

namespace tarn_test {
namespace {

constexpr UInt32 kStudioRate = 48000;
// The plain HB7 board that no plug-in drives: nothing sets its rate.
constexpr UInt64 kUndrivenBoard = 0x4C7E1500000B0071ull;

class StartOnAStudio : public MenusOnStudioFixture {
protected:
    // The profile rates the hand-off file gives its devices.
    std::set<std::string> handedOffRates() const {
        const std::string text = fileText(home() + "/Tarn/cmsave.tnc");
        static const std::regex kRate(R"(SampleRate="([0-9]+)\")");
        std::set<std::string> rates;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), kRate); it != std::sregex_iterator(); ++it)
            rates.insert((*it)[1].str());
        return rates;
    }
};

TEST_F(StartOnAStudio, ChangesNoDevicesRateAndKeepsTheStudiosRate) {
    startNetwork(fwsim::SimNetwork::fromScenarioFile(TARN_ALL_S400_STUDIO_SCENARIO));
    patchAsTheScenarioSays(m_plugInManager, TARN_ALL_S400_STUDIO_SCENARIO);
    const std::map<UInt64, UInt32> before = ratesOnTheDevices(net());
    for (const auto& [guid, rate] : before) {
        if (guid == kUndrivenBoard) continue;
        ASSERT_EQ(rate, kStudioRate) << std::hex << guid;
    }

    startApplication();
    buildMainMenu();
    // The restore, due now rather than in a second.
    m_mainMenu->restoreTimer()->setInterval(0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    EXPECT_EQ(ratesOnTheDevices(net()), before);
    EXPECT_EQ(m_container->getSampleRate(), kStudioRate);
    EXPECT_EQ(m_mainMenu->preferences()->sampleRate->currentText().toStdString(), std::to_string(kStudioRate));
    EXPECT_EQ(handedOffRates(), std::set<std::string>{std::to_string(kStudioRate)});
    EXPECT_EQ(shownWarnings(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tarn_test
