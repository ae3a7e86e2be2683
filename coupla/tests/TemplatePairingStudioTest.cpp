// A template loaded through File > Load Template... gives each of its places to the device it was saved from, on a
// studio of two test devices of one model id told apart by their model names ("Metronome"; "Old Sampler", an S100
// node at the end of the chain) and two KSVs told apart by their nicknames ("Drum Room"; "Synth Rack", in its
// MIDI-interface layout), the first of each pair first on the bus. A template, as the patchbay saves one, holds no
// GUIDs: only its devices' names tell its places apart. The Metronome's MIDI goes to the Synth Rack, the QD4 is
// joined to the computer; the template takes from the bus what the configuration it was made from takes, and
// leaves the Old Sampler and the Drum Room as they are. Where the Old Sampler is not on the network, the load is
// refused naming it, not the Metronome.
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <QAction>
#include <QMenu>

#include "Answerer.h"
#include "CouplaProperties.h"
#include "FileText.h"
#include "ITarnPlug.h"
#include "MenusOnStudioFixture.h"
#include "fwsim/bus/Irm.h"

namespace tarn_test {
namespace {

constexpr UInt64 kDrumRoom = 0x4C7E15F000A71001ull;
constexpr UInt64 kSynthRack = 0x4C7E15F000A71002ull;
constexpr UInt64 kQD4 = 0x4C7E1500000DA711ull;
constexpr UInt64 kMetronome = 0x4C7E150000A71101ull;
constexpr UInt64 kOldSampler = 0x4C7E150000A71102ull;

// The File menu's commands.
constexpr int kLoadConfiguration = 0;
constexpr int kSaveConfiguration = 1;
constexpr int kLoadTemplate = 3;

// The studio, with or without its S100 node at the end of the chain.
std::string studio(bool withOldSampler) {
    std::string nodes =
        R"({ "model": "ksv", "guid": "0x4C7E15F000A71001", "speed": 400, "params": { "nickname": "Drum Room" } },
           { "model": "ksv", "guid": "0x4C7E15F000A71002", "speed": 400,
             "params": { "nickname": "Synth Rack", "plugLayouts": 1 } },
           { "model": "hb7", "guid": "0x4C7E1500000DA711", "speed": 400, "params": { "profile": "qd4" } },
           { "model": "testnode", "guid": "0x4C7E150000A71101", "speed": 400,
             "params": { "modelName": "Metronome" } })";
    if (withOldSampler) {
        nodes += R"(, { "model": "testnode", "guid": "0x4C7E150000A71102", "speed": 100,
                       "params": { "modelName": "Old Sampler" } })";
    }
    return R"({ "name": "Two pairs", "controllers": [ { "computer": { "guid": "0x000A2700000A7000", "speed": 400 },
               "nodes": [ )" + nodes + " ] } ] }";
}

class TemplatePairing : public MenusOnStudioFixture {
protected:
    TemplatePairing() {
        platform::answerer::reset();
        CouplaProperties::c_bFileOperationsEnabled = true;
    }
    ~TemplatePairing() override {
        endApplication();
        platform::answerer::reset();
        CouplaProperties::c_bFileOperationsEnabled = false;
    }

    void start(bool withOldSampler) {
        startStudio(fwsim::SimNetwork::fromScenarioText(studio(withOldSampler)));
        buildMainMenu();
    }
    void fileCommand(int command, const std::string& path) {
        platform::answerer::queue(platform::Answer::file(path));
        m_mainMenu->fileMenu()->actions().at(command)->trigger();
    }
    void disconnectAll() { m_mainMenu->connectionMenu()->disconnectAllAction()->trigger(); }

