// Finds and loads CFPlugIn bundles in a subfolder of "/Library/Application Support/" by a leaf name formed from
// two 24-bit ids ("Tarn/HAL" holds the transporter plug-ins, "Tarn/GUI" the property dialogs), and returns the
// interface of the manager's type that the bundle's first answering factory gives.
#pragma once

#include <string>

#include "CFPlugIn.h"
#include "CFUUID.h"
#include "HALPlugInInterfaces.h"
#include "IUnknownRef.h"
#include "MacTypes.h"

// The CFUUID object of B0B75C3A-E599-4656-A93B-C8F2F65B521D (IID_IHALFactoryBytes): the plug-in type and factory
// interface of transporter plug-ins, made when the library loads.
extern const CFUUIDRef IID_IHALFactory;

class CPlugInManager {
public:
    // The type is not retained: callers pass a constant that lives as long as the process.
    CPlugInManager(std::string subfolder, CFUUIDRef type);

    // "/Library/Application Support/" followed by the subfolder, as a Mac path.
    std::string GetPluginDirectory();
    // prefix-xxxxxx-yyyyyy.bundle from the lower 24 bits of each id, in lower-case hexadecimal.
    static std::string FormPlugInName(std::string prefix, UInt32 first, UInt32 second);
    // The interface of the manager's type from the bundle with that leaf name, or an empty reference when
    // there is no such bundle or none of its factories answers. A loaded bundle stays loaded.
    IUnknownRef LoadPluginByLeafName(std::string leaf);

private:
    std::string m_subfolder;
    CFUUIDRef m_type;
};

// Exactly six lower-case hexadecimal digits of the value's lower 24 bits.
std::string create6DigitHexString(UInt32 value);

// Asks an instance of each of the plug-in's factories for pluginType, in turn, for interfaceId; the first
// interface obtained, or an empty reference. Each instance's own reference is released.
IUnknownRef CreateIUnknown(const CFUUIDBytes& interfaceId, const CFUUIDBytes& pluginType, CFPlugInRef plugin);
