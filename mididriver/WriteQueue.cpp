#include "WriteQueue.h"

#include <cstdlib>
#include <cstring>

namespace {

// Room kept free at the end of a write buffer: a message is started only before this many bytes remain, and the
// longest message is three bytes.
constexpr UInt32 kBufferReserve = 5;

// How many bytes a message that starts with this byte takes (status and data bytes); 0 for a byte that is
// skipped with its data bytes. A data byte alone is running-status or System Exclusive data and goes as it is.
UInt32 messageBytes(Byte first) {
    if (first < 0x80) return 1;
    if (first < 0xC0 || (first >= 0xE0 && first < 0xF0)) return 3;
    if (first < 0xE0) return 2;
    switch (first) {
        case 0xF1:
        case 0xF3: return 2;
        case 0xF2: return 3;
        case 0xF4:
        case 0xF5:
        case 0xF9:
        case 0xFD: return 0;
        default: return 1;  // 0xF0, 0xF6, 0xF7 and the real-time bytes
    }
}

}  // namespace

bool QueuedMIDIPacket::Create(const MIDIPacket* packet) {
    Free();
    timeStamp = packet->timeStamp;
    length = packet->length;
    const Byte* from = packet->data;
    if (length > kInlineBytes) {
        heapData = static_cast<Byte*>(std::malloc(length));
        if (heapData == nullptr) {
            length = 0;
            return false;
        }
        std::memcpy(heapData, from, length);
    } else if (length != 0) {
        std::memcpy(inlineData, from, length);
    }
    return true;
}

void QueuedMIDIPacket::Free() {
    std::free(heapData);
    heapData = nullptr;
}

UInt32 PackOutput(WriteQueue& queue, Byte* data, UInt32 size, UInt32* refOut) {
    UInt32 written = 0;
    if (size <= kBufferReserve) return 0;
    const UInt32 full = size - kBufferReserve;
    bool first = true;
    while (!queue.empty()) {
        WriteQueueElem& elem = queue.front();
        if (first) {
            *refOut = elem.refNumber;
            first = false;
        } else if (elem.refNumber != *refOut) {
            return written;  // a write never mixes plugs
        }
        const Byte* bytes = elem.packet.Data();
        const UInt32 length = elem.packet.length;
        while (elem.position < length) {
            if (written >= full) return written;  // the element keeps its place for the next buffer
            const UInt32 take = messageBytes(bytes[elem.position]);
            if (take == 0) {
                ++elem.position;
                while (elem.position < length && bytes[elem.position] < 0x80) ++elem.position;
                continue;
            }
            if (take > length - elem.position) {
                elem.position = length;  // cut off by the end of the packet: dropped
                break;
            }
            std::memcpy(data + written, bytes + elem.position, take);
            written += take;
            elem.position += take;
        }
        queue.pop_front();  // used up; its heap data goes with it
    }
    return written;
}
