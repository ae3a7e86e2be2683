// A device on the bus as other deliverables see it. The interface grows with the device model.
#pragma once

#include <string>

#include "MacTypes.h"

namespace VelmorTarn {

class ITarnDevice {
public:
    virtual ~ITarnDevice() = default;
    // Index 1 is the vendor name, 2 the model name, 5 the user's nickname.
    virtual std::string getNameString(unsigned int index) = 0;
    // The number of plugs of one direction (true: input) and type (0 audio) that the device holds now.
    virtual UInt32 getNumPlugs(bool isDst, UInt32 type) = 0;
    // The text of a named HAL property; throws when the device has no such property.
    virtual void getHALProperty(const std::string& name, std::string& value) = 0;
    // Hands the text to the device's property; true when the device took it.
    virtual bool setHALProperty(const std::string& name, const std::string& value) = 0;
};

}  // namespace VelmorTarn
