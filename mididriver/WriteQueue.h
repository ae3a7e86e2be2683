// What CoreMIDI clients sent, waiting for a write buffer: one element per packet with its output plug, and the
// packing of the front of the queue into one kernel write.
#pragma once

#include <list>

#include "CoreMIDI.h"

// One packet waiting to be sent. Up to kInlineBytes live inside the element; a longer packet's bytes go to a heap
// block of the C allocator, freed when the packet is sent or the queue goes.
struct QueuedMIDIPacket {
    static constexpr UInt32 kInlineBytes = 64;

    QueuedMIDIPacket() = default;
    ~QueuedMIDIPacket() { Free(); }
    QueuedMIDIPacket(const QueuedMIDIPacket&) = delete;
    QueuedMIDIPacket& operator=(const QueuedMIDIPacket&) = delete;

    // Copies time stamp, length and bytes; false when a heap block was needed and could not be had.
    bool Create(const MIDIPacket* packet);
    const Byte* Data() const { return heapData ? heapData : inlineData; }
    void Free();

    MIDITimeStamp timeStamp = 0;  // copied, not used for scheduling
    UInt32 length = 0;
    Byte* heapData = nullptr;
    Byte inlineData[kInlineBytes] = {};
};

struct WriteQueueElem {
    QueuedMIDIPacket packet;
    UInt32 refNumber = 0;  // the output plug's reference number
    UInt32 position = 0;   // bytes of the packet already packed
};

// Arrival order; the heap data of elements still queued is freed with them.
class WriteQueue : public std::list<WriteQueueElem> {};

// Packs the front of the queue into one write buffer of `size` bytes and answers the bytes written; refOut gets
// the plug of those bytes. Only whole messages of one plug go into a buffer, and a message is started only while
// fewer than size - 5 bytes are written (so at most size - 3 are used; a buffer of 5 bytes or less carries
// nothing). Bytes 0xF4, 0xF5, 0xF9 and 0xFD are skipped with the data bytes after them. A message cut off by the
// end of its packet is dropped: nothing past a packet is read.
UInt32 PackOutput(WriteQueue& queue, Byte* data, UInt32 size, UInt32* refOut);
