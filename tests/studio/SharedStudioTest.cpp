// Programs started by hand on one studio, the simulator daemon's built-in one, in a person's session under a
// private Xvfb: the computer's stream device serves one program at a time, so whichever program comes second finds
// the network held. It says so in its window, and ends cleanly once the person answers (Return); the first program
// runs on with the network as it left it (the daemon's network read as a device sees it before and after, and the
// hand-off file the first wrote), and quits as it would have. A program that never gets to hold the network, for any
// cause (another program holds it, the studio's file could not be read, the computer has no FireWire), ends as the
// person ends it leaving every file of the network as it found it. A person's keys and clicks reach the programs
// through the X server's XTEST extension; every wait is on a condition with a bound. Screenshots stay in
// studio-run-shared-<case> of the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CouplaPerson.h"
#include "ManagerPerson.h"
#include "NetworksFiles.h"
#include "StudioBounds.h"
#include "StudioFixture.h"
#include "StudioNetwork.h"
#include "StudioProcesses.h"
#include "XServer.h"

using namespace studiotest;

namespace {

// What each program says when another holds the network, after its caption, as the journal writes it.
const std::string kRoutaSaysHeld =
    "TarnRouta: Another program holds the FireWire network: the computer's audio and MIDI streams are open in it. "
    "Quit that program, then start TarnRouta again.";
const std::string kCouplaSaysHeld =
    "Device Configuration Warning: Another program holds the FireWire network: the computer's audio and MIDI "
    "streams are open in it. Quit that program, then start TarnCoupla again.";
// TarnRouta's exit status when it refused to run on the studio it found.
constexpr int kRoutaRefused = 1;

std::string caseName() { return testing::UnitTest::GetInstance()->current_test_info()->name(); }

class SharedStudio : public StudioFixture {
protected:
    SharedStudio() : StudioFixture(std::string(TARN_STUDIO_ARTIFACTS) + "-shared-" + caseName()), m_person(*this) {}

    // The patchbay started, once its first document shows and answers (its splash gone).
    std::optional<Process> startRouta(XWindow& document) {
        std::optional<Process> routa(std::in_place, std::vector<std::string>{kRouta}, programEnvironment(),
                                     log("TarnRouta"));
        document = m_x->waitForWindow(
            [&](const XWindow& w) { return w.pid == routa->pid() && w.title.rfind("untitled", 0) == 0; }, kStartMs);
        if (document.id == 0 || !m_x->settled(document, kStartMs)) return std::nullopt;
        // While the splash shows it has the keyboard and a key sent to the document does nothing.
        const XWindow shown = document;
        const auto splashGone = [&] {
            return !windowOf(routa->pid(), [&](const XWindow& w) { return w.id != shown.id && !w.popup; });
        };
        if (!m_x->waitUntil(splashGone, kStartMs)) return std::nullopt;
        return routa;
    }
    // The second program, started while the first holds the network: it tells the person `said`, in a window of
    // its own, and ends once the person answers it with Return. Its exit status, or why not.
    struct Refusal {
        int status = -1;
        std::string failure;
    };
    Refusal refusedSecond(Process& second, const std::string& said) {
        if (!m_x->waitUntil([&] { return told(second.pid(), said); }, kStartMs))
            return {-1, "it did not say that another program holds the network; it told: " + allTold(second)};
        // Its window in front of its others (a splash that is going may still be listed).
        XWindow alert;
        m_x->waitUntil(
            [&] {
                for (const XWindow& w : m_x->visibleWindows())
                    if (w.pid == second.pid() && !w.popup) alert = w;
                return alert.id != 0;
            },
            kWindowMs);
        if (alert.id == 0 || !m_x->settled(alert, kWindowMs)) return {-1, "its window never showed"};
        screenshot("2-second-program-refused");
        if (!activate(alert)) return {-1, "its window did not take the keyboard"};
        m_x->typeKey(kKeyReturn);
        const int status = second.waitForExit(kWindowMs);
        if (status < 0) return {-1, "Return did not end it"};
        return {status, {}};
    }
    std::string allTold(Process& program) {
        std::string lines;
        for (const std::string& line : toldBy(program.pid())) lines += line + "\n";
        return lines;
    }
    // A program of this session quit with Ctrl+Q on its window; its exit status.
    int quit(Process& program, const XWindow& window) {
        if (!activate(window)) return -1;
        m_x->pressKeys({kKeyControl, 'q'});
        return program.waitForExit(kWindowMs);
    }

