/*
 * Rebuilds a GeneratedStudio from a scenario's JSON, so that its queries work on a kept file as on
 * a drawn studio. Each present node becomes a StudioDevice in file order, which is the chain order
 * the speed queries rely on. Its kind is found by reducing the node and each row of kDeviceKinds
 * to the same signature text and comparing the two. Optional fields that are absent take defaults,
 * while a bad GUID, a bad unit key or a node of no known kind ends the reading with
 * std::runtime_error. The seed is not read back and stays 0.
 */
#include "ScenarioStudio.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

namespace tarn_test::studios {

namespace {

std::uint64_t guidOf(const QJsonValue& value) {
    bool ok = false;
    // Base 16 takes the digits with or without "0x". A missing value or a JSON number reads as
    // empty text, which fails to convert and so throws.
    const std::uint64_t guid = value.toString().toULongLong(&ok, 16);
    if (!ok) throw std::runtime_error("not a GUID: " + value.toString().toStdString());
    return guid;
}

// A test node's unit key (24 bits): hexadecimal text or a number, as the simulator reads it; the fallback when
// the file gives none.
std::uint64_t unitKeyOf(const QJsonValue& value, std::uint64_t fallback) {
    if (value.isUndefined()) return fallback;
    if (value.isDouble()) return static_cast<std::uint64_t>(value.toInteger());
    QString text = value.toString();
    if (text.startsWith("0x", Qt::CaseInsensitive)) text = text.mid(2);
    bool ok = false;
    const std::uint64_t key = text.toULongLong(&ok, 16);
    if (!ok) throw std::runtime_error("not a unit key: " + value.toString().toStdString());
    return key;
}

// Whether a test plug-in answers a test node's unit keys (the vendor's and one of the test plug-ins' models).
bool testPlugInAnswers(const QJsonObject& params) {
    if (unitKeyOf(params["tarnVendor"], kTestNodeVendor) != kTestNodeVendor) return false;
    // A node that names no model gets the first listed one, so a test node without parameters
    // counts as answered.
    const std::uint64_t model = unitKeyOf(params["tarnModel"], unitKeyOf(QString::fromLatin1(kTestNodeModels[0]), 0));
    for (const char* listed : kTestNodeModels) {
        if (unitKeyOf(QString::fromLatin1(listed), 0) == model) return true;
    }
    return false;
}

// What tells the kinds of one model apart: the HB7 family's profile and mode switch, the KSV's plug layouts, whether
// a plug-in answers a test node's unit keys.
std::string signature(const QString& model, const QJsonObject& params) {
    // Each default makes an absent parameter equal to its spelled-out value. An HB7 node without a
    // profile gives "hb7/hb7//0", the plain board; the ZK16 card gives "hb7/zk16/zk16/0" and, in
    // its ZK8 position, "hb7/zk16/zk8/0"; a KSV with plugLayouts 1 gives "ksv///1". A new kind
    // that shares a model with another row needs something here that sets it apart, or the earlier
    // row is found for both.
    const QString profile = params["profile"].toString(model == "hb7" ? "hb7" : "");
    const QString mode = profile == "zk16" ? params["modeSwitch"].toString("zk16") : "";
    const QString unlisted = model == "testnode" && !testPlugInAnswers(params) ? "/unlisted" : "";
    return (model + "/" + profile + "/" + mode + "/" + QString::number(params["plugLayouts"].toInt(0)) + unlisted)
        .toStdString();
}

const DeviceKind& kindOf(const QJsonObject& node) {
    const std::string wanted = signature(node["model"].toString(), node["params"].toObject());
    for (const DeviceKind& kind : kDeviceKinds) {
        // The rows keep their parameters without braces, so they are put back before parsing; ""
        // becomes an empty object. Going through signature() as well gives both sides the same
        // defaults.
        const QJsonObject fixed = QJsonDocument::fromJson(QByteArray("{") + kind.params + "}").object();
        if (signature(kind.model, fixed) == wanted) return kind;
    }
    throw std::runtime_error("no kind of device for the node " + node["guid"].toString().toStdString());
}

StudioDevice deviceOf(const QJsonObject& node) {
    StudioDevice device;
    device.kind = &kindOf(node);
    device.guid = guidOf(node["guid"]);
    device.speed = node["speed"].toInt(kComputerSpeed);
    const QJsonObject params = node["params"].toObject();
    device.params = QJsonDocument(params).toJson(QJsonDocument::Compact).toStdString();
    // Takes off the outer braces, as StudioDevice::params is kept without them; "{}" becomes "",
    // which scenario() then leaves out.
    device.params = device.params.substr(1, device.params.size() - 2);
    device.modelName = params.contains("modelName") ? params["modelName"].toString().toStdString()
                                                    : device.kind->modelName;
    if (device.kind->variation == Variation::KsvNickname) {
        // The default stands in only for a nickname that is absent or not text. One given as ""
        // stays empty, and shownName() then falls back to the model name.
        device.nickname = params["nickname"].toString(kKsvDefaultNickname).toStdString();
    } else if (params.contains("nickname")) {
        device.nickname = params["nickname"].toString().toStdString();
    }
    return device;
}

PatchEnd endOf(const QJsonObject& end) {
    // GUID 0 marks the computer's end, which has a stream name and no plug.
    if (end.contains("computer")) return {0, 0, end["computer"].toString().toStdString()};
    return {guidOf(end["device"]), end["plug"].toInt(), ""};
}

}  // namespace

GeneratedStudio studioOfScenario(const std::string& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    if (error.error != QJsonParseError::NoError) throw std::runtime_error(error.errorString().toStdString());
    const QJsonObject root = document.object();
    GeneratedStudio studio;
    // A missing key reads as an empty array, so well-formed JSON without controllers gives a
    // studio with no buses rather than an error.
    for (const QJsonValue& value : root["controllers"].toArray()) {
        const QJsonObject controller = value.toObject();
        StudioBus& bus = studio.buses.emplace_back();
        bus.computerGuid = guidOf(controller["computer"].toObject()["guid"]);
        bus.computerSpeed = controller["computer"].toObject()["speed"].toInt(kComputerSpeed);
        for (const QJsonValue& channel : controller["irm"].toObject()["channels"].toArray())
            bus.heldChannels.push_back(channel.toInt());
        bus.heldBandwidth = controller["irm"].toObject()["bandwidth"].toInt();
        // A node that is not present is not on the bus: nothing reaches it, it slows nothing.
        for (const QJsonValue& node : controller["nodes"].toArray()) {
            if (node.toObject()["present"].toBool(true)) bus.devices.push_back(deviceOf(node.toObject()));
        }
    }
    const QJsonObject patch = root["patch"].toObject();
    // The plan's own rate, 48000, stays when the file gives none.
    studio.patch.rate = patch["rate"].toInt(studio.patch.rate);
    if (patch.contains("clockMaster")) studio.patch.clockMaster = guidOf(patch["clockMaster"]);
    for (const QJsonValue& value : patch["connections"].toArray()) {
        const QJsonObject connection = value.toObject();
        // PatchConnection::kind is a bare pointer, so it gets a literal that outlives the JSON
        // document; whatever is not "midi" counts as audio.
        studio.patch.connections.push_back({connection["kind"].toString() == "midi" ? "midi" : "audio",
                                            endOf(connection["from"].toObject()),
                                            endOf(connection["to"].toObject())});
    }
    return studio;
}

}  // namespace tarn_test::studios
