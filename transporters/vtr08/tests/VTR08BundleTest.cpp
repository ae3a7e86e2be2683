// The VTR08Transporter bundle as the enabler loads it: its factory's trace, the factory object's interfaces and
// reference count, and the transporter it makes.
#include <string>

#include <gtest/gtest.h>

#include "CFPlugIn.h"
#include "CPlugInManager.h"
#include "HALPlugInInterfaces.h"
#include "MacErrors.h"

namespace {

// The numbers in this name are the ones MakeHAL gets below as the model ID: 0x7A3008 and 8.
constexpr char kLeaf[] = "HAL-7a3008-000008.bundle";

TEST(VTR08Bundle, TheFactoryTracesItsCallAndMakesOneObjectForTheFactoryType) {
    CPlugInManager manager("Tarn/HAL", IID_IHALFactory);
    testing::internal::CaptureStdout();
    IUnknownRef factory = manager.LoadPluginByLeafName(kLeaf);
    // Capture ends before the ASSERT, which may return early, so a failed load still gives stdout
    // back.
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(factory);
    // A substring search leaves room for other output during the load, but the two lines must be
    // adjacent.
    EXPECT_NE(printed.find("MyFactory Function (CVTR08TransporterWrapper) called\n"
                           "MyFactory Function (CVTR08TransporterWrapper) Interface found - object created\n"),
              std::string::npos);
}

TEST(VTR08Bundle, TheFactoryObjectAnswersItsTwoInterfacesAndCountsItsReferences) {
    CPlugInManager manager("Tarn/HAL", IID_IHALFactory);
    // Declared after the manager, so this reference is dropped before the manager is destroyed.
    IUnknownRef held = manager.LoadPluginByLeafName(kLeaf);
    ASSERT_TRUE(held);
    IUnknown* factory = held.get();
    // AddRef returns the new count: with one holder it gives 2, so base is 1, and the Release
    // restores it.
    const ULONG base = factory->AddRef() - 1;  // what the manager's reference leaves
    factory->Release();

    void* out = nullptr;
    EXPECT_EQ(factory->QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(out, factory);
    EXPECT_EQ(factory->QueryInterface(IID_IHALFactoryBytes, &out), S_OK);
    // Both successful queries took a reference, so this third one makes base + 3.
    EXPECT_EQ(factory->AddRef(), base + 3);
    const CFUUIDBytes other = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(factory->QueryInterface(other, &out), E_NOINTERFACE);
    // out still held the factory pointer from the query before, so null here shows that the
    // refusal overwrote it.
    EXPECT_EQ(out, nullptr);
    // Had the refused query taken a reference, this would give base + 3.
    EXPECT_EQ(factory->Release(), base + 2);
    EXPECT_EQ(factory->Release(), base + 1);
    EXPECT_EQ(factory->Release(), base);
}

TEST(VTR08Bundle, MakeHALWithoutAPlaceForTheTransporterFailsAndMakesNothing) {
    CPlugInManager manager("Tarn/HAL", IID_IHALFactory);
    IUnknownRef held = manager.LoadPluginByLeafName(kLeaf);
    ASSERT_TRUE(held);
    void* out = nullptr;
    ASSERT_EQ(held.get()->QueryInterface(IID_IHALFactoryBytes, &out), S_OK);
    // The cast from void* relies on out having been filled for this very interface ID.
    auto* factory = static_cast<IHALFactory*>(out);
    EXPECT_EQ(factory->MakeHAL(nullptr, nullptr, nullptr, TransporterModelID{0x7A3008, 8}, nullptr, nullptr),
              static_cast<HRESULT>(0x80000001));
    // Pairs with the QueryInterface above; held keeps its own reference.
    factory->Release();
}

}  // namespace
