#include "NotPutBackNow.h"

#include "ITarnBusManager.h"
#include "ITarnDevice.h"

namespace VelmorTarn {
namespace {

// The put-back's clause for a device of the kept network that was not on the bus when it was put back.
const char kNoLongerOnTheBus[] = "it is no longer on the bus";
const char kHadLeft[] = "it had left the bus when the network was put back";
const char kBackUnconnected[] = ", and is back without its connections";

// Whether the bus managers list the device again, on the bus and holding no connection.
bool backUnconnected(const std::vector<ITarnBusManager*>& busManagers, UInt64 guid) {
    for (ITarnBusManager* busManager : busManagers) {
        std::vector<ITarnDevice*> devices;
        try {
            busManager->getDeviceList(devices, false);
        } catch (...) {
            continue;
        }
        for (ITarnDevice* device : devices) {
            try {
                if (!device->isPlaceholder() && device->getGUID() == guid) return !device->isConnected();
            } catch (...) {
                // A device that went away while it was asked is not back.
            }
        }
    }
    return false;
}

}  // namespace

std::string notPutBackWhyNow(const std::vector<ITarnBusManager*>& busManagers, const DeviceNotPutBack& left) {
    if (left.why != kNoLongerOnTheBus) return left.why;
    return backUnconnected(busManagers, left.device.guid) ? std::string(kHadLeft) + kBackUnconnected : kHadLeft;
}

}  // namespace VelmorTarn
