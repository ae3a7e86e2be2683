// The device table ("Device") and the plug table ("HALUUID") applied to nodes: a node's model entry, and new
// audio and MIDI plugs with the stream and identifier their model gives them.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>

#include "TarnAppMgr.h"
#include "TarnBundleTables.h"
#include "TarnNodePlugCounts.h"

namespace {

constexpr std::uint32_t kAudioDataType = 64;
constexpr std::uint32_t kMIDIDataType = 128;

bool Contains(const char* text, const char* part) { return text != nullptr && std::strstr(text, part) != nullptr; }

bool IsModel(const CTarnNodeList& list, const char* modelID) {
    return list.GetModelID() != nullptr && std::strcmp(list.GetModelID(), modelID) == 0;
}

std::uint32_t CategoryOf(const std::string& nodeType) {
    if (nodeType == "PC") return 1;
    if (nodeType == "Mixer") return 2;
    if (nodeType == "Synthesizer") return 3;
    if (nodeType == "IO") return 4;
    return 0;
}

const CTarnNodeList* ListOf(const CTarnAudioPlug& plug) {
    return plug.GetOwner() != nullptr ? plug.GetOwner()->GetOwner() : nullptr;
}
const CTarnNodeList* ListOf(const CTarnMIDIPlug& plug) {
    return plug.GetOwner() != nullptr ? plug.GetOwner()->GetOwner() : nullptr;
}

// Fills a new audio or MIDI plug; side is the plug table's array name. Ids the plug holds already (it stands
// for a plug rebuilt) stay, but for the implements id the plug table names.
template <typename Plug>
void FillPlug(Plug& plug, int index, CFDictionaryRef plugTable, const char* side, bool input, bool audio) {
    const auto k = static_cast<std::uint32_t>(index);
    const CTarnNodeList* list = ListOf(plug);
    CFDictionaryRef entry = nullptr;
    if (list != nullptr && list->GetElementType() != kComputerElement && list->GetModelID() != nullptr) {
        entry = TarnPlistDictionary(plugTable, list->GetModelID());
    }
    if (entry != nullptr) {
        // An index beyond the model's row leaves stream and identifier unset.
        CFDictionaryRef row = TarnPlistDictionaryAt(TarnPlistArray(entry, side), k);
        if (const std::optional<std::uint32_t> stream = TarnPlistDecimal(row, "isochID")) plug.SetIsochID(*stream);
        if (const std::optional<std::string> uuid = TarnPlistText(row, "HALUUID")) {
            char* text = DupXMLstr(uuid->c_str());
            CTarnAppMgr::ConvertUUIDAttachBraces(text);
            plug.SetImplementsUUID(text);
        }
    } else {
        plug.SetIsochID(input ? k : 0);
        if (plug.GetImplementsUUID() == nullptr) plug.SetImplementsUUID(CTarnAppMgr::NewUUIDText());
    }
    plug.SetPlugType(DupXMLstr(audio ? "audio" : "midi"));
    plug.SetPlugDirection(DupXMLstr(input ? "in" : "out"));
    plug.SetDirection(input);
    if (plug.GetUniqueUUID() == nullptr) plug.SetUniqueUUID(CTarnAppMgr::NewUUIDText());
    char name[kTarnTextSize];
    if (audio) TarnFormatText(name, sizeof name, input ? "Audio In%d" : "Audio Out%d", index + 1);
    else TarnFormatText(name, sizeof name, "MIDI%02d", index + 1);
    plug.SetNickname(DupXMLstr(name));
    plug.SetPlugName(DupXMLstr(name));
    plug.SetPlugID(k);
    if (plug.GetSubUUID() == nullptr) plug.SetSubUUID(CTarnAppMgr::NewUUIDText());
    if (plug.GetMuxPlugUUID() == nullptr) plug.SetMuxPlugUUID(CTarnAppMgr::NewUUIDText());
    plug.SetDataTypeCapabilities(DupXMLstr(audio ? "0,64" : "128"));
    plug.SetDataType(audio ? kAudioDataType : kMIDIDataType);
    if (audio) {
        plug.SetSequence(k);
        plug.SetSubSequence(0);
    } else if (input || k < kTarnNodePlugs.midiSubSequences) {
        plug.SetSequence(0);
        plug.SetSubSequence(k);
    } else {
        plug.SetSequence(1);
        plug.SetSubSequence(k - kTarnNodePlugs.midiSubSequences);
    }
    plug.SetConnectionPoint(nullptr);
    plug.SetNumberOfConnection(0);
}

// Calls apply(entry, sub-model name) for every entry of the device table that matches the node, in table order.
// strictKSV: the KSV check also applies to the models that share the KSV's chip.
template <typename Apply>
void ForEachDeviceEntry(const CTarnNodeList& node, bool strictKSV, Apply&& apply) {
    TarnBundleTable table("Device");
    CFArrayRef entries = table.Array();
    for (CFIndex i = 0; entries != nullptr && i < CFArrayGetCount(entries); ++i) {
        CFDictionaryRef entry = TarnPlistDictionaryAt(entries, static_cast<std::uint32_t>(i));
        const std::optional<std::string> model = TarnPlistText(entry, "model");
        if (!model) continue;
        const std::string sub = TarnPlistText(entry, "submodel").value_or(*model);
        const std::string compared = TarnPlistText(entry, "modelID").value_or(*model);
        const bool matched = node.GetElementType() == kComputerElement
                                 ? (node.GetModuleName() != nullptr &&
                                    std::strncmp(node.GetModuleName(), sub.c_str(), sub.size()) == 0)
                                 : (node.GetModelID() != nullptr && compared == node.GetModelID());
        if (!matched || !CTarnAppMgr::chkModeOfZK16(&node, model->c_str())) continue;
        const bool ksvChecked = IsModel(node, "1048591") || (strictKSV && (IsModel(node, "1048582") || IsModel(node, "2")));
        if (ksvChecked && !CTarnAppMgr::chkKindKSV(&node, sub.c_str())) continue;
        apply(entry, sub);
    }
}

}  // namespace

