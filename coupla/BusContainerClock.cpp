// The word-clock master of the network and the devices' clock roles.
#include "CTarnBusContainer.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"

namespace {

const std::string kWordClockMaster = "WordClockMaster";
const std::string kOn = "On";
const std::string kOff = "Off";

}  // namespace

void CTarnBusContainer::setDevicesClockMaster(bool on) {
    if (m_busManagers.empty()) return;
    std::vector<VelmorTarn::ITarnDevice*> devices;
    m_busManagers.front()->getDeviceList(devices, false);
    for (VelmorTarn::ITarnDevice* device : devices) {
        if (!device->isStreamingDriver()) device->setHALProperty(kWordClockMaster, on ? kOn : kOff);
    }
}
