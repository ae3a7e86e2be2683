// The connection manager's status menu after a change on the bus: the manager keeps its menu closed until its state
// check a few seconds after the change has run, and a person's choice waits for that check's end (the hand-off file
// it writes), then clicks once. And the manager on a computer with two interfaces whose first bus another client
// holds too much of for the preset's streams: what it tells the person on the way from the failed first load to the
// sample-rate window, with the network as it was. And each window of the manager that waits for the person (the
// first start's question, the notice that the manager takes charge, at the first start and at the next with the
// same HOME, the sample-rate window) taking the keyboard as it comes: Return answers it, without a click first.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "ManagerPerson.h"
#include "StudioBounds.h"
#include "StudioFixture.h"
#include "StudioHandOff.h"
#include "StudioNetwork.h"
#include "UiForm.h"
#include "fwsim/daemon/SimClient.h"

using namespace studiotest;

namespace {

class ManagerStatusMenu : public StudioFixture {
protected:
    ManagerStatusMenu() : StudioFixture(std::string(TARN_STUDIO_ARTIFACTS) + "-status-menu"), m_person(*this) {}

    ManagerPerson m_person;
};

TEST_F(ManagerStatusMenu, AChoiceRightAfterABusResetWaitsForTheManagersCheckAndClicksOnce) {
    ASSERT_EQ(m_person.startDaemon(), "");
    ASSERT_EQ(m_person.prepareUser(), "");
    ASSERT_EQ(m_person.startManager(), "");
    ASSERT_EQ(m_person.restoredAtStart(), "");
    const pid_t manager = m_person.manager().pid();

    // The bus reset as a device that joins or leaves resets it; the manager holds the network.
    fwsim::daemon::SimClient(studioSocket(), "person-run bus reset").resetBus();
    const int menusBefore = m_x->popupsMapped();
    ASSERT_EQ(m_person.chooseInStatusMenu("Change"), "");
    EXPECT_EQ(m_x->popupsMapped() - menusBefore, 1) << "the status menu was asked for more than once";
    EXPECT_NE(m_x->waitForWindow([&](const XWindow& w) { return w.pid == manager && w.title == "Sampling Rate"; },
                                 kWindowMs)
                  .id,
              0u)
        << "\"Change Sampling Rate...\" opened no sample-rate window:\n"
        << windowList();
    EXPECT_EQ(failuresToldBy(manager), std::vector<std::string>{});
}

// The connection manager with its studio restored, ended as a logout, a shutdown or `kill` ends a program (SIGTERM):
// it ends as "Quit Tarn Connection Manager" ends it, with status 0, its preferences kept as it goes, and the daemon
// sees its client go.
class ManagerEndedBySignal : public StudioFixture {
protected:
    ManagerEndedBySignal() : StudioFixture(std::string(TARN_STUDIO_ARTIFACTS) + "-ended-by-signal"), m_person(*this) {}

    ManagerPerson m_person;
};

TEST_F(ManagerEndedBySignal, EndsAsItsQuitDoes) {
    ASSERT_EQ(m_person.startDaemon(), "");
    ASSERT_EQ(m_person.prepareUser(), "");
    ASSERT_EQ(m_person.startManager(), "");
    ASSERT_EQ(m_person.restoredAtStart(), "");
    const pid_t manager = m_person.manager().pid();
    const std::size_t before = writesSoFar();
    ASSERT_EQ(kill(manager, SIGTERM), 0);
    EXPECT_EQ(m_person.manager().waitForExit(kStartMs), 0) << "SIGTERM did not end the manager as its Quit does";
    EXPECT_TRUE(daemonSawGo(manager, kStartMs)) << "the daemon did not see the manager go";
    EXPECT_TRUE(writtenSince(home() + "/.config/Tarn/TarnManager.ini", before))
        << "the manager did not keep its preferences as it ended";
}

class ManagerOnAFullBus : public StudioFixture {
protected:
    ManagerOnAFullBus() : StudioFixture(std::string(TARN_STUDIO_ARTIFACTS) + "-full-bus"), m_person(*this) {}

