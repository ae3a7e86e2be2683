// IOFireWireLib stand-in: the device interface on a FireWire node's service (used node-relative, or with no
// device object and the node id in the address for absolute addressing), asynchronous command objects, and
// pseudo address spaces in the computer's own address space.
//
// Values: quadlet and compare-and-swap values are host numbers of the big-endian bus quadlets (a 64-bit swap
// takes 64-bit host numbers); block transfers move the bytes as they lie on the bus. Completions, bus-reset
// handlers and pseudo-address-space write handlers run from the interface's callback dispatcher, only while the
// run loop it was added to runs.
#pragma once

#include "CFRunLoop.h"
#include "IOCFPlugIn.h"

// The three-field bus address: node id (bus id << 6 | physical id), then the 48-bit offset.
struct FWAddress {
    UInt16 nodeID;
    UInt16 addressHi;
    UInt32 addressLo;
};
using FWAddressStruct = FWAddress;

enum IOFWSpeed : UInt32 {
    kFWSpeed100MBit = 0,
    kFWSpeed200MBit = 1,
    kFWSpeed400MBit = 2,
    kFWSpeed800MBit = 3,
    kFWSpeedMaximum = 0x7FFFFFFF,
    kFWSpeedInvalid = 0x80000000,
};

// Pseudo address space flags.
enum : UInt32 {
    kFWAddressSpaceNoWriteAccess = 0x01,
    kFWAddressSpaceNoReadAccess = 0x02,
    kFWAddressSpaceAutoWriteReply = 0x04,
    kFWAddressSpaceAutoReadReply = 0x08,
    kFWAddressSpaceAutoCopyOnWrite = 0x10,
};

using FWClientCommandID = void*;

struct IOFireWireDeviceInterface_t;
struct IOFireWireCommandInterface_t;
struct IOFireWirePseudoAddressSpaceInterface_t;
using IOFireWireLibDeviceRef = IOFireWireDeviceInterface_t**;
using IOFireWireLibCommandRef = IOFireWireCommandInterface_t**;
using IOFireWireLibPseudoAddressSpaceRef = IOFireWirePseudoAddressSpaceInterface_t**;

using IOFireWireBusResetHandler = void (*)(IOFireWireLibDeviceRef interface, FWClientCommandID commandID);
using IOFireWireBusResetDoneHandler = void (*)(IOFireWireLibDeviceRef interface, FWClientCommandID commandID);
using IOFireWireLibCommandCallback = void (*)(void* refCon, IOReturn completionStatus);
// destAddressHi holds the destination node id in its upper 16 bits and the offset's upper 16 bits below.
using IOFireWirePseudoAddressSpaceWriteHandler = void (*)(IOFireWireLibPseudoAddressSpaceRef addressSpace,
                                                          FWClientCommandID commandID, UInt32 packetLen,
                                                          void* packet, UInt16 srcNodeID, UInt32 destAddressHi,
                                                          UInt32 destAddressLo, void* refCon);

// One table for every command kind; the compare-and-swap entries answer kIOReturnUnsupported on other kinds.
struct IOFireWireCommandInterface_t {
    IUNKNOWN_C_GUTS;
    // The status of the last completion (kIOReturnNotReady before one, kIOReturnBusy while pending).
    IOReturn (*GetStatus)(IOFireWireLibCommandRef self);
    UInt32 (*GetTransferredBytes)(IOFireWireLibCommandRef self);
    void (*GetTargetAddress)(IOFireWireLibCommandRef self, FWAddress* outAddr);
    void (*SetTarget)(IOFireWireLibCommandRef self, const FWAddress* addr);
    void (*SetGeneration)(IOFireWireLibCommandRef self, UInt32 generation);
    void (*SetCallback)(IOFireWireLibCommandRef self, IOFireWireLibCommandCallback callback);
    void (*SetRefCon)(IOFireWireLibCommandRef self, void* refCon);
    void* (*GetRefCon)(IOFireWireLibCommandRef self);
    Boolean (*IsExecuting)(IOFireWireLibCommandRef self);
    // Starts the transaction; it runs and completes when the dispatcher's run loop runs. kIOReturnBusy while
    // pending, kIOReturnNotOpen when the device interface is closed.
    IOReturn (*Submit)(IOFireWireLibCommandRef self);
    IOReturn (*SubmitWithRefconAndCallback)(IOFireWireLibCommandRef self, void* refCon,
                                            IOFireWireLibCommandCallback callback);
    // Withdraws a pending transaction: no completion will come. kIOReturnBusy when it can no longer be withdrawn.
    IOReturn (*Cancel)(IOFireWireLibCommandRef self, IOReturn reason);
    void (*SetBuffer)(IOFireWireLibCommandRef self, UInt32 size, void* buf);
    void (*GetBuffer)(IOFireWireLibCommandRef self, UInt32* outSize, void** outBuf);
    // Compare-and-swap commands.
    void (*SetValues)(IOFireWireLibCommandRef self, UInt32 cmpVal, UInt32 newVal);
    void (*SetValues64)(IOFireWireLibCommandRef self, UInt64 cmpVal, UInt64 newVal);
    Boolean (*DidLock)(IOFireWireLibCommandRef self);
    // After a completed lock transaction (won or lost): 0 and the value found at the address.
    IOReturn (*Locked)(IOFireWireLibCommandRef self, UInt32* oldValue);
    IOReturn (*Locked64)(IOFireWireLibCommandRef self, UInt64* oldValue);
};
using IOFireWireReadCommandInterface_t = IOFireWireCommandInterface_t;
using IOFireWireWriteCommandInterface_t = IOFireWireCommandInterface_t;
using IOFireWireCompareSwapCommandInterface_t = IOFireWireCommandInterface_t;

