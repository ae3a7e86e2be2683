// The root object's COM operations, its observers, its bus-reset work and its destruction.
#include "CTarnAsync.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <new>
#include <cstring>

#include "C1394.h"
#include "C1394Bus.h"
#include "C1394Device.h"
#include "C1394Interface.h"
#include "CTarnAsyncDev.h"
#include "UTimer.h"

namespace tarnasync {

namespace {

// A nickname that cannot be read is asked for once more after this pause.
constexpr UInt32 kNicknameRetryWaitMs = 1000;
// Destruction waits this long for a device-list update in progress.
constexpr UInt32 kUpdateFinishWaitMs = 1000;
// Event masks take the two root events' bits only.
constexpr UInt32 kObserverMaskLimit = TAE_DEVICECHANGE | TAE_BUSRESET;

}  // namespace

const V_GUID CTarnAsync::guid(0xA6F5A3DD, 0x6897, 0x444B, 0xAB, 0x55, 0x18, 0xC0, 0x08, 0x19, 0x08, 0x04);

void InitializeTARNAsyncDeviceInfo(_TARN_ASYNC_DEVICE_INFO* info) {
    if (info == nullptr) return;
    // Clears everything first; the all-ones values that mean unknown are then written over the
    // zeros.
    std::memset(info, 0, sizeof *info);
    info->guid = kUnknown64;
    info->featureTableAddress = kUnknown64;
    info->portFeatureIndex = kUnknown32;
    for (UInt32& value : info->featureValues) value = kUnknown32;
}

void CTarnAsync::InitializeTarnAsyncDeviceInfo(_DEVICE_INFO* info) {
    if (info == nullptr) return;
    // The whole record is cleared before the base part is set up, since clearing it afterwards
    // would wipe the all-ones values of that part.
    std::memset(static_cast<void*>(info), 0, sizeof *info);
    InitializeTARNAsyncDeviceInfo(info);
    info->descriptorBase = kUnknown64;
    info->infoBlockAddress = kUnknown64;
    info->moduleVendorID = kUnknown32;
    info->moduleModelID = kUnknown32;
}

CTarnAsync::CTarnAsync(IUnknown* outer, const V_GUID& factoryId, bool registerWithFactory)
    : CComObject(outer, factoryId, registerWithFactory, kITarnAsyncID) {
    Init_CTarnAsync();
}

CTarnAsync::~CTarnAsync() = default;

void CTarnAsync::Init_CTarnAsync() {
    // The event starts signalled, meaning no update is running; otherwise destroying an object
    // that never updated would sit out the full 1000 ms wait.
    m_updateFinished.SetEvent();
    m_busResetThread.StartThread(nullptr);
}

void CTarnAsync::Destroy() {
    Destroy_CTarnAsync();
    delete this;
}

// The order matters: the flag makes a running reset job skip its remaining notifications, joining
// the worker keeps further jobs off the lists, and only then are the devices and observers
// released and the buses closed.
void CTarnAsync::Destroy_CTarnAsync() {
    m_destroying = true;
    m_busResetThread.StopThread();
    m_updateFinished.Wait(kUpdateFinishWaitMs);
    ClearAll();
    ClearC1394IFAndBusObjects();
    m_1394.reset();
}

// Both lists are swapped out under the lock and released after it, so the Release of an observer
// or device does not run with the lock held here.
void CTarnAsync::ClearAll() {
    std::vector<CTarnAsyncDev*> opened;
    std::map<ITarnAsyncObserver*, UInt32> observers;
    {
        CCriticalSectionLocker lock(m_lock);
        opened.swap(m_openedDevices);
        observers.swap(m_observers);
    }
    // Each holds the reference of its creation; with the root no longer counting, this destroys it.
    for (CTarnAsyncDev* device : opened) device->NonDelegatingRelease();
    for (const auto& [observer, mask] : observers) observer->Release();
    CCriticalSectionLocker lock(m_lock);
    m_onlineRecords.clear();
    m_offlineRecords.clear();
    // Only the device lists are emptied; the map keeps its entry for each bus.
    for (auto& [bus, devices] : m_onlineDevices) devices.clear();
    for (auto& [bus, devices] : m_offlineDevices) devices.clear();
}

// A null milliseconds pointer is allowed and only tests whether the bus is known.
TAResult CTarnAsync::GetLastBusResetTime(C1394Bus* bus, UInt64* milliseconds) {
    std::lock_guard lock(m_resetTimesLock);
    const auto found = m_lastBusResetTime.find(bus);
    if (found == m_lastBusResetTime.end()) return E_FAIL;
    if (milliseconds != nullptr) *milliseconds = found->second;
    return S_OK;
}

TAResult CTarnAsync::SetBusResetTime(C1394Bus* bus) {
    std::lock_guard lock(m_resetTimesLock);
    const auto found = m_lastBusResetTime.find(bus);
    if (found == m_lastBusResetTime.end()) return E_FAIL;
    found->second = UTimer::GetMilliseconds();
    return S_OK;
}

// Does no work on the notifying thread beyond stamping the time and queuing the record; the worker
// does the rest.
void CTarnAsync::CallbackBusReset(void* refcon) {
    auto* record = static_cast<_BUS_RESET_NOTIFY_PARAM*>(refcon);
    if (record == nullptr || record->owner == nullptr || record->bus == nullptr) return;
    record->owner->m_busResetThread.StartBusReset(record);
}

// Stamps the time as the reset is queued, not when the worker reaches it. SetBusResetTime takes
// only m_resetTimesLock, so a notification does not wait for a GetDevs call that holds the object
// lock.
void CBusResetThreadForAsync::OnQueued(_BUS_RESET_NOTIFY_PARAM* const& item) { item->owner->SetBusResetTime(item->bus); }

void CBusResetThreadForAsync::Process(_BUS_RESET_NOTIFY_PARAM* item) { item->owner->BusResetProc(item->bus); }

// The references taken under the lock keep the chosen observers alive if one is unregistered
// before its turn. It may then still receive this event.
void CTarnAsync::NotifyObservers(UInt32 event) {
    std::vector<ITarnAsyncObserver*> chosen;
    {
        CCriticalSectionLocker lock(m_lock);
        for (const auto& [observer, mask] : m_observers) {
            if ((mask & event) == 0) continue;
            observer->AddRef();
            chosen.push_back(observer);
        }
    }
    for (ITarnAsyncObserver* observer : chosen) {
        // Tested for each observer, so a destruction that begins midway stops further calls, while
        // Release still balances each AddRef.
        if (!m_destroying) observer->Event(event);
        observer->Release();
    }
}

// Observers hear of the reset before the list is updated, and of a device change only after an
// update that succeeded and changed something. A bus that is offline gives no reset event.
void CTarnAsync::BusResetProc(C1394Bus* bus) {
    if (bus->IsOnline() && !m_destroying) NotifyObservers(TAE_BUSRESET);
    if (m_destroying) return;
    bool changed = false;
    if (UpdateDeviceList(bus, &changed) == S_OK && changed && !m_destroying) NotifyObservers(TAE_DEVICECHANGE);
}

// Holds the object lock throughout, including the one-second pause before a nickname is asked for
// again, so other calls that need the lock wait as long.
TAResult CTarnAsync::GetDevs(tagTADEVDATA* devices) {
    if (devices == nullptr) return E_INVALIDARG;
    CCriticalSectionLocker lock(m_lock);
    if (!m_initialized) {
        const TAResult initialized = Initialize();
        if (initialized != S_OK) return initialized;
    }
    // The last of records with equal GUIDs stands for the device.
    std::vector<_DEVICE_INFO*> chosen;
    // A record is skipped when a later one has the same GUID: for A, B, A the first A is dropped
    // and the result is B, A.
    for (auto it = m_onlineRecords.begin(); it != m_onlineRecords.end(); ++it) {
        const UInt64 nodeGUID = (*it)->guid;
        const bool later = std::any_of(std::next(it), m_onlineRecords.end(),
                                       [nodeGUID](const std::unique_ptr<_DEVICE_INFO>& r) { return r->guid == nodeGUID; });
        if (!later) chosen.push_back(it->get());
    }
    devices->count = static_cast<UInt32>(chosen.size());
    devices->entries = nullptr;
    // No devices is a success, with count 0 and a null entries pointer.
    if (chosen.empty()) return S_OK;
    devices->entries = static_cast<TADevEntry*>(std::malloc(chosen.size() * sizeof(TADevEntry)));
    if (devices->entries == nullptr) return E_OUTOFMEMORY;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        _DEVICE_INFO* record = chosen[i];
        TAResult read = GetNickname(record);
        if (read != S_OK) {
            UTimer::Wait(kNicknameRetryWaitMs);
            read = GetNickname(record);
        }
        // One nickname that fails twice fails the whole call; the array is freed and the count
        // reset, so the caller gets no partial list.
        if (read != S_OK) {
            devices->count = 0;
            std::free(devices->entries);
            devices->entries = nullptr;
            return read;
        }
        TADevEntry& entry = devices->entries[i];
        std::memset(&entry, 0, sizeof entry);
        entry.guid = record->guid;
        entry.moduleVendorId = record->moduleVendorID;
        entry.moduleModelId = record->moduleModelID;
        entry.nicknameWidth = record->nickname.width;
        entry.nicknameCharacterSet = record->nickname.characterSet;
        entry.nicknameLanguage = record->nickname.language;
        entry.nicknameLength = record->nickname.length;
        // Copies the whole fixed-size field whatever the nickname's length.
        std::memcpy(entry.nickname, record->nickname.text, sizeof entry.nickname);
    }
    return S_OK;
}

