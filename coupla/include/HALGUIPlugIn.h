// The plug-in type of the property dialogs that the menu application loads from "Tarn/GUI": also the interface id
// the loader asks each factory's instance for, and the interface the host and the GUI plug-ins share.
#pragma once

#include <string>

#include "CFUUID.h"
#include "HALPlugInInterfaces.h"

namespace VelmorTarn {
class ITarnDevice;
class IApplicationProperties;
}  // namespace VelmorTarn

// 0934DAF3-3892-11D8-9C43-000A95C4ADC2.
inline constexpr CFUUIDBytes IID_HALGUIPlugInBytes = {0x09, 0x34, 0xDA, 0xF3, 0x38, 0x92, 0x11, 0xD8,
                                                      0x9C, 0x43, 0x00, 0x0A, 0x95, 0xC4, 0xAD, 0xC2};

// The CFUUID object of the same id, made when the menu application starts.
extern const CFUUIDRef IID_HALGUIPlugIn;

// One device model's property dialog. The host and the bundles call each other only through this table, so the
// order of the operations is binding.
class IHALGUIPlugin : public IUnknown {
public:
    virtual ~IHALGUIPlugin() = default;
    // Shows the dialog, modeless, raised.
    virtual void show() = 0;
    virtual void hide() = 0;
    // The dialog's window title, in UTF-8.
    virtual void setCaption(std::string& caption) = 0;
    // Binds the dialog to one device and the application properties; both stay the host's and must outlive the
    // binding. A failure leaves the plug-in unbound and reaches the caller.
    virtual void setITarnDevice(VelmorTarn::ITarnDevice* device, VelmorTarn::IApplicationProperties* properties) = 0;
};
