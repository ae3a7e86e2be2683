/*
 * Takes a snapshot of each device's status, mode and clock settings and later writes it back into
 * the model. The entries carry no device identity and are matched by position in the walk, so the
 * model must hold the same devices in the same order both times.
 */
#include "KeptDocument.h"

#include "TarnAppMgr.h"
#include "TarnModelWalk.h"
#include "TarnNodeList.h"

namespace {

// Calls visit with each device of the model, in walk order.
template <typename Visit>
void EachDevice(const CTarnAppMgr& manager, Visit visit) {
    TarnVisitBuses(manager, [&](CTarnInterfaceList&, CTarnBusList& bus) {
        for (CTarnNodeList* list = bus.GetRootNode(); list != nullptr; list = list->GetNextNode()) visit(*list);
        return false;
    });
}

}  // namespace

std::vector<KeptDevice> KeepDevices(const CTarnAppMgr& manager) {
    std::vector<KeptDevice> devices;
    EachDevice(manager, [&](CTarnNodeList& list) {
        KeptDevice kept{list.GetStatus(), list.GetMode(), list.GetDeviceSays()};
        // A device without an audio node keeps the clock fields KeptDevice starts with, and
        // GiveDevicesBack skips them for such a device.
        if (const CTarnAudioNode* audio = list.GetAudioNode()) {
            const CTarnWClkNode* clock = audio->GetWClkNode();
            kept.master = clock->IsMasterNode();
            kept.reportedMaster = clock->IsMasterNode2();
            kept.clockNumber = clock->GetWClockNo();
        }
        devices.push_back(kept);
    });
    return devices;
}

bool GiveDevicesBack(CTarnAppMgr& manager, const std::vector<KeptDevice>& devices) {
    // Counting takes a pass of its own so that a mismatch, say 3 entries for 4 devices, returns
    // false before anything is changed and the iterator below cannot run past the end.
    std::size_t count = 0;
    EachDevice(manager, [&](CTarnNodeList&) { ++count; });
    if (count != devices.size()) return false;
    auto kept = devices.begin();
    EachDevice(manager, [&](CTarnNodeList& list) {
        list.SetStatus(kept->status);
        list.SetMode(kept->mode);
        list.SetDeviceSays(kept->says);
        if (CTarnAudioNode* audio = list.GetAudioNode()) {
            CTarnWClkNode* clock = audio->GetWClkNode();
            clock->SetMaster(kept->master != 0);
            clock->SetReportedMaster(kept->reportedMaster);
            clock->SetWClockNo(kept->clockNumber);
        }
        // Moves on for devices without an audio node too, or later devices would get their
        // neighbour's values.
        ++kept;
    });
    return true;
}
