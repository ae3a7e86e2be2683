// The ZK16Transporter bundle's entry points: the factory function the bundle exports and the factory object
// whose MakeHAL makes a CZK16TarnTransporter for a node.
#include "CFPlugIn.h"
#include "CZK16TarnTransporter.h"
#include "HALFactoryWrapper.h"
#include "MacErrors.h"
#include "TarnTrace.h"

#define ZK16_BUNDLE_EXPORT extern "C" __attribute__((visibility("default")))

class CZK16TarnTransporterWrapper : public CHALFactoryWrapper {
public:
    CZK16TarnTransporterWrapper() {
        COMPRINTF("CZK16TarnTransporterWrapper::CZK16TarnTransporterWrapper() Constructor called - useCount: %d\n",
                  usageCount());
    }

    ULONG AddRef() override {
        const ULONG count = CHALFactoryWrapper::AddRef();
        COMPRINTF("CZK16TarnTransporterWrapper:: AddRef() yields:%d\n", count);
        return count;
    }
    ULONG Release() override {
        const SInt32 before = usageCount();
        COMPRINTF("CZK16TarnTransporterWrapper::Release() yields:%d\n", before - 1);
        return CHALFactoryWrapper::Release();
    }

    // One card, one transporter: the model id is not needed.
    HRESULT MakeHAL(CTransporter** out, C1394Bus* bus, IEEE1394DeviceObject* device, TransporterModelID,
                    VelmorTarn::Subject* subject, VelmorTarn::IApplicationProperties* properties) override {
        *out = new CZK16TarnTransporter(bus, device, subject, properties);
        return S_OK;
    }
};

// Kept for the bundle's loader conventions; the bundle needs no set-up.
OSStatus Init_CZK16TarnTransporterWrapper();
OSStatus Init_CZK16TarnTransporterWrapper() { return 0; }

ZK16_BUNDLE_EXPORT void* MyFactoryFunction(CFAllocatorRef, CFUUIDRef typeID) {
    TarnTrace("MyFactory Function (ZK16TarnTransporter) called\n");
    if (typeID != nullptr && CFUUIDGetUUIDBytes(typeID) == IID_IHALFactoryBytes) {
        TarnTrace("MyFactory Function (ZK16TarnTransporter) Interface found - object created\n");
        return static_cast<IUnknown*>(new CZK16TarnTransporterWrapper());
    }
    TarnTrace("MyFactory Function (ZK16TarnTransporter No match found\n");
    return nullptr;
}
