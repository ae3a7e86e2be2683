// A plug-in with two factories for the test type: the first makes instances that do not answer the type's
// interface, the second makes instances that do.
#include "TestInstance.h"

extern "C" __attribute__((visibility("default"))) void* FirstFactory(CFAllocatorRef, CFUUIDRef type) {
    if (!CFEqual(type, TestPlugInType())) return nullptr;
    return static_cast<ITestUnknown*>(new TestInstance("first", kFirstFactoryText, false));
}

extern "C" __attribute__((visibility("default"))) void* SecondFactory(CFAllocatorRef, CFUUIDRef type) {
    if (!CFEqual(type, TestPlugInType())) return nullptr;
    return static_cast<ITestUnknown*>(new TestInstance("second", kSecondFactoryText, true));
}
