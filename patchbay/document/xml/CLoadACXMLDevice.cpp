// The device half of the configuration reader: identity, nodes, plugs with their HAL descriptions, and
// connections of one "IEEE1394Device".
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "CExXMLTrees.h"
#include "CLoadACXMLData.h"
#include "CLoadACXMLInternal.h"
#include "ConfigMetadataIds.h"
#include "ConfigXMLText.h"
#include "TarnAppMgr.h"
#include "TarnNodePlugCounts.h"
#include "TarnWrap.h"

using config_reader::OwnedTree;

namespace {

// The rate a device is assumed to run at before the network's rate is known.
constexpr std::uint32_t kDefaultSampleRate = 48000;
// From this file version on the computer's plugs are placed by their stream sequence.
constexpr std::uint32_t kSequencePlacementVersion = 110;
// The base a computer's MIDI output sequence is counted from when it has no audio outputs.
constexpr std::int64_t kComputerMIDIBase = 16;

enum PlugType { kTypeNone = -1, kTypeAudio = 0, kTypeMIDI = 1, kTypeClock = 2 };

// The plug ID of a connection record whose peer is not known yet: no plug has it.
constexpr std::uint32_t kNoPlugID = ~std::uint32_t{0};

bool Same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// A ZK16 card answers eight selectable output channels in one mode and sixteen in the other.
constexpr std::size_t kZK16Mode1Channels = 8;
constexpr std::size_t kZK16Mode0Channels = 16;

// Replaces one side's plug array of a node with a new one of size plugs (none for 0); adopt hands it over.
template <typename Plug, typename Node, typename Adopt>
Plug* NewPlugArray(Node& node, bool input, std::uint32_t size, Adopt&& adopt) {
    node.ReleasePlug(input);
    if (input) node.SetInPlugNum(size);
    else node.SetOutPlugNum(size);
    Plug* plugs = size != 0 ? new Plug[size] : nullptr;
    adopt(plugs);
    return plugs;
}

// A number as the network reads it from the same file: decimal digits, white space around them allowed, within
// 32 bits. Anything else (a sign, an exponent, a word, too many digits) is no number, 0, as it is to the network,
// rather than some other number.
std::uint32_t Unsigned(const char* text) {
    const char* end = text + std::strlen(text);
    while (text != end && std::isspace(static_cast<unsigned char>(*text))) ++text;
    while (end != text && std::isspace(static_cast<unsigned char>(end[-1]))) --end;
    std::uint32_t value = 0;
    const auto [stop, error] = std::from_chars(text, end, value);
    return error == std::errc() && stop == end ? value : 0;
}

}  // namespace

