// The library's view of the one bus of a FireWire interface: a list of node handles valid for one bus generation,
// the topology map from the controller's self-ID packets, the local node and the isochronous resource manager
// (IRM), and a worker thread that receives the controller's bus-reset messages. After each reset the worker
// rebuilds and validates the node list every 0.2 s until it agrees with the topology, then calls the reset
// notifications. While a reset is being processed the queries answer kBusResetStatus (0xE0008020), so no client
// acts on a half-built picture of the bus.
//
// Every query answers kIOReturnNotOpen on a closed bus. The constructor throws an IOKit code (SInt32).
#pragma once

#include <atomic>
#include <memory>

#include "IEEE1394Objects.h"
#include "MacTypes.h"
#include "TopologyMap.h"

namespace tarnasync {

class C1394Interface;
class C1394BusVars;
class C1394Device;
class IEEE1394DeviceObject;

class C1394Bus {
public:
    using ResetNotify = void (*)(void* refcon);

    C1394Bus(C1394Interface* interface, IEEE1394BusObject bus);
    virtual ~C1394Bus();
    C1394Bus(const C1394Bus&) = delete;
    C1394Bus& operator=(const C1394Bus&) = delete;

    virtual C1394Interface* GetInterfacePtr() const;
    virtual IEEE1394BusObject GetBusOID() const;
    virtual bool IsOnline() const;
    virtual bool IsOpen() const;
    // Opens the local node's interface, builds and validates the node list and starts the reset worker; a list
    // that does not validate (for instance within 600 ms of a reset) leaves the bus closed with that code.
    virtual IOReturn Open();
    virtual IOReturn Close();
    // Online handles in list order; count says how many there are.
    virtual IOReturn GetDeviceOIDList(UInt32 capacity, IEEE1394DeviceObject** devices, UInt32* count);
    // False also during a reset, on a closed bus and for the all-ones GUID.
    virtual bool SearchDeviceByGUID(UInt64 guid, IEEE1394DeviceObject** device);
    virtual bool SearchDeviceByNodeID(UInt16 nodeID, IEEE1394DeviceObject** device, UInt32* generation);
    virtual IOReturn GetLocalDeviceOID(IEEE1394DeviceObject** device);
    // Always the local bus (1023), generation 0.
    virtual IOReturn GetBusID(UInt16* busID, UInt32* generation);
    virtual IOReturn GetResourceManagerNodeID(UInt16* nodeID, UInt32* generation);
    virtual IOReturn GetBusManagerNodeID(UInt16* nodeID, UInt32* generation);
    virtual IOReturn GetTopologyMap(TopologyMap* map);
    virtual IOReturn GetBusCycleTime(UInt32* busTime, UInt32* cycleTime);
    virtual IOReturn ResetBus();

    // Isochronous resources on the IRM (channel 0 is the most significant bit of CHANNELS_AVAILABLE_HI). The
    // allocating operations refuse a generation other than the current one with kBusResetStatus. (Pass a
    // channel number as UInt32: a literal 0 would also fit the pointer form.)
    virtual IOReturn GetChannelsAvailable(UInt64* mask, UInt32* generation);
    virtual IOReturn AllocateChannel(UInt32 channel, UInt32 generation);
    virtual IOReturn AllocateChannel(UInt32* channel, UInt32 generation);
    virtual IOReturn ReleaseChannel(UInt32 channel, UInt32 generation);
    virtual IOReturn GetBandwidthAvailable(UInt32* units, UInt32* generation);
    virtual IOReturn AllocateBandwidth(UInt32 units, UInt32 generation);
    virtual IOReturn ReleaseBandwidth(UInt32 units, UInt32 generation);
    virtual IOReturn GetBroadcastChannel(UInt32* value, UInt32* generation);

    virtual IOReturn GetBusGeneration(UInt32* generation);
    // The same function and refcon are registered once. Notifications run on the reset worker, without the bus
    // lock, so they may call back into the bus. Once ClearBusResetNotify returns, that notification is not running
    // and will not be called again (from within the notification itself it returns at once), so its refcon may go.
    virtual IOReturn SetBusResetNotify(ResetNotify function, void* refcon);
    virtual IOReturn ClearBusResetNotify(ResetNotify function, void* refcon);

private:
    friend class C1394Device;

    // The change of BANDWIDTH_AVAILABLE by delta units, under the bus lock.
    IOReturn ChangeBandwidth(SInt32 delta, UInt32 generation);
    // Reads one IRM register with the IRM's generation.
    IOReturn ReadIRMRegister(UInt32 offset, UInt32* value, UInt32* generation);
    // Finds or frees a channel's bit by read and swap until the swap finds the value read.
    IOReturn ChangeChannel(UInt32 channel, UInt32 generation, bool allocate);

    C1394Interface* m_interface;
    IEEE1394BusObject m_busObject;
    // Read by notifications on the reset worker as well.
    std::atomic<bool> m_open{false};
    std::unique_ptr<C1394BusVars> m_vars;
};

// Opens a bus that is not open and closes it again at the end of the scope, only when it opened it. A failed
// open throws its code (SInt32) when asked to, and is otherwise left for the caller to see through IsOpen.
class St1394BusOpener {
public:
    St1394BusOpener(C1394Bus& bus, bool throwOnError);
    ~St1394BusOpener();
    St1394BusOpener(const St1394BusOpener&) = delete;
    St1394BusOpener& operator=(const St1394BusOpener&) = delete;

private:
    C1394Bus& m_bus;
    bool m_opened = false;
};

}  // namespace tarnasync
