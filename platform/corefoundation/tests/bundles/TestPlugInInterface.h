// The COM-style interface of the test plug-ins, shaped like the system's plug-in interfaces: an object whose
// first word points to QueryInterface, AddRef and Release, in that order, with no reserved slot.
#pragma once

#include "CFUUID.h"

struct ITestUnknown {
    virtual SInt32 QueryInterface(CFUUIDBytes iid, void** out) = 0;
    virtual UInt32 AddRef() = 0;
    virtual UInt32 Release() = 0;

protected:
    // Instances go away through Release, never through a pointer to an interface.
    ~ITestUnknown() = default;
};

// What the test plug-ins answer for the plug-in type: which factory and bundle made the instance.
struct ITestIdentity : ITestUnknown {
    virtual const char* Identity() = 0;

protected:
    ~ITestIdentity() = default;
};

constexpr SInt32 kTestNoInterface = static_cast<SInt32>(0x80000004);

// The plug-in type of the test bundles; also the interface id asked of their instances.
inline CFUUIDRef TestPlugInType() {
    return CFUUIDGetConstantUUIDWithBytes(nullptr, 0x6F, 0x1C, 0x3A, 0x52, 0x8D, 0x0E, 0x4B, 0x7A, 0x9C, 0x21, 0x3E,
                                          0x5D, 0x7F, 0x90, 0x1A, 0x11);
}
inline constexpr char kTestPlugInTypeText[] = "6F1C3A52-8D0E-4B7A-9C21-3E5D7F901A11";
inline constexpr char kFirstFactoryText[] = "6F1C3A52-8D0E-4B7A-9C21-3E5D7F901A01";
inline constexpr char kSecondFactoryText[] = "6F1C3A52-8D0E-4B7A-9C21-3E5D7F901A02";
inline constexpr char kSharedFactoryText[] = "6F1C3A52-8D0E-4B7A-9C21-3E5D7F901A03";
