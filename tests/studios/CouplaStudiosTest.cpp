// The menu application on generated studios, patched first as their scenario says: its start (the bus container,
// the slow-device check and the restore of the last configuration) changes no device's rate and warns of a slow
// device exactly when one slows others, giving its speed and naming the devices a plug-in drives that slow another
// (from the studio file and the chain rule); then each
// device, chosen in its Devices menu, joins the computer or is refused, for the rate where it does not run at the
// network's and otherwise only where the judge says the streams of the join do not fit, in a window captioned with
// it that names whose streams found no room (it, or the computer) and the cause; a refusal leaves the network as the
// simulator showed it; after a join the streams the computer asked the kernel for are those the judge says the join
// makes, and the judge's sum for the bus is what the bus has taken; the devices joined before keep their links (their
// outputs on their channels, the computer's streams). The judge reads the bus from the simulator and the joins the
// run made, never the programs' objects (JoinRequest.h, NetworkOnTheBus.h), and names devices as the studio file
// does (CouplaLabel.h); the network's rate is the one the studio's devices run at, from their registers. Every alert
// names its cause.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "AlertJournal.h"
#include "BandwidthJudge.h"
#include "ComputerStreams.h"
#include "CouplaLabel.h"
#include "FileNames.h"
#include "FileText.h"
#include "JoinRefusal.h"
#include "JoinRequest.h"
#include "MenusOnStudioFixture.h"
#include "NetworkOnTheBus.h"
#include "S200WarningChecker.h"
#include "ScenarioPatch.h"
#include "SeedStudio.h"
#include "SendingSpeed.h"
#include "SlowDevices.h"
#include "SimulatedDeviceNames.h"
#include "SimulatedDeviceRates.h"

