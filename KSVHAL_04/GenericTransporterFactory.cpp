// The generic plug-in bundle's entry point.
#include "CFPlugIn.h"
#include "CGenericTransporterWrapper.h"
#include "TarnTrace.h"

// Gives the caller a new CGenericTransporterWrapper when the requested type matches
// IID_IHALFactoryBytes, otherwise null. The null test comes first because the UUID lookup needs a
// valid reference; the cast fixes the returned pointer as an IUnknown.
extern "C" __attribute__((visibility("default"))) void* MyFactoryFunction(CFAllocatorRef, CFUUIDRef type) {
    TarnTrace("MyFactory Function (GenericTransporter) called\n");
    if (type != nullptr && CFUUIDGetUUIDBytes(type) == IID_IHALFactoryBytes) {
        TarnTrace("MyFactory Function (GenericTransporter) Interface found - object created\n");
        return static_cast<IUnknown*>(new CGenericTransporterWrapper(nullptr));
    }
    TarnTrace("MyFactory Function (GenericTransporter No match found\n");
    return nullptr;
}
