// A transporter plug-in for the plug-in manager's tests. Its factory object answers the factory interface but
// makes no transporter yet: MakeHAL fails. Each factory's instances announce themselves to CFPlugIn, so a test
// can see which instances are alive.
#include <cstring>

#include "CFPlugIn.h"
#include "HALFactoryWrapper.h"
#include "MacErrors.h"

#define TEST_BUNDLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Factory ids, as listed in the test bundles' Info.plist files.
constexpr CFUUIDBytes kMyFactoryId = {0x5A, 0x1E, 0x00, 0x01, 0x7E, 0x57, 0x4B, 0x0D,
                                      0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01};
constexpr CFUUIDBytes kRefusingFactoryId = {0x5A, 0x1E, 0x00, 0x02, 0x7E, 0x57, 0x4B, 0x0D,
                                            0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02};

bool isFactoryType(CFUUIDRef type) { return type != nullptr && CFUUIDGetUUIDBytes(type) == IID_IHALFactoryBytes; }

// Keeps the instance count of one factory while alive.
class Announced {
public:
    explicit Announced(CFUUIDBytes factory) : m_factory(CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, factory)) {
        CFPlugInAddInstanceForFactory(m_factory);
    }
    ~Announced() {
        CFPlugInRemoveInstanceForFactory(m_factory);
        CFRelease(m_factory);
    }
    Announced(const Announced&) = delete;
    Announced& operator=(const Announced&) = delete;

private:
    CFUUIDRef m_factory;
};

class TestHALFactory : public CHALFactoryWrapper {
public:
    TestHALFactory() : m_announced(kMyFactoryId) {}

    HRESULT MakeHAL(CTransporter** out, C1394Bus*, IEEE1394DeviceObject*, TransporterModelID, VelmorTarn::Subject*,
                    VelmorTarn::IApplicationProperties*) override {
        if (out != nullptr) *out = nullptr;
        return E_NOTIMPL;
    }

private:
    Announced m_announced;
};

// An instance that answers no interface at all.
class RefusingObject : public IUnknown {
public:
    RefusingObject() : m_announced(kRefusingFactoryId) {}
    virtual ~RefusingObject() = default;
    HRESULT QueryInterface(CFUUIDBytes, void** out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_count; }
    ULONG Release() override {
        if (--m_count == 0) {
            delete this;
            return 0;
        }
        return m_count;
    }

private:
    ULONG m_count = 1;
    Announced m_announced;
};

}  // namespace

TEST_BUNDLE_EXPORT void* MyFactoryFunction(CFAllocatorRef, CFUUIDRef type) {
    if (!isFactoryType(type)) return nullptr;
    return static_cast<IUnknown*>(new TestHALFactory());
}

TEST_BUNDLE_EXPORT void* RefusingFactoryFunction(CFAllocatorRef, CFUUIDRef type) {
    if (!isFactoryType(type)) return nullptr;
    return static_cast<IUnknown*>(new RefusingObject());
}

TEST_BUNDLE_EXPORT void* NullFactoryFunction(CFAllocatorRef, CFUUIDRef) { return nullptr; }
