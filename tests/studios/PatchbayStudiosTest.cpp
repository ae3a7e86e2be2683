// The patchbay on generated studios, offscreen and in-process. At its start it opens the studio, or refuses it
// only for a device that slows others on the chain, naming that device. On a studio it opens, its document of the
// live network in its own main window shows one word-clock master per clock domain, is applied (refused only where
// the bus has no room for its streams or a device of it carries audio without its word clock, naming that device),
// saved, opened again and saved again: the two files are the same; the devices on another interface, which it does
// not manage, are named once. Its template of the network (File > Save As Template...) opens again (File > Open
// Template...) with every link, and its Apply makes them on the devices the enabler gives its places. Every alert
// names its cause.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AlertJournal.h"
#include "BidiIsolation.h"
#include "BandwidthJudge.h"
#include "CRoutaApp.h"
#include "ConfigurationFile.h"
#include "ConfigurationRequest.h"
#include "FileLinks.h"
#include "FileNames.h"
#include "FileText.h"
#include "GuidWords.h"
#include "HostPath.h"
#include "ItCMS.h"
#include "MainWindowStudio.h"
#include "NetworkOnTheBus.h"
#include "PatchbayLabel.h"
#include "PatchbayMessageNumbers.h"
#include "PatchbayMessages.h"
#include "RoutaAppStage.h"
#include "ScenarioPatch.h"
#include "SeedStudio.h"
#include "SimulatedDeviceNames.h"
#include "SlowDevices.h"
#include "TarnAppMgr.h"
#include "TarnAudioNode.h"
#include "TarnModelWalk.h"
#include "TarnWClkNode.h"

