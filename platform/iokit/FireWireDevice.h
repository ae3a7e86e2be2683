// Internal to the IOKit stand-in: the IOFireWireLib device object behind both device interface ids, and what its
// commands and pseudo address spaces share with it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "FireWireBus.h"
#include "IOFireWireLib.h"
#include "fwsim/bus/Transaction.h"
#include "fwsim/network/Network.h"

namespace iokitsim {

struct FireWireNode;

// The state that queued callbacks and the device's commands and spaces reach; it outlives the interface while
// anything still refers to it, and `alive` says whether the interface still exists.
struct DeviceCore {
    std::mutex mutex;
    std::atomic<bool> alive{true};
    std::shared_ptr<FireWireBus> bus;  // chosen once: this process's network or the daemon's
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
    std::size_t resetObserver = 0;  // the bus's reset watch
};

// The device interface of the FireWire node behind the service's entry, on that node's bus.
IOCFPlugInInterface** createFireWireDevicePlugIn(io_service_t service, fwsim::EntryId entry,
                                                 const FireWireNode& node);

// Where a transaction of the device goes: device 0 addresses the node id in the address, any other device object
// the node of that service wherever it is when the transaction runs.
IOReturn destinationOf(const DeviceCore& core, io_object_t device, const FWAddress& addr, Destination& to);
// The 48-bit offset an address names.
inline UInt64 offsetOf(const FWAddress& addr) { return (UInt64{addr.addressHi} << 32) | addr.addressLo; }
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
