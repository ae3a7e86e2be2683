// How the menu application and the patchbay end, on the simulator daemon's built-in studio under a private Xvfb,
// each case a session of its own:
// - ended as a logout, a shutdown or `kill` ends a program (SIGTERM): each ends as its Quit ends it, with status 0,
//   and the files say what the network holds. The hand-off file "cmsave.tnc" is emptied, never left listing the
//   computer's links after its streams ended with the program; the menu application keeps its connections as the
//   last configuration, disconnects the network and leaves the resource manager holding what it held before it
//   joined anything;
// - asked to quit (Ctrl+Q, or SIGTERM) while the patchbay's Apply waits on the network: the quit is not lost, and the
//   patchbay ends once Apply is done.
// A person's keys and clicks through XTEST only; every wait is on the X server, a file or a process.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CouplaPerson.h"
#include "PatchbayPerson.h"
#include "StudioBounds.h"
#include "StudioNetwork.h"

namespace fs = std::filesystem;
using namespace studiotest;

namespace {

std::string caseName() {
    return std::string("ProgramEnd-") + testing::UnitTest::GetInstance()->current_test_info()->name();
}

class ProgramEnd : public ::testing::Test {
protected:
    ProgramEnd() : m_person(std::string(TARN_PERSON_ARTIFACTS) + "/" + caseName()), m_coupla(m_person) {}

    void SetUp() override {
        if (Xvfb::program().empty()) GTEST_SKIP() << "Xvfb is not installed (`make deps` installs it): no run under X";
        becomeSubreaper();
        m_person.open();
        // The built-in studio as it powers up, and a person new to the menu application: no last configuration.
        ASSERT_EQ(m_person.startDaemon({}, kBuiltInDevices), "");
        fs::remove(m_person.home() + "/Tarn/mainsave.tnc");
        fs::remove(m_person.home() + "/Tarn/backupsave.tnc");
    }
    void TearDown() override {
        if (!HasFailure()) return;
        m_person.screenshot("failed");
        std::cout << m_person.failureReport();
    }

    // Whether the device and the computer are linked each way in the configuration.
    static bool joined(const Configuration& c, const std::string& device) {
        const std::string computer = c.deviceOfModel("Streaming Driver");
        return c.deviceLinks.count({device, computer}) != 0 && c.deviceLinks.count({computer, device}) != 0;
    }
    // The menu application joins the QD4 to the computer through its submenu; its GUID, once the hand-off file
    // shows it joined.
    std::string couplaJoinsTheQD4() {
        const std::string qd4 = Configuration::of(m_person.handOff()).deviceOfModel("QD4");
        EXPECT_FALSE(qd4.empty());
        const std::size_t before = m_person.writesSoFar();
        EXPECT_EQ(m_coupla.chooseDeviceItem("qd4", "connect"), "");
        EXPECT_TRUE(
            m_person.handOffSays(before, [&](const Configuration& c) { return joined(c, qd4); }, kStartMs))
            << "the QD4 was not joined to the computer";
        return qd4;
    }
    // The menu application joins the QD4 and saves the configuration, then quits; the patchbay opens it, its window
    // drawn: Apply is offered. The QD4's GUID.
    std::string routaOpensTheQD4sConfiguration(const std::string& qd4Name = {}) {
        EXPECT_EQ(m_coupla.start(), "");
        const std::string qd4 = couplaJoinsTheQD4();
        const std::string configuration = m_person.home() + "/Tarn/qd4.tnc";
        EXPECT_EQ(m_coupla.answerFileDialog('s', "Save configuration", configuration), "");
        EXPECT_TRUE(waitForFileChange(
            m_person.home() + "/Tarn",
            [&] { return readFile(configuration).find("</TarnConfiguration>") != std::string::npos; }, kWindowMs))
            << "the configuration was not saved";
        EXPECT_EQ(m_coupla.quit(), "");
        if (!qd4Name.empty()) {
            std::string text = readFile(configuration);
            const std::string was = "model=\"QD4\" nickName=\"QD4\"";
            const std::size_t at = text.find(was);
            EXPECT_NE(at, std::string::npos);
            if (at != std::string::npos) text.replace(at, was.size(), "model=\"QD4\" nickName=\"" + qd4Name + "\"");
            std::ofstream(configuration, std::ios::trunc) << text;
        }
        EXPECT_EQ(m_person.startRouta(), "");
        EXPECT_TRUE(m_person.openFile(configuration)) << m_person.windowList();
        const XWindow opened = m_person.x().waitForWindow(
            [&](const XWindow& w) { return w.pid == m_person.routaPid() && w.title == "qd4.tnc"; }, kStartMs);
        EXPECT_NE(opened.id, 0u) << "the configuration did not open:\n" << m_person.windowList();
        m_person.takeAsMainWindow(opened);
        EXPECT_TRUE(m_person.x().shown(opened, kStartMs)) << "the opened file's window was not drawn";
        return qd4;
    }
    // Apply clicked while the network is held (the daemon stopped): the "Working" window shows while Apply waits on
    // it; `ask` (a quit) then, the network let go, and the QD4 joined as Apply reads the network back.
    void quitAskedWhileApplyWaits(const std::string& qd4, const std::function<void()>& ask) {
        const std::size_t before = m_person.writesSoFar();
        {
            const std::shared_ptr<void> held = m_person.holdNetwork();
            m_person.clickApply();
            const XWindow working = m_person.x().waitForWindow(
                [&](const XWindow& w) { return w.pid == m_person.routaPid() && PatchbayPerson::isWorking(w); },
                kWindowMs);
            ASSERT_NE(working.id, 0u) << "Apply showed no \"Working\" window:\n" << m_person.windowList();
            m_person.screenshot("working");
            ask();
        }
        EXPECT_TRUE(m_person.writtenSays(m_person.readBack(), before,
                                         [&](const Configuration& c) { return joined(c, qd4); }, kApplyMs))
            << "Apply did not join the QD4 to the computer";
    }
    // The patchbay's note that says `words` acknowledged with Return, as a person reads and answers it. Empty, else
    // why not.
    std::string acknowledgedNote(const std::string& words) {
        const XWindow note = m_person.x().waitForWindow([&](const XWindow& w) { return m_person.isNote(w); }, kApplyMs);
        if (note.id == 0) return "no note showed:\n" + m_person.windowList();
        if (!m_person.saidByRouta(words)) return "the note does not say \"" + words + "\"";
        m_person.screenshot("note");
        if (!m_person.activate(note)) return "the note did not take the keyboard";
        m_person.x().typeKey(kKeyReturn);
        if (!m_person.gone(note)) return "Return did not acknowledge the note";
        return {};
    }