namespace tarn_test::studios {
namespace {

// Where two saved files part: the line of each, after the device element it falls in.
std::string firstDifference(const std::string& a, const std::string& b) {
    std::istringstream left(a);
    std::istringstream right(b);
    std::string x;
    std::string y;
    std::string device = "(before any device)";
    for (int line = 1;; ++line) {
        const bool moreLeft = static_cast<bool>(std::getline(left, x));
        const bool moreRight = static_cast<bool>(std::getline(right, y));
        if (!moreLeft && !moreRight) return "(none)";
        if (moreLeft != moreRight || x != y) {
            return "line " + std::to_string(line) + ", in " + device + ":\n  " + (moreLeft ? x : "(end)") + "\n  " +
                   (moreRight ? y : "(end)");
        }
        if (x.find("<IEEE1394Device ") != std::string::npos) device = x.substr(x.find_first_not_of(' '));
    }
}

using tarn_test::kMoreNotShownMessage;
using tarn_test::kSlowDeviceMessage;
using tarn_test::kSlowedDevicesMessage;

// How the start's refusal names a device, so that a person can find it: its name, its model where that is not its
// name, and its GUID.
std::string refusalLabel(const StudioDevice& device) {
    const std::string& name = device.shownName();
    const std::string model = device.modelName == name ? std::string() : device.modelName + ", ";
    return name + " (" + model + platform::GuidWords(device.guid) + ")";
}

// The computer's GUID in the patchbay's model.
constexpr std::uint64_t kComputer = 0;

// --- the start ---

class PatchbayStartOnGeneratedStudio : public tarn_test::SimulatedStudioFixture,
                                       public testing::WithParamInterface<StudioCase> {
protected:
    PatchbayStartOnGeneratedStudio() : m_seed(GetParam(), home()) {}
    void SetUp() override { routa_test::StageRoutaApp(); }
    void TearDown() override {
        routa_test::ForgetDocuments();
        delete m_app;
        m_app = nullptr;
        VelmorTarn::releaseCMS();
        platform::answerer::reset();
        m_seed.reportIfFailed();
    }
    // The alerts' messages and the explanations under them, as a person reads them.
    static std::vector<std::string> Alerts() {
        std::vector<std::string> texts;
        for (const platform::Question& q : platform::answerer::asked())
            texts.push_back(platform::WithoutIsolation(q.text));
        return texts;
    }
    static std::vector<std::string> Details() {
        std::vector<std::string> texts;
        for (const platform::Question& q : platform::answerer::asked())
            texts.push_back(platform::WithoutIsolation(q.detail));
        return texts;
    }

    SeedStudio m_seed;
    AlertJournalScope m_journal{home() + "/alerts.log"};
    CRoutaApp* m_app = nullptr;
};

TEST_P(PatchbayStartOnGeneratedStudio, OpensTheStudioOrRefusesItOnlyForADeviceThatSlowsOthers) {
    const GeneratedStudio& studio = m_seed.studio();
    startNetwork(fwsim::SimNetwork::fromScenarioFile(m_seed.file()));
    m_app = new CRoutaApp;
    m_app->SetDocumentMaker(&routa_test::MakeRecordingDocument);
    m_app->SpendTime(EventRecord{});

    const SlowDevices slow = slowDevicesTheEnablerSees(studio);
    if (slow.slowed.empty()) {
        EXPECT_EQ(Alerts(), std::vector<std::string>{});
        EXPECT_EQ(routa_test::MadeDocuments().size(), 1u);
        EXPECT_EQ(m_app->ExitStatus(), 0);
    } else {
        // The refusal names the devices to blame first (by name and GUID, a node no plug-in drives by the model and
        // GUID its ROM gives), where the bus tells which they are; then, under a heading of their own, the devices
        // they slow down, as many as the alert holds, and a last line that counts the rest truly.
        std::set<std::string> culprits;
        for (const StudioDevice* device : slow.culprits) {
            const std::string unlisted = device->modelName + " (" + platform::GuidWords(device->guid) + ")";
            culprits.insert(device->plugIn() ? refusalLabel(*device) : unlisted);
        }
        std::set<std::string> slowed;
        for (const StudioDevice* device : slow.slowed) slowed.insert(refusalLabel(*device));
        ASSERT_EQ(Alerts().size(), 1u) << testing::PrintToString(Alerts());
        const std::string said = Alerts().front() + "\r" + Details().front();
        const auto linesOf = [](const std::string& text) {
            std::vector<std::string> lines;
            std::istringstream in(text);
            for (std::string line; std::getline(in, line, '\r');) lines.push_back(line);
            return lines;
        };
        const std::vector<std::string> lines = linesOf(Alerts().front());
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), PatchbayMessageTexts()[kSlowDeviceMessage - 1]);
        for (auto line = lines.begin() + 1; line != lines.end(); ++line) {
            EXPECT_EQ(culprits.count(*line), 1u) << *line << " slows no device: " << said;
        }
        const std::vector<std::string> below = linesOf(Details().front());
        ASSERT_FALSE(below.empty()) << said;
        EXPECT_EQ(below.front(), PatchbayMessageTexts()[kSlowedDevicesMessage - 1]);
        std::size_t counted = 0;
        const std::string& more = PatchbayMessageTexts()[kMoreNotShownMessage - 1];
        const std::string moreStart = more.substr(0, more.find("^0"));
        for (auto line = below.begin() + 1; line != below.end(); ++line) {
            if (line + 1 == below.end() && line->rfind(moreStart, 0) == 0) {
                counted += std::stoul(line->substr(moreStart.size()));
                continue;
            }
            EXPECT_EQ(slowed.count(*line), 1u) << *line << " is not slowed: " << said;
            ++counted;
        }
        EXPECT_EQ(counted, slow.slowed.size()) << said;
        EXPECT_EQ(m_app->ExitStatus(), kRoutaRefusedExitStatus);
        EXPECT_TRUE(routa_test::MadeDocuments().empty());
    }
    expectEveryAlertNamesACause(m_journal.file());
}

TARN_STUDIO_CASES(PatchbayStartOnGeneratedStudio);

// --- the document ---

