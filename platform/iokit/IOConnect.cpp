// User-client connections: IOServiceOpen opens a client of the entry's kernel service; every IOConnectMethod*
// call goes through the one dispatcher, which runs it on the service and records it in the service's call log.
// Records that carry 32-bit pointers reach the caller's memory through buffers mapped on the connection. On the
// shared studio (RemoteLink.h) the service is the daemon's: a call carries the connection's mapped buffers and
// brings them back as the service left them, and reports come over the link.
#include <cstdarg>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <map>

#include "IOKitInternal.h"
#include "IOKitLib.h"
#include "RegistrySource.h"
#include "RemoteLink.h"
#include "TarnIOKit.h"
#include "TarnRunLoopPost.h"
#include "fwsim/kernel/KernelService.h"

using namespace iokitsim;

namespace {

// IOKit passes at most 16 scalars each way.
constexpr IOItemCount kMaxScalars = 16;
// Mapped buffers get 32-bit addresses from here on, spaced apart so an overrun never reaches the next one.
constexpr UInt32 kFirstUserAddress = 0x1000'0000;
constexpr UInt32 kUserAddressGap = 0x100;
// References to caller pointers count from here, apart from buffer addresses.
constexpr UInt32 kFirstReference = 0x7000'0001;

class PortReporter;

}  // namespace

namespace iokitsim {

struct ConnectionState : fwsim::UserMemory {
    std::mutex mutex;
    UInt64 networkSerial = 0;
    std::shared_ptr<fwsim::KernelService> service;
    std::unique_ptr<fwsim::UserClient> client;
    struct Buffer {
        UInt8* bytes;
        UInt32 size;
    };
    std::map<UInt32, Buffer> buffers;  // by user address
    UInt32 nextAddress = kFirstUserAddress;
    struct Reference {
        const void* pointer = nullptr;
        TarnIOAsyncCallback1 callback = nullptr;
        IOAsyncCallback arrayCallback = nullptr;
        IOAsyncCallback2 callback2 = nullptr;
        bool isCallback() const { return callback || arrayCallback || callback2; }
    };
    std::map<UInt32, Reference> references;
    UInt32 nextReference = kFirstReference;
    bool closed = false;

    // A connection of the simulator daemon's service: its number there and the listener of its reports, which
    // finds the port of a report by the port's reference. The listener runs on the link's thread and takes
    // portsMutex only, never `mutex`, which is held while the listener is removed.
    bool remote = false;
    UInt32 remoteConnection = 0;
    std::size_t reportListener = 0;
    std::mutex portsMutex;
    std::map<UInt32, std::shared_ptr<PortReporter>> ports;

    const Buffer* holding(UInt32 address, UInt32 size, UInt32& offset) const {
        auto it = buffers.upper_bound(address);
        if (it == buffers.begin()) return nullptr;
        --it;
        offset = address - it->first;
        if (offset > it->second.size || size > it->second.size - offset) return nullptr;
        return &it->second;
    }
    bool read(UInt32 address, UInt32 size, std::vector<UInt8>& out) const override {
        UInt32 offset = 0;
        const Buffer* b = holding(address, size, offset);
        if (!b) return false;
        out.assign(b->bytes + offset, b->bytes + offset + size);
        return true;
    }
    bool write(UInt32 address, const UInt8* data, UInt32 size) override {
        UInt32 offset = 0;
        const Buffer* b = holding(address, size, offset);
        if (!b) return false;
        std::memcpy(b->bytes + offset, data, size);
        return true;
    }
};

void endConnection(ConnectionState& state) {
    std::lock_guard lock(state.mutex);
    if (state.closed) return;
    state.closed = true;
    if (state.remote) {
        if (RemoteLink* link = RemoteLink::instance()) {
            if (state.reportListener != 0) link->removeListener(state.reportListener);
            link->call([&](fwsim::daemon::SimClient& client) { client.closeService(state.remoteConnection); });
        }
        return;
    }
    if (!state.client) return;
    // The client's service lives on with the connection even when its network is gone.
    fwsim::Network* net = activeNetwork();
    if (net && net->serial() == state.networkSerial) {
        std::lock_guard networkLock(net->mutex());
        state.client->clientClose();
        state.client.reset();
    } else {
        state.client->clientClose();
        state.client.reset();
    }
    state.service.reset();
}

}  // namespace iokitsim