    // The session's environment with each variable of `changes` set to its value, or taken out where it is empty.
    std::vector<std::string> sessionEnvironmentWith(const std::map<std::string, std::string>& changes) const {
        std::vector<std::string> environment = programEnvironment();
        for (const auto& [variable, value] : changes) {
            const std::string setting = variable + "=";
            std::erase_if(environment, [&setting](const std::string& entry) { return entry.rfind(setting, 0) == 0; });
            if (!value.empty()) environment.push_back(setting + value);
        }
        return environment;
    }
    // A program's window whose title begins with `title` once it shows and answers, given the keyboard with a click
    // as a person does: the newest of `before` + 1 such windows (X hands a program's windows increasing ids as it
    // shows them), where the program shows `before` of them first (the patchbay's splash, which stays in front of
    // an alert it shows as it starts its first document).
    std::optional<XWindow> activeWindowOf(Process& program, const std::string& title, std::size_t before = 0) {
        XWindow window;
        m_x->waitUntil(
            [&] {
                window = XWindow{};
                std::size_t shown = 0;
                for (const XWindow& w : m_x->visibleWindows()) {
                    if (w.pid != program.pid() || w.popup || w.title.rfind(title, 0) != 0) continue;
                    ++shown;
                    if (w.id > window.id) window = w;
                }
                return shown == before + 1;
            },
            kStartMs);
        if (window.id == 0 || !m_x->settled(window, kStartMs) || !activate(window)) return std::nullopt;
        return window;
    }