void CLoadACXMLData::ProcNodeMetaData(ConfigKeywordTable& kw, CFXMLTreeRef container, CTarnNodeList* list) {
    const int count = CountChildren(kw, container, kKwMetadata);
    if (count == 0) return;
    auto* records = new MetadataInfo[static_cast<std::size_t>(count)];
    CTarnAudioNode* audio = list->GetAudioNode();
    CTarnMIDINode* midi = list->GetMIDINode();
    CFXMLTreeRef metadata = Child(kw, container, kKwMetadata);
    for (int i = 0; i < count; ++i, metadata = Next(kw, metadata, kKwMetadata)) {
        const MetadataInfo& record = ReadMetadataRecord(kw, metadata, records[i]);
        const bool service = Same(record.creatorID, kServiceCreatorID);
        if (!service && !Same(record.creatorID, kPatchbayCreatorID)) continue;

        const OwnedTree content(m_trees->FindChildElement(metadata, nullptr, 0));
        if (!content) continue;
        if (service) {
            CFXMLTreeRef tcms = Child(kw, content.get(), kKwTCMS);
            CFXMLTreeRef selected = Child(kw, Child(kw, tcms, kKwDevice), kKwSelOutputChannels);
            CFStringRef text = selected != nullptr ? m_trees->OneCharDataEle(selected) : nullptr;
            if (text == nullptr) continue;
            if (list->IsZK16Card()) {
                char channels[256];
                ConfigTextFromString(text, channels);
                if (std::strlen(channels) == kZK16Mode1Channels) list->SetMode(1);
                else if (std::strlen(channels) == kZK16Mode0Channels) list->SetMode(0);
            } else {
                list->SetMode(0);
            }
            continue;
        }
        CFXMLTreeRef tarnRouta = Child(kw, content.get(), kKwTarnRouta);
        if (tarnRouta == nullptr) continue;
        char x[256];
        char y[256];
        CFXMLTreeRef at = Child(kw, tarnRouta, kKwAudioPosition);
        if (Attr(kw, at, kKwX, x) && Attr(kw, at, kKwY, y)) {
            audio->SetPosition({static_cast<std::int32_t>(std::atol(x)), static_cast<std::int32_t>(std::atol(y))});
        }
        at = Child(kw, tarnRouta, kKwMIDIPosition);
        if (Attr(kw, at, kKwX, x) && Attr(kw, at, kKwY, y)) {
            midi->SetPosition({static_cast<std::int32_t>(std::atol(x)), static_cast<std::int32_t>(std::atol(y))});
        }
        char value[256];
        // Icon and colour belong to the device: setting them on either node sets both.
        if (Attr(kw, Child(kw, tarnRouta, kKwIcon), kKwValue, value)) {
            audio->SetNodeIcon(static_cast<std::uint32_t>(std::atol(value)));
        }
        if (Attr(kw, Child(kw, tarnRouta, kKwColor), kKwRgb, value)) {
            const auto rgb = static_cast<std::uint32_t>(std::atol(value));
            audio->SetBackColor({static_cast<std::uint8_t>(rgb & 0xFF), static_cast<std::uint8_t>((rgb >> 8) & 0xFF),
                                 static_cast<std::uint8_t>((rgb >> 16) & 0xFF)});
            audio->ClearNewNodeFlag();
            midi->ClearNewNodeFlag();
        }
        if (Attr(kw, Child(kw, tarnRouta, kKwMode), kKwValue, value)) {
            list->SetMode(static_cast<std::uint32_t>(std::atol(value)));
        }
    }
    list->SetMetadata(records);
    list->SetNumberOfMetadata(static_cast<std::uint32_t>(count));
}

namespace {

// One "TarnDevicePlug" as the first pass sees it.
struct PlugEntry {
    const config_reader::PlugTexts* texts = nullptr;
    PlugType type = kTypeNone;
    int direction = -1;  // 0 out, 1 in, -1 neither
};

// The link id a plug's description is looked up by: empty without one.
const char* LinkIDOf(const config_reader::PlugTexts& texts) { return texts.linkID ? texts.linkID->c_str() : ""; }

}  // namespace

void CLoadACXMLData::TakeFileRate(CTarnNodeList* list, std::uint32_t rate) {
    list->GetAudioNode()->SetCurrentFs(rate);
    if (rate > kDefaultSampleRate) list->SetMode(0);
}

void CLoadACXMLData::NoteBusRate(const std::vector<config_reader::PlugTexts>& plugs, CTarnNodeList* list,
                                 bool computer, std::uint32_t rate) {
    if (computer && rate == 0) m_busRates.computersWithout.push_back(list);
    if (!computer && rate != 0) m_busRates.said.insert(rate);
    if (!computer && rate == 0) return;
    for (const config_reader::PlugTexts& plug : plugs) {
        if (!plug.endpoint || plug.endpoint->empty()) continue;
        if (computer) m_busRates.computerEndpoints.push_back(*plug.endpoint);
        else m_busRates.saidAt.emplace(*plug.endpoint, rate);
    }
}