    // A name longer than the QD4 keeps: Apply ends with a note that it keeps a shorter one.
    static constexpr const char* kLongName = "Stage left drum riser, front row";

    // SIGTERM to the program; its exit status once it has ended (-1 when it did not end within the bound).
    static int endedBySignal(Process& program) {
        kill(program.pid(), SIGTERM);
        return program.waitForExit(kStartMs);
    }

    static constexpr std::size_t kBuiltInDevices = 8;
    PatchbayPerson m_person;  // the session, its daemon and the patchbay
    CouplaPerson m_coupla;
};

// The menu application with the QD4 joined, ended by SIGTERM: as on Quit, the QD4's connections are kept as the last
// configuration (mainsave.tnc and backupsave.tnc), the network is disconnected (the resource manager holds what it
// held before the join) and the hand-off file is emptied.
TEST_F(ProgramEnd, TheMenuApplicationEndsOnSigtermAsOnQuit) {
    ASSERT_EQ(m_coupla.start(), "");
    const std::vector<std::uint32_t> resourcesBefore = resourceRegisters(m_person.studioSocket());
    const std::string qd4 = couplaJoinsTheQD4();
    ASSERT_FALSE(HasFailure());
    ASSERT_NE(resourceRegisters(m_person.studioSocket()), resourcesBefore) << "the join took no resources";
    m_person.screenshot("coupla-joined");

    const pid_t pid = m_coupla.pid();
    EXPECT_EQ(endedBySignal(m_coupla.program()), 0) << "SIGTERM did not end the menu application as Quit does";
    EXPECT_TRUE(m_person.daemonSawGo(pid, kStartMs)) << "the daemon did not see the menu application go";
    EXPECT_TRUE(readFile(m_person.handOff()).empty())
        << "the hand-off file still describes the network: "
        << Configuration::of(m_person.handOff()).links.size() << " connections";
    for (const char* pair : {"mainsave.tnc", "backupsave.tnc"}) {
        EXPECT_TRUE(joined(Configuration::of(m_person.home() + "/Tarn/" + pair), qd4))
            << pair << " does not keep the QD4's connections";
    }
    EXPECT_EQ(resourceRegisters(m_person.studioSocket()), resourcesBefore)
        << "the network was not disconnected as the menu application ended";
}

// The patchbay with the computer's links to the QD4 applied (a configuration of the menu application's opened and
// applied), ended by SIGTERM: as on Quit, the hand-off file, which its read-back after Apply wrote with those links,
// is emptied: the computer's streams ended with it.
TEST_F(ProgramEnd, ThePatchbayEndsOnSigtermAsOnQuit) {
    const std::string qd4 = routaOpensTheQD4sConfiguration();
    ASSERT_FALSE(HasFailure());
    const std::size_t before = m_person.writesSoFar();
    m_person.clickApply();
    ASSERT_TRUE(m_person.handOffSays(before, [&](const Configuration& c) { return joined(c, qd4); }, kApplyMs))
        << "Apply did not join the QD4 to the computer";
    ASSERT_TRUE(m_person.settle("Apply"));
    m_person.screenshot("routa-applied");

    const pid_t pid = m_person.routaPid();
    EXPECT_EQ(endedBySignal(*m_person.routa()), 0) << "SIGTERM did not end the patchbay as Quit does";
    EXPECT_TRUE(m_person.daemonSawGo(pid, kStartMs)) << "the daemon did not see the patchbay go";
    EXPECT_TRUE(readFile(m_person.handOff()).empty())
        << "the hand-off file still lists the computer's links: " << Configuration::of(m_person.handOff()).links.size()
        << " connections";
}

// Ctrl+Q pressed while Apply waits on the network, Apply ending with a note (the QD4 keeps a shorter name than the
// file gives it): the key is not dropped, though the note then blocks the window it was typed to. Once the note is
// acknowledged (Return), the patchbay quits as Quit does: the document, changed by Apply, is asked about ("Save the
// changes to ... before quitting?"), Return saves it, and the patchbay ends with status 0, the hand-off file emptied.
TEST_F(ProgramEnd, ThePatchbayQuitsOnceApplysNoteIsReadWhenCtrlQCameWhileItWaited) {
    const std::string qd4 = routaOpensTheQD4sConfiguration(kLongName);
    ASSERT_FALSE(HasFailure());
    const std::size_t since = m_person.journalLines();
    quitAskedWhileApplyWaits(qd4, [&] { m_person.x().pressKeys({kKeyControl, 'q'}); });
    ASSERT_EQ(acknowledgedNote("keep a shorter name"), "");
    const std::optional<XWindow> question = m_person.newWindow(m_person.otherThanMain());
    ASSERT_TRUE(question.has_value()) << "Ctrl+Q pressed while Apply waited was dropped:\n" << m_person.windowList();
    m_person.screenshot("quit-question");
    EXPECT_TRUE(m_person.saidByRouta("Save the changes to \"qd4.tnc\" before quitting?", since));
    const std::size_t saved = m_person.writesSoFar();
    ASSERT_TRUE(m_person.activate(*question));
    m_person.x().typeKey(kKeyReturn);
    EXPECT_EQ(m_person.routa()->waitForExit(kStartMs), 0) << "the patchbay did not end:\n" << m_person.windowList();
    EXPECT_TRUE(m_person.writtenSince(m_person.home() + "/Tarn/qd4.tnc", saved)) << "Save did not write the document";
    EXPECT_TRUE(readFile(m_person.handOff()).empty()) << "the hand-off file still lists the computer's links";
}

// A SIGTERM while Apply waits on the network, Apply ending with a note: nobody may be there to read it, so it is closed
// as its close box closes it, and the patchbay quits as Quit does, asking about the document Apply changed.
TEST_F(ProgramEnd, ThePatchbayQuitsOnceApplyIsDoneWhenSigtermCameWhileItWaited) {
    const std::string qd4 = routaOpensTheQD4sConfiguration(kLongName);
    ASSERT_FALSE(HasFailure());
    const std::size_t since = m_person.journalLines();
    quitAskedWhileApplyWaits(qd4, [&] { kill(m_person.routaPid(), SIGTERM); });
    const std::string asked = "Save the changes to \"qd4.tnc\" before quitting?";
    const XWindow question = m_person.x().waitForWindow(
        [&](const XWindow& w) {
            return w.pid == m_person.routaPid() && !w.popup && w.title == "TarnRouta" &&
                   m_person.saidByRouta(asked, since);
        },
        kApplyMs);
    ASSERT_NE(question.id, 0u) << "SIGTERM while Apply waited did not quit the patchbay:\n" << m_person.windowList();
    m_person.screenshot("quit-question");
    ASSERT_TRUE(m_person.activate(question));
    m_person.x().typeKey(kKeyReturn);
    EXPECT_EQ(m_person.routa()->waitForExit(kStartMs), 0) << "the patchbay did not end:\n" << m_person.windowList();
    EXPECT_TRUE(readFile(m_person.handOff()).empty()) << "the hand-off file still lists the computer's links";
}

}  // namespace
