// The root object's hold on the FireWire layer: opening the interfaces and their buses, settling after a reset,
// and keeping each bus's online and offline device lists (and the asynchronous devices' records) current.
#include <algorithm>
#include <new>

#include "BusResetWait.h"
#include "C1394.h"
#include "C1394Bus.h"
#include "C1394Device.h"
#include "C1394Interface.h"
#include "CTarnAsync.h"
#include "UTimer.h"

namespace tarnasync {

namespace {

// Nodes need this long after a reset before the device list is first read.
constexpr UInt64 kBusSettleMs = 512;
// The most buses an interface is asked for, and the most device objects a bus is asked for (a bus has 63 nodes).
constexpr UInt32 kMaxBusesPerInterface = 1023;
constexpr UInt32 kMaxDevicesPerBus = 63;

}  // namespace

// Holds m_lock across both steps. InitializeC1394IFAndBusObjects and UpdateDeviceList take the
// same lock again, so it has to be one that its owning thread can enter more than once. The first
// bus whose update fails ends the loop.
TAResult CTarnAsync::Initialize() {
    CCriticalSectionLocker lock(m_lock);
    TAResult result = InitializeC1394IFAndBusObjects();
    for (std::size_t i = 0; result == S_OK && i < m_buses.size(); ++i) {
        bool changed = false;
        result = UpdateDeviceList(m_buses[i].get(), &changed);
    }
    return result;
}

TAResult CTarnAsync::Get1394Interfaces() {
    const bool madeHere = m_1394 == nullptr;
    if (madeHere) m_1394 = std::make_unique<C1394>();
    IEEE1394InterfaceObject found[C1394::kMaxInterfaces] = {};
    UInt32 count = 0;
    if (m_1394->GetInterfaceOIDList(C1394::kMaxInterfaces, found, &count) != kIOReturnSuccess) {
        if (madeHere) m_1394.reset();
        return E_FAIL;
    }
    for (UInt32 i = 0; i < std::min(count, C1394::kMaxInterfaces); ++i) {
        // Listed before it is opened, so an interface that fails to open is still there for
        // ClearC1394IFAndBusObjects to drop.
        m_interfaces.push_back(std::make_unique<C1394Interface>(m_1394.get(), found[i]));
        const IOReturn opened = m_interfaces.back()->Open();
        if (opened != kIOReturnSuccess) return opened;
    }
    return S_OK;
}

// The pointers in opened stay valid while m_buses grows, because each bus has its own allocation.
// *resetTime is written only if a reset was seen; otherwise the caller's kUnknown64 stands.
TAResult CTarnAsync::Get1394Buses(std::vector<C1394Bus*>& opened, UInt64* resetTime) {
    for (const auto& interface : m_interfaces) {
        std::vector<IEEE1394BusObject> buses(kMaxBusesPerInterface);
        UInt32 count = 0;
        if (interface->GetBusOIDList(kMaxBusesPerInterface, buses.data(), &count) != kIOReturnSuccess) return E_FAIL;
        bool sawReset = false;
        for (UInt32 i = 0; i < std::min(count, kMaxBusesPerInterface); ++i) {
            m_buses.push_back(std::make_unique<C1394Bus>(interface.get(), buses[i]));
            C1394Bus* bus = m_buses.back().get();
            const IOReturn result = WhileBusResets([bus] { return bus->Open(); }, &sawReset);
            if (result != kIOReturnSuccess) return result;
            opened.push_back(bus);
        }
        // Stamped once this interface's buses are open, not at the reset itself, so the settling
        // wait counted from it errs on the long side. A later interface that saw a reset replaces
        // the value, and the caller gives the one time to every bus.
        if (sawReset) *resetTime = UTimer::GetMilliseconds();
    }
    return S_OK;
}

// Builds everything once: m_initialized is set as the last step and turns later calls into a plain
// S_OK. A failure before that clears what was built, so the next call starts over.
TAResult CTarnAsync::InitializeC1394IFAndBusObjects() {
    CCriticalSectionLocker lock(m_lock);
    if (m_initialized) return S_OK;
    TAResult result = S_OK;
    try {
        result = Get1394Interfaces();
        std::vector<C1394Bus*> buses;
        UInt64 resetTime = kUnknown64;
        if (result == S_OK) result = Get1394Buses(buses, &resetTime);
        for (std::size_t i = 0; result == S_OK && i < buses.size(); ++i) {
            C1394Bus* bus = buses[i];
            {
                std::lock_guard times(m_resetTimesLock);
                m_lastBusResetTime.emplace(bus, resetTime);
            }
            // The bus is given a pointer to this record, so the record has its own allocation:
            // when the vector grows, the unique_ptr moves and the record stays put.
            m_resetNotifications.push_back(std::make_unique<_BUS_RESET_NOTIFY_PARAM>(_BUS_RESET_NOTIFY_PARAM{this, bus}));
            bus->SetBusResetNotify(&CallbackBusReset, m_resetNotifications.back().get());
        }
        // Settling: every bus reset less than kBusSettleMs ago is waited out, then all are looked at again.
        for (std::size_t i = 0; result == S_OK && i < buses.size();) {
            UInt64 last = kUnknown64;
            GetLastBusResetTime(buses[i], &last);
            const UInt64 now = UTimer::GetMilliseconds();
            // The test now >= last keeps the unsigned subtraction from wrapping. A reset stamped
            // 1000 and looked at at 1200 is 200 ms old, under 512, so the wait is 1000 + 512 -
            // 1200 = 312 ms; at 1512 the bus passes.
            if (last != kUnknown64 && now >= last && now - last < kBusSettleMs) {
                UTimer::Wait(static_cast<UInt32>(last + kBusSettleMs - now));
                // Back to the first bus, since one that already passed may have been reset during
                // the wait.
                i = 0;
            } else {
                ++i;
            }
        }
        if (result == S_OK) {
            for (C1394Bus* bus : buses) {
                // operator[] creates the empty lists; UpdateDeviceList returns E_FAIL for a bus
                // that lacks an entry in either map.
                m_onlineDevices[bus];
                m_offlineDevices[bus];
            }
            m_initialized = true;
        }
    } catch (const SInt32 code) {
        result = code == memFullErr ? E_OUTOFMEMORY : E_FAIL;
    } catch (const std::bad_alloc&) {
        result = E_OUTOFMEMORY;
    }
    if (result != S_OK) ClearC1394IFAndBusObjects();
    return result;
}

// Takes things down in order of dependency: devices before the buses they were made with,
// notification records after their buses are closed, buses before their interfaces. It also runs
// on a half-built state, where a bus or interface can be listed but not open, hence the IsOpen
// tests.
void CTarnAsync::ClearC1394IFAndBusObjects() {
    CCriticalSectionLocker lock(m_lock);
    m_offlineDevices.clear();
    m_onlineDevices.clear();
    for (const auto& record : m_resetNotifications) record->bus->ClearBusResetNotify(&CallbackBusReset, record.get());
    // Closing a bus stops its reset worker, so no notification still in flight can reach a record deleted here.
    for (const auto& bus : m_buses)
        if (bus->IsOpen()) bus->Close();
    m_resetNotifications.clear();
    m_buses.clear();
    {
        std::lock_guard times(m_resetTimesLock);
        m_lastBusResetTime.clear();
    }
    for (const auto& interface : m_interfaces)
        if (interface->IsOpen()) interface->Close();
    m_interfaces.clear();
    m_initialized = false;
}

// Appends the bus's device objects except the local node, so this machine does not enter its own
// device lists. A reset met while asking for the local node becomes the bus's last reset time,
// even if the request then fails.
TAResult CTarnAsync::GetIEEE1394DeviceOIDs(C1394Bus* bus, std::vector<IEEE1394DeviceObject*>& objects) {
    IEEE1394DeviceObject* local = nullptr;
    bool sawReset = false;
    const IOReturn found = WhileBusResets([&] { return bus->GetLocalDeviceOID(&local); }, &sawReset);
    if (sawReset) {
        std::lock_guard times(m_resetTimesLock);
        m_lastBusResetTime[bus] = UTimer::GetMilliseconds();
    }
    if (found != kIOReturnSuccess) return E_FAIL;
    IEEE1394DeviceObject* listed[kMaxDevicesPerBus] = {};
    UInt32 count = 0;
    if (bus->GetDeviceOIDList(kMaxDevicesPerBus, listed, &count) != kIOReturnSuccess) return E_FAIL;
    for (UInt32 i = 0; i < std::min(count, kMaxDevicesPerBus); ++i)
        if (listed[i] != local) objects.push_back(listed[i]);
    return S_OK;
}

// GUIDs decide when both can be read, so one node under two device objects still counts as the
// same device. If either read fails, the device objects are compared. Null matches nothing, not
// even null.
bool CTarnAsync::IsSameDevice(C1394Device* a, C1394Device* b) {
    if (a == nullptr || b == nullptr) return false;
    UInt64 guidA = 0;
    UInt64 guidB = 0;
    if (a->GetGUID(&guidA) == kIOReturnSuccess && b->GetGUID(&guidB) == kIOReturnSuccess) return guidA == guidB;
    return a->GetDeviceOID() == b->GetDeviceOID();
}

// The record is found by its device object; the GUID only has to be readable. splice relinks the
// list node without copying, so pointers to the record survive the move.
TAResult CTarnAsync::MoveDeviceInfo(C1394Device* device, bool toOnline) {
    UInt64 nodeGUID = 0;
    if (device->GetGUID(&nodeGUID) != kIOReturnSuccess) return E_FAIL;
    RecordList& from = toOnline ? m_offlineRecords : m_onlineRecords;
    RecordList& to = toOnline ? m_onlineRecords : m_offlineRecords;
    const auto found = std::find_if(from.begin(), from.end(), [device](const std::unique_ptr<_DEVICE_INFO>& r) {
        return r->device != nullptr && r->device->GetDeviceOID() == device->GetDeviceOID();
    });
    if (found == from.end()) return E_FAIL;
    to.splice(to.end(), from, found);
    return S_OK;
}

// Moves known devices between the two lists by IsOnline, then examines the bus's objects that no
// online device stands for. *changed is set at the very end, so each early return leaves it false.
TAResult CTarnAsync::UpdateDeviceList(C1394Bus* bus, bool* changed) {
    *changed = false;
    m_updateFinished.ResetEvent();
    // Declared before the lock and so destroyed after it: on every way out, m_lock is released
    // before the event is set and a waiter wakes.
    struct Finished {
        CComSingleEvent& event;
        ~Finished() { event.SetEvent(); }
    } finished{m_updateFinished};
    CCriticalSectionLocker lock(m_lock);
    if (m_destroying) return S_OK;
    if (bus == nullptr) return E_INVALIDARG;
    const auto online = m_onlineDevices.find(bus);
    const auto offline = m_offlineDevices.find(bus);
    if (online == m_onlineDevices.end() || offline == m_offlineDevices.end()) return E_FAIL;
    DeviceList& onlineList = online->second;
    DeviceList& offlineList = offline->second;

    std::vector<IEEE1394DeviceObject*> objects;
    const TAResult listed = GetIEEE1394DeviceOIDs(bus, objects);
    if (listed != S_OK) return listed;

    // Devices that came back, then devices that left; remembered so that a failed update can be undone.
    std::vector<C1394Device*> cameBack;
    std::vector<C1394Device*> left;
    bool moved = false;
    for (auto it = offlineList.begin(); it != offlineList.end();) {
        // Taken before the splice, which carries it into the other list; stepping on from it
        // afterwards would walk that list instead.
        const auto next = std::next(it);
        if ((*it)->IsOnline()) {
            cameBack.push_back(it->get());
            MoveDeviceInfo(it->get(), true);
            onlineList.splice(onlineList.end(), offlineList, it);
            moved = true;
        }
        it = next;
    }
    for (auto it = onlineList.begin(); it != onlineList.end();) {
        const auto next = std::next(it);
        // A device that just came back is passed over, so one update cannot move it both ways if
        // IsOnline changes in between.
        if (std::find(cameBack.begin(), cameBack.end(), it->get()) == cameBack.end() && !(*it)->IsOnline()) {
            left.push_back(it->get());
            MoveDeviceInfo(it->get(), false);
            offlineList.splice(offlineList.end(), onlineList, it);
            moved = true;
        }
        it = next;
    }

    std::erase_if(objects, [&onlineList](IEEE1394DeviceObject* object) {
        return std::any_of(onlineList.begin(), onlineList.end(),
                           [object](const std::unique_ptr<C1394Device>& d) { return d->GetDeviceOID() == object; });
    });

    bool added = false;
    try {
        std::vector<std::unique_ptr<C1394Device>> made;
        // All devices are constructed before the first is listed, so a failure here leaves only
        // the moves above to undo.
        for (IEEE1394DeviceObject* object : objects) made.push_back(std::make_unique<C1394Device>(bus, object));
        for (std::unique_ptr<C1394Device>& device : made) {
            // Catches what the object comparison above cannot: a GUID already listed under a
            // different device object.
            const bool known = std::any_of(onlineList.begin(), onlineList.end(),
                                           [&device](const std::unique_ptr<C1394Device>& d) {
                                               return IsSameDevice(d.get(), device.get());
                                           });
            if (known) continue;  // deleted with `made`
            C1394Device* examined = device.get();
            onlineList.push_back(std::move(device));
            added = true;
            UInt64 nodeGUID = 0;
            _DEVICE_INFO* record = nullptr;
            bool isNew = false;
            const TAResult info = examined->GetGUID(&nodeGUID) != kIOReturnSuccess
                                      ? S_FALSE
                                      : GetTarnAsyncDeviceInfo(examined, &record, &isNew);
            if (info == S_OK) {
                // When isNew is false, m_onlineRecords already owns the record, and a second
                // unique_ptr would delete it twice. A result other than S_OK or S_FALSE keeps the
                // device listed without a record, so later updates do not examine that object
                // again.
                if (isNew) m_onlineRecords.emplace_back(record);
            } else if (info == S_FALSE) {
                // Not an asynchronous device (or no GUID): forgotten, and looked at again after the next reset.
                onlineList.pop_back();
            }
        }
    } catch (...) {
        // Undo the moves: devices that left go back online, devices that came back go back offline.
        for (C1394Device* device : left) {
            const auto it = std::find_if(offlineList.begin(), offlineList.end(),
                                         [device](const std::unique_ptr<C1394Device>& d) { return d.get() == device; });
            if (it == offlineList.end()) continue;
            MoveDeviceInfo(device, true);
            onlineList.splice(onlineList.end(), offlineList, it);
        }
        for (C1394Device* device : cameBack) {
            const auto it = std::find_if(onlineList.begin(), onlineList.end(),
                                         [device](const std::unique_ptr<C1394Device>& d) { return d.get() == device; });
            if (it == onlineList.end()) continue;
            MoveDeviceInfo(device, false);
            offlineList.splice(offlineList.end(), onlineList, it);
        }
        return E_OUTOFMEMORY;
    }
    *changed = moved || added;
    return S_OK;
}

}  // namespace tarnasync
