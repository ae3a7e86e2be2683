// The service's lifetime, the lookups over bus managers and devices, the sample rate and the word-clock master.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include <QString>

#include "FireWireInterfaces.h"
#include "HandOffFile.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ItCMS.h"
#include "NetworkTrouble.h"
#include "SampleRateSet.h"
#include "Saver.h"
#include "TarnWrap.h"
#include "WrapErrors.h"
#include "WrapState.h"

using VelmorTarn::ITarnBusManager;
using VelmorTarn::ITarnDevice;

namespace {

// The devices of a bus manager without placeholders: the live ones, then this computer's.
std::vector<ITarnDevice*> devicesOf(ITarnBusManager* busManager) {
    std::vector<ITarnDevice*> devices;
    busManager->getDeviceList(devices, false);
    return devices;
}

ITarnBusManager* busManagerNumber(UInt32 busNumber) {
    const auto& list = wrapState().m_busMgrList;
    return busNumber < list.size() ? list[busNumber] : nullptr;
}

// Leaves the service's save file empty. Without HOME there is no such file, and nothing to do.
void emptyServiceSaveFile() {
    const QString path = handOffPath();
    if (path.isEmpty()) return;
    try {
        Saver saver(path);
        saver.save(QString());
    } catch (...) {
        // Ending the service must not fail over a file nobody reads back.
    }
}

}  // namespace

void deleteBusMgr(ITarnBusManager* busManager) { delete busManager; }

void forceRecacheHelper(ITarnBusManager* busManager) { busManager->forceRecache(); }

void WrapMyExternal() {
    WrapState& state = wrapState();
    state.m_pItCMS = VelmorTarn::createtCMS();
    state.m_PlugInManager = std::make_unique<CPlugInManager>("Tarn/HAL", IID_IHALFactory);
    state.m_streamingDeviceisClckMstr = true;
    state.m_clockMaster = nullptr;
    state.m_bLoading = false;
    state.m_pItCMS->enumerateAndCreateBusManagers(state.m_PlugInManager.get(), state.m_busMgrList);
    for (ITarnBusManager* busManager : state.m_busMgrList) {
        state.m_busResetSubject.addSubject(busManager->getBusChangeSubject(), true);
    }
    if (ITarnBusManager* first = state.firstBusManager()) state.m_clockMaster = first->getConnectionManagerDevice();
    setMetadata();
}

void WrapDelete() {
    WrapState& state = wrapState();
    // Only a service that held the network (it made a bus manager, which opens the computer's stream device)
    // empties the hand-off file it kept. One that never held it (another program holds the network, the studio's
    // file could not be read, the computer has no FireWire) leaves the file as the program that holds, or held, the
    // network wrote it.
    if (!state.m_busMgrList.empty()) emptyServiceSaveFile();
    // The metadata item and the clock master belong to the bus managers about to go.
    state.m_metadataHelper.resetData();
    state.m_clockMaster = nullptr;
    state.forgetLeftSending();
    for (ITarnBusManager* busManager : state.m_busMgrList) deleteBusMgr(busManager);
    state.m_busMgrList.clear();
    state.m_PlugInManager.reset();
    // The service's reference is kept, as a client may still hold the service; the library only forgets it, so
    // that nothing here reaches the service once it has ended.
    state.m_pItCMS = nullptr;
}

namespace {

// The text in the caller's buffer of `size` bytes (none where the caller gives none), cut as every message the
// library gives is.
void TellInto(char* buffer, UInt32 size, const std::string& text) {
    if (buffer != nullptr && size != 0) copyWrapMessage(text, buffer, size);
}

}  // namespace

UInt32 WrapNetworkTrouble(long failure, char* detail, UInt32 size) {
    const VelmorTarn::NetworkTrouble trouble = VelmorTarn::networkTrouble(failure);
    const auto tell = [detail, size](const std::string& text) { TellInto(detail, size, text); };
    switch (trouble.kind) {
        case VelmorTarn::NetworkTroubleKind::HeldElsewhere:
            return TARN_WRAP_NETWORK_HELD;
        case VelmorTarn::NetworkTroubleKind::StreamDeviceFailed: {
            // The library's words for the enabler's code, then what failed.
            std::string message;
            translateEnablerCode(static_cast<OSStatus>(failure), nullptr, message);
            tell(message + "\n" + trouble.detail);
            return TARN_WRAP_STREAM_DEVICE_FAILED;
        }
        case VelmorTarn::NetworkTroubleKind::StudioFileUnreadable:
            tell(trouble.detail);
            return TARN_WRAP_STUDIO_UNREADABLE;
        case VelmorTarn::NetworkTroubleKind::Unknown:
            break;
    }
    return TARN_WRAP_NETWORK_TROUBLE_UNKNOWN;
}

