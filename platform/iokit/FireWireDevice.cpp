// The IOFireWireLib device plug-in: one object answers the IOCFPlugInInterface and both device interface ids,
// with one reference count.
#include "FireWireDevice.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <map>

#include "Backend.h"
#include "IOKitInternal.h"
#include "PlatformClock.h"
#include "TarnRunLoopPost.h"

namespace iokitsim {

namespace {

// E3DF4460-F197-11D4-8AC8-000502072F80 and B3993EB8-56E2-11D5-8BD0-003065423456.
constexpr CFUUIDBytes kNodeDeviceInterface = {0xE3, 0xDF, 0x44, 0x60, 0xF1, 0x97, 0x11, 0xD4,
                                              0x8A, 0xC8, 0x00, 0x05, 0x02, 0x07, 0x2F, 0x80};
constexpr CFUUIDBytes kControllerDeviceInterface = {0xB3, 0x99, 0x3E, 0xB8, 0x56, 0xE2, 0x11, 0xD5,
                                                    0x8B, 0xD0, 0x00, 0x30, 0x65, 0x42, 0x34, 0x56};
// F4B3748B-6945-11D6-8299-0003933F84F0: a later version of the node-level interface id; the table here is
// the same for all three.
constexpr CFUUIDBytes kNodeDeviceInterfaceV5 = {0xF4, 0xB3, 0x74, 0x8B, 0x69, 0x45, 0x11, 0xD6,
                                                0x82, 0x99, 0x00, 0x03, 0x93, 0x3F, 0x84, 0xF0};
// 0D32AC50-F198-11D4-8DB5-000502072F80
constexpr CFUUIDBytes kPseudoSpaceInterface = {0x0D, 0x32, 0xAC, 0x50, 0xF1, 0x98, 0x11, 0xD4,
                                               0x8D, 0xB5, 0x00, 0x05, 0x02, 0x07, 0x2F, 0x80};
// Command interface ids by kind: read (block and quadlet), write (block and quadlet), compare-and-swap.
constexpr CFUUIDBytes kReadCommand = {0xAB, 0x26, 0xF1, 0x24, 0x76, 0xE9, 0x11, 0xD5,
                                      0x86, 0xD5, 0x00, 0x30, 0x65, 0x42, 0x34, 0x56};
constexpr CFUUIDBytes kReadQuadletCommand = {0x3D, 0x72, 0x67, 0x2A, 0xF6, 0x4A, 0x11, 0xD4,
                                             0x96, 0x83, 0x00, 0x50, 0xE4, 0xD9, 0x3B, 0x36};
constexpr CFUUIDBytes kWriteCommand = {0x10, 0x23, 0x60, 0x5C, 0x76, 0xEA, 0x11, 0xD5,
                                       0xB8, 0x2A, 0x00, 0x30, 0x65, 0x42, 0x34, 0x56};
constexpr CFUUIDBytes kWriteQuadletCommand = {0x5C, 0x94, 0x23, 0xCE, 0xF6, 0x4A, 0x11, 0xD4,
                                              0xAB, 0x7B, 0x00, 0x50, 0xE4, 0xD9, 0x3B, 0x03};
constexpr CFUUIDBytes kCompareSwapCommand = {0x61, 0x00, 0xFE, 0xC9, 0x69, 0x46, 0x11, 0xD6,
                                             0x8A, 0x49, 0x00, 0x03, 0x93, 0x3F, 0x84, 0xF0};

// The COM-style object behind both interfaces. Clients never hold a DeviceObject pointer: they
// hold the address of one of its two Map members, and objectOf turns either one back into the
// object. Deleting the object drops only its own hold on the core, which commands and pseudo
// address spaces are also handed as a shared pointer.
struct DeviceObject {
    // The table pointer must stay the first field, because a client dereferences the interface
    // pointer once and expects to find the function table there. The back pointer after it lets
    // one set of functions serve both interfaces.
    struct Map {
        const void* table;
        DeviceObject* object;
    };
    Map plugIn;
    Map device;
    // Starts at 1 for the reference that makeDevice hands to its caller, so creation needs no
    // addRef.
    std::atomic<UInt32> refCount{1};
    std::shared_ptr<DeviceCore> core;
};

// Works for plugIn and device alike because both are Maps with the same layout. The argument must
// be an interface pointer given out by this object, and the object must still exist.
DeviceObject* objectOf(void* self) { return static_cast<DeviceObject::Map*>(self)->object; }
DeviceCore& coreRef(IOFireWireLibDeviceRef self) { return *objectOf(self)->core; }

// Who has each remote node open: (network, entry) -> count.
std::mutex g_openMutex;
// Guarded by g_openMutex. Only opens that are not shared are counted. The scope half of the key
// keeps equal entry numbers on different networks apart, and an entry is erased when its last open
// closes.
std::map<std::pair<UInt64, fwsim::EntryId>, UInt32> g_opens;

// Shared by all devices, so two bus-reset notifications do not get the same ID even across
// devices. Starting above zero keeps the first IDs from looking like null pointers.
std::atomic<std::uintptr_t> g_nextCommandID{0x100};

void close(IOFireWireLibDeviceRef self);

// Runs once, from the release that takes the count to zero. The order matters: the node is closed
// while core.self still leads back to the object, then the dispatcher is taken down, then the
// reset observer is removed, and the object goes last.
void destroy(DeviceObject* object) {
    DeviceCore& core = *object->core;
    // A client may drop its last reference without closing. Without this step the count in g_opens
    // would stay up and later exclusive opens of the same node would be refused.
    if (core.open) close(core.self);
    {
        // onBusReset and postToDispatcher take the same mutex before they touch the dispatcher.
        // They therefore see either a live source or the cleared state, and cannot post to a
        // source that has just been released.
        std::lock_guard lock(core.mutex);
        core.alive = false;
        if (core.dispatcherLoop) CFRunLoopRemoveSource(core.dispatcherLoop, core.dispatcher, kCFRunLoopDefaultMode);
        CFRunLoopSourceInvalidate(core.dispatcher);
        CFRelease(core.dispatcher);
        // The core can outlive this object, so the pointer is cleared: postToDispatcher tests it
        // and drops work that arrives later.
        core.dispatcher = nullptr;
        core.dispatcherLoop = nullptr;
    }
    // Called after the mutex is released, because the observer itself locks core.mutex. Holding it
    // here could deadlock if unwatching waits for an observer that is running.
    core.bus->unwatchResets(core.resetObserver);
    // Reset notifications already queued hold only a weak reference to the core. They test self
    // before calling the client, so clearing it stops them from passing a pointer to the deleted
    // object.
    core.self = nullptr;
    delete object;
}

// --- IUnknown and IOCFPlugInInterface.

ULONG addRef(void* self) { return ++objectOf(self)->refCount; }

// The new count is kept in a local because destroy deletes the object that holds it. After a
// return of 0, neither interface pointer may be used again.
ULONG release(void* self) {
    DeviceObject* object = objectOf(self);
    const UInt32 left = --object->refCount;
    if (left == 0) destroy(object);
    return left;
}

// Hands out the plug-in or the device half of the same object and adds one reference, which the
// caller must release through either half. An unknown id stores null in *ppv and leaves the count
// alone.
HRESULT queryInterface(void* self, REFIID iid, LPVOID* ppv) {
    DeviceObject* object = objectOf(self);
    if (ppv == nullptr) return E_NOINTERFACE;
    // IUnknown answers with the plug-in half from whichever interface it is asked, so clients can
    // compare IUnknown pointers to tell whether two interfaces belong to one object.
    if (iid == kIOKitIUnknownUUIDBytes || iid == kIOCFPlugInInterfaceUUIDBytes) *ppv = &object->plugIn;
    else if (iid == kNodeDeviceInterface || iid == kControllerDeviceInterface || iid == kNodeDeviceInterfaceV5)
        *ppv = &object->device;
    else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ++object->refCount;
    return S_OK;
}

// The three plug-in life-cycle calls accept whatever they are given and change no state. The score
// argument of probe is left as the caller set it.
IOReturn probe(void*, CFDictionaryRef, io_service_t, SInt32*) { return kIOReturnSuccess; }
IOReturn start(void*, CFDictionaryRef, io_service_t) { return kIOReturnSuccess; }
IOReturn stop(void*) { return kIOReturnSuccess; }

// --- Device interface.

Boolean interfaceIsInited(IOFireWireLibDeviceRef) { return TRUE; }
// Returns the service handle as stored, without adding a reference for the caller.
io_object_t getDevice(IOFireWireLibDeviceRef self) { return coreRef(self).service; }

// Opening a device that is already open succeeds without counting again, so one close undoes any
// number of opens on the same object. Transactions and busReset need this state; the bus getters
// do not.
IOReturn open(IOFireWireLibDeviceRef self) {
    DeviceCore& core = coreRef(self);
    if (core.open) return kIOReturnSuccess;
    // Whether another bus client holds the node is asked of the bus itself, not of a look kept since a reset.
    BusView view;
    if (const IOReturn status = core.bus->view(core.nodeGuid, view, true); status != kIOReturnSuccess) return status;
    // A shared open, which createFireWireDevicePlugIn selects for the local node, neither tests
    // nor raises the count. Several objects can therefore have that node open at once.
    if (!core.sharedOpen) {
        std::lock_guard lock(g_openMutex);
        UInt32& opens = g_opens[{core.bus->openScope(), core.entry}];
        // Two separate conflicts give the same answer: another object in this process has the node
        // open, or the bus reports a holder elsewhere. The test and the increment share one lock,
        // so two threads opening through different objects cannot both pass.
        if (opens > 0 || view.heldByOtherClient) return kIOReturnExclusiveAccess;
        ++opens;
    }
    core.open = true;
    return kIOReturnSuccess;
}

// Does nothing when the device is not open, which lets destroy and clients call it freely. It must
// mirror open: a shared open was never counted, so it returns before touching g_opens.
void close(IOFireWireLibDeviceRef self) {
    DeviceCore& core = coreRef(self);
    if (!core.open) return;
    core.open = false;
    if (core.sharedOpen) return;
    std::lock_guard lock(g_openMutex);
    auto it = g_opens.find({core.bus->openScope(), core.entry});
    // The decrement happens only if the entry was found, so the unsigned count cannot wrap below
    // zero. A count going from 1 to 0 removes the entry.
    if (it != g_opens.end() && --it->second == 0) g_opens.erase(it);
}

Boolean notificationIsOn(IOFireWireLibDeviceRef self) {
    DeviceCore& core = coreRef(self);
    std::lock_guard lock(core.mutex);
    return core.notificationOn;
}

// Only sets the flag that onBusReset tests. No run loop or handler has to be in place first, and
// resets that happened earlier are not replayed.
Boolean turnOnNotification(IOFireWireLibDeviceRef self) {
    DeviceCore& core = coreRef(self);
    std::lock_guard lock(core.mutex);
    core.notificationOn = true;
    return TRUE;
}

void turnOffNotification(IOFireWireLibDeviceRef self) {
    DeviceCore& core = coreRef(self);
    std::lock_guard lock(core.mutex);
    core.notificationOn = false;
}

// The dispatcher sits on one run loop at a time: naming a second loop moves it there, and naming
// the current one changes nothing. It is added in the default mode, so callbacks are delivered
// only while the loop runs in that mode.
IOReturn addCallbackDispatcherToRunLoop(IOFireWireLibDeviceRef self, CFRunLoopRef runLoop) {
    DeviceCore& core = coreRef(self);
    if (runLoop == nullptr) return kIOReturnBadArgument;
    std::lock_guard lock(core.mutex);
    if (core.dispatcherLoop == runLoop) return kIOReturnSuccess;
    if (core.dispatcherLoop) CFRunLoopRemoveSource(core.dispatcherLoop, core.dispatcher, kCFRunLoopDefaultMode);
    CFRunLoopAddSource(runLoop, core.dispatcher, kCFRunLoopDefaultMode);
    core.dispatcherLoop = runLoop;
    return kIOReturnSuccess;
}

// Detaches the source but keeps it valid, so it can be added to a run loop again later. Calling
// this with no loop attached does nothing.
void removeCallbackDispatcherFromRunLoop(IOFireWireLibDeviceRef self) {
    DeviceCore& core = coreRef(self);
    std::lock_guard lock(core.mutex);
    if (core.dispatcherLoop) CFRunLoopRemoveSource(core.dispatcherLoop, core.dispatcher, kCFRunLoopDefaultMode);
    core.dispatcherLoop = nullptr;
}

// Returns the previous handler so that a client can restore it. Null switches this notification
// off, since onBusReset skips null handlers. A notification already posted keeps the handler it
// was posted with.
IOFireWireBusResetHandler setBusResetHandler(IOFireWireLibDeviceRef self, IOFireWireBusResetHandler handler) {
    DeviceCore& core = coreRef(self);
    std::lock_guard lock(core.mutex);
    return std::exchange(core.resetHandler, handler);
}

IOFireWireBusResetDoneHandler setBusResetDoneHandler(IOFireWireLibDeviceRef self,
                                                     IOFireWireBusResetDoneHandler handler) {
    DeviceCore& core = coreRef(self);
    std::lock_guard lock(core.mutex);
    return std::exchange(core.resetDoneHandler, handler);
}

// Needs no action, because onBusReset does not wait for a client to acknowledge the IDs it hands
// out.
void clientCommandIsComplete(IOFireWireLibDeviceRef, FWClientCommandID, IOReturn) {}

void setRefCon(IOFireWireLibDeviceRef self, const void* refCon) {
    DeviceCore& core = coreRef(self);
    std::lock_guard lock(core.mutex);
    core.refCon = refCon;
}

const void* getRefCon(IOFireWireLibDeviceRef self) {
    DeviceCore& core = coreRef(self);
    std::lock_guard lock(core.mutex);
    return core.refCon;
}

// One synchronous transaction.
IOReturn transact(IOFireWireLibDeviceRef self, io_object_t device, const FWAddress* addr, fwsim::Request request,
                  Boolean failOnReset, UInt32 generation, fwsim::Response& response) {
    // The synchronous calls build a request with zeros for its address, and the offset, reset flag
    // and generation are filled in below. The destination travels separately, so the node ID and
    // GUID are not part of the request.
    DeviceCore& core = coreRef(self);
    if (addr == nullptr) return kIOReturnBadArgument;
    // The open state is tested before the destination is resolved, so a closed device answers
    // not-open even when the device argument could not be resolved.
    if (!core.open) return kIOReturnNotOpen;
    Destination to;
    if (const IOReturn addressed = destinationOf(core, device, *addr, to); addressed != kIOReturnSuccess)
        return addressed;
    request.offset = offsetOf(*addr);
    request.failOnReset = failOnReset != 0;
    request.generation = generation;
    const IOReturn status = core.bus->execute(to, std::move(request), response);
    // There are two layers of result: whether the bus could carry out the request, and how the
    // request ended. The response status counts only when the first layer succeeded.
    return status != kIOReturnSuccess ? status : response.status;
}

IOReturn readQuadlet(IOFireWireLibDeviceRef self, io_object_t device, const FWAddress* addr, UInt32* val,
                     Boolean failOnReset, UInt32 generation) {
    // Output pointers are checked before anything is sent, so a bad argument causes no bus
    // traffic. On failure *val keeps its old value.
    if (val == nullptr) return kIOReturnBadArgument;
    fwsim::Response response;
    const IOReturn status = transact(self, device, addr, fwsim::Request::readQuadlet(0, 0), failOnReset, generation,
                                     response);
    if (status == kIOReturnSuccess) *val = response.quadlet;
    return status;
}

IOReturn read(IOFireWireLibDeviceRef self, io_object_t device, const FWAddress* addr, void* buf, UInt32* size,
              Boolean failOnReset, UInt32 generation) {
    // size is both input and output: the number of bytes wanted, then the number received. A null
    // buffer is accepted only for a zero length. On failure neither the buffer nor the size is
    // changed.
    if (size == nullptr || (buf == nullptr && *size != 0)) return kIOReturnBadArgument;
    fwsim::Response response;
    const IOReturn status = transact(self, device, addr, fwsim::Request::readBlock(0, 0, *size), failOnReset,
                                     generation, response);
    if (status == kIOReturnSuccess) {
        std::memcpy(buf, response.data.data(), response.data.size());
        *size = static_cast<UInt32>(response.data.size());
    }
    return status;
}

IOReturn writeQuadlet(IOFireWireLibDeviceRef self, io_object_t device, const FWAddress* addr, UInt32 val,
                      Boolean failOnReset, UInt32 generation) {
    fwsim::Response response;
    return transact(self, device, addr, fwsim::Request::writeQuadlet(0, 0, val), failOnReset, generation, response);
}

IOReturn write(IOFireWireLibDeviceRef self, io_object_t device, const FWAddress* addr, const void* buf,
               UInt32* size, Boolean failOnReset, UInt32 generation) {
    // The same rule as in read: null data is allowed only with a zero length, where the byte range
    // below is empty. On success *size becomes the number of bytes transferred, and on failure it
    // stays as it was.
    if (size == nullptr || (buf == nullptr && *size != 0)) return kIOReturnBadArgument;
    const auto* bytes = static_cast<const UInt8*>(buf);
    fwsim::Response response;
    const IOReturn status = transact(self, device, addr, fwsim::Request::writeBlock(0, 0, {bytes, bytes + *size}),
                                     failOnReset, generation, response);
    if (status == kIOReturnSuccess) *size = response.transferred;
    return status;
}

IOReturn compareSwap64(IOFireWireLibDeviceRef self, io_object_t device, const FWAddress* addr, UInt32* expectedVal,
                       UInt32* newVal, UInt32* oldVal, IOByteCount size, Boolean failOnReset, UInt32 generation) {
    // size selects a 32-bit or a 64-bit lock. With 8, expectedVal, newVal and a non-null oldVal
    // must each point to two UInt32 values. oldVal is optional.
    if (expectedVal == nullptr || newVal == nullptr || (size != 4 && size != 8)) return kIOReturnBadArgument;
    UInt64 expected = 0, replacement = 0;
    if (size == 4) {
        expected = *expectedVal;
        replacement = *newVal;
    } else {
        // The two quadlets are taken as one UInt64 in memory order, and oldVal is written back the
        // same way. memcpy is used because a UInt32 pointer need not be aligned for a 64-bit load.
        std::memcpy(&expected, expectedVal, 8);
        std::memcpy(&replacement, newVal, 8);
    }
    const fwsim::Request request = size == 4 ? fwsim::Request::lock32(0, 0, static_cast<UInt32>(expected),
                                                                       static_cast<UInt32>(replacement))
                                             : fwsim::Request::lock64(0, 0, expected, replacement);
    fwsim::Response response;
    const IOReturn status = transact(self, device, addr, request, failOnReset, generation, response);
    if (status != kIOReturnSuccess) return status;
    // The old value is stored before the comparison below, so a caller that loses the swap still
    // learns what the node holds and can retry with it.
    if (oldVal) {
        if (size == 4) *oldVal = static_cast<UInt32>(response.old);
        else std::memcpy(oldVal, &response.old, 8);
    }
    // A swap that did not take place is still a completed transaction, so it is detected from the
    // old value. With expected 5 and a node holding 7, oldVal receives 7 and the result is
    // kIOReturnCannotLock.
    return response.old == expected ? kIOReturnSuccess : kIOReturnCannotLock;
}

IOReturn busReset(IOFireWireLibDeviceRef self) {
    DeviceCore& core = coreRef(self);
    if (!core.open) return kIOReturnNotOpen;
    return core.bus->reset();
}

// One look at the device's bus, for the getters below.
IOReturn view(IOFireWireLibDeviceRef self, BusView& out) {
    // Does not test core.open, so the getters work on a device that was never opened. The node
    // looked up is the one this object was made for.
    const DeviceCore& core = coreRef(self);
    return core.bus->view(core.nodeGuid, out);
}

IOReturn getBusGeneration(IOFireWireLibDeviceRef self, UInt32* generation) {
    if (generation == nullptr) return kIOReturnBadArgument;
    BusView bus;
    if (const IOReturn status = view(self, bus); status != kIOReturnSuccess) return status;
    *generation = bus.generation;
    return kIOReturnSuccess;
}

IOReturn getLocalNodeID(IOFireWireLibDeviceRef self, UInt16* localNodeID) {
    if (localNodeID == nullptr) return kIOReturnBadArgument;
    BusView bus;
    if (const IOReturn status = view(self, bus); status != kIOReturnSuccess) return status;
    *localNodeID = bus.localNodeId;
    return kIOReturnSuccess;
}

IOReturn getGenerationAndNodeID(IOFireWireLibDeviceRef self, UInt32* outGeneration, UInt16* outNodeID) {
    if (outGeneration == nullptr || outNodeID == nullptr) return kIOReturnBadArgument;
    // Both values come from a single view, so the node ID belongs to the generation returned with
    // it. Two separate calls could straddle a bus reset and give a pair that does not match.
    BusView bus;
    if (const IOReturn status = view(self, bus); status != kIOReturnSuccess) return status;
    // The bus can answer while this node has no ID on it. That is reported as a missing device,
    // and neither output is written.
    if (!bus.nodeId) return kIOReturnNoDevice;
    *outGeneration = bus.generation;
    *outNodeID = *bus.nodeId;
    return kIOReturnSuccess;
}

// The getters that name a generation answer the reset status when the bus has moved on.
IOReturn viewInGeneration(IOFireWireLibDeviceRef self, UInt32 generation, BusView& bus) {
    // A failed view is reported first, as there is then no generation to compare. Otherwise the
    // caller's number must equal the current one exactly, because node IDs and speeds can change
    // with a reset.
    if (const IOReturn status = view(self, bus); status != kIOReturnSuccess) return status;
    return generation == bus.generation ? kIOReturnSuccess : bus.resetStatus;
}

IOReturn getSpeedToNode(IOFireWireLibDeviceRef self, UInt32 generation, IOFWSpeed* speed) {
    if (speed == nullptr) return kIOReturnBadArgument;
    BusView bus;
    if (const IOReturn status = viewInGeneration(self, generation, bus); status != kIOReturnSuccess) return status;
    if (!bus.nodeId) return kIOReturnNoDevice;
    *speed = bus.speed;
    return kIOReturnSuccess;
}

IOReturn getIRMNodeID(IOFireWireLibDeviceRef self, UInt32 checkGeneration, UInt16* outIRMNodeID) {
    if (outIRMNodeID == nullptr) return kIOReturnBadArgument;
    BusView bus;
    if (const IOReturn status = viewInGeneration(self, checkGeneration, bus); status != kIOReturnSuccess)
        return status;
    // A bus may have no resource manager at the moment. That is kept apart from a stale
    // generation, which has already been answered above.
    if (!bus.resourceManagerId) return kIOReturnNoDevice;
    *outIRMNodeID = *bus.resourceManagerId;
    return kIOReturnSuccess;
}

IOReturn getBusCycleTime(IOFireWireLibDeviceRef self, UInt32* outBusTime, UInt32* outCycleTime) {
    if (outBusTime == nullptr || outCycleTime == nullptr) return kIOReturnBadArgument;
    if (!coreRef(self).bus->reachable()) return kIOReturnNoDevice;
    // IEEE 1394 cycle timer: 8000 cycles of 125 us per second, 3072 ticks of the 24.576 MHz clock per cycle.
    const std::uint64_t us = platform::Clock::nowUs();
    // The register packs 7 bits of seconds, 13 of cycle and 12 of offset. For us = 3,000,260:
    // seconds 3, cycle 260 / 125 = 2, offset 10 * 3072 / 125 = 245, giving 0x060020F5. The cycle
    // stays at or below 7999 and the offset at or below 3047, so no field spills into the next.
    // The seconds field wraps at 128, while outBusTime keeps the longer count.
    const std::uint64_t seconds = us / 1'000'000;
    const std::uint64_t cycle = (us % 1'000'000) / 125;
    const std::uint64_t offset = (us % 125) * 3072 / 125;
    *outBusTime = static_cast<UInt32>(seconds);
    *outCycleTime = static_cast<UInt32>(((seconds & 0x7F) << 25) | (cycle << 12) | offset);
    return kIOReturnSuccess;
}

IOReturn getResetTime(IOFireWireLibDeviceRef self, AbsoluteTime* outResetTime) {
    if (outResetTime == nullptr) return kIOReturnBadArgument;
    BusView bus;
    if (const IOReturn status = view(self, bus); status != kIOReturnSuccess) return status;
    // The time is given in nanoseconds, split into upper and lower 32 bits. A reset at 5,000,000
    // us is 5,000,000,000 ns, stored as 1 and 705,032,704.
    const std::uint64_t ns = bus.resetTimeUs * 1000;
    *outResetTime = AbsoluteTime{static_cast<UInt32>(ns >> 32), static_cast<UInt32>(ns)};
    return kIOReturnSuccess;
}

IOReturn getRemoteNodeID(IOFireWireLibDeviceRef self, UInt32 checkGeneration, UInt16* outRemoteNodeID) {
    if (outRemoteNodeID == nullptr) return kIOReturnBadArgument;
    BusView bus;
    if (const IOReturn status = viewInGeneration(self, checkGeneration, bus); status != kIOReturnSuccess)
        return status;
    if (!bus.nodeId) return kIOReturnNoDevice;
    *outRemoteNodeID = *bus.nodeId;
    return kIOReturnSuccess;
}

// Keeps a caller from receiving a command of another kind than the interface id it asked for.
// Block and quadlet ids are both accepted for reads and writes, and both lock widths share the
// compare-and-swap id through the default case.
bool commandIdFits(fwsim::TxKind kind, const CFUUIDBytes& iid) {
    switch (kind) {
        case fwsim::TxKind::ReadBlock: return iid == kReadCommand || iid == kReadQuadletCommand;
        case fwsim::TxKind::WriteBlock: return iid == kWriteCommand || iid == kWriteQuadletCommand;
        default: return iid == kCompareSwapCommand;
    }
}

// Only the id is checked here; the remaining arguments go to createCommand as given. The command
// receives the shared core rather than this object. A quadlet id also produces a block read, with
// its length taken from size.
IOFireWireLibCommandRef createRead(IOFireWireLibDeviceRef self, io_object_t device, const FWAddress* addr, void* buf,
                                   UInt32 size, IOFireWireLibCommandCallback callback, Boolean failOnReset,
                                   UInt32 generation, void* refCon, REFIID iid) {
    if (!commandIdFits(fwsim::TxKind::ReadBlock, iid)) return nullptr;
    return createCommand(objectOf(self)->core, fwsim::TxKind::ReadBlock, device, addr, buf, size, 0, 0, callback,
                         failOnReset, generation, refCon);
}

IOFireWireLibCommandRef createWrite(IOFireWireLibDeviceRef self, io_object_t device, const FWAddress* addr, void* buf,
                                    UInt32 size, IOFireWireLibCommandCallback callback, Boolean failOnReset,
                                    UInt32 generation, void* refCon, REFIID iid) {
    if (!commandIdFits(fwsim::TxKind::WriteBlock, iid)) return nullptr;
    return createCommand(objectOf(self)->core, fwsim::TxKind::WriteBlock, device, addr, buf, size, 0, 0, callback,
                         failOnReset, generation, refCon);
}

// Both compare-and-swap creators pass the operands by value and a null buffer. The size, 4 here
// and 8 in the 64-bit form, has to agree with the transaction kind.
IOFireWireLibCommandRef createCompareSwap(IOFireWireLibDeviceRef self, io_object_t device, const FWAddress* addr,
                                          UInt32 cmpVal, UInt32 newVal, IOFireWireLibCommandCallback callback,
                                          Boolean failOnReset, UInt32 generation, void* refCon, REFIID iid) {
    if (!commandIdFits(fwsim::TxKind::Lock32, iid)) return nullptr;
    return createCommand(objectOf(self)->core, fwsim::TxKind::Lock32, device, addr, nullptr, 4, cmpVal, newVal,
                         callback, failOnReset, generation, refCon);
}

IOFireWireLibCommandRef createCompareSwap64(IOFireWireLibDeviceRef self, io_object_t device, const FWAddress* addr,
                                            UInt64 cmpVal, UInt64 newVal, IOFireWireLibCommandCallback callback,
                                            Boolean failOnReset, UInt32 generation, void* refCon, REFIID iid) {
    if (!commandIdFits(fwsim::TxKind::Lock64, iid)) return nullptr;
    return createCommand(objectOf(self)->core, fwsim::TxKind::Lock64, device, addr, nullptr, 8, cmpVal, newVal,
                         callback, failOnReset, generation, refCon);
}

IOFireWireLibPseudoAddressSpaceRef createPseudoAddressSpace(IOFireWireLibDeviceRef self, UInt32 inLength,
                                                            void* inRefCon, UInt32, void* inBackingStore, UInt32,
                                                            REFIID iid) {
    // A zero length or a foreign interface id gives null and creates nothing. The two unnamed
    // UInt32 arguments have no effect.
    if (!(iid == kPseudoSpaceInterface) || inLength == 0) return nullptr;
    return createPseudoSpace(objectOf(self)->core, inLength, inRefCon, inBackingStore);
}

// The leading null fills the reserved slot that comes before the IUnknown functions in a CFPlugIn
// table. The 1 and 0 are the interface version and revision.
const IOCFPlugInInterface kPlugInTable = {
    nullptr, queryInterface, addRef, release, 1, 0, probe, start, stop,
};

// Clients call by position, so the entries must follow the field order of the structure exactly.
// The compiler does not catch every mix-up: open and busReset have the same signature, and
// swapping them would still build.
const IOFireWireDeviceInterface_t kDeviceTable = {
    nullptr,
    queryInterface,
    addRef,
    release,
    interfaceIsInited,
    getDevice,
    open,
    close,
    notificationIsOn,
    turnOnNotification,
    turnOffNotification,
    addCallbackDispatcherToRunLoop,
    removeCallbackDispatcherFromRunLoop,
    setBusResetHandler,
    setBusResetDoneHandler,
    clientCommandIsComplete,
    setRefCon,
    getRefCon,
    readQuadlet,
    read,
    writeQuadlet,
    write,
    compareSwap64,
    busReset,
    getBusGeneration,
    getLocalNodeID,
    getGenerationAndNodeID,
    getSpeedToNode,
    createRead,
    createWrite,
    createCompareSwap,
    createCompareSwap64,
    createPseudoAddressSpace,
    getIRMNodeID,
    getBusCycleTime,
    getResetTime,
    getRemoteNodeID,
};

// After a bus reset, the bus-reset and reset-done handlers run on the dispatcher while notification is on.
void onBusReset(const std::weak_ptr<DeviceCore>& weak) {
    // The observer holds only a weak reference, so being registered with the bus does not keep the
    // core alive.
    std::shared_ptr<DeviceCore> core = weak.lock();
    if (!core) return;
    std::lock_guard lock(core->mutex);
    // Notification is tested when the reset arrives, and resets seen while it is off are dropped
    // rather than queued.
    if (!core->alive || !core->notificationOn) return;
    const IOFireWireBusResetHandler started = core->resetHandler;
    const IOFireWireBusResetDoneHandler done = core->resetDoneHandler;
    // The order of the list sets the order of posting: bus-reset first, reset-done second.
    // Handlers are posted instead of called because core.mutex is held here, and a handler may
    // well call back into functions that lock it, such as getRefCon.
    for (auto handler : {started, done}) {
        if (handler == nullptr) continue;
        TarnRunLoopSourcePost(core->dispatcher, [weak, handler, id = newCommandID()] {
            std::shared_ptr<DeviceCore> c = weak.lock();
            // The device may have been destroyed between the posting and the run loop getting to
            // it, so its state is tested again before the client's handler is called.
            if (c && c->alive && c->self) handler(c->self, id);
        });
    }
}

}  // namespace

FWClientCommandID newCommandID() {
    // fetch_add returns the value before the increment, so the first ID is 0x100 and the next
    // 0x101, and threads asking at the same time get different ones. The value is only a label and
    // must not be dereferenced.
    return reinterpret_cast<FWClientCommandID>(g_nextCommandID.fetch_add(1));
}

namespace {

IOCFPlugInInterface** makeDevice(io_service_t service, fwsim::EntryId entry, std::shared_ptr<FireWireBus> bus,
                                 UInt64 nodeGuid, bool sharedOpen) {
    // The object is owned by its reference count from here on; the caller holds the first
    // reference and ends it through release. Both Maps must point back to the object before either
    // pointer is handed out.
    auto* object = new DeviceObject;
    object->plugIn = {&kPlugInTable, object};
    object->device = {&kDeviceTable, object};
    object->core = std::make_shared<DeviceCore>();
    DeviceCore& core = *object->core;
    core.bus = std::move(bus);
    core.nodeGuid = nodeGuid;
    core.entry = entry;
    core.service = service;
    core.sharedOpen = sharedOpen;
    // Handlers receive the device half as their self argument, so they can call device functions
    // on it directly. This pointer does not count as a reference.
    core.self = reinterpret_cast<IOFireWireLibDeviceRef>(&object->device);
    core.dispatcher = TarnRunLoopPostSourceCreate();
    std::weak_ptr<DeviceCore> weak = object->core;
    // Registered last, because a reset may be reported as soon as the observer is in place, and
    // onBusReset needs the dispatcher and self to be set. Capturing a shared pointer instead would
    // make the core, through its own bus, hold itself alive.
    core.resetObserver = core.bus->watchResets([weak] { onBusReset(weak); });
    return reinterpret_cast<IOCFPlugInInterface**>(&object->plugIn);
}

}  // namespace

IOCFPlugInInterface** createFireWireDevicePlugIn(io_service_t service, fwsim::EntryId entry,
                                                 const FireWireNode& node) {
    // The local node is opened shared, any other node exclusively; open and close act on this
    // flag.
    return makeDevice(service, entry, node.bus, node.guid, node.localNode);
}


IOReturn destinationOf(const DeviceCore& core, io_object_t device, const FWAddress& addr, Destination& to) {
    // Without a device the node ID in the address is used as given, so the caller must supply one
    // that is current. With a device the address's node ID is ignored and the GUID decides, which
    // still names the same node after a reset has renumbered the bus.
    if (device == IO_OBJECT_NULL) {
        to = Destination{false, 0, addr.nodeID};
        return kIOReturnSuccess;
    }
    // The device's own service is known; another one is asked for.
    UInt64 guid = core.nodeGuid;
    if (device != core.service) {
        // If the lookup fails, its status is passed on and the destination is left unchanged.
        if (const IOReturn status = core.bus->guidOf(device, guid); status != kIOReturnSuccess) return status;
    }
    to = Destination{true, guid, 0};
    return kIOReturnSuccess;
}

void postToDispatcher(DeviceCore& core, std::function<void()> work) {
    // The lock covers both the test and the post, so destroy cannot release the source between
    // them. Once the device is gone the work is discarded without being run, so callers must not
    // count on it for cleanup.
    std::lock_guard lock(core.mutex);
    if (core.dispatcher) TarnRunLoopSourcePost(core.dispatcher, std::move(work));
}

}  // namespace iokitsim