    ManagerPerson m_person;
};

TEST_F(ManagerOnAFullBus, AFailedFirstLoadSaysWhatCanBeDoneAndTheRateWindowHowToConnect) {
    ASSERT_EQ(m_person.startDaemon(std::string(TARN_STUDIO_SOURCE_DIR) + "/manager/tests/NoRoomTwoInterfaces.json"),
              "");
    ASSERT_EQ(m_person.prepareUser(), "");
    ASSERT_EQ(m_person.startManager(), "");
    const pid_t manager = m_person.manager().pid();

    // The first load fails for want of room: why, what can be done, and the devices on the other interface.
    const std::string failed =
        std::string(kManagerTitle) +
        ": The preset \"Studio 48000\" could not be loaded. Try again? / Insufficient isochronous channels or bus "
        "bandwidth. / The bus has no room left for the streams of the VTR08. / To make room, free what other "
        "programs hold on the bus, or connect fewer devices with TarnRouta or TarnCoupla. / Devices on another "
        "FireWire interface are not managed: the ZK16 and the Second.";
    const XWindow question = m_person.alertSaying(failed);
    ASSERT_NE(question.id, 0u) << "the manager did not say why its first load failed: "
                               << testing::PrintToString(toldBy(manager)) << "\n" << windowList();
    screenshot("1-first-load-failed");
    const NetworkSnapshot afterTheFailure = NetworkSnapshot::of(studioSocket());

    // No: the manager makes its bus container again and loads nothing.
    ASSERT_EQ(m_person.answeredNo(question), "");

    // The sample-rate window is refused while nothing is connected, saying how the studio gets connected.
    ASSERT_EQ(m_person.chooseInStatusMenu("Change"), "");
    const std::string refused =
        std::string(kManagerTitle) +
        ": The sample rate cannot be changed while no device is connected. / The sample rate is changed on a "
        "connected studio. To connect it, choose Automatic Connection Off and then On, which loads the preset again, "
        "or connect the devices with TarnRouta or TarnCoupla.";
    const XWindow refusal = m_person.alertSaying(refused);
    ASSERT_NE(refusal.id, 0u) << "the manager did not refuse the rate window saying how to connect: "
                              << testing::PrintToString(toldBy(manager)) << "\n" << windowList();
    screenshot("2-rate-refused");
    m_x->typeKey(kKeyReturn);
    ASSERT_TRUE(m_x->waitUntil([&] { return m_person.idle(); }, kWindowMs)) << windowList();
    EXPECT_FALSE(windowOf(manager, [](const XWindow& w) { return w.title == "Sampling Rate"; }).has_value())
        << "a sample-rate window opened";

    // The network as the failure left it (what the bus holds, every plug register), and nothing handed off as
    // connected; the person was told the two alerts and nothing more.
    const NetworkSnapshot now = NetworkSnapshot::of(studioSocket());
    EXPECT_EQ(now, afterTheFailure) << now.changesSince(afterTheFailure);
    EXPECT_TRUE(Configuration::of(handOff()).links.empty()) << readFile(handOff());
    EXPECT_EQ(toldBy(manager), (std::vector<std::string>{failed, refused}));
}

}  // namespace

namespace {

const std::string kManagerNib =
    std::string(TARN_STUDIO_STAGE_DIR) + "/Applications/Tarn Tools/TarnManager.app/Contents/Resources/Dialog.nib";

class ManagerWindowsTakeTheKeyboard : public StudioFixture {
protected:
    ManagerWindowsTakeTheKeyboard()
        : StudioFixture(std::string(TARN_STUDIO_ARTIFACTS) + "-windows-keyboard"), m_person(*this) {}

