/*
 * Opens a private X session for each test, or skips it without Xvfb, and prints a report on
 * failure.
 */
#include "StudioFixture.h"

#include "StudioProcesses.h"

namespace studiotest {

void StudioFixture::SetUp() {
    if (Xvfb::program().empty()) GTEST_SKIP() << "Xvfb is not installed (`make deps` installs it): no run under X";
    becomeSubreaper();
    open();
}

void StudioFixture::TearDown() {
    if (HasFailure() && m_x) std::cout << failureReport();
}

}  // namespace studiotest