class PatchbayDocumentOnGeneratedStudio : public document_test::MainWindowStudio,
                                          public testing::WithParamInterface<StudioCase> {
protected:
    PatchbayDocumentOnGeneratedStudio() : m_seed(GetParam(), home()) {}
    void TearDown() override {
        MainWindowStudio::TearDown();
        m_seed.reportIfFailed();
    }
    // The studio as its patch section connects it, as the network holds it when the patchbay starts; the
    // connection manager's presets at hand.
    void StartStudio() override {
        installStagedBundles("/Library/Application Support/Tarn/Manager");
        start(fwsim::SimNetwork::fromScenarioFile(m_seed.file()));
        m_patched = patchAsFarAsItGoes(*busManager(), m_seed.file());
    }
    std::string SaveAs(CRoutaDoc& saved, const std::string& name, CommandT command = cmd_SaveAs) {
        platform::answerer::queue(platform::Answer::file(home() + "/" + name));
        saved.ObeyCommand(command, nullptr);
        return fileText(home() + "/" + name);
    }
    CRoutaDoc* OpenSaved(const std::string& name) {
        FSSpec file = SpecOf(home() + "/" + name);
        return Open(&file);
    }
    // Every clock domain (devices joined by word-clock cables) shows one master; a device alone at most one.
    void expectOneMasterPerClockDomain(CRoutaDoc& shown, const std::string& when) {
        std::map<std::uint64_t, std::uint64_t> domain;  // union-find
        const auto root = [&](std::uint64_t guid) {
            while (domain[guid] != guid) guid = domain[guid];
            return guid;
        };
        for (std::uint64_t guid : Devices(shown)) domain[guid] = guid;
        std::set<std::uint64_t> cabled;
        for (const auto& [from, outPlug, to, inPlug] : ClockLinks(shown)) {
            if (domain.count(from) == 0 || domain.count(to) == 0) continue;
            domain[root(from)] = root(to);
            cabled.insert(from);
        }
        std::map<std::uint64_t, std::vector<std::string>> masters;
        std::set<std::uint64_t> domainsWithCables;
        for (const auto& [guid, parent] : domain) {
            if (cabled.count(guid) != 0) domainsWithCables.insert(root(guid));
            CTarnAudioNode* node = shown.GetManager().SearchAudioNode(guid);
            CTarnWClkNode* clock = node == nullptr ? nullptr : node->GetWClkNode();
            if (clock != nullptr && clock->IsMasterNode() != 0) {
                const StudioDevice* device = m_seed.studio().device(guid);
                masters[root(guid)].push_back(device != nullptr ? device->shownName() : "the computer");
            }
        }
        for (const auto& [top, names] : masters) {
            EXPECT_EQ(names.size(), 1u) << when << ": one clock domain shows the masters "
                                        << testing::PrintToString(names);
        }
        for (std::uint64_t top : domainsWithCables) {
            EXPECT_EQ(masters.count(top), 1u) << when << ": a clock domain with cables shows no master";
        }
    }
    // The note naming the devices on the other interface: once, as the first document read the network, exactly
    // when the studio has such devices, each on a line by the model its ROM gives and its GUID.
    void expectTheOtherInterfaceNamed() {
        std::set<std::string> expected;
        for (const StudioDevice* device : m_seed.studio().devices()) {
            if (m_seed.studio().busOf(*device) == 0) continue;
            char guid[32];
            std::snprintf(guid, sizeof guid, "%016llx", static_cast<unsigned long long>(device->guid));
            expected.insert(device->modelName + " (GUID " + guid + ")");
        }
        std::vector<std::string> notes;
        for (const std::string& alert : Alerts()) {
            if (alert.rfind(PatchbayMessageTexts()[kNotManagedMessage - 1], 0) == 0) notes.push_back(alert);
        }
        if (expected.empty()) {
            EXPECT_EQ(notes, std::vector<std::string>{});
            return;
        }
        ASSERT_EQ(notes.size(), 1u) << testing::PrintToString(Alerts());
        std::set<std::string> named;
        std::istringstream lines(notes.front());
        std::string line;
        std::getline(lines, line, '\r');
        while (std::getline(lines, line, '\r')) named.insert(line);
        EXPECT_EQ(named, expected) << notes.front();
    }
    // What Apply handed the enabler, judged: the document's streams on the studio's devices (a document stands for
    // its own devices, by GUID: no spare takes a place, so what the devices say they run at, as they stood before
    // Apply, pairs nothing).
    StreamRequest requestOfApply(const std::vector<LiveDevice>& live) {
        const std::string text = fileText(home() + "/Tarn/applytemp.tnc");
        return requestOfConfiguration(m_seed.studio(), text, live, false);
    }
    BusVerdict judgedApply(const std::vector<LiveDevice>& live) {
        return judgeBus(m_seed.studio(), requestOfApply(live));
    }
    // Whether the device labelled so is joined by a connection of the request and has every stream of the bus run
    // slower than the computer's side could: where the computer's streams find no room, they find none at its
    // speed, and the alert may name it, whose connections are the ones to give up.
    bool SlowsTheComputer(const std::string& named, const BusVerdict& verdict, const StreamRequest& request) const {
        const GeneratedStudio& studio = m_seed.studio();
        if (verdict.speed >= studio.buses.front().computerSpeed) return false;
        return std::any_of(request.connected.begin(), request.connected.end(), [&](std::uint64_t guid) {
            const StudioDevice* device = studio.device(guid);
            if (device == nullptr || reachableSpeed(studio, *device) != verdict.speed) return false;
            // Where two devices share the label, the alert tells them apart by GUID.
            char withGuid[64];
            std::snprintf(withGuid, sizeof withGuid, " (GUID %016" PRIx64 ")", guid);
            return named == patchbayLabel(*device) || named == patchbayLabel(*device) + withGuid;
        });
    }
    std::vector<LiveDevice> LiveDevices() {
        return liveDevicesOf(net(), m_seed.studio(), ratesTheDevicesSay(m_seed.studio(), net()));
    }
    // The devices of the document (the computer 0) whose audio is cabled while neither of their word-clock plugs
    // is, the slaves first, each kind in the model's order: Apply's check names the first (a slave no cable feeds
    // has no clock at all; a master that feeds none has its own).
    static std::vector<std::uint64_t> UnclockedAudio(CRoutaDoc& shown) {
        std::set<std::uint64_t> audio;
        for (const auto& [from, outPlug, to, inPlug] : AudioLinks(shown)) audio.insert({from, to});
        std::set<std::uint64_t> clocked;
        for (const auto& [from, outPlug, to, inPlug] : ClockLinks(shown)) clocked.insert({from, to});
        std::vector<std::uint64_t> found;
        TarnVisitBuses(shown.GetManager(), [&](CTarnInterfaceList&, CTarnBusList& bus) {
            for (const CTarnNodeList* list = bus.GetRootNode(); list != nullptr; list = list->GetNextNode()) {
                const CTarnAudioNode* node = list->GetAudioNode();
                if (node != nullptr && audio.count(node->GetGuid()) != 0 && clocked.count(node->GetGuid()) == 0)
                    found.push_back(node->GetGuid());
            }
            return false;
        });
        std::stable_partition(found.begin(), found.end(), [&](std::uint64_t guid) {
            return shown.GetManager().SearchAudioNode(guid)->GetWClkNode()->IsMasterNode() == 0;
        });
        return found;
    }
    std::string LabelOf(std::uint64_t guid) const {
        const StudioDevice* device = m_seed.studio().device(guid);
        return device != nullptr ? patchbayLabel(*device) : kPatchbayComputerLabel;
    }
    // Apply refuses the document it shows only where the studio says it must: the bus has no room for its streams
    // (the judge's verdict, naming a device whose streams can have been the ones that found none, or the computer or
    // none for the computer's), or a device of it carries audio with its word clock unconnected (the alert names that
    // device on a line of its own), or the document connects no word-clock output at all (a studio whose only
    // clock cable runs at a rate the patchbay's table gives its slave no place for: opening it said so). Any other
    // alert fails. Each refusal comes before Apply touches the network: the bus, the devices' outputs and rates and
    // the computer's streams stay as they were (a load the bus turned down after everything was disconnected is no
    // refusal of the document but a check that let through what does not fit).
    void expectRefusedOnlyWhereItMust(const std::vector<std::string>& alerts,
                                      const std::vector<std::uint64_t>& unclocked, bool clockCabled,
                                      const NetworkOnTheBus& before, const std::vector<LiveDevice>& live) {
        const auto refusal = [](const std::string& alert) {
            const std::string message = alert.substr(0, alert.find('\r'));
            return message == PatchbayMessageTexts()[kNoRoomMessage - 1] ||
                   message == PatchbayMessageTexts()[kUnclockedAudioMessage - 1] ||
                   message == PatchbayMessageTexts()[kNoClockMasterMessage - 1];
        };
        if (std::any_of(alerts.begin(), alerts.end(), refusal)) {
            const NetworkOnTheBus after = readNetworkOnTheBus(net());
            EXPECT_TRUE(after == before) << "the refused Apply changed the network:"
                                         << NetworkOnTheBus::difference(before, after) << "\n"
                                         << testing::PrintToString(alerts);
        }
        for (const std::string& alert : alerts) {
            const std::size_t lineEnd = alert.find('\r');
            const std::string message = alert.substr(0, lineEnd);
            const std::string named = lineEnd == std::string::npos ? "" : alert.substr(lineEnd + 1);
            if (message == PatchbayMessageTexts()[kNoClockMasterMessage - 1]) {
                EXPECT_FALSE(clockCabled) << "the document connects a word-clock output, yet: " << alert;
                continue;
            }
            if (message == PatchbayMessageTexts()[kUnclockedAudioMessage - 1]) {
                if (unclocked.empty()) {
                    ADD_FAILURE() << "every device carrying audio has its word clock, yet: " << alert;
                } else {
                    EXPECT_EQ(named.rfind(LabelOf(unclocked.front()), 0), 0u) << alert;
                }
                continue;
            }
            if (message != PatchbayMessageTexts()[kNoRoomMessage - 1]) {
                ADD_FAILURE() << "Apply refused the document it shows: " << alert;
                continue;
            }
            const StreamRequest request = requestOfApply(live);
            const BusVerdict verdict = judgeBus(m_seed.studio(), request);
            if (verdict.fits()) {
                ADD_FAILURE() << "the bus has room for the document's streams (" << verdict.text()
                              << "), yet: " << alert;
            } else if (named.empty() || named.rfind(kPatchbayComputerLabel, 0) == 0) {
                EXPECT_TRUE(verdict.mayBeShortOf(nullptr))
                    << "no device or the computer named, yet the computer's streams cannot have found no room ("
                    << verdict.text() << "): " << alert;
            } else {
                const bool may = std::any_of(verdict.mayFindNoRoom.begin(), verdict.mayFindNoRoom.end(),
                                             [&](const BusShare* share) {
                                                 return share->device != nullptr && patchbayLabel(*share->device) == named;
                                             }) ||
                                 (verdict.mayBeShortOf(nullptr) && SlowsTheComputer(named, verdict, request));
                EXPECT_TRUE(may) << "the streams of the device named cannot have been the ones that found no room ("
                                 << verdict.text() << ")\n" << alert;
            }
        }
    }

    SeedStudio m_seed;
    AlertJournalScope m_journal{home() + "/alerts.log"};
    // The live devices a restore of the preset gives a place (as the judge pairs them) that do not say they run at
    // the rate.
    std::vector<std::uint64_t> placedOffTheRate(const std::string& text, const std::vector<LiveDevice>& live,
                                                int rate) const {
        std::vector<std::uint64_t> off;
        for (const auto& [fileGuid, liveGuid] : placesOfConfiguration(m_seed.studio(), text, live, true)) {
            const auto device = std::find_if(live.begin(), live.end(),
                                             [guid = liveGuid](const LiveDevice& d) { return d.guid == guid; });
            if (device != live.end() && !holdsRate(device->rates, rate)) off.push_back(liveGuid);
        }
        return off;
    }
    bool m_patched = false;  // the whole patch was made
};

