// A test plug-in instance: answers IUnknown always and the plug-in type when asked to, counts itself with
// CFPlugIn while alive and says who made it.
#pragma once

#include "CFPlugIn.h"
#include "CFString.h"
#include "TestPlugInInterface.h"

namespace {

constexpr CFUUIDBytes kIUnknownBytes = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                        0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Reference-counted by hand: the creator starts with one reference, and the private destructor
// leaves Release as the way to destroy an instance.
class TestInstance final : public ITestIdentity {
public:
    // The identity pointer is kept without copying the text, so it must outlive the instance.
    TestInstance(const char* identity, const char* factoryText, bool answersType)
        : m_identity(identity), m_answersType(answersType) {
        CFStringRef text = CFStringCreateWithCString(nullptr, factoryText, kCFStringEncodingUTF8);
        m_factory = CFUUIDCreateFromString(nullptr, text);
        CFRelease(text);
        // Balanced by the removal in the destructor, which needs the same factory UUID; that is
        // why the instance keeps it.
        CFPlugInAddInstanceForFactory(m_factory);
    }

    // A successful query hands the caller a new reference to release. A refused one clears the
    // output pointer.
    SInt32 QueryInterface(CFUUIDBytes iid, void** out) override {
        if (iid == kIUnknownBytes || (m_answersType && iid == CFUUIDGetUUIDBytes(TestPlugInType()))) {
            AddRef();
            *out = this;
            return 0;
        }
        *out = nullptr;
        return kTestNoInterface;
    }
    UInt32 AddRef() override { return ++m_count; }
    UInt32 Release() override {
        // The new count is held in a local because the members are gone once the object has
        // deleted itself.
        const UInt32 left = --m_count;
        if (left == 0) delete this;
        return left;
    }
    const char* Identity() override { return m_identity; }

private:
    ~TestInstance() {
        CFPlugInRemoveInstanceForFactory(m_factory);
        CFRelease(m_factory);
    }

    const char* m_identity;
    bool m_answersType;
    CFUUIDRef m_factory = nullptr;
    UInt32 m_count = 1;
};

}  // namespace
