/*
 * Writes the interfaces, buses and devices held by an application manager to a C stream as
 * indented XML. SaveACXMLData sets the stream, document settings and indent level that the other
 * methods share, so they cannot run before it; for each interface it then writes the bus tree, the
 * HALs section and the connections. The sections refer to one another by UUID: a device names its
 * transporter, a plug its application plug, that one a control plug, and that one a MUX plug.
 * Output errors are gathered in m_failed and reported once, at the end.
 */
#include "CSaveACXMLData.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "ConfigMetadataIds.h"
#include "ConfigXMLText.h"
#include "TarnAppMgr.h"
#include "TarnPlugKinds.h"

namespace {

// The vocabulary's fixed attribute values on the root.
constexpr char kNamespace[] = "urn:velmor:tarn:configuration";
constexpr char kSchemaInstance[] = "http://www.w3.org/2001/XMLSchema-instance";
constexpr char kSchemaLocation[] = "TarnPersistenceSchema.xsd";
constexpr char kSchemaVersion[] = "1";

// A null text equals nothing, not even another null, so a record without a creator ID is not taken
// for one of the known creators.
bool Equal(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

std::string Num(long long value) { return std::to_string(value); }

// A device is written only with its audio and MIDI nodes (the word-clock node lives in the audio node).
bool Complete(const CTarnNodeList* list) {
    // This is also the precondition of ForEachPlug, which uses the audio and MIDI nodes without
    // testing them.
    return list != nullptr && list->GetAudioNode() != nullptr && list->GetMIDINode() != nullptr;
}

bool IsComputer(const CTarnNodeList* list) { return list->GetElementType() == 0; }

// Every plug of a device in the format's six groups: audio, MIDI and word-clock outputs, then the same inputs.
// visit(plug, kind, input), kind 0 audio, 1 MIDI, 2 word clock.
template <typename Visit>
void ForEachPlug(const CTarnNodeList* list, Visit&& visit) {
    // The order false, true puts the outputs first. Callers rely on input being the flag of the
    // group, for instance to write connections from the outputs alone.
    for (bool input : {false, true}) {
        const CTarnAudioNode* audio = list->GetAudioNode();
        for (std::uint32_t i = 0; i < TarnAudioKind::Count(*audio, input); ++i) {
            if (const auto* plug = TarnAudioKind::PlugOf(*audio, input, i)) visit(*plug, 0, input);
        }
        const CTarnMIDINode* midi = list->GetMIDINode();
        for (std::uint32_t i = 0; i < TarnMIDIKind::Count(*midi, input); ++i) {
            if (const auto* plug = TarnMIDIKind::PlugOf(*midi, input, i)) visit(*plug, 1, input);
        }
        const CTarnWClkNode* wclk = audio->GetWClkNode();
        for (std::uint32_t i = 0; i < TarnWClkKind::Count(*wclk, input); ++i) {
            if (const auto* plug = TarnWClkKind::PlugOf(*wclk, input, i)) visit(*plug, 2, input);
        }
    }
}

template <typename Visit>
void ForEachDevice(CTarnBusList* bus, Visit&& visit) {
    // A null bus counts as one without devices, which CollectComputerMIDIPlugs needs, as it passes
    // on a device's owner untested.
    if (bus == nullptr) return;
    for (CTarnNodeList* list = bus->GetRootNode(); list != nullptr; list = list->GetNextNode()) visit(list);
}

template <typename Visit>
void ForEachBus(CTarnInterfaceList* interface, Visit&& visit) {
    for (std::uint32_t i = 0; i < interface->GetNumberOfBuses(); ++i) {
        if (CTarnBusList* bus = interface->GetBusList(i)) visit(bus);
    }
}

std::string CouplaContent(bool multidevice) {
    return multidevice ? "<Coupla><Multidevice>1</Multidevice></Coupla>" : "<Coupla></Coupla>";
}

}  // namespace

// One call writes one line, indented by two spaces per level, so level 3 starts with six. A failed
// write only sets m_failed and output goes on. Data must come in as arguments, not as part of the
// format, where a percent sign would be read as a directive.
void CSaveACXMLData::fmt(const char* format, ...) {
    for (std::int32_t i = 0; i < m_level; ++i) {
        if (std::fputs("  ", m_stream) < 0) m_failed = true;
    }
    va_list args;
    va_start(args, format);
    if (std::vfprintf(m_stream, format, args) < 0) m_failed = true;
    va_end(args);
}

namespace {

// Each attribute brings its own leading space, so the result can follow the element name directly
// and an empty list adds nothing. Values are escaped here, and callers pass them raw.
std::string AttrText(const std::vector<CSaveACXMLData::Attr>& attrs) {
    std::string out;
    for (const auto& a : attrs) out += std::string(" ") + a.name + "=\"" + ConfigAttrText(a.value.c_str()) + "\"";
    return out;
}

}  // namespace

void CSaveACXMLData::StartTag(const char* name, const Attrs& attrs) {
    if (attrs.empty()) fmt("<%s>\n", name);
    else fmt("<%s%s >\n", name, AttrText(attrs).c_str());
    // Raised after the tag is written, so the tag keeps its parent's indent and its children go
    // one deeper. Each StartTag needs its EndTag, or all later lines are shifted.
    ++m_level;
}

void CSaveACXMLData::EmptyTag(const char* name, const Attrs& attrs) {
    fmt("<%s%s />\n", name, AttrText(attrs).c_str());
}

void CSaveACXMLData::EndTag(const char* name) {
    // Lowered before writing, so that the closing tag lines up with its opening tag.
    --m_level;
    fmt("</%s>\n", name);
}

// The attributes are escaped but the content goes out as it is. A "]]>" inside it would end the
// section early, so text taken from a record has to be prepared by the caller.
void CSaveACXMLData::MetadataLine(const Attrs& attrs, const std::string& cdata) {
    fmt("<Metadata%s ><![CDATA[%s]]></Metadata>\n", AttrText(attrs).c_str(), cdata.c_str());
}

// Returns -1 without writing when the manager or the stream is missing, 1 when a write failed, and
// 0 otherwise. After a 1 the stream may hold a partial document. The stream is flushed but stays
// open for the caller to close.
int CSaveACXMLData::SaveACXMLData(std::FILE* stream, CTarnAppMgr* appMgr, const XMLTarnDocInfo* docInfo,
                                  std::uint8_t extension) {
    if (appMgr == nullptr || stream == nullptr) return -1;
    // Static, so that m_docInfo can point to it: the other methods read m_docInfo without a null
    // test.
    static const XMLTarnDocInfo kNoInfo;
    // All state of an earlier save is reset here, so one object can save several times, even after
    // a failed run.
    m_level = 0;
    m_stream = stream;
    m_docInfo = docInfo != nullptr ? docInfo : &kNoInfo;
    m_template = m_docInfo->templateFlag;
    m_failed = false;
    m_extension = extension;

    fmt("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    StartTag("TarnConfiguration", {{"xmlns", kNamespace},
                                   {"xmlns:xsi", kSchemaInstance},
                                   {"xsi:noNamespaceSchemaLocation", kSchemaLocation},
                                   {"schemaVersion", kSchemaVersion}});
    for (std::uint32_t i = 0; i < appMgr->GetNumberOfInterface(); ++i) {
        CTarnInterfaceList* interface = appMgr->GetInterfaceList(i);
        if (interface == nullptr) continue;
        SaveInterfaceInfo(interface);
        SaveHALsInfo(interface);
        SaveConnectionsInfo(interface);
    }
    EndTag("TarnConfiguration");
    // The stream is buffered, so an error such as a full disk may not show before the flush;
    // without this test such a save would be reported as good.
    if (std::fflush(stream) != 0 || std::ferror(stream) != 0) m_failed = true;
    m_stream = nullptr;
    return m_failed ? 1 : 0;
}

