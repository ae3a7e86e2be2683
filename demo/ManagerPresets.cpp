// Build tool: the connection manager's installed data, made by the enabler from the built-in studio. The studio is
// patched as the demo patches it, and the live configuration is saved once at each rate the manager offers, as
// presets ("Studio <rate>.tnx") in the manager's preset folder; the manager's property list "TarnManager.plist"
// names that folder, the application-configuration file and one row per device model of the studio.
//
//   tarn_manager_presets <stage folder> <output system root>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "CFArray.h"
#include "CFDictionary.h"
#include "CFPropertyList.h"
#include "CFString.h"
#include "CPlugInManager.h"
#include "DemoSystem.h"
#include "ETarnException.h"
#include "FailureText.h"
#include "HALPlugInInterfaces.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ItCMS.h"
#include "SimulatedStudio.h"
#include "PatchSection.h"
#include "StudioPatch.h"

namespace {

// The rates of the manager's sample-rate window.
constexpr UInt32 kPresetRates[] = {44100, 48000, 88200, 96000};
// A row's fallback rate: the rate the studio starts at.
constexpr UInt32 kRowRate = 48000;

constexpr const char* kPresetFolder = "/Library/Application Support/Tarn/Manager/Presets/";
constexpr const char* kPropertyList = "/Applications/Tarn Tools/TarnManager.app/Contents/Resources/TarnManager.plist";
constexpr const char* kApplicationConfiguration = "/Library/Application Support/Tarn/AppConfig/ApplicationProperties.tnp";

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

struct Row {
    std::string vendor;
    UInt32 vendorID;
    std::string model;
    UInt32 modelID;
};

// A new string (the caller releases it).
CFStringRef text(const std::string& value) {
    return CFStringCreateWithCString(nullptr, value.c_str(), kCFStringEncodingUTF8);
}

void setText(CFMutableDictionaryRef dictionary, const char* key, const std::string& value) {
    CFStringRef cfKey = text(key);
    CFStringRef cfValue = text(value);
    CFDictionarySetValue(dictionary, cfKey, cfValue);
    CFRelease(cfKey);
    CFRelease(cfValue);
}

// The property list "TarnManager": the preset folder, the application-configuration file and the device rows,
// every value a string.
std::string propertyList(const std::vector<Row>& rows) {
    CFMutableDictionaryRef list =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    setText(list, "CONFIGURATION_PATH", kPresetFolder);
    setText(list, "APPCONFIG_PATH", kApplicationConfiguration);
    CFMutableArrayRef devices = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (const Row& row : rows) {
        CFMutableDictionaryRef entry =
            CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        setText(entry, "vendor", row.vendor);
        setText(entry, "vendorID", std::to_string(row.vendorID));
        setText(entry, "model", row.model);
        setText(entry, "modelID", std::to_string(row.modelID));
        setText(entry, "samplingrate", std::to_string(kRowRate));
        CFArrayAppendValue(devices, entry);
        CFRelease(entry);
    }
    CFDictionarySetValue(list, CFSTR("DEVICE"), devices);
    CFRelease(devices);
    CFDataRef data = CFPropertyListCreateXMLData(nullptr, list);
    CFRelease(list);
    if (data == nullptr) throw std::runtime_error("the property list cannot be written");
    std::string xml(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), static_cast<std::size_t>(CFDataGetLength(data)));
    CFRelease(data);
    return xml;
}

int make(const std::string& stage, const std::filesystem::path& out) {
    demo::DemoSystem system(stage);
    system.sendTraceToLog();
    demo::SimulatedStudio studio("");
    VelmorTarn::ItCMS* service = VelmorTarn::createtCMS();
    CPlugInManager plugIns("Tarn/HAL", IID_IHALFactory);
    std::vector<VelmorTarn::ITarnBusManager*> busManagers;
    int result = 0;
    try {
        service->enumerateAndCreateBusManagers(&plugIns, busManagers);
        if (busManagers.empty()) throw std::runtime_error("the studio has no bus");
        VelmorTarn::ITarnBusManager& busManager = *busManagers.front();
        demo::patchStudio(busManager, demo::readPatchSection(studio.file()));

        std::vector<Row> rows;
        std::map<std::string, bool> seen;
        for (VelmorTarn::ITarnDevice* device : demo::studioDevices(busManager)) {
            const TransporterModelID id = device->getHALID();
            Row row{device->getNameString(VelmorTarn::kNameStringVendor), id.vendorID,
                    device->getNameString(VelmorTarn::kNameStringModel), id.modelID};
            if (seen[row.model]) continue;
            seen[row.model] = true;
            rows.push_back(row);
        }
        writeFile(out / std::string(kPropertyList).substr(1), propertyList(rows));

        for (UInt32 rate : kPresetRates) {
            busManager.setSampleRate(rate);
            std::string configuration;
            service->getConfiguration(configuration);
            writeFile(out / (std::string(kPresetFolder).substr(1) + "Studio " + std::to_string(rate) + ".tnx"),
                      configuration);
        }
    } catch (ETarnCode code) {
        std::fprintf(stderr, "tarn_manager_presets: %s\n", demo::describeFailure(code, nullptr).c_str());
        result = 1;
    } catch (VelmorTarn::ETarnException& failure) {
        std::fprintf(stderr, "tarn_manager_presets: %s\n", failure.getDescription());
        result = 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tarn_manager_presets: %s\n", error.what());
        result = 1;
    }
    for (VelmorTarn::ITarnBusManager* busManager : busManagers) delete busManager;
    VelmorTarn::releaseCMS();
    if (result != 0) system.keepTrace();
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tarn_manager_presets <stage folder> <output system root>\n");
        return 2;
    }
    try {
        return make(argv[1], argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tarn_manager_presets: %s\n", error.what());
        return 1;
    }
}
