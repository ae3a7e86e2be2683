// A client's handle on one node of a bus. Its queries (GUID, speed, node number, online) are answered by the bus
// from its node list. A transaction runs one of three ways: asynchronously through a command object when the
// device is open, synchronously through the node's own device interface when it is open and no command is given,
// or synchronously at the node's absolute address through the interface when it is not open (the bus's offline
// and reset checks come first then). A command on a device that is not open answers kIOReturnNotOpen.
//
// Addresses are 64-bit: node id in bits 63-48 (ignored on the open paths), the 48-bit offset below.
#pragma once

#include "MacTypes.h"

namespace tarnasync {

class C1394Bus;
class IEEE1394DeviceObject;
class C1394ReadQuadletCommand;
class C1394ReadBlockCommand;
class C1394WriteQuadletCommand;
class C1394WriteBlockCommand;
class C1394CompareSwap32Command;
class C1394CompareSwap64Command;
// Asynchronous FCP is not offered; the type exists for the call's shape.
class C1394FCPCommand;

// An FCP exchange with the node's AV/C unit.
struct FCPParams {
    const UInt8* command;
    UInt32 commandLength;
    UInt8* response;
    UInt32 responseLength;  // in: capacity, out: bytes received
};

class C1394Device {
public:
    // The bus counts this device as a holder of the handle while both live.
    C1394Device(C1394Bus* bus, IEEE1394DeviceObject* device);
    virtual ~C1394Device();
    C1394Device(const C1394Device&) = delete;
    C1394Device& operator=(const C1394Device&) = delete;

    virtual C1394Bus* GetBusPtr() const;
    virtual IEEE1394DeviceObject* GetDeviceOID() const;
    // kIOReturnNotFound (with the value) when the node has no GUID.
    virtual IOReturn GetGUID(UInt64* guid);
    // Mbit/s.
    virtual IOReturn GetSpeed(UInt32* mbps);
    virtual bool IsOnline();
    virtual bool IsOpen() const;
    // Opens the node's interfaces; their completions run on the calling thread's run loop.
    virtual IOReturn Open();
    virtual IOReturn Close();
    // The physical node number (0-63) and the bus's committed generation; kIOReturnOffline when offline.
    virtual IOReturn GetNodeID(UInt16* nodeID, UInt32* generation);

    virtual IOReturn ReadQuadlet(UInt64 address, UInt32* value, C1394ReadQuadletCommand* command);
    // count: bytes in, bytes transferred out.
    virtual IOReturn ReadBlock(UInt64 address, UInt32* count, void* buffer, C1394ReadBlockCommand* command);
    virtual IOReturn WriteQuadlet(UInt64 address, UInt32 value, C1394WriteQuadletCommand* command);
    virtual IOReturn WriteBlock(UInt64 address, UInt32* count, const void* data, C1394WriteBlockCommand* command);
    // 0 also when the register did not hold the expected value: the old value tells.
    virtual IOReturn CompareAndSwap(UInt64 address, UInt32 expected, UInt32 replacement, UInt32* old,
                                    C1394CompareSwap32Command* command);
    virtual IOReturn CompareAndSwap(UInt64 address, UInt64 expected, UInt64 replacement, UInt64* old,
                                    C1394CompareSwap64Command* command);
    // The node's own BROADCAST_CHANNEL register; kBroadcastChannelInvalid when its valid bit is clear.
    virtual IOReturn GetBroadcastChannel(UInt32* value);
    virtual IOReturn SetBroadcastChannel(UInt32 value);
    virtual IOReturn ExecuteFCP(FCPParams* params, C1394FCPCommand* command);

private:
    // The node's absolute address for the closed path: kIOReturnOffline or kBusResetStatus first.
    IOReturn AbsoluteAddress(UInt64 address, UInt64* absolute, UInt32* generation);
    template <class Submit, class Sync, class Absolute>
    IOReturn Route(UInt64 address, bool withCommand, Submit submit, Sync sync, Absolute absolute);

    C1394Bus* m_bus;
    IEEE1394DeviceObject* m_device;
    bool m_open = false;
};

}  // namespace tarnasync
