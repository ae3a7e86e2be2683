// The QD4Transporter bundle as the enabler loads it: its factory's trace and the factory object's interfaces.
#include <string>

#include <gtest/gtest.h>

#include "HALBundleCheck.h"

TEST(QD4Bundle, TheFactoryTracesItsCallAndAnswersOnlyItsInterfaces) {
    const std::string printed = LoadAndCheckHALBundle("HAL-4c7e15-0000d4.bundle");
    EXPECT_NE(printed.find("MyFactory Function (QD4Transporter) called\n"
                           "MyFactory Function (QD4Transporter) Interface found - object created\n"),
              std::string::npos)
        << printed;
}
