// MIDI input and output of a running MIDI device: reads kept queued in the kernel, input records to the parsers,
// sent packets queued and packed into kernel writes.
#include "Velmor1394MIDIDevice.h"

using namespace Velmor1394MIDIIF;

IOReturn Velmor1394MIDIDevice::DoRead(IOBuffer& buffer) {
    // Set before the request, since the completion may run on the I/O loop before the call
    // returns; set afterwards, it could undo that completion's MarkIdle. When the request fails,
    // the caller has to clear it.
    buffer.busy = true;
    return m_local->ReadMIDIDataAsync(buffer, ReadCallback, &buffer);
}

void Velmor1394MIDIDevice::ReadCallback(void* refcon, IOReturn status, void** args, UInt32 numArgs) {
    auto* buffer = static_cast<IOBuffer*>(refcon);
    if (buffer == nullptr || buffer->owner == nullptr) return;
    auto* device = static_cast<Velmor1394MIDIDevice*>(buffer->owner);
    // A failed read, or one that completes during stopping, is not queued again; its buffer just
    // goes idle.
    if (status == kIOReturnSuccess && !device->m_stopping && args != nullptr && numArgs >= 1) {
        // The records are parsed before the buffer is queued again, because from then on the
        // kernel may overwrite them.
        device->HandleInput(*buffer, CompletionWord(args[0]), numArgs >= 2 ? CompletionWord(args[1]) : 0, 0);
        // Queued again, the buffer stays busy.
        if (device->DoRead(*buffer) == kIOReturnSuccess) return;
    }
    device->MarkIdle(*buffer);
}

void Velmor1394MIDIDevice::HandleInput(IOBuffer& buffer, UInt32 byteCount, UInt32, UInt64) {
    // The count is the kernel's word: never walk past the buffer whatever it says.
    const UInt32 valid = byteCount < buffer.size ? byteCount : buffer.size;
    // Held while parsers are fed, so a plug-removed notice cannot erase one in use.
    CAMutex::Locker hold(m_inputLock);
    UInt32 offset = 0;
    // The offset never passes the valid count, thanks to the length check below, so this unsigned
    // subtraction cannot wrap.
    while (valid - offset >= kInputRecordHead) {
        const Byte* record = buffer.address + offset;
        const UInt32 refNumber = RecordWord(record);
        const UInt32 length = RecordWord(record + 4);
        // The low word comes first: words 2 and 1 give 0x100000002.
        const MIDITimeStamp timeStamp = UInt64{RecordWord(record + 8)} | (UInt64{RecordWord(record + 12)} << 32);
        // Compared with what is left rather than by adding to the offset, which a length such as
        // 0xFFFFFFFF would wrap. A bad length also hides where the next record starts, so the rest
        // of the buffer is given up.
        if (length > valid - offset - kInputRecordHead) break;
        for (const auto& parser : m_parsers) {
            if (!parser || parser->GetRefNumber() != refNumber) continue;
            parser->FeedBytes(timeStamp, record + kInputRecordHead, static_cast<int>(length));
            break;
        }
        // Also reached when no parser matched: the record is passed over and the next one still
        // read.
        offset += kInputRecordHead + length;
    }
}

void Velmor1394MIDIDevice::Send(const MIDIPacketList* list, UInt32 refNumber) {
    CAMutex::Locker hold(m_writeLock);
    if (!m_running || list == nullptr) return;
    const MIDIPacket* packet = &list->packet[0];
    for (UInt32 i = 0; i < list->numPackets; ++i) {
        WriteQueueElem& elem = m_writeQueue.emplace_back();
        if (elem.packet.Create(packet))
            elem.refNumber = refNumber;
        else
            m_writeQueue.pop_back();  // no memory for a long packet: it is dropped
        // Packets vary in length, so the next one cannot be found by indexing the array.
        packet = MIDIPacketNext(packet);
    }
    // With no free buffer the packets stay queued, and a later write completion takes them up.
    DoWrite();
}

UInt32 Velmor1394MIDIDevice::PrepareOutput(WriteQueue& queue, Byte* data, UInt32 size, UInt32* refOut) {
    return PackOutput(queue, data, size, refOut);
}

void Velmor1394MIDIDevice::DoWrite() {
    while (!m_writeQueue.empty() && !m_freeWriteBuffers.empty()) {
        IOBuffer* buffer = m_freeWriteBuffers.front();
        UInt32 refNumber = 0;
        const UInt32 count = PrepareOutput(m_writeQueue, buffer->address, buffer->size, &refNumber);
        // Nothing was packed. The buffer is still on the free list and not busy, so leaving here
        // loses nothing and prevents an endless loop.
        if (count == 0) break;
        buffer->busy = true;
        m_freeWriteBuffers.erase(m_freeWriteBuffers.begin());
        if (m_local->WriteMIDIDataAsync(refNumber, *buffer, WriteCallback, count, this) != kIOReturnSuccess) {
            MarkIdle(*buffer);  // the bytes are dropped
            // The buffer goes to the back of the list, and the loop goes on with what is still
            // queued.
            m_freeWriteBuffers.push_back(buffer);
        }
    }
}

IOBuffer* Velmor1394MIDIDevice::WriteBufferOf(void* bufferObject) {
    // The resolved pointer is only compared with our own buffers, never followed, so an unknown
    // reference ends as null.
    void* named = m_local->ResolveReference(CompletionWord(bufferObject));
    for (UInt32 i = 0; i < m_numWriteBuffers; ++i)
        if (named == &m_writeBuffers[i]) return &m_writeBuffers[i];
    return nullptr;
}

void Velmor1394MIDIDevice::WriteCallback(void* refcon, IOReturn status, void*, void* arg1) {
    auto* device = static_cast<Velmor1394MIDIDevice*>(refcon);
    if (device == nullptr) return;
    IOBuffer* buffer = device->WriteBufferOf(arg1);
    if (buffer == nullptr) return;
    // Taken before MarkIdle: the destructor may wake at once, but it then waits for this lock, so
    // the device outlives the rest of this function.
    CAMutex::Locker hold(device->m_writeLock);
    device->MarkIdle(*buffer);
    device->m_freeWriteBuffers.push_back(buffer);
    // After a failed write the buffer is free again but no new write starts here; the next Send or
    // successful completion goes on with the queue.
    if (!device->m_stopping && status == kIOReturnSuccess) device->DoWrite();
}
