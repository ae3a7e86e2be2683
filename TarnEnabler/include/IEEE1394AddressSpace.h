// A pseudo address space in the computer's own FireWire address space, into which remote nodes write (interrupts,
// input-port data). The record belongs to the interface that allocated it (C1394Interface::AllocateAddressSpace)
// and lives until that interface disposes of it.
#pragma once

#include "MacTypes.h"

class C1394Interface;
struct IEEE1394AddressSpace;
struct IOFireWirePseudoAddressSpaceInterface_t;

// Called for every remote write that lies in the space: the bus id and node number of the writer, the 64-bit
// destination address, the length, and the written bytes, already in the space's buffer.
using IEEE1394AddressSpaceHandler = void (*)(IEEE1394AddressSpace* space, UInt16 busID, UInt16 nodeNumber,
                                             UInt64 address, UInt32 length, const UInt8* data, void* refcon);

struct IEEE1394AddressSpace {
    IEEE1394AddressSpace* next;                      // the interface's list of spaces
    C1394Interface* owner;
    UInt32 size;                                     // bytes
    UInt8* buffer;                                   // backing store, owned by the record
    IEEE1394AddressSpaceHandler handler;
    void* refcon;
    IOFireWirePseudoAddressSpaceInterface_t** space;  // the IOFireWireLib space behind the record
    UInt64 address;                                  // node id (bits 63-48), then the 48-bit offset
};
