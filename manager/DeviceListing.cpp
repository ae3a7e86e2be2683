/*
 * Copies the container's devices into plain value rows, in the container's order, so callers can
 * match and name them without the pointers.
 */
#include "DeviceListing.h"

#include "CTarnCMBusContainer.h"
#include "ITarnDevice.h"

std::vector<DeviceInfo> listDevices(CTarnCMBusContainer& container) {
    std::vector<VelmorTarn::ITarnDevice*> devices;
    container.getAllDevices(devices);
    std::vector<DeviceInfo> infos;
    for (VelmorTarn::ITarnDevice* device : devices) {
        DeviceInfo info;
        if (!device->isStreamingDriver()) {
            const TransporterModelID id = device->getHALID();
            info.vendorID = id.vendorID;
            info.modelID = id.modelID;
            info.model = device->getNameString(VelmorTarn::kNameStringModel);
            info.guid = device->getGUID();
        }
        // Vendor name, submodel and sampleRate keep their defaults for every row; a 0 rate here is
        // not a reading.
        infos.push_back(info);
    }
    return infos;
}