bool WrapStudioFileFault(char* file, UInt32 fileSize, char* fault, UInt32 faultSize) {
    const VelmorTarn::StudioFileRefusal refusal = VelmorTarn::studioFileRefusal();
    if (refusal.file.empty()) return false;
    TellInto(file, fileSize, refusal.file);
    TellInto(fault, faultSize, refusal.fault);
    return true;
}

UInt32 WrapGetNumBuses(UInt32* count) {
    *count = static_cast<UInt32>(wrapState().m_busMgrList.size());
    return *count;
}

WrapHandle WrapGetBusManager(UInt32 busNumber, WrapHandle* busManager) {
    ITarnBusManager* found = busManagerNumber(busNumber);
    if (found == nullptr) return nullptr;
    *busManager = found;
    return found;
}

void WrapGetDevice(WrapHandle busManager, UInt32 deviceIndex, WrapHandle* device) {
    const std::vector<ITarnDevice*> devices = devicesOf(static_cast<ITarnBusManager*>(busManager));
    if (deviceIndex < devices.size()) *device = devices[deviceIndex];
}

void WrapGetDeviceFromBusNo(UInt32 busNumber, UInt32 deviceIndex, WrapHandle* device) {
    if (ITarnBusManager* busManager = busManagerNumber(busNumber)) WrapGetDevice(busManager, deviceIndex, device);
}

void WrapGetNumDevices(UInt32 busNumber, UInt32* count) {
    *count = 0;
    if (ITarnBusManager* busManager = busManagerNumber(busNumber)) {
        *count = static_cast<UInt32>(devicesOf(busManager).size());
    }
}

void WrapForceBusRecache() {
    for (ITarnBusManager* busManager : wrapState().m_busMgrList) forceRecacheHelper(busManager);
}

bool WrapIsLoading() { return wrapState().m_bLoading; }

UInt32 WrapGetUnmanagedDevices(WrapUnmanagedDevice* devices, UInt32 capacity) {
    ITarnBusManager* managed = wrapState().firstBusManager();
    if (managed == nullptr) return 0;
    const std::vector<VelmorTarn::UnmanagedDevice> found =
        VelmorTarn::devicesOnOtherInterfaces(managed->getConnectionManagerDevice()->getGUID());
    for (std::size_t i = 0; i < found.size() && i < capacity && devices != nullptr; ++i) {
        devices[i].guid = found[i].guid;
        copyWrapName(found[i].model, devices[i].model);
    }
    return static_cast<UInt32>(found.size());
}

bool WrapGetUnlistedNode(UInt32 physicalID, WrapUnmanagedDevice* node) {
    ITarnBusManager* managed = wrapState().firstBusManager();
    if (managed == nullptr || node == nullptr) return false;
    const std::optional<VelmorTarn::UnmanagedDevice> found =
        VelmorTarn::nodeOfTheManagedBus(managed->getConnectionManagerDevice()->getGUID(), physicalID);
    if (!found) return false;
    node->guid = found->guid;
    copyWrapName(found->model, node->model);
    return true;
}

void WrapSetClkMaster(bool streamingDeviceIsClockMaster) {
    wrapState().m_streamingDeviceisClckMstr = streamingDeviceIsClockMaster;
}

void WrapSetClockMaster(WrapHandle device) { wrapState().m_clockMaster = static_cast<ITarnDevice*>(device); }

WrapHandle WrapGetClockMaster(WrapHandle* device) {
    ITarnBusManager* first = wrapState().firstBusManager();
    if (first == nullptr) return nullptr;
    ITarnDevice* master = first->getClockMaster();
    wrapState().m_clockMaster = master;
    *device = master;
    return master;
}

void WrapSetSampleRate(UInt32 rate) {
    for (ITarnBusManager* busManager : wrapState().m_busMgrList) busManager->setSampleRate(rate);
}

UInt32 WrapGetSampleRate(UInt32* rate) {
    ITarnBusManager* first = wrapState().firstBusManager();
    if (first == nullptr) return 0;
    *rate = first->getSampleRate();
    return *rate;
}

std::vector<UInt32> WrapGetAvailableSampleRates(bool commonRatesOnly) {
    VelmorTarn::SampleRateSet result(commonRatesOnly);
    for (ITarnBusManager* busManager : wrapState().m_busMgrList)
        result.add(busManager->getAvailableSampleRates(commonRatesOnly));
    return result.rates();
}

void busChangeEvent() {
    WrapState& state = wrapState();
    ITarnBusManager* first = state.firstBusManager();
    if (first == nullptr) return;
    if (state.m_metadataHelper.isMultidevice() && !state.m_metadataHelper.presetDevicesPresent(first)) {
        presetInvalid();
    }
}

bool getMultipleDevicesConnected() { return wrapState().m_metadataHelper.isMultidevice(); }
