// The service's bus manager: made over the first FireWire interface whose bus carries a device besides the
// computer, else over the last interface; the client owns it, the service keeps a pointer to it.
#include <algorithm>
#include <memory>

#include "C1394.h"
#include "C1394Interface.h"
#include "CTarnBusManager.h"
#include "ETarnException.h"
#include "IEEE1394Handles.h"
#include "IOKitLib.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "MacErrors.h"
#include "tCMS.h"

namespace {

// At most this many buses are listed per interface; only the first is used.
constexpr UInt32 kMaxBusesPerInterface = 8;
// A bus worth keeping holds the computer and at least one more device.
constexpr std::size_t kDevicesOfABusInUse = 2;

void releaseHandle(IEEE1394InterfaceObject* handle) {
    if (handle != nullptr) IOObjectRelease(fw1394::IOObjectOf(handle));
}

// The first bus of the interface, or null when the interface lists none.
IEEE1394BusObject* firstBusOf(IEEE1394InterfaceObject* interfaceObject) {
    C1394Interface listing(interfaceObject);
    IEEE1394BusObject* buses[kMaxBusesPerInterface] = {};
    UInt32 count = 0;
    if (listing.GetBusOIDList(kMaxBusesPerInterface, buses, &count) != noErr || count == 0) return nullptr;
    return buses[0];
}

}  // namespace

void tCMS::enumerateAndCreateBusManagers(CPlugInManager* plugInManager,
                                         std::vector<VelmorTarn::ITarnBusManager*>& busManagers) {
    busManagers.clear();

    C1394 controllers;
    IEEE1394InterfaceObject* interfaces[C1394::kMaxInterfaces] = {};
    UInt32 count = 0;
    const OSStatus status = controllers.GetInterfaceOIDList(C1394::kMaxInterfaces, interfaces, &count);
    // A computer without a FireWire interface answers "no device": there is simply no network to manage.
    if (status == kIOReturnNoDevice && count == 0) return;
    if (status != noErr) {
        for (UInt32 i = 0; i < std::min(count, C1394::kMaxInterfaces); ++i) releaseHandle(interfaces[i]);
        VelmorTarn::raise<VelmorTarn::ETarnCommsException>();
    }
    count = std::min(count, C1394::kMaxInterfaces);

    // The interface whose bus manager is kept; its registry reference lives as long as the service.
    UInt32 kept = count;
    try {
        for (UInt32 i = 0; i < count; ++i) {
            IEEE1394BusObject* bus = firstBusOf(interfaces[i]);
            if (bus == nullptr) continue;
            auto busManager = std::make_unique<CTarnBusManager>(interfaces[i], bus, plugInManager, this);
            std::vector<VelmorTarn::ITarnDevice*> devices;
            busManager->getDeviceList(devices, false);
            if (devices.size() >= kDevicesOfABusInUse || i == count - 1) {
                busManagers.push_back(busManager.get());
                m_busManagers.push_back(busManager.release());
                m_interfaceHandles.push_back(interfaces[i]);
                kept = i;
                break;
            }
        }
    } catch (...) {
        busManagers.clear();
        for (UInt32 i = 0; i < count; ++i) releaseHandle(interfaces[i]);
        throw;
    }
    for (UInt32 i = 0; i < count; ++i) {
        if (i != kept) releaseHandle(interfaces[i]);
    }
}

void tCMS::forgetBusManager(VelmorTarn::ITarnBusManager* busManager) { std::erase(m_busManagers, busManager); }

void tCMS::getBusManagers(std::vector<VelmorTarn::ITarnBusManager*>& busManagers) {
    if (m_busManagers.empty()) {
        std::vector<VelmorTarn::ITarnBusManager*> made;
        enumerateAndCreateBusManagers(&m_plugInManager, made);
    }
    busManagers = m_busManagers;
}

VelmorTarn::ITarnDevice* tCMS::getOffendingDevice() {
    std::vector<VelmorTarn::ITarnBusManager*> busManagers;
    getBusManagers(busManagers);
    if (busManagers.empty()) return nullptr;
    return busManagers.front()->getIDeviceObject();
}
