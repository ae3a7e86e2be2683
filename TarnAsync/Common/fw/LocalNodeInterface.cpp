/*
 * Acquires the controller's first child, a plug-in on it and the device interface, each step
 * needing the one before. Failures leave Open as exceptions after whatever was gained has been
 * released.
 */
#include "LocalNodeInterface.h"

#include "IOKitLib.h"

namespace tarnasync {

void LocalNodeInterface::Open(io_object_t controller, IOReturn noNode) {
    try {
        io_iterator_t children = IO_OBJECT_NULL;
        const kern_return_t listed = IORegistryEntryGetChildIterator(controller, kIOServicePlane, &children);
        if (listed != KERN_SUCCESS) throw SInt32{listed};
        if (children == IO_OBJECT_NULL) throw SInt32{noNode};
        node = IOIteratorNext(children);
        // Released before the node is tested, so the iterator is gone whether or not there was a
        // child.
        IOObjectRelease(children);
        if (node == IO_OBJECT_NULL) throw SInt32{noNode};

        SInt32 score = 0;
        const kern_return_t made =
            IOCreatePlugInInterfaceForService(node, kIOFireWireLibTypeID, kIOCFPlugInInterfaceID, &plugIn, &score);
        if (made != KERN_SUCCESS) throw SInt32{made};
        if (plugIn == nullptr) throw SInt32{kIOReturnInternalError};
        void* found = nullptr;
        const HRESULT queried =
            (*plugIn)->QueryInterface(plugIn, CFUUIDGetUUIDBytes(kIOFireWireDeviceInterfaceID_v5), &found);
        if (queried != S_OK) throw SInt32{queried};
        if (found == nullptr) throw SInt32{kIOReturnInternalError};
        device = static_cast<IOFireWireLibDeviceRef>(found);
    } catch (...) {
        // The members are filled one by one and Release skips those still null, so this serves a
        // failure at any step.
        Release();
        throw;
    }
}

void LocalNodeInterface::Release() {
    // The interface goes before its plug-in and the node last. Clearing each member allows
    // repeated calls.
    if (device != nullptr) (*device)->Release(device);
    device = nullptr;
    if (plugIn != nullptr) IODestroyPlugInInterface(plugIn);
    plugIn = nullptr;
    if (node != IO_OBJECT_NULL) IOObjectRelease(node);
    node = IO_OBJECT_NULL;
}

}  // namespace tarnasync
