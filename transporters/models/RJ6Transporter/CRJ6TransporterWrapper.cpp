// The RJ6Transporter bundle's entry points: the factory function the bundle exports, which writes nothing, and the
// factory object whose MakeHAL makes a CRJ6Transporter for a node.
#include "CRJ6Transporter.h"
#include "TransporterFactoryWrapper.h"

#define RJ6_BUNDLE_EXPORT extern "C" __attribute__((visibility("default")))

class CRJ6TransporterWrapper : public CTransporterFactoryWrapper<CRJ6Transporter> {
public:
    CRJ6TransporterWrapper() : CTransporterFactoryWrapper("CRJ6TransporterWrapper") {}
};

// Kept for the bundle's loader conventions; the bundle needs no set-up.
OSStatus Init_CRJ6TransporterWrapper();
OSStatus Init_CRJ6TransporterWrapper() { return 0; }

RJ6_BUNDLE_EXPORT void* MyFactoryFunction(CFAllocatorRef, CFUUIDRef typeID) {
    if (typeID != nullptr && CFUUIDGetUUIDBytes(typeID) == IID_IHALFactoryBytes)
        return static_cast<IUnknown*>(new CRJ6TransporterWrapper());
    return nullptr;
}