std::vector<config_reader::PlugTexts> CLoadACXMLData::ReadPlugTexts(ConfigKeywordTable& kw, CFXMLTreeRef typeElement,
                                                                    bool computer) {
    std::vector<config_reader::PlugTexts> plugs;
    for (CFXMLTreeRef element = Child(kw, typeElement, kKwTarnDevicePlug); element != nullptr;
         element = Next(kw, element, kKwTarnDevicePlug)) {
        config_reader::PlugTexts& plug = plugs.emplace_back();
        CFXMLTreeRef link = Child(kw, element, computer ? kKwTarnPCPlug : kKwTarnTransporterPlug);
        plug.linkID = m_lookups->Text(link, computer ? kKwDriverPlugID : kKwNodeAppPlugID, true);
        plug.endpoint = m_lookups->Text(element, kKwUniqueStreamEndpointID, true);
        plug.name = m_lookups->Text(element, kKwPlugName);
        plug.direction = m_lookups->Text(element, kKwDirection).value_or(std::string());
    }
    return plugs;
}

// The computer's entry of a configuration the enabler, the connection manager or the menu application saved
// often says no rate, while its devices say theirs: the computer runs at the rate of the devices the file's patches
// join it to (a device left on its own clock may say another), or else the one rate the bus's devices say. Else a
// file saved at one rate and opened while the network runs at another joins a computer at the network's rate to
// devices at the file's, which the enabler refuses only once Apply has disconnected everything. Where no device
// says a rate, or the devices disagree and none joined to it decides, the computer keeps the network's.
void CLoadACXMLData::SettleComputerRates() {
    std::set<std::uint32_t> joined;
    for (const std::string& endpoint : m_busRates.computerEndpoints) {
        const std::vector<std::string>* peers = m_index->PeersOf(endpoint.c_str());
        if (peers == nullptr) continue;
        for (const std::string& peer : *peers) {
            const auto said = m_busRates.saidAt.find(peer);
            if (said != m_busRates.saidAt.end()) joined.insert(said->second);
        }
    }
    const std::set<std::uint32_t>& decides = joined.size() == 1 ? joined : m_busRates.said;
    if (decides.size() == 1) {
        for (CTarnNodeList* computer : m_busRates.computersWithout) TakeFileRate(computer, *decides.begin());
    }
    m_busRates = {};
}

