// A generated studio's configuration across the programs, one after another on one simulated network, as a person
// runs them in turn: TarnCoupla joins some of the devices to the computer at a rate and clock source drawn from the
// seed (RoundTripPlan.h) and saves, then disconnects the device it joined first (under a device's clock, the one the
// computer follows) and saves again; the patchbay opens the first file, applies it and saves it, and saves it as a
// template, which it opens again (File > Open Template...), applies and saves; TarnCoupla loads the patchbay's file
// back and saves it; then the connection manager's preset for the studio at that rate (made by its build tool) and the
// demo's saved configuration (the demo run on the same studio) each go through the patchbay's Apply and are saved.
//
// Every file is judged by the judges' own reader (ConfigurationFile.h), and the network by the simulator (its nodes,
// their ROMs and registers), never by a program's objects: each step's
// file against the one it started from, link by link (FileLinks.h: a link lost, added or changed), and against the
// network's read-back (what the enabler wrote of the live network for the program: TarnCoupla's save, the
// patchbay's Update file after Apply), which is checked against the simulator's resource registers, the rates the
// devices' registers keep and the computer's streams on the stream device (ReadBackOnSimulator.h); in every file a
// device whose audio is linked has a word-clock link, and every linked device runs at the network's rate; a join
// connects the inputs the judge's rules give the device at the rate (JoinRequest.h), a refused join says what the
// join judge takes (JoinRefusal.h), and a disconnect takes the device's links alone. Where the bus has no room for a
// step's streams the step may be refused, for that cause (the bandwidth judge says they do not fit, and the words
// name whose streams can have found none) and changing nothing the simulator shows (NetworkOnTheBus.h); a file that
// holds no word-clock link at all (TarnCoupla's where every join was refused) the patchbay refuses for want of a
// master and TarnCoupla's load fails for it, as the programs say; any other refusal fails. Every alert names its cause. Every name a person gave comes through byte for byte (FileNames.h): a
// configuration's nicknames reach the devices whichever program restores it, a template leaves each device its own,
// a device's plugs keep their names from one file of the enabler to the next, every file's nicknames are those the
// devices keep in their own memory (SimulatedDeviceNames.h), and the studio's own names (a KSV's, beyond ASCII and
// beyond Mac Roman among them) are those of the first file. The files are saved under names with spaces and such
// letters ("Konzert März – Sală.tnc").
//
// The programs run in-process, each on the network as the one before left it: TarnCoupla's core with its menus
// (CouplaInTurn.h), the patchbay's document in its own main window with the wrapper's service started as the
// patchbay starts it and ended as it ends (WrapNetworkFixture); the demo is run as a program on its own network,
// beside them (ProgramsBeside.h). Where the preset tool makes no preset, or the demo saves no configuration, for a cause the studio owes
// (the demo's refusal of its patch, judged as the demo's own test judges it), that step has nothing to apply: the run
// says so and records it with the case, and goes on. The patchbay refuses to start on a studio where a device slows
// others: such a studio is skipped. The seeds are the round trip's own range (RoundTripPlan.h), with the kept studios
// it keeps a plan for, unless TARN_STUDIO_SEEDS or TARN_STUDIO_FILES name others.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AlertJournal.h"
#include "BandwidthJudge.h"
#include "ComputerStreams.h"
#include "ConfigurationFile.h"
#include "ConfigurationRequest.h"
#include "CouplaInTurn.h"
#include "CouplaLabel.h"
#include "EnablerTexts.h"
#include "FileLinks.h"
#include "FileNames.h"
#include "FileText.h"
#include "JoinRefusal.h"
#include "JoinRequest.h"
#include "MainWindowStudio.h"
#include "NetworkOnTheBus.h"
#include "PatchbayLabel.h"
#include "PatchbayMessageNumbers.h"
#include "PatchbayMessages.h"
#include "ProgramsBeside.h"
#include "ReadBackOnSimulator.h"
#include "RoundTripPlan.h"
#include "ScenarioPatch.h"
#include "SeedStudio.h"
#include "SendingSpeed.h"
#include "SimulatedDeviceNames.h"
#include "SimulatedDeviceRates.h"
#include "SimulatedStudioFixture.h"
#include "SlowDevices.h"
#include "StudioProcesses.h"
#include "TarnAppMgr.h"
#include "TarnWrap.h"
#include "ToldRates.h"

