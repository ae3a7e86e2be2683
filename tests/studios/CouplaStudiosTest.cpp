// The menu application on generated studios, patched first as their scenario says: its start (the bus container,
// the slow-device check and the restore of the last configuration) changes no device's rate and warns of a slow
// device exactly when one slows others, naming it; then each device, chosen in its Devices menu, joins the computer
// or is refused in a window that names it and the cause, and the devices joined before keep their links and the
// bus what it held. Every alert names its cause.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AlertJournal.h"
#include "ITarnPlug.h"
#include "MenusOnStudioFixture.h"
#include "S200WarningChecker.h"
#include "ScenarioPatch.h"
#include "SeedStudio.h"
#include "SlowDevices.h"
#include "SimulatedDeviceRates.h"

namespace tarn_test::studios {
namespace {

class CouplaOnGeneratedStudio : public MenusOnStudioFixture, public testing::WithParamInterface<StudioCase> {
protected:
    CouplaOnGeneratedStudio() : m_seed(GetParam(), home()) {}
    ~CouplaOnGeneratedStudio() override { m_speedCheck.reset(); }
    void TearDown() override { m_seed.reportIfFailed(); }

    const GeneratedStudio& studio() const { return m_seed.studio(); }

    // The application's start on the studio as another program left it: the bus container, the slow-device
    // check, the main menu, and its restore of the last configuration (due at once rather than in a second).
    void startApplication() {
        startNetwork(fwsim::SimNetwork::fromScenarioFile(m_seed.file()));
        patchAsFarAsItGoes(m_plugInManager, m_seed.file());
        m_before = ratesOnTheDevices(net());
        std::filesystem::create_directories(home() + "/Tarn");
        m_service = VelmorTarn::createtCMS();
        m_container = std::make_unique<CTarnBusContainer>(m_service);
        m_speedCheck = std::make_unique<S200WarningChecker>(m_container.get(), m_service);
        buildMainMenu();
        m_mainMenu->restoreTimer()->setInterval(0);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // The device's links with the computer, both ways, by plug type.
    std::map<UInt32, int> computerLinks(VelmorTarn::ITarnDevice* device) {
        std::map<UInt32, int> links;
        std::vector<VelmorTarn::ITarnPlug*> plugs;
        device->getPlugs(plugs);
        for (VelmorTarn::ITarnPlug* plug : plugs) {
            std::vector<VelmorTarn::ITarnPlug*> peers;
            plug->getConnections(peers);
            for (VelmorTarn::ITarnPlug* peer : peers)
                if (peer->getParentDevice() == m_container->streamingDriver()) ++links[plug->getPlugType()];
        }
        return links;
    }
    struct BusResources {
        std::set<int> takenChannels;
        UInt32 bandwidth = 0;
        bool operator==(const BusResources&) const = default;
    };
    BusResources resources() {
        BusResources held;
        for (UInt8 channel = 0; channel < fwsim::IsochResourceManager::kChannelCount; ++channel)
            if (!net().irm().channelFree(channel)) held.takenChannels.insert(channel);
        held.bandwidth = net().irm().bandwidthAvailable();
        return held;
    }
    // Each device's rate as the network runs it: unchanged, or the network's where it joined the computer. The
    // devices changed are said once; what is checked next starts from the rates now.
    void expectNoRateChangedThatNobodyAskedFor(const std::set<UInt64>& joined, UInt32 networkRate,
                                               const std::string& when) {
        const std::map<UInt64, UInt32> now = ratesOnTheDevices(net());
        std::string changed;
        for (const auto& [guid, rate] : now) {
            const StudioDevice* device = studio().device(guid);
            if (device == nullptr || !device->plugIn() || m_before.count(guid) == 0) continue;
            if (rate == m_before.at(guid) || (joined.count(guid) != 0 && rate == networkRate)) continue;
            changed += "\n  " + device->shownName() + " from " + std::to_string(m_before.at(guid)) + " to " +
                       std::to_string(rate);
        }
        if (!changed.empty()) ADD_FAILURE() << when << ", rates changed that nobody asked for:" << changed;
        m_before = now;
    }

    // Whether a text names the device so that it tells it from the others: by the name it shows, or by its model
    // where no other device of the studio has that model.
    bool names(const std::string& text, const StudioDevice& device) const {
        if (text.find(device.shownName()) != std::string::npos) return true;
        const std::vector<const StudioDevice*> all = studio().devices();
        const auto sameModel = std::count_if(all.begin(), all.end(), [&](const StudioDevice* other) {
            return other->modelName == device.modelName;
        });
        return sameModel == 1 && text.find(device.modelName) != std::string::npos;
    }

    SeedStudio m_seed;
    AlertJournalScope m_journal{home() + "/alerts.log"};
    std::map<UInt64, UInt32> m_before;
    std::unique_ptr<S200WarningChecker> m_speedCheck;
};

TEST_P(CouplaOnGeneratedStudio, StartsKeepingEveryRateAndEachDeviceJoinsOrIsRefusedWithItsCause) {
    startApplication();
    const UInt32 networkRate = m_container->getSampleRate();
    expectNoRateChangedThatNobodyAskedFor({}, networkRate, "after the start");

    // The slow-device warning: exactly when a device the enabler sees is reached more slowly than it links. The
    // devices it names after its text (a line of names joined by commas) each slow one of those, or where it cannot
    // be sure which device does, are one of those slowed.
    const SlowDevices slow = slowDevicesTheEnablerSees(studio());
    const std::vector<std::string> atStart = shownWarnings();
    if (slow.slowed.empty()) {
        EXPECT_EQ(atStart, std::vector<std::string>{});
    } else {
        ASSERT_EQ(atStart.size(), 1u) << testing::PrintToString(atStart);
        const std::string& warning = atStart.front();
        const std::size_t lastLine = warning.rfind('\n');
        const std::string named = warning.substr(lastLine + 1);
        if (lastLine != std::string::npos && named.rfind("For best results", 0) != 0 &&
            named.find("end of the chain.") == std::string::npos) {
            std::istringstream list(named);
            for (std::string name; std::getline(list, name, ',');) {
                name.erase(0, name.find_first_not_of(' '));
                const auto means = [&](const std::vector<const StudioDevice*>& devices) {
                    return std::any_of(devices.begin(), devices.end(),
                                       [&](const StudioDevice* d) { return names(name, *d); });
                };
                EXPECT_TRUE(means(slow.culprits) || means(slow.slowed))
                    << "the slow-device warning names \"" << name << "\", which neither slows nor is slowed: "
                    << warning;
            }
        }
    }
    closeShownWarnings();

    // Each device of the menu, one after the other.
    std::set<UInt64> joined;
    for (const StudioDevice* candidate : studio().devices()) {
        if (connectionMenu().items().count(candidate->guid) == 0) continue;
        VelmorTarn::ITarnDevice* joining = device(candidate->guid);
        if (joining == nullptr || joining->isConnected()) continue;
        SCOPED_TRACE("joining " + candidate->shownName());
        std::map<UInt64, std::map<UInt32, int>> links;
        for (UInt64 guid : joined) links[guid] = computerLinks(device(guid));
        const BusResources held = resources();

        choose(candidate->guid, true);
        const std::vector<std::string> said = shownWarnings();
        if (joining->isConnected()) {
            EXPECT_EQ(said, std::vector<std::string>{});
            joined.insert(candidate->guid);
        } else {
            ASSERT_EQ(said.size(), 1u) << "a refusal is said once: " << testing::PrintToString(said);
            EXPECT_TRUE(names(said.front(), *candidate)) << "the refusal does not name the device: " << said.front();
            EXPECT_EQ(computerLinks(joining), (std::map<UInt32, int>{}));
            const BusResources after = resources();
            EXPECT_TRUE(after == held) << "the refused attempt changed what the bus holds: channels "
                                       << testing::PrintToString(held.takenChannels) << " and " << held.bandwidth
                                       << " units free before, " << testing::PrintToString(after.takenChannels)
                                       << " and " << after.bandwidth << " after";
        }
        for (const auto& [guid, before] : links) {
            EXPECT_TRUE(device(guid)->isConnected()) << std::hex << guid;
            EXPECT_EQ(computerLinks(device(guid)), before) << std::hex << guid;
        }
        closeShownWarnings();
        expectNoRateChangedThatNobodyAskedFor(joined, networkRate, "after joining " + candidate->shownName());
    }

    expectEveryAlertNamesACause(m_journal.file());
}

TARN_STUDIO_CASES(CouplaOnGeneratedStudio);

}  // namespace
}  // namespace tarn_test::studios
