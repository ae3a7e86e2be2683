// The generic plug-in bundle's entry point.
#include <iostream>

#include "CFPlugIn.h"
#include "CGenericTransporterWrapper.h"

extern "C" __attribute__((visibility("default"))) void* MyFactoryFunction(CFAllocatorRef, CFUUIDRef type) {
    std::cout << "MyFactory Function (GenericTransporter) called" << std::endl;
    if (type != nullptr && CFUUIDGetUUIDBytes(type) == IID_IHALFactoryBytes) {
        std::cout << "MyFactory Function (GenericTransporter) Interface found - object created" << std::endl;
        return static_cast<IUnknown*>(new CGenericTransporterWrapper(nullptr));
    }
    std::cout << "MyFactory Function (GenericTransporter No match found" << std::endl;
    return nullptr;
}
