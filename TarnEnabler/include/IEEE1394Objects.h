// Opaque handles of a FireWire controller, its bus and a node. A handle's value is a registry object reference
// carried in a pointer; nothing dereferences it, and two handles are the same thing exactly when equal.
#pragma once

struct OpaqueIEEE1394InterfaceObject;
struct OpaqueIEEE1394BusObject;
struct OpaqueIEEE1394DeviceObject;

using IEEE1394InterfaceObject = OpaqueIEEE1394InterfaceObject;
using IEEE1394BusObject = OpaqueIEEE1394BusObject;
using IEEE1394DeviceObject = OpaqueIEEE1394DeviceObject;