TEST_P(PatchbayDocumentOnGeneratedStudio, ShowsOneMasterPerClockDomainAppliesAndSavesTheSameFileTwice) {
    if (!slowDevicesTheEnablerSees(m_seed.studio()).slowed.empty()) {
        GTEST_SKIP() << "the patchbay does not open this studio (its start refuses it; the start's case checks why)";
    }
    CTarnAppMgr::ForgetDevicesNotManagedNote();
    OpenInMainWindow();
    expectTheOtherInterfaceNamed();
    expectOneMasterPerClockDomain(*document, "opened on the network");

    platform::answerer::reset();
    LCommander::SwitchTarget(document->GetWindow());
    const std::vector<std::uint64_t> unclocked = UnclockedAudio(*document);
    // The demo's patch clocks the computer from its master, as the menu application does: the computer carries
    // audio at that clock.
    if (m_patched) {
        EXPECT_EQ(std::count(unclocked.begin(), unclocked.end(), kComputer), 0) << "the computer has no word clock";
    }
    const bool clockCabled = !ClockLinks(*document).empty();
    const NetworkOnTheBus before = readNetworkOnTheBus(net());
    const std::vector<LiveDevice> live = LiveDevices();
    document->Apply(1000);
    expectRefusedOnlyWhereItMust(Alerts(), unclocked, clockCabled, before, live);
    expectOneMasterPerClockDomain(*document, "after Apply");

    // Saved under names with spaces and letters beyond ASCII and beyond Mac Roman, as a concert hall names files.
    const std::string firstName = "Konzert M\xC3\xA4rz \xE2\x80\x93 Sal\xC4\x83.tnc";
    const std::string first = SaveAs(*document, firstName);
    ASSERT_FALSE(first.empty()) << "nothing was saved";
    // The names come through byte for byte: the document saved gives each device the name the studio gives it, the
    // name it keeps in its own memory and the name the network's read-back gives it.
    const FileNames saved = namesOf(first);
    EXPECT_EQ(namesNotTheStudios(m_seed.studio(), saved), std::vector<std::string>{});
    EXPECT_EQ(namesNotOnTheDevices(m_seed.studio(), saved, nicknamesOnTheDevices(net())), std::vector<std::string>{});
    const std::string readBack = fileText(home() + "/Tarn/updatetemp.tnc");
    if (!readBack.empty()) {
        EXPECT_EQ(nicknamesChanged(m_seed.studio(), namesOf(readBack), saved), std::vector<std::string>{});
    }
    CRoutaDoc* reopened = OpenSaved(firstName);
    ASSERT_NE(reopened, nullptr);
    expectOneMasterPerClockDomain(*reopened, "opened from its file");
    const std::string second = SaveAs(*reopened, "Zweite B\xC3\xBChne S\xC3\xBC" "d.tnc");
    EXPECT_TRUE(second == first) << "saved, opened and saved again, the file changed: " << firstDifference(first, second);
    expectEveryAlertNamesACause(m_journal.file());
}

