#include "DeviceInfo.h"

namespace {

// The model id that matches by id alone.
constexpr unsigned long kFamilyModelID = 2;

}  // namespace

bool modelMatches(const DeviceInfo& device, const DeviceInfo& rowOrTarget) {
    if (device.modelID == kFamilyModelID || rowOrTarget.modelID == kFamilyModelID)
        return device.modelID == rowOrTarget.modelID;
    return device.model.compare(0, rowOrTarget.model.size(), rowOrTarget.model) == 0;
}
