#include "CTarnCMDocCtrl.h"

#include <filesystem>

#include "CFArray.h"
#include "CFBundle.h"
#include "CFStream.h"
#include "CFString.h"
#include "CTarnPreference.h"
#include "HostPath.h"
#include "ObjectText.h"

namespace {

// The preset folder's path must fit the path buffer.
constexpr std::size_t kPathBufferSize = 1024;
constexpr const char* kPresetExtension = ".tnx";
// A device row without its own rate.
constexpr unsigned long kDefaultRowRate = 48000;

// A preset's name holds the extension once, at its very end (so "x.tnx.bak" and "x.TNX" are not presets).
bool isPresetName(const std::string& name) {
    const std::size_t found = name.find(kPresetExtension);
    return found != std::string::npos && found + std::char_traits<char>::length(kPresetExtension) == name.size();
}

// A device's row of the device table: the row's model text begins the device's model text (an empty text begins
// every text).
bool rowFits(const DeviceInfo& row, const DeviceInfo& device) {
    return device.model.compare(0, row.model.size(), row.model) == 0;
}

std::optional<std::string> rowText(CFDictionaryRef row, const char* key) {
    CFStringRef cfKey = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    std::optional<std::string> text = objectText(CFDictionaryGetValue(row, cfKey));
    CFRelease(cfKey);
    return text;
}

}  // namespace

CTarnCMDocCtrl::~CTarnCMDocCtrl() {
    for (CTarnCMDoc* doc : m_docs) delete doc;
}

bool CTarnCMDocCtrl::InitTarnCMDocCtrl() {
    CFPropertyListRef list = nullptr;
    if (!LoadDeviceListTable(CFSTR("TarnManager"), CFSTR("plist"), &list)) return false;
    if (list == nullptr) return false;
    bool made = false;
    if (CFGetTypeID(list) == CFDictionaryGetTypeID()) {
        auto dictionary = static_cast<CFDictionaryRef>(list);
        made = CreateCTarnCMDocList(dictionary) && CreateCTarnCMDeviceList(dictionary);
    }
    CFRelease(list);
    return made;
}

bool CTarnCMDocCtrl::LoadDeviceListTable(CFStringRef name, CFStringRef type, CFPropertyListRef* out) {
    *out = nullptr;
    CFBundleRef bundle = CFBundleGetMainBundle();
    if (bundle == nullptr) return false;
    CFURLRef url = CFBundleCopyResourceURL(bundle, name, type, nullptr);
    if (url == nullptr) return false;
    CFReadStreamRef stream = CFReadStreamCreateWithFile(nullptr, url);
    CFRelease(url);
    if (stream == nullptr) return false;
    if (!CFReadStreamOpen(stream)) {
        CFRelease(stream);
        return false;
    }
    CFPropertyListFormat format = kCFPropertyListXMLFormat_v1_0;
    *out = CFPropertyListCreateFromStream(nullptr, stream, 0, kCFPropertyListImmutable, &format, nullptr);
    CFReadStreamClose(stream);
    CFRelease(stream);
    return true;
}

bool CTarnCMDocCtrl::CreateCTarnCMDocList(CFDictionaryRef dictionary) {
    const std::optional<std::string> folder =
        objectText(CFDictionaryGetValue(dictionary, CFSTR("CONFIGURATION_PATH")), kPathBufferSize);
    if (!folder) return false;
    m_presetFolder = *folder;

    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator entry(platform::HostFilePath(m_presetFolder), ec), end;
         !ec && entry != end; entry.increment(ec)) {
        const std::string name = entry->path().filename().string();
        if (isPresetName(name)) names.push_back(name);
    }
    if (ec || names.empty()) return false;
    for (const std::string& name : names) {
        auto* doc = new CTarnCMDoc(m_presetFolder + name);
        if (doc->LoadDeviceListTable()) m_docs.push_back(doc);
        else delete doc;
    }
    return true;
}

bool CTarnCMDocCtrl::CreateCTarnCMDeviceList(CFDictionaryRef dictionary) {
    CFTypeRef devices = CFDictionaryGetValue(dictionary, CFSTR("DEVICE"));
    if (devices == nullptr || CFGetTypeID(devices) != CFArrayGetTypeID()) return false;
    auto rows = static_cast<CFArrayRef>(devices);
    for (CFIndex i = 0; i < CFArrayGetCount(rows); ++i) {
        CFTypeRef entry = CFArrayGetValueAtIndex(rows, i);
        if (entry == nullptr || CFGetTypeID(entry) != CFDictionaryGetTypeID()) continue;
        auto row = static_cast<CFDictionaryRef>(entry);
        DeviceInfo info;
        info.vendor = rowText(row, "vendor").value_or(std::string());
        info.vendorID = decimalValue(rowText(row, "vendorID").value_or(std::string()));
        info.model = rowText(row, "model").value_or(std::string());
        info.modelID = decimalValue(rowText(row, "modelID").value_or(std::string()));
        info.submodel = rowText(row, "submodel").value_or(info.model);
        const std::optional<std::string> rate = rowText(row, "samplingrate");
        info.sampleRate = rate ? decimalValue(*rate) : kDefaultRowRate;
        m_deviceTable.push_back(info);
    }
    return true;
}

