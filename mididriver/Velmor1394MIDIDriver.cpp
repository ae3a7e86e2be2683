// The driver object: start, stop, send, and the making of CoreMIDI devices and device objects.
#include "Velmor1394MIDIDriver.h"

#include <cstdint>

#include "Velmor1394MIDIDevice.h"
#include "Velmor1394MIDIDeviceManager.h"

namespace {

// What Start answers when the device manager cannot be built (memFullErr).
constexpr OSStatus kStartFailed = -108;

}  // namespace

Velmor1394MIDIDriver::Velmor1394MIDIDriver() : MIDIDriver(kVelmor1394MIDIDriverFactoryID) {}

Velmor1394MIDIDriver::~Velmor1394MIDIDriver() = default;

OSStatus Velmor1394MIDIDriver::Start(MIDIDeviceListRef devList) {
    try {
        m_manager = std::make_unique<Velmor1394MIDIDeviceManager>(this, devList, Velmor1394MIDIIF::kClassName, true);
    } catch (...) {
        // No exception leaves Start; the caller gets a status, and no manager is kept.
        m_manager.reset();
        return kStartFailed;
    }
    return noErr;
}

OSStatus Velmor1394MIDIDriver::Stop() {
    // Runs the teardown of the device objects, which uses the current run loop, so Stop belongs on
    // the thread that called Start.
    m_manager.reset();
    return noErr;
}

OSStatus Velmor1394MIDIDriver::Send(const MIDIPacketList* pktlist, void* destRefCon1, void* destRefCon2) {
    auto* device = static_cast<Velmor1394MIDIDevice*>(destRefCon1);
    // SetUpEndpoints leaves null here for a destination that is switched off or whose plug could
    // not be read.
    if (device == nullptr) return kMIDIUnknownEndpoint;
    device->Send(pktlist, static_cast<UInt32>(reinterpret_cast<std::uintptr_t>(destRefCon2)));
    return noErr;
}

bool Velmor1394MIDIDriver::MatchDevice(Velmor1394LocalDevice* local) { return local != nullptr; }

MIDIDeviceRef Velmor1394MIDIDriver::CreateDevice(Velmor1394LocalDevice* local) {
    CFStringRef vendor = nullptr, name = nullptr, model = nullptr;
    if (local->GetVendorName(&vendor) != kIOReturnSuccess) return 0;
    if (local->GetDeviceName(&name) != kIOReturnSuccess) {
        // The caller owns each string it got, so every early return releases those already
        // fetched.
        CFRelease(vendor);
        return 0;
    }
    if (local->GetModelName(&model) != kIOReturnSuccess) {
        CFRelease(vendor);
        CFRelease(name);
        return 0;
    }
    MIDIDeviceRef device = 0;
    const OSStatus made = MIDIDeviceCreate(Self(), name, vendor, model, &device);
    CFRelease(vendor);
    CFRelease(name);
    CFRelease(model);
    if (made != noErr) return 0;
    UInt32 inputs = 0, outputs = 0;
    // When the plug counts cannot be read, the device is still returned, only without entities.
    if (local->GetNumMIDIInputPlugs(&inputs) == kIOReturnSuccess &&
        local->GetNumMIDIOutputPlugs(&outputs) == kIOReturnSuccess)
        AddEntities(local, device, false, inputs, outputs);
    return device;
}

Velmor1394MIDIDevice* Velmor1394MIDIDriver::CreateVelmor1394MIDIDevice(Velmor1394LocalDevice* local,
                                                                       MIDIDeviceRef device) {
    try {
        // If allocation or construction throws, no destructor of the device object runs, so the
        // local device is untouched and stays with the caller.
        return new Velmor1394MIDIDevice(this, local, device);
    } catch (...) {
        return nullptr;
    }
}
