// IOFireWireLib command objects: a transaction submitted now runs, and its completion is called, when the device
// interface's dispatcher runs in its run loop. A bus reset in between fails a fail-on-reset command of the old
// generation with 0xE0008014; Cancel withdraws a pending one, after which no completion comes. On the daemon's
// network the transaction goes out when the completion runs, with the generation the command carries, so a reset
// in between fails it there the same way; a Cancel after the answer changes nothing. Where the transaction waits
// is the bus's affair (FireWireBus.h).
#include <cstring>
#include <functional>
#include <optional>

#include "FireWireDevice.h"
#include "IOKitInternal.h"

namespace iokitsim {

namespace {

// What a command knows, kept apart from the object the caller holds so that a queued completion
// can refer to it weakly. The mutex guards the fields against the caller's thread and the
// dispatcher.
struct CommandState {
    std::mutex mutex;
    std::atomic<bool> alive{true};
    std::shared_ptr<DeviceCore> device;
    fwsim::TxKind kind = fwsim::TxKind::ReadBlock;
    io_object_t deviceObject = IO_OBJECT_NULL;
    FWAddress target{};
    // The caller's memory, not owned: a write's bytes are copied at submit, but a read's answer is
    // stored here at completion, so it must stay valid until then.
    void* buffer = nullptr;
    UInt32 size = 0;
    UInt64 compare = 0;
    UInt64 replacement = 0;
    bool failOnReset = false;
    UInt32 generation = 0;
    IOFireWireLibCommandCallback callback = nullptr;
    void* refCon = nullptr;