void CSaveACXMLData::SaveInterfaceInfo(CTarnInterfaceList* interface) {
    StartTag("IEEE1394Network", {{"busConfigGeneration", interface->GetBusConfigGeneration()}});
    ForEachBus(interface, [&](CTarnBusList* bus) { SaveBusInfo(bus); });
    EndTag("IEEE1394Network");
}

void CSaveACXMLData::SaveBusInfo(CTarnBusList* bus) {
    StartTag("IEEE1394Bus", {{"virtualBusID", bus->GetVirtualBusUUID()},
                             {"deviceGeneration", bus->GetDeviceGeneration()},
                             {"busID", bus->GetBusUUID()},
                             {"busName", bus->GetBusName()}});
    SaveBusMetadata(bus);
    ForEachDevice(bus, [&](CTarnNodeList* list) {
        // An incomplete device is left out of the bus tree, while SaveHALsInfo still writes its
        // transporter, with empty sections.
        if (Complete(list)) SaveNodeInfo(list);
    });
    EndTag("IEEE1394Bus");
}

void CSaveACXMLData::SaveBusMetadata(CTarnBusList* bus) {
    StartTag("MetadataContainer");
    // Set only for a template with at least three devices on the bus: two devices give false,
    // three give true. In any other document it stays false, whatever the device count.
    const bool multidevice = m_template == 1 && bus->GetNumberOfDevice() > 2;
    bool autoConnectWritten = false;
    for (std::uint32_t i = 0; i < bus->GetNumberOfMetadata(); ++i) {
        const MetadataInfo* record = bus->GetMetadata(i);
        // Records of other creators are not carried over to the file. For a matching record the
        // three IDs are kept, but its data is replaced by the content built here.
        if (record == nullptr || !Equal(record->creatorID, kAutoConnectCreatorID)) continue;
        MetadataLine({{"dataTypeID", record->dataTypeID},
                      {"classID", record->classID},
                      {"creatorID", record->creatorID}},
                     CouplaContent(multidevice));
        autoConnectWritten = true;
    }
    // A template gets this line even if the bus holds no such record; then only the creator is
    // named. Other documents get the line only from a record.
    if (!autoConnectWritten && m_template == 1)
        MetadataLine({{"creatorID", kAutoConnectCreatorID}}, CouplaContent(multidevice));
    if (m_docInfo->ownMetadata != 0) {
        std::string content = std::string("<TarnRouta><File version=\"") + kPatchbayFileVersion + "\" />";
        const XMLTarnDocInfo& info = *m_docInfo;
        // Size and position are each written as a pair or not at all: one negative value drops
        // both numbers, while zero is a valid value.
        if (info.windowHeight >= 0 && info.windowWidth >= 0) {
            content += "<Size height=\"" + Num(info.windowHeight) + "\" width=\"" + Num(info.windowWidth) + "\" />";
        }
        if (info.windowX >= 0 && info.windowY >= 0) {
            content += "<Position x=\"" + Num(info.windowX) + "\" y=\"" + Num(info.windowY) + "\" />";
        }
        content += "<Apply value=\"" + Num(info.applyValue) + "\" /></TarnRouta>";
        MetadataLine({{"dataTypeID", kNilUUID}, {"classID", kNilUUID}, {"creatorID", kPatchbayCreatorID}}, content);
    }
    EndTag("MetadataContainer");
}

