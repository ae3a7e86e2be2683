/*
 * Exercises the Carbon calls for time, alerts, resources, handles and script settings against the
 * platform layer beneath them. Timers run on a virtual clock that CFRunLoopRunInMode moves
 * forward. Alerts go to the answerer, which replies from a queue filled beforehand and records
 * each question for the checks. Resources come from a registry that the tests fill themselves.
 * Answerer, registry, language and key modifiers are shared by the whole process, so the fixtures
 * reset what they use and the last test puts its settings back.
 */
#include <gtest/gtest.h>

#include <errno.h>

#include <cstring>
#include <string>
#include <vector>

#include "Answerer.h"
#include "CFRunLoop.h"
#include "Carbon.h"
#include "PascalText.h"
#include "PlatformClock.h"
#include "TarnResources.h"

namespace {

constexpr ResType kPICT = 0x50494354;     // 'PICT'
constexpr ResType kVers = 0x76657273;     // 'vers'

// A Pascal string holds its length in the first byte and has no terminator, so the length is
// passed along with the characters.
std::string text(const unsigned char* pascal) { return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]); }

// ---- Time ----

struct TimerLog {
    std::vector<UInt32> ticks;  // TickCount at each firing
    // Static because the timer takes a plain function pointer; the log arrives through the data
    // argument given at installation.
    static void record(EventLoopTimerRef, void* data) { static_cast<TimerLog*>(data)->ticks.push_back(TickCount()); }
};

TEST(CarbonTime, TickCountAndDelayFollowVirtualTime) {
    platform::VirtualTimeScope virtualTime;
    EXPECT_EQ(TickCount(), 0u);
    UInt32 final = 0;
    // Delay itself moves the virtual clock by 30 ticks and reports the count at its end; the
    // second added below makes 60 more.
    Delay(30, &final);
    EXPECT_EQ(final, 30u);
    platform::Clock::advanceUs(1'000'000);
    EXPECT_EQ(TickCount(), 90u);
}

// A timer with interval 0 stays installed after it has fired, so it can be armed again until
// RemoveEventLoopTimer. The first run stops at 0.25 s, before the 0.5 s delay is over; the next
// one passes it, and the firing is logged at tick 30.
TEST(CarbonTime, OneShotTimerFiresOnceAfterItsDelay) {
    platform::VirtualTimeScope virtualTime;
    TimerLog log;
    EventLoopTimerRef timer = nullptr;
    ASSERT_EQ(InstallEventLoopTimer(GetCurrentEventLoop(), 0.5, 0, NewEventLoopTimerUPP(TimerLog::record), &log, &timer),
              noErr);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.25, false);
    EXPECT_TRUE(log.ticks.empty());
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 2.0, false);
    EXPECT_EQ(log.ticks, std::vector<UInt32>{30});

    // Armed again, it fires once more; stopped, it stays quiet.
    SetEventLoopTimerNextFireTime(timer, 1.0);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 2.0, false);
    EXPECT_EQ(log.ticks.size(), 2u);
    // An endless delay disarms the timer but keeps it installed.
    SetEventLoopTimerNextFireTime(timer, kEventDurationForever);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 2.0, false);
    EXPECT_EQ(log.ticks.size(), 2u);
    EXPECT_EQ(RemoveEventLoopTimer(timer), noErr);

    // Installed without a first firing, it waits to be armed.
    ASSERT_EQ(InstallEventLoopTimer(GetCurrentEventLoop(), kEventDurationForever, 0, TimerLog::record, &log, &timer),
              noErr);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0, false);
    EXPECT_EQ(log.ticks.size(), 2u);
    // The timer holds a pointer to the local log, so it has to go before the log does.
    RemoveEventLoopTimer(timer);
}

