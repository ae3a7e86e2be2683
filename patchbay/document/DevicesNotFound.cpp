/*
 * Walks the model bus by bus and gathers display text for devices whose stored status is zero,
 * without querying the network here.
 */
#include "DevicesNotFound.h"

#include "TarnAppMgr.h"
#include "TarnDeviceNames.h"
#include "TarnModelWalk.h"
#include "TarnNodeList.h"

std::string DeviceText(const CTarnNodeList& list) { return TarnDeviceName(list, TarnGuidShown::Always); }

std::vector<std::string> DevicesNotOnTheNetwork(const CTarnAppMgr& manager, DevicesNamed which) {
    std::vector<std::string> absent;
    TarnVisitBuses(manager, [&](CTarnInterfaceList&, CTarnBusList& bus) {
        for (const CTarnNodeList* list = bus.GetRootNode(); list != nullptr; list = list->GetNextNode()) {
            // The status says whether the wrapper lists the device; the computer's node is there with any device.
            if (list->GetStatus() != 0 || list->GetElementType() == kComputerElement || list->GetPCNode() != nullptr) {
                continue;
            }
            // With status 0, a template node is skipped for ByGuid but reported for ByGuidOrModel.
            if (which == DevicesNamed::ByGuid && list->IsTemplateNode()) continue;
            // Equal texts are not merged: two absent devices that read alike give two entries.
            absent.push_back(DeviceText(*list));
        }
        return false;
    });
    return absent;
}
