// The connection manager's status menu after a change on the bus: the manager keeps its menu closed until its state
// check a few seconds after the change has run, and a person's choice waits for that check's end (the hand-off file
// it writes), then clicks once.
#include <gtest/gtest.h>

#include "ManagerPerson.h"
#include "StudioFixture.h"
#include "fwsim/daemon/SimClient.h"

using namespace studiotest;

namespace {

constexpr int kWindowMs = 10000;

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

}  // namespace