namespace {

std::shared_ptr<ConnectionState> connectionOf(io_connect_t connect) {
    const std::optional<Record> record = ObjectTable::instance().find(connect);
    if (!record || record->kind != Kind::Connection) return nullptr;
    return record->connection;
}

UInt32 mapReference(io_connect_t connect, ConnectionState::Reference reference) {
    std::shared_ptr<ConnectionState> state = connectionOf(connect);
    if (!state || (reference.pointer == nullptr && !reference.isCallback())) return 0;
    std::lock_guard lock(state->mutex);
    if (state->closed) return 0;
    const UInt32 id = state->nextReference++;
    state->references[id] = reference;
    return id;
}

// Delivers a kernel service's reports on a notification port. The references are resolved when the report runs
// on the port's run loop, outside the network's lock; a report for a closed connection or an unknown callback
// is dropped.
class PortReporter : public fwsim::AsyncReporter {
public:
    PortReporter(std::weak_ptr<ConnectionState> connection, CFRunLoopSourceRef source)
        : m_connection(std::move(connection)), m_source(source) {}
    ~PortReporter() override { CFRelease(m_source); }
    PortReporter(const PortReporter&) = delete;
    PortReporter& operator=(const PortReporter&) = delete;

    void report(UInt32 callback, UInt32 refcon, IOReturn result, const std::vector<UInt32>& args) override {
        deliver(callback, refcon, result, args, {});
    }

    // A report with the caller's memory the service wrote meanwhile, which lands before the callback runs.
    void deliver(UInt32 callback, UInt32 refcon, IOReturn result, const std::vector<UInt32>& args,
                 std::vector<fwsim::wire::MemoryRegion> memory) {
        std::weak_ptr<ConnectionState> connection = m_connection;
        TarnRunLoopSourcePost(m_source, [connection, callback, refcon, result, args, memory = std::move(memory)] {
            std::shared_ptr<ConnectionState> state = connection.lock();
            if (!state) return;
            ConnectionState::Reference function;
            const void* pointer = nullptr;
            {
                std::lock_guard lock(state->mutex);
                if (state->closed) return;
                // Only what is still mapped, whole, is written: an unmapped buffer's bytes have nowhere to go.
                for (const fwsim::wire::MemoryRegion& region : memory)
                    state->write(region.address, region.bytes.data(), static_cast<UInt32>(region.bytes.size()));
                auto f = state->references.find(callback);
                if (f == state->references.end() || !f->second.isCallback()) return;
                function = f->second;
                auto r = state->references.find(refcon);
                if (r != state->references.end()) pointer = r->second.pointer;
            }
            void* refconPointer = const_cast<void*>(pointer);
            // The service's words as pointer-sized values, as the kernel hands them to a callback.
            std::vector<void*> words;
            for (UInt32 word : args) words.push_back(reinterpret_cast<void*>(static_cast<std::uintptr_t>(word)));
            if (function.callback) {
                function.callback(refconPointer, result, args.empty() ? 0 : args.front());
            } else if (function.callback2) {
                function.callback2(refconPointer, result, words.size() > 0 ? words[0] : nullptr,
                                   words.size() > 1 ? words[1] : nullptr);
            } else {
                function.arrayCallback(refconPointer, result, words.data(), static_cast<UInt32>(words.size()));
            }
        });
    }

private:
    std::weak_ptr<ConnectionState> m_connection;
    CFRunLoopSourceRef m_source;
};

}  // namespace

