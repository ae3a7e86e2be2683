// Builds configuration files as text for the reader's tests, element by element, so that each test states only
// what it varies. Devices carry their HAL descriptions; the file's "HALs" is made from all of them.
#pragma once

#include <string>
#include <vector>

namespace xml_test {

// The link ties a plug's entries together: link "a" gives the endpoint "{u-a}", the control plug
// "{i-a}" and the MUX plug "{m-a}". Links should therefore differ between plugs of one file,
// unless a test wants the clash.
struct PlugSpec {
    std::string link;             // the link id ("driverPlugID" / "nodeAppPlugID"), also the HAL ids' stem
    const char* direction = "out";
    std::string dataType = "0";
    unsigned sequence = 0;
    unsigned subSequence = 0;
    std::string unique{};         // "uniqueStreamEndpointID"; "{u-" + link + "}" when empty
    std::string name{};           // "plugName"; the link when empty
};

// The defaults describe a single device that is not the computer. A second device in the same file
// needs its own guid and transporter, because the defaults would repeat "4c7e150000000001" and
// "{t-1}".
struct DeviceSpec {
    std::string model = "QD4";
    std::string modelID = "65537";
    std::string guid = "4c7e150000000001";
    std::string typeElement = "TarnTransporter";  // "" for none
    std::string transporter = "{t-1}";
    std::vector<PlugSpec> plugs{};
    std::string metadata{};      // "Metadata" elements of the device
    std::string rate = "48000";  // "profileSampleRate"
    bool tarnDevice = true;
    std::string extraAttributes{};
};

// The leading space lets calls be chained straight after an element name. The value goes in
// unescaped, so a test that wants a quote or ampersand in it has to pass the reference itself.
inline std::string Attr(const std::string& name, const std::string& value) { return " " + name + "=\"" + value + "\""; }

inline std::string UniqueOf(const PlugSpec& p) { return p.unique.empty() ? "{u-" + p.link + "}" : p.unique; }

// Nests PHY, then the metadata, then the type element with its plugs. With tarnDevice false only
// the PHY remains; with an empty typeElement the metadata stays but the plugs are dropped, even if
// the spec lists some.
inline std::string DeviceXml(const DeviceSpec& d) {
    // The type element alone decides this, and with it the transporter attribute's name and
    // whether plugs carry "driverPlugID" or "nodeAppPlugID".
    const bool computer = d.typeElement == "TarnPC";
    std::string x = "<IEEE1394Device" + Attr("vendorID", "5537301") + Attr("nickName", "Nick " + d.model) +
                    Attr("model", d.model) + Attr("modelID", d.modelID) + Attr("GUID", d.guid) +
                    Attr("vendor", "Velmor") + d.extraAttributes + ">";
    x += "<PHY><Port connectorType=\"beta\" id=\"{P-1}\"/></PHY>";
    if (d.tarnDevice) {
        x += "<TarnDevice><MetadataContainer>" + d.metadata + "</MetadataContainer>";
        if (!d.typeElement.empty()) {
            // The transporter id written here equals the "halID" that TransporterXml writes, which
            // is how a device finds its HAL description.
            x += "<" + d.typeElement +
                 Attr(computer ? "associatedPCTransporter" : "associatedDeviceTransporter", d.transporter) + ">";
            for (const PlugSpec& p : d.plugs) {
                // The data type is not written here but on the control plug in TransporterXml.
                x += "<TarnDevicePlug" + Attr("uniqueStreamEndpointID", UniqueOf(p)) +
                     Attr("plugName", p.name.empty() ? p.link : p.name) + Attr("plugType", "ignored") +
                     Attr("direction", p.direction) + "><MetadataContainer/>";
                x += computer ? "<TarnPCPlug" + Attr("driverPlugID", p.link) + "/>"
                              : "<TarnTransporterPlug" + Attr("nodeAppPlugID", p.link) + "/>";
                x += "</TarnDevicePlug>";
            }
            x += "</" + d.typeElement + ">";
        }
        x += "</TarnDevice>";
    }
    return x + "</IEEE1394Device>\n";
}

// Describes the same plugs in three lists chained by id. For link "a", the application plug "a"
// implements "{i-a}", the control plug "{i-a}" names the MUX plug "{m-a}", and the last loop
// writes that MUX plug. Changing one prefix without its partner breaks the chain.
inline std::string TransporterXml(const DeviceSpec& d) {
    std::string x = "<Transporter" + Attr("halID", d.transporter) + "><DeviceTransporter><NodeApplication>";
    for (const PlugSpec& p : d.plugs) {
        x += "<NodeApplicationPlug" + Attr("implements", "{i-" + p.link + "}") + Attr("id", p.link) + "/>";
    }
    x += "</NodeApplication><NodeController><NodeControlPlugProfile" + Attr("profileSampleRate", d.rate) + ">";
    for (const PlugSpec& p : d.plugs) {
        // One spec value fills both the data type and its capabilities, so the two cannot disagree
        // in a built file.
        x += "<NodeControlPlug" + Attr("MUXPlugID", "{m-" + p.link + "}") + Attr("dataTypeCapabilities", p.dataType) +
             Attr("subSequence", std::to_string(p.subSequence)) + Attr("dataType", p.dataType) +
             Attr("sequence", std::to_string(p.sequence)) + Attr("id", "{i-" + p.link + "}") + "/>";
    }
    x += "</NodeControlPlugProfile>";
    for (const PlugSpec& p : d.plugs) x += "<MUXPlug" + Attr("isochID", "3") + Attr("id", "{m-" + p.link + "}") + "/>";
    return x + "</NodeController></DeviceTransporter></Transporter>\n";
}

// The metadata container is written even when busMetadata is empty, and it comes before the
// devices.
inline std::string BusXml(const std::vector<DeviceSpec>& devices, const std::string& busMetadata = "") {
    std::string x = "<IEEE1394Bus" + Attr("virtualBusID", "{V-1}") + Attr("deviceGeneration", "7") +
                    Attr("busID", "{B-1}") + Attr("busName", "Studio") + "><MetadataContainer>" + busMetadata +
                    "</MetadataContainer>\n";
    for (const DeviceSpec& d : devices) x += DeviceXml(d);
    return x + "</IEEE1394Bus>\n";
}

inline std::string NetworkXml(const std::string& buses) {
    return "<IEEE1394Network busConfigGeneration=\"5\">\n" + buses + "</IEEE1394Network>\n";
}

// Writes a transporter for each spec, including those whose tarnDevice is false or whose
// typeElement is empty, although their device elements do not refer to it.
inline std::string HalsXml(const std::vector<DeviceSpec>& devices) {
    std::string x = "<HALs>\n";
    for (const DeviceSpec& d : devices) x += TransporterXml(d);
    return x + "</HALs>\n";
}

// Each pair is source first, destination second. The ids are written as given and not checked
// against any plug, so a test can also name an endpoint that no device has.
inline std::string ConnectionsXml(const std::vector<std::pair<std::string, std::string>>& patches) {
    std::string x = "<Connections>\n";
    for (const auto& [src, dest] : patches) {
        x += "<Patch" + Attr("srcEndPointLocator", src) + Attr("destEndPointLocator", dest) + "/>\n";
    }
    return x + "</Connections>\n";
}

inline std::string ConfigXml(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TarnConfiguration xmlns=\"urn:velmor:tarn:configuration\" "
           "schemaVersion=\"1\">\n" +
           body + "</TarnConfiguration>\n";
}

// One network of one bus holding the devices, their HALs and the patches.
inline std::string OneBusFile(const std::vector<DeviceSpec>& devices,
                              const std::vector<std::pair<std::string, std::string>>& patches = {},
                              const std::string& busMetadata = "") {
    // The same specs go to the bus and to the HALs, which keeps the ids on both sides matching.
    return ConfigXml(NetworkXml(BusXml(devices, busMetadata)) + HalsXml(devices) + ConnectionsXml(patches));
}

// A "Metadata" element of the patchbay holding content in its CDATA.
inline std::string PatchbayMetadata(const std::string& content) {
    // The creator ID is kPatchbayCreatorID in upper case, so it matches only where case is folded
    // before comparing. Content sits raw inside the CDATA section and must not contain "]]>",
    // which would end it early.
    return "<Metadata dataTypeID=\"{00000000-0000-0000-0000-000000000000}\" "
           "classID=\"{00000000-0000-0000-0000-000000000000}\" creatorID=\"{B72B94AA-57D8-11D9-A81C-000393B8C65E}\">"
           "<![CDATA[<TarnRouta>" +
           content + "</TarnRouta>]]></Metadata>";
}

// Carries kServiceCreatorID. The input selection is fixed at "XX"; only the output selection
// varies.
inline std::string ServiceMetadata(const std::string& outputs) {
    return "<Metadata dataTypeID=\"{00000000-0000-0000-0000-000000000000}\" "
           "classID=\"{00000000-0000-0000-0000-000000000000}\" creatorID=\"{6e634d65-49c2-44a0-8538-846f873d7894}\">"
           "<![CDATA[<tCMS><Device><selInputChannels>XX</selInputChannels><selOutputChannels>" +
           outputs + "</selOutputChannels></Device></tCMS>]]></Metadata>";
}

// Has its own transporter id and guid, so it can stand beside one default device in a file.
// Designated initializers must follow the order of DeviceSpec's fields; modelID, rate and the
// others not named keep their defaults.
inline DeviceSpec ComputerSpec(std::vector<PlugSpec> plugs = {}) {
    return DeviceSpec{.model = "Streaming Driver", .guid = "a95fffe000001", .typeElement = "TarnPC",
                      .transporter = "{t-pc}", .plugs = std::move(plugs)};
}

}  // namespace xml_test