    bool pending = false;
    UInt64 pendingId = 0;  // which submission the queued completion is for
    std::unique_ptr<PendingTransaction> transaction;
    IOReturn status = kIOReturnNotReady;
    UInt32 transferred = 0;
    // Set when the bus answered a lock without error, even if the compare failed; didLock() tells
    // the two apart.
    bool lockCompleted = false;
    UInt64 old = 0;
};

// The caller's handle points at map, whose first word is the function table, as a COM-style
// interface needs; the second word leads back to the object.
struct CommandObject {
    struct Map {
        const void* table;
        CommandObject* object;
    } map;
    std::atomic<UInt32> refCount{1};
    std::shared_ptr<CommandState> state;
};

CommandObject* objectOf(void* self) { return static_cast<CommandObject::Map*>(self)->object; }
CommandState& stateOf(IOFireWireLibCommandRef self) { return *objectOf(self)->state; }

bool isLock(fwsim::TxKind kind) { return kind == fwsim::TxKind::Lock32 || kind == fwsim::TxKind::Lock64; }

std::atomic<UInt64> g_nextSubmission{1};

// The caller holds the state's mutex. Unlike cancel(), this lets go of the transaction even when
// the bus cannot take it back.
void withdraw(CommandState& state) {
    if (!state.pending) return;
    if (state.transaction) state.transaction->withdraw();
    state.transaction.reset();
    state.pending = false;
}

ULONG addRef(void* self) { return ++objectOf(self)->refCount; }

ULONG release(void* self) {
    CommandObject* object = objectOf(self);
    const UInt32 left = --object->refCount;
    if (left == 0) {
        {
            // The inner scope ends before the delete: the object may hold the last reference to
            // the state, and the guard must not unlock a mutex that is already destroyed.
            std::lock_guard lock(object->state->mutex);
            withdraw(*object->state);
            object->state->alive = false;
        }
        delete object;
    }
    return left;
}

// The command interface ids (read, write, compare-and-swap) are checked when the command is made; any of them,
// and IUnknown, give the command itself.
HRESULT queryInterface(void* self, REFIID, LPVOID* ppv) {
    if (ppv == nullptr) return E_NOINTERFACE;
    *ppv = self;
    addRef(self);
    return S_OK;
}

IOReturn getStatus(IOFireWireLibCommandRef self) {
    CommandState& s = stateOf(self);
    std::lock_guard lock(s.mutex);
    return s.pending ? static_cast<IOReturn>(kIOReturnBusy) : s.status;
}

UInt32 getTransferredBytes(IOFireWireLibCommandRef self) {
    CommandState& s = stateOf(self);
    std::lock_guard lock(s.mutex);
    return s.transferred;
}

void getTargetAddress(IOFireWireLibCommandRef self, FWAddress* out) {
    CommandState& s = stateOf(self);
    std::lock_guard lock(s.mutex);
    if (out) *out = s.target;
}

void setTarget(IOFireWireLibCommandRef self, const FWAddress* addr) {
    CommandState& s = stateOf(self);
    std::lock_guard lock(s.mutex);
    if (addr) s.target = *addr;
}

void setGeneration(IOFireWireLibCommandRef self, UInt32 generation) {
    CommandState& s = stateOf(self);
    std::lock_guard lock(s.mutex);
    s.generation = generation;
}

void setCallback(IOFireWireLibCommandRef self, IOFireWireLibCommandCallback callback) {
    CommandState& s = stateOf(self);
    std::lock_guard lock(s.mutex);
    s.callback = callback;
}

void setRefCon(IOFireWireLibCommandRef self, void* refCon) {
    CommandState& s = stateOf(self);
    std::lock_guard lock(s.mutex);
    s.refCon = refCon;
}

void* getRefCon(IOFireWireLibCommandRef self) {
    CommandState& s = stateOf(self);
    std::lock_guard lock(s.mutex);
    return s.refCon;
}

Boolean isExecuting(IOFireWireLibCommandRef self) {
    CommandState& s = stateOf(self);
    std::lock_guard lock(s.mutex);
    return s.pending;
}

// Runs on the dispatcher: the transaction happens now and the completion is called.
void complete(const std::weak_ptr<CommandState>& weak, UInt64 id) {
    // A command released before its turn has no state left, and the queued call does nothing.
    std::shared_ptr<CommandState> s = weak.lock();
    if (!s) return;
    IOFireWireLibCommandCallback callback = nullptr;
    void* refCon = nullptr;
    IOReturn status = kIOReturnSuccess;
    {
        std::lock_guard lock(s->mutex);
        // The id tells a stale completion from the current one. Submit as 7, cancel, submit as 8:
        // the queued call for 7 finds pendingId 8 and returns, and the call for 8 runs the
        // transaction.
        if (!s->alive || !s->pending || s->pendingId != id || !s->transaction) return;
        const std::optional<fwsim::Response> response = s->transaction->run();
        if (!response) return;  // withdrawn, or never answered
        s->transaction.reset();
        s->pending = false;
        status = response->status;
        if (status == kIOReturnSuccess) {
            if (s->kind == fwsim::TxKind::ReadBlock && s->buffer) {
                // A short answer fills only part of the buffer: size 8 with 4 bytes back copies
                // and reports 4; a longer answer is cut to size.
                const std::size_t n = std::min<std::size_t>(s->size, response->data.size());
                std::memcpy(s->buffer, response->data.data(), n);
                s->transferred = static_cast<UInt32>(n);
            } else if (s->kind == fwsim::TxKind::WriteBlock) {
                s->transferred = response->transferred;
            } else if (isLock(s->kind)) {
                s->lockCompleted = true;
                s->old = response->old;
                // The bus succeeded but the swap did not happen: comparing with 5 and finding 9
                // completes with kIOReturnCannotLock, while locked32() or locked64() still gives
                // the 9.
                if (s->old != s->compare) status = kIOReturnCannotLock;
            }
        }
        s->status = status;
        callback = s->callback;
        refCon = s->refCon;
    }
    // Called with the mutex released, so the callback may query, resubmit or release the command;
    // the values were copied under the lock, and s keeps the state alive meanwhile.
    if (callback) callback(refCon, status);
}

// Builds the request and hands it to the bus, which holds it; complete() runs it later on the
// dispatcher. The checks come before the state changes, so a refused submit leaves the previous
// status and results readable.
IOReturn submit(IOFireWireLibCommandRef self) {
    std::shared_ptr<CommandState> s = objectOf(self)->state;
    std::lock_guard lock(s->mutex);
    if (s->pending) return kIOReturnBusy;
    if (!s->device->alive || !s->device->open) return kIOReturnNotOpen;
    if (!s->device->bus->reachable()) return kIOReturnNoDevice;

    fwsim::Request request;
    request.kind = s->kind;
    switch (s->kind) {
        case fwsim::TxKind::ReadBlock: request.length = s->size; break;
        case fwsim::TxKind::WriteBlock: {
            const auto* bytes = static_cast<const UInt8*>(s->buffer);
            if (bytes == nullptr && s->size != 0) return kIOReturnBadArgument;
            request.data.assign(bytes, bytes + s->size);
            break;
        }
        default:
            request.expected = s->compare;
            request.replacement = s->replacement;
            break;
    }
    Destination to;
    if (const IOReturn addressed = destinationOf(*s->device, s->deviceObject, s->target, to);
        addressed != kIOReturnSuccess)
        return addressed;
    request.offset = offsetOf(s->target);
    request.failOnReset = s->failOnReset;
    request.generation = s->generation;
    if (const IOReturn held = s->device->bus->submit(to, std::move(request), s->transaction); held != kIOReturnSuccess)
        return held;
    // A fresh id for each submission; the queued call cannot look at it too early, since
    // complete() needs the mutex held here.
    s->pendingId = g_nextSubmission.fetch_add(1);
    s->pending = true;
    s->status = kIOReturnBusy;
    s->transferred = 0;
    s->lockCompleted = false;
    std::weak_ptr<CommandState> weak = s;
    postToDispatcher(*s->device, [weak, id = s->pendingId] { complete(weak, id); });
    return kIOReturnSuccess;
}

IOReturn submitWithRefconAndCallback(IOFireWireLibCommandRef self, void* refCon,
                                     IOFireWireLibCommandCallback callback) {
    {
        // The guard must end before submit(), which locks the same non-recursive mutex and checks
        // pending again. Refusing here first keeps a pending submission's callback and constant
        // untouched.
        CommandState& s = stateOf(self);
        std::lock_guard lock(s.mutex);
        if (s.pending) return kIOReturnBusy;
        s.refCon = refCon;
        s.callback = callback;
    }
    return submit(self);
}

IOReturn cancel(IOFireWireLibCommandRef self, IOReturn reason) {
    CommandState& s = stateOf(self);
    std::lock_guard lock(s.mutex);
    // With nothing pending the last status stays as it is, so cancelling after completion does not
    // hide the result.
    if (!s.pending) return kIOReturnSuccess;
    // If the bus cannot take the transaction back, the command stays pending and reason is
    // dropped.
    if (s.transaction && !s.transaction->withdraw()) return kIOReturnBusy;
    s.transaction.reset();
    s.pending = false;
    // getStatus() answers the caller's reason until the next submit; the callback is not called,
    // because complete() finds pending false.
    s.status = reason;
    return kIOReturnSuccess;
}

// A pending read uses the values in force when it completes; a write has already copied its bytes.
void setBuffer(IOFireWireLibCommandRef self, UInt32 size, void* buf) {
    CommandState& s = stateOf(self);
    std::lock_guard lock(s.mutex);
    s.size = size;
    s.buffer = buf;
}

void getBuffer(IOFireWireLibCommandRef self, UInt32* outSize, void** outBuf) {
    CommandState& s = stateOf(self);
    std::lock_guard lock(s.mutex);
    if (outSize) *outSize = s.size;
    if (outBuf) *outBuf = s.buffer;
}

void setValues(IOFireWireLibCommandRef self, UInt32 cmpVal, UInt32 newVal) {
    CommandState& s = stateOf(self);
    std::lock_guard lock(s.mutex);
    if (s.kind != fwsim::TxKind::Lock32) return;
    s.compare = cmpVal;
    s.replacement = newVal;
}

void setValues64(IOFireWireLibCommandRef self, UInt64 cmpVal, UInt64 newVal) {
    CommandState& s = stateOf(self);
    std::lock_guard lock(s.mutex);
    if (s.kind != fwsim::TxKind::Lock64) return;
    s.compare = cmpVal;
    s.replacement = newVal;
}

Boolean didLock(IOFireWireLibCommandRef self) {
    CommandState& s = stateOf(self);
    std::lock_guard lock(s.mutex);
    return s.lockCompleted && s.old == s.compare;
}

// Gives the old value even when the compare failed, since that value is what a retry would compare
// with. Before any answer it reports busy while pending, not ready before the first submit, and
// otherwise why the command ended.
IOReturn locked(IOFireWireLibCommandRef self, UInt64* oldValue, fwsim::TxKind kind) {
    CommandState& s = stateOf(self);
    std::lock_guard lock(s.mutex);
    if (s.kind != kind) return kIOReturnUnsupported;
    if (!s.lockCompleted) return s.pending ? kIOReturnBusy : s.status == kIOReturnNotReady ? kIOReturnNotReady : s.status;
    if (oldValue) *oldValue = s.old;
    return kIOReturnSuccess;
}

IOReturn locked32(IOFireWireLibCommandRef self, UInt32* oldValue) {
    UInt64 old = 0;
    const IOReturn status = locked(self, &old, fwsim::TxKind::Lock32);
    if (status == kIOReturnSuccess && oldValue) *oldValue = static_cast<UInt32>(old);
    return status;
}

IOReturn locked64(IOFireWireLibCommandRef self, UInt64* oldValue) { return locked(self, oldValue, fwsim::TxKind::Lock64); }

// The entries must follow the member order of the interface struct; the leading null is the
// reserved word before QueryInterface. Commands of every kind share the table, so functions that
// suit one kind check it themselves.
const IOFireWireCommandInterface_t kCommandTable = {
    nullptr,        queryInterface,  addRef,        release,        getStatus,
    getTransferredBytes, getTargetAddress, setTarget, setGeneration, setCallback,
    setRefCon,      getRefCon,       isExecuting,   submit,         submitWithRefconAndCallback,
    cancel,         setBuffer,       getBuffer,     setValues,      setValues64,
    didLock,        locked32,        locked64,
};

}  // namespace

// The caller gets the one reference the count starts with. Nothing is sent until submit.
IOFireWireLibCommandRef createCommand(const std::shared_ptr<DeviceCore>& core, fwsim::TxKind kind,
                                      io_object_t device, const FWAddress* addr, void* buf, UInt32 size,
                                      UInt64 cmpVal, UInt64 newVal, IOFireWireLibCommandCallback callback,
                                      Boolean failOnReset, UInt32 generation, void* refCon) {
    auto* object = new CommandObject;
    object->map = {&kCommandTable, object};
    object->state = std::make_shared<CommandState>();
    CommandState& s = *object->state;
    s.device = core;
    s.kind = kind;
    s.deviceObject = device;
    if (addr) s.target = *addr;
    s.buffer = buf;
    s.size = size;
    s.compare = cmpVal;
    s.replacement = newVal;
    s.callback = callback;
    s.failOnReset = failOnReset != 0;
    s.generation = generation;
    s.refCon = refCon;
    // The handle is the address of map, which is what objectOf() casts back.
    return reinterpret_cast<IOFireWireLibCommandRef>(&object->map);
}

}  // namespace iokitsim
