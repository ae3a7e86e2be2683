// The computer's own node on a controller (the controller's first child in the service plane) with its
// IOCFPlugIn and the IOFireWireLib device interface on it, through which the interface and the bus objects work.
#pragma once

#include "IOFireWireLib.h"

namespace tarnasync {

struct LocalNodeInterface {
    io_object_t node = IO_OBJECT_NULL;
    IOCFPlugInInterface** plugIn = nullptr;
    IOFireWireLibDeviceRef device = nullptr;

    // Throws an IOKit code (SInt32): the iterator's error, `noNode` when the controller has no child, the
    // plug-in's or query's error, kIOReturnInternalError for a null answer. Nothing is left held then.
    void Open(io_object_t controller, IOReturn noNode);
    void Release();
};

}  // namespace tarnasync
