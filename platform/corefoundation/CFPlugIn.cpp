/*
 * Loads plug-in bundles and creates objects through the factory functions they export.
 * CFPlugInCreate turns a bundle's Info.plist into a manifest, opens the executable and then enters
 * the bundle in the shared registry. Callers can then ask which factories serve a type and pass
 * one of those UUIDs to CFPlugInInstanceCreate, which finds the owning plug-in and calls its
 * function. The registry mutex guards the loaded state and the plug-in list, but is not held while
 * foreign code is loaded or called. Instance counts are kept apart, under a mutex of their own.
 */
#include "CFPlugIn.h"

#include <dlfcn.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

#include "CFBundleInternal.h"
#include "CFCollectionsInternal.h"
#include "CFUUIDInternal.h"
#include "TarnCFStringText.h"

namespace {

namespace fs = std::filesystem;

const CFStringRef kFactoriesKey = CFSTR("CFPlugInFactories");
const CFStringRef kTypesKey = CFSTR("CFPlugInTypes");

// A UUID object made from Info.plist text, or null.
CFUUIDRef uuidFromText(CFTypeRef text) {
    if (CFGetTypeID(text) != CFStringGetTypeID()) return nullptr;
    // The caller owns the new UUID: readManifest moves the declared ones into the manifest and
    // releases those it needs only for a lookup.
    return CFUUIDCreateFromString(nullptr, static_cast<CFStringRef>(text));
}

// Reads the plug-in part of an Info.plist; on a fault fills `fault` and returns nothing.
std::optional<cfsim::PlugInManifest> readManifest(CFDictionaryRef info, std::string& fault) {
    cfsim::PlugInManifest m;
    // Every failure after this point goes through here, so the UUIDs already gathered in m are
    // released. That works only if a new UUID is put into m before the next check that can fail.
    auto failWith = [&](const std::string& what) {
        m.release();
        fault = what;
        return std::nullopt;
    };

    CFTypeRef executable = CFDictionaryGetValue(info, kCFBundleExecutableKey);
    if (CFGetTypeID(executable) != CFStringGetTypeID())
        return failWith("CFBundleExecutable is missing or not a string");
    m.executable = TarnUTF8Of(static_cast<CFStringRef>(executable));
    // A plain file name inside Contents/MacOS: never a path that leaves the bundle.
    if (m.executable.empty() || m.executable == "." || m.executable == ".." ||
        m.executable.find('/') != std::string::npos || m.executable.find('\0') != std::string::npos)
        return failWith("CFBundleExecutable \"" + m.executable + "\" is not a file name");

    CFTypeRef factories = CFDictionaryGetValue(info, kFactoriesKey);
    if (factories != nullptr) {
        const __CFDictionary* d = cfsim::as<__CFDictionary>(factories);
        if (d == nullptr) return failWith("CFPlugInFactories is not a dictionary");
        for (const auto& [key, value] : d->entries) {
            CFUUIDRef uuid = uuidFromText(key);
            if (uuid == nullptr) return failWith("CFPlugInFactories: \"" + TarnUTF8Of(static_cast<CFStringRef>(key)) +
                                                 "\" is not a UUID");
            // Recorded with an empty name first, so that failWith can release the UUID if the
            // value proves unusable.
            m.factories.push_back({uuid, {}});
            if (CFGetTypeID(value) != CFStringGetTypeID() || CFStringGetLength(static_cast<CFStringRef>(value)) == 0)
                return failWith("CFPlugInFactories: the function of a factory is not a name");
            m.factories.back().functionName = TarnUTF8Of(static_cast<CFStringRef>(value));
            // Keys that differ as text may still parse to equal UUIDs, so the parsed values are
            // compared. The bound leaves out the last record, which is the one just added.
            for (std::size_t i = 0; i + 1 < m.factories.size(); ++i)
                if (CFEqual(m.factories[i].uuid, uuid)) return failWith("CFPlugInFactories: a factory is listed twice");
        }
    }

    // Types come after factories because their lists are turned into indexes of m.factories. With
    // factories F0 and F1, a type listing F1, F0 is stored as 1, 0, which keeps the order of the
    // list.
    CFTypeRef types = CFDictionaryGetValue(info, kTypesKey);
    if (types != nullptr) {
        const __CFDictionary* d = cfsim::as<__CFDictionary>(types);
        if (d == nullptr) return failWith("CFPlugInTypes is not a dictionary");
        for (const auto& [key, value] : d->entries) {
            CFUUIDRef uuid = uuidFromText(key);
            if (uuid == nullptr)
                return failWith("CFPlugInTypes: \"" + TarnUTF8Of(static_cast<CFStringRef>(key)) + "\" is not a UUID");
            m.types.push_back({uuid, {}});
            const __CFArray* list = cfsim::as<__CFArray>(value);
            if (list == nullptr) return failWith("CFPlugInTypes: the factories of a type are not an array");
            for (const void* element : list->values) {
                CFUUIDRef factory = uuidFromText(element);
                if (factory == nullptr) return failWith("CFPlugInTypes: a factory is not a UUID");
                std::optional<std::size_t> index;
                for (std::size_t i = 0; i < m.factories.size() && !index; ++i)
                    if (CFEqual(m.factories[i].uuid, factory)) index = i;
                // Needed only for the comparison; the type record refers to the factory by index.
                CFRelease(factory);
                if (!index) return failWith("CFPlugInTypes: a type names a factory missing from CFPlugInFactories");
                m.types.back().factories.push_back(*index);
            }
        }
    }
    return m;
}

// The scan goes on after a matching type that lacks the factory, because readManifest does not
// reject two type records with equal UUIDs.
bool listsFactoryForType(const __CFBundle& plugIn, std::size_t factory, CFUUIDRef type) {
    for (const cfsim::TypeRecord& t : plugIn.manifest.types)
        if (CFEqual(t.uuid, type))
            for (std::size_t f : t.factories)
                if (f == factory) return true;
    return false;
}

using InstanceKey = std::array<UInt8, 16>;

// Keyed by the 16 bytes rather than by object, so separate UUID objects with equal bytes share one
// count and none has to be kept alive.
struct InstanceCounts {
    std::mutex mutex;
    std::map<InstanceKey, CFIndex> counts;
};

InstanceCounts& instanceCounts() {
    // Created on first use and never destroyed, so plug-in code that runs during process exit can
    // still reach the counts.
    static InstanceCounts* counts = new InstanceCounts;
    return *counts;
}

std::optional<InstanceKey> instanceKey(CFUUIDRef uuid) {
    if (cfsim::as<__CFUUID>(uuid) == nullptr) return std::nullopt;
    const CFUUIDBytes bytes = CFUUIDGetUUIDBytes(uuid);
    InstanceKey key;
    std::memcpy(key.data(), &bytes, key.size());
    return key;
}

}  // namespace