int CLoadACXMLData::ProcNode(ConfigKeywordTable& kw, CFXMLTreeRef device, CFXMLTreeRef tarnDevice, CFXMLTreeRef hals,
                             CFXMLTreeRef connections, CTarnNodeList* list, std::uint32_t,
                             XMLTarnDocInfo* docInfo) {
    // 1. The element type and the transporter id. A device described by none of the three elements keeps the
    // computer's type when its model named the streaming driver, else a transporter device's.
    CFXMLTreeRef typeElement = nullptr;
    std::uint32_t elementType = list->GetPCNode() != nullptr ? kComputerElement : kTransporterElement;
    char transporter[256] = {};
    bool hasTransporter = false;
    if ((typeElement = Child(kw, tarnDevice, kKwTarnPC)) != nullptr) {
        elementType = kComputerElement;
        hasTransporter = Attr(kw, typeElement, kKwAssociatedPCTransporter, transporter, true);
    } else if ((typeElement = Child(kw, tarnDevice, kKwTarnWrenlet)) != nullptr) {
        elementType = kChipDeviceElement;
        hasTransporter = Attr(kw, typeElement, kKwAssociatedDeviceTransporter, transporter, true);
    } else if ((typeElement = Child(kw, tarnDevice, kKwTarnTransporter)) != nullptr) {
        elementType = kTransporterElement;
        hasTransporter = Attr(kw, typeElement, kKwAssociatedDeviceTransporter, transporter, true);
    }
    list->SetElementType(elementType);
    const bool computer = elementType == kComputerElement;

    // 2. Identity texts.
    char guidText[256];
    char vendor[256];
    char nickname[256];
    const bool hasGuid = Attr(kw, device, kKwGUID, guidText, true);
    const bool hasVendor = Attr(kw, device, kKwVendor, vendor);
    const bool hasNickname = Attr(kw, device, kKwNickName, nickname);
    if (hasVendor) list->SetVendorName(DupXMLstr(vendor, list->GetVendorName()));
    if (hasNickname) list->SetNickname(DupXMLstr(nickname, list->GetNickname()));
    if (hasGuid) {
        if (computer) std::strcpy(guidText, kw[kKwValue0]);
        else if (docInfo->templateFlag == 1) std::strcpy(guidText, kw[kKwTemplateGUID]);
        list->SetGuidStr(DupXMLstr(guidText, list->GetGuidStr()));
    }

    // 3. The port.
    CFXMLTreeRef port = Child(kw, Child(kw, device, kKwPHY), kKwPort);
    char text[256];
    if (Attr(kw, port, kKwConnectorType, text)) list->SetPortConType(DupXMLstr(text, list->GetPortConType()));
    if (Attr(kw, port, kKwId, text, true)) list->SetPortID(DupXMLstr(text, list->GetPortID()));

    // 4. Vendor and model IDs, before the metadata: a ZK16 card's mode follows its service block, and a card that
    // names itself "ZK16" is known by its model ID.
    char vendorID[256];
    char modelID[256];
    const bool hasVendorID = Attr(kw, device, kKwVendorID, vendorID);
    const bool hasModelID = Attr(kw, device, kKwModelID, modelID);
    if (hasVendorID) list->SetVendorID(DupXMLstr(vendorID, list->GetVendorID()));
    if (hasModelID) list->SetModelID(DupXMLstr(modelID, list->GetModelID()));

    // 5. Device metadata.
    ProcNodeMetaData(kw, Child(kw, tarnDevice, kKwMetadataContainer), list);

    // 6. The GUID value; template devices count down from the template GUID.
    std::uint64_t guid = hasGuid ? std::strtoull(guidText, nullptr, 16) : 0;
    if (hasGuid && Same(guidText, kw[kKwTemplateGUID])) {
        docInfo->templateFlag = 1;
        guid -= m_apparentGUID;
        ++m_apparentGUID;
        if (m_appMgr != nullptr) m_appMgr->SetAddedNodeCount(m_apparentGUID);
    }

    // The plugs' own texts, each read once for the passes below.
    const std::vector<config_reader::PlugTexts> plugTexts = ReadPlugTexts(kw, typeElement, computer);

    // 7. The HAL description and the sample rate.
    CTarnAudioNode* audio = list->GetAudioNode();
    CTarnMIDINode* midi = list->GetMIDINode();
    CFXMLTreeRef halTransporter = nullptr;
    if (hals != nullptr && hasTransporter) {
        list->SetTransporterUUID(DupXMLstr(transporter, list->GetTransporterUUID()));
        halTransporter = m_index->Transporter(transporter);
        CFXMLTreeRef profile = Child(kw, Child(kw, Child(kw, halTransporter, kKwDeviceTransporter), kKwNodeController),
                                     kKwNodeControlPlugProfile);
        if (profile != nullptr) {
            char rate[256];
            const std::uint32_t said = Attr(kw, profile, kKwProfileSampleRate, rate) ? Unsigned(rate) : 0;
            if (said != 0) {
                TakeFileRate(list, said);
            } else {
                std::uint32_t networkRate = kDefaultSampleRate;
                WrapGetSampleRate(&networkRate);
                audio->SetCurrentFs(networkRate);
            }
            NoteBusRate(plugTexts, list, computer, said);
        }
    }

    // 8. The nodes' copies.
    for (CTarnBaseNode* node : {static_cast<CTarnBaseNode*>(audio), static_cast<CTarnBaseNode*>(midi)}) {
        if (hasVendor) node->SetVendorName(DupXMLstr(vendor, node->GetVendorName()));
        if (hasVendorID && hasModelID) {
            const std::uint64_t id = (std::uint64_t{Unsigned(vendorID)} << 32) | Unsigned(modelID);
            node->SetModelID(id, id);
        }
        if (hasGuid) {
            node->SetGuid(guid);
            node->SetGuidStr(DupXMLstr(guidText, node->GetGuidStr()));
        }
    }

    // 9. Word clock: the computer is the master.
    CTarnWClkNode* wclk = audio->GetWClkNode();
    wclk->SetWClockNo(1);
    wclk->SetMaster(computer);

    // 10. First pass: each plug's link, type and direction, counted per type and direction.
    std::vector<PlugEntry> plugs;
    std::uint32_t counts[3][2] = {};
    // The computer's clock outputs by endpoint. The network makes the computer a clock output for each device a
    // load clocks from it, each with the endpoint of the file's output it stands for: outputs that share an
    // endpoint are that one output, whose links the file's patches give it (one output feeding several devices,
    // as the patchbay draws it). Outputs of endpoints of their own (a join of the menu application's each) stay
    // apart.
    std::set<std::string> clockEndpoints;
    for (const config_reader::PlugTexts& texts : plugTexts) {
        PlugEntry entry;
        entry.texts = &texts;
        if (CFStringRef type = GetPlugTypefromHALElement(kw, LinkIDOf(texts), halTransporter)) {
            char typeText[256];
            ConfigTextFromString(type, typeText);
            CFRelease(type);
            if (Same(typeText, kw[kKwAudio])) entry.type = kTypeAudio;
            else if (Same(typeText, kw[kKwMidi])) entry.type = kTypeMIDI;
            else if (Same(typeText, kw[kKwClock])) entry.type = kTypeClock;
        }
        if (texts.direction == kw[kKwOut]) entry.direction = 0;
        else if (texts.direction == kw[kKwIn]) entry.direction = 1;
        if (entry.type == kTypeNone || entry.direction < 0) continue;
        if (computer && entry.type == kTypeClock && entry.direction == 0 && texts.endpoint &&
            !texts.endpoint->empty() && !clockEndpoints.insert(*texts.endpoint).second) {
            continue;
        }
        ++counts[entry.type][entry.direction];
        plugs.push_back(entry);
    }

    // 11. The arrays: the computer's have the node's full sizes whatever the file holds, every other device's
    // hold what the file describes. A configuration of the menu application gives the computer a plug for each
    // channel of each device it joins and a clock output for each device it clocks (as does a load, one per clock
    // link): the computer's arrays take every plug the file holds but a second clock input, so that each link
    // reaches the model, which keeps what the computer can hold (kTarnComputerAudio and the others) and says which
    // links it cannot.
    const std::uint32_t fixed[3] = {kTarnNodePlugs.audio, kTarnNodePlugs.midi, kTarnNodePlugs.wordClock};
    std::uint32_t sizes[3][2];
    for (int t = 0; t < 3; ++t) {
        for (int d = 0; d < 2; ++d) {
            const bool oneClockInput = t == kTypeClock && d == 1;
            sizes[t][d] = !computer ? counts[t][d] : oneClockInput ? fixed[t] : std::max(fixed[t], counts[t][d]);
        }
    }
    for (bool input : {false, true}) {
        CTarnAudioPlug* audioPlugs = NewPlugArray<CTarnAudioPlug>(
            *audio, input, sizes[kTypeAudio][input],
            [&](CTarnAudioPlug* p) { input ? audio->SetAudioIn(p) : audio->SetAudioOut(p); });
        CTarnMIDIPlug* midiPlugs =
            NewPlugArray<CTarnMIDIPlug>(*midi, input, sizes[kTypeMIDI][input],
                                        [&](CTarnMIDIPlug* p) { input ? midi->SetMIDIIn(p) : midi->SetMIDIOut(p); });
        NewPlugArray<CTarnWClkPlug>(*wclk, input, sizes[kTypeClock][input],
                                    [&](CTarnWClkPlug* p) { input ? wclk->SetWClkIn(p) : wclk->SetWClkOut(p); });
        if (computer) {
            for (std::uint32_t i = 0; i < sizes[kTypeAudio][input]; ++i) audioPlugs[i].SetOwner(audio);
            for (std::uint32_t i = 0; i < sizes[kTypeMIDI][input]; ++i) midiPlugs[i].SetOwner(midi);
        }
    }

    // 12. Second pass: each plug into its slot.
    const bool bySequence = computer && m_fileVersion >= kSequencePlacementVersion;
    std::vector<bool> taken[3][2];
    for (int t = 0; t < 3; ++t) {
        for (int d = 0; d < 2; ++d) taken[t][d].assign(sizes[t][d], false);
    }
    std::int64_t highestAudioOut = -1;
    for (PlugEntry& entry : plugs) {
        const bool input = entry.direction == 1;
        const std::int64_t sequence = GetPlugSequencefromHALElement(kw, LinkIDOf(*entry.texts), halTransporter);
        std::vector<bool>& slots = taken[entry.type][entry.direction];
        std::int64_t slot = std::find(slots.begin(), slots.end(), false) - slots.begin();
        if (bySequence) {
            std::int64_t bySequenceSlot = sequence;
            if (entry.type == kTypeMIDI && !input) {
                const std::int64_t perSequence = kTarnNodePlugs.midiSubSequences;
                if (highestAudioOut < 0) bySequenceSlot = sequence - kComputerMIDIBase;
                else if (sequence > highestAudioOut + 1) bySequenceSlot = sequence - perSequence * (highestAudioOut + 1);
            }
            // Streams of several devices meet at the computer: two of them may carry a plug at the same place, and
            // a device may send MIDI behind more audio than the computer's arrays count (a KSV behind its four
            // outputs). Such a plug takes the first slot still free, so that it and its connection stay.
            const bool own = bySequenceSlot >= 0 && bySequenceSlot < static_cast<std::int64_t>(slots.size()) &&
                             !slots[static_cast<std::size_t>(bySequenceSlot)];
            if (own) slot = bySequenceSlot;
        }
        // A plug past the end of a full array has no place: only a second word-clock input of the computer's.
        if (slot >= static_cast<std::int64_t>(slots.size())) continue;
        slots[static_cast<std::size_t>(slot)] = true;
        const auto index = static_cast<std::uint32_t>(slot);
        const char* typeText = kw[entry.type == kTypeAudio ? kKwAudio : entry.type == kTypeMIDI ? kKwMidi : kKwClock];
        const char* directionText = kw[input ? kKwIn : kKwOut];
        CTarnPlugCommon* plug = nullptr;
        if (entry.type == kTypeAudio) {
            CTarnAudioPlug* audioPlug = input ? audio->GetAudioIn(index) : audio->GetAudioOut(index);
            audioPlug->SetOwner(audio);
            audioPlug->SetDirection(input);
            plug = audioPlug;
            if (!input) highestAudioOut = std::max<std::int64_t>(highestAudioOut, slot);
        } else if (entry.type == kTypeMIDI) {
            CTarnMIDIPlug* midiPlug = input ? midi->GetMIDIIn(index) : midi->GetMIDIOut(index);
            midiPlug->SetOwner(midi);
            midiPlug->SetDirection(input);
            plug = midiPlug;
        } else {
            CTarnWClkPlug* wclkPlug = input ? wclk->GetWClkIn(index) : wclk->GetWClkOut(index);
            wclkPlug->SetOwner(wclk);
            plug = wclkPlug;
        }
        plug->SetPlugType(DupXMLstr(typeText, plug->GetPlugType()));
        plug->SetPlugDirection(DupXMLstr(directionText, plug->GetPlugDirection()));
        ProcPlug(kw, *entry.texts, halTransporter, connections, plug, index);
    }
    return 1;
}