namespace {

// Hands a successful call's results to the caller: every scalar asked for (0 beyond those answered) and as much of
// the record as the caller's capacity (*structOutSize on the way in) holds.
void giveResults(const std::vector<UInt32>& scalars, const std::vector<UInt8>& record, UInt32* scalarsOut,
                 IOItemCount scalarOutCount, void* structOut, IOByteCount* structOutSize) {
    for (IOItemCount i = 0; i < scalarOutCount; ++i) scalarsOut[i] = i < scalars.size() ? scalars[i] : 0;
    if (structOutSize) {
        const IOByteCount produced = std::min<IOByteCount>(*structOutSize, static_cast<IOByteCount>(record.size()));
        if (produced) std::memcpy(structOut, record.data(), produced);
        *structOutSize = produced;
    }
}

// One call of a daemon's service, under the connection's lock. Every mapped buffer goes with it, since the record
// may name any of them, and what the service changed in them comes back.
kern_return_t remoteCall(ConnectionState& state, UInt32 selector, TarnIOCallKind kind, const UInt32* scalarsIn,
                         IOItemCount scalarInCount, const void* structIn, IOByteCount structInSize,
                         UInt32* scalarsOut, IOItemCount scalarOutCount, void* structOut, IOByteCount* structOutSize) {
    RemoteLink* link = RemoteLink::instance();
    if (link == nullptr) return kIOReturnNoDevice;
    const IOByteCount capacity = structOutSize ? *structOutSize : 0;
    if (structInSize > fwsim::wire::kMaxRecordBytes) return kIOReturnBadArgument;
    fwsim::wire::ServiceCallRequest request;
    request.connection = state.remoteConnection;
    request.selector = selector;
    request.kind = static_cast<UInt8>(kind);
    request.scalarsIn.assign(scalarsIn, scalarsIn + scalarInCount);
    const auto* in = static_cast<const UInt8*>(structIn);
    request.structIn.assign(in, in + structInSize);
    request.scalarsOutCount = scalarOutCount;
    // The daemon answers no larger record; asking for less keeps the call within the protocol's bounds.
    request.structOutCapacity = std::min<IOByteCount>(capacity, fwsim::wire::kMaxRecordBytes);
    std::size_t bytes = 0;
    for (const auto& [address, buffer] : state.buffers) {
        bytes += buffer.size;
        if (request.memory.size() == fwsim::wire::kMaxMemoryRegions || buffer.size > fwsim::wire::kMaxRecordBytes ||
            bytes > fwsim::wire::kMaxMemoryBytes)
            return kIOReturnNoResources;
        request.memory.push_back({address, std::vector<UInt8>(buffer.bytes, buffer.bytes + buffer.size)});
    }
    fwsim::wire::ServiceCallReply reply;
    const IOReturn status = link->call([&](fwsim::daemon::SimClient& client) { reply = client.call(request); });
    if (status != kIOReturnSuccess) return status;
    // Bytes the service changed land in the buffers, even when the call failed, as the kernel's writes do.
    for (const fwsim::wire::MemoryRegion& region : reply.memory) {
        for (const fwsim::wire::MemoryRegion& sent : request.memory) {
            if (sent.address == region.address && sent.bytes.size() == region.bytes.size() && sent.bytes != region.bytes)
                state.write(region.address, region.bytes.data(), static_cast<UInt32>(region.bytes.size()));
        }
    }
    if (reply.status != kIOReturnSuccess) return reply.status;
    giveResults(reply.scalarsOut, reply.structOut, scalarsOut, scalarOutCount, structOut, structOutSize);
    return KERN_SUCCESS;
}

}  // namespace

kern_return_t IOServiceOpen(io_service_t service, task_port_t, UInt32 type, io_connect_t* connect) {
    if (connect) *connect = IO_OBJECT_NULL;
    if (connect == nullptr) return kIOReturnBadArgument;
    const RegistrySource registry = RegistrySource::current();
    const fwsim::EntryId entry = registry.live(service);
    if (entry == fwsim::kNoEntry) return kIOReturnNoDevice;
    auto state = std::make_shared<ConnectionState>();
    if (RemoteLink* link = registry.link()) {
        fwsim::wire::ServiceOpenedReply opened;
        const IOReturn status =
            link->call([&](fwsim::daemon::SimClient& client) { opened = client.openServiceOfEntry(entry, type); });
        // The daemon refuses an entry without a kernel service as a missing device: the entry is there, so that
        // is an entry that cannot be opened, as in this process.
        if (status == kIOReturnNoDevice && link->connected()) return kIOReturnUnsupported;
        if (status != kIOReturnSuccess) return status;
        if (opened.status != kIOReturnSuccess) return opened.status;
        state->remote = true;
        state->remoteConnection = opened.connection;
    } else {
        fwsim::Network* net = registry.network();
        std::shared_ptr<fwsim::KernelService> kernel = net->registry().kernelService(entry);
        if (!kernel) return kIOReturnUnsupported;
        state->networkSerial = net->serial();
        state->service = kernel;
        std::lock_guard lock(net->mutex());
        const IOReturn status = kernel->newUserClient(type, state->client);
        if (status != kIOReturnSuccess) return status;
    }
    Record record;
    record.kind = Kind::Connection;
    record.connection = std::move(state);
    *connect = ObjectTable::instance().add(std::move(record));
    return KERN_SUCCESS;
}

kern_return_t IOServiceClose(io_connect_t connect) {
    std::optional<Record> record = ObjectTable::instance().remove(connect);
    if (!record || record->kind != Kind::Connection) return kIOReturnBadArgument;
    endConnection(*record->connection);
    return KERN_SUCCESS;
}

