// One node of the FireWire network as the device model sees it: the computer's own streaming driver, a device
// driven by a transporter plug-in, or a placeholder for a saved device that is not on the bus. Other
// deliverables reach devices only through this interface, so the order of the operations is fixed. A direction
// flag is true for input (destination) plugs and streams and false for output (source) ones.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ITarnObject.h"
#include "MacTypes.h"
#include "TransporterModelID.h"

namespace VelmorTarn {

class ITarnBusManager;
class ITarnPlug;
class Subject;

// Indexes of getNameString.
inline constexpr unsigned int kNameStringVendor = 1;
inline constexpr unsigned int kNameStringModel = 2;
inline constexpr unsigned int kNameStringNickName = 5;  // the user's name for the device

class ITarnDevice : public ITarnObject {
public:
    virtual bool isOpen() const = 0;
    virtual OSStatus open() = 0;
    virtual OSStatus close() = 0;
    virtual UInt32 getConnectionGeneration() = 0;
    // Fills the map with the ids of the name strings the device offers and their labels.
    virtual void enumerateNameStrings(std::map<unsigned int, std::string>& names) = 0;
    virtual std::string getNameString(unsigned int index) = 0;
    virtual OSStatus setNameString(unsigned int index, const std::string& value) = 0;
    virtual OSStatus identify(UInt32 count) = 0;
    // Appends the plug types of one direction.
    virtual void getPlugTypeList(bool isDst, std::vector<UInt32>& types) = 0;
    virtual std::string getPlugTypeName(UInt32 type) = 0;
    // Appends the plug ids of one direction and type.
    virtual void getPlugIds(bool isDst, UInt32 type, std::vector<unsigned int>& ids) = 0;
    virtual UInt32 getNumPlugs(bool isDst, UInt32 type) = 0;
    virtual ITarnPlug* getPlug(bool isDst, UInt32 type, UInt32 plugId) = 0;
    virtual void disconnect(UInt32, UInt32) = 0;
    virtual UInt64 getGUID() const = 0;
    virtual bool isOnline() const = 0;
    // Returns the node id and stores the bus generation it belongs to.
    virtual UInt16 getNodeID(UInt32* generation) const = 0;
    virtual bool canCreatePlugsOnDemand() const = 0;
    virtual bool isStreamingDriver() const = 0;
    // Creates a plug backed by a new stream slot; returns its id. first and second are the unique stream
    // endpoint id and the plug name.
    virtual UInt32 addDynamicPlug(bool isDst, UInt32 isochID, UInt32 plugType, UInt32 sequence,
                                  UInt32 subSequence, UInt32 dataType, unsigned int sampleRate,
                                  unsigned int channel, const std::string& first, const std::string& second) = 0;
    virtual void deleteDynamicPlug(bool isDst, UInt32, UInt32 plugType, UInt32, unsigned int plugId) = 0;
    virtual void start(bool isDst) = 0;
    virtual void stop(bool isDst) = 0;
    virtual bool isConnected() = 0;
    // The bytes of an XML text naming the device's HAL properties, without a terminating zero.
    virtual std::vector<char> getHALPropertyList() const = 0;
    virtual OSStatus getHALProperty(const std::string& name, std::string& value) = 0;
    virtual bool setHALProperty(const std::string& name, const std::string& value) = 0;
    // The vendor and model id pair that names the device's plug-in bundles.
    virtual TransporterModelID getHALID() = 0;
    virtual UInt32 getMaxBusSpeed() = 0;
    virtual UInt32 getBusSpeed() = 0;
    virtual void setBusSpeed(UInt32 speed) = 0;
    virtual std::vector<UInt32> getSampleRates() = 0;
    virtual void setSampleRate(UInt32 rate) = 0;
    virtual UInt32 getSampleRate() = 0;
    // The same subject as getSubject.
    virtual Subject* getStateChageSubject() = 0;
    virtual ITarnBusManager* getBusManager() = 0;
    virtual ITarnPlug* getPlug(UInt32 plugId) = 0;
    // Appends every plug of the device.
    virtual void getPlugs(std::vector<ITarnPlug*>& plugs) = 0;
    virtual UInt32 getType() = 0;
    virtual bool isPlaceholder() = 0;
    virtual void setIsPlaceholder(bool placeholder) = 0;
    virtual void getStreamingDriverIsochIDs(std::vector<UInt32>& ids) = 0;
    // Puts the selected-channel HAL properties back to their values when the device was found.
    virtual void restoreInitialSelChannels() = 0;
    // The fastest speed of the bus path from the computer to the device.
    virtual UInt32 GetMaxBusSpeedToDevice() = 0;
};

}  // namespace VelmorTarn
