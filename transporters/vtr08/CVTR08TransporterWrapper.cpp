// The VTR08Transporter bundle's entry points: the factory function the bundle exports and the factory object
// whose MakeHAL makes a CVTR08Transporter for a node.
#include "CFPlugIn.h"
#include "CVTR08Transporter.h"
#include "HALFactoryWrapper.h"
#include "MacErrors.h"
#include "TarnTrace.h"

#define VTR08_BUNDLE_EXPORT extern "C" __attribute__((visibility("default")))

class CVTR08TransporterWrapper : public CHALFactoryWrapper {
public:
    CVTR08TransporterWrapper() {
        COMPRINTF("CVTR08TransporterWrapper::CVTR08TransporterWrapper() Constructor called - useCount: %d\n",
                  usageCount());
    }

    ULONG AddRef() override {
        const ULONG count = CHALFactoryWrapper::AddRef();
        COMPRINTF("CVTR08TransporterWrapper:: AddRef() yields:%d\n", count);
        return count;
    }
    ULONG Release() override {
        const SInt32 before = usageCount();
        COMPRINTF("CVTR08TransporterWrapper::Release() yields:%d\n", before - 1);
        return CHALFactoryWrapper::Release();
    }

    // The model id is not needed: every VTR08 model is driven by the same transporter.
    HRESULT MakeHAL(CTransporter** out, C1394Bus* bus, IEEE1394DeviceObject* device, TransporterModelID,
                    VelmorTarn::Subject* subject, VelmorTarn::IApplicationProperties* properties) override {
        *out = new CVTR08Transporter(bus, device, subject, properties);
        return S_OK;
    }
};

// Kept for the bundle's loader conventions; the bundle needs no set-up.
OSStatus Init_CVTR08TransporterWrapper();
OSStatus Init_CVTR08TransporterWrapper() { return 0; }

VTR08_BUNDLE_EXPORT void* MyFactoryFunction(CFAllocatorRef, CFUUIDRef typeID) {
    TarnTrace("MyFactory Function (CVTR08TransporterWrapper) called\n");
    if (typeID != nullptr && CFUUIDGetUUIDBytes(typeID) == IID_IHALFactoryBytes) {
        TarnTrace("MyFactory Function (CVTR08TransporterWrapper) Interface found - object created\n");
        return static_cast<IUnknown*>(new CVTR08TransporterWrapper());
    }
    TarnTrace("MyFactory Function (CVTR08TransporterWrapper No match found\n");
    return nullptr;
}
