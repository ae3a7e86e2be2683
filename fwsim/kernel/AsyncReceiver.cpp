/*
 * Turns writes on the simulated bus into entries that a user client collects later. externalMethod
 * checks a call's shape and routes it; create maps a ReceiveRange into the computer's address
 * space, and writeFrom fills an entry there and reports its index, which the caller passes back to
 * fetch. The range and the service's map share one Receiver, and receivers share their
 * connection's ClientPort. Receivers start inactive, so a connection has to open, create and
 * activate before a write is taken.
 */
#include "fwsim/kernel/AsyncReceiver.h"

#include <algorithm>
#include <cstring>

#include "fwsim/bus/AddressSpace.h"
#include "fwsim/bus/Bus.h"
#include "fwsim/kernel/AsyncReceiverRecords.h"
#include "fwsim/kernel/RecordCodec.h"
#include "fwsim/network/ComputerModel.h"

namespace fwsim {

using namespace asyncreceiver;

namespace {

// The notification port of one connection, shared with its receivers, which report through it.
struct ClientPort {
    // Reached through the shared ClientPort, so a port set after a receiver was created, or reset
    // in clientClose, takes effect for existing receivers too.
    std::shared_ptr<AsyncReporter> reporter;
};

// Transaction codes kept in an entry (IEEE 1394 write request: quadlet 0, block 1).
constexpr UInt32 kQuadletWrite = 0;
constexpr UInt32 kBlockWrite = 1;

// The shape each selector is called with: call kind and scalar inputs.
struct SelectorShape {
    CallKind kind;
    UInt32 scalarsIn;
};
// Indexed by selector, so the rows must keep the order of the Selector enum.
constexpr SelectorShape kShapes[kSelectorCount] = {
    {CallKind::ScalarIScalarO, 0},        // open
    {CallKind::ScalarIScalarO, 0},        // close
    {CallKind::StructureIStructureO, 0},  // create receiver
    {CallKind::ScalarIScalarO, 1},        // dispose receiver
    {CallKind::ScalarIScalarO, 0},        // dispose all
    {CallKind::ScalarIScalarO, 1},        // activate
    {CallKind::ScalarIScalarO, 1},        // deactivate
    {CallKind::ScalarIStructureO, 2},     // get received data
    {CallKind::ScalarIScalarO, 1},        // reset receiver
};

}  // namespace

// State shared by the service's map, which finds it by handle, and the ReceiveRange that fills it.
// The owner pointer is only compared, to keep one connection from using another's receivers.
struct AsyncReceiverService::Receiver {
    const AsyncReceiverClient* owner = nullptr;
    std::shared_ptr<ClientPort> port;
    UInt32 size = 0;
    UInt32 callback = 0;
    UInt32 refcon = 0;
    UInt64 offset = 0;
    bool active = false;
    struct Entry {
        bool filled = false;
        // Allocated at full size once and reused: 20 header bytes plus 1,024 data bytes make
        // 1,044.
        std::vector<UInt8> bytes = std::vector<UInt8>(kEntrySize, 0);
    };
    std::vector<Entry> entries;
    std::size_t next = 0;  // where the search for a free entry starts
};

namespace {

class ReceiveRange : public RegisterRange {
public:
    ReceiveRange(Bus& bus, std::shared_ptr<AsyncReceiverService::Receiver> receiver)
        : m_bus(bus), m_receiver(std::move(receiver)) {}

    // A write without a known sender is recorded with source 0.
    IOReturn write(UInt64 offset, const UInt8* data, UInt32 length) override { return writeFrom(0, offset, data, length); }
    IOReturn writeFrom(NodeId source, UInt64 offset, const UInt8* data, UInt32 length) override;

private:
    Bus& m_bus;
    std::shared_ptr<AsyncReceiverService::Receiver> m_receiver;
};

}  // namespace

// Under the bus's lock, like every transaction.
IOReturn ReceiveRange::writeFrom(NodeId source, UInt64 offset, const UInt8* data, UInt32 length) {
    AsyncReceiverService::Receiver& r = *m_receiver;
    // Checked on each write, because deactivating leaves the range mapped and the filled entries
    // fetchable.
    if (!r.active) return kIOFireWireAddressError;
    const std::size_t count = r.entries.size();
    std::size_t index = r.next;
    std::size_t tried = 0;
    // Walks the ring at most once. With 4 entries, next 3 and only entry 3 filled, index goes from
    // 3 to 0, entry 0 is taken and next becomes 1. The modulo needs count above 0, which create
    // ensures.
    while (tried < count && r.entries[index].filled) {
        index = (index + 1) % count;
        ++tried;
    }
    if (tried == count) return kFWBusyErr;
    AsyncReceiverService::Receiver::Entry& entry = r.entries[index];
    // The entry may hold an earlier write; zeroing it keeps those bytes from showing around a
    // shorter one.
    std::fill(entry.bytes.begin(), entry.bytes.end(), UInt8{0});
    putRecordU32(entry.bytes, kEntryGenerationAt, m_bus.generation());
    putRecordU32(entry.bytes, kEntrySourceAt, source);
    // The code is derived from the length alone: 4 bytes give 0, 8 bytes give 1.
    putRecordU32(entry.bytes, kEntryTransactionCodeAt, length == 4 ? kQuadletWrite : kBlockWrite);
    putRecordU32(entry.bytes, kEntryOffsetAt, static_cast<UInt32>(offset));
    putRecordU32(entry.bytes, kEntryLengthAt, length);
    // The offset counts from the start of the range: 8 bytes written at offset 16 land in entry
    // bytes 36 to 43.
    std::memcpy(entry.bytes.data() + kEntryDataAt + offset, data, length);  // the range is at most the data area
    entry.filled = true;
    r.next = (index + 1) % count;
    // Without a port the write still succeeds and its entry stays filled, but nothing is reported.
    if (r.port && r.port->reporter)
        r.port->reporter->report(r.callback, r.refcon, kIOReturnSuccess, {static_cast<UInt32>(index)});
    return kIOReturnSuccess;
}

class AsyncReceiverClient : public UserClient {
public:
    explicit AsyncReceiverClient(AsyncReceiverService& service)
        : m_service(service), m_port(std::make_shared<ClientPort>()) {}

