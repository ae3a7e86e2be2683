// The TarnWV9Transporter bundle's entry points: the factory function the bundle exports and the factory object
// whose MakeHAL makes a CTarnWV9Transporter for a node.
#include "CTarnWV9Transporter.h"
#include "TransporterFactoryWrapper.h"

#define WV9_BUNDLE_EXPORT extern "C" __attribute__((visibility("default")))

class CTarnWV9TransporterWrapper : public CTransporterFactoryWrapper<CTarnWV9Transporter> {
public:
    CTarnWV9TransporterWrapper() : CTransporterFactoryWrapper("CTarnWV9TransporterWrapper") {}
};

// Its no-match line closes the parenthesis that the family's other bundles leave open.
WV9_BUNDLE_EXPORT void* MyFactoryFunction(CFAllocatorRef, CFUUIDRef typeID) {
    TarnTrace("MyFactory Function (TarnWV9Transporter) called\n");
    if (typeID != nullptr && CFUUIDGetUUIDBytes(typeID) == IID_IHALFactoryBytes) {
        TarnTrace("MyFactory Function (TarnWV9Transporter) Interface found - object created\n");
        return static_cast<IUnknown*>(new CTarnWV9TransporterWrapper());
    }
    TarnTrace("MyFactory Function (TarnWV9Transporter) No match found\n");
    return nullptr;
}
