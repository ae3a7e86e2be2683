// Pseudo address spaces in the computer's own address space. A remote write that lies wholly inside the space is
// copied into the backing store at once, then the write handler runs on the device interface's dispatcher with
// the packet, while notification is on. Remote reads are answered from the backing store.
#include <cstring>
#include <utility>

#include "FireWireDevice.h"
#include "IOKitInternal.h"
#include "fwsim/network/ComputerModel.h"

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
    UInt64 offset = 0;
    IOFireWireLibPseudoAddressSpaceRef self = nullptr;
};

struct SpaceObject {
    struct Map {
        const void* table;
        SpaceObject* object;
    } map;
    std::atomic<UInt32> refCount{1};
    std::shared_ptr<SpaceState> state;
};

// What the simulated computer node calls after bytes landed in the store.
class Sink : public fwsim::PseudoSpaceSink {
public:
    explicit Sink(std::weak_ptr<SpaceState> state) : m_state(std::move(state)) {}
    void written(fwsim::NodeId source, UInt64 address, UInt32 length) override {
        std::shared_ptr<SpaceState> s = m_state.lock();
        if (!s || !s->alive) return;
        const UInt64 at = address - s->offset;
        std::vector<UInt8> packet(s->store + at, s->store + at + length);
        // The destination as the handler gets it: the computer's node id above the 48-bit offset.
        fwsim::Controller* controller = controllerOf(*s->device);
        if (controller) address |= UInt64{controller->computerNode().nodeId()} << 48;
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

private:
    std::weak_ptr<SpaceState> m_state;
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
        if (fwsim::Controller* controller = controllerOf(*s.device)) controller->computer().unmapPseudoSpace(s.offset);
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
    fwsim::Controller* controller = controllerOf(*s.device);
    out->nodeID = controller ? controller->computerNode().nodeId() : 0;
    out->addressHi = static_cast<UInt16>(s.offset >> 32);
    out->addressLo = static_cast<UInt32>(s.offset);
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
    fwsim::Controller* controller = controllerOf(*core);
    if (controller == nullptr) return nullptr;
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
    s.offset = controller->computer().mapPseudoSpace(length, s.store, std::make_shared<Sink>(object->state));
    return s.self;
}

}  // namespace iokitsim
