// User-client connections: IOServiceOpen opens a client of the entry's kernel service, wherever the backend has
// it (ServiceConnection.h); every IOConnectMethod* call goes through the one dispatcher, which hands it to the
// connection. Records that carry 32-bit pointers reach the caller's memory through buffers mapped on the
// connection, and the service's reports run the caller's callbacks on the notification port's run loop.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "Backend.h"
#include "IOKitInternal.h"
#include "IOKitLib.h"
#include "TarnIOKit.h"
#include "TarnRunLoopPost.h"

using namespace iokitsim;

namespace {

// IOKit passes at most 16 scalars each way.
constexpr IOItemCount kMaxScalars = 16;
// Mapped buffers get 32-bit addresses from here on, spaced apart so an overrun never reaches the next one.
constexpr UInt32 kFirstUserAddress = 0x1000'0000;
// Added after each buffer's size, rounded up to 16 bytes, when TarnIOConnectMapBuffer picks the
// next address.
constexpr UInt32 kUserAddressGap = 0x100;
// References to caller pointers count from here, apart from buffer addresses.
constexpr UInt32 kFirstReference = 0x7000'0001;

}  // namespace

namespace iokitsim {

// One open connection. The object table's record owns it, and PortReporter holds it weakly, so a
// report still queued does not keep it alive.
struct ConnectionState {
    // Guards the fields below. It is held for the whole of a call to the service's side, so calls
    // on one connection run one at a time and the mappings cannot change under them.
    std::mutex mutex;
    std::unique_ptr<ServiceConnection> far;  // the service's side
    MappedBuffers buffers;
    // Moves up with each mapping and is not moved back by unmapping, so the stale address of an
    // unmapped buffer does not name the buffer mapped next.
    UInt32 nextAddress = kFirstUserAddress;
    // Either a plain pointer or a callback. The mapping functions set one field each and leave the
    // others null, and the field that is set decides how a report calls the client.
    struct Reference {
        const void* pointer = nullptr;
        TarnIOAsyncCallback1 callback = nullptr;
        IOAsyncCallback arrayCallback = nullptr;
        IOAsyncCallback2 callback2 = nullptr;
        bool isCallback() const { return callback || arrayCallback || callback2; }
    };
    std::map<UInt32, Reference> references;
    UInt32 nextReference = kFirstReference;
    // Set once, by endConnection. From then on calls answer kIOReturnNoDevice, new mappings answer
    // 0 and queued reports are dropped.
    bool closed = false;
};

// Finds the last buffer that starts at or below the address, then checks that the whole range fits
// in it. With a 0x20-byte buffer at 0x10000000, address 0x10000010 with size 0x10 gives offset
// 0x10; size 0x11 gives null.
const MappedBuffers::Buffer* MappedBuffers::holding(UInt32 address, UInt32 size, UInt32& offset) const {
    auto it = byAddress.upper_bound(address);
    if (it == byAddress.begin()) return nullptr;
    --it;
    offset = address - it->first;
    // The offset is checked first so the subtraction cannot wrap, and the size is compared with
    // what is left because offset + size could overflow 32 bits.
    if (offset > it->second.size || size > it->second.size - offset) return nullptr;
    return &it->second;
}

// Copies the range out whole or not at all; on failure the output vector keeps what it had.
bool MappedBuffers::read(UInt32 address, UInt32 size, std::vector<UInt8>& out) const {
    UInt32 offset = 0;
    const Buffer* b = holding(address, size, offset);
    if (!b) return false;
    out.assign(b->bytes + offset, b->bytes + offset + size);
    return true;
}

// Writes straight into the caller's memory, whole or not at all. A range that starts in one buffer
// and runs past its end is refused, even if another buffer follows.
bool MappedBuffers::write(UInt32 address, const UInt8* data, UInt32 size) {
    UInt32 offset = 0;
    const Buffer* b = holding(address, size, offset);
    if (!b) return false;
    std::memcpy(b->bytes + offset, data, size);
    return true;
}

// Closes the service's side under the lock, so it waits for a call in progress to return. Later
// calls do nothing, and the far object itself stays until the state is destroyed.
void endConnection(ConnectionState& state) {
    std::lock_guard lock(state.mutex);
    if (state.closed) return;
    state.closed = true;
    state.far->close();
}

}  // namespace iokitsim

namespace {

// Returns a shared pointer, so the state outlives a close on another thread. That is why callers
// that need an open connection test closed again once they hold the lock.
std::shared_ptr<ConnectionState> connectionOf(io_connect_t connect) {
    const std::optional<Record> record = ObjectTable::instance().find(connect);
    if (!record || record->kind != Kind::Connection) return nullptr;
    return record->connection;
}

// Ids start at kFirstReference, which leaves 0 free to mean failure. Mapping the same pointer
// twice gives two ids, and entries stay until the connection state is destroyed.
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
class PortReporter : public ReportPort {
public:
    // Takes over the caller's reference to the source; the destructor gives it back.
    PortReporter(std::weak_ptr<ConnectionState> connection, CFRunLoopSourceRef source)
        : m_connection(std::move(connection)), m_source(source) {}
    ~PortReporter() override { CFRelease(m_source); }
    // A copy would release the same source twice.
    PortReporter(const PortReporter&) = delete;
    PortReporter& operator=(const PortReporter&) = delete;

