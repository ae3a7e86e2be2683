// The ZK16Transporter bundle as the enabler loads it: its factory's trace and the one object it makes.
#include <string>

#include <gtest/gtest.h>

#include "CFPlugIn.h"
#include "CPlugInManager.h"
#include "HALPlugInInterfaces.h"
#include "MacErrors.h"

namespace {

TEST(ZK16Bundle, TheFactoryTracesItsCallAndMakesOneObjectForTheFactoryType) {
    CPlugInManager manager("Tarn/HAL", IID_IHALFactory);
    testing::internal::CaptureStdout();
    IUnknownRef factory = manager.LoadPluginByLeafName("HAL-4c7e15-120000.bundle");
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(factory);
    EXPECT_NE(printed.find("MyFactory Function (ZK16TarnTransporter) called\n"
                           "MyFactory Function (ZK16TarnTransporter) Interface found - object created\n"),
              std::string::npos)
        << printed;
}

}  // namespace
