// The application's life over a recording service: a normal quit, a start that fails, a service that cannot be
// made and a failure that escapes the event loop. The start-up warning is answered through the answerer.
#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include "Answerer.h"
#include "CouplaFakes.h"
#include "CouplaMain.h"
#include "EventGuard.h"
#include "FakeNetworkPresence.h"
#include "TarnTestEnvironment.h"

namespace tarn_test {
namespace {

// The two service functions below take no arguments, so they reach the running test's log and
// service through these pointers. CouplaLife sets them on construction and nulls them on
// destruction, so neither function may run outside a test of that fixture.
CallLog* g_log = nullptr;
FakeService* g_service = nullptr;
bool g_serviceFails = false;

// The call is logged before the throw, so a failed attempt still leaves its entry. The pointer
// returned is to the fixture's own member, which the caller must not delete.
VelmorTarn::ItCMS* takeService() {
    g_log->push_back("createtCMS");
    if (g_serviceFails) throw ETarnCode{1021};
    return g_service;
}
// The count of questions asked so far fixes the order: "after 1 questions" proves that the warning
// came up before the service was given back, "after 0 questions" that none did.
void giveServiceBack() {
    g_log->push_back("releaseCMS after " + std::to_string(platform::answerer::asked().size()) + " questions");
}

class CouplaLife : public TarnTestEnvironment {
protected:
    // The answerer and the globals outlive a single test, so both are reset here; g_serviceFails
    // in particular is never cleared by the test that sets it.
    CouplaLife() {
        platform::answerer::reset();
        g_log = &log;
        g_service = &service;
        g_serviceFails = false;
        service.addBusManager("bus0")->addDevice("A", 0xA);
    }
    ~CouplaLife() override {
        platform::answerer::reset();
        g_log = nullptr;
        g_service = nullptr;
    }
    int run() { return couplaMain(*qApp, ServiceReference{takeService, giveServiceBack}); }
    // Keeps only the entries with these prefixes, so the tests compare the order of taking,
    // deleting and giving back whatever else the service logs.
    CallLog lifeEvents() const { return entriesStartingWith(log, {"createtCMS", "delete", "releaseCMS"}); }
    void expectStartUpWarning() const {
        // Stops the helper before front() is called on an empty list; the calling test still goes
        // on to its next line.
        ASSERT_EQ(platform::answerer::asked().size(), 1u);
        const platform::Question& warning = platform::answerer::asked().front();
        EXPECT_EQ(warning.caption, "Device Configuration Warning");
        EXPECT_EQ(warning.text,
                  "Unabled to communicate with device.\n Power off/on to the device, then restart the computer.");
        ASSERT_EQ(warning.choices.size(), 1u);
        EXPECT_EQ(warning.choices.front().text, "Close");
    }

