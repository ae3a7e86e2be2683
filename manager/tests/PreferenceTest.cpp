/*
 * Exercises the saved preferences as text, both through the CTarnPreference singleton and through
 * the free get and set functions that the rest of the manager calls. A test either seeds
 * NSUserDefaults and has the preferences read afresh, or calls setters and looks at the text they
 * leave. Changes stay in memory until savePreference(). The last test uses the same shared
 * preferences from two threads at once.
 */
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "CTarnPreference.h"
#include "ManagerTestEnvironment.h"
#include "NSUserDefaults.h"

namespace {

class PreferenceTest : public ManagerTestEnvironment {
protected:
    // A failed ASSERT_TRUE returns from this helper only: freshPreferences() is then skipped and
    // the calling test goes on.
    static void store(const std::map<std::string, std::string>& values) {
        NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
        for (const auto& [key, value] : values) defaults->setObject(value, key);
        ASSERT_TRUE(defaults->synchronize());
        freshPreferences();
    }
};

TEST_F(PreferenceTest, DefaultsAreRegisteredAndSaveWritesThemWithTheVersion) {
    CTarnPreference* preference = CTarnPreference::sharedPreference();
    EXPECT_EQ(preference->presetName(), "");
    EXPECT_EQ(preference->samplingRate(), "48000");
    EXPECT_EQ(preference->restoreGUID(), "");
    EXPECT_EQ(preference->autoStart(), "NO");
    EXPECT_EQ(preference->deterCheck(), "NO");
    EXPECT_EQ(preference->confirmCheck(), "NO");
    EXPECT_EQ(getSampleRateFromPreference(), 48000u);

    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    // Unlike PresetName, which already reads as an empty string, Version has no value at all until
    // the first save.
    EXPECT_EQ(defaults->stringForKey("Version"), std::nullopt);
    preference->setPresetName("/presets/Studio 96000.tnx");
    EXPECT_EQ(defaults->stringForKey("PresetName"), "");  // in memory until saved
    savePreference();
    freshPreferences();
    defaults = NSUserDefaults::standardUserDefaults();
    const std::pair<const char*, const char*> written[] = {
        {"Version", "1.0.0"}, {"PresetName", "/presets/Studio 96000.tnx"}, {"SamplingRate", "48000"},
        {"RestoreGUID", ""}, {"AutoStart", "NO"}, {"DeterCheck", "NO"}, {"ConfirmCheck", "NO"}};
    // A key without a value gives nullopt, which differs even from "", so RestoreGUID has to be
    // present and empty.
    for (const auto& [key, value] : written) EXPECT_EQ(defaults->stringForKey(key), value) << key;
    EXPECT_EQ(getConfigPathFromPreference(), "/presets/Studio 96000.tnx");
}

TEST_F(PreferenceTest, FlagsReadYesAsTrueNoAsFalseAndAnyOtherTextAsTrue) {
    struct Case { const char* stored; bool expected; };
    // Only the exact text "NO" reads as false; lower-case "no" and the empty string count as on.
    const Case cases[] = {{"YES", true}, {"NO", false}, {"no", true}, {"", true}, {"1", true}};
    for (const Case& c : cases) {
        store({{"DeterCheck", c.stored}, {"AutoStart", c.stored}});
        EXPECT_EQ(getDeterCheckFromPreference(), c.expected) << c.stored;
        EXPECT_EQ(CTarnPreference::sharedPreference()->checkAutoStart(), c.expected) << c.stored;
    }
}

TEST_F(PreferenceTest, AutomaticStartMakesTheStartQuestionReadAsAnswered) {
    store({{"AutoStart", "YES"}, {"ConfirmCheck", "NO"}});
    EXPECT_TRUE(getConfirmCheckFromPreference());
    // The answer is worked out on reading from AutoStart; the stored ConfirmCheck keeps its own
    // value.
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("ConfirmCheck"), "NO");

    store({{"AutoStart", "maybe"}, {"ConfirmCheck", "NO"}});  // reads as on, yet only "YES" answers the question
    EXPECT_FALSE(getConfirmCheckFromPreference());
}

TEST_F(PreferenceTest, SettersStoreTheSixRatesAndFlagsAsText) {
    struct RateCase { unsigned long rate; const char* stored; };
    // The order matters: 22050 follows 192000, so reading "48000" shows that an unlisted rate is
    // replaced by the default rather than ignored.
    const RateCase rates[] = {{32000, "32000"}, {44100, "44100"}, {48000, "48000"}, {88200, "88200"},
                              {96000, "96000"}, {192000, "192000"}, {22050, "48000"}, {0, "48000"},
                              {176400, "48000"}};
    for (const RateCase& c : rates) {
        setSampleRateToPreference(c.rate);
        EXPECT_EQ(CTarnPreference::sharedPreference()->samplingRate(), c.stored) << c.rate;
    }
    struct FlagCase { int value; const char* stored; };
    // Setters are stricter than readers: 1 alone stores "YES", while 2 and -1 store "NO".
    const FlagCase flags[] = {{1, "YES"}, {0, "NO"}, {2, "NO"}, {-1, "NO"}};
    for (const FlagCase& c : flags) {
        setAutoStartToPreference(c.value);
        setDeterCheckToPreference(c.value);
        setConfirmCheckToPreference(c.value);
        CTarnPreference* preference = CTarnPreference::sharedPreference();
        EXPECT_EQ(preference->autoStart(), c.stored) << c.value;
        EXPECT_EQ(preference->deterCheck(), c.stored) << c.value;
        EXPECT_EQ(preference->confirmCheck(), c.stored) << c.value;
    }
    setRestoreGUIDToPreference("4c7e150000000001");
    EXPECT_EQ(getRestoreGUIDFromPreference(), "4c7e150000000001");
}

// The loading worker stores what it loaded while the main thread reads the preferences on its timers.
TEST_F(PreferenceTest, TheWorkerAndTheMainThreadUseThePreferencesAtOnce) {
    const std::set<std::string> paths = {"/presets/Studio 44100.tnx with a long name beyond the small-string size",
                                         "/presets/Studio 96000.tnx with a long name beyond the small-string size"};
    std::thread worker([&paths] {
        for (int i = 0; i < 2000; ++i) {
            // The set is sorted, so even passes store the 44100 path and odd ones the 96000 path,
            // matching the rate set next.
            setConfigPathToPreference(*std::next(paths.begin(), i % 2));
            setSampleRateToPreference(i % 2 == 0 ? 44100 : 96000);
            // Saves on passes 0, 500, 1000 and 1500, so writing out also overlaps the reads.
            if (i % 500 == 0) savePreference();
        }
    });
    for (int i = 0; i < 2000; ++i) {
        const std::string path = getConfigPathFromPreference();
        // Empty is the default before the worker's first store. Path and rate are set by separate
        // calls and may come from different passes, so each is checked alone. EXPECT keeps the
        // loop going to join(); returning early would destroy a joinable thread and end the
        // program.
        EXPECT_TRUE(path.empty() || paths.count(path) == 1) << path;
        const unsigned long rate = getSampleRateFromPreference();
        EXPECT_TRUE(rate == 48000 || rate == 44100 || rate == 96000) << rate;
    }
    worker.join();
}

}  // namespace
