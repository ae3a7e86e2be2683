/*
 * Finds application bundles on the host's disk, reads their Info.plist and answers questions about
 * them. A URL becomes a normalised host folder, and that string is the key into a registry shared
 * by the process, so asking again for the same folder gives the same object. The main bundle takes
 * the same route, starting from a path set by the program or from the running executable. One
 * mutex guards the registry and another the main bundle's path; file access for a new bundle
 * happens outside both.
 */
#include "CFBundle.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "CFBundleInternal.h"
#include "CFData.h"
#include "CFPropertyList.h"
#include "CFString.h"
#include "CFURLInternal.h"
#include "HostPath.h"
#include "TarnCFStringText.h"

namespace {

namespace fs = std::filesystem;

// An Info.plist is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kMaxInfoPlistBytes = 4 * 1024 * 1024;

std::string hostFolderOf(CFURLRef url) {
    const std::string macPath = cfsim::urlPath(url);
    if (macPath.empty()) return {};
    std::error_code ec;
    fs::path p = fs::absolute(platform::HostPath(macPath), ec);
    if (ec) return {};
    // Normalising works on the text, so "/a/b/../c/" becomes "/a/c/" and, once the trailing slash
    // is dropped, "/a/c". Without this, two spellings of one folder would miss each other in the
    // registry.
    std::string folder = p.lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// The Info.plist's dictionary, or null (with a diagnostic when the file exists but is unusable).
CFDictionaryRef readInfoDictionary(const std::string& folder) {
    const fs::path file = fs::path(folder) / "Contents" / "Info.plist";
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return nullptr;
    const std::uintmax_t size = fs::file_size(file, ec);
    // The size is checked before the file is read into memory; exactly 4 MiB still passes.
    if (ec || size > kMaxInfoPlistBytes) {
        cfsim::bundleDiagnostic(folder, "Info.plist is unreadable or too large");
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A failed open sets the fail bit but not the end-of-file bit, which is the case caught here.
    if (!in.good() && !in.eof()) {
        cfsim::bundleDiagnostic(folder, "Info.plist is unreadable");
        return nullptr;
    }
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                                  static_cast<CFIndex>(bytes.size()));
    CFStringRef error = nullptr;
    CFPropertyListRef plist = CFPropertyListCreateFromXMLData(nullptr, data, kCFPropertyListImmutable, &error);
    CFRelease(data);
    if (plist == nullptr) {
        char text[512];
        CFStringGetCString(error, text, sizeof text, kCFStringEncodingUTF8);
        cfsim::bundleDiagnostic(folder, std::string("Info.plist: ") + text);
        // The error string belongs to this function once parsing fails, so it is released after
        // its text has been copied out.
        CFRelease(error);
        return nullptr;
    }
    if (CFGetTypeID(plist) != CFDictionaryGetTypeID()) {
        cfsim::bundleDiagnostic(folder, "Info.plist does not hold a dictionary");
        CFRelease(plist);
        return nullptr;
    }
    // The caller takes over the reference; the bundle built from it releases it in its destructor.
    return static_cast<CFDictionaryRef>(plist);
}

}  // namespace

const CFStringRef kCFBundleExecutableKey = CFSTR("CFBundleExecutable");
const CFStringRef kCFBundleNameKey = CFSTR("CFBundleName");
const CFStringRef kCFBundleVersionKey = CFSTR("CFBundleVersion");
const CFStringRef kCFBundleIdentifierKey = CFSTR("CFBundleIdentifier");

namespace cfsim {

void PlugInManifest::release() {
    for (FactoryRecord& f : factories) CFRelease(f.uuid);
    for (TypeRecord& t : types) CFRelease(t.uuid);
    // Emptying the lists lets this run again, as it does from the bundle's destructor, without
    // releasing a UUID twice.
    factories.clear();
    types.clear();
}

BundleRegistry& bundleRegistry() {
    // Never destroyed: plug-ins stay loaded until the process ends and may still be called from static
    // destructors.
    static BundleRegistry* registry = new BundleRegistry;
    return *registry;
}

void bundleDiagnostic(const std::string& folder, const std::string& what) {
    std::fprintf(stderr, "CFBundle %s: %s\n", folder.c_str(), what.c_str());
}

// Returns a pointer the registry owns, so callers that hand out ownership must retain it. A
// missing folder or unusable Info.plist registers nothing, and the next call tries again.
__CFBundle* findOrCreateBundle(CFURLRef url) {
    const std::string folder = hostFolderOf(url);
    if (folder.empty()) return nullptr;
    BundleRegistry& registry = bundleRegistry();
    {
        std::lock_guard<std::mutex> lock(registry.mutex);
        for (__CFBundle* b : registry.bundles)
            if (b->hostFolder == folder) return b;
    }
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return nullptr;
    CFDictionaryRef info = readInfoDictionary(folder);
    if (info == nullptr) return nullptr;
    // The bundle holds its own reference to the URL, so the caller may release theirs straight
    // away.
    auto* made = new __CFBundle(static_cast<CFURLRef>(CFRetain(url)), folder, info);

    std::lock_guard<std::mutex> lock(registry.mutex);
    // The lock was dropped while the plist was read, so the search is repeated before adding.
    // Otherwise two threads could register the same folder twice.
    for (__CFBundle* b : registry.bundles) {
        if (b->hostFolder == folder) {  // another thread made it meanwhile
            CFRelease(made);
            return b;
        }
    }
    registry.bundles.push_back(made);
    return made;
}

}  // namespace cfsim

__CFBundle::~__CFBundle() {
    manifest.release();
    CFRelease(url);
    CFRelease(info);
}

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL) {
    __CFBundle* bundle = cfsim::findOrCreateBundle(bundleURL);
    // This extra reference is the caller's; their CFRelease leaves the registry's reference in
    // place.
    if (bundle != nullptr) CFRetain(bundle);
    return bundle;
}

