// The running object behind one CoreMIDI device of the driver: it opens the kernel MIDI device through its local
// device, keeps every read buffer queued in the kernel, turns the input records into packets through one parser
// per input plug, packs what clients send into write buffers (one plug per write), and follows the kernel's
// change-of-entity notices.
//
// Threads: the thread that starts the driver runs Initialize, teardown and the notices; the driver I/O run loop
// runs the read and write completions; Send comes from the MIDI server's sending threads. The write lock guards
// the write queue, the free buffers and every write request; the input lock the parsers. No path holds both.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "CAMutex.h"
#include "IOBuffer.h"
#include "MIDIDriverDevice.h"
#include "MIDIParser.h"
#include "Velmor1394LocalDevice.h"
#include "WriteQueue.h"

class Velmor1394MIDIDriver;

class Velmor1394MIDIDevice : public MIDIDriverDevice {
public:
    // The parser of one input plug: hands each packet list to CoreMIDI as input of its source.
    class InputParser : public MIDIParser {
    public:
        InputParser(MIDIEndpointRef source, UInt32 refNumber)
            : MIDIParser(false), m_source(source), m_refNumber(refNumber) {}
        MIDIEndpointRef GetSoruce() const { return m_source; }
        UInt32 GetRefNumber() const { return m_refNumber; }

    protected:
        void EmitPacketList(Byte port, const MIDIPacketList& list) override;

    private:
        MIDIEndpointRef m_source;
        UInt32 m_refNumber;
    };

    // Takes over the local device.
    Velmor1394MIDIDevice(Velmor1394MIDIDriver* driver, Velmor1394LocalDevice* local, MIDIDeviceRef device);
    ~Velmor1394MIDIDevice() override;

    bool Initialize() override;
    void SetUpEndpoints(bool on) override;
    virtual IOReturn DoRead(IOBuffer& buffer);
    // Write lock held.
    virtual void DoWrite();
    virtual void HandleInput(IOBuffer& buffer, UInt32 byteCount, UInt32 number, UInt64 value);
    virtual void Send(const MIDIPacketList* list, UInt32 refNumber);
    virtual UInt32 PrepareOutput(WriteQueue& queue, Byte* data, UInt32 size, UInt32* refOut);
    virtual void ChangeOfEntity(void** args, int count);

    static void ReadCallback(void* refcon, IOReturn status, void** args, UInt32 numArgs);
    static void WriteCallback(void* refcon, IOReturn status, void* arg0, void* arg1);
    static void ChangeOfEntityCallback(void* refcon, IOReturn status, void** args, UInt32 numArgs);

    IOReturn PrepareReadBuffer(IOBuffer& buffer) { return m_local->PrepareReadBuffer(buffer); }
    IOReturn UnPrepareReadBuffer(IOBuffer& buffer) { return m_local->UnPrepareReadBuffer(buffer); }
    IOReturn PrepareWriteBuffer(IOBuffer& buffer) { return m_local->PrepareWriteBuffer(buffer); }
    IOReturn UnPrepareWriteBuffer(IOBuffer& buffer) { return m_local->UnPrepareWriteBuffer(buffer); }

    UInt64 Guid() const { return m_guid; }
    UInt32 Type() const { return m_type; }
    Velmor1394LocalDevice* Local() const { return m_local; }

private:
    bool AllocateBuffers();
    // The write buffer a write completion names, or null when it names none of ours.
    IOBuffer* WriteBufferOf(void* bufferObject);
    // Clears a buffer's busy flag and wakes the teardown's wait; the caller touches the device no more after it
    // unless it holds a lock that the teardown takes.
    void MarkIdle(IOBuffer& buffer);
    bool AnyBusy() const;
    void CreateParser(std::size_t position, MIDIEndpointRef source, UInt32 refNumber);

    Velmor1394MIDIDriver* m_driver;
    Velmor1394LocalDevice* m_local;
    std::atomic<bool> m_stopping{false};
    std::unique_ptr<IOBuffer[]> m_readBuffers;
    std::unique_ptr<IOBuffer[]> m_writeBuffers;
    std::vector<IOBuffer*> m_freeWriteBuffers;
    CAMutex m_writeLock{"Velmor1394MIDIDevice.writeQueueMutex"};
    CAMutex m_inputLock{"Velmor1394MIDIDevice.readPharserMutex"};
    WriteQueue m_writeQueue;
    UInt32 m_bufferSize = 0;
    UInt32 m_numReadBuffers = 0;
    UInt32 m_numWriteBuffers = 0;
    UInt32 m_numParsers = 0;
    std::vector<std::unique_ptr<InputParser>> m_parsers;
    UInt64 m_guid = 0;
    UInt32 m_type = 0;
    std::atomic<bool> m_running{false};
    // The teardown waits here for the buffers' completions.
    std::mutex m_idleMutex;
    std::condition_variable m_idleCondition;
};
