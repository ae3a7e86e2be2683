// The device model's view of one FireWire interface: the FireWire layer's interface with status-returning open
// and close, closed again when the bus manager lets it go.
#pragma once

#include "C1394Interface.h"
#include "CTarn.h"
#include "MacTypes.h"

class CTarnInterface : public C1394Interface, public CTarn {
public:
    explicit CTarnInterface(IEEE1394InterfaceObject* handle);
    ~CTarnInterface() override;

    bool isOpen() const override;
    OSStatus Open();
    OSStatus Close();
    // The model keeps no connection generation: always 4106, the argument untouched.
    OSStatus GetConnectionGeneration(UInt32* generation) const;
};
