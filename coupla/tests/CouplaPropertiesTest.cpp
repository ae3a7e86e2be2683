// The four switches: on only for exactly "1", read once.
#include <gtest/gtest.h>

#include "CouplaFakes.h"
#include "CouplaProperties.h"

namespace tarn_test {
namespace {

// Each case puts one text under all four keys, or leaves the keys out, runs populate and compares
// the four static flags with the expected state. A separate test then gives the keys different
// values and changes them after populate.
struct SwitchCase {
    const char* name;
    const char* value;  // null: the key is absent
    bool on;
};

class CouplaSwitches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(CouplaSwitches, AreOnOnlyForExactlyOne) {
    const SwitchCase& c = GetParam();
    CallLog log;
    RecordingProperties properties(log);
    for (const char* key : {"PersistenceEnabled", "FileOperationsEnabled", "ConfigurationChangesEnabled",
                            "ShowDebugMenu"}) {
        // Skipping a null value leaves the key missing, which is a different case from "Empty",
        // where the key exists with no text.
        if (c.value != nullptr) properties.values[key] = c.value;
    }
    // The flags are static and outlive each test, so populate must also write false: "True" would
    // otherwise still see the true left by "One".
    CouplaProperties().populate(&properties);
    EXPECT_EQ(CouplaProperties::c_bPersistenceEnabled, c.on);
    EXPECT_EQ(CouplaProperties::c_bFileOperationsEnabled, c.on);
    EXPECT_EQ(CouplaProperties::c_bConfigurationChangesEnabled, c.on);
    EXPECT_EQ(CouplaProperties::c_bShowDebugMenu, c.on);
}

// "01" and "1 " would both pass as 1 if parsed as numbers, so they pin an exact text comparison.
// The name becomes part of the test's name, so it must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Values, CouplaSwitches,
                         ::testing::Values(SwitchCase{"One", "1", true}, SwitchCase{"True", "true", false},
                                           SwitchCase{"LeadingZero", "01", false},
                                           SwitchCase{"TrailingBlank", "1 ", false}, SwitchCase{"Empty", "", false},
                                           SwitchCase{"Absent", nullptr, false}),
                         [](const ::testing::TestParamInfo<SwitchCase>& param) { return std::string(param.param.name); });

TEST(CouplaSwitchesEach, FollowTheirOwnKeyAndIgnoreLaterChanges) {
    CallLog log;
    RecordingProperties properties(log);
    // With just one key set, a flag reading another's key would show up here.
    properties.values["FileOperationsEnabled"] = "1";
    CouplaProperties().populate(&properties);
    EXPECT_FALSE(CouplaProperties::c_bPersistenceEnabled);
    EXPECT_TRUE(CouplaProperties::c_bFileOperationsEnabled);
    EXPECT_FALSE(CouplaProperties::c_bConfigurationChangesEnabled);
    EXPECT_FALSE(CouplaProperties::c_bShowDebugMenu);

    // One key goes off and another on, so a flag following later changes in either direction would
    // fail.
    properties.setValue("FileOperationsEnabled", "0");
    properties.setValue("ShowDebugMenu", "1");
    EXPECT_TRUE(CouplaProperties::c_bFileOperationsEnabled);
    EXPECT_FALSE(CouplaProperties::c_bShowDebugMenu);
}

}  // namespace
}  // namespace tarn_test
