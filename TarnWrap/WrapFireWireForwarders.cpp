// The forwarders over the FireWire access objects: creation and deletion, the operations called through the
// handle, and the few that reach the objects' members.
#include <vector>

#include "C1394.h"
#include "C1394Bus.h"
#include "C1394Interface.h"
#include "TarnWrap.h"
#include "WrapForwarding.h"

// clang-format off
#define TARN_WRAP_ROOT_FORWARDERS(X)                                                                                 \
    X(SInt32, GetInterfaceOIDList,                                                                                  \
      (WrapHandle handle, UInt32 capacity, IEEE1394InterfaceObject** list, UInt32* count), (capacity, list, count)) \
    X(SInt32, GetInterfaceConfigGeneration, (WrapHandle handle, UInt32* generation), (generation))                  \
    X(SInt32, SetInterfaceConfigChangedNotify,                                                                      \
      (WrapHandle handle, WrapConfigChangedCallback callback, void* refcon), (callback, refcon))                    \
    X(SInt32, ClearInterfaceConfigChangedNotify,                                                                    \
      (WrapHandle handle, WrapConfigChangedCallback callback, void* refcon), (callback, refcon))

// A row reaches its operation through TARN_WRAP_FORWARD: X(SInt32, GetLocalBusOID, (WrapHandle
// handle, IEEE1394BusObject** bus), (bus)) becomes SInt32
// wrap_C1394Interface_GetLocalBusOID(WrapHandle handle, IEEE1394BusObject** bus), whose body calls
// GetLocalBusOID(bus) on the handle's object. The parentheses round the parameters and the
// arguments keep their commas from splitting the row. The argument list repeats the parameter
// names without handle and in the operation's order; two integers exchanged there, such as address
// and generation, could still compile through implicit conversion.
#define TARN_WRAP_INTERFACE_FORWARDERS(X)                                                                            \
    X(IEEE1394InterfaceObject*, GetInterfaceOID, (WrapHandle handle), ())                                           \
    X(UInt32, IsOnline, (WrapHandle handle), ())                                                                    \
    X(UInt32, isOpen, (WrapHandle handle), ())                                                                      \
    X(SInt32, open, (WrapHandle handle), ())                                                                        \
    X(SInt32, close, (WrapHandle handle), ())                                                                       \
    X(SInt32, GetBusOIDList, (WrapHandle handle, UInt32 capacity, IEEE1394BusObject** list, UInt32* count),         \
      (capacity, list, count))                                                                                      \
    X(UInt32, SearchBusByBusID, (WrapHandle handle, UInt16 busID, IEEE1394BusObject** bus, UInt32* generation),     \
      (busID, bus, generation))                                                                                     \
    X(SInt32, GetLocalBusOID, (WrapHandle handle, IEEE1394BusObject** bus), (bus))                                  \
    X(SInt32, GetBusConfigGeneration, (WrapHandle handle, UInt32* generation), (generation))                        \
    X(SInt32, SetBusConfigChangedNotify, (WrapHandle handle, WrapConfigChangedCallback callback, void* refcon),     \
      (callback, refcon))                                                                                           \
    X(SInt32, ClearBusConfigChangedNotify, (WrapHandle handle, WrapConfigChangedCallback callback, void* refcon),   \
      (callback, refcon))                                                                                           \
    X(SInt32, ReadQuadletAbsolute, (WrapHandle handle, UInt64 address, UInt32 generation, UInt32* quadlet),         \
      (address, generation, quadlet))                                                                               \
    X(SInt32, ReadBlockAbsolute,                                                                                    \
      (WrapHandle handle, UInt64 address, UInt32 generation, UInt32* length, UInt8* bytes),                         \
      (address, generation, length, bytes))                                                                         \
    X(SInt32, WriteQuadletAbsolute, (WrapHandle handle, UInt64 address, UInt32 generation, UInt32 quadlet),         \
      (address, generation, quadlet))                                                                               \
    X(SInt32, WriteBlockAbsolute,                                                                                   \
      (WrapHandle handle, UInt64 address, UInt32 generation, UInt32* length, const UInt8* bytes),                   \
      (address, generation, length, bytes))                                                                         \
    X(SInt32, AllocateAddressSpace,                                                                                 \
      (WrapHandle handle, UInt32 size, IEEE1394AddressSpaceHandler handler, void* refcon,                           \
       IEEE1394AddressSpace** space),                                                                               \
      (size, handler, refcon, space))                                                                               \
    X(SInt32, DisposeAddressSpace, (WrapHandle handle, IEEE1394AddressSpace* space), (space))                       \
    X(SInt32, AddressSpaceGetAddress, (WrapHandle handle, IEEE1394AddressSpace* space, UInt64* address),            \
      (space, address))                                                                                             \
    X(SInt32, AddressSpaceGetData,                                                                                  \
      (WrapHandle handle, IEEE1394AddressSpace* space, UInt32 offset, UInt32 length, UInt8* bytes),                 \
      (space, offset, length, bytes))                                                                               \
    X(SInt32, AddressSpaceSetData,                                                                                  \
      (WrapHandle handle, IEEE1394AddressSpace* space, UInt32 offset, UInt32 length, const UInt8* bytes),           \
      (space, offset, length, bytes))