TEST(CarbonTime, RepeatingTimerFiresEveryIntervalUntilRemoved) {
    platform::VirtualTimeScope virtualTime;
    TimerLog log;
    EventLoopTimerRef timer = nullptr;
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.1, 0.5, TimerLog::record, &log, &timer), noErr);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.2, false);
    // Firings fall at 0.1, 0.6 and 1.1 s, which are ticks 6, 36 and 66; the next, at 1.6 s, lies
    // past the 1.2 s run.
    EXPECT_EQ(log.ticks, (std::vector<UInt32>{6, 36, 66}));
    RemoveEventLoopTimer(timer);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0, false);
    EXPECT_EQ(log.ticks.size(), 3u);
    // A timer without a callback is refused.
    EXPECT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.1, 0, nullptr, nullptr, &timer), paramErr);
}

TEST(CarbonTime, RepeatingTimerCanRemoveItselfFromItsCallback) {
    platform::VirtualTimeScope virtualTime;
    struct SelfRemoving {
        int fired = 0;
        static void fire(EventLoopTimerRef timer, void* data) {
            auto* self = static_cast<SelfRemoving*>(data);
            // Removes the timer while its own callout is still running. The run goes on to 1.0 s,
            // long enough for several more firings, so a count of 2 shows that the removal took
            // hold.
            if (++self->fired == 2) RemoveEventLoopTimer(timer);
        }
    } state;
    EventLoopTimerRef timer = nullptr;
    ASSERT_EQ(InstallEventLoopTimer(GetCurrentEventLoop(), 0.1, 0.1, SelfRemoving::fire, &state, &timer), noErr);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0, false);
    EXPECT_EQ(state.fired, 2);
}

// ---- Alerts ----

class CarbonAlerts : public testing::Test {
protected:
    // Drops queued answers and recorded questions, since a leftover answer would be given to the
    // next test's alert. Doing it on both sides also shields tests outside this fixture.
    void SetUp() override { platform::answerer::reset(); }
    void TearDown() override { platform::answerer::reset(); }
};

TEST_F(CarbonAlerts, QueuedAnswerIsTheItemHitAndTheAlertIsRecorded) {
    // Named rather than temporary because params keeps a pointer to its bytes until StandardAlert
    // has run. The texts passed straight to the call may be temporaries, as they last to the end
    // of that statement.
    Pascal cancel("Stop now");
    AlertStdAlertParamRec params{true, false, nullptr, kAlertDefaultOKText, cancel.bytes, nullptr,
                                 kAlertStdAlertOKButton, kAlertStdAlertCancelButton,
                                 kWindowAlertPositionParentWindowScreen};
    // Answers count buttons from 0 while alert items count from 1, so button(1) is the second
    // button, reported as the cancel item.
    platform::answerer::queue(platform::Answer::button(1));
    SInt16 item = 0;
    EXPECT_EQ(StandardAlert(kAlertCautionAlert, Pascal("Bandwidth \x8E").bytes, Pascal("").bytes, &params, &item), noErr);
    EXPECT_EQ(item, kAlertStdAlertCancelButton);

    ASSERT_EQ(platform::answerer::asked().size(), 1u);
    const platform::Question& q = platform::answerer::asked()[0];
    EXPECT_EQ(q.kind, platform::QuestionKind::Alert);
    EXPECT_EQ(q.icon, platform::AlertIcon::Caution);
    // Titled with the program's name, as its window and its line in the journal show it.
    EXPECT_EQ(q.caption, program_invocation_short_name);
    EXPECT_FALSE(q.caption.empty());
    EXPECT_EQ(q.text, "Bandwidth \xC3\xA9");  // Mac Roman e-acute
    EXPECT_EQ(q.detail, "");
    ASSERT_EQ(q.choices.size(), 2u);
    EXPECT_EQ(q.choices[0].text, "OK");
    EXPECT_EQ(q.choices[1].text, "Stop now");
    EXPECT_EQ(q.defaultChoice, 0);
    EXPECT_EQ(q.cancelChoice, 1);
}

