/*
 * Turns each call into one user-client request on the given connection. Most requests carry only
 * scalars; creating a receiver packs its arguments into a byte structure, and fetching data fills
 * a caller's entry. CreateReceiver yields the handle that the other receiver calls pass back, and
 * no state is kept here between calls.
 */
#include "VelmorFWAsyncLib.h"

#include <cstdint>
#include <cstring>

#include "TarnIOKit.h"

namespace tarnasync {

namespace {

// These numbers are the contract with the kernel service, so they must not be renumbered on this
// side alone.
enum Selector : UInt32 {
    kOpen = 0,
    kClose = 1,
    kCreateReceiver = 2,
    kDisposeReceiver = 3,
    kDisposeReceiverAll = 4,
    kActivateReceiver = 5,
    kDeactivateReceiver = 6,
    kGetReceivedData = 7,
    kResetReceiver = 8,
};

// Creation input: size, count, callback, refcon (32 bits each; the pointers as references mapped on the
// connection). Creation output: the address (node ID, offset high, offset low), then the receiver handle.
constexpr std::size_t kCreateInputSize = 16;
// Two 16-bit fields and two 32-bit fields: 2 + 2 + 4 + 4 = 12 bytes, at offsets 0, 2, 4 and 8.
constexpr std::size_t kCreateOutputSize = 12;

// The cut to 32 bits loses nothing for a handle from CreateReceiver, which widened a 32-bit value
// into the pointer.
UInt32 handleOf(const vfwAsyncReceiver* receiver) {
    return static_cast<UInt32>(reinterpret_cast<std::uintptr_t>(receiver));
}

// Least significant byte first on any host: 0x12345678 is stored as 78 56 34 12. getU32 and getU16
// read the same order.
void putU32(UInt8* at, UInt32 value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<UInt8>(value >> (8 * i));
}

UInt32 getU32(const UInt8* at) {
    return UInt32{at[0]} | (UInt32{at[1]} << 8) | (UInt32{at[2]} << 16) | (UInt32{at[3]} << 24);
}

UInt16 getU16(const UInt8* at) { return static_cast<UInt16>(at[0] | (at[1] << 8)); }

kern_return_t callWithReceiver(unsigned int connection, Selector selector, vfwAsyncReceiver* receiver) {
    return IOConnectMethodScalarIScalarO(connection, selector, 1, 0, handleOf(receiver));
}

}  // namespace

kern_return_t VelmorFWAsyncLib::Open(unsigned int connection) {
    return IOConnectMethodScalarIScalarO(connection, kOpen, 0, 0);
}

kern_return_t VelmorFWAsyncLib::Close(unsigned int connection) {
    return IOConnectMethodScalarIScalarO(connection, kClose, 0, 0);
}

kern_return_t VelmorFWAsyncLib::CreateReceiver(unsigned int connection, UInt32 size, UInt32 count,
                                               VFWAsyncCallback callback, void* refcon, FWAddressStruct* address,
                                               vfwAsyncReceiver** receiver) {
    UInt8 input[kCreateInputSize] = {};
    putU32(input, size);
    putU32(input + 4, count);
    // A 64-bit pointer does not fit the 32-bit field, so the callback and the refcon travel as
    // references mapped on this connection.
    putU32(input + 8, TarnIOConnectMapCallback(connection, callback));
    putU32(input + 12, TarnIOConnectMapReference(connection, refcon));
    UInt8 output[kCreateOutputSize] = {};
    // Passed by pointer: it goes in as the room in output.
    IOByteCount outputSize = sizeof output;
    const kern_return_t result =
        IOConnectMethodStructureIStructureO(connection, kCreateReceiver, sizeof input, &outputSize, input, output);
    if (result != KERN_SUCCESS) return result;
    // Either result may be declined with a null pointer, but without the handle the receiver
    // cannot be addressed on its own later.
    if (address != nullptr) {
        address->nodeID = getU16(output);
        address->addressHi = getU16(output + 2);
        address->addressLo = getU32(output + 4);
    }
    if (receiver != nullptr)
        *receiver = reinterpret_cast<vfwAsyncReceiver*>(static_cast<std::uintptr_t>(getU32(output + 8)));
    return result;
}

kern_return_t VelmorFWAsyncLib::DisposeReceiver(unsigned int connection, vfwAsyncReceiver* receiver) {
    return callWithReceiver(connection, kDisposeReceiver, receiver);
}

kern_return_t VelmorFWAsyncLib::DisposeReceiverAll(unsigned int connection) {
    return IOConnectMethodScalarIScalarO(connection, kDisposeReceiverAll, 0, 0);
}

kern_return_t VelmorFWAsyncLib::ActivateReceiver(unsigned int connection, vfwAsyncReceiver* receiver) {
    return callWithReceiver(connection, kActivateReceiver, receiver);
}

kern_return_t VelmorFWAsyncLib::DeactivateReceiver(unsigned int connection, vfwAsyncReceiver* receiver) {
    return callWithReceiver(connection, kDeactivateReceiver, receiver);
}

kern_return_t VelmorFWAsyncLib::GetReceivedData(unsigned int connection, vfwAsyncReceiver* receiver, UInt32 index,
                                                VFWAsyncBufferEntry* entry) {
    // The size tells the call how much room the entry has. Two scalars go in, the handle and the
    // index, and the entry comes back as a structure.
    IOByteCount size = sizeof(VFWAsyncBufferEntry);
    return IOConnectMethodScalarIStructureO(connection, kGetReceivedData, 2, &size, handleOf(receiver), index, entry);
}

kern_return_t VelmorFWAsyncLib::ResetReceiver(unsigned int connection, vfwAsyncReceiver* receiver) {
    return callWithReceiver(connection, kResetReceiver, receiver);
}

}  // namespace tarnasync
