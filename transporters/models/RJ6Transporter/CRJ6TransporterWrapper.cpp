// The RJ6Transporter bundle's entry points: the factory function the bundle exports, which writes nothing, and the
// factory object whose MakeHAL makes a CRJ6Transporter for a node.
#include "CFPlugIn.h"
#include "CRJ6Transporter.h"
#include "HALFactoryWrapper.h"
#include "MacErrors.h"
#include "TarnTrace.h"

#define RJ6_BUNDLE_EXPORT extern "C" __attribute__((visibility("default")))

class CRJ6TransporterWrapper : public CHALFactoryWrapper {
public:
    CRJ6TransporterWrapper() {
        COMPRINTF("CRJ6TransporterWrapper::CRJ6TransporterWrapper() Constructor called - useCount: %d\n",
                  usageCount());
    }

    ULONG AddRef() override {
        const ULONG count = CHALFactoryWrapper::AddRef();
        COMPRINTF("CRJ6TransporterWrapper:: AddRef() yields:%d\n", count);
        return count;
    }
    ULONG Release() override {
        const SInt32 before = usageCount();
        COMPRINTF("CRJ6TransporterWrapper::Release() yields:%d\n", before - 1);
        return CHALFactoryWrapper::Release();
    }

    // The model id is not needed: the bundle drives the RJ6 only.
    HRESULT MakeHAL(CTransporter** out, C1394Bus* bus, IEEE1394DeviceObject* device, TransporterModelID,
                    VelmorTarn::Subject* subject, VelmorTarn::IApplicationProperties* properties) override {
        *out = new CRJ6Transporter(bus, device, subject, properties);
        return S_OK;
    }
};

// Kept for the bundle's loader conventions; the bundle needs no set-up.
OSStatus Init_CRJ6TransporterWrapper();
OSStatus Init_CRJ6TransporterWrapper() { return 0; }

RJ6_BUNDLE_EXPORT void* MyFactoryFunction(CFAllocatorRef, CFUUIDRef typeID) {
    if (typeID != nullptr && CFUUIDGetUUIDBytes(typeID) == IID_IHALFactoryBytes)
        return static_cast<IUnknown*>(new CRJ6TransporterWrapper());
    return nullptr;
}