int CTarnAppMgr::ProcAudioInPlug(SNodeAdditionParam*, CTarnAudioPlug* plug, int index, CFDictionaryRef plugTable) {
    if (plug != nullptr) FillPlug(*plug, index, plugTable, "AudioIn", true, true);
    return 1;
}
int CTarnAppMgr::ProcAudioOutPlug(SNodeAdditionParam*, CTarnAudioPlug* plug, int index, CFDictionaryRef plugTable) {
    if (plug != nullptr) FillPlug(*plug, index, plugTable, "AudioOut", false, true);
    return 1;
}
int CTarnAppMgr::ProcMIDIInPlug(SNodeAdditionParam*, CTarnMIDIPlug* plug, int index, CFDictionaryRef plugTable) {
    if (plug != nullptr) FillPlug(*plug, index, plugTable, "MIDIIn", true, false);
    return 1;
}
int CTarnAppMgr::ProcMIDIOutPlug(SNodeAdditionParam*, CTarnMIDIPlug* plug, int index, CFDictionaryRef plugTable) {
    if (plug != nullptr) FillPlug(*plug, index, plugTable, "MIDIOut", false, false);
    return 1;
}

// The braces take two bytes of the 256-byte buffer: a longer text is cut to fit rather than run past it.
void CTarnAppMgr::ConvertUUIDAttachBraces(char* text) {
    if (text == nullptr) return;
    std::string uuid(text, strnlen(text, kTarnTextSize - 1));
    if (uuid.size() > kTarnTextSize - 3) uuid.resize(kTarnTextSize - 3);
    for (char& c : uuid) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    TarnFormatText(text, kTarnTextSize, "{%s}", uuid.c_str());
}

