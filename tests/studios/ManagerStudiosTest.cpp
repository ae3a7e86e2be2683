// The connection manager on generated studios, patched first as their scenario says (the devices keep what another
// program left them): its first load connects the studio and names the devices the preset leaves out, says that no
// preset fits, or where the bus has no room for the preset's streams says so naming the device that found none, and
// names the devices on another interface, which it does not manage; a change to each rate is made (every device the
// preset holds then runs at it, those the note leaves out keep theirs), or refused only where no preset at the rate
// connects the computer to a device that can run at it, or fails only where the bus has no room for the preset's
// streams at the rate, naming the device the judge says found none; the studio stays connected; every alert names
// its cause; the hand-off file clocks the computer where it carries audio and gives each device the rate its own
// registers say it runs at (a device a change leaves out too).
// The real core and bus container on virtual time; nothing is launched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "AlertJournal.h"
#include "BandwidthJudge.h"
#include "CTarnCMBusContainer.h"
#include "CTarnCMDocCtrl.h"
#include "ConfigurationFile.h"
#include "ConfigurationRequest.h"
#include "ETarnException.h"
#include "FileNames.h"
#include "FileText.h"
#include "BidiIsolation.h"
#include "HostPath.h"
#include "LocalizedText.h"
#include "ManagerOnStudioFixture.h"
#include "NSStatusBar.h"
#include "NamedDevices.h"
#include "ScenarioPatch.h"
#include "SeedStudio.h"
#include "SimulatedDeviceNames.h"
#include "SimulatedDeviceRates.h"
#include "ToldRates.h"

namespace tarn_test::studios {
namespace {

// The rates of the sample-rate window's popup, in its order.
constexpr UInt32 kPopupRates[] = {44100, 48000, 88200, 96000};
// The refusal of a rate no preset fits: it says no more than that no preset at the rate connects the computer to a
// device of the network that can run at it (a preset's place for a device that runs at other rates only does not
// count, nor one for a device it does not connect to the computer).
constexpr const char* kNoPresetRefusal = "The sample rate cannot be changed: no preset at that rate connects the "
                                         "computer to a device on the network that can run at it. Nothing was "
                                         "changed.";

class ManagerOnGeneratedStudio : public ManagerOnStudioFixture, public testing::WithParamInterface<StudioCase> {
protected:
    ManagerOnGeneratedStudio() : m_seed(GetParam(), home()) {}
    void TearDown() override { m_seed.reportIfFailed(); }

    const GeneratedStudio& studio() const { return m_seed.studio(); }
    std::vector<const StudioDevice*> patchable() const { return studio().devicesOnBus(0, true); }

