/*
 * Turns scenario JSON into a started Network, or into a message that says where the scenario is
 * wrong. The file loaders end in loadScenarioText, which parses the text and hands the root object
 * to networkOf; that builds each controller with its computer, then its reserved bus resources,
 * then its nodes. The helpers throw ScenarioFault with the path of the offending value, which
 * loadScenarioText catches and stores in the ScenarioLoad, so the first fault ends the load. One
 * set of GUIDs is passed through the whole build, and the network starts only after everything has
 * been added.
 */
#include "fwsim/scenario/ScenarioLoader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <optional>
#include <set>
#include <stdexcept>

#include "HostPath.h"
#include "fwsim/scenario/DeviceModels.h"
#include "fwsim/scenario/JsonSyntaxFault.h"
#include "fwsim/scenario/ModelLinkSpeeds.h"
#include "fwsim/scenario/ModelParamsImpl.h"

namespace fwsim {

namespace {

// A fault found while reading; `where` is the path of the object it sits in.
struct ScenarioFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An empty path means the root object, whose faults carry no prefix; elsewhere the text reads like
// "controllers[0].nodes[2].guid: another node already has this GUID".
[[noreturn]] void fault(const std::string& where, const std::string& what) {
    throw ScenarioFault(where.empty() ? what : where + ": " + what);
}

// Without this check a misspelt optional key would silently leave its default in force.
void refuseUnknownKeys(const QJsonObject& object, const std::set<QString>& known, const std::string& where) {
    for (const QString& key : object.keys())
        if (!known.count(key)) fault(where, "unknown key \"" + key.toStdString() + "\"");
}

// An absent key arrives here as an undefined value and is refused as well, which is what makes
// "computer" mandatory.
QJsonObject objectAt(const QJsonValue& v, const std::string& where) {
    if (!v.isObject()) fault(where, "expected an object");
    return v.toObject();
}

UInt64 guidAt(const QJsonObject& o, const std::string& where) {
    const QJsonValue v = o.value("guid");
    UInt64 guid = 0;
    // Only a string will do: a JSON number is held as a double, which cannot hold every 64-bit
    // GUID exactly. A missing key fails here too, as a GUID has no default.
    if (!v.isString() || !parseHex(v.toString(), guid))
        fault(where + ".guid", "expected a string of 1 to 16 hexadecimal digits, such as \"0x4C7E150000000001\"");
    if (guid == 0 || guid == ~UInt64{0}) fault(where + ".guid", "0 and all ones are not valid GUIDs");
    return guid;
}

// Only an absent key takes the fallback; an explicit null is a fault. The range is checked before
// the cast, since converting an out-of-range double to an unsigned integer is undefined.
UInt32 integerAt(const QJsonObject& o, const char* key, UInt32 fallback, UInt32 largest, const std::string& where) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined()) return fallback;
    const double d = v.toDouble(-1);
    if (!v.isDouble() || d < 0 || d > largest || std::floor(d) != d)
        fault(where + "." + key, "expected an integer from 0 to " + std::to_string(largest));
    return static_cast<UInt32>(d);
}

bool flagAt(const QJsonObject& o, const char* key, bool fallback, const std::string& where) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined()) return fallback;
    if (!v.isBool()) fault(where + "." + key, "expected true or false");
    return v.toBool();
}

std::string textAt(const QJsonObject& o, const char* key, const std::string& fallback, const std::string& where) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined()) return fallback;
    if (!v.isString()) fault(where + "." + key, "expected a string");
    return v.toString().toStdString();
}

Speed speedAt(const QJsonObject& o, const std::string& where) {
    // The limit of 3200 is only a first sieve: 300 passes it as an integer and is left for
    // speedFromMbps to judge, while 5000 is already refused here with the range message.
    const UInt32 mbps = integerAt(o, "speed", 400, 3200, where);
    const auto speed = speedFromMbps(mbps);
    if (!speed) fault(where + ".speed", "expected 100, 200, 400 or 800");
    return *speed;
}

Computer computerAt(const QJsonObject& o, const std::string& where) {
    refuseUnknownKeys(o, {"guid", "speed", "maxRec", "vendorName", "modelName"}, where);
    // The defaults for maxRec and the two names come from a default-constructed Computer; the
    // default speed comes from speedAt instead.
    Computer description;
    description.guid = guidAt(o, where);
    description.speed = speedAt(o, where);
    description.maxRec = integerAt(o, "maxRec", description.maxRec, 14, where);
    description.vendorName = textAt(o, "vendorName", description.vendorName, where);
    description.modelName = textAt(o, "modelName", description.modelName, where);
    return description;
}