CFPlugInRef CFPlugInCreate(CFAllocatorRef, CFURLRef plugInURL) {
    // The plug-in is the bundle object itself, so both kinds of reference have the same address.
    // The registry owns the reference returned here, which is why each successful path below adds
    // one for the caller.
    __CFBundle* bundle = cfsim::findOrCreateBundle(plugInURL);
    if (bundle == nullptr) return nullptr;
    cfsim::BundleRegistry& registry = cfsim::bundleRegistry();
    {
        std::lock_guard<std::mutex> lock(registry.mutex);
        // A bundle that is already loaded is returned without reading the manifest or opening the
        // executable again.
        if (bundle->loaded) return static_cast<CFPlugInRef>(const_cast<void*>(CFRetain(bundle)));
    }

    std::string fault;
    std::optional<cfsim::PlugInManifest> manifest = readManifest(bundle->info, fault);
    // Failures leave the bundle unloaded, so a later call tries again. A manifest fault will
    // recur, because the Info.plist contents are kept with the bundle, but a missing executable
    // may have appeared by then.
    if (!manifest) {
        cfsim::bundleDiagnostic(bundle->hostFolder, fault);
        return nullptr;
    }
    const fs::path executable = fs::path(bundle->hostFolder) / "Contents" / "MacOS" / manifest->executable;
    std::error_code ec;
    // With the error code overload a file system error counts as no regular file instead of
    // throwing.
    if (!fs::is_regular_file(executable, ec)) {
        cfsim::bundleDiagnostic(bundle->hostFolder, "no executable " + executable.string());
        manifest->release();
        return nullptr;
    }
    // Loaded outside the lock: the executable's initialisers may call back into this layer.
    void* handle = dlopen(executable.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        cfsim::bundleDiagnostic(bundle->hostFolder, std::string("cannot load: ") + (why ? why : "unknown error"));
        manifest->release();
        return nullptr;
    }

    std::lock_guard<std::mutex> lock(registry.mutex);
    // Checked again because the lock was free during loading and two threads may both have got
    // this far. Only the first stores its manifest, so UUIDs already handed out stay valid.
    if (bundle->loaded) {
        manifest->release();  // another thread loaded it meanwhile; the extra dlopen reference is harmless
    } else {
        bundle->handle = handle;
        bundle->manifest = std::move(*manifest);
        bundle->loaded = true;
        // Comes last, once handle and manifest are filled in; searches of this list rely on both.
        registry.plugIns.push_back(bundle);
    }
    return static_cast<CFPlugInRef>(const_cast<void*>(CFRetain(bundle)));
}

