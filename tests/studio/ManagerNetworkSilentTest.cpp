// The studio falls silent while the connection manager loads its preset: the daemon is stopped (SIGSTOP) as the
// manager's progress window shows, for longer than the manager waits for an answer, then goes on (SIGCONT). The
// manager says on its standard error that the network has not answered, and in its alert that it cannot work with
// the network any more, that the network stopped answering during the load and what the load had done and left
// sending, each device it names one of the studio's; it offers nothing to try again, and Return ends it with a
// failure status, as the alert says. Nothing crashes.
#include <gtest/gtest.h>

#include <signal.h>

#include <regex>
#include <set>
#include <string>

#include "ManagerPerson.h"
#include "StudioBounds.h"
#include "StudioFixture.h"
#include "UiForm.h"

using namespace studiotest;

namespace {

const std::string kNib =
    std::string(TARN_STUDIO_STAGE_DIR) + "/Applications/Tarn Tools/TarnManager.app/Contents/Resources/Dialog.nib";
// How long the manager waits for the daemon's answers: far below the daemon's silence.
constexpr const char* kPatience = "TARN_SIM_PATIENCE=2";
constexpr const char* kCannotWork =
    "Tarn Connection Manager: Tarn Connection Manager cannot work with the FireWire network and will quit. / ";

class ManagerNetworkSilent : public StudioFixture {
protected:
    ManagerNetworkSilent() : StudioFixture(std::string(TARN_STUDIO_ARTIFACTS) + "-silent"), m_person(*this) {}

    ManagerPerson m_person;
};

TEST_F(ManagerNetworkSilent, TheManagerSaysTheNetworkFellSilentDuringItsLoadAndQuits) {
    ASSERT_EQ(m_person.startDaemon(), "");
    ASSERT_EQ(m_person.prepareUser(), "");
    ASSERT_EQ(m_person.startManager({kPatience}), "");
    const pid_t manager = m_person.manager().pid();
    const pid_t daemon = m_person.daemon().pid();

    // The load's progress window shows: the daemon stops answering.
    const UiForm progress(kNib + "/ProgressBarDialog.ui");
    ASSERT_TRUE(m_x->waitUntil([&] { return m_x->wasShown(progress.width(), progress.height()); }, kRestoreMs))
        << "the manager never showed its progress window:\n" << windowList();
    ASSERT_EQ(kill(daemon, SIGSTOP), 0);
    std::string said;
    const bool alerted = m_x->waitUntil(
        [&] {
            for (const std::string& line : toldBy(manager))
                if (line.rfind(kCannotWork, 0) == 0) said = line;
            return !said.empty();
        },
        kWindowMs);
    ASSERT_EQ(kill(daemon, SIGCONT), 0);
    ASSERT_TRUE(alerted) << "the manager did not say it cannot work: " << testing::PrintToString(toldBy(manager));
    const XWindow alert =
        m_x->waitForWindow([&](const XWindow& w) { return w.pid == manager && w.title == kManagerTitle; }, kWindowMs);
    ASSERT_NE(alert.id, 0u) << windowList();
    ASSERT_TRUE(m_x->shown(alert, kWindowMs)) << "the manager does not answer";
    screenshot("1-network-silent");

    // What it says: the network stopped answering before the load changed anything, or during it, then what it left
    // sending, each device one of the studio's, as the manager names them.
    static const std::regex kWords(
        R"(The simulated FireWire network stopped answering (before|while) the preset "Studio 48000" was loaded)"
        R"((: nothing was changed\.|\. / (.+)))");
    std::smatch words;
    const std::string message = said.substr(std::string(kCannotWork).size());
    ASSERT_TRUE(std::regex_match(message, words, kWords)) << message;
    EXPECT_EQ(words.str(1) == "before", words.str(2) == ": nothing was changed.") << message;
    if (words[3].matched) {
        static const std::regex kLeft(R"((?:As far as the manager knows, it left no device sending\.)|)"
                                      R"((?:The manager had started (.+) and could not stop (?:it|them): .+))");
        const std::string leftSending = words.str(3);
        std::smatch left;
        ASSERT_TRUE(std::regex_match(leftSending, left, kLeft)) << message;
        static const std::regex kName(R"((?:^|, | and )the ([^,]+?)(?=, | and |$))");
        const std::string names = left.str(1);
        for (auto it = std::sregex_iterator(names.begin(), names.end(), kName); it != std::sregex_iterator(); ++it) {
            static const std::set<std::string> kStudio = {"Tarn Test Node A", "Tarn Test Node B", "KSV Device \"KSV\"",
                                                          "QD4", "ZK16", "RJ6", "WV9", "VTR08"};
            EXPECT_EQ(kStudio.count(it->str(1)), 1u) << it->str(1) << " in: " << message;
        }
    }
    EXPECT_EQ(said.find("Try again"), std::string::npos);
    EXPECT_NE(readFile(log("TarnManager")).find("has not answered"), std::string::npos)
        << "the manager's standard error did not say the network has not answered";

    ASSERT_TRUE(activate(alert)) << "the alert did not take the keyboard";
    m_x->typeKey(kKeyReturn);
    EXPECT_EQ(m_person.manager().waitForExit(kWindowMs), 1) << "the manager did not end with a failure status";
}

}  // namespace
