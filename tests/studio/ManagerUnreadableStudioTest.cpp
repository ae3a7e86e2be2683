// The connection manager started by hand on a studio whose file cannot be read (TARN_SIM_SCENARIO naming a file
// that is not JSON), in a person's session under a private Xvfb: the machine has no FireWire network, and the
// manager's only window says it cannot work and why, as its standard error does. The alert comes to the front with
// the keyboard, so Return, with no click first, answers it, and the manager ends with a failure status, as the alert
// says it will.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ManagerPerson.h"
#include "StudioBounds.h"
#include "StudioFixture.h"
#include "StudioProcesses.h"
#include "XServer.h"

using namespace studiotest;

namespace {

// The manager's exit status when it cannot work with the network.
constexpr int kCannotWork = 1;

class ManagerUnreadableStudio : public StudioFixture {
protected:
    ManagerUnreadableStudio() : StudioFixture(std::string(TARN_STUDIO_ARTIFACTS) + "-manager-unreadable-studio") {}
};

TEST_F(ManagerUnreadableStudio, TheManagersAlertSaysWhyAndReturnEndsIt) {
    const std::string studio = home() + "/studio.json";
    std::ofstream(studio) << "{ \"name\": \"Half a studio\", \"controllers\": [";
    // The session's environment on a studio of the manager's own, not the daemon's.
    std::vector<std::string> environment;
    for (const std::string& variable : programEnvironment())
        if (variable.rfind("TARN_SIM_SOCKET=", 0) != 0) environment.push_back(variable);
    environment.push_back("TARN_SIM_SCENARIO=" + studio);
    Process manager({kManager}, environment, log("TarnManager"));

    const std::string refused = "IOKit: no simulated FireWire network: the scenario named by TARN_SIM_SCENARIO was "
                                "refused: ";
    ASSERT_TRUE(waitForFileChange(artifacts(), [&] { return readFile(log("TarnManager")).find(refused) !=
                                                            std::string::npos; },
                                  kStartMs))
        << "the manager did not say on its standard error why there is no network";
    const std::string err = readFile(log("TarnManager"));
    const std::size_t at = err.find(refused) + refused.size();
    const std::string fault = err.substr(at, err.find('\n', at) - at);
    ASSERT_EQ(fault.rfind(studio + ": not valid JSON", 0), 0u) << fault;

    const std::string cannot = std::string("Tarn Manager: Tarn Connection Manager cannot work with the FireWire "
                                           "network and will quit. / The studio's file could not be read: ") +
                               fault;
    ASSERT_TRUE(m_x->waitUntil([&] { return told(manager.pid(), cannot); }, kStartMs))
        << "the manager did not say why it cannot work; it told:\n"
        << (toldBy(manager.pid()).empty() ? std::string("nothing") : toldBy(manager.pid()).front());
    const XWindow alert = m_x->waitForWindow(
        [&](const XWindow& w) { return w.pid == manager.pid() && w.title == "Tarn Manager"; }, kWindowMs);
    ASSERT_NE(alert.id, 0u) << "the manager's alert never showed:\n" << windowList();
    ASSERT_TRUE(m_x->settled(alert, kWindowMs)) << "the connection manager does not answer";
    screenshot("1-unreadable-studio");
    EXPECT_EQ(toldBy(manager.pid()), std::vector<std::string>{cannot}) << "the manager said more, or something else";

    // No click: the alert has the keyboard as it comes.
    ASSERT_TRUE(m_x->waitUntil([&] { return m_x->focus() == alert.id; }, kWindowMs))
        << "the manager's alert did not take the keyboard (the X focus is on window " << m_x->focus() << "):\n"
        << windowList();
    m_x->typeKey(kKeyReturn);
    EXPECT_EQ(manager.waitForExit(kWindowMs), kCannotWork) << "Return did not end the manager with a failure status";
}

}  // namespace
