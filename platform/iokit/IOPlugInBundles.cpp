// Plug-ins that live in bundles. An installed kernel extension names, for the user-client types of its
// services, the bundle in its PlugIns folder that IOKit loads into the client's process (the IOCFPlugInTypes of
// the extension's Info.plist). IOKit loads such a bundle through CFPlugIn, makes an instance with the first
// factory the bundle lists for the type, and asks it for the IOCFPlugInInterface.
#include "IOPlugInBundles.h"

#include <string>

#include "CFPlugIn.h"
#include "CFString.h"
#include "CFURL.h"

namespace {

struct InstalledPlugIn {
    CFUUIDBytes type;
    const char* bundlePath;  // Mac path
};

// FFC1AF3E-D305-4457-8150-2DFA2A684261, the user client of the kernel stream device "Velmor1394StreamDevice".
constexpr InstalledPlugIn kInstalledKernelPlugIns[] = {
    {{0xFF, 0xC1, 0xAF, 0x3E, 0xD3, 0x05, 0x44, 0x57, 0x81, 0x50, 0x2D, 0xFA, 0x2A, 0x68, 0x42, 0x61},
     "/System/Library/Extensions/Velmor1394StreamDevice.kext/Contents/PlugIns/Velmor1394StreamDeviceLib.bundle"},
};

// The IUnknown words that every plug-in instance starts with.
struct IUnknownTable {
    IUNKNOWN_C_GUTS;
};

CFPlugInRef loadBundle(const std::string& macPath) {
    CFStringRef path = CFStringCreateWithCString(nullptr, macPath.c_str(), kCFStringEncodingUTF8);
    if (path == nullptr) return nullptr;
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
    CFRelease(path);
    if (url == nullptr) return nullptr;
    CFPlugInRef plugIn = CFPlugInCreate(nullptr, url);
    CFRelease(url);
    return plugIn;
}

IOReturn instantiate(CFPlugInRef plugIn, const CFUUIDBytes& typeBytes, IOCFPlugInInterface*** out) {
    CFUUIDRef type = CFUUIDCreateFromUUIDBytes(nullptr, typeBytes);
    CFArrayRef factories = CFPlugInFindFactoriesForPlugInTypeInPlugIn(type, plugIn);
    IOReturn status = kIOReturnUnsupported;
    for (CFIndex i = 0; factories != nullptr && i < CFArrayGetCount(factories) && !*out; ++i) {
        auto factory = static_cast<CFUUIDRef>(CFArrayGetValueAtIndex(factories, i));
        auto** instance = static_cast<IUnknownTable**>(CFPlugInInstanceCreate(nullptr, factory, type));
        if (instance == nullptr) continue;
        void* answered = nullptr;
        const HRESULT result = (*instance)->QueryInterface(instance, kIOCFPlugInInterfaceUUIDBytes, &answered);
        (*instance)->Release(instance);
        if (result == 0 && answered != nullptr) {
            *out = static_cast<IOCFPlugInInterface**>(answered);
            status = kIOReturnSuccess;
        }
    }
    if (factories != nullptr) CFRelease(factories);
    CFRelease(type);
    return status;
}

}  // namespace

TarnIOPlugInFactory iokitsim::bundlePlugInFactory(const CFUUIDBytes& pluginType, const std::string& macPath) {
    return [pluginType, macPath](io_service_t, IOCFPlugInInterface*** out) -> IOReturn {
        *out = nullptr;
        CFPlugInRef plugIn = loadBundle(macPath);
        if (plugIn == nullptr) return kIOReturnUnsupported;
        const IOReturn status = instantiate(plugIn, pluginType, out);
        // A loaded plug-in stays loaded; its code serves the instance after this reference goes.
        CFRelease(plugIn);
        return status;
    };
}

std::vector<std::pair<CFUUIDBytes, TarnIOPlugInFactory>> iokitsim::installedKernelPlugIns() {
    std::vector<std::pair<CFUUIDBytes, TarnIOPlugInFactory>> plugIns;
    for (const InstalledPlugIn& p : kInstalledKernelPlugIns)
        plugIns.emplace_back(p.type, bundlePlugInFactory(p.type, p.bundlePath));
    return plugIns;
}
