// The ZK16Transporter bundle's entry points: the factory function the bundle exports and the factory object
// whose MakeHAL makes a CZK16TarnTransporter for a node (one card, one transporter).
#include "CZK16TarnTransporter.h"
#include "TransporterFactoryWrapper.h"

#define ZK16_BUNDLE_EXPORT extern "C" __attribute__((visibility("default")))

class CZK16TarnTransporterWrapper : public CTransporterFactoryWrapper<CZK16TarnTransporter> {
public:
    CZK16TarnTransporterWrapper() : CTransporterFactoryWrapper("CZK16TarnTransporterWrapper") {}
};

// Kept for the bundle's loader conventions; the bundle needs no set-up.
OSStatus Init_CZK16TarnTransporterWrapper();
OSStatus Init_CZK16TarnTransporterWrapper() { return 0; }

ZK16_BUNDLE_EXPORT void* MyFactoryFunction(CFAllocatorRef, CFUUIDRef typeID) {
    return MakeFactoryForType<CZK16TarnTransporterWrapper>(typeID, "ZK16TarnTransporter");
}
