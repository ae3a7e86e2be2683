/*
 * Binds an IORegistry object to its FireWire and AV/C plug-in interfaces and can move that binding
 * to another object. The GUID is read first, because it decides whether interfaces are made at
 * all; the node number then comes from the device interface or, without one, from a registry
 * property. Open and Close share a count, which UpdateIOObject saves, drops to zero and restores
 * around the swap. GetIOObjectList uses none of this state: it walks the registry from a
 * controller and hands out references.
 */
#include "IEEE1394DeviceObject.h"

#include <algorithm>
#include <vector>

#include "IOKitLib.h"
#include "RegistryProperty.h"

namespace tarnasync {

namespace {

constexpr char kAVCUnitClass[] = "IOFireWireAVCUnit";
// The node number is the physical id in the low 6 bits of a node id (the bus id is above it).
constexpr UInt16 kPhysicalIdMask = 0x3F;

// Clearing the variable makes a second call harmless, so the failure paths and the destructor can
// both use it.
void releaseObject(io_object_t& object) {
    if (object != IO_OBJECT_NULL) IOObjectRelease(object);
    object = IO_OBJECT_NULL;
}

void destroyPlugIn(IOCFPlugInInterface**& plugIn) {
    if (plugIn != nullptr) IODestroyPlugInInterface(plugIn);
    plugIn = nullptr;
}

bool listed(const std::vector<io_object_t>& objects, io_object_t object) {
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

// Appends what the iterator yields and the list lacks, up to the limit, and releases the iterator. Objects not
// kept are released.
void appendNew(io_iterator_t iterator, std::vector<io_object_t>& objects) {
    for (io_object_t object = IOIteratorNext(iterator); object != IO_OBJECT_NULL; object = IOIteratorNext(iterator)) {
        if (objects.size() < IEEE1394DeviceObject::kMaxIOObjects && !listed(objects, object)) {
            objects.push_back(object);
        } else {
            // IOIteratorNext gives a reference with each object, so a duplicate or one beyond the
            // limit has to give its own back.
            IOObjectRelease(object);
        }
    }
    IOObjectRelease(iterator);
}

}  // namespace

IEEE1394DeviceObject::IEEE1394DeviceObject(io_object_t object, UInt32 generation) : m_object(object) {
    IOObjectRetain(m_object);
    // Must precede SetupInterface, which makes no interfaces while the GUID is kNoGUID.
    m_guid = GetIOObjectGUID(object);
    m_speed = GetIOObjectSpeed(object);
    const IOReturn setUp = SetupInterface();
    if (setUp != kIOReturnSuccess) {
        // The destructor does not run when a constructor throws, so the reference taken above is
        // given back here. SetupInterface has already undone its own part.
        releaseObject(m_object);
        throw SInt32{setUp};
    }
    // Comes after the set-up because the node number is read through the device interface when
    // there is one.
    UpdateNodeID(generation);
}

IEEE1394DeviceObject::~IEEE1394DeviceObject() {
    DisposeInterface();
    releaseObject(m_object);
}

UInt64 IEEE1394DeviceObject::GetIOObjectGUID(io_object_t object) {
    const std::optional<SInt64> guid = NumberProperty(object, CFSTR("GUID"));
    return guid ? static_cast<UInt64>(*guid) : kNoGUID;
}

UInt32 IEEE1394DeviceObject::GetIOObjectSpeed(io_object_t object) {
    const std::optional<SInt64> speed = NumberProperty(object, CFSTR("FireWire Speed"));
    return speed ? static_cast<UInt32>(*speed) : kNoSpeed;
}

IOReturn IEEE1394DeviceObject::SetupInterface() {
    m_plugIn = nullptr;
    m_device = nullptr;
    // An object without a GUID still makes a valid handle: the device interface stays null,
    // UpdateNodeID falls back to the registry, and Open answers kIOReturnUnsupported.
    if (!HasGUID()) return kIOReturnSuccess;
    SInt32 score = 0;
    const IOReturn made =
        IOCreatePlugInInterfaceForService(m_object, kIOFireWireLibTypeID, kIOCFPlugInInterfaceID, &m_plugIn, &score);
    if (made != kIOReturnSuccess) {
        m_plugIn = nullptr;
        return made;
    }
    if (m_plugIn == nullptr) return kIOReturnInternalError;
    void* device = nullptr;
    const HRESULT queried =
        (*m_plugIn)->QueryInterface(m_plugIn, CFUUIDGetUUIDBytes(kIOFireWireDeviceInterfaceID_v5), &device);
    // A failed query destroys the plug-in again, so an error return leaves both members null. A
    // query that succeeds with a null interface has no code of its own and becomes
    // kIOReturnInternalError.
    if (queried != S_OK || device == nullptr) {
        destroyPlugIn(m_plugIn);
        return queried != S_OK ? static_cast<IOReturn>(queried) : kIOReturnInternalError;
    }
    m_device = static_cast<IOFireWireLibDeviceRef>(device);
    // Answers nothing: a node without a usable AV/C unit keeps its device interface and the set-up
    // still succeeds.
    SetupAVCInterface();
    return kIOReturnSuccess;
}

// Finds the AV/C unit by comparing GUIDs over all services of the class. Each early return leaves
// the unit interface, its plug-in and the service null together, so the other methods need to test
// only m_avcUnit.
void IEEE1394DeviceObject::SetupAVCInterface() {
    m_avcService = IO_OBJECT_NULL;
    m_avcPlugIn = nullptr;
    m_avcUnit = nullptr;
    if (!HasGUID()) return;
    io_iterator_t units = IO_OBJECT_NULL;
    if (IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching(kAVCUnitClass), &units) != KERN_SUCCESS ||
        units == IO_OBJECT_NULL)
        return;
    for (io_object_t unit = IOIteratorNext(units); unit != IO_OBJECT_NULL; unit = IOIteratorNext(units)) {
        // The first match keeps the iterator's reference, which DisposeAVCInterface releases
        // later. The loop runs on after it so that the remaining units are released too.
        if (m_avcService == IO_OBJECT_NULL && GetIOObjectGUID(unit) == m_guid) {
            m_avcService = unit;
        } else {
            IOObjectRelease(unit);
        }
    }
    IOObjectRelease(units);
    if (m_avcService == IO_OBJECT_NULL) return;

