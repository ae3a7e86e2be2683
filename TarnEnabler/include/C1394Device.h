// One node of a bus: the computer's own node or a remote device. Every C1394Device of the same bus and node
// shares one open IOFireWireLib interface (the first open opens it, the last object closes it). Transactions are
// node-relative (bits 47-0 of the address; the node id bits are ignored) and do not fail across bus resets;
// each runs synchronously, or through a command object whose completion arrives later on the run loop.
#pragma once

#include "IEEE1394Objects.h"
#include "MacTypes.h"

class C1394Bus;
class C1394DeviceVars;
class C1394ReadQuadletCommand;
class C1394ReadBlockCommand;
class C1394WriteQuadletCommand;
class C1394WriteBlockCommand;
class C1394CompareSwap32Command;
class C1394CompareSwap64Command;
// Commands for FCP transactions do not exist; only a null pointer of this type is accepted.
class C1394FCPCommand;

// One AV/C (FCP) transaction: the command frame, and the buffer for the response.
struct FCPParams {
    UInt32 commandLength;   // bytes
    const UInt8* command;
    UInt8* response;
    UInt32 responseLength;  // buffer size in, bytes received out
};

class C1394Device {
public:
    // Raises 1004 when the node (or an AV/C unit of the same GUID) has no "GUID" property, 1005 when the node's
    // notifications cannot be hooked to the run loop.
    C1394Device(C1394Bus* bus, IEEE1394DeviceObject* handle);
    virtual ~C1394Device();
    C1394Device(const C1394Device&) = delete;
    C1394Device& operator=(const C1394Device&) = delete;

    virtual C1394Bus* GetBusPtr() const;
    virtual IEEE1394DeviceObject* GetDeviceOID() const;
    // 4109 while the node is not open; 0xE00002F0 when it has no GUID.
    virtual OSStatus GetGUID(UInt64* guid) const;
    virtual bool IsOnline() const;
    // Whether this object has opened the node.
    virtual bool isOpen() const;
    // The first open of a node opens IOFireWireLib (another program holding the node is waited for: 5 tries,
    // 1000 ms apart, then 1003 is raised); later opens only count.
    virtual OSStatus open();
    virtual OSStatus close();
    // The physical id (low 6 bits of the node id). Without a generation pointer from the registry, else from the
    // bus with the current generation (the device must be open: -28).
    virtual OSStatus GetNodeID(UInt16* node, UInt32* generation) const;

    // -28 when this object has not opened the node. Without a command the transaction runs now; with one it is
    // submitted and the command's completion reports it.
    virtual OSStatus ReadQuadlet(UInt64 address, UInt32* value, C1394ReadQuadletCommand* command) const;
    virtual OSStatus ReadBlock(UInt64 address, UInt32* size, UInt8* buffer, C1394ReadBlockCommand* command) const;
    virtual OSStatus WriteQuadlet(UInt64 address, UInt32 value, C1394WriteQuadletCommand* command) const;
    virtual OSStatus WriteBlock(UInt64 address, UInt32* size, const UInt8* buffer,
                                C1394WriteBlockCommand* command) const;
    // 0 whether or not the swap took place: it did exactly when *oldValue equals the expected value.
    virtual OSStatus CompareAndSwap(UInt64 address, UInt32 expected, UInt32 newValue, UInt32* oldValue,
                                    C1394CompareSwap32Command* command) const;
    virtual OSStatus CompareAndSwap(UInt64 address, UInt64 expected, UInt64 newValue, UInt64* oldValue,
                                    C1394CompareSwap64Command* command) const;
    // An AV/C command through the node's AV/C unit: -28 closed, 0xE00002C7 no AV/C unit, -4 with a command
    // object, 0xE0000001 no AV/C interface.
    virtual OSStatus ExecuteFCP(FCPParams* params, C1394FCPCommand* command);

    // The speed of the path to the node in Mb/s (100, 200, 400 or 800).
    OSStatus GetMaxSpeedToDevice(UInt32* speed) const;

private:
    friend class C1394Command;
    C1394DeviceVars* shared() const { return m_vars; }

    C1394Bus* m_bus;
    IEEE1394DeviceObject* m_handle;
    UInt32 m_open = 0;
    C1394DeviceVars* m_vars = nullptr;
};