    // The devices a list in a text names, each one device of the first bus: none named twice, none unknown.
    std::set<std::uint64_t> devicesNamed(const std::string& list) const {
        std::set<std::uint64_t> guids;
        for (const NamedDevice& named : namedDevices(list, patchable())) {
            EXPECT_EQ(named.candidates.size(), 1u) << "\"" << named.name << "\" does not name one device of the "
                                                   << "studio: " << list;
            if (named.candidates.size() == 1) {
                EXPECT_TRUE(guids.insert(named.candidates[0]->guid).second) << named.name << " named twice: " << list;
            }
        }
        EXPECT_FALSE(guids.empty()) << "no device named in: " << list;
        return guids;
    }
    // The devices a rate note leaves out, each sentence's list.
    std::set<std::uint64_t> leftOutBy(const std::string& note) const {
        static const std::regex kLeftOut(R"(At [0-9.]+ kHz ([\s\S]+?) (?:is|are) left out: )");
        std::set<std::uint64_t> guids;
        for (auto it = std::sregex_iterator(note.begin(), note.end(), kLeftOut); it != std::sregex_iterator(); ++it)
            guids.merge(devicesNamed(it->str(1)));
        return guids;
    }
    // The devices on the other interface, which the manager does not manage.
    std::vector<const StudioDevice*> elsewhere() const {
        std::vector<const StudioDevice*> others;
        for (const StudioDevice* device : studio().devices())
            if (studio().busOf(*device) != 0) others.push_back(device);
        return others;
    }
    // The devices of the first bus a plug-in drives that send now, as the simulated bus shows their transmissions.
    std::set<std::uint64_t> sendingNow() {
        std::set<std::uint64_t> sending;
        for (const StudioDevice* device : patchable()) {
            for (fwsim::Node* node : net().bus().nodes()) {
                if (node->guid() == device->guid && node->model() != nullptr && !node->model()->transmitting().empty())
                    sending.insert(device->guid);
            }
        }
        return sending;
    }
    // A failed load's last line naming the devices whose streams other programs had left running the load stopped,
    // taken off the message: there exactly when such a device sent before the manager started and sends no more,
    // naming each of those and no other.
    void takeTheOthersStopped(std::string& message, const std::set<std::uint64_t>& sentBefore) {
        const std::string sentence = localizedString("String.PutBack.Others");
        const std::size_t slot = sentence.find("%s");
        ASSERT_NE(slot, std::string::npos);
        const std::string head = "\n" + sentence.substr(0, slot);
        const std::string tail = sentence.substr(slot + 2);
        std::set<std::uint64_t> stopped;
        const std::set<std::uint64_t> now = sendingNow();
        std::set_difference(sentBefore.begin(), sentBefore.end(), now.begin(), now.end(),
                            std::inserter(stopped, stopped.end()));
        const std::size_t at = message.rfind(head);
        const bool said = at != std::string::npos && message.ends_with(tail);
        EXPECT_EQ(said, !stopped.empty()) << message;
        if (!said) return;
        EXPECT_EQ(devicesNamed(message.substr(at + head.size(), message.size() - tail.size() - at - head.size())),
                  stopped)
            << message;
        message.erase(at);
    }
    // A notice's line naming the devices on the other interface, taken off the message: there exactly when the
    // studio has such devices, naming each once as the manager names a device it does not manage (its ROM's model,
    // or "device", and its GUID where another reads the same; no nickname, which only a plug-in reads).
    void takeTheOtherInterface(std::string& message) const {
        static const std::regex kSentence(
            R"((?:^|\n)(?:Devices on another FireWire interface are not managed|The device on another FireWire )"
            R"(interface is not managed): ([\s\S]+)\.$)");
        const std::vector<const StudioDevice*> others = elsewhere();
        std::smatch sentence;
        // As a person reads it: the marks that isolate each name show nothing.
        message = platform::WithoutIsolation(message);
        const bool said = std::regex_search(message, sentence, kSentence);
        EXPECT_EQ(said, !others.empty()) << message;
        if (!said) return;
        const std::string list = sentence.str(1);
        std::set<std::uint64_t> named;
        for (const NamedDevice& device : namedDevices(list, others, Naming::ModelAlone)) {
            EXPECT_EQ(device.candidates.size(), 1u) << "\"" << device.name << "\" names no one device: " << list;
            if (device.candidates.size() == 1) {
                EXPECT_TRUE(named.insert(device.candidates[0]->guid).second) << "named twice: " << list;
            }
        }
        EXPECT_EQ(named.size(), others.size()) << list;
        message.erase(static_cast<std::size_t>(sentence.position(0)), static_cast<std::size_t>(sentence.length(0)));
    }
    std::string alertText() const {
        NSPanel* panel = controller.alertPanel();
        return panel == nullptr ? "(none)" : panel->headline() + " / " + panel->message();
    }
    void expectConnected(const char* when) {
        EXPECT_TRUE(controller.core()->m_busContainer != nullptr && controller.core()->m_busContainer->isConnected())
            << when;
        EXPECT_FALSE(handedOffConnections().empty()) << when << ": the hand-off file holds no connection";
        EXPECT_EQ(controller.statusItem()->image(), controller.connectedImage()) << when;
        // The computer carries its audio at the clock of the devices: the hand-off is a network the patchbay
        // applies, which refuses a device carrying audio without its word clock.
        const std::string handOff = fileText(home() + "/Tarn/cmsave.tnc");
        const ConfigurationFile file = readConfigurationFile(handOff);
        for (const FileDevice& device : file.firstBus()) {
            if (device.computer && device.carriesAudio()) {
                EXPECT_TRUE(device.hasWordClock()) << when << ": the computer carries audio without a word clock";
            }
        }
        // The hand-off file says each device runs at the rate its own registers say.
        const std::map<UInt64, UInt32> onTheDevices = tarn_test::ratesOnTheDevices(net());
        for (const FileDevice& device : file.firstBus()) {
            const auto found = onTheDevices.find(device.guid);
            if (device.computer || found == onTheDevices.end()) continue;
            EXPECT_EQ(device.profileSampleRate, found->second)
                << when << ": the hand-off file's rate of " << std::hex << device.guid;
        }
        // A preset loads as a template, which renames no device: the hand-off file gives each device the name the
        // studio gives it and the name it keeps in its own memory, byte for byte.
        const FileNames names = namesOf(file);
        EXPECT_EQ(namesNotTheStudios(studio(), names), std::vector<std::string>{}) << when;
        EXPECT_EQ(namesNotOnTheDevices(studio(), names, nicknamesOnTheDevices(net())), std::vector<std::string>{})
            << when;
    }

