/*
 * Holds the state behind the MIDI user client and plays the device's side for tests. Incoming
 * bytes are cut into records that wait in m_pending until the device is started and a read is
 * queued; deliverInput then joins the two and reports on the data port. It is tried again whenever
 * one of these conditions may have become true: on start, on a new read and on new input. Public
 * hooks that touch changing state take the network's mutex themselves, while the private helpers
 * expect it to be held already.
 */
#include "fwsim/kernel/MIDIDeviceService.h"

#include <algorithm>

#include "Velmor1394MIDIIF.h"
#include "fwsim/kernel/MIDIDeviceClient.h"
#include "fwsim/kernel/RecordCodec.h"

namespace fwsim {

using namespace Velmor1394MIDIIF;

// The mutex is kept by reference and has to outlive the service.
MIDIDeviceService::MIDIDeviceService(MIDIDeviceDescription description, std::recursive_mutex& networkMutex)
    : m_description(std::move(description)), m_mutex(networkMutex) {}

// Creating a client claims nothing. Several may exist at once, and ownership is settled later by
// selector 0.
IOReturn MIDIDeviceService::newUserClient(UInt32 type, std::unique_ptr<UserClient>& client) {
    if (type != 0) return kIOReturnBadArgument;
    client = std::make_unique<MIDIDeviceClient>(*this);
    return kIOReturnSuccess;
}

void MIDIDeviceService::releaseClient(const MIDIDeviceClient* client) {
    // Reached from the close selector, from clientClose and from the client's destructor, so it
    // can run more than once for one client. The test makes repeats, and calls from a client that
    // is not the owner, do nothing.
    if (m_owner != client) return;
    m_owner = nullptr;
    m_memory = nullptr;
    m_deviceOpen = false;
    m_started = false;
    m_buffers.clear();
    // Reads are dropped without a completion here; abortReads is the way that reports them.
    // Waiting input and captured writes are left alone and outlive the connection.
    m_reads.clear();
    m_ports.clear();
    m_noticeCallback = 0;
    m_noticeRefcon = 0;
}

void MIDIDeviceService::abortReads() {
    auto port = m_ports.find(kDataPort);
    for (const Read& read : m_reads)
        if (port != m_ports.end()) port->second->report(read.callback, read.refcon, kIOReturnAborted, {0, 0, 0, 0});
    m_reads.clear();
}

void MIDIDeviceService::deliverInput() {
    auto port = m_ports.find(kDataPort);
    while (m_started && m_memory && !m_pending.empty() && !m_reads.empty()) {
        // Copied rather than referenced, because pop_front destroys the element and its callback
        // is needed for the report below.
        const Read read = m_reads.front();
        m_reads.pop_front();
        const Buffer& buffer = m_buffers.at(read.bufferId);
        std::vector<UInt8> content;
        // As many whole records as the buffer holds; injectInput made every record fit one buffer.
        while (!m_pending.empty() && content.size() + kInputRecordHead + m_pending.front().bytes.size() <= buffer.size) {
            // Each record is a head with the reference number at 0, the byte count at 4 and the
            // time stamp at 8, then the bytes. If records take 100 bytes with their heads, a
            // 256-byte buffer gets two and the third waits for the next read.
            const Record& record = m_pending.front();
            const std::size_t at = content.size();
            content.resize(at + kInputRecordHead);
            putRecordU32(content, at, record.refNumber);
            putRecordU32(content, at + 4, static_cast<UInt32>(record.bytes.size()));
            putRecordU64(content, at + 8, record.timeStamp);
            content.insert(content.end(), record.bytes.begin(), record.bytes.end());
            m_pending.pop_front();
        }
        const auto count = static_cast<UInt32>(content.size());
        // A failed write still completes the read, with an error and a count of 0. The records
        // packed for it have already left the queue.
        const bool written = m_memory->write(buffer.address, content.data(), count);
        if (port != m_ports.end())
            port->second->report(read.callback, read.refcon, written ? kIOReturnSuccess : kIOReturnVMError,
                                 {written ? count : 0, 0, 0, 0});
    }
}

void MIDIDeviceService::injectInput(UInt32 refNumber, const std::vector<UInt8>& bytes, UInt64 timeStamp) {
    std::lock_guard lock(m_mutex);
    // The sizes are unsigned, so subtracting without the comparison would wrap to a huge room when
    // the buffer is smaller than a record head.
    const std::size_t room = m_description.bufferSize > kInputRecordHead ? m_description.bufferSize - kInputRecordHead : 0;
    if (room == 0) return;
    // With room for 240 bytes, an input of 500 becomes records of 240, 240 and 20 bytes with the
    // same time stamp. Empty input makes no record.
    for (std::size_t at = 0; at < bytes.size(); at += room) {
        const std::size_t end = std::min(bytes.size(), at + room);
        m_pending.push_back(Record{refNumber, timeStamp, std::vector<UInt8>(bytes.begin() + static_cast<long>(at),
                                                                            bytes.begin() + static_cast<long>(end))});
    }
    deliverInput();
}

// Goes around m_pending and works even when the device is not started. It also returns false when
// no data port is set or the client's memory cannot be written.
bool MIDIDeviceService::completeReadRaw(const std::vector<UInt8>& content, UInt32 reportedCount) {
    std::lock_guard lock(m_mutex);
    auto port = m_ports.find(kDataPort);
    if (m_reads.empty() || !m_memory || port == m_ports.end()) return false;
    const Read read = m_reads.front();
    const Buffer& buffer = m_buffers.at(read.bufferId);
    // The content is cut to the buffer, but reportedCount goes out unchanged.
    const auto count = static_cast<UInt32>(std::min<std::size_t>(content.size(), buffer.size));
    if (!m_memory->write(buffer.address, content.data(), count)) return false;
    // Taken off the queue only after the write succeeded, so a failed attempt leaves the read
    // waiting.
    m_reads.pop_front();
    port->second->report(read.callback, read.refcon, kIOReturnSuccess, {reportedCount, 0, 0, 0});
    return true;
}

std::vector<MIDIDeviceService::Write> MIDIDeviceService::writes() const {
    std::lock_guard lock(m_mutex);
    return m_writes;
}

std::vector<UInt8> MIDIDeviceService::outputBytes(UInt32 refNumber) const {
    std::lock_guard lock(m_mutex);
    std::vector<UInt8> bytes;
    for (const Write& write : m_writes)
        if (write.refNumber == refNumber) bytes.insert(bytes.end(), write.bytes.begin(), write.bytes.end());
    return bytes;
}

void MIDIDeviceService::clearWrites() {
    std::lock_guard lock(m_mutex);
    m_writes.clear();
}

void MIDIDeviceService::postNotice(UInt32 kind, bool input, UInt32 refNumber) {
    auto port = m_ports.find(kEntityPort);
    // A callback of 0 means that no notices are registered, which is also the state after
    // releaseClient.
    if (port == m_ports.end() || m_noticeCallback == 0) return;
    port->second->report(m_noticeCallback, m_noticeRefcon, kIOReturnSuccess, {kind, input ? 1u : 0u, refNumber});
}

void MIDIDeviceService::renamePlug(UInt32 refNumber, const std::string& name) {
    std::lock_guard lock(m_mutex);
    // An input and an output may share a reference number. Both are then renamed, each with its
    // own notice.
    for (auto* plugs : {&m_description.inputs, &m_description.outputs})
        for (MIDIPlugDescription& plug : *plugs)
            if (plug.refNumber == refNumber) {
                plug.name = name;
                postNotice(kNameChanged, plugs == &m_description.inputs, refNumber);
            }
}

void MIDIDeviceService::removePlug(bool input, UInt32 refNumber) {
    std::lock_guard lock(m_mutex);
    auto& plugs = input ? m_description.inputs : m_description.outputs;
    plugs.erase(std::remove_if(plugs.begin(), plugs.end(),
                               [refNumber](const MIDIPlugDescription& p) { return p.refNumber == refNumber; }),
                plugs.end());
    // Posted whether or not a plug matched.
    postNotice(kPlugRemoved, input, refNumber);
}

void MIDIDeviceService::addPlug(bool input, MIDIPlugDescription plug) {
    std::lock_guard lock(m_mutex);
    // Saved first, because the plug is moved into the list before the notice needs its number.
    const UInt32 refNumber = plug.refNumber;
    (input ? m_description.inputs : m_description.outputs).push_back(std::move(plug));
    postNotice(kPlugAdded, input, refNumber);
}

void MIDIDeviceService::announceStopping() {
    std::lock_guard lock(m_mutex);
    postNotice(kDeviceStopping, false, 0);
}

void MIDIDeviceService::setRawNameRecord(UInt32 selector, std::vector<UInt8> record) {
    std::lock_guard lock(m_mutex);
    if (record.empty())
        m_rawNames.erase(selector);
    else
        m_rawNames[selector] = std::move(record);
}

std::size_t MIDIDeviceService::queuedReads() const {
    std::lock_guard lock(m_mutex);
    return m_reads.size();
}

std::size_t MIDIDeviceService::preparedBuffers() const {
    std::lock_guard lock(m_mutex);
    return m_buffers.size();
}

bool MIDIDeviceService::started() const {
    std::lock_guard lock(m_mutex);
    return m_started;
}

std::string MIDIDeviceService::nameOf(UInt32 selector, UInt32 refNumber, bool& found) const {
    found = true;
    switch (selector) {
        case kGetVendorName: return m_description.vendorName;
        case kGetDeviceName: return m_description.deviceName;
        case kGetModelName: return m_description.modelName;
        default: break;
    }
    // Inputs are searched first, so an input's name wins when an output has the same reference
    // number. The found flag keeps a plug with an empty name apart from an unknown plug.
    for (const auto* plugs : {&m_description.inputs, &m_description.outputs})
        for (const MIDIPlugDescription& plug : *plugs)
            if (plug.refNumber == refNumber) return plug.name;
    found = false;
    return {};
}

}  // namespace fwsim
