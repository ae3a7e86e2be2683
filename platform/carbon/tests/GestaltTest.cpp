/*
 * Checks that Gestalt fills the output for the system version, leaves it untouched for an unknown
 * selector and refuses a null pointer.
 */
#include <gtest/gtest.h>

#include "Gestalt.h"
#include "MacErrors.h"

TEST(Gestalt, AnswersASystemVersionOfMacOSXAndNothingElse) {
    SInt32 version = 0;
    EXPECT_EQ(Gestalt(gestaltSystemVersion, &version), noErr);
    EXPECT_GE(version, 0x1000);
    SInt32 untouched = 7;
    EXPECT_EQ(Gestalt(0x71717171, &untouched), gestaltUndefSelectorErr);
    EXPECT_EQ(untouched, 7);
    EXPECT_EQ(Gestalt(gestaltSystemVersion, nullptr), paramErr);
}
