// IOCreatePlugInInterfaceForService: registered plug-in types first, then the built-in FireWire node type.
#include <map>
#include <mutex>

#include "Backend.h"
#include "FireWireDevice.h"
#include "IOKitInternal.h"
#include "IOPlugInBundles.h"
#include "TarnIOKit.h"

using namespace iokitsim;

namespace {

// Gives std::map an order for CFUUIDBytes by comparing the raw bytes. Only its consistency
// matters: two types are the same key exactly when all their bytes match.
struct UUIDLess {
    bool operator()(const CFUUIDBytes& a, const CFUUIDBytes& b) const { return std::memcmp(&a, &b, sizeof a) < 0; }
};

// The constructor fills the map without locking, since nobody else can reach the object before it
// is built. Installing a bundle's factory loads nothing yet; loading happens when the factory is
// called.
struct PlugInTypes {
    PlugInTypes() {
        for (auto& [type, factory] : installedKernelPlugIns()) factories[type] = std::move(factory);
    }
    std::mutex mutex;
    std::map<CFUUIDBytes, TarnIOPlugInFactory, UUIDLess> factories;
};

// Built on first use, so a registration made during another file's static initialisation still
// finds a constructed map and mutex.
PlugInTypes& plugInTypes() {
    static PlugInTypes types;
    return types;
}

// CDCFCA94-F197-11D4-87E6-000502072F80
constexpr CFUUIDBytes kFireWireNodeType = {0xCD, 0xCF, 0xCA, 0x94, 0xF1, 0x97, 0x11, 0xD4,
                                           0x87, 0xE6, 0x00, 0x05, 0x02, 0x07, 0x2F, 0x80};

}  // namespace

// A second registration for a type replaces the first, and that includes a factory put there by
// installedKernelPlugIns().
void TarnIORegisterPlugInType(const CFUUIDBytes& pluginType, TarnIOPlugInFactory factory) {
    std::lock_guard lock(plugInTypes().mutex);
    plugInTypes().factories[pluginType] = std::move(factory);
}

// An unknown type is no error. A creation that has already copied the factory out of the map still
// runs it.
void TarnIOUnregisterPlugInType(const CFUUIDBytes& pluginType) {
    std::lock_guard lock(plugInTypes().mutex);
    plugInTypes().factories.erase(pluginType);
}

kern_return_t IOCreatePlugInInterfaceForService(io_service_t service, CFUUIDRef pluginType, CFUUIDRef interfaceType,
                                                IOCFPlugInInterface*** theInterface, SInt32* theScore) {
    // Both outputs are reset before any check, so a failing call leaves no stale pointer behind.
    // The score stays 0 on success too.
    if (theInterface) *theInterface = nullptr;
    if (theScore) *theScore = 0;
    if (pluginType == nullptr || interfaceType == nullptr || theInterface == nullptr) return kIOReturnBadArgument;
    if (!(CFUUIDGetUUIDBytes(interfaceType) == kIOCFPlugInInterfaceUUIDBytes)) return kIOReturnUnsupported;
    const std::shared_ptr<Backend> backend = Backend::current();
    const fwsim::EntryId entry = backend->live(service);
    if (entry == fwsim::kNoEntry) return kIOReturnNoDevice;

    const CFUUIDBytes type = CFUUIDGetUUIDBytes(pluginType);
    TarnIOPlugInFactory factory;
    {
        // The factory is copied out and called after the lock is gone. The mutex is not recursive,
        // so a factory that registers or unregisters a type while it runs would otherwise
        // deadlock.
        std::lock_guard lock(plugInTypes().mutex);
        auto it = plugInTypes().factories.find(type);
        if (it != plugInTypes().factories.end()) factory = it->second;
    }
    if (factory) {
        IOCFPlugInInterface** made = nullptr;
        const IOReturn status = factory(service, &made);
        if (status != kIOReturnSuccess) return status;
        // A factory that reports success without an instance counts as unsupported, so
        // KERN_SUCCESS comes only with a non-null interface.
        if (made == nullptr) return kIOReturnUnsupported;
        *theInterface = made;
        return KERN_SUCCESS;
    }
    // Reached only when the map holds no usable factory for the type, so a registered factory for
    // the FireWire node type takes precedence over this one.
    if (type == kFireWireNodeType && backend->conformsTo(entry, "IOFireWireNub")) {
        const std::optional<FireWireNode> node = backend->fireWireNode(entry);
        if (!node) return kIOReturnNoMemory;
        *theInterface = createFireWireDevicePlugIn(service, entry, *node);
        return KERN_SUCCESS;
    }
    return kIOReturnUnsupported;
}

kern_return_t IODestroyPlugInInterface(IOCFPlugInInterface** interface) {
    if (interface == nullptr) return kIOReturnBadArgument;
    (*interface)->Release(interface);
    return KERN_SUCCESS;
}
