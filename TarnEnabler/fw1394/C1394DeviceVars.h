// The state that every C1394Device of one node of one bus shares: the open IOFireWireLib interfaces with their
// open count, the node's GUID, its AV/C unit, and an interest notification on the node's service that recaches
// the bus on a topology change. The shared states live in a process-wide list; they are used from one thread.
#pragma once

#include <list>

#include "CIOKitNotificationSubject.h"
#include "IEEE1394Objects.h"
#include "MacTypes.h"

class C1394Bus;
class C1394Device;
struct IOFireWireDeviceInterface_t;
struct IOCFPlugInInterfaceStruct;
struct IOFireWireAVCLibUnitInterface;

class C1394DeviceVars {
public:
    class IOKitNotificationCB : public CIOKitNotificationObserver {
    public:
        IOKitNotificationCB(CIOKitNotificationSubject* subject, C1394DeviceVars* owner);
        void event() override;

    private:
        C1394DeviceVars* m_owner;
    };

    // Another program may hold a node open for a moment: the first open tries this often, this far apart.
    static constexpr UInt32 kExclusiveOpenTries = 5;
    static constexpr UInt32 kExclusiveOpenWaitMs = 1000;

    explicit C1394DeviceVars(C1394Device* first);
    virtual bool isOpen() const { return m_openCount > 0; }
    virtual ~C1394DeviceVars();
    C1394DeviceVars(const C1394DeviceVars&) = delete;
    C1394DeviceVars& operator=(const C1394DeviceVars&) = delete;

    // The state of the device's (bus, node), made when there is none; counts the device in.
    static C1394DeviceVars* CreateDeviceVars(C1394Device* device);
    // Counts the device out; the last one closes the node whatever its open count and deletes the state.
    static void ReleaseDeviceVars(C1394DeviceVars* state, C1394Device* device);
    static C1394DeviceVars* DeviceVarsListFind(C1394Bus* bus, IEEE1394DeviceObject* device);
    static void DeviceVarsListAdd(C1394DeviceVars* state);
    static void DeviceVarsListRemove(C1394DeviceVars* state);

    // The first open opens IOFireWireLib (and the AV/C unit); later ones count. Raises 1003 when the node stays
    // held by another program or the run-loop or AV/C steps fail.
    OSStatus Open();
    // Counts down; the last close closes and releases the interfaces. Always 0.
    OSStatus Close();
    OSStatus GetGUID(UInt64* guid) const;
    bool IsOnline() const { return true; }
    void CloseC1394DeviceObjects();
    void HandleTopologyChangeEvent();

    void addDevice(C1394Device* device) { m_devices.push_back(device); }
    void removeDevice(C1394Device* device) { m_devices.remove(device); }
    IOFireWireDeviceInterface_t** deviceInterface() const { return m_deviceInterface; }
    bool hasAVCUnit() const { return m_avcUnit != 0; }
    IOFireWireAVCLibUnitInterface** avcInterface() const { return m_avcInterface; }
    UInt32 deviceCount() const { return m_deviceCount; }
    UInt32 openCount() const { return m_openCount; }

private:
    struct ListNode {
        ListNode* next;
        C1394DeviceVars* state;
    };
    static ListNode* s_deviceVarsList;

    void findAVCUnit();
    void releaseInterfaces();

    UInt32 m_avcUnit = 0;  // registry object of the AV/C unit service, or 0
    IOCFPlugInInterfaceStruct** m_devicePlugIn = nullptr;
    IOFireWireDeviceInterface_t** m_deviceInterface = nullptr;
    IOCFPlugInInterfaceStruct** m_avcPlugIn = nullptr;
    IOFireWireAVCLibUnitInterface** m_avcInterface = nullptr;
    UInt64 m_guid = ~UInt64{0};
    CIOKitNotificationSubject* m_notificationSubject = nullptr;
    IOKitNotificationCB* m_notificationObserver = nullptr;
    C1394Bus* m_bus = nullptr;
    IEEE1394DeviceObject* m_handle = nullptr;
    UInt32 m_deviceCount = 0;
    UInt32 m_openCount = 0;
    C1394Device* m_firstDevice = nullptr;
    std::list<C1394Device*> m_devices;
};
