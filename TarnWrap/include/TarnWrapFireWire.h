/* Forwarders over the enabler's FireWire access objects: the root (C1394), one object per local interface
 * (C1394Interface) and one per bus (C1394Bus). The caller creates them with the ..._Create functions and owns them
 * until the matching ..._Delete; they are independent of the bus managers. Each wrap_C1394Interface_... or
 * wrap_C1394Bus_... function calls the operation of the same name and returns its status (0 for success) or
 * result; a bool result comes back as 0 or 1. Included by TarnWrap.h. */
#ifndef TARN_WRAP_FIREWIRE_H
#define TARN_WRAP_FIREWIRE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque registry references of a controller, a bus and a node, and the computer's pseudo address spaces. */
typedef struct OpaqueIEEE1394InterfaceObject IEEE1394InterfaceObject;
/* Incomplete here on purpose of use by pointer only: code that includes this header can pass these
   references on and compare them, but can't read their fields or take their size. */
typedef struct OpaqueIEEE1394BusObject IEEE1394BusObject;
typedef struct OpaqueIEEE1394DeviceObject IEEE1394DeviceObject;
/* Naming the two structs at file scope matters in C: a struct first mentioned inside a parameter
   list is local to that prototype, and callers' pointers would then not match it. */
struct IEEE1394AddressSpace;
struct IOFireWirePseudoAddressSpaceInterface_t;
/* No interface handle is passed, so an owner that needs its interface or its own state has to
   reach them through refcon; space tells apart several address spaces that share one handler. */
typedef void (*IEEE1394AddressSpaceHandler)(struct IEEE1394AddressSpace* space, uint16_t busID, uint16_t nodeNumber,
                                            uint64_t address, uint32_t length, const uint8_t* data, void* refcon);
/* Gets refcon and nothing else: neither what changed nor the new generation. One callback
   registered for the root and for several interfaces can tell them apart only by giving each
   registration its own refcon. */
typedef void (*WrapConfigChangedCallback)(void* refcon);

/* The ..._Create functions return void and hand the new handle out through their first parameter,
   so there is no status to test after them. */
TARN_WRAP_EXPORT void wrap_C1394_Create(WrapHandle* root);
TARN_WRAP_EXPORT void wrap_C1394_Delete(WrapHandle root);
/* Needs a controller reference first; wrap_GetInterfaceOIDList on a root handle is the way to get
   one without already holding an interface. */
TARN_WRAP_EXPORT void wrap_C1394Interface_Create(WrapHandle* interface, IEEE1394InterfaceObject* object);
TARN_WRAP_EXPORT void wrap_C1394Interface_Delete(WrapHandle interface);
/* Built from an interface handle as well as a bus reference, so the interface has to be created
   first. Deleting the bus before that interface keeps the bus from outliving the object it was
   given. */
TARN_WRAP_EXPORT void wrap_C1394Bus_Create(WrapHandle* bus, WrapHandle interface, IEEE1394BusObject* object);
TARN_WRAP_EXPORT void wrap_C1394Bus_Delete(WrapHandle bus);

/* Root. */
TARN_WRAP_EXPORT int32_t wrap_GetInterfaceOIDList(WrapHandle root, uint32_t capacity, IEEE1394InterfaceObject** list,
                                                  uint32_t* count);
/* A generation noted when the interfaces were listed can be compared with a fresh one to see
   whether that list may be out of date. */
TARN_WRAP_EXPORT int32_t wrap_GetInterfaceConfigGeneration(WrapHandle root, uint32_t* generation);
TARN_WRAP_EXPORT int32_t wrap_SetInterfaceConfigChangedNotify(WrapHandle root, WrapConfigChangedCallback callback,
                                                              void* refcon);
/* A registration is named by its callback and refcon, since the Set function hands back no token.
   Keep both values for as long as the notification is set. */
TARN_WRAP_EXPORT int32_t wrap_ClearInterfaceConfigChangedNotify(WrapHandle root, WrapConfigChangedCallback callback,
                                                                void* refcon);

/* Interface. */
TARN_WRAP_EXPORT IEEE1394InterfaceObject* wrap_C1394Interface_GetInterfaceOID(WrapHandle interface);
/* Mind the two meanings of 0: in this function and isOpen it means false, while in open and close
   it means success. */
