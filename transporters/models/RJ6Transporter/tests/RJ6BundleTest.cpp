// The RJ6Transporter bundle as the enabler loads it: its factory writes nothing and answers only its interfaces.
#include <gtest/gtest.h>

#include "HALBundleCheck.h"

TEST(RJ6Bundle, TheFactoryPrintsNothingAndAnswersOnlyItsInterfaces) {
    // Only the manager's own lines: the factory adds none.
    EXPECT_EQ(LoadAndCheckHALBundle("HAL-4c7e15-0000e6.bundle"),
              "Plugin  folder URL /Library/Application Support/Tarn/HAL\n"
              "CPlugInManager::LoadPluginByLeafName Full pathname was "
              "/Library/Application Support/Tarn/HAL/HAL-4c7e15-0000e6.bundle\n");
}
