// A HAL transporter bundle loaded the way the enabler loads it, and the check its factory object passes: it
// answers the factory interface with itself and refuses any other, and its MakeHAL without a place for the
// transporter says creation failed (0x80000001) rather than writing through the null pointer.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "CFPlugIn.h"
#include "CPlugInManager.h"
#include "HALPlugInInterfaces.h"
#include "MacErrors.h"

// Loads the bundle of that leaf name from the HAL folder and checks its factory object; returns what the loading
// and the checks printed.
inline std::string LoadAndCheckHALBundle(const char* leaf) {
    CPlugInManager manager("Tarn/HAL", IID_IHALFactory);
    testing::internal::CaptureStdout();
    IUnknownRef held = manager.LoadPluginByLeafName(leaf);
    IUnknown* factory = held.get();
    void* refused = nullptr;
    void* answered = nullptr;
    const CFUUIDBytes other = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const HRESULT otherResult = factory != nullptr ? factory->QueryInterface(other, &refused) : S_OK;
    const HRESULT factoryResult = factory != nullptr ? factory->QueryInterface(IID_IHALFactoryBytes, &answered)
                                                     : E_NOINTERFACE;
    const HRESULT madeWithoutOut =
        factoryResult == S_OK ? static_cast<IHALFactory*>(answered)->MakeHAL(nullptr, nullptr, nullptr,
                                                                             TransporterModelID{}, nullptr, nullptr)
                              : S_OK;
    if (factoryResult == S_OK) factory->Release();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(factory, nullptr) << leaf;
    EXPECT_EQ(otherResult, E_NOINTERFACE);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(factoryResult, S_OK);
    EXPECT_EQ(answered, factory);
    EXPECT_EQ(madeWithoutOut, static_cast<HRESULT>(0x80000001)) << leaf;
    return printed;
}