// The patchbay's template of the network as it opened it (File > Save As Template...), opened again (File > Open
// Template...) on the network it was saved on: it says nothing but that Apply finds its devices, and keeps every link
// of the file (saved as a template again, it holds them all). There each place is the device it was saved from, so
// its Apply is refused only where the configuration saved from the same document would be (for want of room, a
// device carrying audio without its word clock, no word-clock link at all), and otherwise leaves the network's
// read-back holding every link of that configuration, and nothing more.
TEST_P(PatchbayDocumentOnGeneratedStudio, ItsOwnTemplateOpensWithEveryLinkAndApplyMakesThemAll) {
    if (!slowDevicesTheEnablerSees(m_seed.studio()).slowed.empty()) {
        GTEST_SKIP() << "the patchbay does not open this studio (its start refuses it; the start's case checks why)";
    }
    const GeneratedStudio& studio = m_seed.studio();
    OpenInMainWindow();
    // The devices carrying audio without a word clock, as the network's document shows them: the template's Apply
    // names the first as that document's would.
    const std::vector<std::uint64_t> unclocked = UnclockedAudio(*document);
    platform::answerer::reset();
    const std::string configuration = SaveAs(*document, "B\xC3\xBChne S\xC3\xBC" "d.tnc");
    const ConfigurationFile file = readConfigurationFile(configuration);
    const std::string templateName = "Vorlage B\xC3\xBChne S\xC3\xBC" "d.tnx";
    const std::string saved = SaveAs(*document, templateName, cmd_TemplateSave);
    ASSERT_FALSE(saved.empty()) << "no template was saved";
    ASSERT_EQ(Alerts(), std::vector<std::string>{});

    FSSpec templateFile = SpecOf(home() + "/" + templateName);
    OpenInMainWindow(&templateFile, false, true);
    for (const std::string& alert : Alerts()) {
        EXPECT_EQ(alert, PatchbayMessageTexts()[kTemplateWaitsForApplyMessage - 1]) << "opening the template said it";
    }
    platform::answerer::reset();
    const std::string again = SaveAs(*document, "Vorlage wieder.tnx", cmd_TemplateSave);
    const LinkChanges reopened = compareLinks(linksOf(readConfigurationFile(saved)), linksOf(readConfigurationFile(again)));
    EXPECT_TRUE(reopened.none()) << "the template opened and saved as a template again:"
                                 << changesText(studio, reopened);

    platform::answerer::reset();
    LCommander::SwitchTarget(document->GetWindow());
    const std::vector<LiveDevice> live = LiveDevices();
    const NetworkOnTheBus before = readNetworkOnTheBus(net());
    std::filesystem::remove(home() + "/Tarn/updatetemp.tnc");
    document->Apply(1000);
    const std::vector<std::string> applying = Alerts();
    expectRefusedOnlyWhereItMust(applying, unclocked, holdsAWordClockLink(file), before, live);
    if (!applying.empty()) return;
    const std::string readBack = fileText(home() + "/Tarn/updatetemp.tnc");
    ASSERT_FALSE(readBack.empty()) << "Apply left no read-back";
    const LinkChanges applied = compareLinks(linksOf(file), linksOf(readConfigurationFile(readBack)));
    EXPECT_TRUE(applied.none()) << "the network after Apply against the configuration of the same document:"
                                << changesText(studio, applied);
    expectEveryAlertNamesACause(m_journal.file());
}