    // The window of the manager laid out as the form (the interface file's window of that name), once on screen.
    XWindow formWindow(pid_t manager, const std::string& form) {
        const UiForm layout(kManagerNib + "/" + form + ".ui");
        return m_x->waitForWindow(
            [&](const XWindow& w) {
                return w.pid == manager && w.width == layout.width() && w.height == layout.height();
            },
            kWindowMs);
    }
    // The window, drawn and with the keyboard without a click, answered with Return: its default button closes it.
    // Empty, else why not.
    std::string answeredWithReturn(const XWindow& window, const std::string& what, pid_t manager) {
        if (window.id == 0) return what + " never showed:\n" + windowList();
        if (!m_x->shown(window, kWindowMs) || !m_x->settled(window, kWindowMs))
            return what + " was not drawn, or the manager does not answer";
        screenshot(what);
        if (m_x->focus() != window.id) return what + " did not take the keyboard:\n" + windowList();
        m_x->typeKey(kKeyReturn);
        const auto gone = [&] { return !windowOf(manager, [&](const XWindow& w) { return w.id == window.id; }); };
        if (!m_x->waitUntil(gone, kWindowMs)) return what + " stays up at Return:\n" + windowList();
        return {};
    }
    // Whether the manager's preferences come to say so.
    bool keeps(const std::string& line) {
        return m_x->waitUntil([&] { return readFile(preferences()).find(line) != std::string::npos; }, kWindowMs);
    }
    std::string preferences() const { return home() + "/.config/Tarn/TarnManager.ini"; }

    ManagerPerson m_person;
};

TEST_F(ManagerWindowsTakeTheKeyboard, ReturnAnswersTheQuestionTheNoticeAtEachStartAndTheSampleRateWindow) {
    ASSERT_EQ(m_person.startDaemon(), "");

    // The first start of a new user: the question whether to connect automatically, answered with its first
    // choice (connect), then the notice; the manager restores the studio.
    ASSERT_EQ(m_person.startManager(), "");
    pid_t manager = m_person.manager().pid();
    ASSERT_EQ(answeredWithReturn(formWindow(manager, "ConfirmDialog"), "1-question", manager), "");
    EXPECT_TRUE(keeps("ConfirmCheck=YES"));
    EXPECT_TRUE(keeps("AutoStart=YES"));
    ASSERT_EQ(answeredWithReturn(formWindow(manager, "DeterDialog"), "2-notice", manager), "");
    ASSERT_EQ(m_person.restoredAtStart(journalLines()), "");
    ASSERT_EQ(m_person.chooseInStatusMenu("Quit"), "");
    ASSERT_EQ(m_person.manager().waitForExit(kWindowMs), 0);
    ASSERT_EQ(m_person.noticedGone(manager), "");

    // The second start with the same HOME: no question; the notice again, as it was not told to stay away. The
    // manager then restores the preset it kept, for the device it kept it for, without a progress window.
    ASSERT_EQ(m_person.startManager(), "");
    manager = m_person.manager().pid();
    const std::size_t keptBefore = writesSoFar();
    ASSERT_EQ(answeredWithReturn(formWindow(manager, "DeterDialog"), "3-notice-again", manager), "");
    // The notice's answer is kept first (its file written again, which may hold what it held); the load follows.
    ASSERT_TRUE(waitForWrite(preferences(), keptBefore, kWindowMs))
        << "the notice's answer was not kept";
    m_person.expectLoad();
    EXPECT_TRUE(keeps("DeterCheck=NO"));
    ASSERT_EQ(m_person.restoredAgain(), "");

    // The sample-rate window: Return with the rate as it is closes it (OK, nothing to change). The manager looks at
    // the bus a second later, writing the hand-off file, and keeps its menu closed until then.
    ASSERT_EQ(m_person.chooseInStatusMenu("Change"), "");
    const XWindow rate =
        m_x->waitForWindow([&](const XWindow& w) { return w.pid == manager && w.title == "Sampling Rate"; }, kWindowMs);
    const std::size_t handedOffBefore = writesSoFar();
    ASSERT_EQ(answeredWithReturn(rate, "4-sampling-rate", manager), "");
    ASSERT_TRUE(waitForWrite(handOff(), handedOffBefore, kWindowMs))
        << "the manager did not look at the bus";
    EXPECT_EQ(failuresToldBy(manager), std::vector<std::string>{});

    ASSERT_EQ(m_person.chooseInStatusMenu("Quit"), "");
    EXPECT_EQ(m_person.manager().waitForExit(kWindowMs), 0);
}

}  // namespace