void CSaveACXMLData::SaveNodeInfo(CTarnNodeList* list) {
    // For the one model ID that stands for a sub-module, the sub-module's name is written as the
    // model in place of the module's.
    const char* model = Equal(list->GetModelID(), kSubModuleModelID) ? list->GetSubModuleName() : list->GetModuleName();
    // In a template each device carries the same fixed text as its GUID, so the file is not bound
    // to the units it was made from.
    StartTag("IEEE1394Device",
             {{"vendorID", list->GetVendorID()},
              {"nickName", list->GetNickname()},
              {"model", model},
              {"modelID", list->GetModelID()},
              {"GUID", m_template == 1 ? kTemplateGUIDText : list->GetGuidStr()},
              {"vendor", list->GetVendorName()}});
    StartTag("PHY");
    EmptyTag("Port",
             {{"connectorType", list->GetPortConType()}, {"id", list->GetPortID()}});
    EndTag("PHY");
    StartTag("TarnDevice");
    SaveNodeMetadata(list);
    SavePlugInfo(list);
    EndTag("TarnDevice");
    EndTag("IEEE1394Device");
}

void CSaveACXMLData::SaveNodeMetadata(CTarnNodeList* list) {
    StartTag("MetadataContainer");
    CTarnAudioNode* audio = list->GetAudioNode();
    for (std::uint32_t i = 0; i < list->GetNumberOfMetadata(); ++i) {
        const MetadataInfo* record = list->GetMetadata(i);
        // Only the service's records are written back; the patchbay's own line is built anew below
        // from the current node state.
        if (record == nullptr || !Equal(record->creatorID, kServiceCreatorID)) continue;
        std::string content;
        if (IsComputer(list)) {
            // A computer keeps the data of its record, while for other devices the data is ignored
            // and the channel marks are made from the present plug counts.
            content = ConfigCDATAText(record->data);
        } else {
            // One "X" per audio input; per possible output channel "X" while it is below the output count. A
            // device the device tables do not list may know no most outputs: its outputs are all it has.
            content = "<tCMS><Device><selInputChannels>" + std::string(audio->GetInPlugNum(), 'X') +
                      "</selInputChannels><selOutputChannels>";
            // With 2 inputs, 3 outputs and a maximum of 4 the marks are "XX" and "XXX-". With a
            // maximum of 0 the larger value, 3, is used and gives "XXX", so no existing output is
            // lost.
            const std::uint32_t channels = std::max(audio->GetMaxOutPlugNum(), audio->GetOutPlugNum());
            for (std::uint32_t ch = 0; ch < channels; ++ch) {
                content += ch < audio->GetOutPlugNum() ? 'X' : '-';
            }
            content += "</selOutputChannels></Device></tCMS>";
        }
        MetadataLine({{"dataTypeID", record->dataTypeID},
                      {"classID", record->classID},
                      {"creatorID", record->creatorID}},
                     content);
    }
    if (m_docInfo->ownMetadata != 0) {
        const CPoint audioAt = audio->GetPosition();
        const CPoint midiAt = list->GetMIDINode()->GetPosition();
        const COLORREF colour = audio->GetBackColor();
        // Red is the lowest part of the number and blue the highest: red 1, green 2, blue 3 give 1
        // + 512 + 196608 = 197121.
        const long rgb = colour.red + 256L * colour.green + 65536L * colour.blue;
        const std::string content =
            "<TarnRouta><AudioPosition x=\"" + Num(audioAt.x) + "\" y=\"" + Num(audioAt.y) + "\" />" +
            "<MIDIPosition x=\"" + Num(midiAt.x) + "\" y=\"" + Num(midiAt.y) + "\" />" +
            "<Icon value=\"" + Num(static_cast<std::int32_t>(audio->GetNodeIcon())) + "\" />" +
            "<Color rgb=\"" + Num(rgb) + "\" />" +
            "<Mode value=\"" + Num(static_cast<std::int32_t>(list->GetMode())) + "\" /></TarnRouta>";
        MetadataLine({{"dataTypeID", kNilUUID}, {"classID", kNilUUID}, {"creatorID", kPatchbayCreatorID}}, content);
    }
    EndTag("MetadataContainer");
}

