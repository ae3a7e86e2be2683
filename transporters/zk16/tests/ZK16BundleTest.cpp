// The ZK16Transporter bundle as the enabler loads it: its factory's trace and the factory object's interfaces.
#include <string>

#include <gtest/gtest.h>

#include "HALBundleCheck.h"

TEST(ZK16Bundle, TheFactoryTracesItsCallAndAnswersOnlyItsInterfaces) {
    const std::string printed = LoadAndCheckHALBundle("HAL-4c7e15-120000.bundle");
    EXPECT_NE(printed.find("MyFactory Function (ZK16TarnTransporter) called\n"
                           "MyFactory Function (ZK16TarnTransporter) Interface found - object created\n"),
              std::string::npos)
        << printed;
}
