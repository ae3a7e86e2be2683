/*
 * Keeps one table of configuration words and hands out its entries by index. InitSymTab builds a
 * fresh CRoutaSymTab, enters the texts in array order and stores what Entry returns at the same
 * index of the caller's array. gsymtab and predefine_SPACE are shared state, set together there
 * and cleared together by ReleaseSymTab.
 */
#include "ConfigKeywords.h"

#include "CRoutaSymTab.h"

// Position is the key: text i ends up in table[i], so an insertion or swap here has to be matched
// by the indices, such as kKwSpace. Too few texts still compile and leave null pointers at the
// end, which would then go to Entry; too many do not compile. Spellings that differ in case, such
// as "MIDI" and "midi", are separate entries.
const char* const kConfigKeywordTexts[kKeywordCount] = {
    " ", "TarnConfiguration", "IEEE1394Network", "IEEE1394Bus", "MetadataContainer", "Metadata", "TarnRouta",
    "Coupla", "tCMS", "File", "Size", "Position", "Apply", "AudioPosition", "MIDIPosition", "Icon", "Color", "Mode",
    "Device", "selInputChannels", "selOutputChannels", "IEEE1394Device", "PHY", "Port", "TarnDevice", "TarnPC",
    "TarnDevicePlug", "TarnPCPlug", "TarnWrenlet", "TarnWrenletPlug", "TarnTransporter", "TarnTransporterPlug",
    "Repeater", "Portal", "Mapping", "Wiring", "Cable", "Plug", "HALs", "Transporter", "DeviceTransporter",
    "NodeApplication", "NodeApplicationPlug", "Control", "VendorDependentControl", "Parameter", "NodeController",
    "NodeControlPlugProfile", "NodeControlPlug", "MUXPlug", "SynchronizationPlug", "Connections", "Patch",
    "Description", "classID", "dataTypeID", "creatorID", "height", "width", "x", "y", "rgb", "id", "connectorType",
    "driverPlugID", "uniqueStreamEndpointID", "plugName", "plugType", "direction", "associatedPCTransporter",
    "nodeAppPlugID", "associatedDeviceTransporter", "inbound", "outbound", "speed", "payload", "overhead",
    "modelID", "vendorID", "vendor", "model", "nickName", "GUID", "busID", "deviceGeneration", "virtualBusID",
    "busName", "busConfigGeneration", "type", "connectedTo", "length", "implements", "name", "label", "userText",
    "controlOffset", "value", "valueCapabilities", "version", "MUXPlugID", "sequence", "subSequence", "dataType",
    "dataTypeCapabilities", "snakeWith", "profileSampleRate", "isochID", "isochChannel", "eventType", "sfc",
    "enabled", "role", "sampleRate", "halID", "srcEndPointLocator", "destEndPointLocator", "generator", "title",
    "schemaVersion", "AUDIO", "MIDI", "WCLK", "template", "complete", "log", "exist", "external", "local", "master",
    "slave", "Streaming Driver", "audio", "midi", "clock", "out", "in", "ffffffffffffff", "0", "64", "128", "4096",
};

// The caller's array needs room for kKeywordCount pointers.
void InitSymTab(const char** table) {
    delete gsymtab;
    gsymtab = new CRoutaSymTab;
    for (std::size_t i = 0; i < kKeywordCount; ++i) table[i] = gsymtab->Entry(kConfigKeywordTexts[i]);
    predefine_SPACE = table[kKwSpace];
}

void ReleaseSymTab() {
    delete gsymtab;
    gsymtab = nullptr;
    predefine_SPACE = nullptr;
}