// Element and attribute names depend on whether the device is the computer, but the value is the
// same transporter UUID that SaveHALsInfo writes as "halID"; the two must agree for a reader to
// join them.
void CSaveACXMLData::SavePlugInfo(CTarnNodeList* list) {
    const bool computer = IsComputer(list);
    const char* element = computer ? "TarnPC" : "TarnTransporter";
    StartTag(element, {{computer ? "associatedPCTransporter" : "associatedDeviceTransporter",
                        list->GetTransporterUUID()}});
    const bool extension = computer && m_extension != 0;
    std::vector<CTarnMIDIPlug*> midi[2];
    if (extension) {
        // Index 0 holds the outputs and index 1 the inputs, so that the bool input can serve as
        // the index below.
        midi[0] = CollectComputerMIDIPlugs(list, false);
        midi[1] = CollectComputerMIDIPlugs(list, true);
    }
    bool midiWritten[2] = {false, false};
    ForEachPlug(list, [&](const CTarnPlugCommon& plug, int kind, bool input) {
        if (kind != 1 || !extension) {
            SaveDevicePlug(plug, computer);
            return;
        }
        // In extension mode the collected plugs stand for the whole MIDI group of that direction.
        if (midiWritten[input]) return;
        // The first MIDI plug visited in a direction writes the whole collected list, which keeps
        // the MIDI group between audio and word clock. With five plugs visited and two collected,
        // two are written and the other four visits do nothing.
        midiWritten[input] = true;
        for (const CTarnMIDIPlug* collected : midi[input]) SaveDevicePlug(*collected, computer);
    });
    EndTag(element);
}

