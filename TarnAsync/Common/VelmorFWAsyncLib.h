// The client side of the kernel receiver service "VelmorKSVAsync": one function per user-client selector, each
// making exactly one IOKit call on the connection and returning its result unchanged.
#pragma once

#include "IOFireWireLib.h"
#include "IOKitLib.h"

namespace tarnasync {

// The kernel's handle of a receiver, passed back as one 32-bit scalar.
using vfwAsyncReceiver = struct OpaqueVFWAsyncReceiver;
// Called through the connection's notification port with the refcon, a result and the filled entry's index.
using VFWAsyncCallback = void (*)(void* refcon, SInt32 result, UInt32 index);

// One received write request (1044 bytes): the requester, where the write went in the receiver's space, and the
// data laid out like the space (the write's bytes start at data[offset]).
struct VFWAsyncBufferEntry {
    UInt32 reserved0;
    UInt32 sourceNodeID;  // bus number in bits 15-6, physical node number in bits 5-0
    UInt32 reserved1;
    UInt32 offset;
    SInt32 length;
    UInt8 data[1024];
};
static_assert(sizeof(VFWAsyncBufferEntry) == 1044);

class VelmorFWAsyncLib {
public:
    VelmorFWAsyncLib() = delete;

    static kern_return_t Open(unsigned int connection);
    static kern_return_t Close(unsigned int connection);
    // On success the receiver's address and handle are stored; on failure nothing is.
    static kern_return_t CreateReceiver(unsigned int connection, UInt32 size, UInt32 count, VFWAsyncCallback callback,
                                        void* refcon, FWAddressStruct* address, vfwAsyncReceiver** receiver);
    static kern_return_t DisposeReceiver(unsigned int connection, vfwAsyncReceiver* receiver);
    static kern_return_t DisposeReceiverAll(unsigned int connection);
    static kern_return_t ActivateReceiver(unsigned int connection, vfwAsyncReceiver* receiver);
    static kern_return_t DeactivateReceiver(unsigned int connection, vfwAsyncReceiver* receiver);
    static kern_return_t GetReceivedData(unsigned int connection, vfwAsyncReceiver* receiver, UInt32 index,
                                         VFWAsyncBufferEntry* entry);
    static kern_return_t ResetReceiver(unsigned int connection, vfwAsyncReceiver* receiver);
};

}  // namespace tarnasync
