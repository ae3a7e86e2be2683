// Packet lists and the input drivers deliver.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "CoreMIDI.h"
#include "MIDIRegistry.h"

using namespace coremidisim;

namespace {

// Packets start on 4-byte boundaries in a list.
constexpr std::uintptr_t kPacketAlignment = 4;

}  // namespace

MIDIPacket* MIDIPacketNext(const MIDIPacket* packet) {
    const auto end = reinterpret_cast<std::uintptr_t>(packet->data) + packet->length;
    // Rounds the end of the data up to a multiple of 4. A packet at 0x1000 has its data at 0x100A;
    // with 3 bytes it ends at 0x100D and the next starts at 0x1010, while with 2 bytes the end
    // 0x100C is already aligned.
    return reinterpret_cast<MIDIPacket*>((end + kPacketAlignment - 1) & ~(kPacketAlignment - 1));
}

MIDIPacket* MIDIPacketListInit(MIDIPacketList* list) {
    list->numPackets = 0;
    return &list->packet[0];
}

MIDIPacket* MIDIPacketListAdd(MIDIPacketList* list, ByteCount listSize, MIDIPacket* current, MIDITimeStamp time,
                              ByteCount numBytes, const Byte* data) {
    // A packet holds at most its 256 data bytes here; every new piece of data becomes a packet of its own.
    if (numBytes > sizeof current->data) return nullptr;
    // For an empty list current is ignored; otherwise it must be the last packet written, since
    // the new one goes right behind it.
    MIDIPacket* next = list->numPackets == 0 ? &list->packet[0] : MIDIPacketNext(current);
    const auto used = reinterpret_cast<std::uintptr_t>(next) - reinterpret_cast<std::uintptr_t>(list);
    // In an empty list 3 bytes need 4 + 10 + 3 = 17 bytes, so a listSize of 16 answers null with
    // the list unchanged.
    if (used + offsetof(MIDIPacket, data) + numBytes > listSize) return nullptr;
    next->timeStamp = time;
    next->length = static_cast<UInt16>(numBytes);
    if (numBytes != 0) std::memcpy(next->data, data, numBytes);
    ++list->numPackets;
    return next;
}

OSStatus MIDIReceived(MIDIEndpointRef source, const MIDIPacketList* list) {
    if (list == nullptr) return paramErr;
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    const MIDIObject* object = find(r, source);
    if (object == nullptr || object->kind != ObjectKind::Source) return kMIDIUnknownEndpoint;
    const MIDIPacket* packet = &list->packet[0];
    for (UInt32 i = 0; i < list->numPackets; ++i) {
        const UInt16 length = std::min<UInt16>(packet->length, sizeof packet->data);
        // The bytes are copied into the receipt, so the caller may reuse its list after the call
        // returns.
        r.received.push_back(TarnMIDIReceipt{source, packet->timeStamp, {packet->data, packet->data + length}});
        packet = MIDIPacketNext(packet);
    }
    return noErr;
}
