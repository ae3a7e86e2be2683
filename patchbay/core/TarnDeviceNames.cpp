/*
 * Builds the names messages use for devices and plugs. The plain box name is chosen first and
 * compared, still unisolated, with those of the other devices on the same interface. If another
 * reads alike, or the caller always wants the GUID, the model and GUID follow in brackets.
 * Isolation comes last, as the text is put together.
 */
#include "TarnDeviceNames.h"

#include "BidiIsolation.h"
#include "GuidWords.h"
#include "NamesReadAlike.h"
#include "TarnAudioNode.h"
#include "TarnBaseNode.h"
#include "TarnBusList.h"
#include "TarnInterfaceList.h"
#include "TarnMIDINode.h"
#include "TarnNodeList.h"
#include "TarnPlug.h"

namespace {

std::string Text(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

std::string ShownName(const CTarnNodeList& list) {
    return TarnShownName(list.GetNickname(), list.GetModuleName(), list.GetElementType() == kComputerElement);
}

// Whether a device other than `list` on the network of `list` (every bus of its interface) shows `name`.
bool AnotherShows(const CTarnNodeList& list, const std::string& name) {
    const CTarnBusList* ownBus = list.GetOwner();
    const CTarnInterfaceList* network = ownBus != nullptr ? ownBus->GetOwner() : nullptr;
    const auto busHolds = [&](const CTarnBusList* bus) {
        for (const CTarnNodeList* other = bus != nullptr ? bus->GetRootNode() : nullptr; other != nullptr;
             other = other->GetNextNode()) {
            // The device itself is left out by address, so a second device with the same name
            // still counts.
            if (other != &list && platform::NamesReadAlike(ShownName(*other), name)) return true;
        }
        return false;
    };
    // Without an interface only the device's own bus is searched; without a bus either, nothing is
    // found and the name counts as unique.
    if (network == nullptr) return busHolds(ownBus);
    for (std::uint32_t b = 0; b < network->GetNumberOfBuses(); ++b) {
        if (busHolds(network->GetBusList(b))) return true;
    }
    return false;
}

// The audio node's GUID goes before the MIDI node's; 0 means the list has neither.
std::uint64_t GuidOf(const CTarnNodeList& list) {
    if (const CTarnAudioNode* audio = list.GetAudioNode()) return audio->GetGuid();
    if (const CTarnMIDINode* midi = list.GetMIDINode()) return midi->GetGuid();
    return 0;
}

}  // namespace

std::string TarnNameWithGuid(const std::string& name, const std::string& model, std::uint64_t guid) {
    const std::string ofModel = model.empty() || model == name ? std::string() : platform::IsolatedName(model) + ", ";
    return platform::IsolatedName(name) + " (" + ofModel + platform::GuidWords(guid) + ")";
}

std::string TarnShownName(const char* nickname, const char* moduleName, bool computer) {
    // An empty nickname counts as none, and the computer's is passed over even when set.
    if (nickname == nullptr || *nickname == '\0' || computer) return Text(moduleName);
    return nickname;
}

std::string TarnDeviceName(const CTarnNodeList& list, TarnGuidShown guid) {
    const std::string name = ShownName(list);
    // Tested before the GUID choice, so a template place gets no brackets even with Always.
    if (list.IsTemplateNode()) return platform::IsolatedName(name);
    if (guid == TarnGuidShown::WhereAlike && !AnotherShows(list, name)) return platform::IsolatedName(name);
    // The model as its table entry names it (the module name of a second device of a model carries a number).
    std::string model = Text(list.GetSubModuleName());
    // For a device without a nickname this fallback equals the name, so the brackets then hold the
    // GUID alone.
    if (model.empty()) model = Text(list.GetModuleName());
    return TarnNameWithGuid(name, model, GuidOf(list));
}

std::string TarnDeviceName(const CTarnBaseNode* node, TarnGuidShown guid) {
    if (node == nullptr) return {};
    if (const CTarnNodeList* list = node->GetOwner()) return TarnDeviceName(*list, guid);
    const std::string name = TarnShownName(node->GetNickname(), node->GetModuleName(), false);
    // With no node list there is no chain to search for a namesake, so WhereAlike gives the bare
    // name here.
    if (guid != TarnGuidShown::Always) return platform::IsolatedName(name);
    return TarnNameWithGuid(name, Text(node->GetSubModuleName()), node->GetGuid());
}

std::string TarnUnboxedDeviceName(const char* model, std::uint64_t guid) {
    if (model == nullptr || *model == '\0') return "Device (" + platform::GuidWords(guid) + ")";
    // Passing the model as the name too keeps it from appearing again in the brackets.
    return TarnNameWithGuid(model, model, guid);
}

std::string TarnPlugName(const CTarnBasePlug* plug) {
    if (plug == nullptr) return {};
    const std::string nickname = Text(plug->GetNickname());
    return nickname.empty() ? Text(plug->GetPlugName()) : nickname;
}