bool CTarnAppMgr::chkModeOfZK16(const CTarnNodeList* node, const char* model) {
    if (!Contains(model, "ZK16-Tarn")) return true;
    const std::uint32_t mode = node != nullptr ? node->GetMode() : 0;
    return (Contains(model, "ZC2 mode") && mode == 1) || (Contains(model, "Other mode") && mode == 0);
}

std::uint32_t CTarnAppMgr::AreaOfCategory(std::uint32_t category) {
    // other, "PC", "Mixer", "Synthesizer", "IO": bottom row, left column, top row, bottom row, right column.
    constexpr std::uint32_t kAreas[] = {2, 0, 1, 2, 3};
    return category < std::size(kAreas) ? kAreas[category] : kAreas[0];
}

namespace {

// The audio plugs a model's device-table entries give at a rate; a later matching entry has the last word.
struct TableAudio {
    std::optional<std::uint32_t> in;
    std::optional<std::uint32_t> out;
    bool operator==(const TableAudio&) const = default;
};

TableAudio TableAudioAt(const CTarnNodeList& node, std::uint32_t rate) {
    TableAudio audio;
    const std::string key = std::to_string(rate);
    ForEachDeviceEntry(node, true, [&](CFDictionaryRef entry, const std::string&) {
        CFDictionaryRef atRate = TarnPlistDictionary(entry, key.c_str());
        if (const auto n = TarnPlistDecimal(atRate, "AudioIn")) audio.in = n;
        if (const auto n = TarnPlistDecimal(atRate, "AudioOut")) audio.out = n;
    });
    return audio;
}

}  // namespace

namespace {

// The plugs the computer's node holds at any rate: its fixed counts, and every plug it holds past them where it
// keeps them (kTarnComputerAudio and the others).
STarnPlugCounts ComputerPlugs(const CTarnNodeList& computer) {
    const CTarnAudioNode* audio = computer.GetAudioNode();
    const CTarnMIDINode* midi = computer.GetMIDINode();
    const auto held = [](const auto* node, bool input) {
        return node == nullptr ? 0 : input ? node->GetInPlugNum() : node->GetOutPlugNum();
    };
    return {kTarnComputerAudio.in.Count(held(audio, true)), kTarnComputerAudio.out.Count(held(audio, false)),
            kTarnComputerMIDI.in.Count(held(midi, true)), kTarnComputerMIDI.out.Count(held(midi, false))};
}

// The rates a device on the network can be set to as far as it says: those it tells, else its entry's (mask) and
// those its plug-in lists for its streams (a device the entry lists at fewer rates than its plug-in carries, or
// whose model has no entry); and the rate it runs at now, listed or not (a WV9 on its own clock lists 44.1 kHz
// alone, at whatever rate it runs).
std::uint32_t SaidRates(const STarnDeviceSays& says, std::uint32_t mask) {
    if (says.rateMask != 0) mask = says.rateMask;
    else mask |= says.listedMask;
    if (says.plugsTold) mask |= CTarnAppMgr::GetFsBit(says.rate);
    return mask;
}

}  // namespace

std::optional<STarnPlugCounts> CTarnAppMgr::OwnPlugsAt(const CTarnNodeList* node, std::uint32_t rate) {
    if (node == nullptr) return std::nullopt;
    const STarnDeviceSays& says = node->GetDeviceSays();
    if (!says.plugsTold || node->GetElementType() == kComputerElement) return std::nullopt;
    if (rate != says.rate && TableAudioAt(*node, rate) != TableAudioAt(*node, says.rate)) {
        return std::nullopt;
    }
    return STarnPlugCounts{std::min(says.plugs.audioIn, kTarnNodePlugs.audio),
                           std::min(says.plugs.audioOut, kTarnNodePlugs.audio),
                           std::min(says.plugs.midiIn, kTarnNodePlugs.midi),
                           std::min(says.plugs.midiOut, kTarnNodePlugs.midi)};
}