struct IOFireWirePseudoAddressSpaceInterface_t {
    IUNKNOWN_C_GUTS;
    // Returns the previous handler.
    IOFireWirePseudoAddressSpaceWriteHandler (*SetWriteHandler)(IOFireWireLibPseudoAddressSpaceRef self,
                                                                IOFireWirePseudoAddressSpaceWriteHandler writer);
    Boolean (*NotificationIsOn)(IOFireWireLibPseudoAddressSpaceRef self);
    Boolean (*TurnOnNotification)(IOFireWireLibPseudoAddressSpaceRef self);
    void (*TurnOffNotification)(IOFireWireLibPseudoAddressSpaceRef self);
    void (*ClientCommandIsComplete)(IOFireWireLibPseudoAddressSpaceRef self, FWClientCommandID commandID,
                                    IOReturn status);
    // The space's bus address: the computer's current node id and the space's 48-bit offset.
    void (*GetFWAddress)(IOFireWireLibPseudoAddressSpaceRef self, FWAddress* outAddr);
    void* (*GetBuffer)(IOFireWireLibPseudoAddressSpaceRef self);
    UInt32 (*GetBufferSize)(IOFireWireLibPseudoAddressSpaceRef self);
    void* (*GetRefCon)(IOFireWireLibPseudoAddressSpaceRef self);
};

struct IOFireWireDeviceInterface_t {
    IUNKNOWN_C_GUTS;
    Boolean (*InterfaceIsInited)(IOFireWireLibDeviceRef self);
    io_object_t (*GetDevice)(IOFireWireLibDeviceRef self);
    // Opens the node for this client. A node another client holds open answers kIOReturnExclusiveAccess; the
    // computer's own node can be opened by many.
    IOReturn (*Open)(IOFireWireLibDeviceRef self);
    void (*Close)(IOFireWireLibDeviceRef self);
    Boolean (*NotificationIsOn)(IOFireWireLibDeviceRef self);
    Boolean (*TurnOnNotification)(IOFireWireLibDeviceRef self);
    void (*TurnOffNotification)(IOFireWireLibDeviceRef self);
    IOReturn (*AddCallbackDispatcherToRunLoop)(IOFireWireLibDeviceRef self, CFRunLoopRef runLoop);
    void (*RemoveCallbackDispatcherFromRunLoop)(IOFireWireLibDeviceRef self);
    // Each returns the previous handler.
    IOFireWireBusResetHandler (*SetBusResetHandler)(IOFireWireLibDeviceRef self, IOFireWireBusResetHandler handler);
    IOFireWireBusResetDoneHandler (*SetBusResetDoneHandler)(IOFireWireLibDeviceRef self,
                                                            IOFireWireBusResetDoneHandler handler);
    void (*ClientCommandIsComplete)(IOFireWireLibDeviceRef self, FWClientCommandID commandID, IOReturn status);
    void (*SetRefCon)(IOFireWireLibDeviceRef self, const void* refCon);
    const void* (*GetRefCon)(IOFireWireLibDeviceRef self);