// Both keys are optional: an empty "irm" object still calls setPreallocated, with no channels and
// a bandwidth of 0. Repeated channel numbers are passed on as they stand.
void resourcesAt(const QJsonObject& o, Controller& controller, const std::string& where) {
    refuseUnknownKeys(o, {"channels", "bandwidth"}, where);
    std::vector<UInt8> channels;
    const QJsonValue list = o.value("channels");
    if (!list.isUndefined()) {
        if (!list.isArray()) fault(where + ".channels", "expected an array of channel numbers");
        const QJsonArray array = list.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            const double d = array[i].toDouble(-1);
            if (!array[i].isDouble() || d < 0 || d > 63 || std::floor(d) != d)
                fault(where + ".channels[" + std::to_string(i) + "]", "expected a channel from 0 to 63");
            channels.push_back(static_cast<UInt8>(d));
        }
    }
    const UInt32 bandwidth = integerAt(o, "bandwidth", 0, IsochResourceManager::kInitialBandwidth, where);
    controller.bus().irm().setPreallocated(std::move(channels), bandwidth);
}

void nodeAt(const QJsonObject& o, Controller& controller, std::set<UInt64>& guids, const std::string& where) {
    refuseUnknownKeys(o, {"model", "guid", "speed", "present", "contender", "params"}, where);
    const QJsonValue kindValue = o.value("model");
    if (!kindValue.isString()) fault(where + ".model", "expected the name of a device model, such as \"testnode\"");
    const std::string kind = kindValue.toString().toStdString();
    const DeviceModelFactory factory = DeviceModels::find(kind);
    if (!factory) fault(where + ".model", "unknown device model \"" + kind + "\"");
    const UInt64 guid = guidAt(o, where);
    // The GUID is claimed before the later checks; no rollback is needed, because a fault in any
    // of them abandons the whole load.
    if (!guids.insert(guid).second) fault(where + ".guid", "another node already has this GUID");
    const Speed speed = speedAt(o, where);
    if (const auto linked = linkSpeedOf(kind); linked && speed < linked->link) {
        std::string faster;
        // Lists the speeds from the link's own up to S800, stepping the enum's underlying value by
        // one. A VTR08 board on a 100 Mbit/s node gives "200, 400 or 800"; an HB7 device on a 200
        // Mbit/s node gives "400 or 800".
        for (Speed s = linked->link; s <= Speed::S800; s = static_cast<Speed>(static_cast<UInt8>(s) + 1))
            faster += (faster.empty() ? "" : s == Speed::S800 ? " or " : ", ") + std::to_string(speedMbps(s));
        fault(where + ".speed", std::string(linked->device) + " links at " + std::to_string(speedMbps(linked->link)) +
                                    " Mbit/s, and its node cannot run slower than its link: expected " + faster);
    }

    // The Impl is shared with the ModelParams given to the factory, so the keys it reads and the
    // faults it records can be inspected afterwards. Absent "params" leave the object empty, and
    // the reads then give their fallbacks.
    auto impl = std::make_shared<ModelParams::Impl>();
    const QJsonValue paramsValue = o.value("params");
    if (!paramsValue.isUndefined()) impl->object = objectAt(paramsValue, where + ".params");
    const ModelParams params(impl);
    std::unique_ptr<DeviceModel> model = factory(params, speed);
    // The recorded error already begins with the key, so it is joined with a dot and thrown
    // directly; fault() would put a colon between path and key. It is checked before the unread
    // keys and the null model, so that a bad value is what gets reported.
    if (!params.error().empty()) throw ScenarioFault(where + ".params." + params.error());
    for (const std::string& key : params.unreadKeys())
        fault(where + ".params", "unknown key \"" + key + "\" for model \"" + kind + "\"");
    if (!model) fault(where, "the model \"" + kind + "\" could not be made");

    Node* node = nullptr;
    try {
        node = &controller.addNode(guid, speed, std::move(model));
    } catch (const std::exception& e) {
        // loadScenarioText catches only ScenarioFault, so an exception from addNode is turned into
        // one here and gains the node's path.
        fault(where, e.what());
    }
    // Set only when the scenario has the key, so that otherwise the node keeps whatever addNode
    // gave it; the fallback of true is never used on this line.
    if (o.contains("contender")) node->setContender(flagAt(o, "contender", true, where));
    // An absent node is still added first and then switched off by its GUID, so the GUID stays
    // taken and no other node may use it.
    if (!flagAt(o, "present", true, where)) controller.bus().setPresent(guid, false);
}

