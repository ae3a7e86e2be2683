// Two programs started by hand on one studio, the simulator daemon's built-in one, in a person's session under a
// private Xvfb: the computer's stream device serves one program at a time, so whichever program comes second finds
// the network held. It says so in its window, and ends cleanly once the person answers (Return); the first program
// runs on with the network as it left it (the daemon's network read as a device sees it before and after, and the
// hand-off file the first wrote), and quits as it would have. A person's keys and clicks reach the programs through
// the X server's XTEST extension; every wait is on a condition with a bound. Screenshots stay in
// studio-run-shared-<case> of the build folder.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CouplaPerson.h"
#include "ManagerPerson.h"
#include "StudioFixture.h"
#include "StudioNetwork.h"
#include "StudioProcesses.h"
#include "XServer.h"

using namespace studiotest;

namespace {

constexpr int kStartMs = 20000;
constexpr int kAnswerMs = 10000;

// What each program says when another holds the network, after its caption, as the journal writes it.
const std::string kRoutaSaysHeld =
    ": Another program holds the FireWire network: the computer's audio and MIDI streams are open in it. Quit that "
    "program, then start TarnRouta again.";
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
            kAnswerMs);
        if (alert.id == 0 || !m_x->settled(alert, kAnswerMs)) return {-1, "its window never showed"};
        screenshot("2-second-program-refused");
        if (!activate(alert)) return {-1, "its window did not take the keyboard"};
        m_x->typeKey(kKeyReturn);
        const int status = second.waitForExit(kAnswerMs);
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
        return program.waitForExit(kAnswerMs);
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
    EXPECT_EQ(coupla.quit(), "") << "the menu application did not quit cleanly";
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

}  // namespace