// The dictionary stays owned by the bundle, unlike the URL from CFBundleCopyBundleURL, which the
// caller must release.
CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle) {
    const __CFBundle* b = cfsim::as<__CFBundle>(bundle);
    return b == nullptr ? nullptr : b->info;
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key) {
    return CFDictionaryGetValue(CFBundleGetInfoDictionary(bundle), key);
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) {
    const __CFBundle* b = cfsim::as<__CFBundle>(bundle);
    return b == nullptr ? nullptr : static_cast<CFURLRef>(CFRetain(b->url));
}

namespace {

std::mutex g_mainMutex;
std::string g_mainBundlePath;  // a Mac path; empty: the executable's bundle

// A path with its symbolic links resolved as far as it exists; the path itself when that fails.
std::string realPath(const std::string& path) {
    if (path.empty()) return path;
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(path, ec);
    return ec ? path : resolved.string();
}

// The Mac path of the ".app" folder holding the executable at this host path, or empty.
std::string applicationBundlePath(const std::string& exe) {
    const std::string marker = ".app/Contents/MacOS/";
    // Searching from the end picks the innermost application when one bundle lies inside another.
    const std::size_t at = exe.rfind(marker);
    if (at == std::string::npos) return {};
    // Both sides with their links resolved: the kernel names a running executable by its real path, while the
    // root may be given through a link or relative to the working folder.
    const std::string folder = realPath(exe.substr(0, at + 4));
    std::string root = realPath(platform::SystemRoot());
    while (!root.empty() && root.back() == '/') root.pop_back();
    // The slash after the root keeps "/srv/mac2/X.app" from matching the root "/srv/mac". With
    // "/srv/mac/Apps/X.app" the first 9 characters match, and dropping the root's 8 leaves
    // "/Apps/X.app".
    if (root.empty() || folder.compare(0, root.size() + 1, root + "/") != 0) return {};
    return folder.substr(root.size());
}

// The same for the running executable.
std::string executableBundlePath() {
    std::error_code ec;
    const std::string exe = fs::read_symlink("/proc/self/exe", ec).string();
    return ec ? std::string() : applicationBundlePath(exe);
}

// One path component, or a relative path of them for a folder, that stays inside the folder it is taken in.
bool staysInside(const std::string& part, bool slashesAllowed) {
    if (!slashesAllowed && part.find('/') != std::string::npos) return false;
    // Appending an absolute path to an fs::path replaces what was there, so a leading slash would
    // discard the bundle's folder.
    if (!part.empty() && part.front() == '/') return false;
    // Whole components are compared: "a..b" passes, while "a/../b" is refused even though it would
    // end up inside.
    for (const fs::path& component : fs::path(part))
        if (component == "..") return false;
    return true;
}

}  // namespace

// The result is borrowed from the registry; callers retain it if they need their own reference.
CFBundleRef CFBundleGetMainBundle() {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(g_mainMutex);
        // The path is copied so that the lock is not held during the file system work below.
        path = g_mainBundlePath;
    }
    if (path.empty()) path = executableBundlePath();
    if (path.empty()) return nullptr;
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                           static_cast<CFIndex>(path.size()), true);
    __CFBundle* bundle = cfsim::findOrCreateBundle(url);
    CFRelease(url);
    return bundle;
}

void TarnCFBundleSetMainBundleURL(CFURLRef bundleURL) {
    std::lock_guard<std::mutex> lock(g_mainMutex);
    // An empty path here brings back the lookup through the running executable.
    g_mainBundlePath = cfsim::urlPath(bundleURL);
}

CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                 CFStringRef subDirName) {
    const __CFBundle* b = cfsim::as<__CFBundle>(bundle);
    const std::string name = TarnUTF8Of(resourceName);
    const std::string type = TarnUTF8Of(resourceType);
    const std::string folder = TarnUTF8Of(subDirName);
    // An empty type or folder passes these checks and is simply left out of the path; an empty
    // name is refused.
    if (b == nullptr || name.empty() || !staysInside(name, false) || !staysInside(type, false) ||
        !staysInside(folder, true))
        return nullptr;
    fs::path file = fs::path(b->hostFolder) / "Contents" / "Resources";
    if (!folder.empty()) file /= folder;
    // Name "Main", type "nib" and folder "English.lproj" give
    // Contents/Resources/English.lproj/Main.nib. Without a type the name is used whole, so
    // "logo.png" works too.
    file /= type.empty() ? name : name + "." + type;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return nullptr;
    const std::string path = file.string();
    return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                   static_cast<CFIndex>(path.size()), false);
}

// The caller owns the returned string. Null means the executable is not in an application bundle
// below the system root.
CFStringRef TarnCFBundleCopyApplicationPathOfExecutable(const char* hostPath) {
    if (hostPath == nullptr) return nullptr;
    const std::string path = applicationBundlePath(hostPath);
    return path.empty() ? nullptr : CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
}