namespace tarn_test::studios {
namespace {

// The slow-device warning's caption and its text, before the devices it names, for a slow device of that speed
// (Mbit/s).
const char* const kSlowDeviceCaption = "Device Configuration Warning";
std::string slowDeviceWarning(int mbps) {
    const std::string speed = "S" + std::to_string(mbps);
    return "An slower device (" + speed + ") has been connected between two higher speed devices.\nThis will reduce "
           "the number of channels that can transmitted between the two devices. For best results connect the " +
           speed + " device at the end of the chain.";
}
// The rate the network starts at where no device of the studio keeps one.
constexpr UInt32 kRateWithoutDevices = 44100;

// The rate the menu application starts the network at: the one most of the devices a plug-in drives on the first
// bus run at, as their registers keep them (the lowest of rates equally many run at), which another program may
// have set (coupla/README.md).
UInt32 rateTheStudioRunsAt(const GeneratedStudio& studio, fwsim::SimNetwork& net) {
    const std::map<std::uint64_t, UInt32> kept = ratesKeptOnTheBus(net);
    std::map<UInt32, int> devicesAt;
    for (const StudioDevice* device : studio.devicesOnBus(0, true)) {
        const auto rate = kept.find(device->guid);
        if (rate != kept.end() && rate->second != 0) ++devicesAt[rate->second];
    }
    UInt32 most = kRateWithoutDevices;
    int count = 0;
    for (const auto& [rate, devices] : devicesAt) {
        if (devices > count) std::tie(most, count) = std::pair(rate, devices);
    }
    return most;
}

// The first bus seen from its other end: the computer past the chain's last node.
StudioBus fromTheOtherEnd(const StudioBus& bus) {
    StudioBus reversed = bus;
    std::reverse(reversed.devices.begin(), reversed.devices.end());
    return reversed;
}

// The speed each device of the bus is reached at from the computer at the chain's start, in chain order.
std::vector<int> pathSpeeds(const StudioBus& bus) {
    std::vector<int> speeds;
    int path = bus.computerSpeed;
    for (const StudioDevice& device : bus.devices) speeds.push_back(path = std::min(path, device.speed));
    return speeds;
}

// The nodes, by GUID, at which the path from the computer at the chain's start falls to a speed that slows a device
// a plug-in drives behind them: below both that device's own speed and the computer's. (A slower node further on,
// where the path already runs at its speed, slows nobody.) Those a plug-in drives, or (`driven` false) those none
// drives, which the menu does not list.
std::set<std::uint64_t> whereThePathFalls(const StudioBus& bus, bool driven = true) {
    const std::vector<int> path = pathSpeeds(bus);
    const std::vector<StudioDevice>& chain = bus.devices;
    std::set<std::uint64_t> found;
    for (std::size_t j = 0; j < chain.size(); ++j) {
        const int before = j == 0 ? bus.computerSpeed : path[j - 1];
        if (chain[j].plugIn() != driven || path[j] >= before) continue;
        for (std::size_t k = j + 1; k < chain.size(); ++k) {
            if (chain[k].plugIn() && path[j] < std::min(chain[k].linkSpeed(), bus.computerSpeed)) {
                found.insert(chain[j].guid);
                break;
            }
        }
    }
    return found;
}

// The devices the slow-device warning names, from the studio file and the chain rule, in the order of their GUIDs
// (the bus manager's), each as the Devices menu names it: those a plug-in drives at which the path from the computer
// falls to a speed that slows a device behind them. The check reads the chain from the path speeds of the devices it
// sees; it does not know where on it the computer sits, and names a device only where it slows another wherever the
// computer could be. Where it sees every node, the computer sits at an end: at the chain's start, or past its last
// node where that gives every device the path speed it has (an S200 device at each end). Where it does not see a
// node, the computer could sit there too: it names some of them (`whole` false).
struct Blamed {
    std::vector<std::string> labels;
    bool whole = true;
};
Blamed blamedByTheChainRule(const GeneratedStudio& studio) {
    const StudioBus& bus = studio.buses.front();
    Blamed found;
    found.whole = studio.devicesOnBus(0, false).empty();
    std::set<std::uint64_t> blamed = whereThePathFalls(bus);
    const StudioBus reversed = fromTheOtherEnd(bus);
    std::vector<int> fromTheEnd = pathSpeeds(reversed);
    std::reverse(fromTheEnd.begin(), fromTheEnd.end());
    if (found.whole && fromTheEnd == pathSpeeds(bus)) {
        const std::set<std::uint64_t> thereToo = whereThePathFalls(reversed);
        std::erase_if(blamed, [&](std::uint64_t guid) { return thereToo.count(guid) == 0; });
    }
    for (const std::uint64_t guid : blamed) found.labels.push_back(couplaLabel(studio, *studio.device(guid)));
    // After them, a slow node no plug-in drives, by the model its ROM gives and its GUID, in the order of the chain
    // (its physical ids): named only where the check is sure of it, so among those to blame.
    const std::set<std::uint64_t> undriven = whereThePathFalls(bus, false);
    for (const StudioDevice& node : bus.devices) {
        if (undriven.count(node.guid) == 0) continue;
        found.labels.push_back(node.modelName + " (" + platform::GuidWords(node.guid) + ")");
    }
    return found;
}

// The names on the line under a warning's text ("A, B"), in its order; none where the text ends the warning. Each
// name is read whole as one of the labels that may come (the longest that the line holds there, followed by its end
// or the next name), whatever characters it holds, a comma among them; words that are none of them, up to the next
// comma, as they stand.
std::vector<std::string> namesAfter(const std::string& warning, const std::string& text,
                                    const std::vector<std::string>& labels) {
    static const std::string kBetween = ", ";
    std::vector<std::string> names;
    if (warning.size() <= text.size() + 1) return names;
    const std::string line = warning.substr(text.size() + 1);
    for (std::size_t start = 0; start <= line.size();) {
        std::size_t end = std::string::npos;
        for (const std::string& label : labels) {
            const std::size_t after = start + label.size();
            const bool ends = after == line.size() || line.compare(after, kBetween.size(), kBetween) == 0;
            if (line.compare(start, label.size(), label) == 0 && ends && (end == std::string::npos || after > end))
                end = after;
        }
        if (end == std::string::npos) end = std::min(line.find(kBetween, start), line.size());
        names.push_back(line.substr(start, end - start));
        start = end + kBetween.size();
    }
    return names;
}

class CouplaOnGeneratedStudio : public MenusOnStudioFixture, public testing::WithParamInterface<StudioCase> {
protected:
    CouplaOnGeneratedStudio() : m_seed(GetParam(), home()) {}
    ~CouplaOnGeneratedStudio() override { m_speedCheck.reset(); }
    void TearDown() override { m_seed.reportIfFailed(); }

    const GeneratedStudio& studio() const { return m_seed.studio(); }