void CSaveACXMLData::SaveDevicePlug(const CTarnPlugCommon& plug, bool computer) {
    StartTag("TarnDevicePlug", {{"uniqueStreamEndpointID", plug.GetUniqueUUID()},
                                {"plugName", plug.GetPlugName()},
                                {"plugType", plug.GetPlugType()},
                                {"direction", plug.GetPlugDirection()}});
    fmt("<MetadataContainer/>\n");
    // The same UUID goes into either attribute and is also the "id" of the plug's
    // "NodeApplicationPlug" under HALs, which is how a plug leads to its description.
    if (computer) EmptyTag("TarnPCPlug", {{"driverPlugID", plug.GetSubUUID()}});
    else EmptyTag("TarnTransporterPlug", {{"nodeAppPlugID", plug.GetSubUUID()}});
    EndTag("TarnDevicePlug");
}

// Finds the computer's connected MIDI plugs from the far side, by reading the connection records
// of the other devices on the bus. Plugs without such a record are not in the result, and the
// order is that of first discovery.
std::vector<CTarnMIDIPlug*> CSaveACXMLData::CollectComputerMIDIPlugs(CTarnNodeList* computer, bool input) {
    std::vector<CTarnMIDIPlug*> found;
    CTarnBusList* bus = computer->GetOwner();
    ForEachDevice(bus, [&](CTarnNodeList* list) {
        const CTarnMIDINode* midi = list->GetMIDINode();
        // Devices are not tested with Complete here, so the MIDI node may be missing. Computers
        // are skipped because only records held by other devices are followed.
        if (midi == nullptr || (midi->GetOwner() != nullptr && IsComputer(midi->GetOwner()))) return;
        // The other device's plugs of the opposite direction name the computer's plugs as their peers.
        for (std::uint32_t i = 0; i < TarnMIDIKind::Count(*midi, !input); ++i) {
            const CTarnMIDIPlug* plug = TarnMIDIKind::PlugOf(*midi, !input, i);
            if (plug == nullptr) continue;
            for (std::uint32_t r = 0; r < plug->GetNumberOfConnection(); ++r) {
                CTarnMIDIPlug* peer = SearchConnectMIDIPlug(input, plug->GetConnectionPoint(r), bus);
                // The way from a plug to its device goes through its node, and each step is tested
                // before the device is asked whether it is the computer.
                if (peer == nullptr || peer->GetOwner() == nullptr || peer->GetOwner()->GetOwner() == nullptr) continue;
                if (!IsComputer(peer->GetOwner()->GetOwner())) continue;
                // A computer plug may be named by several devices or records; the search keeps it
                // from being written more than once.
                if (std::find(found.begin(), found.end(), peer) == found.end()) found.push_back(peer);
            }
        }
    });
    return found;
}

CTarnMIDIPlug* CSaveACXMLData::SearchConnectMIDIPlug(bool isInput, const tag_TarnConnectInfo* record,
                                                     CTarnBusList* bus) {
    if (record == nullptr || bus == nullptr) return nullptr;
    CTarnMIDIPlug* found = nullptr;
    TarnVisitPlugs<TarnMIDIKind>(bus->GetRootNode(), isInput, [&](const CTarnNodeList&, auto& node, auto& plug) {
        // Both the GUID and the plug ID have to match, since a plug ID alone does not tell which
        // device is meant. If none matches, the result stays null and the caller skips the record.
        if (node.GetGuid() != record->Guid() || plug.GetPlugID() != record->plugID) return false;
        found = &plug;
        return true;
    });
    return found;
}

void CSaveACXMLData::SaveHALsInfo(CTarnInterfaceList* interface) {
    StartTag("HALs");
    ForEachBus(interface, [&](CTarnBusList* bus) {
        ForEachDevice(bus, [&](CTarnNodeList* list) {
            // Incomplete devices are included, so the number of transporters can exceed the number
            // of devices written in the bus tree.
            StartTag("Transporter", {{"halID", list->GetTransporterUUID()}});
            StartTag("DeviceTransporter");
            SaveHALsNodeAppInfo(list);
            SaveHALsNodeCtrlInfo(list);
            EndTag("DeviceTransporter");
            EndTag("Transporter");
        });
    });
    EndTag("HALs");
}