std::uint8_t CLoadACXMLData::ProcPlug(ConfigKeywordTable& kw, const config_reader::PlugTexts& texts,
                                      CFXMLTreeRef halTransporter, CFXMLTreeRef connections, CTarnPlugCommon* plug,
                                      std::uint32_t slot) {
    if (texts.endpoint) plug->SetUniqueUUID(DupXMLstr(texts.endpoint->c_str(), plug->GetUniqueUUID()));
    if (texts.name) {
        plug->SetNickname(DupXMLstr(texts.name->c_str(), plug->GetNickname()));
        plug->SetPlugName(DupXMLstr(texts.name->c_str(), plug->GetPlugName()));
    }
    plug->SetPlugID(slot);

    if (texts.linkID) {
        plug->SetSubUUID(DupXMLstr(texts.linkID->c_str(), plug->GetSubUUID()));
        // Of several descriptions of one link the last counts here.
        const config_reader::LinkTexts* link = m_index->Link(halTransporter, texts.linkID->c_str(), true);
        if (link != nullptr && link->implements) {
            plug->SetImplementsUUID(DupXMLstr(link->implements->c_str(), plug->GetImplementsUUID()));
        }
        if (const config_reader::ControlPlugTexts* control = link != nullptr ? link->control : nullptr) {
            if (control->mux) plug->SetMuxPlugUUID(DupXMLstr(control->mux->c_str(), plug->GetMuxPlugUUID()));
            if (control->dataTypeCapabilities) {
                plug->SetDataTypeCapabilities(
                    DupXMLstr(control->dataTypeCapabilities->c_str(), plug->GetDataTypeCapabilities()));
            }
            if (control->subSequence) plug->SetSubSequence(Unsigned(control->subSequence->c_str()));
            if (control->dataType) plug->SetDataType(Unsigned(control->dataType->c_str()));
            if (control->sequence) plug->SetSequence(Unsigned(control->sequence->c_str()));
            if (control->isochID) plug->SetIsochID(Unsigned(control->isochID->c_str()));
        }
    }
    plug->SetNumberOfConnection(0);
    plug->SetConnectionPoint(nullptr);
    return ProcConnection(kw, connections, plug);
}

