// The root of the device model of one FireWire bus: its devices, the computer's own streaming-driver device,
// the network-wide sample rate and nickname, placeholders of a restored configuration and the word-clock
// master. Its creator owns it and deletes it through the virtual destructor. Other deliverables reach it only
// through this interface, so the order of the operations is fixed.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "ITarnObject.h"
#include "MacTypes.h"

namespace VelmorTarn {

class ITarnDevice;
class ItCMS;
class Subject;

class ITarnBusManager : public ITarnObject {
public:
    virtual std::ostream& debug(std::ostream& out) = 0;
    virtual ITarnDevice* getConnectionManagerDevice() = 0;
    // Appends the devices in ascending GUID order, then the placeholders when asked, then the computer's device.
    virtual void getDeviceList(std::vector<ITarnDevice*>& devices, bool withPlaceholders) = 0;
    // Raised after every bus change, once the device list is up to date.
    virtual Subject* getBusChangeSubject() = 0;
    virtual void forceRecache() = 0;
    // The devices' rates: their intersection when the flag is true, their union when false.
    virtual std::vector<UInt32> getAvailableSampleRates(bool intersect) = 0;
    virtual void setSampleRate(UInt32 rate) = 0;
    // Stores the rate without setting it on the devices.
    virtual void setBusManagerSampleRate(UInt32 rate) = 0;
    virtual UInt32 getSampleRate() = 0;
    virtual void setNickname(std::string nickname) = 0;
    virtual std::string getNickname() = 0;
    // Takes ownership of the placeholder devices among the entries.
    virtual void addPlaceholderDevices(std::vector<ITarnDevice*>& devices) = 0;
    virtual void destroyAllPlaceholderDevices() = 0;
    virtual ITarnDevice* getClockMaster() = 0;
    virtual ItCMS* getItCMS() = 0;
    virtual void clearUnconnectedDevices() = 0;
    // The device that a failed restore check named, kept for clients.
    virtual void setIDeviceObject(ITarnDevice* device) = 0;
    virtual ITarnDevice* getIDeviceObject() = 0;

protected:
    ITarnDevice* m_iDeviceObject = nullptr;
};

}  // namespace VelmorTarn
