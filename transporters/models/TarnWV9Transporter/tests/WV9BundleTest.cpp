// The TarnWV9Transporter bundle as the enabler loads it: its factory's trace and the factory object's interfaces.
#include <string>

#include <gtest/gtest.h>

#include "HALBundleCheck.h"

TEST(WV9Bundle, TheFactoryTracesItsCallAndAnswersOnlyItsInterfaces) {
    EXPECT_NE(LoadAndCheckHALBundle("HAL-4c7e15-0000f9.bundle")
                  .find("MyFactory Function (TarnWV9Transporter) called\n"
                        "MyFactory Function (TarnWV9Transporter) Interface found - object created\n"),
              std::string::npos);
}