    static VelmorTarn::ITarnPlug* firstMIDIPlug(VelmorTarn::ITarnDevice* device, bool input) {
        std::vector<unsigned int> ids;
        device->getPlugIds(input, VelmorTarn::kPlugTypeMIDI, ids);
        return ids.empty() ? nullptr : device->getPlug(input, VelmorTarn::kPlugTypeMIDI, ids.front());
    }
    // The devices the Metronome's first MIDI output feeds, by GUID.
    std::vector<UInt64> fedByTheMetronome() {
        std::vector<VelmorTarn::ITarnPlug*> peers;
        firstMIDIPlug(device(kMetronome), false)->getConnections(peers);
        std::vector<UInt64> guids;
        for (VelmorTarn::ITarnPlug* peer : peers) guids.push_back(peer->getParentDevice()->getGUID());
        return guids;
    }
    std::vector<UInt64> connectedDevices() {
        std::vector<UInt64> connected;
        for (UInt64 guid : {kDrumRoom, kSynthRack, kQD4, kMetronome, kOldSampler}) {
            if (connectionMenu().items().count(guid) != 0 && device(guid)->isConnected()) connected.push_back(guid);
        }
        return connected;
    }
    // What the isochronous resource manager has left: bandwidth units and the two channel words.
    std::vector<UInt32> resourcesLeft() {
        return {net().irm().bandwidthAvailable(), net().irm().channelsAvailableHi(), net().irm().channelsAvailableLo()};
    }

    // The QD4 joined to the computer and the Metronome's MIDI drawn to the Synth Rack, saved as a configuration and,
    // without its GUIDs, as a template; then everything disconnected.
    void saveConfigurationAndTemplate() {
        choose(kQD4, true);
        firstMIDIPlug(device(kMetronome), false)->connect(firstMIDIPlug(device(kSynthRack), true), false);
        ASSERT_EQ(fedByTheMetronome(), std::vector<UInt64>{kSynthRack});
        fileCommand(kSaveConfiguration, configuration);
        std::ofstream(templateFile) << std::regex_replace(fileText(configuration), std::regex("GUID=\"[0-9a-f]+\""),
                                                          "GUID=\"ffffffffffffff\"");
        disconnectAll();
        ASSERT_EQ(connectedDevices(), std::vector<UInt64>{});
    }

    const std::string configuration = home() + "/Tarn/two-pairs.tnc";
    const std::string templateFile = home() + "/Tarn/two-pairs.tnx";
};

TEST_F(TemplatePairing, EachPlaceGoesToTheDeviceItWasSavedFromAndTheBusHoldsWhatTheConfigurationHolds) {
    start(true);
    ASSERT_NO_FATAL_FAILURE(saveConfigurationAndTemplate());
    fileCommand(kLoadConfiguration, configuration);
    ASSERT_EQ(shownWarnings(), std::vector<std::string>{});
    const std::vector<UInt32> heldByTheConfiguration = resourcesLeft();
    disconnectAll();

    fileCommand(kLoadTemplate, templateFile);

    EXPECT_EQ(shownWarnings(), std::vector<std::string>{});
    EXPECT_EQ(fedByTheMetronome(), std::vector<UInt64>{kSynthRack});
    EXPECT_EQ(connectedDevices(), (std::vector<UInt64>{kSynthRack, kQD4, kMetronome}));
    EXPECT_EQ(resourcesLeft(), heldByTheConfiguration);
}

TEST_F(TemplatePairing, WithoutTheOldSamplerTheRefusalNamesItByTheTemplatesNamesAlone) {
    start(true);
    ASSERT_NO_FATAL_FAILURE(saveConfigurationAndTemplate());
    endApplication();
    start(false);

    fileCommand(kLoadTemplate, templateFile);

    EXPECT_EQ(shownWarnings(),
              std::vector<std::string>{"Load configuration failed: Failed to load the configuration from file path:\n" +
                                       templateFile +
                                       "\nDevices in template or saved state not available whilst restoring.\n"
                                       "Not on the network: Old Sampler."});
    EXPECT_EQ(connectedDevices(), std::vector<UInt64>{});
}

}  // namespace
}  // namespace tarn_test
