// Build tool: the connection manager's installed data, made by the enabler from the built-in studio with product
// code alone: the studio is the network the IOKit stand-in builds from the staged scenario, as for any program
// started by hand, driven by the transporters staged, so a device no staged transporter drives (the simulator's
// test devices when the tests are not built) is not in it. The studio is patched as the demo patches it, leaving
// out what names such a device, and the live configuration is saved once at each rate the manager offers (at a
// rate some device cannot run, the studio without that device, so that every preset is one the enabler applies),
// as presets ("Studio <rate>.tnx") in the manager's preset folder; the manager's property list "TarnManager.plist"
// names that folder, the application-configuration file and one row per device model of the studio.
//
//   tarn_manager_presets <stage folder> <output system root>
//
// The preset at one of the rates made as these are, of another studio, its scenario file named (what a test of the
// presets on that studio runs, so that the preset it judges is the tool's own):
//
//   tarn_manager_presets --of-studio <scenario> <rate> <stage folder> <output system root>
//
// The IOKit stand-in builds its network once per process, so the studio without a device is saved by a second
// run of the tool on a scenario without it:
//
//   TARN_SIM_SCENARIO=<scenario> tarn_manager_presets --at-rate <rate> <stage folder> <output file>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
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
#include "HostPath.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ItCMS.h"
#include "PatchSection.h"
#include "StudioPatch.h"

