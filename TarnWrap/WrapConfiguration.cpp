// Configurations saved to and loaded from files, the names a load gave devices shortened, the network put back after
// a failed load with what other programs had left running that the load stopped, the service's last configuration,
// disconnecting everything, and the preset state that follows what was loaded: the preset metadata and
// "DisableChanSelectionControls".
#include <cctype>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "ApplicableConfiguration.h"
#include "ETarnException.h"
#include "GuidText.h"
#include "IApplicationProperties.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ItCMS.h"
#include "LeftSending.h"
#include "LoadInterruption.h"
#include "Loader.h"
#include "NotPutBackNow.h"
#include "PutBack.h"
#include "Saver.h"
#include "TarnWrap.h"
#include "WrapErrors.h"
#include "WrapState.h"

using VelmorTarn::ITarnBusManager;
using VelmorTarn::ITarnDevice;

namespace {

const char kPresetValid[] = "1";
const char kPresetInvalid[] = "0";
// The service's code for a configuration it will not apply (and for a file that cannot be read).
constexpr ETarnCode kRefusedConfiguration = 1021;
// Below the enabler's words where a bus reset overtook the load.
const char kBusResetInterrupted[] = "A bus reset interrupted the load.";

void setDisableChanSelectionControls(const char* value) {
    if (VelmorTarn::ItCMS* service = wrapState().m_pItCMS) {
        service->getApplicationProperties()->setValue(g_strDisableChanSelectionControls, value);
    }
}

// The text of a configuration file. A file that cannot be read fails with 1021 before the network is touched.
std::string readConfigurationFile(const char* path) {
    Loader loader(QString::fromLocal8Bit(path));
    QString text;
    if (!loader.load(text)) VelmorTarn::raise<VelmorTarn::ETarnFileOperationException>();
    return text.toStdString();
}

// A configuration the service refuses whole (1021) is no file operation that failed: the reason it gives ("the
// device VTR08 (7a30080000000002) runs at 48000 Hz, but ...") is the message, as a sentence.
std::string refusalReason(const std::string& configuration) {
    std::string why;
    if (VelmorTarn::isApplicableConfiguration(configuration, why) || why.empty()) return {};
    why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
    return why + ".";
}

// After a failed load: the preset no longer holds and nothing is loading.
void forgetFailedLoad() {
    setMetadata();
    presetInvalid();
    wrapState().m_bLoading = false;
}

// The wrapper code and message of a load that failed with the enabler's code; the configuration, where it was read.
// A load that could not reach a device names it, and says where a bus reset interrupted the load.
int loadFailure(ETarnCode code, const std::optional<std::string>& configuration, std::string& text) {
    VelmorTarn::ItCMS& service = *wrapState().m_pItCMS;
    const int result = translateEnablerCode(static_cast<OSStatus>(code), service.getOffendingDevice(), text);
    if (configuration && code == kRefusedConfiguration) {
        if (std::string reason = refusalReason(*configuration); !reason.empty()) text = std::move(reason);
    }
    if (code == VelmorTarn::failureCode<VelmorTarn::ETarnCommsException>() &&
        VelmorTarn::busResetInterruptedTheLoad(service)) {
        text += "\n " + std::string(kBusResetInterrupted);
    }
    return result;
}

// A device as the wrapper's messages quote it: the name the file gives it (its nickname, else its model name) and
// its GUID, which tells two devices of one name apart.
std::string quotedDevice(const VelmorTarn::ConfigurationDevice& device) {
    std::string name = device.nickname.empty() ? device.model : device.nickname;
    if (name.empty()) name = "(Unknown)";
    return "'" + name + "' (" + guidText(device.guid) + ")";
}

// Why a device was not put back, in words that stay true while the person reads them: one that had left the bus
// may be back by then (VelmorTarn::notPutBackWhyNow).
std::string whyNow(const VelmorTarn::DeviceNotPutBack& left) {
    return VelmorTarn::notPutBackWhyNow(wrapState().m_busMgrList, left);
}

// The last line of a message that had no room for every device not put back: how many it leaves out.
std::string moreLine(std::size_t more) {
    return "and " + std::to_string(more) + (more == 1 ? " more device" : " more devices");
}

// One line per device not put back, as many whole lines as the caller's buffer holds; where some have no room, the
// last line says how many are left out (WrapGetNotPutBack gives every one). A first line longer than the buffer alone
// is cut as every message is.
void copyNotPutBack(const std::vector<VelmorTarn::DeviceNotPutBack>& devices, char* message) {
    std::vector<std::string> lines;
    for (const VelmorTarn::DeviceNotPutBack& device : devices)
        lines.push_back(quotedDevice(device.device) + ": " + whyNow(device));
    const auto joined = [&](std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) text += (i == 0 ? "" : "\n") + lines[i];
        if (count < lines.size()) text += (count == 0 ? "" : "\n") + moreLine(lines.size() - count);
        return text;
    };
    // The most whole lines that fit with the count of the rest; at least the first, cut where it is too long.
    std::size_t count = lines.size();
    while (count > 1 && joined(count).size() >= TARN_WRAP_MESSAGE_SIZE) --count;
    if (count == 0 || count == lines.size() || joined(count).size() < TARN_WRAP_MESSAGE_SIZE) {
        copyWrapMessage(joined(count), message);
        return;
    }
    // The first line alone leaves no room for the count: it is cut so that the count still shows.
    const std::string more = "\n" + moreLine(lines.size() - 1);
    char first[TARN_WRAP_MESSAGE_SIZE];
    copyWrapMessage(lines.front(), first, TARN_WRAP_MESSAGE_SIZE - more.size());
    copyWrapMessage(first + more, message);
}