const DeviceInfo* CTarnCMDocCtrl::rowOf(const DeviceInfo& device) const {
    if (device.modelID == 0) return nullptr;
    for (const DeviceInfo& row : m_deviceTable) {
        if (rowFits(row, device)) return &row;
    }
    return nullptr;
}

void CTarnCMDocCtrl::ComplementDeviceInfo(std::vector<DeviceInfo>* devices) {
    for (DeviceInfo& device : *devices) {
        if (const DeviceInfo* row = rowOf(device)) device.submodel = row->model;
    }
}

bool CTarnCMDocCtrl::GetConfigurationInfo(std::vector<DeviceInfo> devices, unsigned long& rate, std::string& path,
                                          std::string& guid, std::string& name, bool usePreferences,
                                          bool rateWindowOpen, bool& showProgress, const PresetCoverages& coverages) {
    // Whether the preset, at the rate, holds the device (never the computer's own), as the enabler pairs them, and
    // connects the studio: a preset that joins none of the devices it holds to the computer connects nothing.
    auto holds = [&coverages](const CTarnCMDoc* doc, const DeviceInfo& device, unsigned long atRate) {
        if (doc->m_profileSampleRate != atRate || device.modelID == 0) return false;
        const auto coverage = coverages.find(doc->m_path);
        return coverage != coverages.end() && coverage->second.holds(device.guid) &&
               coverage->second.connectsTheComputer();
    };
    auto found = [&](const CTarnCMDoc* doc) {
        path = doc->m_path;
        name = presetTitle(path);
        return true;
    };
    auto deviceOf = [&devices](const std::string& guidOfIt) -> const DeviceInfo* {
        for (const DeviceInfo& device : devices) {
            if (device.modelID != 0 && guidText(device.guid) == guidOfIt) return &device;
        }
        return nullptr;
    };

    // Every device present takes part, whether the table lists it or not: whether a preset holds it is the
    // enabler's pairing alone. The rate of the last device the table lists is the fallback.
    unsigned long savedRate = rate;
    for (const DeviceInfo& device : devices) {
        if (const DeviceInfo* row = rowOf(device)) savedRate = row->sampleRate;
    }

    // A rate change keeps to the device the current preset was chosen for (`guid`), and looks for a preset at the
    // new rate that holds it. When none does (it cannot run at the rate), or nothing was loaded yet, the change is
    // still made where a preset at the rate holds another device present: the first such pair below.
    if (rateWindowOpen) {
        if (const DeviceInfo* device = deviceOf(guid)) {
            for (const CTarnCMDoc* doc : m_docs) {
                if (!holds(doc, *device, rate)) continue;
                showProgress = true;
                return found(doc);
            }
        }
        usePreferences = false;
    }

    // The preset loaded last, at the rate it was loaded at, while it holds the very device it was loaded for:
    // silently.
    if (usePreferences) {
        const std::string storedPath = getConfigPathFromPreference();
        const unsigned long storedRate = getSampleRateFromPreference();
        const std::string storedGuid = getRestoreGUIDFromPreference();
        const CTarnCMDoc* stored = storedPath.empty() ? nullptr : documentAt(storedPath);
        const DeviceInfo* device = deviceOf(storedGuid);
        if (stored != nullptr && device != nullptr && holds(stored, *device, storedRate)) {
            rate = storedRate;
            guid = storedGuid;
            showProgress = false;
            return found(stored);
        }
        rate = savedRate;
    }

    // Otherwise the first preset that holds a device at the rate.
    for (const DeviceInfo& device : devices) {
        for (const CTarnCMDoc* doc : m_docs) {
            if (!holds(doc, device, rate)) continue;
            guid = guidText(device.guid);
            showProgress = true;
            return found(doc);
        }
    }
    return false;
}

const CTarnCMDoc* CTarnCMDocCtrl::documentAt(const std::string& path) const {
    for (const CTarnCMDoc* doc : m_docs) {
        if (doc->m_path == path) return doc;
    }
    return nullptr;
}

const CTarnCMDoc* CTarnCMDocCtrl::unreadablePresetAt(unsigned long rate, const PresetCoverages& coverages) const {
    for (const CTarnCMDoc* doc : m_docs) {
        if (doc->m_profileSampleRate != rate) continue;
        const auto coverage = coverages.find(doc->m_path);
        if (coverage != coverages.end() && !coverage->second.readable) return doc;
    }
    return nullptr;
}