std::uint8_t CLoadACXMLData::ProcConnection(ConfigKeywordTable&, CFXMLTreeRef connections, CTarnPlugCommon* plug) {
    const char* own = plug->GetUniqueUUID();
    if (own == nullptr || *own == '\0' || connections == nullptr) return 1;
    // The patches of the file's "Connections" by endpoint, in file order; a patch from the plug to itself
    // counts, and is recorded, twice.
    const std::vector<std::string>* peers = m_index->PeersOf(own);
    if (peers == nullptr || peers->empty()) return 1;
    auto* records = new tag_TarnConnectInfo[peers->size()];
    for (std::size_t i = 0; i < peers->size(); ++i) {
        TarnCopyRecordText(records[i].plugUniqueUUID, (*peers)[i].c_str());
        // The model's form is filled from the peer's plug once the whole tree is read; a peer the file does not
        // hold leaves the record naming no plug (GUID 0 and plug ID 0 would be the computer's first).
        records[i].SetGuid(kTarnUnsetID);
        records[i].plugID = kNoPlugID;
    }
    plug->SetConnectionPoint(records);
    plug->SetNumberOfConnection(static_cast<std::uint32_t>(peers->size()));
    return 1;
}

// The control plug of the link's first description, as the type and the sequence are looked up.
const config_reader::ControlPlugTexts* CLoadACXMLData::FirstControlPlug(const char* linkID,
                                                                       CFXMLTreeRef halTransporter) {
    const config_reader::LinkTexts* link = m_index->Link(halTransporter, linkID, false);
    return link != nullptr ? link->control : nullptr;
}

