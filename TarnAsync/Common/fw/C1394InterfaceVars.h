// The private state of a C1394Interface: the controller's own node, its IOCFPlugIn and the IOFireWireLib device
// interface every absolute transaction goes through.
#pragma once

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

private:
    LocalNodeInterface m_local;
};

}  // namespace tarnasync
