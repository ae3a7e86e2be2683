// Pseudo address spaces of C1394Interface: records in a singly linked list, each backed by an IOFireWireLib
// pseudo address space that copies remote writes into the record's buffer before the write handler runs.
#include <cstring>
#include <new>

#include "C1394Interface.h"
#include "FireWireAddress.h"
#include "FireWireIdentifiers.h"
#include "IOFireWireLib.h"

namespace {

// The IOFireWireLib space answers remote reads and copies remote writes into the buffer by itself.
constexpr UInt32 kSpaceFlags = kFWAddressSpaceAutoReadReply | kFWAddressSpaceAutoCopyOnWrite;
// Room IOFireWireLib keeps for queued packets beyond the space itself.
constexpr UInt32 kQueueSlack = 128;

// Frees only the record and its buffer. A made IOFireWireLib space must be released before, since
// it copies remote writes into this buffer.
void freeRecord(IEEE1394AddressSpace* record) {
    delete[] record->buffer;
    delete record;
}

}  // namespace

// Compares pointers without reading through the argument, so a null pointer or one to a disposed
// record simply gives nullptr.
IEEE1394AddressSpace* C1394Interface::findAddressSpace(const IEEE1394AddressSpace* space) const {
    for (IEEE1394AddressSpace* record = m_addressSpaces; record != nullptr; record = record->next)
        if (record == space) return record;
    return nullptr;
}

// Builds the record completely and links it last, so a failing step only has to free what it made
// and never has to unlink.
OSStatus C1394Interface::AllocateAddressSpace(UInt32 size, IEEE1394AddressSpaceHandler handler, void* refcon,
                                              IEEE1394AddressSpace** space) {
    auto* record = new (std::nothrow) IEEE1394AddressSpace{};
    if (record == nullptr) return memFullErr;
    // The trailing parentheses zero the buffer, so a remote read before any write gets zeros.
    record->buffer = new (std::nothrow) UInt8[size]();
    if (record->buffer == nullptr) {
        delete record;
        return memFullErr;
    }
    record->next = nullptr;
    record->owner = this;
    record->size = size;
    record->handler = handler;
    record->refcon = refcon;
    record->space = nullptr;
    record->address = 0;

    // The record is passed as the refcon that the callback gets back, and its buffer is the
    // backing store. The queue takes 128 bytes more than the space: a size of 512 gives 640.
    IOFireWireLibPseudoAddressSpaceRef made = (*m_device)->CreatePseudoAddressSpace(
        m_device, size, record, size + kQueueSlack, record->buffer, kSpaceFlags, fw1394::kPseudoAddressSpaceIID);
    if (made == nullptr) {
        freeRecord(record);
        return kIOReturnError;
    }
    FWAddress address{};
    (*made)->GetFWAddress(made, &address);
    (*made)->SetWriteHandler(made, &AddressSpaceCallback);
    // The space already refers to the buffer, so it is released before the record is freed.
    if (!(*made)->TurnOnNotification(made)) {
        (*made)->Release(made);
        freeRecord(record);
        return kIOReturnError;
    }
    // Until this is set, the callback's comparison with record->space fails and no handler runs.
    record->space = made;
    record->address = fw1394::BusAddressOf(address);

    IEEE1394AddressSpace** tail = &m_addressSpaces;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = record;
    if (space != nullptr) *space = record;
    return noErr;
}

OSStatus C1394Interface::DisposeAddressSpace(IEEE1394AddressSpace* space) {
    for (IEEE1394AddressSpace** link = &m_addressSpaces; *link != nullptr; link = &(*link)->next) {
        // The argument is read only after it was found in the list. An unknown or already removed
        // space ends in noErr with nothing touched.
        if (*link != space) continue;
        *link = space->next;
        // Notifications stop and the space is released before the buffer it writes to is freed.
        if (space->space != nullptr) {
            (*space->space)->TurnOffNotification(space->space);
            (*space->space)->Release(space->space);
        }
        freeRecord(space);
        return noErr;
    }
    return noErr;
}

OSStatus C1394Interface::AddressSpaceGetAddress(IEEE1394AddressSpace* space, UInt64* address) const {
    if (findAddressSpace(space) == nullptr) return kIOReturnBadArgument;
    if (address != nullptr) *address = space->address;
    return noErr;
}

OSStatus C1394Interface::AddressSpaceGetData(IEEE1394AddressSpace* space, UInt32 offset, UInt32 length,
                                             UInt8* out) const {
    // The sum is taken in 64 bits. An offset of 0xFFFFFFF0 with length 0x20 would wrap to 0x10 in
    // 32 bits and pass; here it is 0x100000010 and is refused.
    if (findAddressSpace(space) == nullptr || UInt64{offset} + length > space->size) return kIOReturnBadArgument;
    // A length of 0 copies nothing, so out is not used then, and an offset equal to the size is
    // accepted.
    if (length != 0) std::memcpy(out, space->buffer + offset, length);
    return noErr;
}

// Changes what remote reads see from then on, because IOFireWireLib answers them from this buffer.
// The write handler is not called for local changes.
OSStatus C1394Interface::AddressSpaceSetData(IEEE1394AddressSpace* space, UInt32 offset, UInt32 length,
                                             const UInt8* data) {
    if (findAddressSpace(space) == nullptr || UInt64{offset} + length > space->size) return kIOReturnBadArgument;
    if (length != 0) std::memcpy(space->buffer + offset, data, length);
    return noErr;
}

void C1394Interface::AddressSpaceCallback(IOFireWirePseudoAddressSpaceInterface_t** space, void* commandID,
                                          UInt32 packetLength, void* packet, UInt16 sourceNodeID,
                                          UInt32 destinationHigh, UInt32 destinationLow, void* refcon) {
    auto* record = static_cast<IEEE1394AddressSpace*>(refcon);
    const UInt64 destination = (UInt64{destinationHigh} << 32) | destinationLow;
    // The whole write must lie in the space: the handler reads it from the buffer.
    const bool inside = record != nullptr && space == record->space && packetLength != 0 && packet != nullptr &&
                        destination >= record->address &&
                        destination - record->address <= record->size &&
                        packetLength <= record->size - (destination - record->address);
    // The handler may dispose of the record; the IOFireWireLib space is held until it has been answered.
    if (space != nullptr) (*space)->AddRef(space);
    // The range test above subtracts instead of adding, so it cannot overflow: in a space of 0x200
    // bytes, a write at offset 0x1F0 may carry 0x10 bytes but not 0x11.
    if (inside && record->handler != nullptr) {
        // The low halves are enough, because the offset is at most the 32-bit size and unsigned
        // subtraction wraps correctly: 0x1010 less 0x1000 gives 0x10.
        const UInt32 offset = destinationLow - static_cast<UInt32>(record->address);
        // A node ID holds a 10-bit bus number above a 6-bit node number: 0xFFC2 splits into bus
        // 0x3FF and node 2.
        record->handler(record, static_cast<UInt16>(sourceNodeID >> 6), static_cast<UInt16>(sourceNodeID & 0x3F),
                        destination, packetLength, record->buffer + offset, record->refcon);
    }
    // Runs whether or not a handler was called, because IOFireWireLib waits for each packet to be
    // answered. Only the held space is used here, not the record.
    if (space != nullptr) {
        (*space)->ClientCommandIsComplete(space, commandID, kIOReturnSuccess);
        (*space)->Release(space);
    }
}