TARN_WRAP_EXPORT uint32_t wrap_C1394Interface_IsOnline(WrapHandle interface);
TARN_WRAP_EXPORT uint32_t wrap_C1394Interface_isOpen(WrapHandle interface);
TARN_WRAP_EXPORT int32_t wrap_C1394Interface_open(WrapHandle interface);
TARN_WRAP_EXPORT int32_t wrap_C1394Interface_close(WrapHandle interface);
/* list is the caller's own array and capacity its room; the number of buses comes back separately
   through count. */
TARN_WRAP_EXPORT int32_t wrap_C1394Interface_GetBusOIDList(WrapHandle interface, uint32_t capacity,
                                                           IEEE1394BusObject** list, uint32_t* count);
/* A uint32_t result, not an int32_t status, so 0 isn't success here: test it before using the bus.
   The generation comes back in the same call, ready for the operations that ask for one. */
TARN_WRAP_EXPORT uint32_t wrap_C1394Interface_SearchBusByBusID(WrapHandle interface, uint16_t busID,
                                                               IEEE1394BusObject** bus, uint32_t* generation);
TARN_WRAP_EXPORT int32_t wrap_C1394Interface_GetLocalBusOID(WrapHandle interface, IEEE1394BusObject** bus);
TARN_WRAP_EXPORT int32_t wrap_C1394Interface_GetBusConfigGeneration(WrapHandle interface, uint32_t* generation);
TARN_WRAP_EXPORT int32_t wrap_C1394Interface_SetBusConfigChangedNotify(WrapHandle interface,
                                                                       WrapConfigChangedCallback callback,
                                                                       void* refcon);
TARN_WRAP_EXPORT int32_t wrap_C1394Interface_ClearBusConfigChangedNotify(WrapHandle interface,
                                                                         WrapConfigChangedCallback callback,
                                                                         void* refcon);
/* On FireWire the top 16 bits of a 64-bit address are the node ID (10 bits of bus, 6 of node) and
   the lower 48 the offset within the node: 0xFFC1FFFFF0000400 is node 1 of the local bus, offset
   0xFFFFF0000400. A bus reset can renumber the nodes, so generation says under which numbering the
   address was formed. */
TARN_WRAP_EXPORT int32_t wrap_C1394Interface_ReadQuadletAbsolute(WrapHandle interface, uint64_t address,
                                                                 uint32_t generation, uint32_t* quadlet);
/* length is passed by pointer and may be changed by the call, so set it again before each use
   instead of reusing the variable. */
TARN_WRAP_EXPORT int32_t wrap_C1394Interface_ReadBlockAbsolute(WrapHandle interface, uint64_t address,
                                                               uint32_t generation, uint32_t* length, uint8_t* bytes);
TARN_WRAP_EXPORT int32_t wrap_C1394Interface_WriteQuadletAbsolute(WrapHandle interface, uint64_t address,
                                                                  uint32_t generation, uint32_t quadlet);
/* Here too length goes by pointer, though the bytes are only read. */
TARN_WRAP_EXPORT int32_t wrap_C1394Interface_WriteBlockAbsolute(WrapHandle interface, uint64_t address,
                                                                uint32_t generation, uint32_t* length,
                                                                const uint8_t* bytes);
/* newValue is stored only if the node holds expected, and oldValue receives what it held. With
   expected 5, an oldValue of 5 means the swap took place; 7 means another value was there and
   stayed. */
TARN_WRAP_EXPORT int32_t wrap_C1394Interface_CompareAndSwapAbsolute32(WrapHandle interface, uint64_t address,
                                                                      uint32_t generation, uint32_t expected,
                                                                      uint32_t newValue, uint32_t* oldValue);
/* Swaps eight bytes in one transaction, for a value whose halves must not change separately; two
   32-bit swaps would leave a moment between them. */
TARN_WRAP_EXPORT int32_t wrap_C1394Interface_CompareAndSwapAbsolute64(WrapHandle interface, uint64_t address,
                                                                      uint32_t generation, uint64_t expected,
                                                                      uint64_t newValue, uint64_t* oldValue);
