// The VTR08Transporter bundle's entry points: the factory function the bundle exports and the factory object
// whose MakeHAL makes a CVTR08Transporter for a node (every VTR08 model is driven by the same transporter).
#include "CVTR08Transporter.h"
#include "TransporterFactoryWrapper.h"

#define VTR08_BUNDLE_EXPORT extern "C" __attribute__((visibility("default")))

class CVTR08TransporterWrapper : public CTransporterFactoryWrapper<CVTR08Transporter> {
public:
    CVTR08TransporterWrapper() : CTransporterFactoryWrapper("CVTR08TransporterWrapper") {}
};

// Kept for the bundle's loader conventions; the bundle needs no set-up.
OSStatus Init_CVTR08TransporterWrapper();
OSStatus Init_CVTR08TransporterWrapper() { return 0; }

VTR08_BUNDLE_EXPORT void* MyFactoryFunction(CFAllocatorRef, CFUUIDRef typeID) {
    return MakeFactoryForType<CVTR08TransporterWrapper>(typeID, "CVTR08TransporterWrapper");
}