    // Only queues the work and does not take the connection's mutex, which matters because that
    // mutex is held while a call runs on the service's side.
    void deliver(UInt32 callback, UInt32 refcon, IOReturn result, const std::vector<UInt32>& args,
                 std::vector<WrittenBytes> memory) override {
        std::weak_ptr<ConnectionState> connection = m_connection;
        TarnRunLoopSourcePost(m_source, [connection, callback, refcon, result, args, memory = std::move(memory)] {
            std::shared_ptr<ConnectionState> state = connection.lock();
            if (!state) return;
            ConnectionState::Reference function;
            const void* pointer = nullptr;
            {
                // The lock ends with this block, before the client's callback runs. The callback
                // may therefore make calls on the connection or close it; with the mutex still
                // held that would deadlock.
                std::lock_guard lock(state->mutex);
                if (state->closed) return;
                // Only what is still mapped, whole, is written: an unmapped buffer's bytes have nowhere to go.
                for (const WrittenBytes& region : memory)
                    state->buffers.write(region.address, region.bytes.data(), static_cast<UInt32>(region.bytes.size()));
                // The lookup comes after the memory writes, so a report with an unknown callback
                // id still updates the mapped buffers.
                auto f = state->references.find(callback);
                if (f == state->references.end() || !f->second.isCallback()) return;
                function = f->second;
                // An unknown refcon does not stop the report: the callback runs with a null
                // pointer.
                auto r = state->references.find(refcon);
                if (r != state->references.end()) pointer = r->second.pointer;
            }
            void* refconPointer = const_cast<void*>(pointer);
            // The service's words as pointer-sized values, as the kernel hands them to a callback.
            std::vector<void*> words;
            for (UInt32 word : args) words.push_back(reinterpret_cast<void*>(static_cast<std::uintptr_t>(word)));
            // For words 5, 7 and 9 the single-word form gets 5, the two-word form gets 5 and 7,
            // and the array form gets all three with a count of 3. Missing words arrive as 0 or
            // null.
            if (function.callback) {
                function.callback(refconPointer, result, args.empty() ? 0 : args.front());
            } else if (function.callback2) {
                function.callback2(refconPointer, result, words.size() > 0 ? words[0] : nullptr,
                                   words.size() > 1 ? words[1] : nullptr);
            } else {
                // The array lives only for the length of this call, so a callback that needs the
                // words later must copy them.
                function.arrayCallback(refconPointer, result, words.data(), static_cast<UInt32>(words.size()));
            }
        });
    }

private:
    // The connection owns the service's side, which is handed this reporter; a strong pointer here
    // could form a cycle that keeps both alive.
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
        // With a capacity of 64, a 12-byte record copies 12 bytes and reports 12, while a 100-byte
        // record is cut to 64 and reports 64.
        const IOByteCount produced = std::min<IOByteCount>(*structOutSize, static_cast<IOByteCount>(record.size()));
        // The output pointer may be null when the capacity is 0, so an empty copy is skipped.
        if (produced) std::memcpy(structOut, record.data(), produced);
        *structOutSize = produced;
    }
}

}  // namespace

kern_return_t IOServiceOpen(io_service_t service, task_port_t, UInt32 type, io_connect_t* connect) {
    // Cleared before anything can fail, so a caller that ignores the status is left with a null
    // handle.
    if (connect) *connect = IO_OBJECT_NULL;
    if (connect == nullptr) return kIOReturnBadArgument;
    const std::shared_ptr<Backend> backend = Backend::current();
    const fwsim::EntryId entry = backend->live(service);
    if (entry == fwsim::kNoEntry) return kIOReturnNoDevice;
    auto state = std::make_shared<ConnectionState>();
    if (const IOReturn status = backend->openConnection(entry, type, state->far); status != kIOReturnSuccess)
        return status;
    Record record;
    record.kind = Kind::Connection;
    // The state enters the object table only after the service's side has opened, so no other
    // thread can find a connection without one.
    record.connection = std::move(state);
    *connect = ObjectTable::instance().add(std::move(record));
    return KERN_SUCCESS;
}

// The handle leaves the table first, so no new call can find the connection. Calls that already
// hold its state then see closed once they get the lock.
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
    // The reporter owns the source from here on, so the early return below releases it as well.
    auto reporter = std::make_shared<PortReporter>(state, source);
    std::lock_guard lock(state->mutex);
    if (state->closed) return kIOReturnNoDevice;
    return state->far->setNotificationPort(type, reference, std::move(reporter));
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

// Answers null for an unknown id and also for an id that stands for a callback, since such an
// entry has no pointer.
void* TarnIOConnectResolveReference(io_connect_t connect, UInt32 reference) {
    std::shared_ptr<ConnectionState> state = connectionOf(connect);
    if (!state) return nullptr;
    std::lock_guard lock(state->mutex);
    auto found = state->references.find(reference);
    return found == state->references.end() ? nullptr : const_cast<void*>(found->second.pointer);
}