// Several operation names here also stand in the interface list, so a row is tied to its class
// only by the family macro it is expanded with. The void row needs no macro of its own, because
// returning static_cast<void>(...) is valid in a void function. GetDeviceOIDList takes a
// std::vector by reference: despite the C linkage, its caller has to be C++ built with a
// compatible standard library. AllocateChannel here takes the channel by value; the pointer
// overload has a separate export further down.
#define TARN_WRAP_FWBUS_FORWARDERS(X)                                                                                \
    X(WrapHandle, GetInterfacePtr, (WrapHandle handle), ())                                                         \
    X(IEEE1394BusObject*, GetBusOID, (WrapHandle handle), ())                                                       \
    X(UInt32, IsOnline, (WrapHandle handle), ())                                                                    \
    X(UInt32, isOpen, (WrapHandle handle), ())                                                                      \
    X(SInt32, open, (WrapHandle handle), ())                                                                        \
    X(SInt32, close, (WrapHandle handle), ())                                                                       \
    X(SInt32, GetDeviceOIDList, (WrapHandle handle, std::vector<IEEE1394DeviceObject*>& devices), (devices))        \
    X(UInt32, SearchDeviceByGUID, (WrapHandle handle, UInt64 guid, IEEE1394DeviceObject** device), (guid, device))  \
    X(UInt32, SearchDeviceByNodeID,                                                                                 \
      (WrapHandle handle, UInt16 nodeID, IEEE1394DeviceObject** device, UInt32* generation),                        \
      (nodeID, device, generation))                                                                                 \
    X(SInt32, GetLocalDeviceOID, (WrapHandle handle, IEEE1394DeviceObject** device), (device))                      \
    X(WrapHandle, GetLocalDevice, (WrapHandle handle), ())                                                          \
    X(SInt32, GetBusID, (WrapHandle handle, UInt16* busID, UInt32* generation), (busID, generation))                \
    X(SInt32, GetResourceManagerNodeID, (WrapHandle handle, UInt16* nodeID, UInt32* generation),                    \
      (nodeID, generation))                                                                                         \
    X(SInt32, GetBusManagerNodeID, (WrapHandle handle, UInt16* nodeID, UInt32* generation), (nodeID, generation))   \
    X(SInt32, ResetBus, (WrapHandle handle), ())                                                                    \
    X(SInt32, GetChannelsAvailable, (WrapHandle handle, UInt64* channels, UInt32* generation),                      \
      (channels, generation))                                                                                       \
    X(SInt32, AllocateChannel, (WrapHandle handle, UInt32 channel, UInt32 generation), (channel, generation))       \
    X(SInt32, ReleaseChannel, (WrapHandle handle, UInt32 channel, UInt32 generation), (channel, generation))        \
    X(SInt32, GetBandwidthAvailable, (WrapHandle handle, UInt32* units, UInt32* generation), (units, generation))    \
    X(SInt32, AllocateBandwidth, (WrapHandle handle, UInt32 units, UInt32 generation), (units, generation))         \
    X(SInt32, ReleaseBandwidth, (WrapHandle handle, UInt32 units, UInt32 generation), (units, generation))          \
    X(SInt32, GetBusGeneration, (WrapHandle handle, UInt32* generation), (generation))                              \
    X(void, RecacheBusParameters, (WrapHandle handle), ())                                                          \
    X(SInt32, GetChannelsAvailableRegister, (WrapHandle handle, UInt32* low, UInt32* high, UInt32 generation),      \
      (low, high, generation))
// clang-format on


#define TARN_WRAP_ROOT(Result, Op, Params, Args) TARN_WRAP_FORWARD(C1394, wrap_, Result, Op, Params, Args)
// The prefix carries the class name because C linkage has neither scopes nor overloads. IsOnline,
// isOpen, open and close are rows of both the interface and the bus list, and without distinct
// prefixes their definitions would clash.
#define TARN_WRAP_INTERFACE(Result, Op, Params, Args) \
    TARN_WRAP_FORWARD(C1394Interface, wrap_C1394Interface_, Result, Op, Params, Args)
// The row for isOpen, for example, yields wrap_C1394Bus_isOpen, which casts the handle to C1394Bus
// before the call. The class and the prefix have to change together: a bus prefix with another
// class would compile wherever that class has an operation of the same name, and would then
// misread the object.
#define TARN_WRAP_FWBUS(Result, Op, Params, Args) TARN_WRAP_FORWARD(C1394Bus, wrap_C1394Bus_, Result, Op, Params, Args)