    ManagerPerson m_person;
};

TEST_F(SharedStudio, TarnRoutaStartedWhileTarnCouplaHoldsTheNetworkSaysSoAndEnds) {
    ASSERT_EQ(m_person.startDaemon(), "");
    // A person whose last configuration connects the studio: the menu application restores it as it starts, and
    // hands it on in the hand-off file.
    ASSERT_EQ(m_person.prepareUser(), "");
    CouplaPerson coupla(*this);
    ASSERT_EQ(coupla.start(), "");
    ASSERT_FALSE(Configuration::of(handOff()).links.empty())
        << "the menu application did not restore the studio's connections";
    screenshot("1-TarnCoupla-holds-the-network");
    const NetworkSnapshot before = NetworkSnapshot::of(studioSocket());
    const std::string handOffBefore = readFile(handOff());

    Process routa({kRouta}, programEnvironment(), log("TarnRouta"));
    const pid_t routaPid = routa.pid();
    const Refusal refusal = refusedSecond(routa, kRoutaSaysHeld);
    ASSERT_EQ(refusal.failure, "") << windowList();
    EXPECT_EQ(refusal.status, kRoutaRefused) << "the patchbay did not end refused (134 is a crash)";
    EXPECT_EQ(toldBy(routaPid), std::vector<std::string>{kRoutaSaysHeld}) << "the patchbay said more";

    const NetworkSnapshot after = NetworkSnapshot::of(studioSocket());
    EXPECT_EQ(after, before) << "the refused patchbay changed the network:\n" << after.changesSince(before);
    EXPECT_TRUE(readFile(handOff()) == handOffBefore) << "the refused patchbay changed the hand-off file";
    EXPECT_TRUE(coupla.program().running()) << "the menu application ended";
    EXPECT_EQ(toldBy(coupla.pid()), std::vector<std::string>{}) << "the menu application told something";
    screenshot("3-TarnCoupla-runs-on");
    // The patchbay's window had the keyboard and went: the menu bar does not have it, and Ctrl+Q with the pointer
    // on the menu bar, no click first, ends the menu application, as File > Quit does.
    EXPECT_NE(x().focus(), coupla.menuBar().id) << "the keyboard went back to the menu bar: the case is not met";
    EXPECT_EQ(coupla.quitWithThePointerOnIt(), "") << "the menu application did not quit cleanly";
}

TEST_F(SharedStudio, TarnCouplaStartedWhileTarnRoutaHoldsTheNetworkSaysSoAndEnds) {
    ASSERT_EQ(m_person.startDaemon(), "");
    XWindow document;
    std::optional<Process> routa = startRouta(document);
    ASSERT_TRUE(routa.has_value()) << "the patchbay's document never showed:\n" << windowList();
    screenshot("1-TarnRouta-holds-the-network");
    const NetworkSnapshot before = NetworkSnapshot::of(studioSocket());
    const std::string handOffBefore = readFile(handOff());

    Process coupla({kCoupla}, programEnvironment(), log("TarnCoupla"));
    const pid_t couplaPid = coupla.pid();
    const Refusal refusal = refusedSecond(coupla, kCouplaSaysHeld);
    ASSERT_EQ(refusal.failure, "") << windowList();
    // The menu application ends with its start-up warning's result: closed.
    EXPECT_EQ(refusal.status, 0) << "the menu application did not end cleanly (134 is a crash)";
    EXPECT_EQ(toldBy(couplaPid), std::vector<std::string>{kCouplaSaysHeld}) << "the menu application said more";

    const NetworkSnapshot after = NetworkSnapshot::of(studioSocket());
    EXPECT_EQ(after, before) << "the refused menu application changed the network:\n" << after.changesSince(before);
    EXPECT_TRUE(readFile(handOff()) == handOffBefore) << "the refused menu application changed the hand-off file";
    EXPECT_TRUE(routa->running()) << "the patchbay ended";
    EXPECT_EQ(toldBy(routa->pid()), std::vector<std::string>{}) << "the patchbay told something";
    screenshot("3-TarnRouta-runs-on");
    EXPECT_EQ(quit(*routa, document), 0) << "the patchbay did not quit cleanly";
}

// Every program started by hand where it never gets to hold the network, as a person meets it: another program holds
// it (the menu application of another person at the machine, at no display of this session, on the daemon's studio),
// the studio's file could not be read (TARN_SIM_SCENARIO naming a file that is not JSON), or the computer has no
// FireWire (no daemon at the socket it names). Each says why in its window (the patchbay without any FireWire opens
// its document of nothing), the person answers with Return (Ctrl+Q on the patchbay's document), and the program ends
// with its status, leaving the hand-off file and the enabler's last-configuration pair in HOME/Tarn byte for byte as
// they were.
TEST_F(SharedStudio, AProgramThatNeverHeldTheNetworkLeavesEveryFileOfTheNetworkAsItFoundIt) {
    ASSERT_EQ(m_person.startDaemon(), "");
    ASSERT_EQ(m_person.prepareUser(), "");
    const std::string otherHome = folder() + "/another-home";
    std::filesystem::create_directories(otherHome + "/Tarn");
    Process holder({kCoupla},
                   sessionEnvironmentWith({{"DISPLAY", ""}, {"QT_QPA_PLATFORM", "offscreen"}, {"HOME", otherHome}}),
                   log("TarnCoupla-holding-the-network"));
    ASSERT_TRUE(waitForFileChange(
        otherHome + "/Tarn", [&] { return !Configuration::of(otherHome + "/Tarn/cmsave.tnc").devices.empty(); },
        kStartMs))
        << "the other menu application did not take the network";

    const std::string studio = home() + "/half-a-studio.json";
    std::ofstream(studio) << "{ \"name\": \"Half a studio\", \"controllers\": [";
    enum class Cause { HeldElsewhere, StudioUnreadable, NoFireWire };
    const std::map<Cause, std::vector<std::string>> kEnvironment = {
        {Cause::HeldElsewhere, programEnvironment()},
        {Cause::StudioUnreadable, sessionEnvironmentWith({{"TARN_SIM_SOCKET", ""}, {"TARN_SIM_SCENARIO", studio}})},
        {Cause::NoFireWire, sessionEnvironmentWith({{"TARN_SIM_SOCKET", folder() + "/no-daemon.sock"}})},
    };
    // What each program's window says first, up to the fault a studio's file has, as the journal writes it after the
    // window's caption, the window's title and how many windows of that title show before it; its exit status once
    // Return answered it. The patchbay without any FireWire then shows its document of nothing, which Ctrl+Q quits.
    const std::string kCannotWork = "Tarn Connection Manager cannot work with the FireWire network and will quit.";
    const std::string kUnreadable = "The studio's file could not be read: " + studio + ": ";
    const struct {
        Cause cause;
        const char* name;
        const std::string& program;
        std::string says;
        const char* window;
        std::size_t windowsBefore;
        bool thenDocument;
        int status;
    } kCases[] = {
        {Cause::HeldElsewhere, "TarnRouta", kRouta, kRoutaSaysHeld, "TarnRouta", 0, false, kRoutaRefused},
        {Cause::HeldElsewhere, "TarnCoupla", kCoupla, kCouplaSaysHeld, "Device Configuration Warning", 0, false, 0},
        {Cause::HeldElsewhere, "TarnManager", kManager,
         "Tarn Connection Manager: " + kCannotWork + " / Another program holds the FireWire network",
         "Tarn Connection Manager", 0, false, 1},
        {Cause::StudioUnreadable, "TarnRouta", kRouta, "TarnRouta: " + kUnreadable, "TarnRouta", 0, false,
         kRoutaRefused},
        {Cause::StudioUnreadable, "TarnCoupla", kCoupla, "Device Configuration Warning: " + kUnreadable,
         "Device Configuration Warning", 0, false, 0},
        {Cause::StudioUnreadable, "TarnManager", kManager, "Tarn Manager: " + kCannotWork + " / " + kUnreadable,
         "Tarn Manager", 0, false, 1},
        {Cause::NoFireWire, "TarnRouta", kRouta,
         "TarnRouta: The FireWire network is not available. The document is kept as it is.", "TarnRouta", 1, true, 0},
        {Cause::NoFireWire, "TarnCoupla", kCoupla,
         "Device Configuration Warning: The simulated FireWire network has not answered.",
         "Device Configuration Warning", 0, false, 0},
        {Cause::NoFireWire, "TarnManager", kManager, "Tarn Manager: " + kCannotWork, "Tarn Manager", 0, false, 1},
    };
    const char* const kCauseNames[] = {"another program holds the network", "the studio's file could not be read",
                                       "no FireWire"};
    const tarn_test::NetworksFiles files(home());
    int step = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + " where " + kCauseNames[static_cast<int>(c.cause)]);
        const std::map<std::string, std::string> left = files.write();
        ++step;
        Process program({c.program}, kEnvironment.at(c.cause), log(std::to_string(step) + "-" + c.name));
        EXPECT_TRUE(m_x->waitUntil(
            [&] {
                const std::vector<std::string> lines = toldBy(program.pid());
                return !lines.empty() && lines.front().rfind(c.says, 0) == 0;
            },
            kStartMs))
            << "it told:\n" << allTold(program);
        const std::optional<XWindow> window = activeWindowOf(program, c.window, c.windowsBefore);
        ASSERT_TRUE(window.has_value()) << "its window \"" << c.window << "\" never took the keyboard:\n"
                                        << windowList();
        screenshot(std::to_string(step) + "-" + c.name + "-never-holds-the-network");
        m_x->typeKey(kKeyReturn);
        if (c.thenDocument) {
            // The splash has the keyboard while it shows.
            const auto alone = [&] {
                return !windowOf(program.pid(), [](const XWindow& w) { return !w.popup && w.title == "TarnRouta"; });
            };
            ASSERT_TRUE(m_x->waitUntil(alone, kStartMs)) << "its splash stayed:\n" << windowList();
            ASSERT_TRUE(activeWindowOf(program, "untitled").has_value()) << "its document never took the keyboard:\n"
                                                                        << windowList();
            m_x->pressKeys({kKeyControl, 'q'});
        }
        EXPECT_EQ(program.waitForExit(kWindowMs), c.status) << "it did not end as it says (134 is a crash)";
        EXPECT_EQ(files.read(), left) << "it changed a file of the network";
    }
    EXPECT_TRUE(holder.running()) << "the other menu application ended";
}

}  // namespace
