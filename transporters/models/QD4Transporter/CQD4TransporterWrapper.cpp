// The QD4Transporter bundle's entry points: the factory function the bundle exports and the factory object whose
// MakeHAL makes a CQD4Transporter for a node.
#include "CFPlugIn.h"
#include "CQD4Transporter.h"
#include "HALFactoryWrapper.h"
#include "MacErrors.h"
#include "TarnTrace.h"

#define QD4_BUNDLE_EXPORT extern "C" __attribute__((visibility("default")))

class CQD4TransporterWrapper : public CHALFactoryWrapper {
public:
    CQD4TransporterWrapper() {
        COMPRINTF("CQD4TransporterWrapper::CQD4TransporterWrapper() Constructor called - useCount: %d\n",
                  usageCount());
    }

    ULONG AddRef() override {
        const ULONG count = CHALFactoryWrapper::AddRef();
        COMPRINTF("CQD4TransporterWrapper:: AddRef() yields:%d\n", count);
        return count;
    }
    ULONG Release() override {
        const SInt32 before = usageCount();
        COMPRINTF("CQD4TransporterWrapper::Release() yields:%d\n", before - 1);
        return CHALFactoryWrapper::Release();
    }

    // The model id is not needed: the bundle drives the QD4 only.
    HRESULT MakeHAL(CTransporter** out, C1394Bus* bus, IEEE1394DeviceObject* device, TransporterModelID,
                    VelmorTarn::Subject* subject, VelmorTarn::IApplicationProperties* properties) override {
        *out = new CQD4Transporter(bus, device, subject, properties);
        return S_OK;
    }
};

// Kept for the bundle's loader conventions; the bundle needs no set-up.
OSStatus Init_CQD4TransporterWrapper();
OSStatus Init_CQD4TransporterWrapper() { return 0; }

QD4_BUNDLE_EXPORT void* MyFactoryFunction(CFAllocatorRef, CFUUIDRef typeID) {
    TarnTrace("MyFactory Function (QD4Transporter) called\n");
    if (typeID != nullptr && CFUUIDGetUUIDBytes(typeID) == IID_IHALFactoryBytes) {
        TarnTrace("MyFactory Function (QD4Transporter) Interface found - object created\n");
        return static_cast<IUnknown*>(new CQD4TransporterWrapper());
    }
    TarnTrace("MyFactory Function (QD4Transporter No match found\n");
    return nullptr;
}