// What other programs left sending on the network now, read before a disconnection stops it (from the reading
// WrapReadNetworkSending kept in this bus generation, else from the devices); nothing where it cannot be read.
VelmorTarn::LeftSending leftSendingNow() {
    try {
        return VelmorTarn::LeftSending::of(wrapState().m_busMgrList, takeNetworkSending());
    } catch (...) {
        return {};
    }
}

}  // namespace

void setMetadata() {
    if (ITarnBusManager* first = wrapState().firstBusManager()) wrapState().m_metadataHelper.setMetadata(first);
}

void presetValid() { setDisableChanSelectionControls(kPresetValid); }

void presetInvalid() {
    wrapState().m_metadataHelper.setPresetInvalid();
    setDisableChanSelectionControls(kPresetInvalid);
}

void restoreDevicesInitialSelChannels() {
    ITarnBusManager* first = wrapState().firstBusManager();
    if (first == nullptr) return;
    std::vector<ITarnDevice*> devices;
    first->getDeviceList(devices, false);
    for (ITarnDevice* device : devices) {
        if (!device->isStreamingDriver()) device->restoreInitialSelChannels();
    }
}

bool WrapSaveConfiguration(const char* path) {
    try {
        std::string configuration;
        wrapState().m_pItCMS->getConfiguration(configuration);
        Saver saver(QString::fromLocal8Bit(path));
        return saver.save(QString::fromStdString(configuration));
    } catch (...) {
        return false;
    }
}

int WrapLoadConfiguration(const char* path, bool isTemplate, char* message) {
    WrapState& state = wrapState();
    int result = 0;
    std::optional<std::string> configuration;  // once the file has been read
    try {
        state.m_putBack.reset();
        configuration = readConfigurationFile(path);
        // The load disconnects the whole network first: what other programs left sending is read before, unless
        // WrapDisconnectAll read it before it disconnected the network for this load.
        if (!state.m_leftSending) state.m_leftSending = leftSendingNow();
        // No placeholders: a configuration naming a device that is not on the bus fails.
        state.m_pItCMS->setConfiguration(*configuration, isTemplate, false, true);
        // Loaded: there is nothing to put back, and the reading would only mislead a later put-back.
        state.m_leftSending.reset();
        setMetadata();
        if (state.m_metadataHelper.isMultidevice()) presetValid();
    } catch (const ETarnCode& code) {
        forgetFailedLoad();
        std::string text;
        result = loadFailure(code, configuration, text);
        copyWrapMessage(text, message);
    } catch (...) {
        forgetFailedLoad();
        copyWrapMessage(kWrapUnknownErrorMessage, message);
        result = kWrapUnknownError;
    }
    state.m_bLoading = false;
    return result;
}

int WrapPutConfigurationBack(const char* path, char* message) {
    WrapState& state = wrapState();
    std::optional<std::string> kept;  // once the file has been read
    long unread = 0;
    try {
        kept = readConfigurationFile(path);
    } catch (const ETarnCode& code) {
        unread = code;
    } catch (...) {
        unread = VelmorTarn::kTarnUnknownException;
    }
    // A kept file that cannot be read is put back as a text that is no configuration: that fails, but what the load
    // stopped of what other programs had left sending is told all the same.
    const VelmorTarn::LeftSending leftSending =
        std::exchange(state.m_leftSending, std::nullopt).value_or(VelmorTarn::LeftSending{});
    VelmorTarn::PutBack back = VelmorTarn::putNetworkBack(*state.m_pItCMS, kept.value_or(std::string()), leftSending);
    if (!kept) back.failure = unread;
    state.m_putBack = back;
    state.m_bLoading = false;
    switch (back.outcome) {
        case VelmorTarn::PutBack::Outcome::NothingHeld:
            // The failed load's own state stands: nothing was loaded.
            return kWrapPutBackNothingHeld;
        case VelmorTarn::PutBack::Outcome::Whole:
            // The network is as it was, with its preset metadata.
            setMetadata();
            if (state.m_metadataHelper.isMultidevice()) presetValid();
            return kWrapPutBackWhole;
        case VelmorTarn::PutBack::Outcome::WithoutSome:
            // What it held is back but for some devices: no preset holds.
            setMetadata();
            presetInvalid();
            copyNotPutBack(back.notPutBack, message);
            return kWrapPutBackWithoutSome;
        case VelmorTarn::PutBack::Outcome::Failed: break;
    }
    forgetFailedLoad();
    std::string text;
    loadFailure(back.failure, kept, text);
    copyWrapMessage(text, message);
    return kWrapPutBackFailed;
}