std::unique_ptr<Network> networkOf(const QJsonObject& root, std::string& name) {
    // "patch" is the routing a program applies to the studio (the demo reads it); the network does not use it.
    refuseUnknownKeys(root, {"name", "controllers", "patch"}, "");
    // Stored in the caller's load before the controllers are read, so a scenario refused later on
    // still reports its name.
    name = textAt(root, "name", "", "");
    const QJsonValue list = root.value("controllers");
    if (!list.isArray() || list.toArray().isEmpty()) fault("controllers", "expected an array of at least one controller");
    auto network = std::make_unique<Network>();
    // Declared outside the loop, so a GUID must be unique across all the controllers and not just
    // on one bus.
    std::set<UInt64> guids;
    const QJsonArray controllers = list.toArray();
    for (qsizetype c = 0; c < controllers.size(); ++c) {
        const std::string where = "controllers[" + std::to_string(c) + "]";
        const QJsonObject o = objectAt(controllers[c], where);
        refuseUnknownKeys(o, {"computer", "nodes", "irm"}, where);
        const Computer description = computerAt(objectAt(o.value("computer"), where + ".computer"), where + ".computer");
        if (!guids.insert(description.guid).second) fault(where + ".computer.guid", "another node already has this GUID");
        Controller& controller = network->addController(description);
        if (o.contains("irm")) resourcesAt(objectAt(o.value("irm"), where + ".irm"), controller, where + ".irm");
        const QJsonValue nodes = o.value("nodes");
        // A controller without "nodes" is valid and holds just its computer.
        if (nodes.isUndefined()) continue;
        if (!nodes.isArray()) fault(where + ".nodes", "expected an array of nodes");
        const QJsonArray array = nodes.toArray();
        // A bus has 63 physical ids; the computer takes one.
        if (array.size() > 62) fault(where + ".nodes", "a bus holds at most 62 nodes besides the computer");
        for (qsizetype n = 0; n < array.size(); ++n) {
            const std::string nodeWhere = where + ".nodes[" + std::to_string(n) + "]";
            nodeAt(objectAt(array[n], nodeWhere), controller, guids, nodeWhere);
        }
    }
    // Comes last, once every bus has its nodes and reservations. A fault before this point
    // destroys the half-built network as the exception leaves the function.
    network->start();
    return network;
}

// A refusal: the source and the fault, apart and as one text.
void refuse(ScenarioLoad& load, const std::string& source, const std::string& fault) {
    load.source = source;
    load.fault = fault;
    load.error = source + ": " + fault;
}

}  // namespace

ScenarioLoad loadScenarioText(const std::string& json, const std::string& sourceName) {
    ScenarioLoad load;
    QJsonParseError parseError;
    // The text is passed on as raw bytes, so the parser's error offset counts bytes, which is what
    // positionOf takes.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // Told where a person finds it in the file; the reader's own words where the check finds no fault of the
        // grammar (a text nested too deeply).
        const std::optional<JsonSyntaxFault> fault = firstJsonSyntaxFault(json);
        const std::string where =
            fault ? describeFault(*fault)
                  : describePosition(positionOf(json, static_cast<std::size_t>(parseError.offset))) + ": " +
                        parseError.errorString().toStdString();
        refuse(load, sourceName, "not valid JSON at " + where);
        return load;
    }
    if (!document.isObject()) {
        refuse(load, sourceName, "expected a JSON object at the top");
        return load;
    }
    try {
        // When networkOf throws, the assignment does not happen and load.network keeps its initial
        // value; the error text then tells why.
        load.network = networkOf(document.object(), load.name);
    } catch (const ScenarioFault& e) {
        refuse(load, sourceName, e.what());
    }
    return load;
}

// The path doubles as the source name, so read errors and scenario faults both begin with it.
ScenarioLoad loadScenarioFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        ScenarioLoad load;
        refuse(load, path, "cannot be read: " + file.errorString().toStdString());
        return load;
    }
    return loadScenarioText(file.readAll().toStdString(), path);
}

ScenarioLoad loadStudioScenario() { return loadScenarioFile(platform::HostPath(kStudioScenarioPath)); }

}  // namespace fwsim
