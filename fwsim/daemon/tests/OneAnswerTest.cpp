// Whatever a request's handler does, its client hears an answer: the daemon's rule for one request, with handlers
// that answer, throw, or return without answering.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "fwsim/daemon/detail/OneAnswer.h"

namespace {

using fwsim::daemon::detail::answerOnce;

// What the client heard: the handler's own answer, and the refusals sent for it.
struct Heard {
    bool answered = false;
    std::vector<std::pair<IOReturn, std::string>> refusals;
};

TEST(OneAnswer, AHandlerThatReturnsWithoutAnsweringOrThrowsHasTheRequestRefusedOnce) {
    const struct {
        const char* what;
        void (*handler)(Heard&);
        IOReturn refused;     // 0: no refusal
        const char* failure;  // what the daemon's log says ("" for nothing)
    } kCases[] = {
        {"answers", [](Heard& h) { h.answered = true; }, 0, ""},
        {"returns without answering", [](Heard&) {}, kIOReturnInternalError, "its handler returned without answering"},
        {"throws", [](Heard&) { throw std::runtime_error("the service lost its state"); }, kIOReturnInternalError,
         "the service lost its state"},
        {"throws something else", [](Heard&) { throw 47L; }, kIOReturnInternalError, "an exception of unknown type"},
        {"answers, then throws",
         [](Heard& h) {
             h.answered = true;
             throw std::runtime_error("late fault");
         },
         0, "late fault"},
        {"finds the payload malformed", [](Heard&) { throw fwsim::wire::WireError("ends early"); }, kIOReturnBadArgument,
         ""},
        {"answers, then finds the payload malformed",
         [](Heard& h) {
             h.answered = true;
             throw fwsim::wire::WireError("ends early");
         },
         0, "ends early"},
    };
    for (const auto& c : kCases) {
        Heard heard;
        const std::string failure = answerOnce(
            [&] { c.handler(heard); }, [&] { return heard.answered; },
            [&](IOReturn status, const std::string& text) { heard.refusals.emplace_back(status, text); });
        EXPECT_EQ(failure, c.failure) << c.what;
        if (c.refused == 0) {
            EXPECT_TRUE(heard.refusals.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(heard.refusals.size(), 1u) << c.what;
        EXPECT_EQ(heard.refusals[0].first, c.refused) << c.what;
        if (c.refused == kIOReturnInternalError) {
            EXPECT_EQ(heard.refusals[0].second, std::string("the daemon failed: ") + c.failure) << c.what;
        }
    }
}

}  // namespace
