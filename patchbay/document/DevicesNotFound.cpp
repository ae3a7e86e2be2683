#include "DevicesNotFound.h"

#include <cstdio>

#include "TarnAppMgr.h"
#include "TarnModelWalk.h"
#include "TarnNodeList.h"

std::string DeviceText(const CTarnNodeList& list) {
    const std::string model = list.GetModuleName() != nullptr ? list.GetModuleName() : "";
    const std::string nickname = list.GetNickname() != nullptr ? list.GetNickname() : "";
    std::string text = model.empty() ? "Device" : model;
    if (!nickname.empty() && nickname != model) text += " \"" + nickname + "\"";
    if (list.IsTemplateNode()) return text;
    char guid[32];
    const std::uint64_t id = list.GetAudioNode() != nullptr ? list.GetAudioNode()->GetGuid() : 0;
    std::snprintf(guid, sizeof guid, "%016llx", static_cast<unsigned long long>(id));
    return text + " (GUID " + guid + ")";
}

std::vector<std::string> DevicesNotOnTheNetwork(const CTarnAppMgr& manager, DevicesNamed which) {
    std::vector<std::string> absent;
    TarnVisitBuses(manager, [&](CTarnInterfaceList&, CTarnBusList& bus) {
        for (const CTarnNodeList* list = bus.GetRootNode(); list != nullptr; list = list->GetNextNode()) {
            // The status says whether the wrapper lists the device; the computer's node is there with any device.
            if (list->GetStatus() != 0 || list->GetElementType() == kComputerElement || list->GetPCNode() != nullptr) {
                continue;
            }
            if (which == DevicesNamed::ByGuid && list->IsTemplateNode()) continue;
            absent.push_back(DeviceText(*list));
        }
        return false;
    });
    return absent;
}
