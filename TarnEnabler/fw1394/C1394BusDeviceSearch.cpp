// The nodes of a bus in the registry, and finding one by GUID or by node id.
#include <algorithm>

#include "C1394Bus.h"
#include "IEEE1394Handles.h"
#include "IOKitLib.h"
#include "RegistryProperties.h"
#include "TarnSentinels.h"

namespace {

// How often a search by node id starts again because the registry lags behind the bus, before it gives up.
constexpr UInt32 kNodeSearchRestarts = 5;

// Compares handle values, so it relies on the same registry entry coming back under the same
// io_object_t when it is reached through another plane.
bool contains(const std::vector<IEEE1394DeviceObject*>& list, io_object_t entry) {
    return std::find(list.begin(), list.end(), fw1394::HandleOf<IEEE1394DeviceObject>(entry)) != list.end();
}

// Nodes below this bus's controller in the "IOFireWire" plane that the service plane did not list.
OSStatus appendFireWirePlaneNodes(io_object_t controller, std::vector<IEEE1394DeviceObject*>& list) {
    mach_port_t master = MACH_PORT_NULL;
    if (const kern_return_t status = IOMasterPort(MACH_PORT_NULL, &master); status != KERN_SUCCESS) return status;
    io_iterator_t top = IO_OBJECT_NULL;
    if (const kern_return_t status = IORegistryCreateIterator(master, kIOFireWirePlane, 0, &top);
        status != KERN_SUCCESS)
        return status;
    OSStatus result = noErr;
    // Tells an empty plane, answered with kIOReturnNoDevice, from one that has entries but not
    // this controller, which answers noErr and adds nothing.
    bool any = false;
    while (const io_object_t entry = IOIteratorNext(top)) {
        any = true;
        // Only this bus's controller: the list must hold no node of another bus.
        if (entry == controller) {
            io_iterator_t subtree = IO_OBJECT_NULL;
            const kern_return_t walked =
                IORegistryEntryCreateIterator(entry, kIOFireWirePlane, kIORegistryIterateRecursively, &subtree);
            if (walked != KERN_SUCCESS) {
                // The failure is remembered while the loop goes on, so the remaining entries are
                // still released.
                result = walked;
            } else {
                while (const io_object_t node = IOIteratorNext(subtree)) {
                    // An added node keeps the iterator's reference for as long as it is in the
                    // list. For a node already listed only the extra reference is released, and
                    // the one taken from the service plane stays.
                    if (IOObjectConformsTo(node, "IOFireWireNub") && !contains(list, node)) {
                        list.push_back(fw1394::HandleOf<IEEE1394DeviceObject>(node));
                    } else {
                        IOObjectRelease(node);
                    }
                }
                IOObjectRelease(subtree);
            }
        }
        IOObjectRelease(entry);
    }
    IOObjectRelease(top);
    if (!any) return kIOReturnNoDevice;
    return result;
}

}  // namespace

// Appends to the list without clearing it: first the controller's children in the service plane,
// then the nodes found only in the FireWire plane. With A and B in the first and A, B and C in the
// second, the list becomes A, B, C. If the second walk fails, the children already added remain in
// the list along with the error.
OSStatus C1394Bus::GetDeviceOIDList(std::vector<IEEE1394DeviceObject*>& list) const {
    const io_object_t controller = fw1394::IOObjectOf(m_busHandle);
    io_iterator_t children = IO_OBJECT_NULL;
    if (const kern_return_t status = IORegistryEntryGetChildIterator(controller, kIOServicePlane, &children);
        status != KERN_SUCCESS)
        return status;
    bool any = false;
    while (const io_object_t child = IOIteratorNext(children)) {
        list.push_back(fw1394::HandleOf<IEEE1394DeviceObject>(child));
        any = true;
    }
    IOObjectRelease(children);
    if (!any) return kIOReturnInternalError;
    return appendFireWirePlaneNodes(controller, list);
}

bool C1394Bus::SearchDeviceByGUID(UInt64 guid, IEEE1394DeviceObject** device) const {
    std::vector<IEEE1394DeviceObject*> list;
    if (GetDeviceOIDList(list) != noErr || list.empty()) return false;
    for (IEEE1394DeviceObject* candidate : list) {
        // A node without a GUID property is passed over, and `device` is left untouched when
        // nothing matches.
        const std::optional<UInt64> found = fw1394::NumberProperty(fw1394::IOObjectOf(candidate), fw1394::kGUIDKey);
        if (found && *found == guid) {
            if (device != nullptr) *device = candidate;
            return true;
        }
    }
    return false;
}

bool C1394Bus::SearchDeviceByNodeID(UInt16 node, IEEE1394DeviceObject** device, UInt32* generation) const {
    try {
        // The first pass plus five restarts makes at most six passes, each with a newly read list.
        for (UInt32 attempt = 0; attempt <= kNodeSearchRestarts; ++attempt) {
            std::vector<IEEE1394DeviceObject*> list;
            if (GetDeviceOIDList(list) != noErr) return false;
            IEEE1394DeviceObject* candidate = nullptr;
            for (IEEE1394DeviceObject* entry : list) {
                const std::optional<UInt64> id = fw1394::NumberProperty(fw1394::IOObjectOf(entry), fw1394::kNodeIDKey);
                // Only the low six bits, the physical id, are compared: a registry value of 0xFFC2
                // matches node 2. The caller must therefore pass 0 to 63, since a full 16-bit id
                // would not match.
                if (id && (*id & 0x3F) == node) {
                    candidate = entry;
                    break;
                }
            }
            // An id absent from the registry ends the search at once; only an entry whose live id
            // differs leads to a restart.
            if (candidate == nullptr) return false;
            // Without a generation to report, the registry's answer is taken as it is and the node
            // is not asked.
            if (generation == nullptr) {
                if (device != nullptr) *device = candidate;
                return true;
            }
            *generation = VelmorTarn::kNoGeneration;
            // The registry may be older than the bus: ask the node itself.
            C1394Device probe(const_cast<C1394Bus*>(this), candidate);
            // Declared after the probe, so it is destroyed first, while the device it refers to
            // still exists.
            CAutoOpener<C1394Device> opener(&probe);
            UInt16 live = 0;
            UInt32 liveGeneration = 0;
            if (probe.GetNodeID(&live, &liveGeneration) != noErr) return false;
            // A mismatch means the node's id changed after the registry entry was written, so the
            // next pass reads the registry again.
            if (live == node) {
                if (device != nullptr) *device = candidate;
                *generation = liveGeneration;
                return true;
            }
        }
    } catch (...) {
        // An exception while probing counts as not found, so callers have only the boolean to
        // check.
        return false;
    }
    // After six mismatches the caller's generation is left at kNoGeneration.
    return false;
}
