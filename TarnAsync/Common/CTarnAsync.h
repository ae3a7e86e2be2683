// The library's root object (ITarnAsync), made by the plug-in's factory. It stands alone (no outer object) and is
// the outer object of the device objects it opens, so their references count on it.
//
// On first use (GetDevs or OpenDev) it opens every FireWire interface of the computer and each interface's bus,
// waits until a bus that was just reset has settled, and lists the nodes of each bus as devices, online or
// offline, with a record for every asynchronous device (a node that offers asynchronous ports). It follows bus
// resets on a worker thread of its own: the lists are brought up to date and the observers hear of the reset
// (TAE_BUSRESET) and, when the list changed, of the change (TAE_DEVICECHANGE). Observers are called on the worker
// without the object lock, each with a reference taken while the lock was held.
#pragma once

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "AsyncDeviceInfo.h"
#include "CBusResetThreadForAsync.h"
#include "CComObject.h"
#include "CComSingleEvent.h"
#include "CCriticalSection.h"

namespace tarnasync {

class C1394;
class C1394Interface;
class C1394Bus;
class C1394Device;
class CTarnAsyncDev;
class IEEE1394DeviceObject;
struct SConfigROM;

class CTarnAsync : public CComObject<ITarnAsync> {
public:
    // A6F5A3DD-6897-444B-AB55-18C008190804; nothing compares with it.
    static const V_GUID guid;

    // A device record: the part a device object gets, then what the root object keeps.
    struct _DEVICE_INFO : _TARN_ASYNC_DEVICE_INFO {
        UInt64 descriptorBase;
        UInt64 infoBlockAddress;
        UInt32 moduleVendorID;
        UInt32 moduleModelID;
        TarnAsyncNickname nickname;
    };
    // Zero, the first part unknown, the addresses and module ids all ones, no nickname. Nothing for null.
    static void InitializeTarnAsyncDeviceInfo(_DEVICE_INFO* info);

    // A bus that still answers "bus reset" this long is resetting without end (a faulty node or cable): opening it
    // or asking it for its local node gives up with E_FAIL instead of waiting for ever. A bus settles 600 ms
    // after its last reset.
    static constexpr UInt32 kBusResetWaitLimitMs = 5000;

    CTarnAsync(IUnknown* outer, const V_GUID& factoryId, bool registerWithFactory);

    TAResult GetDevs(tagTADEVDATA* devices) override;
    TAResult OpenDev(UInt64 deviceGUID, ITarnAsyncDev** out) override;
    TAResult RegisterObserver(UInt32 mask, ITarnAsyncObserver* observer) override;

    // S_OK or the first failure of opening the interfaces and buses or of listing a bus's devices.
    TAResult Initialize();
    // E_FAIL for a bus the object does not know. The time is all ones when no reset was noted.
    TAResult GetLastBusResetTime(C1394Bus* bus, UInt64* milliseconds);
    TAResult SetBusResetTime(C1394Bus* bus);
    // The worker's work for one reset of the bus.
    void BusResetProc(C1394Bus* bus);
    // Registered with every bus; refcon is the bus's _BUS_RESET_NOTIFY_PARAM.
    static void CallbackBusReset(void* refcon);

    // Discovery (CTarnAsyncDiscovery.cpp). S_OK with a record (isNew: made by this call, for the caller to keep;
    // otherwise the record of the online list that already stands for the node); S_FALSE when the node is not
    // an asynchronous device; E_FAIL (no GUID, or the maker's device without the asynchronous unit) or
    // E_OUTOFMEMORY.
    TAResult GetTarnAsyncDeviceInfo(C1394Device* device, _DEVICE_INFO** record, bool* isNew);
    TAResult SetupModuleID(_DEVICE_INFO* record, SConfigROM* rom);
    TAResult SetupAddressInfo(_DEVICE_INFO* record, SConfigROM* rom);
    TAResult GetFeatureInfo(_DEVICE_INFO* record);
    TAResult GetNickname(_DEVICE_INFO* record);

protected:
    ~CTarnAsync() override;
    void Destroy() override;

private:
    using DeviceList = std::list<std::unique_ptr<C1394Device>>;
    using RecordList = std::list<std::unique_ptr<_DEVICE_INFO>>;
    friend class CBusResetThreadForAsync;
    // Tests wait until the reset work queued so far is done.
    friend struct CTarnAsyncTestAccess;

    void Init_CTarnAsync();
    void Destroy_CTarnAsync();
    void ClearAll();

    // The buses (CTarnAsyncBuses.cpp).
    TAResult InitializeC1394IFAndBusObjects();
    TAResult Get1394Interfaces();
    TAResult Get1394Buses(std::vector<C1394Bus*>& opened, UInt64* resetTime);
    void ClearC1394IFAndBusObjects();
    TAResult GetIEEE1394DeviceOIDs(C1394Bus* bus, std::vector<IEEE1394DeviceObject*>& objects);
    TAResult UpdateDeviceList(C1394Bus* bus, bool* changed);
    TAResult MoveDeviceInfo(C1394Device* device, bool toOnline);
    static bool IsSameDevice(C1394Device* a, C1394Device* b);

    // Observers whose mask has the event's bit, each with a reference, taken under the lock; called outside it.
    void NotifyObservers(UInt32 event);

    std::unique_ptr<C1394> m_1394;
    std::vector<std::unique_ptr<C1394Interface>> m_interfaces;
    // The open buses in the order they were opened; the device maps have an entry for each once initialised.
    std::vector<std::unique_ptr<C1394Bus>> m_buses;
    std::map<C1394Bus*, DeviceList> m_onlineDevices;
    RecordList m_onlineRecords;
    std::map<C1394Bus*, DeviceList> m_offlineDevices;
    RecordList m_offlineRecords;
    std::vector<CTarnAsyncDev*> m_openedDevices;
    // Written by the reset notifications (outside the object lock) and read under it: a lock of its own.
    std::mutex m_resetTimesLock;
    std::map<C1394Bus*, UInt64> m_lastBusResetTime;
    bool m_initialized = false;
    CCriticalSection m_lock;
    std::atomic<bool> m_destroying{false};
    CComSingleEvent m_updateFinished;
    CBusResetThreadForAsync m_busResetThread;
    std::vector<std::unique_ptr<_BUS_RESET_NOTIFY_PARAM>> m_resetNotifications;
    std::map<ITarnAsyncObserver*, UInt32> m_observers;
};

}  // namespace tarnasync
