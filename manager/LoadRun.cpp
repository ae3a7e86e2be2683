#include "LoadRun.h"

#include <algorithm>
#include <exception>
#include <map>
#include <mutex>
#include <optional>

#include "AlertKind.h"
#include "AlertLines.h"
#include "CTarnCMBusContainer.h"
#include "CTarnPreference.h"
#include "DeviceListing.h"
#include "ETarnException.h"
#include "ITarnDevice.h"
#include "LocalizedText.h"
#include "PresetCoverage.h"
#include "PutBackNote.h"
#include "SampleRateNote.h"
#include "TarnCMExceptions.h"

namespace {

// The devices of the network with those GUIDs (the computer's own aside) by the models the enabler knows them as, each
// told apart by its GUID from another present that reads the same: what can be said of them without asking the
// network. None where the enabler cannot list them.
std::vector<std::string> namedByModel(CTarnCMBusContainer& container, const std::vector<UInt64>& guids) {
    try {
        std::vector<DeviceInfo> devices;
        std::map<UInt64, DeviceFacts> present;
        for (const DeviceInfo& device : listDevices(container)) {
            if (device.modelID == 0) continue;
            present[device.guid].model = device.model;
            if (std::find(guids.begin(), guids.end(), device.guid) != guids.end()) devices.push_back(device);
        }
        return deviceNames(devices, present);
    } catch (...) {
        return {};  // the enabler could not list them: nothing is claimed
    }
}

// The name of the device the enabler blamed, as the manager names devices, or by its model where the network cannot
// say more now (a bus reset not heard yet); empty where it blamed none, or the device cannot be named at all.
std::string blamedName(CTarnCMBusContainer& container, VelmorTarn::ITarnDevice* device) {
    if (device == nullptr) return {};
    UInt64 guid = 0;
    try {
        guid = device->getGUID();
        if (std::string name = deviceNameOf(container, guid); !name.empty()) return name;
    } catch (...) {
        if (guid == 0) return {};  // a device that went away meanwhile is not named
    }
    const std::vector<std::string> names = namedByModel(container, {guid});
    return names.empty() ? std::string() : names.front();
}

// The line below the enabler's words where the load could not communicate with a device: the device it failed on, or
// the bus reset that interrupted the load, with the device it was setting up then where the enabler knows it.
std::string unreachableLine(CTarnCMBusContainer& container, const std::string& name) {
    if (container.busResetInterruptedTheLoad()) {
        return name.empty() ? localizedString("String.Load.BusReset")
                            : formatText(localizedString("String.Load.BusResetAt"), {name});
    }
    return name.empty() ? std::string() : formatText(localizedString("String.Load.FailedOn"), {name});
}

// Why a load that ended with an enabler's code failed: the enabler's words and, on a line of their own, the device
// they are about as the manager names devices: the one whose streams found no room on the bus, or the one the load
// could not reach (and whether a bus reset was why).
int translateLoadFailure(ETarnCode value, CTarnCMBusContainer& container, std::string& message) {
    VelmorTarn::ITarnDevice* device = container.offendingDevice();
    const int code = translateCode(value, device, message);
    if (code == VelmorTarn::failureCode<VelmorTarn::ETarnCommsException>()) {
        message = withLine(message, unreachableLine(container, blamedName(container, device)));
        return code;
    }
    if (code != VelmorTarn::failureCode<VelmorTarn::ETarnDeviceNoResources>()) return code;
    if (const std::string name = blamedName(container, device); !name.empty())
        message += "\n" + formatText(localizedString("String.No.Room"), {name});
    return code;
}

// Why a load that is not a rate change failed; below it, where the bus had no room for the streams, what the person
// can do about that (make room on the bus, or connect fewer devices in a program that connects them one by one:
// Yes only loads the same preset again), and the devices on the computer's other interfaces where this load's
// notice would have named them.
std::string withWhatCanBeDone(const std::string& why, int code, const LoadJob& job) {
    std::string message = why;
    if (code == VelmorTarn::failureCode<VelmorTarn::ETarnDeviceNoResources>())
        message = withLine(message, localizedString("String.No.Room.Hint"));
    if (job.nameElsewhere) message = withLine(message, devicesElsewhere(job.container));
    return message;
}

// The devices that did not answer when the network was read before the load, named as the manager names devices,
// and that the load changed nothing. A device that cannot say its facts now is named by its model.
std::string silentDevicesNote(const std::vector<UInt64>& guids, CTarnCMBusContainer& container) {
    std::vector<DeviceInfo> devices;
    std::map<UInt64, DeviceFacts> facts;
    try {
        for (const DeviceInfo& device : listDevices(container)) {
            if (device.modelID != 0 && std::find(guids.begin(), guids.end(), device.guid) != guids.end())
                devices.push_back(device);
        }
        facts = deviceFactsOf(container);
    } catch (...) {
        // Those not named yet are named by their models, or not at all.
    }
    if (devices.empty()) return ETarnDevicesSilentException(guids).getDescription();
    const std::vector<std::string> names = deviceNames(devices, facts);
    if (names.size() == 1) return formatText(localizedString("String.Device.Silent"), {names.front()});
    return formatText(localizedString("String.Device.SilentMany"), {nameList(names)});
}

// Where the network fell silent (or went) during the load: that it did, and whether the load had begun to change the
// network; if so, the devices this program left sending as far as the enabler knows (it ran their outputs and could
// not stop them), each named by its model where the network can no longer say more.
std::string silentNetworkNote(const LoadJob& job) {
    CTarnCMBusContainer& container = *job.container;
    const std::string preset = presetTitle(job.configPath);
    if (!container.loadReachedTheNetwork())
        return formatText(localizedString("String.Load.Silent.Before"), {preset});
    // Nothing more can be asked of the network now.
    std::vector<std::string> names;
    try {
        names = namedByModel(container, container.outputsLeftRunning());
    } catch (...) {
        // The enabler could not list them: nothing is claimed.
    }
    std::string running = localizedString("String.Load.LeftNothing");
    if (names.size() == 1) running = formatText(localizedString("String.Load.LeftRunning"), {names.front()});
    if (names.size() > 1) running = formatText(localizedString("String.Load.LeftRunningMany"), {nameList(names)});
    return withLine(formatText(localizedString("String.Load.Silent"), {preset}), running);
}

}  // namespace

