/*
 * Ties kernel MIDI services to CoreMIDI devices and owns the running object of each pair. A
 * published service is wrapped in a local device, matched, opened and handed to
 * UseDeviceAndInterface, which reuses or creates a CoreMIDI device, stores the GUID and type on it
 * and initializes a running object. The status that comes back tells ServicePublished whether the
 * local device is still its own to delete. A terminated service is matched to its running object
 * by GUID and type, and erasing that object from the vector runs its teardown.
 */
#include "Velmor1394MIDIDeviceManager.h"

#include "CFNumber.h"
#include "MIDIDriverProperties.h"
#include "Velmor1394MIDIDevice.h"
#include "Velmor1394MIDIDriver.h"

namespace {

// Room kept for the running device objects from the first one on: a studio rarely has more MIDI devices.
constexpr std::size_t kExpectedDevices = 16;

// IOServiceMatching returns a reference that is not released here; it passes on to the base class
// with the dictionary.
CFMutableDictionaryRef matchingFor(const char* className) { return IOServiceMatching(className); }

// A registry number of the service, or false when it is missing or not a number.
bool registryNumber(io_service_t service, CFStringRef key, CFNumberType type, void* value) {
    CFTypeRef property = IORegistryEntryCreateCFProperty(service, key, nullptr, 0);
    if (property == nullptr) return false;
    // The type is checked first because CFNumberGetValue may only be given a number. It also
    // answers false when the value does not fit the requested type.
    const bool read = CFGetTypeID(property) == CFNumberGetTypeID() &&
                      CFNumberGetValue(static_cast<CFNumberRef>(property), type, value);
    CFRelease(property);
    return read;
}

}  // namespace

Velmor1394MIDIDeviceManager::Velmor1394MIDIDeviceManager(Velmor1394MIDIDriver* driver, MIDIDeviceListRef devList,
                                                         const char* className, bool offline)
    : IOServiceClient(CFRunLoopGetCurrent(), matchingFor(className)), m_driver(driver) {
    // Has to come before the scan, which sets the devices it gets running back online; the other
    // way round, running devices would end up marked offline. The mark also makes a device a
    // candidate for reuse below.
    if (offline && m_driver->Version() >= 2) {
        const ItemCount count = MIDIDeviceListGetNumberOfDevices(devList);
        for (ItemCount i = 0; i < count; ++i)
            MIDIObjectSetIntegerProperty(MIDIDeviceListGetDevice(devList, i), kMIDIPropertyOffline, 1);
    }
    // Called from the constructor body, when m_driver and the vector are ready for
    // ServicePublished.
    ScanServices();
}

Velmor1394MIDIDeviceManager::~Velmor1394MIDIDeviceManager() { m_devices.clear(); }

bool Velmor1394MIDIDeviceManager::MatchDevice(Velmor1394LocalDevice* local) { return m_driver->MatchDevice(local); }

bool Velmor1394MIDIDeviceManager::UsingDevice(Velmor1394LocalDevice* local) {
    UInt64 guid = 0;
    if (local->GetGuid(&guid) != kIOReturnSuccess) return false;
    for (const auto& device : m_devices)
        if (device->Guid() == guid) return true;
    return false;
}

OSStatus Velmor1394MIDIDeviceManager::UseDevice(Velmor1394LocalDevice* local) { return UseDeviceAndInterface(local); }

void Velmor1394MIDIDeviceManager::ServicePublished(io_service_t service) {
    auto* local = new Velmor1394LocalDevice(service);
    try {
        // The tests run left to right and stop at the first failure, so a service without a data
        // port is never opened.
        if (local->GetDataPort() != 0 && MatchDevice(local) && local->OpenAndConfigure() && UseDevice(local) == 0)
            return;  // the device object owns it now
    } catch (...) {
        // A service that cannot be used is forgotten, without a word.
    }
    delete local;
}

