// The private state of a C1394Bus: the node list and topology of the committed generation, the local node's
// device interface, the reset notifications and the bus-reset worker. One plain mutex guards all of it, the
// handles' node numbers and counts included; it is never held while a notification runs.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "C1394Bus.h"
#include "CFRunLoop.h"
#include "IOFireWireLib.h"
#include "IOKitLib.h"
#include "LocalNodeInterface.h"
#include "Multiprocessing.h"
#include "RunLoopTask.h"

namespace tarnasync {

class C1394BusVars {
public:
    // The most objects a node-list update looks at: two per node of a full bus.
    static constexpr UInt32 kMaxListedObjects = 126;

    // Throws an IOKit code (SInt32) when the local node, its device interface or the reset notification cannot
    // be had.
    C1394BusVars(C1394Bus* owner, io_object_t controller);
    virtual ~C1394BusVars();
    C1394BusVars(const C1394BusVars&) = delete;
    C1394BusVars& operator=(const C1394BusVars&) = delete;

    IOReturn Open();
    void Close();

    // Queries, each under the lock (see C1394Bus).
    IOReturn GetBusGeneration(UInt32* generation);
    IOReturn GetTopologyMap(TopologyMap* map);
    IOReturn GetLocalDeviceOID(IEEE1394DeviceObject** device);
    IOReturn GetIRMNodeOID(IEEE1394DeviceObject** device, UInt32* generation);
    IOReturn GetResourceManagerNodeID(UInt16* nodeID, UInt32* generation);
    IOReturn GetBusCycleTime(UInt32* busTime, UInt32* cycleTime);
    IOReturn ResetBus();
    bool SearchDeviceByGUID(UInt64 guid, IEEE1394DeviceObject** device);
    bool SearchDeviceByNodeID(UInt16 nodeID, IEEE1394DeviceObject** device, UInt32* generation);
    IOReturn GetDeviceOIDList(UInt32 capacity, IEEE1394DeviceObject** devices, UInt32* count);
    IOReturn SetBusResetNotify(C1394Bus::ResetNotify function, void* refcon);
    IOReturn ClearBusResetNotify(C1394Bus::ResetNotify function, void* refcon);

    // What a C1394Device asks of its handle, each under the lock.
    void AttachDevice(IEEE1394DeviceObject* device);
    void DetachDevice(IEEE1394DeviceObject* device);
    bool IsDeviceOnline(IEEE1394DeviceObject* device);
    IOReturn GetDeviceGUID(IEEE1394DeviceObject* device, UInt64* guid);
    IOReturn GetDeviceSpeed(IEEE1394DeviceObject* device, UInt32* mbps);
    IOReturn GetDeviceNodeID(IEEE1394DeviceObject* device, UInt16* nodeID, UInt32* generation);
    IOReturn OpenDevice(IEEE1394DeviceObject* device);
    void CloseDevice(IEEE1394DeviceObject* device);

    // The lock, for StBusVarsLocker (the bandwidth change runs whole under it).
    std::mutex& Lock() { return m_lock; }
    // Under the lock, for the bandwidth change: the committed IRM; kIOReturnNotOpen, kBusResetStatus (reset
    // pending, other generation, no IRM) or 0.
    IOReturn IRMForChangeLocked(UInt32 generation, IEEE1394DeviceObject** irm);

private:
    struct ResetNotification {
        C1394Bus::ResetNotify function = nullptr;
        void* refcon = nullptr;
    };
    // Under the lock: whether this function and refcon are registered.
    bool IsRegistered(const ResetNotification& notification) const;

    // --- Node list (C1394BusNodeList.cpp), all under the lock.
    IOReturn UpdateDeviceOIDList();
    IOReturn UpdateHandles(UInt32 generation, const std::vector<io_object_t>& objects);
    IOReturn CreateDeviceObject(io_object_t object, UInt32 generation, IEEE1394DeviceObject** created);
    IOReturn ReadTopologyMap(TopologyMap& map);
    bool JustAfterBusReset();
    void SetAllOffline();
    void DeleteAllDevices();
    IEEE1394DeviceObject* FindByIOObject(io_object_t object) const;
    IEEE1394DeviceObject* FindByGUID(UInt64 guid) const;
    IEEE1394DeviceObject* FindByNodeID(UInt16 nodeID) const;
    bool IsValidDeviceOID(const IEEE1394DeviceObject* device) const;
    UInt32 OnlineCount() const;
    bool ResetPending() const { return m_resetTimer != nullptr; }
    // kIOReturnNotOpen, kIOReturnBadArgument for a handle not in the list, kBusResetStatus during a reset.
    IOReturn CheckDeviceLocked(const IEEE1394DeviceObject* device) const;

    // --- Reset worker (C1394BusWorker.cpp): its loop runs in mode "BusReset", 60 s at a time.
    static const CFStringRef kRunLoopMode_BusReset;
    static constexpr CFTimeInterval kRunLoopInterval_BusReset = 60.0;
    IOReturn StartWorker();
    void StopWorker();
    static void BusResetCallback(void* refcon, io_service_t service, natural_t messageType, void* argument);
    static void BusResetTimerCallback(CFRunLoopTimerRef timer, void* info);
    void BusResetCallbackBody();
    void ReleaseResetTimer();

    void ReleaseResources();

    C1394Bus* m_owner;
    bool m_open = false;
    io_object_t m_controller;
    LocalNodeInterface m_local;
    UInt32 m_generation = TopologyMap::kUnknownGeneration;
    TopologyMap m_topology{};
    IEEE1394DeviceObject* m_localDevice = nullptr;
    IEEE1394DeviceObject* m_irmDevice = nullptr;
    IEEE1394DeviceObject* m_devices = nullptr;
    std::vector<ResetNotification> m_notifications;
    // The notification being called (outside the lock) and the worker calling it; ClearBusResetNotify waits on
    // m_delivered until a call of the one it clears has ended.
    ResetNotification m_delivering;
    std::thread::id m_deliveringThread;
    std::condition_variable m_delivered;

    IONotificationPortRef m_notifyPort = nullptr;
    io_object_t m_notification = IO_OBJECT_NULL;
    CFRunLoopTimerRef m_resetTimer = nullptr;
    RunLoopTask m_worker{"bus-reset worker", kRunLoopMode_BusReset, kRunLoopInterval_BusReset};
    CFAbsoluteTime m_lastResetTime = 0;

    std::mutex m_lock;
};

// Holds a bus's lock for the life of a scope.
class StBusVarsLocker {
public:
    explicit StBusVarsLocker(C1394BusVars& vars) : m_lock(vars.Lock()) { m_lock.lock(); }
    virtual ~StBusVarsLocker() { m_lock.unlock(); }
    StBusVarsLocker(const StBusVarsLocker&) = delete;
    StBusVarsLocker& operator=(const StBusVarsLocker&) = delete;

private:
    std::mutex& m_lock;
};

}  // namespace tarnasync
