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

// "name:i" alone, "name n:i" when the node is numbered.
std::string MIDIPlugName(const std::string& name, std::uint32_t number, std::uint32_t i) {
    char text[kTarnTextSize];
    if (number == 0) TarnFormatText(text, sizeof text, "%s:%u", name.c_str(), i);
    else TarnFormatText(text, sizeof text, "%s %u:%u", name.c_str(), number + 1, i);
    return text;
}

}  // namespace

void CTarnAppMgr::SetOriginalPlugName(CTarnNodeList* nodeList, std::uint32_t number) {
    if (nodeList == nullptr) return;
    const char* model = nodeList->GetModelID();
    const char* source = (model != nullptr && std::strcmp(model, "1048591") == 0) ? nodeList->GetSubModuleName()
                                                                                  : nodeList->GetModuleName();
    // Read before the module name is rewritten below.
    const std::string name = source != nullptr ? std::string(source, strnlen(source, kTarnTextSize - 1)) : "";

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