// With nothing queued, the alert takes its cancel button if it has one and its default button if
// not. The first case has no cancel text, so OK is hit even though the record names a cancel
// button.
TEST_F(CarbonAlerts, UnansweredAlertHitsCancelOrElseItsDefaultButton) {
    struct Case {
        AlertType type;
        ConstStringPtr cancelText;
        ConstStringPtr otherText;
        SInt16 expectedItem;
        platform::AlertIcon icon;
    };
    const Case cases[] = {
        {kAlertStopAlert, nullptr, nullptr, kAlertStdAlertOKButton, platform::AlertIcon::Stop},
        {kAlertNoteAlert, kAlertDefaultCancelText, nullptr, kAlertStdAlertCancelButton, platform::AlertIcon::Note},
        {kAlertPlainAlert, kAlertDefaultCancelText, kAlertDefaultOtherText, kAlertStdAlertCancelButton,
         platform::AlertIcon::Plain},
    };
    for (const Case& c : cases) {
        platform::answerer::reset();
        AlertStdAlertParamRec params{true, false, nullptr, kAlertDefaultOKText, c.cancelText, c.otherText,
                                     kAlertStdAlertOKButton, kAlertStdAlertCancelButton, 0};
        SInt16 item = 0;
        StandardAlert(c.type, Pascal("m").bytes, nullptr, &params, &item);
        EXPECT_EQ(item, c.expectedItem);
        ASSERT_EQ(platform::answerer::asked().size(), 1u);
        EXPECT_EQ(platform::answerer::asked()[0].icon, c.icon);
    }
    SInt16 item = 0;
    platform::answerer::reset();
    // A null parameter record gives a lone OK button.
    platform::answerer::queue(platform::Answer::button(0));
    StandardAlert(kAlertNoteAlert, Pascal("no record").bytes, nullptr, nullptr, &item);
    EXPECT_EQ(item, kAlertStdAlertOKButton);
    EXPECT_EQ(platform::answerer::asked()[0].choices.size(), 1u);
    // The caller must supply a place for the item hit.
    EXPECT_EQ(StandardAlert(kAlertNoteAlert, Pascal("x").bytes, nullptr, nullptr, nullptr), paramErr);
}

// The Unicode alert shows every character of its texts, those Mac Roman lacks too, and runs as the Pascal one.
TEST_F(CarbonAlerts, UnicodeAlertShowsItsTextsWholeAndIsDisposedOfWhenRun) {
    CFStringRef error = CFStringCreateWithCString(nullptr, "Sal\xC4\x83 Mare \xE2\x80\x93 M\xC3\xA4rz", kCFStringEncodingUTF8);
    // The literal is split before the last letter because a hex escape takes in every hex digit
    // that follows: "\xBCd" would be read as one escape too large for a char.
    CFStringRef explanation = CFStringCreateWithCString(nullptr, "B\xC3\xBChne S\xC3\xBC" "d", kCFStringEncodingUTF8);
    CFStringRef cancel = CFStringCreateWithCString(nullptr, "Lass\xC4\x83", kCFStringEncodingUTF8);
    AlertStdCFStringAlertParamRec params{};
    // Fills in the defaults first, so only the cancel button has to be set. The OK button seen
    // below comes from here.
    ASSERT_EQ(GetStandardAlertDefaultParams(&params, kStdCFStringAlertVersionOne), noErr);
    params.cancelText = cancel;
    params.cancelButton = kAlertStdAlertCancelButton;
    DialogRef alert = nullptr;
    ASSERT_EQ(CreateStandardAlert(kAlertStopAlert, error, explanation, &params, &alert), noErr);
    for (CFStringRef text : {error, explanation, cancel}) CFRelease(text);  // the alert keeps its own
    EXPECT_TRUE(platform::answerer::asked().empty()) << "made, not yet shown";
    platform::answerer::queue(platform::Answer::button(1));
    DialogItemIndex item = 0;
    EXPECT_EQ(RunStandardAlert(alert, nullptr, &item), noErr);
    EXPECT_EQ(item, kAlertStdAlertCancelButton);
    ASSERT_EQ(platform::answerer::asked().size(), 1u);
    const platform::Question& q = platform::answerer::asked()[0];
    EXPECT_EQ(q.icon, platform::AlertIcon::Stop);
    EXPECT_EQ(q.caption, program_invocation_short_name);
    EXPECT_EQ(q.text, "Sal\xC4\x83 Mare \xE2\x80\x93 M\xC3\xA4rz");
    EXPECT_EQ(q.detail, "B\xC3\xBChne S\xC3\xBC" "d");
    ASSERT_EQ(q.choices.size(), 2u);
    EXPECT_EQ(q.choices[0].text, "OK");
    EXPECT_EQ(q.choices[1].text, "Lass\xC4\x83");
    EXPECT_EQ(q.defaultChoice, 0);
    EXPECT_EQ(q.cancelChoice, 1);
    EXPECT_EQ(RunStandardAlert(alert, nullptr, &item), paramErr) << "running an alert disposes of it";

    // Without a record: an OK button alone, hit when nothing is queued.
    ASSERT_EQ(CreateStandardAlert(kAlertNoteAlert, nullptr, nullptr, nullptr, &alert), noErr);
    item = 0;
    EXPECT_EQ(RunStandardAlert(alert, nullptr, &item), noErr);
    EXPECT_EQ(item, kAlertStdAlertOKButton);
    // Takes the last question because nothing was reset in between and the first alert is still on
    // record.
    EXPECT_EQ(platform::answerer::asked().back().choices.size(), 1u);
    EXPECT_EQ(CreateStandardAlert(kAlertNoteAlert, nullptr, nullptr, nullptr, nullptr), paramErr);
}