    // Synchronous transactions. device 0: absolute, the node id comes from the address; otherwise the node of
    // that service, whatever the address's node id. With failOnReset a generation other than the bus's answers
    // 0xE0008014; without it the generation is ignored.
    IOReturn (*ReadQuadlet)(IOFireWireLibDeviceRef self, io_object_t device, const FWAddress* addr, UInt32* val,
                            Boolean failOnReset, UInt32 generation);
    IOReturn (*Read)(IOFireWireLibDeviceRef self, io_object_t device, const FWAddress* addr, void* buf,
                     UInt32* size, Boolean failOnReset, UInt32 generation);
    IOReturn (*WriteQuadlet)(IOFireWireLibDeviceRef self, io_object_t device, const FWAddress* addr, UInt32 val,
                             Boolean failOnReset, UInt32 generation);
    IOReturn (*Write)(IOFireWireLibDeviceRef self, io_object_t device, const FWAddress* addr, const void* buf,
                      UInt32* size, Boolean failOnReset, UInt32 generation);
    // size 4 or 8: the pointers address 32-bit or 64-bit host numbers. *oldVal receives the value found; a
    // compare that did not match answers kIOReturnCannotLock (the old value is still stored).
    IOReturn (*CompareSwap64)(IOFireWireLibDeviceRef self, io_object_t device, const FWAddress* addr,
                              UInt32* expectedVal, UInt32* newVal, UInt32* oldVal, IOByteCount size,
                              Boolean failOnReset, UInt32 generation);
    IOReturn (*BusReset)(IOFireWireLibDeviceRef self);
    IOReturn (*GetBusGeneration)(IOFireWireLibDeviceRef self, UInt32* generation);
    IOReturn (*GetLocalNodeID)(IOFireWireLibDeviceRef self, UInt16* localNodeID);
    // The bus generation and the node id of this interface's node.
    IOReturn (*GetGenerationAndNodeID)(IOFireWireLibDeviceRef self, UInt32* outGeneration, UInt16* outNodeID);
    // The slowest link between the computer and this interface's node; a stale generation answers 0xE0008014.
    IOReturn (*GetSpeedToNode)(IOFireWireLibDeviceRef self, UInt32 generation, IOFWSpeed* speed);

    // Commands: a new command (count 1) or null when the interface id does not fit the kind.
    IOFireWireLibCommandRef (*CreateReadCommand)(IOFireWireLibDeviceRef self, io_object_t device,
                                                 const FWAddress* addr, void* buf, UInt32 size,
                                                 IOFireWireLibCommandCallback callback, Boolean failOnReset,
                                                 UInt32 generation, void* inRefCon, REFIID iid);
    IOFireWireLibCommandRef (*CreateWriteCommand)(IOFireWireLibDeviceRef self, io_object_t device,
                                                  const FWAddress* addr, void* buf, UInt32 size,
                                                  IOFireWireLibCommandCallback callback, Boolean failOnReset,
                                                  UInt32 generation, void* inRefCon, REFIID iid);
    IOFireWireLibCommandRef (*CreateCompareSwapCommand)(IOFireWireLibDeviceRef self, io_object_t device,
                                                        const FWAddress* addr, UInt32 cmpVal, UInt32 newVal,
                                                        IOFireWireLibCommandCallback callback, Boolean failOnReset,
                                                        UInt32 generation, void* inRefCon, REFIID iid);
    IOFireWireLibCommandRef (*CreateCompareSwapCommand64)(IOFireWireLibDeviceRef self, io_object_t device,
                                                          const FWAddress* addr, UInt64 cmpVal, UInt64 newVal,
                                                          IOFireWireLibCommandCallback callback,
                                                          Boolean failOnReset, UInt32 generation, void* inRefCon,
                                                          REFIID iid);
    // A space of inLength bytes in the computer's address space; remote writes land in the backing store (the
    // caller's, or one of the space's own when null) before the write handler runs. Null on failure.
    IOFireWireLibPseudoAddressSpaceRef (*CreatePseudoAddressSpace)(IOFireWireLibDeviceRef self, UInt32 inLength,
                                                                   void* inRefCon, UInt32 inQueueBufferSize,
                                                                   void* inBackingStore, UInt32 inFlags,
                                                                   REFIID iid);

    // Later additions of the interface (the F4B3748B-... version answers them; so do the others here).
    // The node id of the isochronous resource manager in that generation; a stale generation answers the bus's
    // reset status, a bus without one kIOReturnNoDevice.
    IOReturn (*GetIRMNodeID)(IOFireWireLibDeviceRef self, UInt32 checkGeneration, UInt16* outIRMNodeID);
    // BUS_TIME (seconds) and CYCLE_TIME (seconds in bits 31-25, cycle count 24-12, offset 11-0) of the bus now.
    IOReturn (*GetBusCycleTime)(IOFireWireLibDeviceRef self, UInt32* outBusTime, UInt32* outCycleTime);
    // When the last bus reset happened (mach absolute time: nanoseconds of the platform clock here).
    IOReturn (*GetResetTime)(IOFireWireLibDeviceRef self, AbsoluteTime* outResetTime);
    // The node id of this interface's node, checked against the generation: a stale one answers the bus's reset
    // status, a node that is not on the bus kIOReturnNoDevice.
    IOReturn (*GetRemoteNodeID)(IOFireWireLibDeviceRef self, UInt32 checkGeneration, UInt16* outRemoteNodeID);
};
using IOFireWireDeviceInterface = IOFireWireDeviceInterface_t;