    // The devices of the studio's first bus paired as the enabler pairs them with a preset's: by what each said it
    // runs at before the load (told).
    std::vector<LiveDevice> liveDevices(const ToldRates& told) { return liveDevicesOf(net(), studio(), told); }
    // What the preset the manager loaded, or failed to load, asks of the bus, judged: its streams on the devices
    // the enabler pairs with its devices.
    BusVerdict judgedLoad(const ToldRates& told) {
        const std::string preset = fileText(platform::HostPath(controller.core()->m_configPath));
        return judgeBus(studio(), requestOfConfiguration(studio(), preset, liveDevices(told), true));
    }
    // The devices of the studio that a preset at the rate gives a place, as the restore pairs them with the network
    // as it stands (told), that run at the rate and that it connects to the computer: none, and the change to it
    // must be refused for want of a preset.
    std::set<std::uint64_t> joinedAt(UInt32 rate, const ToldRates& told) {
        const std::vector<LiveDevice> live = liveDevices(told);
        std::set<std::uint64_t> held;
        for (const CTarnCMDoc* preset : controller.core()->m_docCtrl->m_docs) {
            if (preset->m_profileSampleRate != rate) continue;
            held.merge(devicesJoinedToTheComputer(studio(), fileText(platform::HostPath(preset->m_path)), live, true));
        }
        return held;
    }

    // A load the bus had no room for (1005) is taken only where the preset's streams do not fit, and then names a
    // device whose streams can have been the ones that found no room, or none where the computer's can. The message
    // starts with the enabler's words for it.
    void expectRefusedForWantOfRoom(const std::string& message, const ToldRates& told) {
        EXPECT_EQ(message.rfind(VelmorTarn::ETarnDeviceNoResources().getDescription(), 0), 0u) << message;
        const BusVerdict verdict = judgedLoad(told);
        if (verdict.fits()) {
            ADD_FAILURE() << "the bus has room for the preset's streams (" << verdict.text()
                          << "), yet: " << alertText();
            return;
        }
        static const std::regex kNoRoom(R"(\nThe bus has no room left for the streams of (the [\s\S]+)\.$)");
        std::smatch match;
        if (!std::regex_search(message, match, kNoRoom)) {
            EXPECT_TRUE(verdict.mayBeShortOf(nullptr)) << "no device named (" << verdict.text() << "): " << message;
            return;
        }
        const std::set<std::uint64_t> named = devicesNamed(match.str(1));
        ASSERT_EQ(named.size(), 1u) << message;
        EXPECT_TRUE(verdict.mayBeShortOf(studio().device(*named.begin())))
            << "the streams of the device named cannot have been the ones that found no room (" << verdict.text()
            << "):\n" << message;
    }

