// A person saves and loads again, through the File menu on the built-in studio, a configuration that carries MIDI
// alone: "Tarn Test Node A" selects no audio channel, so its join links only its MIDI and the computer's word clock,
// and the computer, without audio plugs, is saved with no sample rate. The load joins the device again, the
// computer's streams running at the network's rate. The same file without its word-clock link leaves the network
// without a master: the load is refused, and the window says so. Either way the application goes on.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "EventGuard.h"
#include "FileMenuOnStudio.h"
#include "FileText.h"
#include "ITarnBusManager.h"

namespace tarn_test {
namespace {

constexpr UInt64 kNodeA = 0x4C7E150000000001ull;

class MidiOnlyLoadOnStudio : public FileMenuOnStudio {
protected:
    void disconnectAll() { connectionMenu().disconnectAllAction()->trigger(); }
    bool nodeAConnected() {
        emit connectionMenu().devicesMenu()->aboutToShow();
        return item(kNodeA).deviceEntry()->isChecked();
    }
    // The rates the computer's kernel streams of one direction run at.
    std::set<UInt32> computerStreamRates(bool input) {
        std::set<UInt32> rates;
        for (const auto& [handle, stream] : net().streamDevice().isochStreams())
            if (stream.input == input) rates.insert(stream.sampleRate);
        return rates;
    }
    UInt32 networkRate() { return m_container->getSampleRate(); }
    // The file's links into the device's clock input, taken out: the join made the only word-clock link there is.
    std::string withoutClockLinks(const std::string& text) {
        std::vector<unsigned int> ids;
        device(kNodeA)->getPlugIds(true, VelmorTarn::kPlugTypeWordClock, ids);
        const std::string clockInput =
            device(kNodeA)->getPlug(true, VelmorTarn::kPlugTypeWordClock, ids.at(0))->getUniqueStreamEndpointId();
        std::string without = text;
        const std::string target = "destEndPointLocator=\"" + clockInput + "\"/>";
        for (std::size_t at = without.find(target); at != std::string::npos; at = without.find(target)) {
            const std::size_t start = without.rfind("<Patch ", at);
            without.erase(start, at + target.size() - start);
        }
        return without;
    }

    // Node A joined for its MIDI and clock, saved, and the network disconnected.
    std::string joinSaveAndDisconnect() {
        choose(kNodeA, true);
        EXPECT_EQ(warnings(), std::vector<std::string>{});
        const std::map<UInt32, int> links = computerLinks(kNodeA);
        EXPECT_EQ(links.count(VelmorTarn::kPlugTypeAudio), 0u);
        EXPECT_EQ(links.count(VelmorTarn::kPlugTypeWordClock), 1u);
        const std::string path = home() + "/Tarn/midi.tnc";
        chooseFile(kSaveConfiguration, path);
        EXPECT_EQ(warnings(), std::vector<std::string>{});
        disconnectAll();
        EXPECT_FALSE(nodeAConnected());
        return path;
    }
};

TEST_F(MidiOnlyLoadOnStudio, JoinsTheDeviceAgainAtTheNetworksRate) {
    const std::string path = joinSaveAndDisconnect();
    // The computer has no audio plug: the file gives it no rate.
    ASSERT_NE(fileText(path).find("profileSampleRate=\"\""), std::string::npos);
    int loaded = 0;
    QObject::connect(m_mainMenu.get(), &MainMenu::loadedConfiguration, [&loaded] { ++loaded; });

    chooseFile(kLoadConfiguration, path);

    EXPECT_EQ(warnings(), std::vector<std::string>{});
    EXPECT_EQ(loaded, 1);
    EXPECT_NO_THROW(rethrowEscapedFailure());
    EXPECT_TRUE(nodeAConnected());
    EXPECT_EQ(computerLinks(kNodeA).count(VelmorTarn::kPlugTypeWordClock), 1u);
    EXPECT_EQ(m_container->busManagers().front()->getClockMaster(), computer());
    // The computer sends, its clock included, at the network's rate.
    EXPECT_EQ(computerStreamRates(false), std::set<UInt32>{networkRate()});
    EXPECT_EQ(computerStreamRates(true).count(0), 0u);
}

TEST_F(MidiOnlyLoadOnStudio, WithoutItsWordClockLinkIsRefusedForWantOfAMasterAndTheApplicationGoesOn) {
    const std::string saved = joinSaveAndDisconnect();
    const std::string path = home() + "/Tarn/midi-no-clock.tnc";
    const std::string text = withoutClockLinks(fileText(saved));
    ASSERT_NE(text, fileText(saved));
    std::ofstream(path, std::ios::binary) << text;

    chooseFile(kLoadConfiguration, path);

    EXPECT_EQ(warnings(), std::vector<std::string>{"Load configuration failed: Failed to load the configuration from "
                                                   "file path:\n" +
                                                   path +
                                                   "\nNo device of the studio is its word-clock master, or an answer "
                                                   "was larger than the room made for it."});
    EXPECT_NO_THROW(rethrowEscapedFailure());
    // A failed load leaves the network disconnected; the application still joins the device.
    EXPECT_FALSE(nodeAConnected());
    closeShownWarnings();
    choose(kNodeA, true);
    EXPECT_EQ(warnings(), std::vector<std::string>{});
    EXPECT_TRUE(nodeAConnected());
}

}  // namespace
}  // namespace tarn_test
