/*
 * Loads a plug-in bundle from a subfolder of the system-wide Application Support folder through
 * CFPlugIn and hands back a COM-style interface from it. FormPlugInName builds a leaf name from a
 * prefix and two numbers, LoadPluginByLeafName turns a leaf name into a path, a URL and a plug-in,
 * and CreateIUnknown asks the plug-in's factories for the interface. A failed step in loading
 * gives an empty IUnknownRef rather than a status.
 */
#include "CPlugInManager.h"

#include <utility>

#include "CFString.h"
#include "CFURL.h"
#include "TarnTrace.h"

namespace {

const char* const kApplicationSupport = "/Library/Application Support/";

}  // namespace

const CFUUIDRef IID_IHALFactory = CFUUIDGetConstantUUIDWithBytes(
    kCFAllocatorDefault, IID_IHALFactoryBytes.byte0, IID_IHALFactoryBytes.byte1, IID_IHALFactoryBytes.byte2,
    IID_IHALFactoryBytes.byte3, IID_IHALFactoryBytes.byte4, IID_IHALFactoryBytes.byte5, IID_IHALFactoryBytes.byte6,
    IID_IHALFactoryBytes.byte7, IID_IHALFactoryBytes.byte8, IID_IHALFactoryBytes.byte9, IID_IHALFactoryBytes.byte10,
    IID_IHALFactoryBytes.byte11, IID_IHALFactoryBytes.byte12, IID_IHALFactoryBytes.byte13,
    IID_IHALFactoryBytes.byte14, IID_IHALFactoryBytes.byte15);

// Fills the digits from the right, four bits at a time, so small values keep leading zeros and
// bits above the low 24 are dropped: 0x1A2B gives 001a2b, 0x12345678 gives 345678.
std::string create6DigitHexString(UInt32 value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(6, '0');
    for (int i = 5; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    return text;
}

CPlugInManager::CPlugInManager(std::string subfolder, CFUUIDRef type)
    : m_subfolder(std::move(subfolder)), m_type(type) {}

std::string CPlugInManager::GetPluginDirectory() {
    const std::string path = kApplicationSupport + m_subfolder;
    TarnTrace("Plugin  folder URL %s\n", path.c_str());
    return path;
}

std::string CPlugInManager::FormPlugInName(std::string prefix, UInt32 first, UInt32 second) {
    return prefix + "-" + create6DigitHexString(first) + "-" + create6DigitHexString(second) + ".bundle";
}

IUnknownRef CPlugInManager::LoadPluginByLeafName(std::string leaf) {
    const std::string path = GetPluginDirectory() + "/" + leaf;
    TarnTrace("CPlugInManager::LoadPluginByLeafName Full pathname was %s\n", path.c_str());

    // The URL keeps the Mac path; the bundle layer maps it under the system root when it opens the folder.
    CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, path.c_str(), kCFStringEncodingMacRoman);
    if (text == nullptr) return {};
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, true);
    // The plug-in is never released: a loaded bundle stays loaded for the life of the process.
    CFPlugInRef plugin = url != nullptr ? CFPlugInCreate(kCFAllocatorDefault, url) : nullptr;
    if (url != nullptr) CFRelease(url);
    CFRelease(text);
    if (plugin == nullptr) return {};

    const CFUUIDBytes type = CFUUIDGetUUIDBytes(m_type);
    // The plug-in type also serves as the interface ID, so an instance must answer QueryInterface
    // for the type's own UUID.
    return CreateIUnknown(type, type, plugin);
}

IUnknownRef CreateIUnknown(const CFUUIDBytes& interfaceId, const CFUUIDBytes& pluginType, CFPlugInRef plugin) {
    CFUUIDRef type = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, pluginType);
    if (type == nullptr) return {};
    CFArrayRef factories = CFPlugInFindFactoriesForPlugInTypeInPlugIn(type, plugin);
    IUnknownRef result;
    const CFIndex count = factories != nullptr ? CFArrayGetCount(factories) : 0;
    // Factories are tried in array order until one yields an interface; a null or empty array
    // leaves the result empty.
    for (CFIndex i = 0; i < count && !result; ++i) {
        auto factory = static_cast<CFUUIDRef>(CFArrayGetValueAtIndex(factories, i));
        auto* instance = static_cast<IUnknown*>(CFPlugInInstanceCreate(kCFAllocatorDefault, factory, type));
        if (instance == nullptr) continue;
        void* answer = nullptr;
        if (instance->QueryInterface(interfaceId, &answer) >= 0 && answer != nullptr) {
            // QueryInterface has already added a reference for its caller, so adopt takes that one
            // over; the Release below drops only the reference from creating the instance.
            result = IUnknownRef::adopt(static_cast<IUnknown*>(answer));
        }
        instance->Release();
    }
    // Released only after the loop, because the factory UUIDs are borrowed from the array.
    if (factories != nullptr) CFRelease(factories);
    CFRelease(type);
    return result;
}