    SInt32 score = 0;
    if (IOCreatePlugInInterfaceForService(m_avcService, kIOFireWireAVCLibUnitTypeID, kIOCFPlugInInterfaceID,
                                          &m_avcPlugIn, &score) != kIOReturnSuccess ||
        m_avcPlugIn == nullptr) {
        m_avcPlugIn = nullptr;
        releaseObject(m_avcService);
        return;
    }
    void* unit = nullptr;
    if ((*m_avcPlugIn)->QueryInterface(m_avcPlugIn, kIOFireWireAVCLibUnitInterfaceBytes, &unit) != S_OK ||
        unit == nullptr) {
        destroyPlugIn(m_avcPlugIn);
        releaseObject(m_avcService);
        return;
    }
    m_avcUnit = static_cast<IOFireWireAVCLibUnitInterface**>(unit);
}

void IEEE1394DeviceObject::DisposeAVCInterface() {
    // Goes in reverse order of the set-up: interface, plug-in, service.
    if (m_avcUnit != nullptr) (*m_avcUnit)->Release(m_avcUnit);
    m_avcUnit = nullptr;
    destroyPlugIn(m_avcPlugIn);
    releaseObject(m_avcService);
}

void IEEE1394DeviceObject::DisposeInterface() {
    DisposeAVCInterface();
    // m_guid is set only in the constructor, so a handle without a GUID never got a device
    // interface or plug-in to release.
    if (!HasGUID()) return;
    if (m_device != nullptr) (*m_device)->Release(m_device);
    m_device = nullptr;
    destroyPlugIn(m_plugIn);
}

UInt16 IEEE1394DeviceObject::UpdateNodeID(UInt32 generation) {
    m_generation = generation;
    if (m_device != nullptr) {
        UInt16 nodeID = 0;
        // The device answers for the given generation; a failure, such as a generation that has
        // passed, marks the node offline.
        const IOReturn read = (*m_device)->GetRemoteNodeID(m_device, generation, &nodeID);
        m_nodeID = read == kIOReturnSuccess ? static_cast<UInt16>(nodeID & kPhysicalIdMask) : kOfflineNodeID;
        return m_nodeID;
    }
    const std::optional<SInt64> nodeID = NumberProperty(m_object, CFSTR("FireWire Node ID"));
    const UInt16 value = nodeID ? static_cast<UInt16>(*nodeID) : kOfflineNodeID;
    // The offline value is tested before masking: 0xFFC2 becomes node 2, but 0xFFFF masked would
    // become 63 and look online.
    m_nodeID = value < kOfflineNodeID ? static_cast<UInt16>(value & kPhysicalIdMask) : kOfflineNodeID;
    return m_nodeID;
}

void IEEE1394DeviceObject::SetOffline(UInt32 generation) {
    m_generation = generation;
    m_nodeID = kOfflineNodeID;
}

// Opens the device, attaches its callback dispatcher, then opens the AV/C unit if there is one. A
// failing step undoes the earlier ones and leaves the count at 0, so the next call starts afresh;
// later calls only count.
IOReturn IEEE1394DeviceObject::Open() {
    if (m_openCount == 0) {
        if (m_device == nullptr) return kIOReturnUnsupported;
        const IOReturn opened = (*m_device)->Open(m_device);
        if (opened != kIOReturnSuccess) return opened;
        IOReturn result = (*m_device)->AddCallbackDispatcherToRunLoop(m_device, CFRunLoopGetCurrent());
        if (result == kIOReturnSuccess && m_avcUnit != nullptr) {
            result = (*m_avcUnit)->Open(m_avcUnit);
            if (result != kIOReturnSuccess) (*m_device)->RemoveCallbackDispatcherFromRunLoop(m_device);
        }
        if (result != kIOReturnSuccess) {
            (*m_device)->Close(m_device);
            return result;
        }
    }
    ++m_openCount;
    return kIOReturnSuccess;
}

UInt32 IEEE1394DeviceObject::Close() {
    if (m_openCount == 0) return 0;
    // With a count of 2 the first call only answers 1; the second reaches 0 and closes the AV/C
    // unit before the device, the reverse of Open.
    if (--m_openCount == 0) {
        if (m_avcUnit != nullptr) (*m_avcUnit)->Close(m_avcUnit);
        if (m_device != nullptr) {
            (*m_device)->RemoveCallbackDispatcherFromRunLoop(m_device);
            (*m_device)->Close(m_device);
        }
    }
    return m_openCount;
}

UInt32 IEEE1394DeviceObject::IncreaseReference() { return ++m_referenceCount; }

UInt32 IEEE1394DeviceObject::DecreaseReference() {
    if (m_referenceCount > 0) --m_referenceCount;
    return m_referenceCount;
}

IOReturn IEEE1394DeviceObject::UpdateIOObject(io_object_t object, UInt32 generation) {
    const UInt32 openCount = m_openCount;
    if (openCount != 0) {
        // Forces the count to 1 so that a single Close really closes the old interfaces, however
        // many opens are outstanding.
        m_openCount = 1;
        Close();
    }
    DisposeInterface();
    // Retained before the old one is released, because both may be the same object and the
    // handle's reference may be its last.
    IOObjectRetain(object);
    releaseObject(m_object);
    m_object = object;
    const IOReturn setUp = SetupInterface();
    if (setUp != kIOReturnSuccess) {
        // The handle stays bound to the new object but offline and without interfaces, and its
        // open count stays 0.
        m_generation = kUnknownGeneration;
        m_nodeID = kOfflineNodeID;
        return setUp;
    }
    UpdateNodeID(generation);
    if (openCount == 0) return kIOReturnSuccess;
    // Open sees a count of 0 and attaches completions to the run loop of the thread calling this
    // method. It leaves the count at 1, so a saved count of 3 is put back afterwards; if it fails,
    // the count remains 0.
    const IOReturn reopened = Open();
    if (reopened == kIOReturnSuccess) m_openCount = openCount;
    return reopened;
}

IOReturn IEEE1394DeviceObject::GetIOObjectList(io_object_t controller, UInt32 capacity, io_object_t* objects,
                                               UInt32* count) {
    std::vector<io_object_t> list;
    io_iterator_t children = IO_OBJECT_NULL;
    const kern_return_t listedChildren = IORegistryEntryGetChildIterator(controller, kIOServicePlane, &children);
    if (listedChildren != KERN_SUCCESS) return listedChildren;
    if (children == IO_OBJECT_NULL) return kIOReturnInternalError;
    // The children must be listed first: the walk of the FireWire plane below descends only from
    // entries already in the list.
    appendNew(children, list);

    IOReturn remembered = kIOReturnSuccess;
    io_iterator_t plane = IO_OBJECT_NULL;
    const kern_return_t madePlane = IORegistryCreateIterator(kIOMasterPortDefault, kIOFireWirePlane, 0, &plane);
    if (madePlane != KERN_SUCCESS || plane == IO_OBJECT_NULL) {
        for (io_object_t object : list) IOObjectRelease(object);
        return madePlane != KERN_SUCCESS ? madePlane : kIOReturnNoDevice;
    }
    for (io_object_t entry = IOIteratorNext(plane); entry != IO_OBJECT_NULL; entry = IOIteratorNext(plane)) {
        // The list grows during the walk, so a descendant added here can match in its turn;
        // appendNew drops what is already listed.
        if (listed(list, entry)) {
            io_iterator_t below = IO_OBJECT_NULL;
            const kern_return_t madeBelow =
                IORegistryEntryCreateIterator(entry, kIOFireWirePlane, kIORegistryIterateRecursively, &below);
            if (madeBelow != KERN_SUCCESS || below == IO_OBJECT_NULL) {
                // A failed descent does not end the walk. The array and count are filled even when
                // an error is returned, so the caller owns those references in that case too.
                remembered = madeBelow != KERN_SUCCESS ? madeBelow : kIOReturnNoDevice;
            } else {
                remembered = kIOReturnSuccess;
                appendNew(below, list);
            }
        }
        IOObjectRelease(entry);
    }
    IOObjectRelease(plane);

    const auto total = static_cast<UInt32>(list.size());
    // With 5 objects and a capacity of 3, three are handed over, two are released and count
    // reports 5. A null array releases all of them and only counts.
    const UInt32 copied = objects != nullptr ? std::min(total, capacity) : 0;
    for (UInt32 i = 0; i < total; ++i) {
        if (i < copied) {
            objects[i] = list[i];
        } else {
            IOObjectRelease(list[i]);
        }
    }
    if (count != nullptr) *count = total;
    return remembered;
}

}  // namespace tarnasync
