// Internal to the IOKit stand-in: the IOFireWireLib device object behind both device interface ids, and what its
// commands and pseudo address spaces share with it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "IOFireWireLib.h"
#include "fwsim/bus/Transaction.h"
#include "fwsim/network/Network.h"

namespace iokitsim {

// The state that queued callbacks and the device's commands and spaces reach; it outlives the interface while
// anything still refers to it, and `alive` says whether the interface still exists.
struct DeviceCore {
    std::mutex mutex;
    std::atomic<bool> alive{true};
    // The bus is on the simulator daemon's network (RemoteLink), not on a network of this process.
    bool remote = false;
    UInt64 networkSerial = 0;
    std::size_t controllerIndex = 0;
    UInt64 nodeGuid = 0;
    fwsim::EntryId entry = fwsim::kNoEntry;
    bool sharedOpen = false;  // the computer's own node: any number of clients may open it
    io_service_t service = IO_OBJECT_NULL;
    IOFireWireLibDeviceRef self = nullptr;

    bool open = false;
    bool notificationOn = false;
    IOFireWireBusResetHandler resetHandler = nullptr;
    IOFireWireBusResetDoneHandler resetDoneHandler = nullptr;
    const void* refCon = nullptr;
    CFRunLoopSourceRef dispatcher = nullptr;  // a post source; in a run loop once added
    CFRunLoopRef dispatcherLoop = nullptr;
    std::size_t resetObserver = 0;  // the bus's reset observer, or the link's reset listener
};

IOCFPlugInInterface** createFireWireDevicePlugIn(io_service_t service, fwsim::EntryId entry, fwsim::Network& network);
// The same for an entry of the simulator daemon's network, reached through the process's link; null when the
// entry is no FireWire node or the daemon cannot be asked.
IOCFPlugInInterface** createRemoteFireWireDevicePlugIn(io_service_t service, fwsim::EntryId entry);

// What the device interface, its commands and its spaces ask of the device's bus, wherever that bus is: the
// network of this process while it is the active one, or the daemon's through the link. Each answers
// kIOReturnNoDevice when the bus cannot be reached.

// One look at the bus from the computer's node, and where the node with that GUID stands on it.
struct BusView {
    UInt32 generation = 0;
    UInt16 localNodeId = 0;
    std::optional<UInt16> resourceManagerId;
    std::optional<UInt16> nodeId;  // the node's, while it is on the bus
    IOFWSpeed speed = kFWSpeed100MBit;
    bool heldByOtherClient = false;
    std::uint64_t resetTimeUs = 0;  // the last reset, on the bus's clock
    IOReturn resetStatus = kIOReturnSuccess;
};
IOReturn viewBus(const DeviceCore& core, UInt64 guid, BusView& view);
IOReturn execute(const DeviceCore& core, const fwsim::Request& request, fwsim::Response& response);
IOReturn resetBus(const DeviceCore& core);
bool busReachable(const DeviceCore& core);
// The controller of the device's network, while that network is the active one; null for a remote bus.
fwsim::Controller* controllerOf(const DeviceCore& core);
// Fills source, destination and offset: device 0 addresses the node id in the address, any other device the
// current node of that service. kIOReturnNoDevice when the node is not on the bus.
IOReturn address(const DeviceCore& core, io_object_t device, const FWAddress& addr, fwsim::Request& request);
// Queues work on the device's callback dispatcher.
void postToDispatcher(DeviceCore& core, std::function<void()> work);
FWClientCommandID newCommandID();

IOFireWireLibCommandRef createCommand(const std::shared_ptr<DeviceCore>& core, fwsim::TxKind kind,
                                      io_object_t device, const FWAddress* addr, void* buf, UInt32 size,
                                      UInt64 cmpVal, UInt64 newVal, IOFireWireLibCommandCallback callback,
                                      Boolean failOnReset, UInt32 generation, void* refCon);
IOFireWireLibPseudoAddressSpaceRef createPseudoSpace(const std::shared_ptr<DeviceCore>& core, UInt32 length,
                                                     void* refCon, void* backingStore);

}  // namespace iokitsim
