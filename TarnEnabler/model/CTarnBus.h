// The device model's view of the bus of one interface: the FireWire layer's bus plus the plug-in manager
// through which the transporter plug-ins of its nodes are loaded.
#pragma once

#include "C1394Bus.h"
#include "CTarn.h"
#include "MacTypes.h"

class CPlugInManager;
class CTarnInterface;

class CTarnBus : public C1394Bus, public CTarn {
public:
    // The plug-in manager is borrowed; its owner keeps it alive as long as the bus.
    CTarnBus(CTarnInterface* interface, IEEE1394BusObject* bus, CPlugInManager* plugInManager);
    ~CTarnBus() override;

    // The model keeps no connection generation: always 4106, the argument untouched.
    virtual OSStatus GetConnectionGeneration(UInt32* generation) const;

    CPlugInManager* GetPlugInManager() const { return m_plugInManager; }

private:
    CPlugInManager* m_plugInManager;
};
