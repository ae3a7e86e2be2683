// Two people at one machine, each in a session of their own (two private Xvfb servers, two studios): the
// connection manager of one restores its studio and launches its programs while the other person's menu
// application and patchbay run. A program of another X session or of another studio is none of this person's
// running applications: it neither keeps the manager from connecting automatically nor stands in for a program
// the manager launches. The other person's patchbay shows on this person's display, on a studio of its own, so
// that a display alone does not make a session either.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "ManagerPerson.h"
#include "StudioBounds.h"
#include "StudioFixture.h"
#include "StudioHandOff.h"
#include "StudioProcesses.h"

namespace fs = std::filesystem;
using namespace studiotest;

namespace {

class SessionsSideBySide : public StudioFixture {
protected:
    SessionsSideBySide()
        : StudioFixture(std::string(TARN_STUDIO_ARTIFACTS) + "-side-by-side/mine"),
          m_other(std::string(TARN_STUDIO_ARTIFACTS) + "-side-by-side/other"),
          m_person(*this),
          m_otherPerson(m_other) {}

    void TearDown() override {
        if (HasFailure()) std::cout << m_other.failureReport();
        StudioFixture::TearDown();
    }

    // A program of this session, found by its process among this process's children, quit with Ctrl+Q on its
    // window once it has drawn it; its exit status.
    int quit(Process& program, const XWindow& window) {
        if (!m_x->settled(window, kWindowMs) || !activate(window)) return -1;
        m_x->pressKeys({kKeyControl, 'q'});
        return program.waitForExit(kWindowMs);
    }

    StudioSession m_other;
    ManagerPerson m_person;
    ManagerPerson m_otherPerson;
};

TEST_F(SessionsSideBySide, OnePersonsManagerWorksWhileAnotherPersonsProgramsRun) {
    // The other person: the menu application on their own display and studio, and a patchbay on a studio of its
    // own that shows on this person's display.
    m_other.open();
    ASSERT_EQ(m_otherPerson.startDaemon(), "");
    Process otherCoupla({kCoupla}, m_other.programEnvironment(), m_other.log("TarnCoupla"));
    ASSERT_NE(m_other.x().waitForWindow(
                  [&](const XWindow& w) { return w.pid == otherCoupla.pid() && w.title == "TarnCoupla"; }, kStartMs)
                  .id,
              0u)
        << "the other person's menu application never showed";
    const std::string otherStudio = m_other.folder() + "/second-studio.sock";
    std::vector<std::string> routaEnvironment = m_other.programEnvironment();
    for (std::string& variable : routaEnvironment) {
        if (variable.rfind("TARN_SIM_SOCKET=", 0) == 0) variable = "TARN_SIM_SOCKET=" + otherStudio;
        if (variable.rfind("DISPLAY=", 0) == 0) variable = "DISPLAY=" + display();
    }
    Process secondDaemon = Process::withOutputPipe({TARN_SIMD_PROGRAM}, routaEnvironment, m_other.log("tarn-simd-second"));
    ASSERT_EQ(secondDaemon.readLine(kStartMs).rfind("tarn-simd: serving ", 0), 0u) << "the second studio did not start";
    Process otherRouta({kRouta}, routaEnvironment, m_other.log("TarnRouta"));
    ASSERT_NE(m_x->waitForWindow(
                  [&](const XWindow& w) { return w.pid == otherRouta.pid() && w.title.rfind("untitled", 0) == 0; },
                  kStartMs)
                  .id,
              0u)
        << "the other person's patchbay never showed on this display";

    // This person: the manager connects automatically and restores the studio, as if nobody else were there.
    ASSERT_EQ(m_person.startDaemon(), "");
    ASSERT_EQ(m_person.prepareUser(), "");
    ASSERT_EQ(m_person.startManager(), "");
    ASSERT_EQ(m_person.restoredAtStart(), "");
    EXPECT_EQ(toldBy(m_person.manager().pid()), std::vector<std::string>{})
        << "the connection manager refused or told something";
    screenshot("1-restored-beside-the-other-session");

    // "Open TarnCoupla" starts this person's menu application on their display and studio.
    ManagerPerson::Launch coupla = m_person.open("Open TarnC", kCoupla);
    ASSERT_EQ(coupla.failure, "");
    screenshot("2-own-TarnCoupla");
    const pid_t couplaPid = coupla.program->pid();
    ASSERT_EQ(quit(*coupla.program, coupla.window), 0) << "the menu application did not quit";
    ASSERT_EQ(m_person.noticedGone(couplaPid), "");

    // The network taken back, then "Open TarnRouta" starts this person's patchbay on their studio, though another
    // patchbay shows on the same display.
    m_person.expectLoad();
    ASSERT_EQ(m_person.chooseInStatusMenu("Automatic Connection On"), "");
    ASSERT_EQ(m_person.restoredAgain(), "");
    ManagerPerson::Launch routa = m_person.open("Open TarnR", kRouta);
    ASSERT_EQ(routa.failure, "");
    screenshot("3-own-TarnRouta");
    EXPECT_EQ(quit(*routa.program, routa.window), 0) << "the patchbay did not quit";

    // The other person's programs ran on undisturbed.
    EXPECT_TRUE(otherCoupla.running()) << "the other person's menu application ended";
    EXPECT_TRUE(otherRouta.running()) << "the other person's patchbay ended";
    EXPECT_EQ(m_person.chooseInStatusMenu("Quit"), "");
    EXPECT_EQ(m_person.manager().waitForExit(kWindowMs), 0) << "the connection manager did not quit";
}

}  // namespace