void runLoad(LoadJob& job, SaveHandOff saveHandOff) {
    CTarnCMApp::LoadState& state = *job.state;
    if (job.container != nullptr) {
        int code = 0;
        std::string message;
        bool failed = true;
        bool unchanged = false;  // the load was refused before anything of the network changed
        try {
            // As the note and the notice asked the enabler: a spare device stands in for a missing one.
            job.container->loadConfiguration(job.configPath, kPresetLoadsAsTemplate);
            state.loadFinished = true;
            setConfigPathToPreference(job.configPath);
            setSampleRateToPreference(job.sampleRate);
            setRestoreGUIDToPreference(job.restoreGUID);
            savePreference();
            if (!job.onMainThread) saveHandOff(job.container, state);
            failed = false;
        } catch (const ETarnDevicesSilentException& silent) {
            code = kDevicesSilent;
            message = silentDevicesNote(silent.guids(), *job.container);
            unchanged = true;
        } catch (std::exception& e) {
            code = translateException(e, message);
        } catch (long value) {
            code = translateLoadFailure(value, *job.container, message);
        } catch (...) {
            code = 1;
        }
        if (failed) {
            int kind = job.rateWindowOpen ? kAlertRateChangeFailed : kAlertConnectionFailed;
            if (job.networkPresent && !job.networkPresent()) {
                // The network fell silent or went: the manager cannot work with it any more, nothing can be put
                // back and no attempt again can work. The alert says so, and what the load left.
                kind = kAlertApplicationEnds;
                code = kNetworkGone;
                message = silentNetworkNote(job);
            } else {
                if (!job.onMainThread && state.restoringRate) {
                    kind = kAlertRateRestoreFailed;
                    code = 1;
                }
                if (kind == kAlertConnectionFailed) message = withWhatCanBeDone(message, code, job);
                // Once why it failed is read (putting the network back names no device the load blamed), what the
                // network held before the load disconnected it is put back, and the last line says what it holds.
                const std::optional<VelmorTarn::PutBack> putBack = job.container->putNetworkBack();
                // A load refused before it changed anything leaves the network as it held it, as a put-back would.
                state.networkPutBack = unchanged || networkPutBack(putBack);
                message = withLine(message, putBackNote(putBack, *job.container));
            }
            state.loading = false;
            {
                std::lock_guard<std::mutex> lock(state.mutex);
                state.alertCode = code;
                state.errorMessage = message;
                state.alertKind = kind;
            }
            state.loadFailed = true;
            state.alertPending = true;
        }
    }
    saveHandOff(job.container, state);
    state.reconnect = false;
    state.loading = false;
    if (!job.onMainThread) state.restoringRate = false;
}
