// The bundle's CFPlugIn factory: a root object for the plug-in type, nothing for any other.
#include "CFPlugIn.h"
#include "CTarnAsync.h"
#include "ComSupport.h"

using namespace tarnasync;

extern "C" TARNASYNC_EXPORT void* MyFactoryFunction(CFAllocatorRef, CFUUIDRef typeID) {
    if (typeID == nullptr || !SameUUID(CFUUIDGetUUIDBytes(typeID), kTarnAsyncTypeID)) return nullptr;
    IUnknown* root = new CTarnAsync(nullptr, V_GUID::FromBytes(kIUnknownID), false);
    return root;
}