TEST(CarbonParamText, CaretDigitsStandForTheLastTextsSet) {
    ParamText(Pascal("1.2.0").bytes, Pascal("(345)").bytes, Pascal("").bytes, Pascal("").bytes);
    // Only ^0 to ^3 are placeholders. ^4 and a caret at the end of the text stay as they are, and
    // an empty text makes its placeholder vanish.
    EXPECT_EQ(TarnParamTextSubstitute("Version ^0 ^1^2^3, ^4 ^"), "Version 1.2.0 (345), ^4 ^");
    // A null argument keeps the text set before: ^0 is still "1.2.0", while ^1 changes from
    // "(345)" to "b".
    ParamText(nullptr, Pascal("b").bytes, nullptr, nullptr);
    EXPECT_EQ(TarnParamTextSubstitute("^0^1"), "1.2.0b");
}

// ---- Resources ----

class CarbonResources : public testing::Test {
protected:
    // Registered resources and the system language outlive a test, so each one starts with an
    // empty registry on an English system.
    void SetUp() override {
        TarnForgetResources();
        TarnSetSystemScriptLanguage(langEnglish);
    }
    void TearDown() override {
        TarnForgetResources();
        TarnSetSystemScriptLanguage(langEnglish);
    }
    // The resource id as the programs compute it: +10000 on a Japanese system.
    static SInt16 languageId(SInt16 base) {
        // On a Japanese system 128 becomes 10128; otherwise the id stays as it is.
        return GetScriptVariable(smSystemScript, smScriptLang) == langJapanese
                   ? static_cast<SInt16>(base + kTarnJapaneseResourceOffset)
                   : base;
    }
};