TAResult CTarnAsync::OpenDev(UInt64 deviceGUID, ITarnAsyncDev** out) {
    if (out == nullptr) return E_INVALIDARG;
    *out = nullptr;
    CCriticalSectionLocker lock(m_lock);
    if (!m_initialized) {
        const TAResult initialized = Initialize();
        if (initialized != S_OK) return initialized;
    }
    _DEVICE_INFO* record = nullptr;
    for (const auto& r : m_onlineRecords) {
        if (r->guid == deviceGUID) {
            record = r.get();
            break;
        }
    }
    if (record == nullptr) return E_FAIL;
    // A device that is already open is shared: the caller gets the same object with one more
    // reference, counted on the root.
    for (CTarnAsyncDev* opened : m_openedDevices) {
        if (opened->IsRightCTarnAsyncDev(deviceGUID)) {
            opened->AddRef();
            *out = opened;
            return S_OK;
        }
    }
    auto* device = new (std::nothrow) CTarnAsyncDev(this, V_GUID::FromBytes(kITarnAsyncDevID), false);
    if (device == nullptr) return E_OUTOFMEMORY;
    // Two references now exist: the creation reference on the device's own count, which ClearAll
    // gives back, and the caller's, which AddRef forwards to the root. An open device therefore
    // keeps the root alive.
    device->AddRef();
    const TAResult set = device->SetTARNAsyncDeviceInfo(record);
    if (set != S_OK) {
        device->Release();               // the caller's reference, counted on the root
        device->NonDelegatingRelease();  // the creation reference: the object goes
        return set;
    }
    // Listed only after its setup succeeded, so a later OpenDev cannot find a half-made device.
    m_openedDevices.push_back(device);
    *out = device;
    return S_OK;
}

// Adds an observer, changes its mask, or removes it when the mask is 0. Each registered observer
// holds one reference, however often its mask changes.
TAResult CTarnAsync::RegisterObserver(UInt32 mask, ITarnAsyncObserver* observer) {
    if (observer == nullptr || mask > kObserverMaskLimit) return E_INVALIDARG;
    CCriticalSectionLocker lock(m_lock);
    const auto found = m_observers.find(observer);
    if (found != m_observers.end()) {
        if (mask == 0) {
            // Erased before the release, which may destroy the observer, so the map does not keep
            // a dangling pointer.
            m_observers.erase(found);
            observer->Release();
        } else {
            found->second = mask;
        }
        return S_OK;
    }
    // Removing an observer that was not registered counts as success.
    if (mask == 0) return S_OK;
    try {
        m_observers.emplace(observer, mask);
    } catch (...) {
        return E_FAIL;
    }
    // Taken only once the entry is in the map, so a failed insertion leaves no reference to give
    // back. The lock is still held, so NotifyObservers cannot see the entry before its reference
    // exists.
    observer->AddRef();
    return S_OK;
}

}  // namespace tarnasync
