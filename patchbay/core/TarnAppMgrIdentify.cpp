// Identify LEDs: switched on at once, switched off by the document's timer five seconds later, once the user
// has let go.
#include <functional>

#include "CarbonEvents.h"
#include "TarnAppMgr.h"
#include "TarnWrapDevices.h"
#include "TarnWrapDevice.h"

namespace {

constexpr std::uint32_t kIdentifyTicks = 300;

// Visits the live devices with that GUID until visit answers false.
void ForEachDeviceWithGuid(std::uint64_t guid, const std::function<bool(WrapHandle)>& visit) {
    TarnVisitWrapDevices([&](WrapHandle device) {
        std::uint64_t found = 0;
        wrap_device_getGUID(device, &found);
        return (found == guid && !visit(device)) ? TarnVisitNext::Stop : TarnVisitNext::Device;
    });
}

}  // namespace

int CTarnAppMgr::Identify(CTarnBaseNode* node, bool on) {
    if (node == nullptr) return 0;
    IdentifyProfile& profile = m_idMap[node->GetGuid()];
    if (!on) {
        profile.on = false;
        return 0;
    }
    profile.offTimeLow = TickCount() + kIdentifyTicks;
    profile.offTimeHigh = 0;
    profile.on = true;
    ForEachDeviceWithGuid(node->GetGuid(), [](WrapHandle device) {
        wrap_device_identify(device, 1);
        return false;
    });
    return 0;
}

int CTarnAppMgr::SetIdentifyLED(unsigned long all) {
    for (auto& [guid, profile] : m_idMap) {
        const bool idle = profile.offTimeLow == 0 && profile.offTimeHigh == 0;
        const bool due = !idle && profile.offTimeHigh == 0 && profile.offTimeLow < TickCount() && !profile.on;
        if (all != 0 && !due) continue;
        ForEachDeviceWithGuid(guid, [](WrapHandle device) {
            wrap_device_identify(device, 0);
            return true;
        });
        profile = IdentifyProfile{};
    }
    return 1;
}