extern "C" {

// The new object belongs to the caller until wrap_C1394_Delete. The handle keeps the address but
// not the type, so it is good only for the exports that cast back to C1394. The result is stored
// without a check, so root has to point to a writable handle.
void wrap_C1394_Create(WrapHandle* root) { *root = new C1394(); }
// The cast restores the type so that delete runs the right destructor; a handle made by another
// family's create call would be undefined behaviour here. A null handle does nothing. The caller's
// copy of the handle is not cleared and must not be used or deleted again.
void wrap_C1394_Delete(WrapHandle root) { delete as<C1394>(root); }
// The handle is written only once the constructor has returned, so a constructor that throws
// leaves the caller's variable as it was.
void wrap_C1394Interface_Create(WrapHandle* interface, IEEE1394InterfaceObject* object) {
    *interface = new C1394Interface(object);
}
// Takes a handle of the interface family only, since the cast cannot tell an interface from a root
// or a bus.
void wrap_C1394Interface_Delete(WrapHandle interface) { delete as<C1394Interface>(interface); }
// The second argument has to be an interface handle, not a root handle: both have the same handle
// type, so the compiler accepts either and the cast would treat the wrong object as a
// C1394Interface. A null interface handle stays null through the cast and reaches the constructor
// that way.
void wrap_C1394Bus_Create(WrapHandle* bus, WrapHandle interface, IEEE1394BusObject* object) {
    *bus = new C1394Bus(as<C1394Interface>(interface), object);
}
void wrap_C1394Bus_Delete(WrapHandle bus) { delete as<C1394Bus>(bus); }

// These three lines define the exports of all the rows above. They stand inside the extern "C"
// block so that the names stay unmangled. Each row expands to a whole function body, so no
// semicolon follows, and a new plain operation needs only a new row in its list.
TARN_WRAP_ROOT_FORWARDERS(TARN_WRAP_ROOT)
TARN_WRAP_INTERFACE_FORWARDERS(TARN_WRAP_INTERFACE)
TARN_WRAP_FWBUS_FORWARDERS(TARN_WRAP_FWBUS)

// The overloads and members whose export names differ from the operation's.
SInt32 wrap_C1394Interface_CompareAndSwapAbsolute32(WrapHandle handle, UInt64 address, UInt32 generation,
                                                    UInt32 expected, UInt32 newValue, UInt32* oldValue) {
    // The type of oldValue settles the overload: a UInt32* does not convert to a UInt64*, so this
    // call cannot slip to the 64-bit form.
    return as<C1394Interface>(handle)->CompareAndSwapAbsolute(address, generation, expected, newValue, oldValue);
}
// The width is part of the name because two functions with C linkage cannot share one name and
// differ only in their parameters.
SInt32 wrap_C1394Interface_CompareAndSwapAbsolute64(WrapHandle handle, UInt64 address, UInt32 generation,
                                                    UInt64 expected, UInt64 newValue, UInt64* oldValue) {
    // Reads the same as the 32-bit call, but the UInt64 arguments select the wider overload.
    // Narrowing one of the parameters above would alter which overload fits, or stop the call
    // compiling.
    return as<C1394Interface>(handle)->CompareAndSwapAbsolute(address, generation, expected, newValue, oldValue);
}
// The subject comes back as an untyped handle; a caller has to cast it to exactly the pointer type
// the operation returns, as nothing checks it later.
WrapHandle wrap_C1394Interface_GetBusResetDoneCallBackSubject(WrapHandle handle) {
    return as<C1394Interface>(handle)->GetBusResetDoneCallBackSubject();
}
// Gives the value alone, with neither a status nor a bus generation beside it, unlike the GetBusID
// row of the bus list, which gives both.
UInt32 wrap_C1394Interface_GetLocalDeviceID(WrapHandle handle) {
    return as<C1394Interface>(handle)->GetLocalDeviceID();
}
SInt32 wrap_C1394Bus_AllocateChannelFromPtr(WrapHandle handle, UInt32* channel, UInt32 generation) {
    // Passing the pointer itself selects the overload that can write a channel back to the caller.
    // Dereferencing it here would call the by-value overload instead, the one
    // wrap_C1394Bus_AllocateChannel already exports.
    return as<C1394Bus>(handle)->AllocateChannel(channel, generation);
}
WrapHandle wrap_C1394Bus_getIOKitNotificationSubject(WrapHandle handle) {
    return as<C1394Bus>(handle)->getIOKitNotificationSubject();
}
SInt32 wrap_C1394Bus_GetTopologyMap(WrapHandle, void**) { return noErr; }

// The handle is unnamed because it plays no part: the call below is made on the class, not on an
// object.
void wrap_C1394Interface_AddressSpaceCallback(WrapHandle, IOFireWirePseudoAddressSpaceInterface_t** space,
                                              void* commandID, UInt32 packetLength, void* packet, UInt16 sourceNodeID,
                                              UInt32 destinationHigh, UInt32 destinationLow, void* refcon) {
    // With no object behind the call, refcon is the argument left to carry the caller's own
    // context, and it is passed on unchanged. The other arguments keep their order;
    // destinationHigh and destinationLow have the same type, so exchanging them would go unnoticed
    // by the compiler.
    C1394Interface::AddressSpaceCallback(space, commandID, packetLength, packet, sourceNodeID, destinationHigh,
                                         destinationLow, refcon);
}

}  // extern "C"