namespace {

// The rates of the manager's sample-rate window.
constexpr UInt32 kPresetRates[] = {44100, 48000, 88200, 96000};
// A row's fallback rate: the rate the studio starts at.
constexpr UInt32 kRowRate = 48000;

constexpr const char* kPresetFolder = "/Library/Application Support/Tarn/Manager/Presets/";
// The built-in studio, staged with the programs, and the variable that names another studio for the IOKit
// stand-in; the simulator daemon's socket variable is left out, so that the tool always builds its own.
constexpr const char* kStudioScenario = "/Library/Application Support/Tarn/Simulator/studio.json";
constexpr const char* kScenarioVariable = "TARN_SIM_SCENARIO";
constexpr const char* kDaemonSocketVariable = "TARN_SIM_SOCKET";
constexpr const char* kAtRateOption = "--at-rate";
constexpr const char* kOfStudioOption = "--of-studio";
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

// What one run of the enabler over a studio gives: the device rows, and at each rate the live configuration with
// the devices that could not follow the rate (a device keeps its own rate when its transporter refuses one).
struct RateResult {
    std::string configuration;
    std::set<UInt64> lagging;
};

struct Pass {
    std::string scenarioFile;  // the file the studio was built from
    std::vector<Row> rows;
    std::map<UInt32, RateResult> rates;
};

// The GUIDs of the devices a plug-in recognised.
std::set<UInt64> recognised(VelmorTarn::ITarnBusManager& busManager) {
    std::set<UInt64> guids;
    for (VelmorTarn::ITarnDevice* device : demo::studioDevices(busManager)) guids.insert(device->getGUID());
    return guids;
}

// The patch without what names a device that no plug-in recognised: the product has no transporter for it.
demo::PatchSection withoutUnrecognised(demo::PatchSection patch, const std::set<UInt64>& devices) {
    const auto missing = [&devices](const demo::PatchEnd& end) {
        return !end.computer && devices.count(end.guid) == 0;
    };
    if (patch.clockMaster != 0 && devices.count(patch.clockMaster) == 0) patch.clockMaster = 0;
    std::erase_if(patch.connections,
                  [&](const demo::PatchConnection& c) { return missing(c.from) || missing(c.to); });
    return patch;
}

// The studio the IOKit stand-in built (the built-in one, or the one TARN_SIM_SCENARIO names), patched as the demo
// patches it, saved at each rate. Failures are thrown as the enabler throws them.
Pass runPass(const std::vector<UInt32>& rates) {
    const char* named = std::getenv(kScenarioVariable);
    const std::string scenarioFile = named != nullptr && *named != '\0' ? named : platform::HostPath(kStudioScenario);
    VelmorTarn::ItCMS* service = VelmorTarn::createtCMS();
    CPlugInManager plugIns("Tarn/HAL", IID_IHALFactory);
    std::vector<VelmorTarn::ITarnBusManager*> busManagers;
    struct Release {
        std::vector<VelmorTarn::ITarnBusManager*>& busManagers;
        ~Release() {
            for (VelmorTarn::ITarnBusManager* busManager : busManagers) delete busManager;
            VelmorTarn::releaseCMS();
        }
    } release{busManagers};

    service->enumerateAndCreateBusManagers(&plugIns, busManagers);
    if (busManagers.empty()) throw std::runtime_error("the studio has no bus");
    VelmorTarn::ITarnBusManager& busManager = *busManagers.front();
    demo::patchStudio(busManager, withoutUnrecognised(demo::readPatchSection(scenarioFile), recognised(busManager)));

    Pass pass;
    pass.scenarioFile = scenarioFile;
    std::map<std::string, bool> seen;
    for (VelmorTarn::ITarnDevice* device : demo::studioDevices(busManager)) {
        const TransporterModelID id = device->getHALID();
        Row row{device->getNameString(VelmorTarn::kNameStringVendor), id.vendorID,
                device->getNameString(VelmorTarn::kNameStringModel), id.modelID};
        if (seen[row.model]) continue;
        seen[row.model] = true;
        pass.rows.push_back(row);
    }
    for (UInt32 rate : rates) {
        busManager.setSampleRate(rate);
        RateResult& result = pass.rates[rate];
        for (VelmorTarn::ITarnDevice* device : demo::studioDevices(busManager)) {
            if (device->getSampleRate() != rate) result.lagging.insert(device->getGUID());
        }
        service->getConfiguration(result.configuration);
    }
    return pass;
}

UInt64 guidOf(const QJsonValue& text) { return std::stoull(text.toString().toStdString(), nullptr, 16); }

// The scenario with those devices off the bus and the patch's connections to them left out: the studio as it
// runs at a rate those devices cannot follow. Written into the folder; the file's path.
std::string withoutDevices(const std::string& scenarioFile, const std::set<UInt64>& gone,
                           const std::filesystem::path& folder, UInt32 rate) {
    QFile file(QString::fromStdString(scenarioFile));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + scenarioFile);
    QJsonObject scenario = QJsonDocument::fromJson(file.readAll()).object();
    QJsonArray controllers = scenario["controllers"].toArray();
    for (qsizetype c = 0; c < controllers.size(); ++c) {
        QJsonObject controller = controllers[c].toObject();
        QJsonArray nodes = controller["nodes"].toArray();
        for (qsizetype n = 0; n < nodes.size(); ++n) {
            QJsonObject node = nodes[n].toObject();
            if (gone.count(guidOf(node["guid"])) != 0) node["present"] = false;
            nodes[n] = node;
        }
        controller["nodes"] = nodes;
        controllers[c] = controller;
    }
    scenario["controllers"] = controllers;
    if (scenario.contains("patch")) {
        QJsonObject patch = scenario["patch"].toObject();
        const auto names = [&gone](const QJsonValue& end) {
            const QJsonObject object = end.toObject();
            return object.contains("device") && gone.count(guidOf(object["device"])) != 0;
        };
        if (patch.contains("clockMaster") && gone.count(guidOf(patch["clockMaster"])) != 0) patch.remove("clockMaster");
        QJsonArray kept;
        for (const QJsonValue& connection : patch["connections"].toArray()) {
            if (!names(connection.toObject()["from"]) && !names(connection.toObject()["to"])) kept.append(connection);
        }
        patch["connections"] = kept;
        patch["rate"] = static_cast<qint64>(rate);
        scenario["patch"] = patch;
    }
    const std::filesystem::path path = folder / ("studio-" + std::to_string(rate) + ".json");
    writeFile(path, QJsonDocument(scenario).toJson().toStdString());
    return path.string();
}

std::string guidList(const std::set<UInt64>& guids) {
    std::string text;
    char one[24];
    for (UInt64 guid : guids) {
        std::snprintf(one, sizeof one, "%s%llx", text.empty() ? "" : ", ", static_cast<unsigned long long>(guid));
        text += one;
    }
    return text;
}