void CSaveACXMLData::SaveHALsNodeAppInfo(CTarnNodeList* list) {
    StartTag("NodeApplication");
    // The test guards ForEachPlug against missing nodes; an incomplete device still gets the empty
    // element.
    if (Complete(list)) ForEachPlug(list, [&](const CTarnPlugCommon& plug, int, bool) { SaveHALsPlugAppInfo(plug); });
    EndTag("NodeApplication");
}

void CSaveACXMLData::SaveHALsPlugAppInfo(const CTarnPlugCommon& plug) {
    // This element joins the two sides: "id" is what the device plug refers to, and "implements"
    // is the "id" of the control plug written by SaveHALsPlugCtrlInfo.
    EmptyTag("NodeApplicationPlug",
             {{"implements", plug.GetImplementsUUID()}, {"id", plug.GetSubUUID()}});
}

void CSaveACXMLData::SaveHALsNodeCtrlInfo(CTarnNodeList* list) {
    StartTag("NodeController");
    if (Complete(list)) {
        StartTag("NodeControlPlugProfile", {{"profileSampleRate", Num(list->GetAudioNode()->GetCurrentFs())}});
        ForEachPlug(list, [&](const CTarnPlugCommon& plug, int, bool) { SaveHALsPlugCtrlInfo(plug); });
        EndTag("NodeControlPlugProfile");
        // A second walk is needed because the MUX plugs stand beside the profile, as children of
        // the controller, and so cannot be written while the profile is open.
        ForEachPlug(list, [&](const CTarnPlugCommon& plug, int, bool) { SaveHALsMUXPlugInfo(plug); });
    }
    EndTag("NodeController");
}

void CSaveACXMLData::SaveHALsPlugCtrlInfo(const CTarnPlugCommon& plug) {
    EmptyTag("NodeControlPlug", {{"MUXPlugID", plug.GetMuxPlugUUID()},
                                 {"dataTypeCapabilities", plug.GetDataTypeCapabilities()},
                                 {"subSequence", Num(plug.GetSubSequence())},
                                 {"dataType", Num(plug.GetDataType())},
                                 {"sequence", Num(plug.GetSequence())},
                                 {"id", plug.GetImplementsUUID()}});
}

void CSaveACXMLData::SaveHALsMUXPlugInfo(const CTarnPlugCommon& plug) {
    // There is no test for repeats: plugs that share a MUX UUID each write an element with the
    // same "id". ReadIndex copes with that by keeping the first one.
    EmptyTag("MUXPlug", {{"isochID", Num(plug.GetIsochID())}, {"id", plug.GetMuxPlugUUID()}});
}

void CSaveACXMLData::SaveConnectionsInfo(CTarnInterfaceList* interface) {
    StartTag("Connections");
    ForEachBus(interface, [&](CTarnBusList* bus) {
        ForEachDevice(bus, [&](CTarnNodeList* list) { SaveConnectionNodeInfo(list); });
    });
    EndTag("Connections");
}

void CSaveACXMLData::SaveConnectionNodeInfo(CTarnNodeList* list) {
    if (!Complete(list)) return;
    // Outputs only: each connection is written once, from its source.
    ForEachPlug(list, [&](const CTarnPlugCommon& plug, int, bool input) {
        if (!input) SaveConnectionPlugInfo(plug);
    });
}

void CSaveACXMLData::SaveConnectionPlugInfo(const CTarnPlugCommon& plug) {
    for (std::uint32_t r = 0; r < plug.GetNumberOfConnection(); ++r) {
        const tag_TarnConnectInfo* record = plug.GetConnectionPoint(r);
        if (record == nullptr) continue;
        // One element per connection record, so an output with three records gives three patches.
        // The destination is taken from the record itself, without looking up the far plug on the
        // bus.
        EmptyTag("Patch", {{"srcEndPointLocator", plug.GetUniqueUUID()},
                           {"destEndPointLocator", record->plugUniqueUUID}});
    }
}