TEST_F(CarbonResources, StringListItemsWithTheJapaneseFallback) {
    ASSERT_TRUE(TarnRegisterStringList(128, {"Routa Error.", "Caf\xC3\xA9", ""}));
    struct Case {
        SInt16 language;
        bool japaneseTable;
        const char* first;
    };
    // The order matters, because a registered table stays for the cases after it. The second case
    // asks for 10128 while only 128 exists and falls back to it. The third registers 10128 and
    // gets its text. The fourth shows that an English system still reads 128 with both tables
    // present.
    const Case cases[] = {{langEnglish, false, "Routa Error."},
                          {langJapanese, false, "Routa Error."},  // no translation: the base texts
                          {langJapanese, true, "Translated"},
                          {langEnglish, true, "Routa Error."}};
    for (const Case& c : cases) {
        TarnSetSystemScriptLanguage(c.language);
        if (c.japaneseTable) {
            ASSERT_TRUE(TarnRegisterStringList(10128, {"Translated"}));
        }
        Str255 s;
        GetIndString(s, languageId(128), 1);
        EXPECT_EQ(text(s), c.first) << c.language << " " << c.japaneseTable;
        EXPECT_EQ(ResError(), noErr);
    }
    Str255 s;
    // Items count from 1. The list has three, so item 4 yields an empty string, as does any item
    // of the missing list 129, which also sets resNotFound.
    GetIndString(s, 128, 2);
    EXPECT_EQ(text(s), "Caf\x8E");  // kept in Mac Roman
    GetIndString(s, 128, 4);
    EXPECT_EQ(s[0], 0);
    GetIndString(s, 129, 1);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(ResError(), resNotFound);
    // A length byte reaches no further than 255, so a text of 256 characters can't be stored, and
    // the list is refused.
    EXPECT_FALSE(TarnRegisterStringList(130, {std::string(256, 'x')}));
}

TEST_F(CarbonResources, MissingResourceIsNullWithResNotFound) {
    EXPECT_EQ(GetResource(kPICT, 128), nullptr);
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_EQ(Get1Resource(kPICT, 10128), nullptr);
    EXPECT_EQ(ResError(), resNotFound);
}

TEST_F(CarbonResources, ArtworkCompiledInIsRegisteredById) {
    ASSERT_TRUE(TarnRegisterResourceFile(kPICT, 128, ":/carbon-tests/pict128.png"));
    Handle h = GetResource(kPICT, 128);
    ASSERT_NE(h, nullptr);
    ASSERT_GT(GetHandleSize(h), 8);
    // A PNG file starts with an 8-byte signature whose second to fourth bytes spell its name; the
    // size check above makes this read valid.
    EXPECT_EQ(std::string(*h + 1, 3), "PNG");
    // Artwork falls back from the Japanese id to the base id just as string lists do.
    EXPECT_EQ(TarnFindResource(kPICT, 10128), TarnFindResource(kPICT, 128));
    EXPECT_FALSE(TarnRegisterResourceFile(kPICT, 129, ":/carbon-tests/none.png"));
    EXPECT_EQ(GetResource(kPICT, 129), nullptr);
    ReleaseResource(h);
}

TEST_F(CarbonResources, HandlesAreSharedUntilReleasedOrDetached) {
    const char bytes[] = {1, 2, 3, 4};
    TarnRegisterResource(kVers, 1, bytes, sizeof bytes);
    Handle h = GetResource(kVers, 1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetHandleSize(h), 4);
    EXPECT_EQ(0, std::memcmp(*h, bytes, 4));
    // While a resource is loaded, asking for it again gives the same handle, not a second copy.
    EXPECT_EQ(GetResource(kVers, 1), h);
    // Detaching makes h an ordinary handle, which the caller must free with DisposeHandle instead
    // of ReleaseResource.
    DetachResource(h);
    EXPECT_NE(GetResource(kVers, 1), h);  // a fresh resource handle; h is the caller's now
    DisposeHandle(h);
    EXPECT_EQ(MemError(), noErr);
    Handle again = GetResource(kVers, 1);
    ReleaseResource(again);
    EXPECT_EQ(ResError(), noErr);
    ReleaseResource(again);  // gone: refused, not followed
    EXPECT_NE(ResError(), noErr);
}

