// The bundle's CFPlugIn factory: IOKit calls it for the stream device's user-client type.
#include "CFPlugIn.h"
#include "IVelmor1394StreamDeviceClass.h"

extern "C" __attribute__((visibility("default"))) void* NewDeviceInterface(CFAllocatorRef, CFUUIDRef typeID) {
    if (typeID == nullptr || !CFEqual(typeID, kVelmor1394StreamDeviceUserClientTypeID)) return nullptr;
    return IVelmor1394StreamDeviceClass::alloc();
}