namespace tarn_test::studios {
namespace {

// The Preferences' clock sources, by their place in the list.
constexpr int kInternalClockItem = 0;
constexpr int kExternalClockItem = 1;
// Apply's refusals: the load failed (any other code), a device's word-clock state, the rates do not match, the bus
// has no room for the document's streams (it names the device on a line of its own, none for the computer), a
// device carries audio without its word clock (named), no word-clock master. Only the bus's want of room, and the
// want of a master where the file holds no word-clock link at all, are refusals a step may meet.
constexpr std::size_t kRefusalMessages[] = {kLoadFailedMessage, 33, 39, kNoRoomMessage,
                                            kUnclockedAudioMessage, kNoClockMasterMessage};
// The properties a case records where step 4 or 5 had no file to apply, with why.
constexpr const char* kNoPresetProperty = "step4_no_preset";
constexpr const char* kNoDemoFileProperty = "step5_no_demo_file";

// The files each step saves, named as a concert hall's person names files: with spaces, letters of Mac Roman beyond
// ASCII and one beyond it.
constexpr const char* kJoinedFile = "Konzert M\xC3\xA4rz \xE2\x80\x93 Sal\xC4\x83.tnc";
constexpr const char* kDisconnectedFile = "Konzert M\xC3\xA4rz ohne B\xC3\xBChne.tnc";
constexpr const char* kPatchedFile = "Routa Sal\xC4\x83 \xE2\x80\x93 M\xC3\xA4rz.tnc";
constexpr const char* kPatchedTemplate = "Routa Vorlage Sal\xC4\x83 \xE2\x80\x93 M\xC3\xA4rz.tnx";
constexpr const char* kTemplateAppliedFile = "Routa aus der Vorlage B\xC3\xBChne.tnc";
constexpr const char* kReloadedFile = "Coupla B\xC3\xBChne S\xC3\xBC" "d.tnc";
constexpr const char* kPresetFile = "Preset Orgel \xE2\x80\x93 Empore.tnc";
constexpr const char* kDemoFile = "Demo Sal\xC4\x83 Mare.tnc";

// A patchbay alert's lines (its text breaks them with carriage returns), indented below the first.
std::string alertText(const std::string& alert) {
    std::string text;
    for (const char c : alert) text += c == '\r' ? std::string("\n    ") : std::string(1, c);
    return text;
}

// The rates the devices' own registers keep, as TarnCoupla finds the studio.
RatesAtTheStart ratesAtTheStart(fwsim::SimNetwork& net) {
    const std::map<UInt64, UInt32> rates = tarn_test::ratesOnTheDevices(net);
    return RatesAtTheStart(rates.begin(), rates.end());
}

std::string linesOf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "\n  " + line;
    return text;
}

class RoundTripOnGeneratedStudio : public document_test::MainWindowStudio,
                                   public testing::WithParamInterface<StudioCase> {
protected:
    RoundTripOnGeneratedStudio() : m_seed(GetParam(), home()) {}
    void TearDown() override {
        MainWindowStudio::TearDown();
        m_seed.reportIfFailed();
    }
    // The studio as its patch section connects it, as another program left it.
    void StartStudio() override {
        startNetwork(fwsim::SimNetwork::fromScenarioFile(m_seed.file()));
        patchAsFarAsItGoes(m_plugInManager, m_seed.file());
    }

    const GeneratedStudio& studio() const { return m_seed.studio(); }
    std::string path(const std::string& name) const { return home() + "/" + name; }

    // The devices the enabler lists on the first bus, read from the simulator, with the rates they say they run at
    // now.
    std::vector<LiveDevice> liveDevices() { return liveDevicesOf(net(), studio(), ratesTheDevicesSay(studio(), net())); }

    // The demo and the connection manager's preset tool, run beside the round trip.
    ProgramsBeside beside() const { return ProgramsBeside(studio(), m_seed.file(), home()); }

    // --- the patchbay ---

    struct PatchbayRun {
        std::vector<std::string> opening;  // what opening the file said
        std::vector<std::string> applying;  // what Apply said
        std::string handedOver;  // the document as Apply handed it to the enabler
        std::string readBack;  // the Update file after Apply: the network's read-back
        std::string saved;     // the document saved after Apply
        std::string savedTemplate;  // the document saved as a template after Apply, where one was asked for
        std::vector<std::string> onTheSimulator;  // where the read-back and the simulator disagree, after Apply
        std::vector<LiveDevice> live;  // the devices on the bus as Apply pairs the file's with them, before it
        NetworkOnTheBus before;
        NetworkOnTheBus after;
        std::map<std::uint64_t, std::string> keptBefore;  // the names the devices keep, before Apply and after it
        std::map<std::uint64_t, std::string> keptAfter;
    };

    // The patchbay started on the network as it stands, the file opened in its main window (File > Open Template...
    // where `asTemplate`), applied and saved as `savedName` (and where `templateName` is given, saved as a template
    // under that name too: File > Save As Template...), and the patchbay quit.
    PatchbayRun patchbayAppliesAndSaves(const std::string& file, const std::string& savedName, bool asTemplate = false,
                                        const std::string& templateName = {}) {
        PatchbayRun run;
        CTarnAppMgr::ForgetDevicesNotManagedNote();
        startAnotherProgram();
        const std::string handOff = home() + "/Tarn/";
        std::filesystem::create_directories(handOff);
        run.before = readNetworkOnTheBus(net());
        run.live = liveDevices();
        run.keptBefore = nicknamesOnTheDevices(net());

        platform::answerer::reset();
        FSSpec fileToOpen = SpecOf(file);
        OpenInMainWindow(&fileToOpen, false, asTemplate);
        run.opening = Alerts();
        if (document != nullptr) {
            platform::answerer::reset();
            LCommander::SwitchTarget(document->GetWindow());
            const char* const kHandedOver[] = {"applytemp.tnc", "applytemp.tnx"};
            for (const char* name : kHandedOver) std::filesystem::remove(handOff + name);
            document->Apply(1000);
            run.applying = Alerts();
            for (const char* name : kHandedOver) {
                if (std::filesystem::exists(handOff + name)) run.handedOver = fileText(handOff + name);
            }
            if (!refused(run.applying)) {
                run.readBack = fileText(handOff + "updatetemp.tnc");
                run.onTheSimulator = simulatorDisagreements(studio(), net(), m_idle, run.readBack);
            }
            run.after = readNetworkOnTheBus(net());
            run.keptAfter = nicknamesOnTheDevices(net());
            platform::answerer::reset();
            platform::answerer::queue(platform::Answer::file(path(savedName)));
            document->ObeyCommand(cmd_SaveAs, nullptr);
            run.saved = fileText(path(savedName));
            if (!templateName.empty()) {
                platform::answerer::queue(platform::Answer::file(path(templateName)));
                document->ObeyCommand(cmd_TemplateSave, nullptr);
                run.savedTemplate = fileText(path(templateName));
            }
            delete document;
            document = nullptr;
            window = nullptr;
        }
        stop();
        return run;
    }

    static bool refusal(const std::string& alert) {
        return std::any_of(std::begin(kRefusalMessages), std::end(kRefusalMessages),
                           [&](std::size_t n) { return alert.rfind(PatchbayMessageTexts()[n - 1], 0) == 0; });
    }
    static bool refused(const std::vector<std::string>& alerts) {
        return std::any_of(alerts.begin(), alerts.end(), refusal);
    }

    // Apply refused only where the file owes it, changing nothing: for want of room, where the judge says the
    // document's streams do not fit on the network as the patchbay found it, naming a device whose streams can have
    // found none (none for the computer's); or for want of a word-clock master, where the file opened holds no
    // word-clock link at all (as a network with nothing connected saves). Any other refusal is a failure of the step.
    void expectRefusedOnlyWhereItMust(const std::string& step, const PatchbayRun& run, const std::string& opened,
                                      bool isTemplate) {
        for (const std::string& alert : run.applying) {
            const std::size_t lineEnd = alert.find('\r');
            const std::string message = alert.substr(0, lineEnd);
            const std::string named = lineEnd == std::string::npos ? "" : alert.substr(lineEnd + 1);
            if (!refusal(alert)) {
                ADD_FAILURE() << step << ": Apply said: " << alertText(alert);
                continue;
            }
            if (message == PatchbayMessageTexts()[kNoClockMasterMessage - 1]) {
                EXPECT_FALSE(holdsAWordClockLink(readConfigurationFile(opened)))
                    << step << ": the file holds a word-clock link, yet Apply said: " << alertText(alert);
                continue;
            }
            if (message != PatchbayMessageTexts()[kNoRoomMessage - 1]) {
                ADD_FAILURE() << step << ": Apply refused the file: " << alertText(alert);
                continue;
            }
            const BusVerdict verdict =
                judgeBus(studio(), requestOfConfiguration(studio(), run.handedOver, run.live, isTemplate));
            if (verdict.fits()) {
                ADD_FAILURE() << step << ": the bus has room for the file's streams (" << verdict.text()
                              << "), yet Apply said: " << alertText(alert);
            } else if (named.empty() || named.rfind(kPatchbayComputerLabel, 0) == 0) {
                EXPECT_TRUE(verdict.mayBeShortOf(nullptr))
                    << step << ": the computer is named, whose streams cannot have been the ones that found no room ("
                    << verdict.text() << "): " << alertText(alert);
            } else {
                const bool may = std::any_of(verdict.mayFindNoRoom.begin(), verdict.mayFindNoRoom.end(),
                                             [&](const BusShare* share) {
                                                 return share->device != nullptr && patchbayLabel(*share->device) == named;
                                             });
                EXPECT_TRUE(may) << step << ": the streams of the device named cannot have been the ones that found no "
                                 << "room (" << verdict.text() << "): " << alertText(alert);
            }
        }
        EXPECT_TRUE(run.after == run.before) << step << ": the refused Apply changed the network:"
                                             << NetworkOnTheBus::difference(run.before, run.after);
    }

    // --- TarnCoupla ---

    // A join refused only for the rate the device cannot run at, or for want of room on the bus as the simulator
    // held it before, naming whose streams found none and the resource, as the judge takes it (JoinRefusal.h).
    void expectJoinRefusedWithItsCause(const std::string& said, const RefusedJoin& join) {
        const JoinRefusalJudgement judged = judgeRefusedJoin(studio(), net(), join);
        if (!judged.failure.empty()) {
            ADD_FAILURE() << judged.failure << ", yet the join was refused: " << said;
            return;
        }
        EXPECT_EQ(said, judged.said) << "the join was refused; " << judged.why;
    }

    // A load TarnCoupla refused: only for want of room on the bus, where the judge says the file's streams do not fit
    // on the network as it stood (nothing connected), in words that say so, the network left as it was; or for want
    // of a word-clock master, where the file holds no word-clock link at all, which the service refuses once it has
    // disconnected every device (coupla/README.md), leaving the bus with nothing connected.
    void expectLoadRefusedWhereItMust(const std::string& step, const std::vector<std::string>& said,
                                      const std::string& file, const std::vector<LiveDevice>& live,
                                      const NetworkOnTheBus& before) {
        ASSERT_EQ(said.size(), 1u) << step << ": a refusal is said once:" << linesOf(said);
        const std::string& text = said.front();
        if (text.find(kNoWordClockMasterText) != std::string::npos) {
            EXPECT_FALSE(holdsAWordClockLink(readConfigurationFile(file)))
                << step << ": the file holds a word-clock link, yet it was refused: " << text;
            const NetworkOnTheBus after = readNetworkOnTheBus(net());
            EXPECT_TRUE(after.computerStreams.empty() && after.outputs.empty() &&
                        static_cast<int>(after.bandwidthAvailable) == m_idle.units)
                << step << ": the refused load left the network connected:"
                << NetworkOnTheBus::difference(before, after);
            return;
        }
        if (text.find(kNoRoomText) == std::string::npos) {
            ADD_FAILURE() << step << " was refused: " << text;
            return;
        }
        const BusVerdict verdict = judgeBus(studio(), requestOfConfiguration(studio(), file, live, false));
        EXPECT_FALSE(verdict.fits()) << step << ": the bus has room for the file's streams (" << verdict.text()
                                     << "), yet it was refused: " << text;
        // Whose streams found no room, as TarnCoupla names a device: one the judge says can have.
        std::set<std::string> mayBeNamed;
        for (const BusShare* share : verdict.mayFindNoRoom) {
            mayBeNamed.insert("Device '" + (share->device != nullptr ? couplaLabel(studio(), *share->device)
                                                                      : std::string(kCouplaComputerLabel)) + "'");
        }
        const bool named = std::any_of(mayBeNamed.begin(), mayBeNamed.end(),
                                       [&](const std::string& name) { return text.find(name) != std::string::npos; });
        EXPECT_TRUE(named) << step << ": the refusal does not name whose streams can have found no room, of "
                           << testing::PrintToString(mayBeNamed) << " (" << verdict.text() << "): " << text;
        const NetworkOnTheBus after = readNetworkOnTheBus(net());
        EXPECT_TRUE(after == before) << step << ": the refused load changed the network:"
                                     << NetworkOnTheBus::difference(before, after);
    }

    // The devices TarnCoupla joined are those a link joins to the computer, each with the inputs a join connects
    // (the judge's rules, read before the join: the selected audio channels and the MIDI inputs of its layout at
    // the rate).
    using JoinedInputs = std::vector<std::pair<const StudioDevice*, std::optional<JoinInputs>>>;
    void expectJoinedAsAsked(const std::string& step, const std::string& text, const JoinedInputs& joined,
                             UInt32 rate) {
        std::set<std::uint64_t> linked;
        std::map<std::uint64_t, std::map<FilePlugKind, int>> fromTheComputer;
        for (const FileLink& link : linksOf(readConfigurationFile(text))) {
            if (link.from.computer == link.to.computer) continue;
            linked.insert(link.from.computer ? link.to.guid : link.from.guid);
            if (link.from.computer) ++fromTheComputer[link.to.guid][link.kind];
        }
        std::set<std::uint64_t> asked;
        for (const auto& [device, inputs] : joined) {
            asked.insert(device->guid);
            if (!inputs) continue;
            std::map<FilePlugKind, int>& fed = fromTheComputer[device->guid];
            EXPECT_EQ(fed[FilePlugKind::Audio], inputs->audio)
                << step << ": the audio inputs of " << deviceText(studio(), device->guid) << " the computer feeds at "
                << rate << " Hz";
            EXPECT_EQ(fed[FilePlugKind::MIDI], inputs->midiInputs)
                << step << ": the MIDI inputs of " << deviceText(studio(), device->guid) << " the computer feeds";
        }
        EXPECT_EQ(linked, asked) << step << ": the devices linked to the computer are not those joined";
    }
    // Of the links of the file before, those of the device gone are lost and no other, word clocks aside (a device
    // that followed the one gone follows another clock now).
    void expectOnlyItsLinksGone(const std::string& step, const std::string& before, std::uint64_t gone,
                                const std::string& after) {
        const auto withoutClocks = [](std::multiset<FileLink> links) {
            std::erase_if(links, [](const FileLink& link) { return link.kind == FilePlugKind::Clock; });
            return links;
        };
        std::multiset<FileLink> expected = withoutClocks(linksOf(readConfigurationFile(before)));
        std::erase_if(expected, [&](const FileLink& link) {
            return (!link.from.computer && link.from.guid == gone) || (!link.to.computer && link.to.guid == gone);
        });
        const LinkChanges changes = compareLinks(expected, withoutClocks(linksOf(readConfigurationFile(after))));
        EXPECT_TRUE(changes.none()) << step << ":" << changesText(studio(), changes);
    }

    // --- what every step's files are judged by ---

    // The file a step wrote against the one it started from, link by link, with every device whose audio it links
    // clocked and at the network's rate.
    void expectTheSameLinks(const std::string& step, const std::string& from, const Places& places,
                            const std::string& to) {
        const ConfigurationFile before = readConfigurationFile(from);
        const ConfigurationFile after = readConfigurationFile(to);
        if (!after.configuration) {
            ADD_FAILURE() << step << ": the file written is no configuration";
            return;
        }
        const LinkChanges changes = compareLinks(linksOf(before, places), linksOf(after));
        EXPECT_TRUE(changes.none()) << step << ":" << changesText(studio(), changes);
    }
    void expectClockedAndAtTheRate(const std::string& step, const std::string& text, std::uint32_t rate,
                                   const Places& places = {}) {
        const ConfigurationFile file = readConfigurationFile(text);
        for (const std::uint64_t guid : unclockedDevices(file, places)) {
            ADD_FAILURE() << step << ": " << deviceText(studio(), guid)
                          << " has its audio linked and no word-clock link";
        }
        for (const auto& [guid, other] : devicesAtAnotherRate(file, rate, places)) {
            ADD_FAILURE() << step << ": " << deviceText(studio(), guid) << " is at " << other << " Hz, not "
                          << rate << " Hz";
        }
    }
    // --- names ---

    void expectNoLines(const std::string& step, const std::vector<std::string>& lines) {
        EXPECT_TRUE(lines.empty()) << step << ":" << linesOf(lines);
    }
    // The file's nicknames are those the devices keep in their own memory, as the network stands now.
    void expectNamesTheDevicesKeep(const std::string& step, const std::string& text) {
        expectNoLines(step + ", the devices' own names",
                      namesNotOnTheDevices(studio(), namesOf(text), nicknamesOnTheDevices(net())));
    }
    // Every name of `before` comes through in the file written after it: the devices' nicknames, and where one
    // writer (the enabler) wrote both files, the plugs' names.
    void expectNamesCameThrough(const std::string& step, const FileNames& before, const std::string& after) {
        expectNoLines(step + ", the names", namesChanged(studio(), before, namesOf(after)));
    }
    void expectNicknamesCameThrough(const std::string& step, const FileNames& before, const std::string& after) {
        expectNoLines(step + ", the names", nicknamesChanged(studio(), before, namesOf(after)));
    }

    void expectTheNetworkShowsIt(const std::string& step, const std::vector<std::string>& disagreements) {
        EXPECT_TRUE(disagreements.empty()) << step << ", the read-back against the simulator:" << linesOf(disagreements);
    }
    void expectTheNetworkShowsIt(const std::string& step, const std::string& readBack) {
        expectTheNetworkShowsIt(step, simulatorDisagreements(studio(), net(), m_idle, readBack));
    }

    // Who wrote a file the patchbay opens: the enabler (for a program, or its own read-back) names a device's plugs
    // as the network names them, so that their names come through Apply; the patchbay names the MIDI plugs of a second
    // device of one model after its number ("QD4 2:1"), which the network does not keep.
    enum class Writer { Enabler, Patchbay };

    // A file the patchbay applied and saved: the network's read-back against the file it opened (`opened`; for the
    // patchbay's own template on the network it was saved on, the configuration saved from the same document, each
    // place being the device it was saved from), the simulator against the read-back, the saved document against the
    // read-back.
    void judgeApplied(const std::string& step, const PatchbayRun& run, const std::string& opened, const Places& places,
                      bool isTemplate, std::uint32_t rate, Writer writer = Writer::Enabler) {
        for (const std::string& alert : run.opening) {
            // The note naming the devices on another interface, which a patchbay tells once as it starts, and a
            // template's note that Apply finds its devices.
            if (alert.rfind(PatchbayMessageTexts()[kNotManagedMessage - 1], 0) == 0) continue;
            if (isTemplate && alert == PatchbayMessageTexts()[kTemplateWaitsForApplyMessage - 1]) continue;
            ADD_FAILURE() << step << ": opening the file said: " << alertText(alert);
        }
        if (refused(run.applying)) {
            expectRefusedOnlyWhereItMust(step, run, opened, isTemplate);
            return;
        }
        for (const std::string& alert : run.applying) ADD_FAILURE() << step << ": Apply said: " << alertText(alert);
        // A configuration names the devices; a template leaves each the name it kept before.
        FileNames asked = namesOf(opened, places);
        if (isTemplate) asked.nicknames = run.keptBefore;
        if (writer == Writer::Enabler) {
            expectNamesCameThrough(step + ", the network after Apply against the file opened", asked, run.readBack);
        } else {
            expectNicknamesCameThrough(step + ", the network after Apply against the file opened", asked, run.readBack);
        }
        expectNoLines(step + ", the devices' own names after Apply",
                      namesNotOnTheDevices(studio(), namesOf(run.readBack), run.keptAfter));
        expectNicknamesCameThrough(step + ", the document saved after Apply against the network",
                                   namesOf(run.readBack), run.saved);
        expectTheSameLinks(step + ", the network after Apply against the file opened", opened, places, run.readBack);
        expectClockedAndAtTheRate(step + ", the network after Apply", run.readBack, rate);
        expectTheNetworkShowsIt(step, run.onTheSimulator);
        expectTheSameLinks(step + ", the document saved after Apply against the network", run.readBack, {}, run.saved);
        expectClockedAndAtTheRate(step + ", the document saved after Apply", run.saved, rate);
    }

    // A step that had no file to apply, for a cause the studio owes: said in the run's output and recorded with the
    // case (the test's XML report), so that a step not tried never passes in silence.
    static void nothingToApply(const char* property, const std::string& why) {
        std::cout << "[ NOT RUN  ] " << why << std::endl;
        RecordProperty(property, why);
    }

    SeedStudio m_seed;
    AlertJournalScope m_journal{home() + "/alerts.log"};
    // The bus with nothing connected, as TarnCoupla's start leaves it.
    IdleBus m_idle;
};

TEST_P(RoundTripOnGeneratedStudio, EachProgramKeepsEveryLinkWordClockAndRateOfTheFileBefore) {
    if (!slowDevicesTheEnablerSees(studio()).slowed.empty()) {
        GTEST_SKIP() << "the patchbay does not open this studio (its start refuses it; its own test checks why)";
    }
    const RoundTripPlan plan = roundTripPlanOf(studio(), GetParam().file, ratesAtTheStart(net()));
    SCOPED_TRACE(planText(studio(), plan));
    // The network's rate from the Preferences on: the plan's, or where they do not offer it (a failure of its own),
    // the one the network runs at.
    UInt32 rate = static_cast<UInt32>(plan.rate);
    studiotest::Process demo = beside().startDemo();

    // 1. TarnCoupla joins the plan's devices at its rate and clock source, and saves.
    const std::string joined = path(kJoinedFile);
    std::set<std::uint64_t> refused;
    JoinedInputs kept;
    {
        SCOPED_TRACE("TarnCoupla joins and saves");
        const MidiInputPlaces whenTaken = midiInputPlacesOf(net(), studio());
        CouplaInTurn coupla;
        m_idle = idleBus(net());
        const int clockItem = plan.clock == ClockSource::Internal ? kInternalClockItem : kExternalClockItem;
        EXPECT_EQ(coupla.chooseClockSource(clockItem), std::vector<std::string>{});
        const std::vector<std::string> offered = coupla.chooseRate(rate);
        EXPECT_EQ(offered, std::vector<std::string>{})
            << "1. TarnCoupla's Preferences, with nothing connected, offer every rate a device of the studio runs at";
        if (offered.empty()) {
            EXPECT_EQ(coupla.rate(), rate) << "1. TarnCoupla's Preferences did not set the rate";
        }
        rate = coupla.rate();
        // The joins the run made, as it saw them: no window.
        std::set<std::uint64_t> made;
        for (const StudioDevice* device : plan.joins) {
            SCOPED_TRACE("1. TarnCoupla joins " + deviceText(studio(), device->guid));
            const NetworkOnTheBus before = readNetworkOnTheBus(net());
            const ComputerStreams computer(net().streamDevice());
            const int asked = static_cast<int>(rate);
            const RefusedJoin join{device, rate, &computer, made,
                                   joinInputsOf(net(), *device, asked), midiPlaceOfTheJoin(net(), *device, whenTaken),
                                   sendsOnTheBus(net(), *device, made), speedItSendsAt(net(), *device)};
            const std::vector<std::string> said = coupla.join(device->guid);
            if (said.empty()) {
                made.insert(device->guid);
                kept.emplace_back(device, join.inputs);
                continue;
            }
            refused.insert(device->guid);
            ASSERT_EQ(said.size(), 1u) << "a refusal is said once:" << linesOf(said);
            expectJoinRefusedWithItsCause(said.front(), join);
            const NetworkOnTheBus after = readNetworkOnTheBus(net());
            EXPECT_TRUE(after == before) << "the refused join changed the network:"
                                         << NetworkOnTheBus::difference(before, after);
        }
        EXPECT_EQ(coupla.save(joined), std::vector<std::string>{});
        expectTheNetworkShowsIt("1. TarnCoupla's save", fileText(joined));
        expectJoinedAsAsked("1. TarnCoupla's save", fileText(joined), kept, rate);
        expectClockedAndAtTheRate("1. TarnCoupla's save", fileText(joined), rate);
        expectNamesTheDevicesKeep("1. TarnCoupla's save", fileText(joined));
        expectNoLines("1. TarnCoupla's save, the studio's names",
                      namesNotTheStudios(studio(), namesOf(fileText(joined))));

        // The device joined first goes (under a device's clock, the one the computer follows): the others keep
        // their links, and their word clock.
        if (kept.size() > 1) {
            const std::uint64_t gone = kept.front().first->guid;
            const std::string step = "1. TarnCoupla disconnects " + deviceText(studio(), gone);
            EXPECT_EQ(coupla.disconnect(gone), std::vector<std::string>{}) << step;
            const std::string afterwards = path(kDisconnectedFile);
            EXPECT_EQ(coupla.save(afterwards), std::vector<std::string>{}) << step;
            expectTheNetworkShowsIt(step, fileText(afterwards));
            expectOnlyItsLinksGone(step, fileText(joined), gone, fileText(afterwards));
            expectClockedAndAtTheRate(step, fileText(afterwards), rate);
            expectNamesTheDevicesKeep(step, fileText(afterwards));
            expectNamesCameThrough(step, namesOf(fileText(joined)), fileText(afterwards));
        }
    }
    const std::string joinedText = fileText(joined);

    // 2. The patchbay opens TarnCoupla's file, applies it and saves it, and saves it as a template too; then opens
    // that template (File > Open Template...) on the network it was saved on, applies it and saves it. There each
    // place of the template is the device it was saved from: the network after its Apply is judged against the
    // configuration saved from the same document.
    const PatchbayRun second = patchbayAppliesAndSaves(joined, kPatchedFile, false, kPatchedTemplate);
    judgeApplied("2. the patchbay's Apply of TarnCoupla's file", second, joinedText, {}, false, rate);
    if (second.savedTemplate.empty()) {
        ADD_FAILURE() << "2. the patchbay saved no template";
    } else {
        const PatchbayRun again = patchbayAppliesAndSaves(path(kPatchedTemplate), kTemplateAppliedFile, true);
        judgeApplied("2. the patchbay's Apply of its own template", again, second.saved, {}, true, rate,
                     Writer::Patchbay);
    }

    // 3. TarnCoupla loads the patchbay's file and saves it.
    const std::string reloaded = path(kReloadedFile);
    {
        SCOPED_TRACE("TarnCoupla loads the patchbay's file");
        CouplaInTurn coupla;
        const std::string step = "3. TarnCoupla's load of the patchbay's file";
        const NetworkOnTheBus before = readNetworkOnTheBus(net());
        const std::vector<LiveDevice> live = liveDevices();
        const std::vector<std::string> said = coupla.load(path(kPatchedFile));
        if (said.empty()) {
            EXPECT_EQ(coupla.save(reloaded), std::vector<std::string>{});
            expectTheNetworkShowsIt(step, fileText(reloaded));
            expectTheSameLinks(step, second.saved, {}, fileText(reloaded));
            expectClockedAndAtTheRate(step, fileText(reloaded), rate);
            // A configuration: its names reach the devices, as the patchbay's Apply gave them.
            expectNicknamesCameThrough(step, namesOf(second.saved), fileText(reloaded));
            expectNamesTheDevicesKeep(step, fileText(reloaded));
        } else {
            expectLoadRefusedWhereItMust(step, said, second.saved, live, before);
        }
    }

    // 4. The connection manager's preset for the studio at the rate, through the patchbay's Apply; where the tool
    // makes none for a cause the studio owes, the run says so and goes on.
    std::string presetNotMade;
    if (const std::optional<std::string> preset = beside().managerPresetAt(rate, presetNotMade)) {
        const std::string presetText = fileText(*preset);
        const std::vector<LiveDevice> live = liveDevices();
        const Places places(placesOfConfiguration(studio(), presetText, live, true));
        expectClockedAndAtTheRate("4. the manager's preset", presetText, rate, places);
        const PatchbayRun fourth = patchbayAppliesAndSaves(*preset, kPresetFile);
        judgeApplied("4. the patchbay's Apply of the manager's preset", fourth, presetText, places, true, rate);
    }

    if (!presetNotMade.empty()) {
        nothingToApply(kNoPresetProperty, "4. the manager's preset tool made no preset of the studio at " +
                                              std::to_string(rate) + " Hz, so none was applied: " + presetNotMade);
    }

    // 5. The demo's saved configuration, through the patchbay's Apply; where the demo refused the studio's patch and
    // saved none, the run says so.
    std::string demoNotSaved;
    if (const std::optional<std::string> demoFile = beside().demoSavedConfiguration(demo, demoNotSaved)) {
        const std::string demoText = fileText(*demoFile);
        expectClockedAndAtTheRate("5. the demo's saved configuration", demoText,
                                  static_cast<std::uint32_t>(studio().patch.rate));
        const PatchbayRun fifth = patchbayAppliesAndSaves(*demoFile, kDemoFile);
        judgeApplied("5. the patchbay's Apply of the demo's saved configuration", fifth, demoText, {}, false,
                     static_cast<std::uint32_t>(studio().patch.rate));
    }

    if (!demoNotSaved.empty()) {
        nothingToApply(kNoDemoFileProperty, "5. the demo refused the studio's patch and saved no configuration, so "
                                            "none was applied: " + demoNotSaved);
    }

    expectEveryAlertNamesACause(m_journal.file());
}

TARN_STUDIO_CASES_OF(RoundTripOnGeneratedStudio, studioCases(roundTripSeeds(), keptRoundTripStudios()));

// The round trip's own range meets every rate and both clock sources, each seed's plan drawn on its studio as the
// patch leaves it on the simulator, as the round trip draws it.
class RoundTripSeeds : public tarn_test::SimulatedStudioFixture {};

TEST_F(RoundTripSeeds, MeetEveryRateAndBothClockSources) {
    const std::string file = home() + "/studio.json";
    EXPECT_EQ(unmetByRoundTrips(roundTripSeeds(),
                                [&](const GeneratedStudio& studio) {
                                    std::ofstream(file) << studio.scenario();
                                    startNetwork(fwsim::SimNetwork::fromScenarioFile(file));
                                    patchAsFarAsItGoes(m_plugInManager, file);
                                    return ratesAtTheStart(net());
                                }),
              std::vector<std::string>{});
}

}  // namespace
}  // namespace tarn_test::studios