// The configuration at the rate of the studio the scenario file describes, made by a run of this tool on it.
std::string configurationWithout(const std::string& stage, const std::string& scenarioFile, UInt32 rate,
                                 const std::filesystem::path& scratch) {
    const std::filesystem::path result = scratch / ("Studio-" + std::to_string(rate) + ".tnx");
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kScenarioVariable, QString::fromStdString(scenarioFile));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string()),
              {kAtRateOption, QString::number(rate), QString::fromStdString(stage), QString::fromStdString(result)});
    if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        throw std::runtime_error("the studio without its lagging devices could not be saved at " +
                                 std::to_string(rate) + " Hz");
    }
    QFile file(QString::fromStdString(result.string()));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + result.string());
    return file.readAll().toStdString();
}

// The presets at the rates made (each of those the studio is saved at when not told), the studio saved at each of
// `rates` in turn.
void makePresets(const std::string& stage, const std::filesystem::path& out, const std::vector<UInt32>& rates,
                 const std::vector<UInt32>& made) {
    const Pass whole = runPass(rates);
    writeFile(out / std::string(kPropertyList).substr(1), propertyList(whole.rows));
    std::filesystem::path scratch;
    for (UInt32 rate : made) {
        std::string configuration = whole.rates.at(rate).configuration;
        const std::set<UInt64>& lagging = whole.rates.at(rate).lagging;
        // A device that cannot run at the rate would keep its own in the preset, and the enabler refuses a bus
        // whose devices disagree: the preset at that rate is the studio without it, as a studio would run then.
        if (!lagging.empty()) {
            if (scratch.empty()) {
                std::string name = (std::filesystem::temp_directory_path() / "tarn-presets-XXXXXX").string();
                if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
                scratch = name;
            }
            const std::string reduced = withoutDevices(whole.scenarioFile, lagging, scratch, rate);
            configuration = configurationWithout(stage, reduced, rate, scratch);
            std::printf("tarn_manager_presets: Studio %u leaves out %s (not at %u Hz)\n", static_cast<unsigned>(rate),
                        guidList(lagging).c_str(), static_cast<unsigned>(rate));
        }
        writeFile(out / (std::string(kPresetFolder).substr(1) + "Studio " + std::to_string(rate) + ".tnx"),
                  configuration);
    }
    if (!scratch.empty()) std::filesystem::remove_all(scratch);
}

// The second run: the studio TARN_SIM_SCENARIO names at one rate, which every device must follow.
void saveAtRate(UInt32 rate, const std::filesystem::path& file) {
    const RateResult result = runPass({rate}).rates.at(rate);
    if (!result.lagging.empty()) {
        throw std::runtime_error("the studio cannot run at " + std::to_string(rate) + " Hz: " + guidList(result.lagging));
    }
    writeFile(file, result.configuration);
}

// Runs the job in a system root of the tool's own over the stage; failures are said on standard error.
int run(const std::string& stage, const std::function<void()>& job) {
    demo::DemoSystem system(stage);
    system.sendTraceToLog();
    int result = 0;
    try {
        job();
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
    if (result != 0) system.keepTrace();
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const bool atRate = argc == 5 && std::string(argv[1]) == kAtRateOption;
    const bool ofStudio = argc == 6 && std::string(argv[1]) == kOfStudioOption;
    if (argc != 3 && !atRate && !ofStudio) {
        std::fprintf(stderr, "usage: tarn_manager_presets [--of-studio <scenario> <rate>] <stage folder> <output "
                             "system root>\n");
        return 2;
    }
    unsetenv(kDaemonSocketVariable);
    try {
        if (atRate) {
            const auto rate = static_cast<UInt32>(std::stoul(argv[2]));
            return run(argv[3], [&] { saveAtRate(rate, argv[4]); });
        }
        const std::vector<UInt32> rates(std::begin(kPresetRates), std::end(kPresetRates));
        if (ofStudio) {
            setenv(kScenarioVariable, argv[2], 1);
            const auto rate = static_cast<UInt32>(std::stoul(argv[3]));
            if (std::find(rates.begin(), rates.end(), rate) == rates.end()) {
                std::fprintf(stderr, "tarn_manager_presets: the manager has no preset at %s Hz\n", argv[3]);
                return 2;
            }
            return run(argv[4], [&] { makePresets(argv[4], argv[5], rates, {rate}); });
        }
        unsetenv(kScenarioVariable);  // the presets are those of the built-in studio
        const std::string stage = argv[1];
        const std::filesystem::path out = argv[2];
        return run(stage, [&] { makePresets(stage, out, rates, rates); });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tarn_manager_presets: %s\n", error.what());
        return 1;
    }
}
