// The TarnWV9Transporter bundle as the enabler loads it: its factory's trace and the factory object's interfaces.
#include <string>

#include <gtest/gtest.h>

#include "CFPlugIn.h"
#include "CPlugInManager.h"
#include "HALPlugInInterfaces.h"
#include "MacErrors.h"

namespace {

constexpr char kLeaf[] = "HAL-4c7e15-0000f9.bundle";

TEST(WV9Bundle, TheFactoryTracesItsCallAndAnswersOnlyItsInterfaces) {
    CPlugInManager manager("Tarn/HAL", IID_IHALFactory);
    testing::internal::CaptureStdout();
    IUnknownRef held = manager.LoadPluginByLeafName(kLeaf);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(held);
    EXPECT_NE(printed.find("MyFactory Function (TarnWV9Transporter) called\n"
                           "MyFactory Function (TarnWV9Transporter) Interface found - object created\n"),
              std::string::npos);
    IUnknown* factory = held.get();
    void* out = nullptr;
    const CFUUIDBytes other = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(factory->QueryInterface(other, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(factory->QueryInterface(IID_IHALFactoryBytes, &out), S_OK);
    EXPECT_EQ(out, factory);
    factory->Release();
}

}  // namespace