    IOReturn setNotificationPort(UInt32 type, std::shared_ptr<AsyncReporter> reporter) override {
        if (type != 0) return kIOReturnBadArgument;
        m_port->reporter = std::move(reporter);
        return kIOReturnSuccess;
    }

    IOReturn externalMethod(KernelCall& call, UserMemory&) override {
        // Must come before the table lookup, which has no bounds check of its own.
        if (call.selector >= kSelectorCount) return kIOReturnUnsupported;
        const SelectorShape& shape = kShapes[call.selector];
        // Fixing the scalar count here lets the code below index scalarsIn unchecked. Record sizes
        // are left to create and fetch.
        if (call.kind != shape.kind || call.scalarsIn.size() != shape.scalarsIn) return kIOReturnBadArgument;
        if (call.selector == kOpen) {
            m_open = true;
            return kIOReturnSuccess;
        }
        if (!m_open) return kIOReturnNotOpen;
        switch (call.selector) {
            case kClose:
                disposeAll();
                m_open = false;
                return kIOReturnSuccess;
            case kCreateReceiver: return create(call);
            case kDisposeReceiverAll: disposeAll(); return kIOReturnSuccess;
            default: break;
        }
        // The selectors that get this far all carry a receiver handle as their first scalar. A
        // handle owned by another connection is answered like an unknown one.
        const auto it = m_service.m_receivers.find(call.scalarsIn[0]);
        if (it == m_service.m_receivers.end() || it->second->owner != this) return kIOReturnBadArgument;
        AsyncReceiverService::Receiver& r = *it->second;
        switch (call.selector) {
            case kDisposeReceiver: dispose(it->first); return kIOReturnSuccess;
            case kActivateReceiver: r.active = true; return kIOReturnSuccess;
            case kDeactivateReceiver: r.active = false; return kIOReturnSuccess;
            case kResetReceiver:
                // A report queued before the reset still names its entry; fetching it then gives
                // kIOReturnNotReady unless a new write has filled it.
                for (auto& entry : r.entries) entry.filled = false;
                r.next = 0;
                return kIOReturnSuccess;
            case kGetReceivedData: return fetch(r, call);
            default: return kIOReturnUnsupported;
        }
    }

    void clientClose() override {
        disposeAll();
        m_port->reporter.reset();
    }

private:
    IOReturn create(KernelCall& call) {
        if (call.structIn.size() != kCreateInputSize || call.structOutCapacity < kCreateOutputSize)
            return kIOReturnBadArgument;
        const UInt32 size = recordU32(call.structIn, kCreateSizeAt);
        const UInt32 count = recordU32(call.structIn, kCreateCountAt);
        // The size limit keeps the copy in writeFrom inside the entry: offset plus length is at
        // most 1,024, after the 20 header bytes.
        if (size == 0 || size > kEntryDataSize || count == 0 || count > AsyncReceiverService::kMaxBuffers)
            return kIOReturnBadArgument;
        auto receiver = std::make_shared<AsyncReceiverService::Receiver>();
        receiver->owner = this;
        receiver->port = m_port;
        receiver->size = size;
        receiver->callback = recordU32(call.structIn, kCreateCallbackAt);
        receiver->refcon = recordU32(call.structIn, kCreateRefconAt);
        receiver->entries.resize(count);
        // The range holds its own reference, so the receiver lives as long as the range does, even
        // once it has left the map.
        receiver->offset = m_service.m_computer.mapKernelRange(size, std::make_shared<ReceiveRange>(m_service.m_bus, receiver));
        const UInt32 handle = m_service.newHandle();
        m_service.m_receivers[handle] = receiver;

        const NodeId node = m_service.m_computer.node()->nodeId();
        call.structOut.assign(kCreateOutputSize, 0);
        // The address is packed little-endian: offset 0x0001'2345'6000 gives the high bytes 01 00
        // and the low word 0x23456000.
        call.structOut[kAddressNodeIdAt] = static_cast<UInt8>(node);
        call.structOut[kAddressNodeIdAt + 1] = static_cast<UInt8>(node >> 8);
        call.structOut[kAddressHiAt] = static_cast<UInt8>(receiver->offset >> 32);
        call.structOut[kAddressHiAt + 1] = static_cast<UInt8>(receiver->offset >> 40);
        putRecordU32(call.structOut, kAddressLoAt, static_cast<UInt32>(receiver->offset));
        putRecordU32(call.structOut, kReceiverAt, handle);
        return kIOReturnSuccess;
    }

