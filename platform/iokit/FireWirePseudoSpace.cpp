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
#include "RemoteLink.h"
#include "fwsim/daemon/Messages.h"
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
    // On the daemon's network: its number for the space, and the link's listener for what lands in it.
    UInt32 remoteSpace = 0;
    std::size_t listener = 0;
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

// What the simulated computer node calls after bytes landed in the store.
class Sink : public fwsim::PseudoSpaceSink {
public:
    explicit Sink(std::weak_ptr<SpaceState> state) : m_state(std::move(state)) {}
    void written(fwsim::NodeId source, UInt64 address, UInt32 length) override {
        std::shared_ptr<SpaceState> s = m_state.lock();
        if (!s || !s->alive) return;
        const UInt64 at = address - s->offset;
        std::vector<UInt8> packet(s->store + at, s->store + at + length);
        fwsim::Controller* controller = controllerOf(*s->device);
        if (controller) address |= UInt64{controller->computerNode().nodeId()} << 48;
        announce(s, std::move(packet), source, address);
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
        if (s.device->remote) {
            if (RemoteLink* link = RemoteLink::instance()) {
                link->removeListener(s.listener);
                link->call([&](fwsim::daemon::SimClient& client) { client.unmapPseudoSpace(s.remoteSpace); });
            }
        } else if (fwsim::Controller* controller = controllerOf(*s.device)) {
            controller->computer().unmapPseudoSpace(s.offset);
        }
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
    out->nodeID = viewBus(*s.device, 0, view) == kIOReturnSuccess ? view.localNodeId : 0;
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

namespace {

// Maps the space in the daemon's network and lets what nodes write into it land in the store; false when the
// daemon refused it or cannot be asked.
bool mapRemote(const std::shared_ptr<SpaceState>& state) {
    RemoteLink* link = RemoteLink::instance();
    if (link == nullptr) return false;
    SpaceState& s = *state;
    fwsim::wire::PseudoSpaceMappedReply mapped;
    const IOReturn status = link->call([&](fwsim::daemon::SimClient& client) {
        mapped = client.mapPseudoSpace(s.length, static_cast<UInt32>(s.device->controllerIndex));
    });
    if (status != kIOReturnSuccess || mapped.status != kIOReturnSuccess) return false;
    s.remoteSpace = mapped.space;
    s.offset = mapped.offset;
    const UInt64 node = UInt64{mapped.nodeId} << 48;
    std::weak_ptr<SpaceState> weak = state;
    s.listener = link->addSpaceWriteListener(mapped.space, [weak, node](const fwsim::wire::PseudoSpaceWriteEvent& write) {
        std::shared_ptr<SpaceState> st = weak.lock();
        if (!st || !st->alive || UInt64{write.at} + write.bytes.size() > st->length) return;
        std::copy(write.bytes.begin(), write.bytes.end(), st->store + write.at);
        announce(st, write.bytes, write.source, node | (st->offset + write.at));
    });
    return true;
}

}  // namespace

IOFireWireLibPseudoAddressSpaceRef createPseudoSpace(const std::shared_ptr<DeviceCore>& core, UInt32 length,
                                                     void* refCon, void* backingStore) {
    fwsim::Controller* controller = controllerOf(*core);
    if (controller == nullptr && !core->remote) return nullptr;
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
    if (core->remote) {
        if (!mapRemote(object->state)) {
            delete object;
            return nullptr;
        }
    } else {
        s.offset = controller->computer().mapPseudoSpace(length, s.store, std::make_shared<Sink>(object->state));
    }
    return s.self;
}

}  // namespace iokitsim
