// Pseudo address spaces in the computer's own address space. A remote write that lies wholly inside the space is
// copied into the backing store at once, then the write handler runs on the device interface's dispatcher with
// the packet, while notification is on. Remote reads are answered from the backing store. On the daemon's
// network the daemon keeps the store the nodes read and write; what they write comes back as an event and lands
// in the client's store before its handler runs, as here.
#include <algorithm>
#include <cstring>
#include <utility>

#include "FireWireDevice.h"
#include "IOKitInternal.h"

namespace iokitsim {

namespace {

struct SpaceState {
    std::mutex mutex;
    std::atomic<bool> alive{true};
    std::shared_ptr<DeviceCore> device;
    UInt32 length = 0;
    UInt8* store = nullptr;
    std::vector<UInt8> ownStore;
    void* refCon = nullptr;
    IOFireWirePseudoAddressSpaceWriteHandler writer = nullptr;
    bool notificationOn = false;
    SpaceMapping mapping;
    IOFireWireLibPseudoAddressSpaceRef self = nullptr;
};

// Bytes landed in the store: the write handler runs on the dispatcher with the packet, while notification is on.
// `address` is the destination as the handler gets it: the computer's node id above the 48-bit offset.
void announce(const std::shared_ptr<SpaceState>& s, std::vector<UInt8> packet, fwsim::NodeId source, UInt64 address) {
    std::weak_ptr<SpaceState> weak = s;
    postToDispatcher(*s->device, [weak, packet = std::move(packet), source, address]() mutable {
        std::shared_ptr<SpaceState> st = weak.lock();
        if (!st) return;
        IOFireWirePseudoAddressSpaceWriteHandler writer = nullptr;
        void* refCon = nullptr;
        {
            std::lock_guard lock(st->mutex);
            if (!st->alive || !st->notificationOn) return;
            writer = st->writer;
            refCon = st->refCon;
        }
        if (writer)
            writer(st->self, newCommandID(), static_cast<UInt32>(packet.size()), packet.data(), source,
                   static_cast<UInt32>(address >> 32), static_cast<UInt32>(address), refCon);
    });
}

struct SpaceObject {
    struct Map {
        const void* table;
        SpaceObject* object;
    } map;
    std::atomic<UInt32> refCount{1};
    std::shared_ptr<SpaceState> state;
};

SpaceObject* objectOf(void* self) { return static_cast<SpaceObject::Map*>(self)->object; }
SpaceState& stateOf(IOFireWireLibPseudoAddressSpaceRef self) { return *objectOf(self)->state; }

ULONG addRef(void* self) { return ++objectOf(self)->refCount; }

ULONG release(void* self) {
    SpaceObject* object = objectOf(self);
    const UInt32 left = --object->refCount;
    if (left == 0) {
        SpaceState& s = *object->state;
        s.alive = false;
        s.device->bus->unmapSpace(s.mapping);
        delete object;
    }
    return left;
}

HRESULT queryInterface(void* self, REFIID, LPVOID* ppv) {
    if (ppv == nullptr) return E_NOINTERFACE;
    *ppv = self;
    addRef(self);
    return S_OK;
}

IOFireWirePseudoAddressSpaceWriteHandler setWriteHandler(IOFireWireLibPseudoAddressSpaceRef self,
                                                         IOFireWirePseudoAddressSpaceWriteHandler writer) {
    SpaceState& s = stateOf(self);
    std::lock_guard lock(s.mutex);
    return std::exchange(s.writer, writer);
}

Boolean notificationIsOn(IOFireWireLibPseudoAddressSpaceRef self) {
    SpaceState& s = stateOf(self);
    std::lock_guard lock(s.mutex);
    return s.notificationOn;
}

Boolean turnOnNotification(IOFireWireLibPseudoAddressSpaceRef self) {
    SpaceState& s = stateOf(self);
    std::lock_guard lock(s.mutex);
    s.notificationOn = true;
    return TRUE;
}

void turnOffNotification(IOFireWireLibPseudoAddressSpaceRef self) {
    SpaceState& s = stateOf(self);
    std::lock_guard lock(s.mutex);
    s.notificationOn = false;
}

void clientCommandIsComplete(IOFireWireLibPseudoAddressSpaceRef, FWClientCommandID, IOReturn) {}

void getFWAddress(IOFireWireLibPseudoAddressSpaceRef self, FWAddress* out) {
    SpaceState& s = stateOf(self);
    if (out == nullptr) return;
    BusView view;
    out->nodeID = s.device->bus->view(0, view) == kIOReturnSuccess ? view.localNodeId : 0;
    out->addressHi = static_cast<UInt16>(s.mapping.offset >> 32);
    out->addressLo = static_cast<UInt32>(s.mapping.offset);
}

void* getBuffer(IOFireWireLibPseudoAddressSpaceRef self) { return stateOf(self).store; }
UInt32 getBufferSize(IOFireWireLibPseudoAddressSpaceRef self) { return stateOf(self).length; }
void* getRefCon(IOFireWireLibPseudoAddressSpaceRef self) { return stateOf(self).refCon; }

const IOFireWirePseudoAddressSpaceInterface_t kSpaceTable = {
    nullptr,           queryInterface,          addRef,       release,   setWriteHandler, notificationIsOn,
    turnOnNotification, turnOffNotification,    clientCommandIsComplete, getFWAddress, getBuffer, getBufferSize,
    getRefCon,
};

}  // namespace

IOFireWireLibPseudoAddressSpaceRef createPseudoSpace(const std::shared_ptr<DeviceCore>& core, UInt32 length,
                                                     void* refCon, void* backingStore) {
    auto* object = new SpaceObject;
    object->map = {&kSpaceTable, object};
    object->state = std::make_shared<SpaceState>();
    SpaceState& s = *object->state;
    s.device = core;
    s.length = length;
    s.refCon = refCon;
    if (backingStore) {
        s.store = static_cast<UInt8*>(backingStore);
    } else {
        s.ownStore.assign(length, 0);
        s.store = s.ownStore.data();
    }
    s.self = reinterpret_cast<IOFireWireLibPseudoAddressSpaceRef>(&object->map);
    std::weak_ptr<SpaceState> weak = object->state;
    const auto landed = [weak](fwsim::NodeId source, UInt32 at, UInt32 size, UInt16 localNodeId) {
        std::shared_ptr<SpaceState> st = weak.lock();
        if (!st || !st->alive || UInt64{at} + size > st->length) return;
        std::vector<UInt8> packet(st->store + at, st->store + at + size);
        announce(st, std::move(packet), source, (UInt64{localNodeId} << 48) | (st->mapping.offset + at));
    };
    if (core->bus->mapSpace(length, s.store, landed, s.mapping) != kIOReturnSuccess) {
        delete object;
        return nullptr;
    }
    return s.self;
}

}  // namespace iokitsim