bool WrapCheckConfiguration(const char* path, char* why) {
    std::string reason;
    try {
        std::string text;
        if (VelmorTarn::readApplicableConfiguration(QString::fromLocal8Bit(path), text, reason)) return true;
    } catch (const std::bad_alloc&) {
        reason = "there is not enough memory to read it";
    } catch (...) {
        reason = "it cannot be read";
    }
    if (why != nullptr) copyWrapMessage(reason, why);
    return false;
}

uint32_t WrapGetOthersStopped(uint64_t* guids, uint32_t capacity) {
    const std::optional<VelmorTarn::PutBack>& back = wrapState().m_putBack;
    if (!back) return 0;
    const std::vector<uint64_t>& stopped = back->othersStopped;
    for (std::size_t i = 0; i < stopped.size() && i < capacity && guids != nullptr; ++i) guids[i] = stopped[i];
    return static_cast<uint32_t>(stopped.size());
}

uint32_t WrapGetNotPutBack(WrapNotPutBack* devices, uint32_t capacity) {
    const std::optional<VelmorTarn::PutBack>& back = wrapState().m_putBack;
    if (!back) return 0;
    const std::vector<VelmorTarn::DeviceNotPutBack>& left = back->notPutBack;
    for (std::size_t i = 0; i < left.size() && i < capacity && devices != nullptr; ++i) {
        devices[i].guid = left[i].device.guid;
        copyWrapName(left[i].device.model, devices[i].model);
        copyWrapName(left[i].device.nickname, devices[i].nickname);
        copyWrapName(whyNow(left[i]), devices[i].why);
    }
    return static_cast<uint32_t>(left.size());
}

uint32_t WrapGetPutBackSending(WrapDeviceSending* devices, uint32_t capacity) {
    const std::optional<VelmorTarn::PutBack>& back = wrapState().m_putBack;
    if (!back) return 0;
    const std::vector<VelmorTarn::DeviceSaid>& said = back->sending.devices();
    for (std::size_t i = 0; i < said.size() && i < capacity && devices != nullptr; ++i) {
        devices[i].guid = said[i].guid;
        devices[i].says = wrapSays(said[i].says);
    }
    return static_cast<uint32_t>(said.size());
}

UInt32 WrapGetShortenedNicknames(WrapShortenedNickname* names, UInt32 capacity) {
    VelmorTarn::ItCMS* service = wrapState().m_pItCMS;
    if (service == nullptr) return 0;
    const std::vector<VelmorTarn::ShortenedNickname> shortened = service->getShortenedNicknames();
    for (std::size_t i = 0; i < shortened.size() && i < capacity && names != nullptr; ++i) {
        names[i].guid = shortened[i].guid;
        copyWrapName(shortened[i].given, names[i].given);
        copyWrapName(shortened[i].kept, names[i].kept);
    }
    return static_cast<UInt32>(shortened.size());
}

void WrapLoadLastConfiguration() {
    WrapState& state = wrapState();
    state.m_bLoading = true;
    // A load of its own, which no put-back of this library follows.
    state.forgetLeftSending();
    if (c_bPersistenceEnabled) {
        try {
            state.m_pItCMS->loadLastConfiguration();
        } catch (const std::exception&) {
            forgetFailedLoad();
            throw std::exception();
        } catch (...) {
            state.m_bLoading = false;
            throw;
        }
        setMetadata();
        if (state.m_metadataHelper.isMultidevice()) presetValid();
    }
    state.m_bLoading = false;
}

void WrapDisconnectAll() {
    WrapState& state = wrapState();
    if (state.m_pItCMS == nullptr) return;
    // The disconnection stops what other programs left sending: read first, for the put-back after a load that
    // follows and fails to tell.
    state.m_putBack.reset();
    state.m_leftSending = leftSendingNow();
    try {
        state.m_pItCMS->disconnectAll();
    } catch (...) {
        // Disconnecting everything is best effort; what stays connected shows when the network is read back.
    }
    if (state.m_metadataHelper.isMultidevice()) restoreDevicesInitialSelChannels();
    presetInvalid();
}
