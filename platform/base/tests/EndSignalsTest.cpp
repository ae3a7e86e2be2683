// SIGTERM, SIGINT and SIGHUP, heard on the event loop: each asks the program's Quit there, never inside the
// handler, and none ends the process by the system's default. Raised at the test's own process, which is still
// here to count.
#include <csignal>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "EndSignals.h"

namespace {

// Passes of the event loop a signal gets to be heard in; a pipe already written is read at the first.
constexpr int kPasses = 20;

void passes() {
    for (int i = 0; i < kPasses; ++i) QCoreApplication::processEvents();
}

TEST(EndSignals, EachAsksForTheQuitOnTheEventLoopAndNoneEndsTheProgram) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        int heard = 0;
        platform::HearEndSignals([&heard] { ++heard; });
        ASSERT_EQ(std::raise(signal), 0);
        EXPECT_EQ(heard, 0) << "heard inside the signal handler";
        passes();
        EXPECT_EQ(heard, 1);
    }
    platform::HearEndSignals(nullptr);
}

TEST(EndSignals, SignalsThatCameBeforeTheLoopRanAreHeardOnce) {
    int heard = 0;
    platform::HearEndSignals([&heard] { ++heard; });
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_EQ(std::raise(SIGHUP), 0);
    passes();
    EXPECT_EQ(heard, 1);
    ASSERT_EQ(std::raise(SIGINT), 0);
    passes();
    EXPECT_EQ(heard, 2);
    platform::HearEndSignals(nullptr);
}

// A signal that comes while the program waits (a moment it must not be ended in) is heard once the wait is over.
TEST(EndSignals, ASignalThatComesWhileTheyWaitIsHeardOnceTheWaitEnds) {
    int heard = 0;
    platform::HearEndSignals([&heard] { ++heard; });
    {
        const platform::StEndSignalsWait outer;
        {
            const platform::StEndSignalsWait inner;
            ASSERT_EQ(std::raise(SIGTERM), 0);
            passes();
        }
        passes();
        EXPECT_EQ(heard, 0) << "heard while a wait held them";
    }
    passes();
    EXPECT_EQ(heard, 1);
    platform::HearEndSignals(nullptr);
}

// A signal the program was started ignoring (`nohup` ignores SIGHUP) stays ignored: it neither ends the program nor
// asks for its quit.
TEST(EndSignals, OneTheProgramWasStartedIgnoringStaysIgnored) {
    platform::HearEndSignals(nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction was {};
    ASSERT_EQ(sigaction(SIGHUP, &ignore, &was), 0);
    int heard = 0;
    platform::HearEndSignals([&heard] { ++heard; });
    ASSERT_EQ(std::raise(SIGHUP), 0);
    passes();
    EXPECT_EQ(heard, 0);
    ASSERT_EQ(sigaction(SIGHUP, &was, nullptr), 0);
    platform::HearEndSignals(nullptr);
}

}  // namespace
