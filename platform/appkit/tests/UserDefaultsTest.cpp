/*
 * Checks that user defaults answer with a set value before a registered one, write only set values
 * to their file, and bear use from two threads at once. The standard object is shared across
 * tests, so the fixture resets it before and after each. Within a test, a reset followed by a new
 * lookup plays the part of a restart: what is still there came from the file.
 */
#include <thread>

#include <gtest/gtest.h>

#include "CFBundle.h"
#include "FileText.h"
#include "NSUserDefaults.h"
#include "TarnTestEnvironment.h"
#include "TestMainBundle.h"

namespace {

// Each test gets a fresh HOME, and with it a fresh defaults file.
class UserDefaultsTest : public TarnTestEnvironment {
protected:
    UserDefaultsTest() { NSUserDefaults::resetStandardUserDefaults(); }
    ~UserDefaultsTest() override { NSUserDefaults::resetStandardUserDefaults(); }
};

TEST_F(UserDefaultsTest, RegisteredDefaultsAnswerButAreNeverWritten) {
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(defaults->filePath().rfind(home() + "/.config/Tarn/", 0), 0u) << defaults->filePath();
    defaults->registerDefaults({{"SamplingRate", "48000"}, {"AutoStart", "NO"}});
    EXPECT_EQ(defaults->stringForKey("SamplingRate"), "48000");
    EXPECT_EQ(defaults->stringForKey("Missing"), std::nullopt);

    defaults->setObject("96000", "SamplingRate");
    // The comma and the space must come back from the file as part of one string.
    defaults->setObject("/presets/a, b.tnx", "PresetName");
    EXPECT_EQ(defaults->stringForKey("SamplingRate"), "96000");
    ASSERT_TRUE(defaults->synchronize());
    const std::string text = fileText(defaults->filePath());
    EXPECT_NE(text.find("SamplingRate"), std::string::npos);
    EXPECT_EQ(text.find("AutoStart"), std::string::npos);

    NSUserDefaults::resetStandardUserDefaults();
    NSUserDefaults* again = NSUserDefaults::standardUserDefaults();
    EXPECT_EQ(again->stringForKey("SamplingRate"), "96000");
    EXPECT_EQ(again->stringForKey("PresetName"), "/presets/a, b.tnx");
    EXPECT_EQ(again->stringForKey("AutoStart"), std::nullopt);  // registration is per run
    again->removeObjectForKey("SamplingRate");
    EXPECT_EQ(again->stringForKey("SamplingRate"), std::nullopt);
}

TEST_F(UserDefaultsTest, TheFileIsNamedAfterTheMainBundle) {
    writeFile("/Applications/Named.app/Contents/Info.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              "<key>CFBundleName</key><string>TarnManager</string></dict></plist>\n");
    // Set before the first lookup since the reset. The file name follows CFBundleName,
    // TarnManager, not the folder name Named.app.
    TestMainBundle named("/Applications/Named.app");
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->filePath(), home() + "/.config/Tarn/TarnManager.ini");
}

TEST_F(UserDefaultsTest, AWorkerAndTheMainThreadMayUseThemAtOnce) {
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    // Registered before the worker starts, so the main loop finds a value even if the worker has
    // not set one yet.
    defaults->registerDefaults({{"RestoreGUID", ""}});
    std::thread worker([defaults] {
        for (int i = 0; i < 500; ++i) {
            defaults->setObject(std::to_string(i), "RestoreGUID");
            // Writes the file at 0, 100, 200, 300 and 400, while the main thread is setting and
            // reading values.
            if (i % 100 == 0) defaults->synchronize();
        }
    });
    for (int i = 0; i < 500; ++i) {
        defaults->setObject(std::to_string(i), "PresetName");
        EXPECT_TRUE(defaults->stringForKey("RestoreGUID").has_value());
    }
    // After the join the worker's last value, 499, is certain to be in place.
    worker.join();
    EXPECT_EQ(defaults->stringForKey("RestoreGUID"), "499");
    EXPECT_EQ(defaults->stringForKey("PresetName"), "499");
}

}  // namespace