OSStatus Velmor1394MIDIDeviceManager::UseDeviceAndInterface(Velmor1394LocalDevice* local) {
    UInt64 guid = 0;
    UInt32 type = 0;
    MIDIDeviceRef device = 0;
    const IOReturn guidStatus = local->GetGuid(&guid);
    const IOReturn typeStatus = local->GetType(&type);
    if (guidStatus != kIOReturnSuccess || typeStatus != kIOReturnSuccess) {
        // Without both values no stored device can be recognised, so the search is skipped and a
        // new device is made.
        guid = 0;
        if (typeStatus != kIOReturnSuccess) type = 0;
    } else {
        const MIDIDeviceListRef list = MIDIGetDriverDeviceList(m_driver->Self());
        const ItemCount count = MIDIDeviceListGetNumberOfDevices(list);
        for (ItemCount i = 0; i < count && device == 0; ++i) {
            const MIDIDeviceRef candidate = MIDIDeviceListGetDevice(list, i);
            SInt32 high = 0, low = 0, offline = 0, userClientType = 0;
            // The 64-bit GUID is stored as two signed halves: 0x0123456789ABCDEF becomes
            // 0x01234567 and 0x89ABCDEF. The second reads back negative, so both sides are
            // compared unsigned.
            const bool sameGuid = MIDIObjectGetIntegerProperty(candidate, k1394GUIDHighProperty, &high) == noErr &&
                                  MIDIObjectGetIntegerProperty(candidate, k1394GUIDLowProperty, &low) == noErr &&
                                  static_cast<UInt32>(high) == static_cast<UInt32>(guid >> 32) &&
                                  static_cast<UInt32>(low) == static_cast<UInt32>(guid);
            // Either the same GUID or the offline mark makes a candidate, but the type must match
            // in both cases. The first such device in list order is taken.
            const bool isCandidate =
                sameGuid || (MIDIObjectGetIntegerProperty(candidate, kMIDIPropertyOffline, &offline) == noErr &&
                             offline != 0);
            if (isCandidate && MIDIObjectGetIntegerProperty(candidate, kUserClientTypeProperty, &userClientType) == noErr &&
                static_cast<UInt32>(userClientType) == type)
                device = candidate;
        }
        // The list belongs to the caller and must be disposed of; the device reference found in it
        // stays usable.
        MIDIDeviceListDispose(list);
        // Brings the entities up to date before Initialize, which pairs them with plugs by
        // position.
        if (device != 0) m_driver->UpdateDevice(local, device);
    }
    if (device == 0) {
        device = m_driver->CreateDevice(local);
        if (device == 0) return kMIDIObjectNotFound;
        const OSStatus added = MIDISetupAddDevice(device);
        if (added != noErr) return added;
    }
    // Written for a reused device too, so one taken over from another GUID is found under the new
    // one next time.
    MIDIObjectSetIntegerProperty(device, k1394GUIDHighProperty, static_cast<SInt32>(guid >> 32));
    MIDIObjectSetIntegerProperty(device, k1394GUIDLowProperty, static_cast<SInt32>(guid & 0xFFFFFFFFu));
    MIDIObjectSetIntegerProperty(device, kUserClientTypeProperty, static_cast<SInt32>(type));

    std::unique_ptr<Velmor1394MIDIDevice> running(m_driver->CreateVelmor1394MIDIDevice(local, device));
    // Without a running object the local device still belongs to the caller, and this nonzero
    // status makes the caller delete it.
    if (!running) return kIOReturnNoMemory;
    if (!running->Initialize()) {
        // The CoreMIDI device stays offline. The half-started object goes, and the local device with it, so the
        // caller must not delete that again: the local device counts as used.
        running.reset();
        return noErr;
    }
    if (m_devices.empty()) m_devices.reserve(kExpectedDevices);
    m_devices.push_back(std::move(running));
    // Only now, with the reads queued and the device started, is it shown as online.
    MIDIObjectSetIntegerProperty(device, kMIDIPropertyOffline, 0);
    return noErr;
}

void Velmor1394MIDIDeviceManager::ServiceTerminated(io_service_t service) {
    SInt64 guid = 0;
    SInt32 type = 0;
    // Both values come from the registry entry, not from the device. If either is missing, nothing
    // is taken offline.
    if (!registryNumber(service, CFSTR("GUID"), kCFNumberSInt64Type, &guid) ||
        !registryNumber(service, CFSTR("Type"), kCFNumberSInt32Type, &type))
        return;
    for (auto it = m_devices.begin(); it != m_devices.end(); ++it) {
        if ((*it)->Guid() != static_cast<UInt64>(guid) || (*it)->Type() != static_cast<UInt32>(type)) continue;
        // Done before the erase, which deletes the object that Device() is read from. The erase
        // also invalidates the iterator, so the function returns straight after.
        MIDIObjectSetIntegerProperty((*it)->Device(), kMIDIPropertyOffline, 1);
        m_devices.erase(it);
        return;
    }
}