// Identifiers (16 bytes each), as constant CFUUIDs.
#define TARN_IOKIT_UUID(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p) \
    CFUUIDGetConstantUUIDWithBytes(nullptr, a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p)
// CDCFCA94-F197-11D4-87E6-000502072F80: plug-in type of a FireWire node service.
#define kIOFireWireLibTypeID \
    TARN_IOKIT_UUID(0xCD, 0xCF, 0xCA, 0x94, 0xF1, 0x97, 0x11, 0xD4, 0x87, 0xE6, 0x00, 0x05, 0x02, 0x07, 0x2F, 0x80)
// E3DF4460-F197-11D4-8AC8-000502072F80: the device interface on a node.
#define kIOFireWireDeviceInterfaceID \
    TARN_IOKIT_UUID(0xE3, 0xDF, 0x44, 0x60, 0xF1, 0x97, 0x11, 0xD4, 0x8A, 0xC8, 0x00, 0x05, 0x02, 0x07, 0x2F, 0x80)
// B3993EB8-56E2-11D5-8BD0-003065423456: the device interface a controller's user opens on the local node for
// absolute addressing (same table).
#define kIOFireWireControllerDeviceInterfaceID \
    TARN_IOKIT_UUID(0xB3, 0x99, 0x3E, 0xB8, 0x56, 0xE2, 0x11, 0xD5, 0x8B, 0xD0, 0x00, 0x30, 0x65, 0x42, 0x34, 0x56)
// F4B3748B-6945-11D6-8299-0003933F84F0: a later version of the node-level device interface id (same table).
#define kIOFireWireDeviceInterfaceID_v5 \
    TARN_IOKIT_UUID(0xF4, 0xB3, 0x74, 0x8B, 0x69, 0x45, 0x11, 0xD6, 0x82, 0x99, 0x00, 0x03, 0x93, 0x3F, 0x84, 0xF0)
// 0D32AC50-F198-11D4-8DB5-000502072F80
#define kIOFireWirePseudoAddressSpaceInterfaceID \
    TARN_IOKIT_UUID(0x0D, 0x32, 0xAC, 0x50, 0xF1, 0x98, 0x11, 0xD4, 0x8D, 0xB5, 0x00, 0x05, 0x02, 0x07, 0x2F, 0x80)
// AB26F124-76E9-11D5-86D5-003065423456
#define kIOFireWireReadCommandInterfaceID \
    TARN_IOKIT_UUID(0xAB, 0x26, 0xF1, 0x24, 0x76, 0xE9, 0x11, 0xD5, 0x86, 0xD5, 0x00, 0x30, 0x65, 0x42, 0x34, 0x56)
// 3D72672A-F64A-11D4-9683-0050E4D93B36
#define kIOFireWireReadQuadletCommandInterfaceID \
    TARN_IOKIT_UUID(0x3D, 0x72, 0x67, 0x2A, 0xF6, 0x4A, 0x11, 0xD4, 0x96, 0x83, 0x00, 0x50, 0xE4, 0xD9, 0x3B, 0x36)
// 1023605C-76EA-11D5-B82A-003065423456
#define kIOFireWireWriteCommandInterfaceID \
    TARN_IOKIT_UUID(0x10, 0x23, 0x60, 0x5C, 0x76, 0xEA, 0x11, 0xD5, 0xB8, 0x2A, 0x00, 0x30, 0x65, 0x42, 0x34, 0x56)
// 5C9423CE-F64A-11D4-AB7B-0050E4D93B03
#define kIOFireWireWriteQuadletCommandInterfaceID \
    TARN_IOKIT_UUID(0x5C, 0x94, 0x23, 0xCE, 0xF6, 0x4A, 0x11, 0xD4, 0xAB, 0x7B, 0x00, 0x50, 0xE4, 0xD9, 0x3B, 0x03)
// 6100FEC9-6946-11D6-8A49-0003933F84F0
#define kIOFireWireCompareSwapCommandInterfaceID \
    TARN_IOKIT_UUID(0x61, 0x00, 0xFE, 0xC9, 0x69, 0x46, 0x11, 0xD6, 0x8A, 0x49, 0x00, 0x03, 0x93, 0x3F, 0x84, 0xF0)
