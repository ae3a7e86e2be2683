// A device on the bus as other deliverables see it. The interface grows with the device model.
#pragma once

#include <string>

namespace VelmorTarn {

class ITarnDevice {
public:
    virtual ~ITarnDevice() = default;
    // Index 1 is the vendor name, 2 the model name, 5 the user's nickname.
    virtual std::string getNameString(unsigned int index) = 0;
};

}  // namespace VelmorTarn
