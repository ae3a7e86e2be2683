// The RJ6Transporter bundle as the enabler loads it: its factory writes nothing and answers only its interfaces.
#include <string>

#include <gtest/gtest.h>

#include "CFPlugIn.h"
#include "CPlugInManager.h"
#include "HALPlugInInterfaces.h"
#include "MacErrors.h"

namespace {

constexpr char kLeaf[] = "HAL-4c7e15-0000e6.bundle";

TEST(RJ6Bundle, TheFactoryPrintsNothingAndAnswersOnlyItsInterfaces) {
    CPlugInManager manager("Tarn/HAL", IID_IHALFactory);
    testing::internal::CaptureStdout();
    IUnknownRef held = manager.LoadPluginByLeafName(kLeaf);
    IUnknown* factory = held.get();
    void* out = nullptr;
    const CFUUIDBytes other = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const HRESULT refused = factory != nullptr ? factory->QueryInterface(other, &out) : S_OK;
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(held);
    // Only the manager's own lines: the factory adds none.
    EXPECT_EQ(printed,
              "Plugin  folder URL /Library/Application Support/Tarn/HAL\n"
              "CPlugInManager::LoadPluginByLeafName Full pathname was "
              "/Library/Application Support/Tarn/HAL/HAL-4c7e15-0000e6.bundle\n");
    EXPECT_EQ(refused, E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(factory->QueryInterface(IID_IHALFactoryBytes, &out), S_OK);
    EXPECT_EQ(out, factory);
    factory->Release();
}

}  // namespace
