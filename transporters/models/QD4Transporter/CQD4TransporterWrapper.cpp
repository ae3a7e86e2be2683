// The QD4Transporter bundle's entry points: the factory function the bundle exports and the factory object whose
// MakeHAL makes a CQD4Transporter for a node.
#include "CQD4Transporter.h"
#include "TransporterFactoryWrapper.h"

#define QD4_BUNDLE_EXPORT extern "C" __attribute__((visibility("default")))

class CQD4TransporterWrapper : public CTransporterFactoryWrapper<CQD4Transporter> {
public:
    CQD4TransporterWrapper() : CTransporterFactoryWrapper("CQD4TransporterWrapper") {}
};

// Kept for the bundle's loader conventions; the bundle needs no set-up.
OSStatus Init_CQD4TransporterWrapper();
OSStatus Init_CQD4TransporterWrapper() { return 0; }

QD4_BUNDLE_EXPORT void* MyFactoryFunction(CFAllocatorRef, CFUUIDRef typeID) {
    return MakeFactoryForType<CQD4TransporterWrapper>(typeID, "QD4Transporter");
}
