#include "C1394InterfaceVars.h"

#include "IOKitLib.h"
#include "MacErrors.h"

namespace tarnasync {

C1394InterfaceVars::C1394InterfaceVars(C1394Interface*, io_object_t controller) {
    try {
        // The controller's first child in the service plane is the computer's own node.
        io_iterator_t children = IO_OBJECT_NULL;
        const kern_return_t listed = IORegistryEntryGetChildIterator(controller, kIOServicePlane, &children);
        if (listed != KERN_SUCCESS) throw SInt32{listed};
        if (children == IO_OBJECT_NULL) throw SInt32{kIOReturnInternalError};
        m_localNode = IOIteratorNext(children);
        IOObjectRelease(children);
        if (m_localNode == IO_OBJECT_NULL) throw SInt32{kIOReturnInternalError};

        SInt32 score = 0;
        const kern_return_t made = IOCreatePlugInInterfaceForService(m_localNode, kIOFireWireLibTypeID,
                                                                     kIOCFPlugInInterfaceID, &m_plugIn, &score);
        if (made != KERN_SUCCESS) throw SInt32{made};
        if (m_plugIn == nullptr) throw SInt32{kIOReturnInternalError};

        void* device = nullptr;
        const HRESULT queried =
            (*m_plugIn)->QueryInterface(m_plugIn, CFUUIDGetUUIDBytes(kIOFireWireDeviceInterfaceID_v5), &device);
        if (queried != 0) throw SInt32{queried};
        if (device == nullptr) throw SInt32{kIOReturnInternalError};
        m_device = static_cast<IOFireWireLibDeviceRef>(device);
    } catch (...) {
        Release();
        throw;
    }
}

C1394InterfaceVars::~C1394InterfaceVars() { Release(); }

void C1394InterfaceVars::Release() {
    if (m_device != nullptr) (*m_device)->Release(m_device);
    m_device = nullptr;
    if (m_plugIn != nullptr) IODestroyPlugInInterface(m_plugIn);
    m_plugIn = nullptr;
    if (m_localNode != IO_OBJECT_NULL) IOObjectRelease(m_localNode);
    m_localNode = IO_OBJECT_NULL;
}

}  // namespace tarnasync
