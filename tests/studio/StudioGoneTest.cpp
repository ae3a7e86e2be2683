// The studio goes while the connection manager holds it: its daemon ends. The manager hears its computer's node
// terminated, as a Mac's programs hear of a FireWire controller that went away, and cannot work any more: it says so
// and why, and acknowledging the alert (Return: OK is its default button) ends it with a failure status, as the
// alert says it will.
#include <gtest/gtest.h>

#include <string>

#include "ManagerPerson.h"
#include "StudioBounds.h"
#include "StudioFixture.h"
#include "StudioProcesses.h"

using namespace studiotest;

namespace {

class StudioGone : public StudioFixture {
protected:
    StudioGone() : StudioFixture(std::string(TARN_STUDIO_ARTIFACTS) + "-gone"), m_person(*this) {}

    ManagerPerson m_person;
};

TEST_F(StudioGone, TheManagerHoldingTheStudioSaysWhyItCannotWorkAndQuits) {
    ASSERT_EQ(m_person.startDaemon(), "");
    ASSERT_EQ(m_person.prepareUser(), "");
    ASSERT_EQ(m_person.startManager(), "");
    ASSERT_EQ(m_person.restoredAtStart(), "");
    const pid_t manager = m_person.manager().pid();
    screenshot("1-restored");

    m_person.daemon().stop(kWindowMs);
    const std::string cannot = std::string(kManagerTitle) +
                               ": Tarn Connection Manager cannot work with the FireWire network and will quit. / "
                               "The simulated FireWire network is gone.";
    EXPECT_TRUE(m_x->waitUntil([&] { return told(manager, cannot); }, kWindowMs))
        << "the manager did not say why it cannot work";
    const XWindow alert =
        m_x->waitForWindow([&](const XWindow& w) { return w.pid == manager && w.title == kManagerTitle; }, kWindowMs);
    ASSERT_NE(alert.id, 0u) << "the manager's alert never showed";
    ASSERT_TRUE(m_x->settled(alert, kWindowMs)) << "the connection manager does not answer";
    screenshot("2-studio-gone");
    EXPECT_EQ(toldBy(manager), std::vector<std::string>{cannot}) << "the manager said more, or something else";
    ASSERT_TRUE(activate(alert)) << "the manager's alert did not take the keyboard";
    m_x->typeKey(kKeyReturn);
    EXPECT_EQ(m_person.manager().waitForExit(kWindowMs), 1) << "the manager did not end with a failure status";
}

}  // namespace
