// The private state of a C1394Interface: the controller's own node, its IOCFPlugIn and the IOFireWireLib device
// interface every absolute transaction goes through, and the receive address spaces.
#pragma once

#include <mutex>

#include "IEEE1394AddressSpace.h"
#include "LocalNodeInterface.h"

namespace tarnasync {

class C1394Interface;

class C1394InterfaceVars {
public:
    // Throws an IOKit code when the node or its device interface cannot be had.
    C1394InterfaceVars(C1394Interface* owner, io_object_t controller);
    virtual ~C1394InterfaceVars();
    C1394InterfaceVars(const C1394InterfaceVars&) = delete;
    C1394InterfaceVars& operator=(const C1394InterfaceVars&) = delete;

    IOFireWireLibDeviceRef Device() const { return m_local.device; }

    // The receive address spaces, in allocation order. The lock guards the links only: a space's set-up and its
    // thread run without it.
    std::mutex m_spacesLock;
    IEEE1394AddressSpace* m_spaces = nullptr;

private:
    LocalNodeInterface m_local;
};

}  // namespace tarnasync
