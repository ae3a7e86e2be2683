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

#include "CPlugInManager.h"
#include "DemoSystem.h"
#include "ETarnException.h"
#include "FailureText.h"
#include "HALPlugInInterfaces.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ItCMS.h"
#include "SimulatedStudio.h"
#include "StudioPatch.h"

namespace {

// The rates of the manager's sample-rate window.
constexpr UInt32 kPresetRates[] = {44100, 48000, 88200, 96000};
// A row's fallback rate: the rate the studio starts at.
constexpr UInt32 kRowRate = 48000;

constexpr const char* kPresetFolder = "/Library/Application Support/Tarn/Manager/Presets/";
constexpr const char* kPropertyList = "/Applications/Tarn Tools/TarnManager.app/Contents/Resources/TarnManager.plist";
constexpr const char* kApplicationConfiguration = "/Library/Application Support/Tarn/AppConfig/ApplicationProperties.tnp";

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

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

std::string propertyList(const std::vector<Row>& rows) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    text += "\t<key>CONFIGURATION_PATH</key>\n\t<string>" + escaped(kPresetFolder) + "</string>\n";
    text += "\t<key>APPCONFIG_PATH</key>\n\t<string>" + escaped(kApplicationConfiguration) + "</string>\n";
    text += "\t<key>DEVICE</key>\n\t<array>\n";
    for (const Row& row : rows) {
        text += "\t\t<dict>\n";
        text += "\t\t\t<key>vendor</key>\n\t\t\t<string>" + escaped(row.vendor) + "</string>\n";
        text += "\t\t\t<key>vendorID</key>\n\t\t\t<string>" + std::to_string(row.vendorID) + "</string>\n";
        text += "\t\t\t<key>model</key>\n\t\t\t<string>" + escaped(row.model) + "</string>\n";
        text += "\t\t\t<key>modelID</key>\n\t\t\t<string>" + std::to_string(row.modelID) + "</string>\n";
        text += "\t\t\t<key>samplingrate</key>\n\t\t\t<string>" + std::to_string(kRowRate) + "</string>\n";
        text += "\t\t</dict>\n";
    }
    text += "\t</array>\n</dict>\n</plist>\n";
    return text;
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
        demo::patchStudio(busManager);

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