// Each of the connection manager's presets loaded onto the studio as the manager loads one (a template; the devices
// it names that are not here the service keeps as placeholders while it restores the others, and lets go), and the
// network then written to the hand-off file as the manager writes it: the file, opened in the patchbay, passes
// Apply's word-clock check, every device that carries audio, the computer among them, having its word clock. A
// preset may be refused only where the studio cannot take it, as the manager's loads are judged: for want of room,
// where the judge says its streams do not fit on the network as it stood (the devices paired by what they said they
// run at before the load), or for its rate, where a device it gives a place does not run at the rate; it hands
// nothing off then. A preset the judge says the studio takes is loaded.
// The enabler's codes a preset's restore may fail with where the studio cannot take it: no room on the bus, no
// channel free, the rate refused.
constexpr ETarnCode kNoRoomCode = 1005;
constexpr ETarnCode kNoChannelsCode = 1012;
constexpr ETarnCode kUnsupportedRateCode = 1018;

TEST_P(PatchbayDocumentOnGeneratedStudio, TheHandOffOfEachPresetTheManagerRestoresPassesApplysWordClockCheck) {
    if (!slowDevicesTheEnablerSees(m_seed.studio()).slowed.empty()) {
        GTEST_SKIP() << "the patchbay does not open this studio (its start refuses it; the start's case checks why)";
    }
    const std::string presets = platform::HostPath("/Library/Application Support/Tarn/Manager/Presets/");
    for (const char* rate : {"44100", "48000", "88200", "96000"}) {
        SCOPED_TRACE(std::string("the preset at ") + rate);
        const std::string text = fileText(presets + "Studio " + rate + ".tnx");
        ASSERT_FALSE(text.empty());
        const std::vector<LiveDevice> live =
            liveDevicesOf(net(), m_seed.studio(), ratesTheDevicesSay(m_seed.studio(), net()));
        const BusVerdict verdict = judgeBus(m_seed.studio(), requestOfConfiguration(m_seed.studio(), text, live, true));
        const std::vector<std::uint64_t> offRate = placedOffTheRate(text, live, std::stoi(rate));
        VelmorTarn::ItCMS* service = VelmorTarn::createtCMS();
        // The service fails with the enabler's code.
        ETarnCode refused = 0;
        try {
            service->setConfiguration(text, true, true, true);
        } catch (ETarnCode code) {
            refused = code != 0 ? code : -1;
        } catch (...) {
            refused = -1;
        }
        busManager()->destroyAllPlaceholderDevices();
        std::string handOff;
        if (refused == 0) service->getConfiguration(handOff);
        VelmorTarn::releaseCMS();
        if (refused == kNoRoomCode || refused == kNoChannelsCode) {
            EXPECT_FALSE(verdict.fits()) << "refused for want of room (" << refused << "), where the preset's streams "
                                         << "fit: " << verdict.text();
            continue;
        }
        if (refused == kUnsupportedRateCode) {
            EXPECT_FALSE(offRate.empty()) << "refused for its rate, where every device it places runs at " << rate;
            continue;
        }
        ASSERT_EQ(refused, 0) << "the load failed";
        EXPECT_TRUE(verdict.fits()) << "loaded, where the judge says its streams do not fit: " << verdict.text();

        FSSpec file = FileIn(std::string("cmsave-") + rate + ".tnc", handOff);
        platform::answerer::reset();
        CRoutaDoc* opened = Open(&file);
        ASSERT_NE(opened, nullptr);
        platform::answerer::reset();
        EXPECT_EQ(UnclockedAudio(*opened), std::vector<std::uint64_t>{}) << "carrying audio without a word clock";
        EXPECT_EQ(opened->GetManager().CheckBeforeBeingReflected(true), 1) << testing::PrintToString(Alerts());
        EXPECT_EQ(Alerts(), std::vector<std::string>{});
        delete opened;
    }
}

// The fixed seeds and, beside them, studios whose document met a fault now mended: 23, 181 and 635 tight buses whose
// patch stopped at a computer stream that found no room, which keeps its channel and its link and holds no
// bandwidth, so Apply's check counts nothing of it as given back (23 and 635 with a slower device that has the
// computer's streams run at S200).
std::vector<std::uint64_t> PatchbayDocumentSeeds() {
    std::vector<std::uint64_t> seeds = fixedSeeds();
    seeds.insert(seeds.end(), {23, 181, 635});
    return seeds;
}

TARN_STUDIO_CASES_OF(PatchbayDocumentOnGeneratedStudio, studioCases(PatchbayDocumentSeeds(), keptStudioFiles()));

}  // namespace
}  // namespace tarn_test::studios