    IOReturn fetch(AsyncReceiverService::Receiver& r, KernelCall& call) {
        const UInt32 index = call.scalarsIn[1];
        if (index >= r.entries.size() || call.structOutCapacity < kEntrySize) return kIOReturnBadArgument;
        AsyncReceiverService::Receiver::Entry& entry = r.entries[index];
        // A second fetch of the same index ends here until another write fills the entry.
        if (!entry.filled) return kIOReturnNotReady;
        call.structOut = entry.bytes;
        entry.filled = false;
        return kIOReturnSuccess;
    }

    void dispose(UInt32 handle) {
        auto it = m_service.m_receivers.find(handle);
        if (it == m_service.m_receivers.end()) return;
        // The mapping is found by the receiver's offset, so it has to go before the erase drops
        // the map's reference.
        m_service.m_computer.unmapKernelRange(it->second->offset);
        m_service.m_receivers.erase(it);
    }

    void disposeAll() {
        // Handles are collected first because dispose erases from the map, which would invalidate
        // the loop's iterator.
        std::vector<UInt32> mine;
        for (const auto& [handle, receiver] : m_service.m_receivers)
            if (receiver->owner == this) mine.push_back(handle);
        for (UInt32 handle : mine) dispose(handle);
    }

    AsyncReceiverService& m_service;
    std::shared_ptr<ClientPort> m_port;
    bool m_open = false;
};

AsyncReceiverService::AsyncReceiverService(Bus& bus, ComputerModel& computer) : m_bus(bus), m_computer(computer) {}

IOReturn AsyncReceiverService::newUserClient(UInt32 type, std::unique_ptr<UserClient>& client) {
    if (type != 0) return kIOReturnBadArgument;
    client = std::make_unique<AsyncReceiverClient>(*this);
    return kIOReturnSuccess;
}

std::vector<AsyncReceiverService::ReceiverView> AsyncReceiverService::receivers() const {
    // Entries are filled under this lock, so the counts belong to one moment between transactions.
    std::lock_guard lock(m_bus.mutex());
    std::vector<ReceiverView> views;
    for (const auto& [handle, r] : m_receivers) {
        const auto filled = static_cast<UInt32>(
            std::count_if(r->entries.begin(), r->entries.end(), [](const Receiver::Entry& e) { return e.filled; }));
        views.push_back(ReceiverView{r->offset, r->size, static_cast<UInt32>(r->entries.size()), r->active, filled});
    }
    return views;
}

// The index follows the map's ascending handles. The search begins at entry 0, neither reads nor
// moves next, and does not ask whether the receiver is active.
bool AsyncReceiverService::reportForgedEntry(std::size_t receiver, UInt32 offset, SInt32 length) {
    std::lock_guard lock(m_bus.mutex());
    if (receiver >= m_receivers.size()) return false;
    Receiver& r = *std::next(m_receivers.begin(), static_cast<std::ptrdiff_t>(receiver))->second;
    const auto free = std::find_if(r.entries.begin(), r.entries.end(), [](const Receiver::Entry& e) { return !e.filled; });
    if (free == r.entries.end()) return false;
    std::fill(free->bytes.begin(), free->bytes.end(), UInt8{0});
    putRecordU32(free->bytes, kEntryGenerationAt, m_bus.generation());
    putRecordU32(free->bytes, kEntryOffsetAt, offset);
    // No data is copied, so any length can be claimed; -1 is stored as 0xFFFFFFFF.
    putRecordU32(free->bytes, kEntryLengthAt, static_cast<UInt32>(length));
    free->filled = true;
    if (r.port && r.port->reporter)
        r.port->reporter->report(r.callback, r.refcon, kIOReturnSuccess,
                                 {static_cast<UInt32>(free - r.entries.begin())});
    return true;
}

}  // namespace fwsim