kern_return_t IOConnectSetNotificationPort(io_connect_t connect, UInt32 type, mach_port_t port, UInt32 reference) {
    std::shared_ptr<ConnectionState> state = connectionOf(connect);
    if (!state) return kIOReturnBadArgument;
    CFRunLoopSourceRef source = copyNotificationPortSource(port);
    if (source == nullptr) return kIOReturnBadArgument;
    auto reporter = std::make_shared<PortReporter>(state, source);
    std::lock_guard lock(state->mutex);
    if (state->remote) {
        RemoteLink* link = RemoteLink::instance();
        if (state->closed || !link) return kIOReturnNoDevice;
        {
            std::lock_guard ports(state->portsMutex);
            state->ports[reference] = reporter;
        }
        if (state->reportListener == 0) {
            std::weak_ptr<ConnectionState> weak = state;
            state->reportListener =
                link->addReportListener(state->remoteConnection, [weak](const fwsim::wire::AsyncReportEvent& event) {
                    std::shared_ptr<ConnectionState> connection = weak.lock();
                    if (!connection) return;
                    std::shared_ptr<PortReporter> target;
                    {
                        std::lock_guard ports(connection->portsMutex);
                        auto found = connection->ports.find(event.reference);
                        if (found == connection->ports.end()) return;
                        target = found->second;
                    }
                    target->deliver(event.callback, event.refcon, event.result, event.args, event.memory);
                });
        }
        IOReturn portStatus = kIOReturnSuccess;
        const IOReturn status = link->call([&](fwsim::daemon::SimClient& client) {
            portStatus = client.setNotificationPort(state->remoteConnection, type, reference);
        });
        return status != kIOReturnSuccess ? status : portStatus;
    }
    fwsim::Network* net = activeNetwork();
    if (state->closed || !state->client || !net || net->serial() != state->networkSerial) return kIOReturnNoDevice;
    std::lock_guard networkLock(net->mutex());
    return state->client->setReferencedNotificationPort(type, reference, std::move(reporter));
}

UInt32 TarnIOConnectMapReference(io_connect_t connect, const void* pointer) {
    return mapReference(connect, ConnectionState::Reference{pointer, nullptr});
}

UInt32 TarnIOConnectMapCallback(io_connect_t connect, TarnIOAsyncCallback1 callback) {
    return mapReference(connect, ConnectionState::Reference{nullptr, callback});
}

UInt32 TarnIOConnectMapAsyncCallback(io_connect_t connect, IOAsyncCallback callback) {
    ConnectionState::Reference reference;
    reference.arrayCallback = callback;
    return mapReference(connect, reference);
}

UInt32 TarnIOConnectMapCallback2(io_connect_t connect, IOAsyncCallback2 callback) {
    ConnectionState::Reference reference;
    reference.callback2 = callback;
    return mapReference(connect, reference);
}

void* TarnIOConnectResolveReference(io_connect_t connect, UInt32 reference) {
    std::shared_ptr<ConnectionState> state = connectionOf(connect);
    if (!state) return nullptr;
    std::lock_guard lock(state->mutex);
    auto found = state->references.find(reference);
    return found == state->references.end() ? nullptr : const_cast<void*>(found->second.pointer);
}

UInt32 TarnIOConnectMapBuffer(io_connect_t connect, void* buffer, UInt32 size) {
    std::shared_ptr<ConnectionState> state = connectionOf(connect);
    if (!state || buffer == nullptr || size == 0) return 0;
    std::lock_guard lock(state->mutex);
    if (state->closed) return 0;
    const UInt32 address = state->nextAddress;
    state->buffers[address] = ConnectionState::Buffer{static_cast<UInt8*>(buffer), size};
    state->nextAddress += ((size + 0xF) & ~0xFu) + kUserAddressGap;
    return address;
}

void TarnIOConnectUnmapBuffer(io_connect_t connect, UInt32 address) {
    std::shared_ptr<ConnectionState> state = connectionOf(connect);
    if (!state) return;
    std::lock_guard lock(state->mutex);
    state->buffers.erase(address);
}

