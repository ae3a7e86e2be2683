// Internal to the IOKit stand-in: the IOFireWireLib device object behind both device interface ids, and what its
// commands and pseudo address spaces share with it.
#pragma once

#include <atomic>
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
    std::size_t resetObserver = 0;
};

IOCFPlugInInterface** createFireWireDevicePlugIn(io_service_t service, fwsim::EntryId entry, fwsim::Network& network);
std::shared_ptr<DeviceCore> coreOf(IOFireWireLibDeviceRef self);

// The controller of the device's network, while that network is the active one.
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
