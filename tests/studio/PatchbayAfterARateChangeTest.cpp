// The patchbay started after another program changed the network's rate and went, on the simulator daemon's
// built-in studio under a private Xvfb, with only the X server's XTEST mouse and keys: before the patchbay starts,
// a program of its own (tarn-apply-preset) loads the connection manager's 96 kHz preset and gives the network up,
// as the manager does to launch the patchbay. The document the patchbay then shows has every device at the rate it
// runs at, the test nodes at 96 kHz as the preset set them, and the computer at the network's rate (Ctrl+S writes
// what the boxes show); Reload from the Network menu on that unchanged network leaves the document unchanged (its
// title unmarked). Screenshots of each step stay in person-run/PatchbayAfterARateChange.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "PatchbaySteps.h"
#include "RoutaCommandRecords.h"

using namespace studiotest;

namespace {

constexpr const char* kPreset96 = "/Library/Application Support/Tarn/Manager/Presets/Studio 96000.tnx";
// The built-in studio's two test nodes.
const std::vector<std::string> kTestNodes = {"4c7e150000000001", "4c7e150000000002"};

class PatchbayAfterARateChange : public PatchbaySteps<PatchbayAfterARateChange> {
public:
    static std::string scenario() { return {}; }
    static constexpr std::size_t kFewestDevices = 8;
    static std::vector<std::string> programBefore() { return {TARN_APPLY_PRESET_PROGRAM, kPreset96}; }

protected:
    std::string saved() { return person().home() + "/after-96k.tnc"; }

    static inline bool s_saved = false;
};

// Saved as the patchbay read it: the test nodes at 96 kHz, every other device at the rate the enabler read back from
// it (the hand-off file), and the computer at 96 kHz, the rate the network runs at.
TEST_F(PatchbayAfterARateChange, ShowsEveryDeviceAtItsRateAndTheComputerAtTheNetworks) {
    ASSERT_TRUE(person().save(saved())) << "Ctrl+S wrote no document:\n" << person().windowList();
    shot("saved");
    const Configuration document = Configuration::of(saved());
    const Configuration network = Configuration::of(person().handOff());
    ASSERT_EQ(person().devicesOf(document), person().m_studio);
    for (const std::string& node : kTestNodes) {
        ASSERT_EQ(document.rates.count(node), 1u) << node << " is not in the document";
        EXPECT_EQ(document.rates.at(node), "96000") << "test node " << node;
    }
    EXPECT_EQ(document.rates.at("0"), "96000") << "the computer";
    for (const std::string& device : person().m_studio) {
        if (network.rates.count(device) == 0 || network.rates.at(device).empty()) continue;
        EXPECT_EQ(document.rates.at(device), network.rates.at(device)) << device;
    }
    s_saved = true;
}

// Reload reads the network back as the document has it: the title stays unmarked, nothing is told.
TEST_F(PatchbayAfterARateChange, ReloadLeavesTheUnchangedDocumentUnchanged) {
    NEEDS(s_saved, "ShowsEveryDeviceAtItsRateAndTheComputerAtTheNetworks");
    const std::string title = person().mainWindow().title;
    ASSERT_EQ(title, "after-96k.tnc");
    const std::size_t before = person().writesSoFar();
    ASSERT_TRUE(person().chooseMenuItem(cmd_RoutaReload)) << person().windowList();
    // The network read back: the enabler's read-back written anew, with the studio's devices.
    ASSERT_TRUE(person().writtenSays(
        person().readBack(), before,
        [&](const Configuration& c) { return person().devicesOf(c) == person().m_studio; }, kApplyMs))
        << "Reload read nothing back";
    ASSERT_TRUE(person().settle("Reload"));
    shot("reloaded");
    EXPECT_EQ(person().mainWindow().title, title) << "Reload marked the unchanged document changed";
    EXPECT_EQ(person().toldByRouta(m_since), std::vector<std::string>{});
}

}  // namespace
