// Default plug names: the computer's audio plugs by number, MIDI plugs by module name (numbered when the
// model holds several of one kind). Names are cut to the 256-byte buffers that hold them.
#include <cstring>
#include <string>

#include "TarnAppMgr.h"

namespace {

// The text's buffer: the one the holder has, else a new one it adopts.
template <typename Holder, typename Get, typename Set>
char* BufferOf(Holder& holder, Get get, Set set) {
    char* buffer = (holder.*get)();
    if (buffer == nullptr) {
        buffer = DupXMLstr(nullptr);
        (holder.*set)(buffer);
    }
    return buffer;
}

template <typename Plug>
void NamePlug(Plug& plug, const std::string& name) {
    for (auto [get, set] : {std::pair{&Plug::GetNickname, &Plug::SetNickname},
                            std::pair{&Plug::GetPlugName, &Plug::SetPlugName}}) {
        TarnFormatText(BufferOf(plug, get, set), kTarnTextSize, "%s", name.c_str());
    }
}

std::string TextOf(const char* text) { return text != nullptr ? std::string(text, strnlen(text, kTarnTextSize - 1)) : ""; }

// Whether text is " k" for a device number k of 2 or more, as the numbering below writes it.
bool IsDeviceNumber(const std::string& text) {
    if (text.size() < 2 || text[0] != ' ' || text[1] == '0') return false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return text != " 1";
}

// "name:i" alone, "name n:i" when the node is numbered.
std::string MIDIPlugName(const std::string& name, std::uint32_t number, std::uint32_t i) {
    char text[kTarnTextSize];
    if (number == 0) TarnFormatText(text, sizeof text, "%s:%u", name.c_str(), i);
    else TarnFormatText(text, sizeof text, "%s %u:%u", name.c_str(), number + 1, i);
    return text;
}

}  // namespace

std::string CTarnAppMgr::NumberedNameBase(const char* moduleName, const char* subModuleName, std::uint32_t number) {
    const std::string name = TextOf(moduleName);
    // The first device of a model keeps its name as it is.
    if (number == 0) return name;
    const std::string model = TextOf(subModuleName);
    // The model's own name, or it with a device number after it: the number is given afresh.
    if (name == model) return name;
    if (!model.empty() && name.compare(0, model.size(), model) == 0 && IsDeviceNumber(name.substr(model.size()))) {
        return model;
    }
    // Another name (a host's, say) that already ends in the number this device gets.
    const std::string own = " " + std::to_string(number + 1);
    if (name.size() > own.size() && name.compare(name.size() - own.size(), own.size(), own) == 0) {
        return name.substr(0, name.size() - own.size());
    }
    return name;
}

void CTarnAppMgr::SetOriginalPlugName(CTarnNodeList* nodeList, std::uint32_t number) {
    if (nodeList == nullptr) return;
    const char* model = nodeList->GetModelID();
    // Read before the module name is rewritten below. A name numbered before (read from a document, or numbered
    // at an earlier read of the network) is numbered from the name it was made from, so it does not grow.
    const std::string name =
        (model != nullptr && std::strcmp(model, "1048591") == 0)
            ? TextOf(nodeList->GetSubModuleName())
            : NumberedNameBase(nodeList->GetModuleName(), nodeList->GetSubModuleName(), number);

    if (CTarnAudioNode* audio = nodeList->GetAudioNode(); audio != nullptr && nodeList->GetElementType() == 0) {
        for (std::uint32_t i = 0; i < audio->GetInPlugNum(); ++i) {
            if (CTarnAudioPlug* plug = audio->GetAudioIn(i)) NamePlug(*plug, "Audio In" + std::to_string(i + 1));
        }
        for (std::uint32_t i = 0; i < audio->GetOutPlugNum(); ++i) {
            if (CTarnAudioPlug* plug = audio->GetAudioOut(i)) NamePlug(*plug, "Audio Out" + std::to_string(i + 1));
        }
    }
    if (CTarnMIDINode* midi = nodeList->GetMIDINode()) {
        for (bool input : {true, false}) {
            const std::uint32_t count = input ? midi->GetInPlugNum() : midi->GetOutPlugNum();
            for (std::uint32_t i = 0; i < count; ++i) {
                CTarnMIDIPlug* plug = input ? midi->GetMIDIIn(i) : midi->GetMIDIOut(i);
                if (plug == nullptr) continue;
                NamePlug(*plug, MIDIPlugName(name, number, i + 1));
            }
        }
    }
    if (number != 0) {
        char* module = BufferOf(*nodeList, &CTarnNodeList::GetModuleName, &CTarnNodeList::SetModuleName);
        TarnFormatText(module, kTarnTextSize, "%s %u", name.c_str(), number + 1);
    }
}