/* The new space comes back through the last parameter and is what the other AddressSpace functions
   take. Whatever refcon points to has to stay alive until the space is disposed of, since the
   handler may be called until then. */
TARN_WRAP_EXPORT int32_t wrap_C1394Interface_AllocateAddressSpace(WrapHandle interface, uint32_t size,
                                                                  IEEE1394AddressSpaceHandler handler, void* refcon,
                                                                  struct IEEE1394AddressSpace** space);
TARN_WRAP_EXPORT int32_t wrap_C1394Interface_DisposeAddressSpace(WrapHandle interface,
                                                                 struct IEEE1394AddressSpace* space);
/* The allocation takes a size but no address, so the caller learns here where the space lies,
   before telling a device where to write. */
TARN_WRAP_EXPORT int32_t wrap_C1394Interface_AddressSpaceGetAddress(WrapHandle interface,
                                                                    struct IEEE1394AddressSpace* space,
                                                                    uint64_t* address);
/* offset counts from the start of the space, and offset plus length should stay within the
   allocated size: in a space of 512 bytes, offset 500 leaves room for 12. */
TARN_WRAP_EXPORT int32_t wrap_C1394Interface_AddressSpaceGetData(WrapHandle interface,
                                                                 struct IEEE1394AddressSpace* space, uint32_t offset,
                                                                 uint32_t length, uint8_t* bytes);
TARN_WRAP_EXPORT int32_t wrap_C1394Interface_AddressSpaceSetData(WrapHandle interface,
                                                                 struct IEEE1394AddressSpace* space, uint32_t offset,
                                                                 uint32_t length, const uint8_t* bytes);
/* The interface's bus-reset-done subject (a VelmorTarn::Subject). */
TARN_WRAP_EXPORT WrapHandle wrap_C1394Interface_GetBusResetDoneCallBackSubject(WrapHandle interface);
/* The registry reference of the computer's own node, as the interface keeps it. */
TARN_WRAP_EXPORT uint32_t wrap_C1394Interface_GetLocalDeviceID(WrapHandle interface);
/* The FireWire user library's pseudo-address-space write handler of every interface; the handle is not used. */
TARN_WRAP_EXPORT void wrap_C1394Interface_AddressSpaceCallback(WrapHandle unused,
                                                               struct IOFireWirePseudoAddressSpaceInterface_t** space,
                                                               void* commandID, uint32_t packetLength, void* packet,
                                                               uint16_t sourceNodeID, uint32_t destinationHigh,
                                                               uint32_t destinationLow, void* refcon);

/* Bus. */
TARN_WRAP_EXPORT WrapHandle wrap_C1394Bus_GetInterfacePtr(WrapHandle bus);
TARN_WRAP_EXPORT IEEE1394BusObject* wrap_C1394Bus_GetBusOID(WrapHandle bus);
TARN_WRAP_EXPORT uint32_t wrap_C1394Bus_IsOnline(WrapHandle bus);
TARN_WRAP_EXPORT uint32_t wrap_C1394Bus_isOpen(WrapHandle bus);
TARN_WRAP_EXPORT int32_t wrap_C1394Bus_open(WrapHandle bus);
TARN_WRAP_EXPORT int32_t wrap_C1394Bus_close(WrapHandle bus);
/* Takes no generation, because a GUID belongs to the device and survives bus resets; prefer it for
   finding a device again. */
TARN_WRAP_EXPORT uint32_t wrap_C1394Bus_SearchDeviceByGUID(WrapHandle bus, uint64_t guid,
                                                           IEEE1394DeviceObject** device);
/* A node ID holds only until the next bus reset, which is why this search reports the generation
   along with the device. */
TARN_WRAP_EXPORT uint32_t wrap_C1394Bus_SearchDeviceByNodeID(WrapHandle bus, uint16_t nodeID,
                                                             IEEE1394DeviceObject** device, uint32_t* generation);
/* Gives the registry reference of the node, whereas wrap_C1394Bus_GetLocalDevice answers an object
   handle; the two aren't interchangeable. */
