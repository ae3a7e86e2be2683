// While the driver runs: watches the kernel MIDI services, and for each one published opens it, finds or creates
// its CoreMIDI device (the same one across restarts, by the GUID and type stored on it) and starts a MIDI device
// object; for each one terminated takes its CoreMIDI device offline and deletes the device object.
#pragma once

#include <memory>
#include <vector>

#include "CoreMIDIServer.h"
#include "IOServiceClient.h"
#include "Velmor1394LocalDevice.h"

class Velmor1394MIDIDriver;
class Velmor1394MIDIDevice;

class Velmor1394MIDIDeviceManager : public IOServiceClient {
public:
    // Watches className on the current run loop; with offline set and a server speaking version 2 or later of
    // the driver interface, first marks every device of devList offline. Then scans the services present.
    Velmor1394MIDIDeviceManager(Velmor1394MIDIDriver* driver, MIDIDeviceListRef devList, const char* className,
                                bool offline);
    ~Velmor1394MIDIDeviceManager() override;

    virtual bool MatchDevice(Velmor1394LocalDevice* local);
    // True when a running device object has the local device's GUID.
    virtual bool UsingDevice(Velmor1394LocalDevice* local);
    virtual OSStatus UseDevice(Velmor1394LocalDevice* local);
    // 0 once the device object runs for the local device (which it then owns), or a status.
    virtual OSStatus UseDeviceAndInterface(Velmor1394LocalDevice* local);

protected:
    void ServicePublished(io_service_t service) override;
    void ServiceTerminated(io_service_t service) override;

private:
    Velmor1394MIDIDriver* m_driver;
    std::vector<std::unique_ptr<Velmor1394MIDIDevice>> m_devices;
};
