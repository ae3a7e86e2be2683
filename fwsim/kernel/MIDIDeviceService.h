// The kernel MIDI service "Velmor1394MIDIDevice": one instance per FireWire MIDI device, published in the
// registry with the properties "GUID" and "Type" and answering the 24 selectors of its user client
// (Velmor1394MIDIIF.h). One connection at a time opens it (selector 0); the getters answer any connection.
//
// Input: a test injects MIDI bytes on an input plug; the service packs them into input records in the next read
// buffer the client queued (selector 10) and reports the read completion (callback, refcon, 0, {bytes, 0, 0, 0})
// on the connection's data port. Bytes wait in the service while no read is queued or the device is not started.
// Output: a write request (selector 11) copies the buffer's bytes from the client's memory into the capture of
// its plug at once and reports the write completion (callback, refcon, 0, {byte count, buffer object}). Close
// (selector 3) ends every queued read with kIOReturnAborted. Plug changes post change-of-entity notices
// (callback, refcon, 0, {kind, direction, reference number}) on the connection's entity port.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fwsim/kernel/KernelService.h"

namespace fwsim {

class MIDIDeviceClient;

struct MIDIPlugDescription {
    UInt32 refNumber = 0;
    std::string name;
};

struct MIDIDeviceDescription {
    UInt64 guid = 0x4C7E1500000A0001ull;
    UInt32 type = 1;
    UInt32 vendorId = 0x4C7E15;
    std::string vendorName = "Velmor";
    std::string deviceName = "Velmor MIDI";
    std::string modelName = "VM-2";
    std::vector<MIDIPlugDescription> inputs;
    std::vector<MIDIPlugDescription> outputs;
    // What Open reports: bytes per buffer and the numbers of read and write buffers.
    UInt32 bufferSize = 256;
    UInt32 readBuffers = 4;
    UInt32 writeBuffers = 4;
};

class MIDIDeviceService : public KernelService {
public:
    static constexpr const char* kClassName = "Velmor1394MIDIDevice";

    MIDIDeviceService(MIDIDeviceDescription description, std::recursive_mutex& networkMutex);

    std::string className() const override { return kClassName; }
    IOReturn newUserClient(UInt32 type, std::unique_ptr<UserClient>& client) override;
    const MIDIDeviceDescription& description() const { return m_description; }

    // --- The device's side, for tests. Every hook takes the network's lock.
    // Bytes arriving on an input plug, with the time stamp of their record. Bytes beyond what one buffer holds go
    // into further records.
    void injectInput(UInt32 refNumber, const std::vector<UInt8>& bytes, UInt64 timeStamp = 0);
    // Fills the next queued read buffer with exactly these bytes and reports `reportedCount` valid bytes (which
    // may lie, as a faulty kernel would). False when no read is queued.
    bool completeReadRaw(const std::vector<UInt8>& content, UInt32 reportedCount);
    // One write request as the device received it.
    struct Write {
        UInt32 refNumber;
        std::vector<UInt8> bytes;
    };
    std::vector<Write> writes() const;
    // Every byte written to the output plug, in order.
    std::vector<UInt8> outputBytes(UInt32 refNumber) const;
    void clearWrites();
    // Plug changes, each followed by its notice.
    void renamePlug(UInt32 refNumber, const std::string& name);
    void removePlug(bool input, UInt32 refNumber);
    void addPlug(bool input, MIDIPlugDescription plug);
    // The device is going away: notice kind 3.
    void announceStopping();
    // A name record answered as given (selectors 14-16 and 20), whatever the name is; empty to stop.
    void setRawNameRecord(UInt32 selector, std::vector<UInt8> record);
    // Reads queued in the service and buffers prepared now.
    std::size_t queuedReads() const;
    std::size_t preparedBuffers() const;
    bool started() const;

private:
    friend class MIDIDeviceClient;

    struct Buffer {
        UInt32 address = 0;
        UInt32 size = 0;
        bool forRead = false;
    };
    struct Read {
        UInt32 callback = 0;
        UInt32 refcon = 0;
        UInt32 bufferId = 0;
    };
    struct Record {
        UInt32 refNumber = 0;
        UInt64 timeStamp = 0;
        std::vector<UInt8> bytes;
    };

    // Fills queued reads with waiting records while the device runs; network lock held.
    void deliverInput();
    void postNotice(UInt32 kind, bool input, UInt32 refNumber);
    void abortReads();
    void releaseClient(const MIDIDeviceClient* client);
    std::string nameOf(UInt32 selector, UInt32 refNumber, bool& found) const;

    MIDIDeviceDescription m_description;
    std::recursive_mutex& m_mutex;
    // State of the connection that opened the service (selector 0).
    const MIDIDeviceClient* m_owner = nullptr;
    UserMemory* m_memory = nullptr;
    bool m_deviceOpen = false;
    bool m_started = false;
    std::map<UInt32, Buffer> m_buffers;  // by kernel buffer id
    UInt32 m_nextBufferId = 0x101;
    std::deque<Read> m_reads;
    std::deque<Record> m_pending;
    std::map<UInt32, std::shared_ptr<AsyncReporter>> m_ports;  // by port reference (data 0, entity 1)
    UInt32 m_noticeCallback = 0;
    UInt32 m_noticeRefcon = 0;
    std::vector<Write> m_writes;
    std::map<UInt32, std::vector<UInt8>> m_rawNames;  // by selector
};

}  // namespace fwsim
