// Internal to the CoreFoundation stand-in: bundle objects and the process-wide table of bundles and loaded
// plug-ins that CFBundle and CFPlugIn share.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "CFBundle.h"
#include "CFRuntime.h"
#include "CFUUID.h"

namespace cfsim {

struct FactoryRecord {
    CFUUIDRef uuid;            // made from the Info.plist text; owned by the bundle
    std::string functionName;  // exported by the executable
};

struct TypeRecord {
    CFUUIDRef uuid;                     // owned by the bundle
    std::vector<std::size_t> factories;  // indexes into the bundle's factories, in Info.plist order
};

// What a plug-in's Info.plist declares.
struct PlugInManifest {
    std::string executable;
    std::vector<FactoryRecord> factories;
    std::vector<TypeRecord> types;
    void release();
};

}  // namespace cfsim

struct __CFBundle : cfsim::CFObject {
    static constexpr CFTypeID kTypeID = cfsim::kBundleTypeID;
    __CFBundle(CFURLRef bundleURL, std::string folder, CFDictionaryRef infoDictionary)
        : url(bundleURL), hostFolder(std::move(folder)), info(infoDictionary) {}
    ~__CFBundle() override;
    CFTypeID typeID() const override { return kTypeID; }

    const CFURLRef url;             // retained
    const std::string hostFolder;   // the folder on this host
    const CFDictionaryRef info;     // retained

    // Set once, under the registry lock, when the executable is loaded.
    bool loaded = false;
    void* handle = nullptr;
    cfsim::PlugInManifest manifest;
};

namespace cfsim {

struct BundleRegistry {
    std::mutex mutex;
    std::vector<__CFBundle*> bundles;  // every bundle made, each holding one reference of the table
    std::vector<__CFBundle*> plugIns;  // loaded plug-ins in load order
};

BundleRegistry& bundleRegistry();

// The bundle of the folder (not retained for the caller), reading its Info.plist the first time; null as
// CFBundleCreate describes.
__CFBundle* findOrCreateBundle(CFURLRef url);

// Writes a one-line diagnostic about a bundle to standard error.
void bundleDiagnostic(const std::string& folder, const std::string& what);

}  // namespace cfsim
