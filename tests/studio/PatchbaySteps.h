// The steps of a person's run over one started patchbay: each step is a test of its own, so that a failed step
// does not hide the steps after it. The suite's first step starts the daemon and the patchbay, every step starts
// from the document window with nothing else open (what a failed step left open is closed first), and the last
// step's end stops both. A step that needs what an earlier one made (a saved file, a renamed device) is skipped,
// saying which, when that step failed. A failed step prints the journal, the logs' last lines and the windows on
// screen, and leaves a screenshot, in its own output.
//
// The steps of a suite run in the order they are written, in one process: ctest runs each suite as one test
// (tests/studio/CMakeLists.txt).
#pragma once

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "PatchbayPerson.h"

// A step that needs what an earlier step of the suite made is skipped when that step failed.
#define NEEDS(made, step) \
    if (!(made)) GTEST_SKIP() << "needs what the step " << (step) << " makes, and it failed"

namespace studiotest {

// Suite names its scenario (scenario(), empty: the built-in studio) and the fewest devices it must hold, and may
// name a program that runs on the studio before the patchbay starts (programBefore(), a command line).
template <class Suite>
class PatchbaySteps : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (Xvfb::program().empty()) return;
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_suite()->name();
        s_person = std::make_unique<PatchbayPerson>(std::string(TARN_PERSON_ARTIFACTS) + "/" + name);
        try {
            std::vector<std::string> before;
            if constexpr (requires { Suite::programBefore(); }) before = Suite::programBefore();
            s_startFailure = s_person->start(Suite::scenario(), Suite::kFewestDevices, before);
        } catch (const std::exception& e) {
            s_startFailure = e.what();
        }
        if (!s_startFailure.empty()) std::cout << s_person->failureReport();
    }
    static void TearDownTestSuite() { s_person.reset(); }

    void SetUp() override {
        if (Xvfb::program().empty()) GTEST_SKIP() << "Xvfb is not installed (`make deps` installs it): no run under X";
        ASSERT_TRUE(s_startFailure.empty()) << "the patchbay did not start: " << s_startFailure;
        const std::string back = s_person->backToTheDocument();
        ASSERT_TRUE(back.empty()) << "the step cannot start from the document window: " << back;
        m_since = s_person->journalLines();
    }
    void TearDown() override {
        if (!HasFailure() || !s_person) return;
        s_person->screenshot(std::string("failed-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::cout << s_person->failureReport();
    }

    PatchbayPerson& person() { return *s_person; }
    // A screenshot named after the step.
    void shot(const std::string& what) {
        person().screenshot(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" + what);
    }

    static inline std::unique_ptr<PatchbayPerson> s_person;
    static inline std::string s_startFailure;
    // The journal's length when the step began: what the patchbay told the person during the step follows it.
    std::size_t m_since = 0;
};

}  // namespace studiotest
