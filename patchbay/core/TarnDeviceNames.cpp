#include "TarnDeviceNames.h"

#include <cinttypes>
#include <cstdio>

#include "TarnBaseNode.h"
#include "TarnBusList.h"
#include "TarnInterfaceList.h"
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
            if (other != &list && ShownName(*other) == name) return true;
        }
        return false;
    };
    if (network == nullptr) return busHolds(ownBus);
    for (std::uint32_t b = 0; b < network->GetNumberOfBuses(); ++b) {
        if (busHolds(network->GetBusList(b))) return true;
    }
    return false;
}

}  // namespace

std::string TarnShownName(const char* nickname, const char* moduleName, bool computer) {
    if (nickname == nullptr || *nickname == '\0' || computer) return Text(moduleName);
    return nickname;
}

std::string TarnDeviceName(const CTarnBaseNode* node) {
    if (node == nullptr) return {};
    const CTarnNodeList* list = node->GetOwner();
    if (list == nullptr) return TarnShownName(node->GetNickname(), node->GetModuleName(), false);
    const std::string name = ShownName(*list);
    if (!AnotherShows(*list, name)) return name;
    char guid[24];
    std::snprintf(guid, sizeof guid, "%" PRIx64, node->GetGuid());
    // The model as its table entry names it (the module name of a second device of a model carries a number).
    std::string model = Text(list->GetSubModuleName());
    if (model.empty()) model = Text(list->GetModuleName());
    return name + " (" + (model.empty() || model == name ? std::string() : model + ", ") + guid + ")";
}

std::string TarnPlugName(const CTarnBasePlug* plug) {
    if (plug == nullptr) return {};
    const std::string nickname = Text(plug->GetNickname());
    return nickname.empty() ? Text(plug->GetPlugName()) : nickname;
}
