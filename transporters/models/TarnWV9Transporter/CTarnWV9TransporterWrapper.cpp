// The TarnWV9Transporter bundle's entry points: the factory function the bundle exports and the factory object
// whose MakeHAL makes a CTarnWV9Transporter for a node.
#include "CFPlugIn.h"
#include "CTarnWV9Transporter.h"
#include "HALFactoryWrapper.h"
#include "MacErrors.h"
#include "TarnTrace.h"

#define WV9_BUNDLE_EXPORT extern "C" __attribute__((visibility("default")))

class CTarnWV9TransporterWrapper : public CHALFactoryWrapper {
public:
    CTarnWV9TransporterWrapper() {
        COMPRINTF("CTarnWV9TransporterWrapper::CTarnWV9TransporterWrapper() Constructor called - useCount: %d\n",
                  usageCount());
    }

    ULONG AddRef() override {
        const ULONG count = CHALFactoryWrapper::AddRef();
        COMPRINTF("CTarnWV9TransporterWrapper:: AddRef() yields:%d\n", count);
        return count;
    }
    ULONG Release() override {
        const SInt32 before = usageCount();
        COMPRINTF("CTarnWV9TransporterWrapper::Release() yields:%d\n", before - 1);
        return CHALFactoryWrapper::Release();
    }

    // The model id is not needed: the bundle drives the WV9 board only.
    HRESULT MakeHAL(CTransporter** out, C1394Bus* bus, IEEE1394DeviceObject* device, TransporterModelID,
                    VelmorTarn::Subject* subject, VelmorTarn::IApplicationProperties* properties) override {
        *out = new CTarnWV9Transporter(bus, device, subject, properties);
        return S_OK;
    }
};

WV9_BUNDLE_EXPORT void* MyFactoryFunction(CFAllocatorRef, CFUUIDRef typeID) {
    TarnTrace("MyFactory Function (TarnWV9Transporter) called\n");
    if (typeID != nullptr && CFUUIDGetUUIDBytes(typeID) == IID_IHALFactoryBytes) {
        TarnTrace("MyFactory Function (TarnWV9Transporter) Interface found - object created\n");
        return static_cast<IUnknown*>(new CTarnWV9TransporterWrapper());
    }
    TarnTrace("MyFactory Function (TarnWV9Transporter) No match found\n");
    return nullptr;
}
