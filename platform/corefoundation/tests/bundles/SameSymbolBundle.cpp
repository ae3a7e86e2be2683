// Built twice, as bundles "Alpha" and "Beta": both export MyFactoryFunction under one factory UUID, as every
// plug-in of the system does, and both have an internal function of the same name. Each instance must come from
// its own bundle.
#include "TestInstance.h"

#ifndef TEST_BUNDLE_IDENTITY
#error TEST_BUNDLE_IDENTITY names the bundle
#endif

const char* BundleIdentity() { return TEST_BUNDLE_IDENTITY; }

extern "C" __attribute__((visibility("default"))) void* MyFactoryFunction(CFAllocatorRef, CFUUIDRef type) {
    if (!CFEqual(type, TestPlugInType())) return nullptr;
    return static_cast<ITestUnknown*>(new TestInstance(BundleIdentity(), kSharedFactoryText, true));
}
