// A test of the programs with windows in one person's session under a private Xvfb (StudioSession): skipped when
// Xvfb is not installed, and a failed test prints what a reader needs (the journal, the logs' last lines, the
// windows on screen and where the screenshots are) into its own output, which is all CI shows.
#pragma once

#include <gtest/gtest.h>

#include "StudioSession.h"

namespace studiotest {

class StudioFixture : public ::testing::Test, protected StudioSession {
protected:
    explicit StudioFixture(std::string artifacts) : StudioSession(std::move(artifacts)) {}

    void SetUp() override;
    void TearDown() override;
};

}  // namespace studiotest