    // Must stay declared before service, which is built with it and so has to be destroyed first.
    CallLog log;
    FakeNetworkPresence network;
    FakeService service{log};
};

TEST_F(CouplaLife, AQuitDeletesTheContainerThenGivesTheServiceBackAndAnswersExecsResult) {
    // A zero timer fires only once the event loop runs; an exit called before that would have no
    // effect on it.
    QTimer::singleShot(0, [] { QCoreApplication::exit(3); });
    EXPECT_EQ(run(), 3);
    EXPECT_EQ(lifeEvents(), (CallLog{"createtCMS", "delete bus0", "releaseCMS after 0 questions"}));
}

TEST_F(CouplaLife, AContainerThatCannotBeBuiltShowsTheStartUpWarningThenGivesTheServiceBack) {
    service.disconnectAllFailure = 1002;
    platform::answerer::queue(platform::Answer::button(0));
    EXPECT_EQ(run(), 0);  // the warning's result: closed
    expectStartUpWarning();
    EXPECT_EQ(lifeEvents(), (CallLog{"createtCMS", "delete bus0", "releaseCMS after 1 questions"}));
    // Nothing pending shows that the queued Close was used up by the warning.
    EXPECT_EQ(platform::answerer::pending(), 0u);
}

TEST_F(CouplaLife, AServiceThatCannotBeMadeShowsTheStartUpWarningAndExitsWithOne) {
    g_serviceFails = true;
    EXPECT_EQ(run(), 1);
    expectStartUpWarning();
    // No release is expected, because the service was never obtained.
    EXPECT_EQ(lifeEvents(), CallLog{"createtCMS"});
}

// The application is taken down as a Quit takes it, before the warning: nothing it built outlives the service.
TEST_F(CouplaLife, AFailureEscapingASlotEndsTheLoopWithTheStartUpWarning) {
    // The guard holds on to the exception, as Qt does not support one thrown through its event
    // loop.
    QTimer::singleShot(0, [] { runGuarded([] { throw ETarnCode{1001}; }); });
    EXPECT_EQ(run(), 0);
    expectStartUpWarning();
    EXPECT_EQ(lifeEvents(), (CallLog{"createtCMS", "delete bus0", "releaseCMS after 1 questions"}));
}

// The start-up warning says the cause the enabler names for the failure (another program holding the network, the
// computer's stream device that failed, the studio's file that could not be read), and only without one looks at
// whether the network is there.
struct StartUpCause {
    // Becomes the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    VelmorTarn::NetworkTrouble trouble;
    bool present;
    const char* said;
};

class CouplaStartUpCause : public CouplaLife, public testing::WithParamInterface<StartUpCause> {};

TEST_P(CouplaStartUpCause, TheStartUpWarningSaysIt) {
    network.trouble = GetParam().trouble;
    network.present = GetParam().present;
    // Every row fails with the same code, so the text can differ only through trouble and present.
    service.disconnectAllFailure = 1015;
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(platform::answerer::asked().size(), 1u);
    EXPECT_EQ(platform::answerer::asked().front().caption, "Device Configuration Warning");
    EXPECT_EQ(platform::answerer::asked().front().text, GetParam().said);
}

// The last two rows differ only in present, which alone changes their text. StudioFileUnreadable
// has it false and still gets its own message, so a named cause wins over the network's absence.
INSTANTIATE_TEST_SUITE_P(
    Causes, CouplaStartUpCause,
    testing::Values(
        StartUpCause{"HeldElsewhere", {VelmorTarn::NetworkTroubleKind::HeldElsewhere, {}}, true,
                     "Another program holds the FireWire network: the computer's audio and MIDI streams are open in "
                     "it. Quit that program, then start TarnCoupla again."},
        StartUpCause{"StreamDeviceFailed",
                     {VelmorTarn::NetworkTroubleKind::StreamDeviceFailed,
                      "The computer's stream device could not be used: createAudioDevice answered 0xE00002BD."},
                     true,
                     "Error whilst communicating with streaming driver.\n Restart the computer.\n The computer's "
                     "stream device could not be used: createAudioDevice answered 0xE00002BD."},
        StartUpCause{"StudioFileUnreadable",
                     {VelmorTarn::NetworkTroubleKind::StudioFileUnreadable,
                      "s.json: not valid JSON at line 1, column 1: expected '{', found 'x'"},
                     false,
                     "The studio's file could not be read: s.json: not valid JSON at line 1, column 1: expected '{', "
                     "found 'x'"},
        StartUpCause{"NoCauseWithTheNetworkThere", {}, true,
                     "Unabled to communicate with device.\n Power off/on to the device, then restart the computer."},
        StartUpCause{"NoCauseWithoutANetwork", {}, false, "The simulated FireWire network has not answered."}),
    [](const testing::TestParamInfo<StartUpCause>& tested) { return std::string(tested.param.name); });

// The second failure is dropped while 1001 is held. The first rethrow empties the guard, so the
// next one throws nothing and no failure is left for a later test.
TEST(EventGuard, KeepsTheFirstFailureOnlyAndRaisesItOnce) {
    runGuarded([] { throw ETarnCode{1001}; });
    runGuarded([] { throw std::runtime_error("second"); });
    runGuarded([] {});
    EXPECT_THROW(rethrowEscapedFailure(), ETarnCode);
    EXPECT_NO_THROW(rethrowEscapedFailure());
}

}  // namespace
}  // namespace tarn_test
