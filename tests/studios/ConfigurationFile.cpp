/*
 * Turns configuration XML into buses, devices and plugs, then joins the plugs by the document's
 * connections. Each device's transporter is looked up first, and its elements serve to resolve the
 * stream position of every plug. Missing elements travel on as null ones and mostly end as zeros
 * or empty strings, not as errors. Joining is a separate second pass because plugs hold raw
 * pointers to each other and to their device: once it has begun, no device or plug may be added to
 * or removed from the vectors.
 */
#include "ConfigurationFile.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <algorithm>
#include <map>
#include <optional>

namespace tarn_test::studios {

namespace {

// An attribute's text; none where the element lacks it, which matches only another that lacks it.
using Identifier = std::optional<QString>;

// An attribute that is present but empty gives an empty string, which is not equal to none.
Identifier identifierOf(const QDomElement& element, const char* name) {
    if (element.isNull() || !element.hasAttribute(name)) return std::nullopt;
    return element.attribute(name);
}

// The first element of that name below the element, at any depth, in document order; null when none.
QDomElement firstBelow(const QDomElement& element, const char* name) {
    if (element.isNull()) return {};
    // With no match, item(0) is a null node and toElement keeps it null, so lookups can be chained
    // without a check at each step.
    return element.elementsByTagName(name).item(0).toElement();
}

// Elements nested inside another of the same name are listed as well. The copies are handles that
// share the document's nodes.
std::vector<QDomElement> allBelow(const QDomElement& element, const char* name) {
    std::vector<QDomElement> found;
    if (element.isNull()) return found;
    const QDomNodeList list = element.elementsByTagName(name);
    for (int i = 0; i < list.size(); ++i) found.push_back(list.item(i).toElement());
    return found;
}

// The first element of that name below the element whose attribute holds the identifier.
QDomElement firstLinked(const QDomElement& element, const char* name, const char* attribute, const Identifier& id) {
    for (const QDomElement& candidate : allBelow(element, name)) {
        if (identifierOf(candidate, attribute) == id) return candidate;
    }
    return {};
}

// A decimal value: white space around it allowed; absent or not a number: 0.
std::uint32_t decimalOf(const QDomElement& element, const char* name) {
    bool ok = false;
    // Negative, fractional and too large values fail as a whole: " 48000 " reads 48000, but
    // "48000.5" and "4294967296" read 0.
    const std::uint32_t value = element.attribute(name).trimmed().toUInt(&ok, 10);
    return ok ? value : 0;
}

std::uint64_t guidOf(const QDomElement& element) {
    bool ok = false;
    // Base 16, unlike the other numbers: "10" reads 16 here and 10 in decimalOf.
    const std::uint64_t value = element.attribute("GUID").trimmed().toULongLong(&ok, 16);
    return ok ? value : 0;
}

// The match is exact, so "Audio" or an absent plugType gives Other.
FilePlugKind kindOf(const QString& word) {
    if (word == "audio") return FilePlugKind::Audio;
    if (word == "midi") return FilePlugKind::MIDI;
    if (word == "clock") return FilePlugKind::Clock;
    return FilePlugKind::Other;
}

// Where a device's stream data lies: the transporter of the file's "HALs" its own element names.
struct StreamData {
    QDomElement nodeApplication;
    QDomElement nodeController;
    QDomElement profile;
};

StreamData streamDataOf(const QDomElement& hals, const Identifier& transporter) {
    const QDomElement device = firstBelow(firstLinked(hals, "Transporter", "halID", transporter), "DeviceTransporter");
    StreamData data{firstBelow(device, "NodeApplication"), firstBelow(device, "NodeController"), {}};
    // Filled in after the others because the search starts from the node controller just found. If
    // no transporter matched, all three are null.
    data.profile = firstBelow(data.nodeController, "NodeControlPlugProfile");
    return data;
}

// Follows a chain of ids. A driverPlugID of "5" finds the NodeApplicationPlug with id "5"; if that
// implements "9", the NodeControlPlug with id "9" gives sequence and data type, and its MUXPlugID
// leads to the MUXPlug that holds the isochID.
FilePlug plugOf(const QDomElement& element, const StreamData& data) {
    FilePlug plug;
    plug.endpoint = element.attribute("uniqueStreamEndpointID").toStdString();
    plug.name = element.attribute("plugName").toStdString();
    plug.input = element.attribute("direction") == "in";
    plug.kind = kindOf(element.attribute("plugType"));
    const QDomElement pcPlug = firstBelow(element, "TarnPCPlug");
    const QDomElement transporterPlug = firstBelow(element, "TarnTransporterPlug");
    // The computer's plug element wins if both are there. With neither, the id is none, which
    // matches an application plug that has no "id".
    const Identifier plugID = !pcPlug.isNull()             ? identifierOf(pcPlug, "driverPlugID")
                              : !transporterPlug.isNull() ? identifierOf(transporterPlug, "nodeAppPlugID")
                                                          : std::nullopt;
    const QDomElement application = firstLinked(data.nodeApplication, "NodeApplicationPlug", "id", plugID);
    // A missing application plug gives a present, empty id and not none, so that it cannot match a
    // control plug lacking its "id".
    const Identifier halID = application.isNull() ? Identifier{QString()} : identifierOf(application, "implements");
    const QDomElement control = firstLinked(data.profile, "NodeControlPlug", "id", halID);
    plug.sequence = decimalOf(control, "sequence");
    plug.dataType = decimalOf(control, "dataType");
    // Without a control plug the id is none, so only a MUXPlug that lacks an "id" can match;
    // otherwise isochID stays 0.
    const QDomElement mux = firstLinked(data.nodeController, "MUXPlug", "id", identifierOf(control, "MUXPlugID"));
    plug.isochID = decimalOf(mux, "isochID");
    return plug;
}

FileDevice deviceOf(const QDomElement& element, const QDomElement& hals) {
    FileDevice device;
    device.guid = guidOf(element);
    device.vendorID = decimalOf(element, "vendorID");
    device.modelID = decimalOf(element, "modelID");
    device.model = element.attribute("model").toStdString();
    device.nickname = element.attribute("nickName").toStdString();
    const QDomElement tarnDevice = firstBelow(element, "TarnDevice");
    QDomElement kind = firstBelow(tarnDevice, "TarnPC");
    Identifier transporter = identifierOf(kind, "associatedPCTransporter");
    // Must be set before kind is reassigned below, after which a non-null kind no longer means the
    // computer.
    device.computer = !kind.isNull();
    if (kind.isNull()) {
        kind = firstBelow(tarnDevice, "TarnTransporter");
        transporter = identifierOf(kind, "associatedDeviceTransporter");
    }
    if (kind.isNull()) return device;  // neither: no plugs, no rate
    const StreamData data = streamDataOf(hals, transporter);
    device.profileSampleRate = decimalOf(data.profile, "profileSampleRate");
    // Searched below the chosen kind, not the whole device element, so plugs lying elsewhere in
    // the device are left out.
    for (const QDomElement& plug : allBelow(kind, "TarnDevicePlug")) device.plugs.push_back(plugOf(plug, data));
    return device;
}

}  // namespace

// Like the queries after it, this rests on peers, which are empty until readConfigurationFile has
// joined the plugs. Plugs of kind Other count here.
bool FileDevice::hasOutputConnections() const {
    for (const FilePlug& plug : plugs) {
        if (!plug.input && plug.kind != FilePlugKind::Clock && !plug.peers.empty()) return true;
    }
    return false;
}

bool FileDevice::clocksOthers() const {
    for (const FilePlug& plug : plugs) {
        if (!plug.input && plug.kind == FilePlugKind::Clock && !plug.peers.empty()) return true;
    }
    return false;
}

// Direction plays no part: a device that only receives audio counts, one joined by MIDI alone does
// not.
bool FileDevice::carriesAudio() const {
    return std::any_of(plugs.begin(), plugs.end(),
                       [](const FilePlug& plug) { return plug.kind == FilePlugKind::Audio && !plug.peers.empty(); });
}

bool FileDevice::hasWordClock() const {
    return std::any_of(plugs.begin(), plugs.end(),
                       [](const FilePlug& plug) { return plug.kind == FilePlugKind::Clock && !plug.peers.empty(); });
}

ConfigurationFile readConfigurationFile(const std::string& text) {
    ConfigurationFile file;
    QDomDocument document;
    // The raw bytes are handed over so that the parser settles the encoding from the XML itself.
    if (!document.setContent(QByteArray::fromStdString(text))) return file;
    const QDomElement root = document.documentElement();
    file.configuration = root.tagName() == "TarnConfiguration";
    if (!file.configuration) return file;
    const QDomElement network = firstBelow(root, "IEEE1394Network");
    const QDomElement hals = firstBelow(root, "HALs");
    // configuration stays true here: the root was right, there are just no buses to report.
    if (network.isNull() || hals.isNull()) return file;

    for (const QDomElement& bus : allBelow(network, "IEEE1394Bus")) {
        // The reference holds only until the next emplace_back, which comes after this bus is
        // filled. A bus without devices keeps its empty entry, so the first bus stays the first.
        std::vector<FileDevice>& devices = file.buses.emplace_back();
        for (const QDomElement& device : allBelow(bus, "IEEE1394Device")) devices.push_back(deviceOf(device, hals));
    }
    // Every plug of the document by its endpoint id, the first of each id: the connections name plugs of any bus.
    std::map<std::string, FilePlug*> byEndpoint;
    // Pointers are taken only now that the vectors are complete; growing them later could move the
    // elements. Moving the whole file keeps the pointers good, as a moved vector hands over its
    // storage.
    for (std::vector<FileDevice>& devices : file.buses) {
        for (FileDevice& device : devices) {
            for (FilePlug& plug : device.plugs) {
                plug.device = &device;
                // emplace leaves an existing entry alone, which is what makes the first plug of a
                // repeated id win.
                byEndpoint.emplace(plug.endpoint, &plug);
            }
        }
    }
    for (const QDomElement& patch : allBelow(firstBelow(root, "Connections"), "Patch")) {
        const std::string source = patch.attribute("srcEndPointLocator").toStdString();
        const std::string destination = patch.attribute("destEndPointLocator").toStdString();
        // Plugs without an endpoint id are in the map under the empty string, so an empty locator
        // would otherwise find one of them.
        if (source.empty() || destination.empty()) continue;
        const auto from = byEndpoint.find(source);
        const auto to = byEndpoint.find(destination);
        if (from == byEndpoint.end() || to == byEndpoint.end()) continue;
        // A patch must run from an output to an input; one written the other way round is dropped,
        // not turned.
        if (from->second->input || !to->second->input) continue;
        // Both ends record the join, so either device can be asked about it. A patch listed twice
        // adds its peers twice.
        from->second->peers.push_back(to->second);
        to->second->peers.push_back(from->second);
    }
    return file;
}

const std::vector<FileDevice>& ConfigurationFile::firstBus() const {
    // A static empty list lets the function return a reference even without a bus. Otherwise the
    // reference points into this file and lasts no longer than it.
    static const std::vector<FileDevice> kNone;
    return buses.empty() ? kNone : buses.front();
}

}  // namespace tarn_test::studios