CFArrayRef CFPlugInFindFactoriesForPlugInTypeInPlugIn(CFUUIDRef typeUUID, CFPlugInRef plugIn) {
    const __CFBundle* bundle = cfsim::as<__CFBundle>(plugIn);
    if (bundle == nullptr || cfsim::as<__CFUUID>(typeUUID) == nullptr) return nullptr;
    cfsim::BundleRegistry& registry = cfsim::bundleRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (!bundle->loaded) return nullptr;
    // Created at the first match, so a type without factories gives null rather than an empty
    // array. The caller releases the array.
    CFMutableArrayRef found = nullptr;
    for (const cfsim::TypeRecord& t : bundle->manifest.types) {
        if (!CFEqual(t.uuid, typeUUID)) continue;
        for (std::size_t f : t.factories) {
            if (found == nullptr) found = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
            // Adds the manifest's own UUID object, which lets CFPlugInInstanceCreate recognise the
            // plug-in it came from.
            CFArrayAppendValue(found, bundle->manifest.factories[f].uuid);
        }
    }
    return found;
}

void* CFPlugInInstanceCreate(CFAllocatorRef allocator, CFUUIDRef factoryUUID, CFUUIDRef typeUUID) {
    if (cfsim::as<__CFUUID>(factoryUUID) == nullptr || cfsim::as<__CFUUID>(typeUUID) == nullptr) return nullptr;
    cfsim::BundleRegistry& registry = cfsim::bundleRegistry();
    // Found under the lock but called after it is released: a factory may call back into functions
    // here that take the same mutex, which is not recursive.
    CFPlugInFactoryFunction function = nullptr;
    {
        std::lock_guard<std::mutex> lock(registry.mutex);
        const __CFBundle* owner = nullptr;
        std::size_t index = 0;
        // The very UUID object a plug-in handed out names that plug-in's factory; otherwise match the bytes.
        for (int pass = 0; pass < 2 && owner == nullptr; ++pass) {
            // Suppose A and B, loaded in that order, declare the same factory UUID. B's own object
            // selects B in the first pass, while a separate object with equal bytes selects A in
            // the second.
            for (const __CFBundle* b : registry.plugIns) {
                for (std::size_t i = 0; i < b->manifest.factories.size() && owner == nullptr; ++i) {
                    CFUUIDRef candidate = b->manifest.factories[i].uuid;
                    if (pass == 0 ? candidate == factoryUUID : CFEqual(candidate, factoryUUID) != 0)
                        owner = b, index = i;
                }
                if (owner != nullptr) break;
            }
        }
        // The search ends with the owner found: if it does not list the type, no other plug-in
        // with the same factory UUID is tried.
        if (owner == nullptr || !listsFactoryForType(*owner, index, typeUUID)) return nullptr;
        const std::string& name = owner->manifest.factories[index].functionName;
        void* symbol = dlsym(owner->handle, name.c_str());
        if (symbol == nullptr) {
            cfsim::bundleDiagnostic(owner->hostFolder, "the factory function " + name + " is not exported");
            return nullptr;
        }
        function = reinterpret_cast<CFPlugInFactoryFunction>(symbol);
    }
    return function(allocator, typeUUID);
}

void CFPlugInAddInstanceForFactory(CFUUIDRef factoryID) {
    std::optional<InstanceKey> key = instanceKey(factoryID);
    if (!key) return;
    InstanceCounts& c = instanceCounts();
    std::lock_guard<std::mutex> lock(c.mutex);
    // A new key starts at zero. The factory need not belong to a loaded plug-in.
    ++c.counts[*key];
}

void CFPlugInRemoveInstanceForFactory(CFUUIDRef factoryID) {
    std::optional<InstanceKey> key = instanceKey(factoryID);
    if (!key) return;
    InstanceCounts& c = instanceCounts();
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = c.counts.find(*key);
    // The count stops at zero, so a removal without a matching add changes nothing.
    if (it != c.counts.end() && it->second > 0) --it->second;
}

CFIndex TarnCFPlugInGetInstanceCountForFactory(CFUUIDRef factoryID) {
    std::optional<InstanceKey> key = instanceKey(factoryID);
    if (!key) return 0;
    InstanceCounts& c = instanceCounts();
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = c.counts.find(*key);
    // A factory that never had an instance and one whose instances are all gone both give 0.
    return it == c.counts.end() ? 0 : it->second;
}