void CTarnAppMgr::RebuildPlugsAt(CTarnAudioNode* audio, CTarnMIDINode* midi, const STarnPlugCounts& counts,
                                 bool setAudioCounts) {
    const unsigned char apply = setAudioCounts ? 1 : 0;
    if (audio != nullptr) {
        audio->SetMaxOutPlugNum(counts.audioOut);
        GetAudioPlugInfo(audio, 0, 0, true, counts.audioIn, apply);
        GetAudioPlugInfo(audio, 0, 0, false, counts.audioOut, apply);
        RebuildClockPlugs(audio);
    }
    if (midi != nullptr) {
        GetMIDIPlugInfo(midi, 0, 0, true, counts.midiIn);
        GetMIDIPlugInfo(midi, 0, 0, false, counts.midiOut);
    }
}

void CTarnAppMgr::RebuildComputerPlugs(CTarnNodeList& computer) {
    RebuildPlugsAt(computer.GetAudioNode(), computer.GetMIDINode(), ComputerPlugs(computer), true);
}

void CTarnAppMgr::GetPropatylistDeviceData(const CTarnNodeList* node, SNodePropatyListParam* out) {
    if (node == nullptr || out == nullptr) return;
    out->elementType = node->GetElementType();
    const CTarnAudioNode* audio = node->GetAudioNode();
    const std::uint32_t hertz = audio != nullptr ? audio->GetCurrentFs() : 0;
    const std::string rate = std::to_string(hertz);
    ForEachDeviceEntry(*node, false, [&](CFDictionaryRef entry, const std::string&) {
        if (const std::optional<std::string> type = TarnPlistText(entry, "nodeType")) out->category = CategoryOf(*type);
        auto capped = [](std::optional<std::uint32_t> value, std::uint32_t most, std::uint32_t& field) {
            if (value) field = std::min(*value, most);
        };
        capped(TarnPlistDecimal(entry, "MIDIIn"), kTarnNodePlugs.midi, out->midiIn);
        capped(TarnPlistDecimal(entry, "MIDIOut"), kTarnNodePlugs.midi, out->midiOut);
        if (const auto mask = TarnPlistDecimal(entry, "MasterFS")) out->masterFs = *mask;
        if (const auto mask = TarnPlistDecimal(entry, "SlaveFS")) out->slaveFs = *mask;
        CFDictionaryRef atRate = TarnPlistDictionary(entry, rate.c_str());
        capped(TarnPlistDecimal(atRate, "AudioIn"), kTarnNodePlugs.audio, out->audioIn);
        capped(TarnPlistDecimal(atRate, "AudioOut"), kTarnNodePlugs.audio, out->audioOut);
    });
    // The device's own word on its rates and plugs.
    const STarnDeviceSays& says = node->GetDeviceSays();
    out->masterFs = SaidRates(says, out->masterFs);
    out->slaveFs = SaidRates(says, out->slaveFs);
    // The computer holds what its node holds at every rate, past its entry's counts where a configuration gives it
    // more: a slave whose plugs are rebuilt at its master's rate keeps them.
    std::optional<STarnPlugCounts> own = OwnPlugsAt(node, hertz);
    if (node->GetElementType() == kComputerElement) own = ComputerPlugs(*node);
    if (own) {
        out->audioIn = own->audioIn;
        out->audioOut = own->audioOut;
        out->midiIn = own->midiIn;
        out->midiOut = own->midiOut;
    }
}