    SeedStudio m_seed;
};

TEST_P(ManagerOnGeneratedStudio, TheFirstLoadConnectsOrSaysWhyNotAndEachRateIsMadeOrRefusedWithItsReason) {
    startNetwork(fwsim::SimNetwork::fromScenarioFile(m_seed.file()));
    patchAsFarAsItGoes(m_plugInManager, m_seed.file());
    const ToldRates toldAtStart = ratesTheDevicesSay(studio(), net());
    const std::set<std::uint64_t> sentBefore = sendingNow();
    ASSERT_NO_FATAL_FAILURE(startManager());
    CTarnCMApp& core = *controller.core();

    // The first load: connected, with the devices the preset leaves out and those on the other interface named;
    // or nothing connected because no preset fits. Anything else is a load that failed.
    const bool connected = core.m_busContainer != nullptr && core.m_busContainer->isConnected();
    if (connected) {
        if (controller.alertPanel() != nullptr) {
            EXPECT_EQ(controller.alertPanel()->headline(), localizedString("String.Preset.Partial")) << alertText();
            static const std::regex kNotHeld(
                R"(^The preset "[^"]+" was made for other devices: ([\s\S]+) (?:is|are) not in it)");
            std::smatch match;
            std::string message = controller.alertPanel()->message();
            takeTheOtherInterface(message);
            if (std::regex_search(message, match, kNotHeld)) devicesNamed(match.str(1));
            else if (!message.empty() || elsewhere().empty()) ADD_FAILURE() << message;
            acknowledge();
        } else {
            EXPECT_EQ(elsewhere().size(), 0u) << "the devices on the other interface were not named";
        }
        expectConnected("after the first load");
    } else if (controller.alertPanel() != nullptr &&
               controller.alertPanel()->headline() == localizedString("String.No.Preset")) {
        std::string message = controller.alertPanel()->message();
        takeTheOtherInterface(message);
        EXPECT_EQ(message, localizedString("String.No.Preset.Hint"));
        EXPECT_EQ(controller.statusItem()->image(), controller.normalImage());
        acknowledge();
    } else if (controller.alertPanel() != nullptr &&
               controller.alertPanel()->message().rfind(VelmorTarn::ETarnDeviceNoResources().getDescription(), 0) ==
                   0) {
        // Too little bandwidth for the preset's streams: the load fails, naming the preset (as the person knows it,
        // by its file's name) and asking whether to try again, then the cause and the device whose streams did not
        // fit, and nothing is shown connected.
        const std::string preset = std::filesystem::path(core.m_configPath).stem().string();
        EXPECT_EQ(controller.alertPanel()->headline(), "The preset \"" + preset + "\" could not be loaded. Try again?");
        // Below the cause, the way forward, then the devices on the other interface and (the last line) the
        // streams other programs had left running that the load stopped.
        std::string message = controller.alertPanel()->message();
        takeTheOthersStopped(message, sentBefore);
        takeTheOtherInterface(message);
        const std::string hint = "\n" + localizedString("String.No.Room.Hint");
        EXPECT_TRUE(message.ends_with(hint)) << "no word of what can be done: " << message;
        if (message.ends_with(hint)) message.erase(message.size() - hint.size());
        expectRefusedForWantOfRoom(message, toldAtStart);
        EXPECT_EQ(controller.statusItem()->image(), controller.normalImage()) << "connected is shown";
        acknowledge();
    } else {
        ADD_FAILURE() << "the first load neither connected the studio nor said that no preset fits: " << alertText();
        EXPECT_EQ(controller.statusItem()->image(), controller.normalImage()) << "connected is shown";
    }

    if (connected && !HasFailure()) {
        for (int item = 0; item < static_cast<int>(std::size(kPopupRates)); ++item) {
            const UInt32 rate = kPopupRates[item];
            SCOPED_TRACE("the change to " + std::to_string(rate));
            const std::map<UInt64, UInt32> before = tarn_test::ratesOnTheDevices(net());
            const std::string rateBefore = saved("SamplingRate");
            WindowRef window = chooseRate(item);
            ASSERT_NE(window, nullptr);
            ASSERT_EQ(core.m_fsWindow->selectedSampleRate(), rate);
            const std::string note = noteOf(window);
            const ToldRates told = ratesTheDevicesSay(studio(), net());
            const std::set<std::uint64_t> joined = joinedAt(rate, told);
            click(window, "appy");
            ASSERT_TRUE(settle(controller));
            // Refused for want of a preset exactly where no preset at the rate connects the computer to a device that
            // can run at it, in words that claim no more than that.
            const bool refusedForNoPreset =
                controller.alertPanel() != nullptr && controller.alertPanel()->headline() == kNoPresetRefusal;
            EXPECT_EQ(refusedForNoPreset, joined.empty()) << alertText() << "\n" << note;
            // The only failure a change may end in: the bus had no room for the preset's streams at the new rate,
            // where the judge says they do not fit, naming the device it says found none.
            if (controller.alertPanel() != nullptr && !refusedForNoPreset) {
                if (controller.alertPanel()->headline() == localizedString("String.Bandwidth.Failed")) {
                    expectRefusedForWantOfRoom(controller.alertPanel()->message(), told);
                } else {
                    ADD_FAILURE() << "the change failed: " << alertText() << "\n" << note;
                }
            }
            if (controller.alertPanel() == nullptr) {
                // Made: the devices the preset holds run at the rate, those the note leaves out keep theirs.
                EXPECT_EQ(saved("SamplingRate"), std::to_string(rate));
                const std::set<std::uint64_t> leftOut = leftOutBy(note);
                for (const auto& [guid, now] : tarn_test::ratesOnTheDevices(net())) {
                    const StudioDevice* device = studio().device(guid);
                    if (device == nullptr || !device->plugIn()) continue;
                    EXPECT_EQ(now, leftOut.count(guid) != 0 ? before.at(guid) : rate)
                        << device->shownName() << " " << std::hex << guid << "\n" << note;
                }
            } else {
                // Refused, or failed and put back: the studio as it was, at the rate it had.
                const std::string refusal = alertText();
                acknowledge();
                EXPECT_EQ(saved("SamplingRate"), rateBefore) << refusal;
                EXPECT_EQ(tarn_test::ratesOnTheDevices(net()), before) << refusal;
            }
            expectConnected(("after the change to " + std::to_string(rate)).c_str());
        }
        click(core.m_fsWindow->window(), "ok");
        ASSERT_TRUE(settle(controller));
    }

    expectEveryAlertNamesACause(journal());
}

// The fixed seeds and, beside them, 23, 181 and 635: tight buses whose patch stopped at a computer stream that found no
// room (23 and 635 with a slower device that has the computer's streams run at S200), which left the fixed list for a
// fault of the manager's first load on them that no test recorded; the manager connects them, or says why not, as it
// does every studio. And 562: another client leaves 650 units, and a MIDI link to the RJ6 slows the bus to S200,
// where the RJ6, already running, needs 926: the load was refused without naming the device that found no room.
std::vector<std::uint64_t> ManagerSeeds() {
    std::vector<std::uint64_t> seeds = fixedSeeds();
    seeds.insert(seeds.end(), {23, 181, 635, 562});
    return seeds;
}

TARN_STUDIO_CASES_OF(ManagerOnGeneratedStudio, studioCases(ManagerSeeds(), keptStudioFiles()));

}  // namespace
}  // namespace tarn_test::studios
