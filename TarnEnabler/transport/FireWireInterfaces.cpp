// The computer's interfaces, read from the registry: each controller's first child is the computer's own node,
// whose GUID tells which interface is managed; the others of its children that are devices are the nodes of its
// bus.
#include "FireWireInterfaces.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "C1394.h"
#include "C1394Device.h"
#include "IEEE1394Handles.h"
#include "IOKitLib.h"
#include "ModelNames.h"
#include "RegistryProperties.h"
#include "UConfigROM.h"

namespace VelmorTarn {

namespace {

constexpr const char* kRemoteNodeClass = "IOFireWireDevice";

// The service-plane children of a controller, retained (the caller releases each); the first is the computer's.
std::vector<io_object_t> childrenOf(io_object_t controller) {
    std::vector<io_object_t> children;
    io_iterator_t iterator = IO_OBJECT_NULL;
    if (IORegistryEntryGetChildIterator(controller, kIOServicePlane, &iterator) != KERN_SUCCESS) return children;
    while (const io_object_t child = IOIteratorNext(iterator)) children.push_back(child);
    IOObjectRelease(iterator);
    return children;
}

// The GUID of the computer's own node of a controller.
std::optional<UInt64> computerOf(io_object_t controller) {
    std::vector<io_object_t> children = childrenOf(controller);
    std::optional<UInt64> guid;
    if (!children.empty()) guid = fw1394::NumberProperty(children.front(), fw1394::kGUIDKey);
    for (io_object_t child : children) IOObjectRelease(child);
    return guid;
}

// The controllers the computer lists, retained (the caller releases each).
std::vector<io_object_t> controllers() {
    IEEE1394InterfaceObject* handles[C1394::kMaxInterfaces] = {};
    UInt32 count = 0;
    C1394 root;
    std::vector<io_object_t> listed;
    if (root.GetInterfaceOIDList(C1394::kMaxInterfaces, handles, &count) != noErr) count = 0;
    for (UInt32 i = 0; i < count && i < C1394::kMaxInterfaces; ++i) listed.push_back(fw1394::IOObjectOf(handles[i]));
    return listed;
}

// The model name the node's configuration ROM gives; empty when it cannot be read (the node cannot be opened: it
// left, or another program holds it).
std::string modelOf(io_object_t node) {
    try {
        C1394Device device(nullptr, fw1394::HandleOf<IEEE1394DeviceObject>(node));
        if (device.open() != noErr) return {};
        SConfigROM rom{};
        rom.unitCount = 0;
        rom.units = nullptr;
        if (UConfigROM::GetConfigROM(&device, &rom) != noErr) return {};
        // As a transporter would name it; where that says nothing (a module directory without a model text), the
        // node's own model text.
        const std::string shown = configrom::ShownModelName(rom);
        return shown.empty() ? std::string(rom.modelName.text) : shown;
    } catch (...) {
        return {};
    }
}

}  // namespace

std::vector<UnmanagedDevice> devicesOnOtherInterfaces(UInt64 managed) {
    std::vector<std::pair<io_object_t, std::optional<UInt64>>> listed;
    for (io_object_t controller : controllers()) listed.emplace_back(controller, computerOf(controller));
    // Other than the bus manager's only where the computer lists the bus manager's interface among them.
    const bool found = std::any_of(listed.begin(), listed.end(), [managed](const auto& c) { return c.second == managed; });
    std::vector<UnmanagedDevice> devices;
    for (const auto& [controller, computer] : listed) {
        if (found && computer && *computer != managed) {
            for (io_object_t node : childrenOf(controller)) {
                const std::optional<UInt64> guid = fw1394::NumberProperty(node, fw1394::kGUIDKey);
                if (guid && *guid != *computer && IOObjectConformsTo(node, kRemoteNodeClass))
                    devices.push_back({*guid, modelOf(node)});
                IOObjectRelease(node);
            }
        }
        IOObjectRelease(controller);
    }
    return devices;
}

std::optional<UnmanagedDevice> nodeOfTheManagedBus(UInt64 managed, unsigned physicalID) {
    // IEEE 1394 node id: the bus id in the high ten bits, the physical id in the low six.
    constexpr UInt64 kPhysicalIDMask = 0x3F;
    std::optional<UnmanagedDevice> found;
    for (io_object_t controller : controllers()) {
        const std::optional<UInt64> computer = computerOf(controller);
        if (!found && computer == managed) {
            for (io_object_t node : childrenOf(controller)) {
                const std::optional<UInt64> guid = fw1394::NumberProperty(node, fw1394::kGUIDKey);
                const std::optional<UInt64> id = fw1394::NumberProperty(node, fw1394::kNodeIDKey);
                if (!found && guid && *guid != managed && id && (*id & kPhysicalIDMask) == physicalID &&
                    IOObjectConformsTo(node, kRemoteNodeClass))
                    found = UnmanagedDevice{*guid, modelOf(node)};
                IOObjectRelease(node);
            }
        }
        IOObjectRelease(controller);
    }
    return found;
}

UInt32 controllerEntryOf(UInt64 managed) {
    io_object_t found = IO_OBJECT_NULL;
    for (io_object_t controller : controllers()) {
        if (found == IO_OBJECT_NULL && computerOf(controller) == managed) {
            found = controller;
        } else {
            IOObjectRelease(controller);
        }
    }
    return found;
}

}  // namespace VelmorTarn