// What an entry lacks keeps the node's own value. A device on the network that tells its rates or its plugs is
// taken at its word: the model's entry may list rates it cannot be set to (a KSV in its MIDI-interface layout) or
// other plugs than its plug layout has; and the rate it runs at is one of its rates, whatever either lists.
// A template's place, which no device speaks for until Apply finds it one, keeps the MIDI plugs its file gives it
// (where it gives any): those of the device it was saved from, in whichever of its model's plug layouts that device
// ran, which the entry cannot tell (a KSV in its MIDI-interface layout has four MIDI outputs, the KSV's entry one).
void CTarnAppMgr::SetPropatylistDeviceData(CTarnNodeList* node, bool rebuildPlugs, bool setIcon) {
    if (node == nullptr) return;
    CTarnAudioNode* audio = node->GetAudioNode();
    CTarnMIDINode* midi = node->GetMIDINode();
    const std::uint32_t hertz = audio != nullptr ? audio->GetCurrentFs() : 0;
    const std::string rate = std::to_string(hertz);
    const std::optional<STarnPlugCounts> ownPlugs = OwnPlugsAt(node, hertz);
    ForEachDeviceEntry(*node, true, [&](CFDictionaryRef entry, const std::string& sub) {
        node->SetSubModuleName(DupXMLstr(sub.c_str()));
        if (audio != nullptr) {
            if (const auto mask = TarnPlistDecimal(entry, "MasterFS")) audio->SetMasterFs(*mask);
            if (const auto mask = TarnPlistDecimal(entry, "SlaveFS")) audio->SetSlaveFs(*mask);
        }
        if (setIcon) {
            if (const std::optional<std::string> type = TarnPlistText(entry, "nodeType")) {
                for (CTarnBaseNode* side : {static_cast<CTarnBaseNode*>(audio), static_cast<CTarnBaseNode*>(midi)}) {
                    if (side != nullptr && side->IsNewNode()) side->SetNodeIcon(CategoryOf(*type));
                }
            }
        }
        if (!rebuildPlugs || ownPlugs) return;
        // The computer holds more than its entry lists where a configuration gives it more.
        if (node->GetElementType() == kComputerElement) {
            RebuildComputerPlugs(*node);
            return;
        }
        CFDictionaryRef atRate = TarnPlistDictionary(entry, rate.c_str());
        auto count = [](std::optional<std::uint32_t> value, std::uint32_t most, std::uint32_t present) {
            return value ? std::min(*value, most) : present;
        };
        // The audio plugs are rebuilt at the counts the node has; the table gives the MIDI plugs' counts, but to a
        // template's place.
        const auto midiCount = [&](const char* key, bool input) {
            const std::uint32_t held = midi == nullptr ? 0 : input ? midi->GetInPlugNum() : midi->GetOutPlugNum();
            if (node->IsTemplateNode() && held != 0) return std::min(held, kTarnNodePlugs.midi);
            return count(TarnPlistDecimal(entry, key), kTarnNodePlugs.midi, held);
        };
        RebuildPlugsAt(audio, midi,
                       {count(TarnPlistDecimal(atRate, "AudioIn"), kTarnNodePlugs.audio, audio != nullptr ? audio->GetInPlugNum() : 0),
                        count(TarnPlistDecimal(atRate, "AudioOut"), kTarnNodePlugs.audio, audio != nullptr ? audio->GetMaxOutPlugNum() : 0),
                        midiCount("MIDIIn", true), midiCount("MIDIOut", false)},
                       false);
    });
    const STarnDeviceSays& says = node->GetDeviceSays();
    if (audio != nullptr) {
        audio->SetMasterFs(SaidRates(says, audio->GetMasterFs()));
        audio->SetSlaveFs(SaidRates(says, audio->GetSlaveFs()));
    }
    // The device's own plugs, audio ones included: plugs it does not have lose their connections.
    if (rebuildPlugs && ownPlugs) RebuildPlugsAt(audio, midi, *ownPlugs, true);
    // A new node still in the left column goes to the area of its category.
    for (CTarnBaseNode* side : {static_cast<CTarnBaseNode*>(audio), static_cast<CTarnBaseNode*>(midi)}) {
        if (side == nullptr || !side->IsNewNode() || side->GetPosition().x != 0) continue;
        CPoint position = side->GetPosition();
        position.x = static_cast<decltype(position.x)>(AreaOfCategory(side->GetNodeIcon()));
        side->SetPosition(position);
    }
}