TEST_F(CarbonResources, PartialReadsAndWritesWithLoadingOff) {
    const char bytes[] = "abcdef";
    TarnRegisterResource(kVers, 2, bytes, 6);
    // With loading off, the handle comes back empty although the resource is known to be 6 bytes
    // long. The switch affects later lookups too, so it is turned on again right after this one.
    SetResLoad(false);
    Handle h = Get1Resource(kVers, 2);
    SetResLoad(true);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetHandleSize(h), 0);
    EXPECT_EQ(GetResourceSizeOnDisk(h), 6);

    char buffer[8] = {};
    // Offset 2, count 3 reads "cde" without loading the rest.
    ReadPartialResource(h, 2, buffer, 3);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(std::string(buffer, 3), "cde");
    // Offset 4 plus 4 bytes runs two past the end. The call reports the error but still copies the
    // two bytes that exist, "ef".
    ReadPartialResource(h, 4, buffer, 4);
    EXPECT_EQ(ResError(), inputOutOfBounds);
    EXPECT_EQ(std::string(buffer, 2), "ef");

    // Writing never extends a resource: 5 + 2 is 7, more than its 6 bytes. Once SetResourceSize
    // has made room, the same write replaces "f" with "XY".
    WritePartialResource(h, 5, "XY", 2);
    EXPECT_EQ(ResError(), inputOutOfBounds);
    SetResourceSize(h, 7);
    WritePartialResource(h, 5, "XY", 2);
    EXPECT_EQ(ResError(), noErr);
    ReadPartialResource(h, 0, buffer, 7);
    EXPECT_EQ(std::string(buffer, 7), "abcdeXY");

    // AddResource makes this handle the resource itself, so it's given up with ReleaseResource at
    // the end. The duplicate is refused for its taken type and id, remains an ordinary handle and
    // needs DisposeHandle.
    Handle added = NewHandle(0);
    AddResource(added, kVers, 3, Pascal("new").bytes);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(Get1Resource(kVers, 3), added);
    Handle duplicate = NewHandle(0);
    AddResource(duplicate, kVers, 3, nullptr);
    EXPECT_EQ(ResError(), addResFailed);
    DisposeHandle(duplicate);
    ReleaseResource(h);
    ReleaseResource(added);
}

// ---- Handles ----

TEST(CarbonHandles, SizesLocksAndForeignHandles) {
    Handle h = NewHandle(4);
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, "abcd", 4);
    // The lock doesn't keep the block from growing. Growth keeps the old bytes and fills the new
    // ones with zeros; shrinking keeps the front part.
    HLock(h);
    SetHandleSize(h, 6);
    EXPECT_EQ(GetHandleSize(h), 6);
    // Both strings are built with an explicit length because the zeros would otherwise cut them
    // short.
    EXPECT_EQ(std::string(*h, 6), std::string("abcd\0\0", 6));
    HUnlock(h);
    SetHandleSize(h, 2);
    EXPECT_EQ(std::string(*h, 2), "ab");
    DisposeHandle(h);
    EXPECT_EQ(MemError(), noErr);

    // The address of a local pointer has the type of a handle but never came from NewHandle. It
    // gets size 0 and memWZErr, a different error from the one for null.
    char* master = nullptr;
    EXPECT_EQ(GetHandleSize(&master), 0);
    EXPECT_EQ(MemError(), memWZErr);
    EXPECT_EQ(GetHandleSize(nullptr), 0);
    EXPECT_EQ(MemError(), nilHandleErr);
    // Starts at a value other than noErr, so the check shows that the call wrote it.
    OSErr err = 1;
    Handle temp = TempNewHandle(8, &err);
    EXPECT_EQ(err, noErr);
    HLockHi(temp);
    DisposeHandle(temp);
    EXPECT_EQ(NewHandle(-1), nullptr);
    EXPECT_EQ(MemError(), paramErr);
}

TEST(CarbonScript, LanguageAndModifiersAreSettable) {
    TarnSetSystemScriptLanguage(langJapanese);
    EXPECT_EQ(GetScriptVariable(smSystemScript, smScriptLang), langJapanese);
    // The language set above is reported for smSystemScript; script 0 doesn't pick it up.
    EXPECT_EQ(GetScriptVariable(0, smScriptLang), 0);
    TarnSetSystemScriptLanguage(langEnglish);
    TarnSetCurrentKeyModifiers(0x0800);
    EXPECT_EQ(GetCurrentKeyModifiers(), 0x0800u);
    TarnSetCurrentKeyModifiers(0);
}

}  // namespace
