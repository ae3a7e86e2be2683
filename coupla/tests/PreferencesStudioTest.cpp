// The Preferences' rate list on a studio: it offers every rate that the devices connected to the computer all run
// at, whatever a device that is not connected runs at (a WV9 that lost its clock link makes its own clock, and then
// lists 44.1 kHz alone). A rate offered is one the connected devices then run at, still connected.
#include <algorithm>
#include <string>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QMenu>

#include "ITarnPlug.h"
#include "MenusOnStudioFixture.h"
#include "Preferences.h"

namespace tarn_test {
namespace {

// The rates the Preferences know.
const std::vector<UInt32> kKnownRates = {44100, 48000, 88200, 96000};

// Help > Preferences...: the rates it offers.
std::vector<std::string> ratesOffered(MainMenu& mainMenu) {
    mainMenu.helpMenu()->actions().front()->trigger();
    std::vector<std::string> rates;
    const QComboBox* combo = mainMenu.preferences()->sampleRate;
    for (int i = 0; i < combo->count(); ++i) rates.push_back(combo->itemText(i).toStdString());
    return rates;
}

struct StudioCase {
    const char* name;
    const char* scenario;  // a scenario file; null: the built-in studio
    UInt64 wv9;            // connected and disconnected again: it keeps its own clock then
    std::vector<UInt64> connected;
    std::vector<std::string> offered;
};

class PreferencesOnStudio : public MenusOnStudioFixture, public testing::WithParamInterface<StudioCase> {
protected:
    PreferencesOnStudio() {
        const char* scenario = GetParam().scenario;
        startStudio(scenario == nullptr ? fwsim::SimNetwork::defaultStudio()
                                        : fwsim::SimNetwork::fromScenarioFile(scenario));
        buildMainMenu();
    }

    // Devices > <device> > Connect to Mac (or Disconnect), and the device is connected (or not) after it.
    void choose(UInt64 guid, bool connect) {
        MenusOnStudioFixture::choose(guid, connect);
        ASSERT_EQ(device(guid)->isConnected(), connect) << std::hex << guid << testing::PrintToString(shownWarnings());
    }
    std::vector<std::string> offeredRates() { return ratesOffered(*m_mainMenu); }
};

TEST_P(PreferencesOnStudio, OfferEveryRateTheConnectedDevicesRunAtAndTheyRunAtTheOneChosen) {
    const StudioCase& c = GetParam();
    choose(c.wv9, true);
    choose(c.wv9, false);
    ASSERT_EQ(device(c.wv9)->getSampleRates(), std::vector<UInt32>{44100}) << "the WV9 is not on its own clock";
    for (UInt64 guid : c.connected) choose(guid, true);

    const std::vector<std::string> offered = offeredRates();
    for (UInt32 rate : kKnownRates) {
        const bool everyDeviceRunsAtIt = std::all_of(c.connected.begin(), c.connected.end(), [&](UInt64 guid) {
            const std::vector<UInt32> rates = device(guid)->getSampleRates();
            return std::find(rates.begin(), rates.end(), rate) != rates.end();
        });
        if (everyDeviceRunsAtIt) {
            EXPECT_NE(std::find(offered.begin(), offered.end(), std::to_string(rate)), offered.end()) << rate;
        }
    }
    EXPECT_EQ(offered, c.offered);

    // The highest rate offered, chosen: the devices are connected again at it.
    QComboBox* combo = m_mainMenu->preferences()->sampleRate;
    emit combo->activated(combo->count() - 1);
    const UInt32 chosen = static_cast<UInt32>(std::stoul(c.offered.back()));
    EXPECT_EQ(shownWarnings(), std::vector<std::string>{});
    EXPECT_EQ(m_container->getSampleRate(), chosen);
    for (UInt64 guid : c.connected) {
        EXPECT_TRUE(device(guid)->isConnected()) << std::hex << guid;
        EXPECT_EQ(device(guid)->getSampleRate(), chosen) << std::hex << guid;
    }
}

INSTANTIATE_TEST_SUITE_P(
    CouplaPreferences, PreferencesOnStudio,
    testing::Values(
        // The QD4 runs at the four rates, the test node at 44.1, 48 and 96 kHz.
        StudioCase{"TrialStudio", TARN_TRIAL_STUDIO_SCENARIO, 0x4C7E1500000A0F91ull,
                   {0x4C7E1500000A0D41ull, 0x4C7E1500A1B2C301ull}, {"44100", "48000", "96000"}},
        // The KSV in its plug layout for 44.1 and 48 kHz.
        StudioCase{"BuiltInStudio", nullptr, 0x4C7E1500000000F9ull, {0x4C7E1500000000D4ull, 0x4C7E15F000070001ull},
                   {"44100", "48000"}},
        // Nothing connected: every rate a device of the studio runs at.
        StudioCase{"TrialStudioNothingConnected", TARN_TRIAL_STUDIO_SCENARIO, 0x4C7E1500000A0F91ull, {},
                   {"44100", "48000", "88200", "96000"}}),
    [](const testing::TestParamInfo<StudioCase>& param) { return std::string(param.param.name); });

// The way the README gives to another rate of a KSV: joined, it runs the two rates of its plug layout, which are all
// the Preferences offer; Disconnect all offers every rate of the studio, and the KSV joins again at the one chosen.
class KsvRatesOnStudio : public MenusOnStudioFixture {
protected:
    KsvRatesOnStudio() {
        startStudio(fwsim::SimNetwork::defaultStudio());
        buildMainMenu();
    }
    std::vector<std::string> offeredRates() { return ratesOffered(*m_mainMenu); }
};

TEST_F(KsvRatesOnStudio, TheOtherLayoutsRatesAreReachedThroughDisconnectAll) {
    constexpr UInt64 kKsv = 0x4C7E15F000070001ull;
    choose(kKsv, true);
    ASSERT_TRUE(device(kKsv)->isConnected());
    EXPECT_EQ(offeredRates(), (std::vector<std::string>{"44100", "48000"}));

    m_mainMenu->connectionMenu()->disconnectAllAction()->trigger();
    EXPECT_EQ(offeredRates(), (std::vector<std::string>{"44100", "48000", "88200", "96000"}));
    QComboBox* combo = m_mainMenu->preferences()->sampleRate;
    emit combo->activated(combo->findText(QStringLiteral("96000")));
    choose(kKsv, true);

    EXPECT_EQ(shownWarnings(), std::vector<std::string>{});
    EXPECT_TRUE(device(kKsv)->isConnected());
    EXPECT_EQ(device(kKsv)->getSampleRate(), 96000u);
    EXPECT_EQ(offeredRates(), (std::vector<std::string>{"88200", "96000"}));
}

// A QD4 carries 24 audio channels out and 16 in with its 2 monitor inputs at 44.1 and 48 kHz, 16 and 8 with them at
// the double rates. It joins with the layout of the rate it joins at, whatever rate it ran at before: the one the
// Preferences chose before Disconnect all, or the one another program left it at before the application started;
// outputs the person left out before the double rate stay out.
struct QD4LayoutCase {
    const char* name;
    bool leftAtTheDoubleRate;  // another program set it to 88.2 kHz before the application started
    bool joinedAtTheDoubleRate;  // the Preferences chose 88.2 kHz and the QD4 joined, then Disconnect all
    bool lastOutputsLeftOut = false;  // before that the person left its last four outputs out, as its dialog does
};

class QD4LayoutOnStudio : public MenusOnStudioFixture, public testing::WithParamInterface<QD4LayoutCase> {
protected:
    static constexpr UInt64 kQD4 = 0x4C7E1500000A0D41ull;
    static constexpr const char* kLastFourOutputsLeftOut = "XXXXXXXXXXXXXXXXXXXX----";