kern_return_t TarnIOConnectCall(io_connect_t connect, UInt32 selector, TarnIOCallKind kind, const UInt32* scalarsIn,
                                IOItemCount scalarInCount, const void* structIn, IOByteCount structInSize,
                                UInt32* scalarsOut, IOItemCount scalarOutCount, void* structOut,
                                IOByteCount* structOutSize) {
    std::shared_ptr<ConnectionState> state = connectionOf(connect);
    if (!state) return kIOReturnBadArgument;
    if (scalarInCount > kMaxScalars || scalarOutCount > kMaxScalars || (scalarInCount && !scalarsIn) ||
        (scalarOutCount && !scalarsOut) || (structInSize && !structIn))
        return kIOReturnBadArgument;
    const IOByteCount capacity = structOutSize ? *structOutSize : 0;
    if (capacity && !structOut) return kIOReturnBadArgument;

    std::lock_guard lock(state->mutex);
    if (state->remote) {
        if (state->closed) return kIOReturnNoDevice;
        return remoteCall(*state, selector, kind, scalarsIn, scalarInCount, structIn, structInSize, scalarsOut,
                          scalarOutCount, structOut, structOutSize);
    }
    fwsim::Network* net = activeNetwork();
    if (state->closed || !state->client || !net || net->serial() != state->networkSerial) return kIOReturnNoDevice;

    fwsim::KernelCall call;
    call.selector = selector;
    call.kind = static_cast<fwsim::CallKind>(kind);
    call.scalarsIn.assign(scalarsIn, scalarsIn + scalarInCount);
    const auto* in = static_cast<const UInt8*>(structIn);
    call.structIn.assign(in, in + structInSize);
    call.scalarsOutCount = scalarOutCount;
    call.structOutCapacity = capacity;
    {
        std::lock_guard networkLock(net->mutex());
        state->service->dispatch(*state->client, call, *state);
        state->service->record(call);
    }
    if (call.status != kIOReturnSuccess) return call.status;
    giveResults(call.scalarsOut, call.structOut, scalarsOut, scalarOutCount, structOut, structOutSize);
    return KERN_SUCCESS;
}

kern_return_t IOConnectMethodScalarIScalarO(io_connect_t connect, UInt32 index, IOItemCount scalarInputCount,
                                            IOItemCount scalarOutputCount, ...) {
    if (scalarInputCount > kMaxScalars || scalarOutputCount > kMaxScalars) return kIOReturnBadArgument;
    UInt32 inputs[kMaxScalars] = {};
    UInt32* outputs[kMaxScalars] = {};
    va_list args;
    va_start(args, scalarOutputCount);
    for (IOItemCount i = 0; i < scalarInputCount; ++i) inputs[i] = va_arg(args, UInt32);
    for (IOItemCount i = 0; i < scalarOutputCount; ++i) outputs[i] = va_arg(args, UInt32*);
    va_end(args);
    UInt32 results[kMaxScalars] = {};
    const kern_return_t status = TarnIOConnectCall(connect, index, TarnIOCallKind::ScalarIScalarO, inputs,
                                                   scalarInputCount, nullptr, 0, results, scalarOutputCount,
                                                   nullptr, nullptr);
    if (status == KERN_SUCCESS)
        for (IOItemCount i = 0; i < scalarOutputCount; ++i)
            if (outputs[i]) *outputs[i] = results[i];
    return status;
}

kern_return_t IOConnectMethodScalarIStructureO(io_connect_t connect, UInt32 index, IOItemCount scalarInputCount,
                                               IOByteCount* structureSize, ...) {
    if (scalarInputCount > kMaxScalars) return kIOReturnBadArgument;
    UInt32 inputs[kMaxScalars] = {};
    va_list args;
    va_start(args, structureSize);
    for (IOItemCount i = 0; i < scalarInputCount; ++i) inputs[i] = va_arg(args, UInt32);
    void* output = va_arg(args, void*);
    va_end(args);
    return TarnIOConnectCall(connect, index, TarnIOCallKind::ScalarIStructureO, inputs, scalarInputCount, nullptr, 0,
                             nullptr, 0, output, structureSize);
}

kern_return_t IOConnectMethodScalarIStructureI(io_connect_t connect, UInt32 index, IOItemCount scalarInputCount,
                                               IOByteCount structureSize, ...) {
    if (scalarInputCount > kMaxScalars) return kIOReturnBadArgument;
    UInt32 inputs[kMaxScalars] = {};
    va_list args;
    va_start(args, structureSize);
    for (IOItemCount i = 0; i < scalarInputCount; ++i) inputs[i] = va_arg(args, UInt32);
    void* input = va_arg(args, void*);
    va_end(args);
    return TarnIOConnectCall(connect, index, TarnIOCallKind::ScalarIStructureI, inputs, scalarInputCount, input,
                             structureSize, nullptr, 0, nullptr, nullptr);
}

kern_return_t IOConnectMethodStructureIStructureO(io_connect_t connect, UInt32 index, IOItemCount structureInputSize,
                                                  IOByteCount* structureOutputSize, void* inputStructure,
                                                  void* outputStructure) {
    return TarnIOConnectCall(connect, index, TarnIOCallKind::StructureIStructureO, nullptr, 0, inputStructure,
                             structureInputSize, nullptr, 0, outputStructure, structureOutputSize);
}
