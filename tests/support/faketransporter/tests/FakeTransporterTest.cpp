// The fake transporter logs and fails every operation the same way, since the device-model tests read its log.
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "FakeTransporter.h"
#include "MacErrors.h"
#include "TransporterOperations.h"

namespace {

using tarn_test::FakeTransporter;
using Log = std::vector<std::string>;

// Not a status the fake's rows give by themselves (paramErr, resNotFound, unimpErr), so an answer
// equal to it comes from the script.
constexpr OSStatus kScriptedFailure = -4162;

// Storage for one argument of an operation: a place to answer into for pointers and references, a zero value for
// the rest; data pointers stay null.
template <class Parameter>
struct ArgumentFor {
    // References and const are stripped so that there is an object to own: a const std::string&
    // parameter is backed by an empty std::string, a bool by false, a number by 0.
    std::remove_cvref_t<Parameter> value{};
    // For a reference parameter this returns a reference to value, so the holder has to outlive
    // the call.
    Parameter get() { return value; }
};
template <class Pointee>
struct ArgumentFor<Pointee*> {
    // A void object cannot be declared, so void pointers get a nullptr_t as a filler that get()
    // does not use.
    std::conditional_t<std::is_void_v<Pointee>, std::nullptr_t, std::remove_cv_t<Pointee>> value{};
    Pointee* get() {
        // A pointer to const is data given to the operation, and null stands for none. Other
        // pointers are answered through, and most rows write to them without a null test, so those
        // need real storage.
        if constexpr (std::is_void_v<Pointee> || std::is_const_v<Pointee>) {
            return nullptr;
        } else {
            return &value;
        }
    }
};

// Calls the operation on the fake with zero arguments.
template <class Result, class Class, class... Parameters>
Result callWithZeros(FakeTransporter& fake, Result (Class::*operation)(Parameters...)) {
    // A named tuple keeps every holder alive until the operation has returned, as the pointers and
    // references handed out point into it.
    std::tuple<ArgumentFor<Parameters>...> arguments;
    return std::apply([&](auto&... argument) { return (fake.*operation)(argument.get()...); }, arguments);
}
// Const operations have another member pointer type; each operation matches exactly one of the two
// overloads.
template <class Result, class Class, class... Parameters>
Result callWithZeros(FakeTransporter& fake, Result (Class::*operation)(Parameters...) const) {
    std::tuple<ArgumentFor<Parameters>...> arguments;
    return std::apply([&](auto&... argument) { return (fake.*operation)(argument.get()...); }, arguments);
}

// A status answers the failure, a success flag answers false; other answers stay what the script holds.
template <class Result>
void expectFailureAnswered(const Result& answer) {
    if constexpr (std::is_same_v<Result, OSStatus>) {
        EXPECT_EQ(answer, kScriptedFailure);
    } else if constexpr (std::is_same_v<Result, bool>) {
        EXPECT_FALSE(answer);
    }
}

// Each operation gets a fake of its own, so neither the count nor the failure carries over to the
// next. The zero arguments mean output, stream 0, type 0 and sequence 0, which is what the script
// sets up for the operations that go on to their row despite the failure.
TEST(FakeTransporter, EveryOperationIsLoggedOnceAndAnswersItsScriptedFailure) {
#define TARN_CHECK_OPERATION(Result, Name, Parameters, Arguments, Qualifier) \
    {                                                                       \
        SCOPED_TRACE(#Name);                                                \
        FakeTransporter fake;                                               \
        fake.addStream(false, {0});                                         \
        fake.setSequences(false, 0, 0, 1);                                  \
        fake.fail(#Name, kScriptedFailure);                                 \
        expectFailureAnswered(callWithZeros(fake, &CMetaTransporter::Name)); \
        EXPECT_EQ(fake.count(#Name), 1);                                    \
    }
    // Expands the same list the fake is built from, so an operation added to it is checked here
    // without a new test line.
    TARN_TRANSPORTER_OPERATIONS(TARN_CHECK_OPERATION, TARN_CHECK_OPERATION, TARN_TRANSPORTER_OMIT)
#undef TARN_CHECK_OPERATION
}

TEST(FakeTransporter, AFailureScriptedAfterSomeCallsLetsThoseSucceedThenFailsItsTimes) {
    FakeTransporter fake;
    fake.addStream(true, {0});
    // One failure after two successes: calls 1 and 2 answer noErr, call 3 the failure, and call 4
    // noErr again because the single failure is used up.
    fake.fail("SetIsochChannel", kScriptedFailure, 1, 2);
    std::vector<OSStatus> answers;
    for (int call = 0; call < 4; ++call) answers.push_back(fake.SetIsochChannel(true, 0, 5));
    EXPECT_EQ(answers, (std::vector<OSStatus>{noErr, noErr, kScriptedFailure, noErr}));
}

// text is the whole expected log entry, and the operation's name is cut from it, so a row states
// the name once. changes says whether the entry belongs in log() without names.
struct LoggedCall {
    const char* name;
    std::function<void(FakeTransporter&)> call;
    const char* text;
    bool changes;
};

TEST(FakeTransporter, LogsTheArgumentsAnOperationIsGivenAndKeepsTheChangesApart) {
    // Five different values, so that a field left out or written in the wrong place changes the
    // logged text.
    TransporterPhaseInfo phase{};
    phase.clockCase = 1;
    phase.period = 2;
    phase.senderSytDelay = 3;
    phase.transferDelay = 4;
    phase.transferDelay2 = 5;
    // Places for the queries to answer into. They are captured by reference, and their contents
    // are not checked, as this test is about the log.
    UInt32 answer = 0;
    std::string text;
    const LoggedCall calls[] = {
        {"direction", [](FakeTransporter& f) { f.Start(true); }, "Start(in)", true},
        {"numbers", [](FakeTransporter& f) { f.SetIsochChannel(false, 0, 5); }, "SetIsochChannel(out,0,5)", true},
        {"none as a number", [](FakeTransporter& f) { f.SetSYTSynchChannel(0xFFFFFFFF); },
         "SetSYTSynchChannel(4294967295)", true},
        {"answer pointer left out", [&](FakeTransporter& f) { f.GetSFC(false, 0, &answer); }, "GetSFC(out,0)",
         false},
        {"answer text left out", [&](FakeTransporter& f) { f.GetNameString(5, text); }, "GetNameString(5)", false},
        {"text", [](FakeTransporter& f) { f.SetNameString(5, "Nick"); }, "SetNameString(5,Nick)", true},
        {"property as name=value", [](FakeTransporter& f) { f.SetHALProperty("IsWordClockMaster", "On"); },
         "SetHALProperty(IsWordClockMaster=On)", true},
        {"phase record", [&](FakeTransporter& f) { f.AdjustInputPhase(1, &phase); }, "AdjustInputPhase(1,1,2,3,4,5)",
         true},
        {"no phase record", [](FakeTransporter& f) { f.AdjustInputPhase(1, nullptr); }, "AdjustInputPhase(1)", true},
        {"sequence data left out", [](FakeTransporter& f) { f.SetSequenceInfo(true, 0, 1, 2, 3, 4, "data"); },
         "SetSequenceInfo(in,0,1,2,3,4)", true},
        {"plug id query", [](FakeTransporter& f) { f.getPlugHALID(true, 1, 2, 3, 4); }, "getPlugHALID(in,1,2,3,4)",
         false},
    };
    for (const LoggedCall& c : calls) {
        SCOPED_TRACE(c.name);
        // A new fake per row, so the log holds this one call and can be compared whole.
        FakeTransporter fake;
        fake.addStream(false, {0});
        c.call(fake);
        // "Start(in)" gives "Start", the name to filter the log by.
        const std::string operation = std::string(c.text).substr(0, std::string(c.text).find('('));
        EXPECT_EQ(fake.log({operation}), Log{c.text});
        // The filtered log above shows queries too, whereas log() leaves them out: for GetSFC it
        // has to be empty.
        EXPECT_EQ(fake.log(), c.changes ? Log{c.text} : Log{});
    }
}

TEST(FakeTransporter, AnswersFromTheScriptedStreamsAndRefusesWhatTheScriptLacks) {
    FakeTransporter fake;
    fake.addStream(true, {0, 1});
    // Input stream 0 gets two sequences of type 1 with three sub-sequences each; type 0 is listed
    // but has no sequences.
    fake.setSequences(true, 0, 1, 2, 3);
    fake.stream(true, 0).sfc = 44100;
    UInt32 value = 0;
    EXPECT_EQ(fake.GetSFC(true, 0, &value), noErr);
    EXPECT_EQ(value, 44100u);
    EXPECT_EQ(fake.SetSFC(true, 0, 96000), noErr);
    EXPECT_EQ(fake.stream(true, 0).sfc, 96000u);
    EXPECT_EQ(fake.GetNumSubsequences(true, 0, 1, 1, &value), noErr);
    EXPECT_EQ(value, 3u);
    // Stream 0, type 1, sequence 1: the sub-sequence at position 2 gets number 7. The other two
    // keep the numbers setSequences gave them, 0 and 1.
    EXPECT_EQ(fake.SetSubsequenceNumber(true, 0, 1, 1, 2, 7), noErr);
    EXPECT_EQ(fake.sequence(true, 0, 1, 1).subsequences, (std::vector<UInt32>{0, 1, 7}));

    // The output side has no streams at all, and the next two calls ask one past the end: sequence
    // 2 of two, sub-sequence 3 of three.
    EXPECT_EQ(fake.GetSFC(false, 0, &value), paramErr);
    EXPECT_EQ(fake.GetSequenceNumber(true, 0, 1, 2, &value), paramErr);
    EXPECT_EQ(fake.GetSubsequenceNumber(true, 0, 1, 1, 3, &value), paramErr);
    EXPECT_EQ(fake.GetMaxSequences(true, 0, 7, &value), noErr);
    // value still held 3 from the sub-sequence count, as the refused calls do not write to it, so
    // the 0 was written by GetMaxSequences.
    EXPECT_EQ(value, 0u);
}

}  // namespace