// Records the pointer without copying the bytes, so the caller's memory must stay valid until it
// is unmapped or the connection is closed. 0 means failure.
UInt32 TarnIOConnectMapBuffer(io_connect_t connect, void* buffer, UInt32 size) {
    std::shared_ptr<ConnectionState> state = connectionOf(connect);
    if (!state || buffer == nullptr || size == 0) return 0;
    std::lock_guard lock(state->mutex);
    if (state->closed) return 0;
    const UInt32 address = state->nextAddress;
    state->buffers.byAddress[address] = MappedBuffers::Buffer{static_cast<UInt8*>(buffer), size};
    // A 20-byte buffer at 0x10000000 rounds up to 0x20 and adds the 0x100 gap, which puts the next
    // one at 0x10000120.
    state->nextAddress += ((size + 0xF) & ~0xFu) + kUserAddressGap;
    return address;
}

// Needs the exact address that mapping returned; one inside a buffer removes nothing. Taking the
// lock makes it wait for a call in progress.
void TarnIOConnectUnmapBuffer(io_connect_t connect, UInt32 address) {
    std::shared_ptr<ConnectionState> state = connectionOf(connect);
    if (!state) return;
    std::lock_guard lock(state->mutex);
    state->buffers.byAddress.erase(address);
}

// Checks the arguments, copies the inputs into a KernelCall, runs it under the lock and hands back
// the results. On any failure the caller's outputs, *structOutSize included, are left as they
// were.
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

    fwsim::KernelCall call;
    call.selector = selector;
    // The cast carries the number across, so both enums must give the same kind the same value.
    call.kind = static_cast<fwsim::CallKind>(kind);
    call.scalarsIn.assign(scalarsIn, scalarsIn + scalarInCount);
    const auto* in = static_cast<const UInt8*>(structIn);
    call.structIn.assign(in, in + structInSize);
    call.scalarsOutCount = scalarOutCount;
    call.structOutCapacity = capacity;
    {
        std::lock_guard lock(state->mutex);
        if (state->closed) return kIOReturnNoDevice;
        // This status tells whether the call could be carried out; the service's own answer is in
        // call.status, tested after the lock is released.
        if (const IOReturn status = state->far->call(call, state->buffers); status != kIOReturnSuccess) return status;
    }
    if (call.status != kIOReturnSuccess) return call.status;
    giveResults(call.scalarsOut, call.structOut, scalarsOut, scalarOutCount, structOut, structOutSize);
    return KERN_SUCCESS;
}

// The variable arguments are the input scalars followed by the output pointers: with counts 2 and
// 1, two values and then one UInt32 pointer. Null output pointers are skipped.
kern_return_t IOConnectMethodScalarIScalarO(io_connect_t connect, UInt32 index, IOItemCount scalarInputCount,
                                            IOItemCount scalarOutputCount, ...) {
    // Checked before any argument is read, because the local arrays hold kMaxScalars entries.
    if (scalarInputCount > kMaxScalars || scalarOutputCount > kMaxScalars) return kIOReturnBadArgument;
    UInt32 inputs[kMaxScalars] = {};
    UInt32* outputs[kMaxScalars] = {};
    va_list args;
    va_start(args, scalarOutputCount);
    for (IOItemCount i = 0; i < scalarInputCount; ++i) inputs[i] = va_arg(args, UInt32);
    for (IOItemCount i = 0; i < scalarOutputCount; ++i) outputs[i] = va_arg(args, UInt32*);
    va_end(args);
    // Results land here first, so the caller's variables change only when the call succeeds.
    UInt32 results[kMaxScalars] = {};
    const kern_return_t status = TarnIOConnectCall(connect, index, TarnIOCallKind::ScalarIScalarO, inputs,
                                                   scalarInputCount, nullptr, 0, results, scalarOutputCount,
                                                   nullptr, nullptr);
    if (status == KERN_SUCCESS)
        for (IOItemCount i = 0; i < scalarOutputCount; ++i)
            if (outputs[i]) *outputs[i] = results[i];
    return status;
}

// The output pointer comes last, after the scalars, so a wrong scalar count would make va_arg read
// the wrong argument as the pointer. A null structureSize means capacity 0, and no record is
// returned.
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

// Here the size is passed by value and the trailing pointer is the input record. It may be null
// only when the size is 0; otherwise TarnIOConnectCall answers kIOReturnBadArgument.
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

// Passes both records without scalars. *structureOutputSize must hold the output buffer's capacity
// on entry and holds the bytes copied after success.
kern_return_t IOConnectMethodStructureIStructureO(io_connect_t connect, UInt32 index, IOItemCount structureInputSize,
                                                  IOByteCount* structureOutputSize, void* inputStructure,
                                                  void* outputStructure) {
    return TarnIOConnectCall(connect, index, TarnIOCallKind::StructureIStructureO, nullptr, 0, inputStructure,
                             structureInputSize, nullptr, 0, outputStructure, structureOutputSize);
}