    // The studio as another program left it.
    void startStudio() {
        startNetwork(fwsim::SimNetwork::fromScenarioFile(m_seed.file()));
        patchAsFarAsItGoes(m_plugInManager, m_seed.file());
    }
    // The application's start on the studio: the bus container, the slow-device check, the main menu, and its
    // restore of the last configuration (due at once rather than in a second).
    void startApplication() {
        m_before = ratesOnTheDevices(net());
        m_placesWhenTaken = midiInputPlacesOf(net(), studio());
        std::filesystem::create_directories(home() + "/Tarn");
        m_service = VelmorTarn::createtCMS();
        m_container = std::make_unique<CTarnBusContainer>(m_service);
        m_speedCheck = std::make_unique<S200WarningChecker>(m_container.get(), m_service);
        buildMainMenu();
        m_mainMenu->restoreTimer()->setInterval(0);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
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

    // A join is refused for the rate where the device does not run at the network's, and otherwise only for want
    // of room on the bus, naming whose streams found none and the resource, as the judge takes it (JoinRefusal.h).
    void expectRefusedWithItsCause(const std::string& said, const StudioDevice& candidate,
                                   const ComputerStreams& computer, UInt32 rate, const std::set<UInt64>& joined,
                                   const std::optional<JoinInputs>& inputs, std::optional<std::uint32_t> midiPlace,
                                   bool sentBefore, std::optional<int> sendsAt) {
        const RefusedJoin join{&candidate, rate, &computer, joined, inputs, midiPlace, sentBefore, sendsAt};
        const JoinRefusalJudgement judged = judgeRefusedJoin(studio(), net(), join);
        if (!judged.failure.empty()) {
            ADD_FAILURE() << judged.failure << ", yet: " << said;
            return;
        }
        EXPECT_EQ(said, judged.said) << judged.why;
    }

    SeedStudio m_seed;
    AlertJournalScope m_journal{home() + "/alerts.log"};
    std::map<UInt64, UInt32> m_before;
    // Where the devices' MIDI inputs listened as the application took them.
    MidiInputPlaces m_placesWhenTaken;
    std::unique_ptr<S200WarningChecker> m_speedCheck;
};

TEST_P(CouplaOnGeneratedStudio, StartsKeepingEveryRateAndEachDeviceJoinsOrIsRefusedWithItsCause) {
    startStudio();
    // The network runs at the rate the studio runs at, read before the start: starting sets no device to it.
    const UInt32 networkRate = rateTheStudioRunsAt(studio(), net());
    startApplication();
    expectNoRateChangedThatNobodyAskedFor({}, networkRate, "after the start");

    // The slow-device warning: exactly when a device the enabler sees is reached more slowly than it links. After
    // its text it names, on a line of their own joined by commas, the devices a plug-in drives that slow one (the
    // chain rule on the studio file); where the check cannot be sure of them (a node it does not see, so that the
    // computer could sit at more than one place of the chain), those it names are among them, and the text may end
    // the warning.
    const SlowDevices slow = slowDevicesTheEnablerSees(studio());
    const std::vector<std::string> atStart = shownWarnings();
    if (slow.slowed.empty()) {
        EXPECT_EQ(atStart, std::vector<std::string>{});
    } else {
        ASSERT_EQ(atStart.size(), 1u) << testing::PrintToString(atStart);
        // The speed it gives is the slow device's: of several, the slowest, the speed the devices behind it are
        // reached at.
        int slowest = slow.culprits.front()->speed;
        for (const StudioDevice* culprit : slow.culprits) slowest = std::min(slowest, culprit->speed);
        const std::string text = std::string(kSlowDeviceCaption) + ": " + slowDeviceWarning(slowest);
        ASSERT_EQ(atStart.front().substr(0, text.size()), text);
        const Blamed blamed = blamedByTheChainRule(studio());
        const std::vector<std::string> named = namesAfter(atStart.front(), text, blamed.labels);
        if (blamed.whole) {
            EXPECT_EQ(named, blamed.labels) << atStart.front();
        } else {
            // Those named are among the devices to blame, in their order.
            std::size_t next = 0;
            for (const std::string& name : named) {
                while (next < blamed.labels.size() && blamed.labels[next] != name) ++next;
                EXPECT_LT(next, blamed.labels.size()) << name << " slows no device a plug-in drives, or is named out "
                                                      << "of order: " << atStart.front();
                ++next;
            }
        }
    }
    closeShownWarnings();

    // Each device of the menu, one after the other. The joins made, as the run saw them: no window, the computer's
    // streams for the device made and held.
    std::set<UInt64> joined;
    for (const StudioDevice* candidate : studio().devices()) {
        if (connectionMenu().items().count(candidate->guid) == 0 || joined.count(candidate->guid) != 0) continue;
        if (device(candidate->guid) == nullptr) continue;
        SCOPED_TRACE("joining " + candidate->shownName());
        const std::set<UInt64> joinedBefore = joined;
        const NetworkOnTheBus before = readNetworkOnTheBus(net());
        const ComputerStreams computer(net().streamDevice());
        const int rate = static_cast<int>(networkRate);
        const std::optional<JoinInputs> inputs = joinInputsOf(net(), *candidate, rate);
        const std::optional<std::uint32_t> midiPlace = midiPlaceOfTheJoin(net(), *candidate, m_placesWhenTaken);
        const bool sentBefore = sendsOnTheBus(net(), *candidate, joined);
        const std::optional<int> sendsAt = speedItSendsAt(net(), *candidate);

        choose(candidate->guid, true);
        const std::vector<std::string> said = shownWarnings();
        // A join makes streams of its own: the computer's streams for the devices joined before stay as they were.
        EXPECT_EQ(computer.heldBeforeAtTheirFullest(), computer.heldBefore());
        if (said.empty()) {
            ASSERT_TRUE(inputs.has_value()) << "joined at " << networkRate << " Hz, a rate it cannot run at";
            joined.insert(candidate->guid);
            // The streams the join asked the kernel for are those the judge says it makes: a join that asks more
            // takes bandwidth no plug uses, and may be refused for it.
            std::vector<StreamShape> asked = computer.madeAndHeld();
            std::sort(asked.begin(), asked.end());
            const std::vector<StreamShape> layout =
                computerStreamsAJoinMakes(*inputs, midiPlace, numbersTheNextStreamZero(computer.heldBefore()));
            EXPECT_EQ(asked, layout) << "the computer's streams the join made, against those the join makes";
            // The device sends: its registers show its output running (a test device's streams are its plug-in's
            // alone).
            if (std::strcmp(candidate->kind->model, "testnode") != 0) {
                EXPECT_TRUE(sendsOnTheBus(net(), *candidate, {})) << "joined, yet its output does not run";
            }
            // What the judge sums for the bus is what the bus has taken.
            std::vector<StreamShape> streams = computer.heldBefore();
            streams.insert(streams.end(), asked.begin(), asked.end());
            const BusVerdict verdict =
                judgeBus(studio(), requestOfJoin(studio(), net(), joinedBefore, candidate->guid, rate, streams));
            EXPECT_EQ(verdict.freeUnits - verdict.neededUnits(), static_cast<int>(net().irm().bandwidthAvailable()))
                << "the judge's sum for the bus after the join, " << verdict.text();
        } else {
            ASSERT_EQ(said.size(), 1u) << "a refusal is said once: " << testing::PrintToString(said);
            expectRefusedWithItsCause(said.front(), *candidate, computer, networkRate, joined, inputs, midiPlace,
                                      sentBefore, sendsAt);
            // No link of the device's, no stream of the computer's for it and no resource taken stays: the network
            // as the simulator shows it is as it was.
            const NetworkOnTheBus after = readNetworkOnTheBus(net());
            EXPECT_TRUE(after == before) << "the refused join changed the network:"
                                         << NetworkOnTheBus::difference(before, after);
        }
        EXPECT_EQ(NetworkOnTheBus::linksGone(before, readNetworkOnTheBus(net()), joinedBefore),
                  std::vector<std::string>{})
            << "the devices joined before lost links";
        closeShownWarnings();
        expectNoRateChangedThatNobodyAskedFor(joined, networkRate, "after joining " + candidate->shownName());
    }

    // The names come through the joins byte for byte: the hand-off file gives each device the name the studio gives
    // it and the name the device keeps in its own memory.
    const FileNames handedOff = namesOf(fileText(home() + "/Tarn/cmsave.tnc"));
    EXPECT_EQ(namesNotTheStudios(studio(), handedOff), std::vector<std::string>{});
    EXPECT_EQ(namesNotOnTheDevices(studio(), handedOff, nicknamesOnTheDevices(net())), std::vector<std::string>{});
    expectEveryAlertNamesACause(m_journal.file());
}

TARN_STUDIO_CASES(CouplaOnGeneratedStudio);

}  // namespace
}  // namespace tarn_test::studios
