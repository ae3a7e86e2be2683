// File > Load configuration when the FireWire network stops answering (its daemon stopped and given up), on a studio
// of two KSVs, an RJ6 and a VTR08: the Stage KSV and the VTR08 joined, the file joining the Stage and the RJ6. The
// window says that the network has not answered, blames no device, says how far the load or its put-back had got and
// names the devices that may still be sending; it never says that the network holds no connections while a device
// sends. What the devices send is read off the simulated bus, which goes on as the devices were last told.
#include <string>
#include <vector>

#include <QCoreApplication>

#include "CouplaProperties.h"
#include "MenusOnStudioFixture.h"
#include "SilentNetwork.h"
#include "fwsim/bus/Faults.h"

namespace tarn_test {
namespace {

constexpr UInt64 kStage = 0x4C7E15F0000E0001ull;
constexpr UInt64 kRj6 = 0x4C7E1500000E0E01ull;
constexpr UInt64 kVtr08 = 0x7A300800000E0001ull;
constexpr UInt64 kBooth = 0x4C7E15F0000E0002ull;

const char kSilent[] = "The simulated FireWire network has not answered.";

class SilentLoadOnStudio : public MenusOnStudioFixture {
protected:
    void SetUp() override {
        startStudio(fwsim::SimNetwork::fromScenarioText(R"({ "controllers": [ {
            "computer": { "guid": "0x000A2700000E0000", "speed": 400 },
            "nodes": [ { "model": "ksv", "guid": "0x4C7E15F0000E0001", "params": { "nickname": "Stage" } },
                       { "model": "hb7", "guid": "0x4C7E1500000E0E01", "params": { "profile": "rj6" } },
                       { "model": "vtr08", "guid": "0x7A300800000E0001" },
                       { "model": "ksv", "guid": "0x4C7E15F0000E0002", "params": { "nickname": "Booth" } } ] } ] })"));
        buildMainMenu();
        choose(kStage, true);
        choose(kRj6, true);
        ASSERT_TRUE(m_container->saveConfiguration(QString::fromStdString(path())));
        choose(kRj6, false);
        choose(kVtr08, true);
        ASSERT_EQ(shownWarnings(), std::vector<std::string>{});
    }
    std::string path() const { return home() + "/Tarn/studio.tnc"; }
    bool sends(UInt64 guid) {
        for (fwsim::Node* node : net().bus().nodes())
            if (node->guid() == guid && node->model() != nullptr) return !node->model()->transmitting().empty();
        return false;
    }
    // The network falls silent at the first transaction once `when` holds.
    void fallsSilentOnce(std::function<bool()> when) {
        net().faults().add(fwsim::FaultRule::timeout().onlyWhile([this, when = std::move(when)] {
            if (!when()) return false;
            fallSilent(net());
            return true;
        }));
    }
    std::string loadsAndSays() {
        EXPECT_FALSE(m_mainMenu->doLoad(QString::fromStdString(path()), false));
        pump();
        const std::vector<std::string> windows = shownWarnings();
        EXPECT_EQ(windows.size(), 1u);
        return windows.empty() ? std::string() : windows.front();
    }
    // Every device that sends on the bus is named in the window as one that may still be sending.
    void expectEverySenderNamed(const std::string& said) {
        for (const auto& [guid, name] : {std::pair{kStage, "KSV Device \"Stage\" (GUID 4c7e15f0000e0001)"},
                                        std::pair{kRj6, "RJ6 (GUID 4c7e1500000e0e01)"},
                                        std::pair{kVtr08, "VTR08 (GUID 7a300800000e0001)"},
                                        std::pair{kBooth, "KSV Device \"Booth\" (GUID 4c7e15f0000e0002)"}}) {
            if (!sends(guid)) continue;
            const std::size_t line = said.find("\nMay still be sending: ");
            ASSERT_NE(line, std::string::npos) << said;
            EXPECT_NE(said.find(name, line), std::string::npos) << name << " sends, unnamed:\n" << said;
        }
    }
    static std::string loadFailed(const std::string& path) {
        return "Load configuration failed: Failed to load the configuration from file path:\n" + path + "\n" + kSilent +
               "\n";
    }
};

TEST_F(SilentLoadOnStudio, ANetworkSilentBeforeTheLoadIsSaidAndNothingIsChanged) {
    fallSilent(net());
    EXPECT_EQ(loadsAndSays(), loadFailed(path()) + "Nothing on the network was changed.");
    EXPECT_TRUE(sends(kStage));
    EXPECT_TRUE(sends(kVtr08));
}

// The network falls silent after the application has started and before its start-up restore of the last
// configuration (the Stage and the VTR08 joined): the restore changes nothing, and the window says so.
TEST_F(SilentLoadOnStudio, ANetworkSilentBeforeTheStartUpRestoreIsSaidAndNothingIsChanged) {
    endApplication();  // keeping the Stage and the VTR08 joined as the last configuration
    startApplication();
    CouplaProperties::c_bPersistenceEnabled = true;
    buildMainMenu();
    const bool stageSent = sends(kStage);
    const bool vtr08Sent = sends(kVtr08);
    fallSilent(net());
    m_mainMenu->restoreTimer()->setInterval(0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    CouplaProperties::c_bPersistenceEnabled = false;

    EXPECT_EQ(shownWarnings(), std::vector<std::string>{"Restoring last known state failed: " + std::string(kSilent) +
                                                        "\nNothing on the network was changed."});
    EXPECT_EQ(sends(kStage), stageSent);
    EXPECT_EQ(sends(kVtr08), vtr08Sent);
}

// Silent once the load has the RJ6 sending: the RJ6 goes on sending, and the window names it.
TEST_F(SilentLoadOnStudio, ANetworkSilentDuringTheLoadIsSaidWithWhatMayStillSend) {
    fallsSilentOnce([this] { return sends(kRj6); });
    const std::string said = loadsAndSays();

    ASSERT_TRUE(sends(kRj6));
    EXPECT_EQ(said.substr(0, loadFailed(path()).size()), loadFailed(path())) << said;
    EXPECT_NE(said.find("\nThe load had disconnected the network, or begun to, when the simulated FireWire network "
                        "stopped answering.\n"),
              std::string::npos)
        << said;
    expectEverySenderNamed(said);
    EXPECT_EQ(said.find("Unabled"), std::string::npos) << said;
    EXPECT_EQ(said.find("holds no connections"), std::string::npos) << said;
}

// The load fails (the VTR08 leaves once the Stage is stopped) and the network falls silent once the put-back has the
// Stage sending again.
TEST_F(SilentLoadOnStudio, ANetworkSilentDuringThePutBackIsSaidWithWhatMayStillSend) {
    bool left = false;
    net().faults().add(fwsim::FaultRule::leave().onNode(kVtr08).onlyWhile([this, &left] {
        if (sends(kStage)) return false;
        left = true;
        return true;
    }));
    fallsSilentOnce([this, &left] { return left && sends(kStage); });
    const std::string said = loadsAndSays();
    net().faults().clear();

    ASSERT_TRUE(sends(kStage));
    EXPECT_EQ(said.substr(0, loadFailed(path()).size()), loadFailed(path())) << said;
    EXPECT_NE(said.find("\nThe network was disconnected for the load, and putting it back had begun, when the "
                        "simulated FireWire network stopped answering.\n"),
              std::string::npos)
        << said;
    expectEverySenderNamed(said);
    EXPECT_EQ(said.find("holds no connections"), std::string::npos) << said;
}

}  // namespace
}  // namespace tarn_test