TARN_WRAP_EXPORT int32_t wrap_C1394Bus_GetLocalDeviceOID(WrapHandle bus, IEEE1394DeviceObject** device);
/* The bus's C1394Device of the computer's own node. */
TARN_WRAP_EXPORT WrapHandle wrap_C1394Bus_GetLocalDevice(WrapHandle bus);
/* Value and generation come from one call; fetching the generation separately could straddle a bus
   reset and pair the ID with the wrong numbering. */
TARN_WRAP_EXPORT int32_t wrap_C1394Bus_GetBusID(WrapHandle bus, uint16_t* busID, uint32_t* generation);
TARN_WRAP_EXPORT int32_t wrap_C1394Bus_GetResourceManagerNodeID(WrapHandle bus, uint16_t* nodeID,
                                                                uint32_t* generation);
TARN_WRAP_EXPORT int32_t wrap_C1394Bus_GetBusManagerNodeID(WrapHandle bus, uint16_t* nodeID, uint32_t* generation);
/* Answers 0 and stores nothing: the topology map is not offered through this interface. */
TARN_WRAP_EXPORT int32_t wrap_C1394Bus_GetTopologyMap(WrapHandle bus, void** map);
/* A reset starts a new generation, so node IDs and generations fetched earlier have to be fetched
   again. */
TARN_WRAP_EXPORT int32_t wrap_C1394Bus_ResetBus(WrapHandle bus);
/* Sixty-four bits, one for each of the bus's 64 isochronous channels. */
TARN_WRAP_EXPORT int32_t wrap_C1394Bus_GetChannelsAvailable(WrapHandle bus, uint64_t* channels, uint32_t* generation);
TARN_WRAP_EXPORT int32_t wrap_C1394Bus_AllocateChannel(WrapHandle bus, uint32_t channel, uint32_t generation);
/* Picks a free channel and returns it through channel. */
TARN_WRAP_EXPORT int32_t wrap_C1394Bus_AllocateChannelFromPtr(WrapHandle bus, uint32_t* channel, uint32_t generation);
/* After wrap_C1394Bus_AllocateChannelFromPtr, pass the channel number it stored, since that is the
   only record of which one was taken. */
TARN_WRAP_EXPORT int32_t wrap_C1394Bus_ReleaseChannel(WrapHandle bus, uint32_t channel, uint32_t generation);
/* generation may be null. */
TARN_WRAP_EXPORT int32_t wrap_C1394Bus_GetBandwidthAvailable(WrapHandle bus, uint32_t* units, uint32_t* generation);
TARN_WRAP_EXPORT int32_t wrap_C1394Bus_AllocateBandwidth(WrapHandle bus, uint32_t units, uint32_t generation);
/* Nothing but the amount ties a release to its allocation: after allocating 300 and 200 units,
   releasing 300 leaves 200 held. The caller has to remember what it took. */
TARN_WRAP_EXPORT int32_t wrap_C1394Bus_ReleaseBandwidth(WrapHandle bus, uint32_t units, uint32_t generation);
TARN_WRAP_EXPORT int32_t wrap_C1394Bus_GetBusGeneration(WrapHandle bus, uint32_t* generation);
TARN_WRAP_EXPORT void wrap_C1394Bus_RecacheBusParameters(WrapHandle bus);
/* The same channel information as two 32-bit halves; here generation is an input passed by value,
   not a result as in wrap_C1394Bus_GetChannelsAvailable. */
TARN_WRAP_EXPORT int32_t wrap_C1394Bus_GetChannelsAvailableRegister(WrapHandle bus, uint32_t* low, uint32_t* high,
                                                                    uint32_t generation);
/* The bus's IOKit notification subject (a CIOKitNotificationSubject). */
TARN_WRAP_EXPORT WrapHandle wrap_C1394Bus_getIOKitNotificationSubject(WrapHandle bus);

#ifdef __cplusplus
}  /* extern "C" */

#include <vector>

/* Kept apart from the other declarations because a std::vector reference can't be declared in C,
   and <vector> must be included outside the extern "C" block, as templates can't have C linkage.
   The caller needs no capacity or count here. */
extern "C" TARN_WRAP_EXPORT int32_t wrap_C1394Bus_GetDeviceOIDList(WrapHandle bus,
                                                                   std::vector<IEEE1394DeviceObject*>& devices);
#endif

#endif /* TARN_WRAP_FIREWIRE_H */