    // The device's audio plugs that a link joins with the computer, by direction (false: its outputs).
    int audioLinksWithTheComputer(bool input) {
        int links = 0;
        std::vector<unsigned int> ids;
        device(kQD4)->getPlugIds(input, VelmorTarn::kPlugTypeAudio, ids);
        for (unsigned int id : ids) {
            std::vector<VelmorTarn::ITarnPlug*> peers;
            device(kQD4)->getPlug(input, VelmorTarn::kPlugTypeAudio, id)->getConnections(peers);
            links += static_cast<int>(std::count_if(peers.begin(), peers.end(), [&](VelmorTarn::ITarnPlug* peer) {
                return peer->getParentDevice() == m_container->streamingDriver();
            }));
        }
        return links;
    }
    std::size_t audioPlugs(bool input) {
        std::vector<unsigned int> ids;
        device(kQD4)->getPlugIds(input, VelmorTarn::kPlugTypeAudio, ids);
        return ids.size();
    }
};

TEST_P(QD4LayoutOnStudio, JoinsWithTheLayoutOfTheRateItJoinsAt) {
    startNetwork(fwsim::SimNetwork::fromScenarioFile(TARN_TRIAL_STUDIO_SCENARIO));
    if (GetParam().leftAtTheDoubleRate) {
        startApplication();
        attachDevicesMenu();
        device(kQD4)->setSampleRate(88200);
        endApplication();
    }
    startApplication();
    buildMainMenu();
    if (GetParam().lastOutputsLeftOut) device(kQD4)->setHALProperty("selOutputChanMask", kLastFourOutputsLeftOut);
    if (GetParam().joinedAtTheDoubleRate) {
        chooseRate(88200);
        choose(kQD4, true);
        ASSERT_EQ(audioLinksWithTheComputer(false), 16);
        m_mainMenu->connectionMenu()->disconnectAllAction()->trigger();
    }
    chooseRate(48000);

    choose(kQD4, true);

    EXPECT_EQ(shownWarnings(), std::vector<std::string>{});
    EXPECT_EQ(device(kQD4)->getSampleRate(), 48000u);
    const int outputs = GetParam().lastOutputsLeftOut ? 20 : 24;
    EXPECT_EQ(audioPlugs(false), static_cast<std::size_t>(outputs));
    EXPECT_EQ(audioPlugs(true), 18u);
    EXPECT_EQ(audioLinksWithTheComputer(false), outputs);
    EXPECT_EQ(audioLinksWithTheComputer(true), 18);
}

INSTANTIATE_TEST_SUITE_P(Rates, QD4LayoutOnStudio,
                         testing::Values(QD4LayoutCase{"FromPowerUp", false, false},
                                         QD4LayoutCase{"AfterAJoinAt88200", false, true},
                                         QD4LayoutCase{"LeftAt88200ByAnotherProgram", true, false},
                                         QD4LayoutCase{"OutputsLeftOutBeforeAJoinAt88200", false, true, true}),
                         [](const testing::TestParamInfo<QD4LayoutCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tarn_test