CFStringRef CLoadACXMLData::GetPlugTypefromHALElement(ConfigKeywordTable& kw, const char* linkID,
                                                      CFXMLTreeRef halTransporter) {
    const config_reader::ControlPlugTexts* control = FirstControlPlug(linkID, halTransporter);
    if (control == nullptr || !control->dataType) return nullptr;
    const std::string& dataType = *control->dataType;
    if (dataType == kw[kKwValue0] || dataType == kw[kKwValue64]) return m_lookups->Name(kKwAudio);
    if (dataType == kw[kKwValue128]) return m_lookups->Name(kKwMidi);
    if (dataType == kw[kKwValue4096]) return m_lookups->Name(kKwClock);
    return nullptr;
}

std::uint32_t CLoadACXMLData::GetPlugSequencefromHALElement(ConfigKeywordTable& kw, const char* linkID,
                                                            CFXMLTreeRef halTransporter) {
    const config_reader::ControlPlugTexts* control = FirstControlPlug(linkID, halTransporter);
    if (control == nullptr) return 0;
    const std::uint32_t sequence = control->sequence ? Unsigned(control->sequence->c_str()) : 0;
    if (control->dataType && *control->dataType == kw[kKwValue128]) {
        const std::uint32_t sub = control->subSequence ? Unsigned(control->subSequence->c_str()) : 0;
        return sequence * kTarnNodePlugs.midiSubSequences + sub;
    }
    return sequence;
}
