// The node list of a bus: rebuilt from the registry after every reset and committed only when it agrees with the
// topology that the controller's self-ID packets describe.
#include <algorithm>
#include <cstring>
#include <new>

#include "BusByteOrder.h"
#include "C1394BusVars.h"
#include "DriverServices.h"
#include "FireWireStatus.h"
#include "IEEE1394DeviceObject.h"
#include "RegistryProperty.h"

namespace tarnasync {

namespace {

// The bus needs this long after a reset before its nodes answer reliably (their ROMs and link layers settle).
constexpr UInt64 kResetSettleMs = 600;

// Gives back the references GetIOObjectList handed out.
class ListedObjects {
public:
    ListedObjects() = default;
    ~ListedObjects() {
        for (io_object_t object : objects) IOObjectRelease(object);
    }
    // A copy would release the same references a second time.
    ListedObjects(const ListedObjects&) = delete;
    ListedObjects& operator=(const ListedObjects&) = delete;
    std::vector<io_object_t> objects;
};

}  // namespace

// Builds the list for the current generation, checks it against the topology and commits the
// results only at the end. Most disagreements come back as kBusResetStatus, and after any failure
// the handles are offline and no local or IRM device is set.
IOReturn C1394BusVars::UpdateDeviceOIDList() {
    // Cleared first, so that no early failure leaves a pointer or a topology from the previous
    // generation.
    m_localDevice = nullptr;
    m_irmDevice = nullptr;
    m_topology.generation = TopologyMap::kUnknownGeneration;
    m_topology.nodeCount = 0;

    UInt32 generation = 0;
    IOReturn result = (*m_local.device)->GetBusGeneration(m_local.device, &generation);
    // Without a known generation nothing read from the bus could be matched to it, so a reset is
    // requested and the caller gets the reset status.
    if (result == kIOReturnSuccess && generation == TopologyMap::kUnknownGeneration) {
        (*m_local.device)->BusReset(m_local.device);
        result = kBusResetStatus;
    }
    ListedObjects listed;
    if (result == kIOReturnSuccess) {
        listed.objects.resize(kMaxListedObjects);
        UInt32 count = 0;
        result = IEEE1394DeviceObject::GetIOObjectList(m_controller, kMaxListedObjects, listed.objects.data(), &count);
        // Cut down to the entries really filled in, because the destructor releases every element;
        // after a failure there are none.
        listed.objects.resize(result == kIOReturnSuccess ? std::min(count, kMaxListedObjects) : 0);
    }
    if (result == kIOReturnSuccess) result = UpdateHandles(generation, listed.objects);
    // UpdateHandles sets the local device only when the controller's own node is listed and has a
    // GUID.
    if (result == kIOReturnSuccess && m_localDevice == nullptr) result = kBusResetStatus;

    TopologyMap map{};
    if (result == kIOReturnSuccess) result = ReadTopologyMap(map);
    if (result == kIOReturnSuccess) {
        // ReadTopologyMap asks for the generation again, so a reset since the first read shows up
        // as a difference. Equal counts plus a handle for every number rule out both missing and
        // surplus nodes: for three nodes, exactly 0, 1 and 2 must be online.
        bool agrees = map.generation == generation && OnlineCount() == map.nodeCount;
        for (UInt16 n = 0; agrees && n < map.nodeCount; ++n) agrees = FindByNodeID(n) != nullptr;
        if (!agrees) result = kBusResetStatus;
    }
    IEEE1394DeviceObject* irm = nullptr;
    if (result == kIOReturnSuccess) {
        UInt16 irmNodeID = 0;
        result = (*m_local.device)->GetIRMNodeID(m_local.device, generation, &irmNodeID);
        if (result == kIOReturnSuccess) {
            // 0xFFFF is taken as node 0, where the mask alone would make it 63. Any other value
            // loses its bus part, so 0xFFC2 becomes 2.
            const UInt16 number = irmNodeID == 0xFFFF ? 0 : static_cast<UInt16>(irmNodeID & 0x3F);
            irm = FindByNodeID(number);
            if (irm == nullptr) result = kBusResetStatus;
        }
    }
    // Even a list that agrees is refused while the bus is still settling.
    if (result == kIOReturnSuccess && JustAfterBusReset()) result = kBusResetStatus;
    if (result != kIOReturnSuccess) {
        m_localDevice = nullptr;
        SetAllOffline();
        return result;
    }
    // Reached only when every check has passed, so topology, IRM and generation always belong
    // together.
    m_topology = map;
    m_irmDevice = irm;
    m_generation = generation;
    return kIOReturnSuccess;
}

// Matches the listed registry objects to existing handles, creates the ones that are missing and
// removes handles nobody needs. A node with a GUID keeps its handle even when its registry object
// is a new one; a node without a GUID is known only by its object.
IOReturn C1394BusVars::UpdateHandles(UInt32 generation, const std::vector<io_object_t>& objects) {
    const auto isListed = [&objects](io_object_t object) {
        return std::find(objects.begin(), objects.end(), object) != objects.end();
    };
    // Done before the matching below, so that a handle without a GUID whose object has vanished
    // can be reused for a new object in the same pass.
    for (IEEE1394DeviceObject* d = m_devices; d != nullptr; d = d->Next())
        if (!d->HasGUID() && !isListed(d->IOObject())) d->SetOffline(generation);

    for (io_object_t object : objects) {
        const UInt64 guid = IEEE1394DeviceObject::GetIOObjectGUID(object);
        IEEE1394DeviceObject* device = nullptr;
        if (guid == IEEE1394DeviceObject::kNoGUID) {
            device = FindByIOObject(object);
            if (device != nullptr) {
                device->UpdateNodeID(generation);
                continue;
            }
            // Takes the first offline handle without a GUID before a new one is created.
            for (IEEE1394DeviceObject* d = m_devices; d != nullptr && device == nullptr; d = d->Next())
                if (!d->HasGUID() && !d->IsOnline()) device = d;
            if (device != nullptr) {
                device->UpdateIOObject(object, generation);
            } else {
                CreateDeviceObject(object, generation, &device);
            }
            continue;
        }
        device = FindByGUID(guid);
        if (device == nullptr) {
            // A node that gets no handle is passed over here; the comparison with the topology map
            // in UpdateDeviceOIDList then fails on it.
            if (CreateDeviceObject(object, generation, &device) != kIOReturnSuccess) continue;
        } else if (device->IOObject() != object) {
            // A failed rebind ends the update before the clean-up below, and the caller then sets
            // every handle offline.
            const IOReturn rebound = device->UpdateIOObject(object, generation);
            if (rebound != kIOReturnSuccess) return rebound;
        } else {
            device->UpdateNodeID(generation);
        }
        if (object == m_local.node) m_localDevice = device;
    }

    // Nodes that are gone: handles still held stay, offline; the others go.
    IEEE1394DeviceObject* previous = nullptr;
    for (IEEE1394DeviceObject* device = m_devices; device != nullptr;) {
        IEEE1394DeviceObject* next = device->Next();
        // Both conditions are needed: a listed node stays even with no references, and a
        // referenced handle stays even when its node is gone.
        if (!isListed(device->IOObject()) && device->ReferenceCount() == 0) {
            if (previous == nullptr) {
                m_devices = next;
            } else {
                previous->SetNext(next);
            }
            delete device;
        } else {
            if (!isListed(device->IOObject())) device->SetOffline(generation);
            // Moves on only past handles that stay, so it is always the right one to relink after
            // a deletion.
            previous = device;
        }
        device = next;
    }
    return kIOReturnSuccess;
}

IOReturn C1394BusVars::CreateDeviceObject(io_object_t object, UInt32 generation, IEEE1394DeviceObject** created) {
    IEEE1394DeviceObject* device = nullptr;
    try {
        // Exceptions from the constructor are turned into status codes here, and the list and the
        // output are left unchanged.
        device = new IEEE1394DeviceObject(object, generation);
    } catch (const SInt32 code) {
        return code;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    } catch (...) {
        return kIOReturnNoMemory;
    }
    if (m_devices == nullptr) {
        m_devices = device;
    } else {
        // Appended at the end, so existing handles keep their order in the list.
        IEEE1394DeviceObject* tail = m_devices;
        while (tail->Next() != nullptr) tail = tail->Next();
        tail->SetNext(device);
    }
    *created = device;
    return kIOReturnSuccess;
}

IOReturn C1394BusVars::ReadTopologyMap(TopologyMap& map) {
    map.generation = TopologyMap::kUnknownGeneration;
    map.nodeCount = 0;
    UInt32 generation = 0;
    const IOReturn read = (*m_local.device)->GetBusGeneration(m_local.device, &generation);
    if (read != kIOReturnSuccess) return read;
    const std::optional<std::vector<UInt8>> bytes = DataProperty(m_controller, CFSTR("FireWire Self IDs"));
    // Self-ID data comes in whole quadlets: 12 bytes make three, while 10 bytes are refused.
    if (!bytes || bytes->size() % 4 != 0) return kIOReturnInternalError;
    std::vector<UInt32> quadlets(bytes->size() / 4);
    // Copied into a UInt32 vector instead of being read in place, which keeps every quadlet
    // properly aligned.
    if (!quadlets.empty()) std::memcpy(quadlets.data(), bytes->data(), bytes->size());
    for (UInt32& quadlet : quadlets) quadlet = BusToHost32(quadlet);
    map.generation = generation;
    const IOReturn built = BuildTopologyMap(quadlets.data(), quadlets.size(), map);
    // An unknown generation marks the map as unusable even if a caller overlooks the status.
    if (built != kIOReturnSuccess) map.generation = TopologyMap::kUnknownGeneration;
    return built;
}

bool C1394BusVars::JustAfterBusReset() {
    AbsoluteTime resetTime{};
    // When the time of the reset cannot be read, the bus is treated as just reset, so the list is
    // not accepted.
    if ((*m_local.device)->GetResetTime(m_local.device, &resetTime) != kIOReturnSuccess) return true;
    const Nanoseconds resetNs = AbsoluteToNanoseconds(resetTime);
    const UInt64 reset = (UInt64{resetNs.hi} << 32) | resetNs.lo;
    const UInt64 now = mach_absolute_time();
    const UInt64 elapsedMs = (now - reset) / 1'000'000;
    // A reset time after now (an unsigned difference beyond 32 bits) does not count as recent.
    return elapsedMs <= 0xFFFF'FFFFull && elapsedMs < kResetSettleMs;
}

// The handles stay in the list, so pointers held by clients remain valid; the next successful
// update brings the nodes that are present back online.
void C1394BusVars::SetAllOffline() {
    for (IEEE1394DeviceObject* d = m_devices; d != nullptr; d = d->Next())
        d->SetOffline(IEEE1394DeviceObject::kUnknownGeneration);
}

// Deletes every handle whatever its reference count, so no handle may be used afterwards. The next
// pointer is read before its owner is deleted.
void C1394BusVars::DeleteAllDevices() {
    while (IEEE1394DeviceObject* device = m_devices) {
        m_devices = device->Next();
        delete device;
    }
    m_localDevice = nullptr;
    m_irmDevice = nullptr;
}

IEEE1394DeviceObject* C1394BusVars::FindByIOObject(io_object_t object) const {
    if (object == IO_OBJECT_NULL) return nullptr;
    for (IEEE1394DeviceObject* d = m_devices; d != nullptr; d = d->Next())
        if (d->IOObject() == object) return d;
    return nullptr;
}

IEEE1394DeviceObject* C1394BusVars::FindByGUID(UInt64 guid) const {
    // This value stands for having no GUID and may be shared by several nodes, so it cannot
    // identify one.
    if (guid == IEEE1394DeviceObject::kNoGUID) return nullptr;
    for (IEEE1394DeviceObject* d = m_devices; d != nullptr; d = d->Next())
        if (d->GUID() == guid) return d;
    return nullptr;
}

IEEE1394DeviceObject* C1394BusVars::FindByNodeID(UInt16 nodeID) const {
    // Offline handles share this ID, so searching for it must not return one of them.
    if (nodeID == IEEE1394DeviceObject::kOfflineNodeID) return nullptr;
    for (IEEE1394DeviceObject* d = m_devices; d != nullptr; d = d->Next())
        if (d->NodeID() == nodeID) return d;
    return nullptr;
}

// Looks for the pointer itself in the list and never reads through it, so a handle that has been
// deleted can be tested too.
bool C1394BusVars::IsValidDeviceOID(const IEEE1394DeviceObject* device) const {
    if (device == nullptr) return false;
    for (IEEE1394DeviceObject* d = m_devices; d != nullptr; d = d->Next())
        if (d == device) return true;
    return false;
}

UInt32 C1394BusVars::OnlineCount() const {
    UInt32 online = 0;
    for (IEEE1394DeviceObject* d = m_devices; d != nullptr; d = d->Next()) online += d->IsOnline() ? 1u : 0u;
    return online;
}

}  // namespace tarnasync
