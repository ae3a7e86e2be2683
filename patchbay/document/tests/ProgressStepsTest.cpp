// The pace of the progress bar as a table, and runs of it.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "ProgressSteps.h"

namespace {

// The last two fields are step sizes, not positions: at this position and in this state, a step of
// `step` has to become `next`.
struct StepCase {
    const char* name;
    std::uint32_t position;
    std::uint32_t state;
    std::uint32_t step;
    std::uint32_t next;
};

class ProgressStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(ProgressStep, FollowsTheTableOfBandsAndStates) {
    EXPECT_EQ(NextProgressStep(GetParam().position, GetParam().state, GetParam().step), GetParam().next);
}

// Positions sit on both sides of the band edges (299 and 300, 599 and 600, 799 and 800), so an
// edge moved by one puts a row in the neighbouring band. In state 3, for example, a step of 15
// grows by 10 at 299, while one of 30 grows by only 1 at 300.
INSTANTIATE_TEST_SUITE_P(
    Bands, ProgressStep,
    ::testing::Values(StepCase{"Applying0", 0, 1, 40, 15}, StepCase{"Loaded0", 0, 2, 15, 16},
                      StepCase{"Updating0", 299, 3, 15, 25}, StepCase{"Applying300", 300, 1, 9, 15},
                      StepCase{"Loaded300", 599, 2, 30, 15}, StepCase{"Updating300", 300, 3, 30, 31},
                      StepCase{"Applying600", 600, 1, 15, 14}, StepCase{"Loaded600", 799, 2, 15, 14},
                      StepCase{"Updating600", 600, 3, 15, 16}, StepCase{"Applying800", 800, 1, 15, 14},
                      StepCase{"Loaded800", 999, 2, 3, 2}, StepCase{"Updating800", 800, 3, 40, 15},
                      // A step brought down to nothing starts again from 2.
                      StepCase{"DownToNothing", 700, 1, 1, 2}, StepCase{"DownToNothingLate", 900, 2, 1, 2},
                      // Any other state leaves the step as it was.
                      StepCase{"NoState", 100, 0, 7, 7}),
    [](const ::testing::TestParamInfo<StepCase>& param) { return std::string(param.param.name); });

TEST(ProgressRun, ARunNeverStoppedEndsAtTheEndOfTheRangeAndAlwaysMoves) {
    std::atomic<std::uint32_t> state{kProgressApplying};
    std::vector<std::uint32_t> shown;
    int waits = 0;
    RunProgress(state, [&](std::uint32_t p) { shown.push_back(p); }, [&] { ++waits; });
    // Ends the test on an empty list, where front() and back() would be undefined.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.front(), 0u);
    EXPECT_EQ(shown.back(), kProgressRange);
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_GT(shown[i], shown[i - 1]);
    EXPECT_LE(waits, 1000);
    // A wait falls between two shown positions, and none follows the last.
    EXPECT_EQ(static_cast<std::size_t>(waits), shown.size() - 1);
}

TEST(ProgressRun, StopEndsTheRunAtOnceAndShowsTheEnd) {
    std::atomic<std::uint32_t> state{kProgressUpdating};
    std::vector<std::uint32_t> shown;
    RunProgress(state, [&](std::uint32_t p) { shown.push_back(p); }, [&] {
        // Set during the wait after the third position, the stop leaves no fourth step: 0, 25, 60
        // (a step of 35, ten more than the one before), then straight to the end.
        if (shown.size() == 3) state = kProgressStop;
    });
    EXPECT_EQ(shown, (std::vector<std::uint32_t>{0, 25, 60, kProgressRange}));
}

}  // namespace
