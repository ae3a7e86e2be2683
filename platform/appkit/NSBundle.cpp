/*
 * Wraps CFBundle objects to answer for their paths, Info.plist strings, resource files and
 * localized text. Each CFBundleRef gets one NSBundle, owned by a process-wide table, so callers
 * only borrow the pointer. Localized lookups read a string table from disk on first use and answer
 * from memory afterwards. Paths stay in Mac form and go through HostPath only where the file
 * system is touched. One mutex guards the table of bundles, another each bundle's string tables.
 */
#include "NSBundle.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "AppKitStrings.h"
#include "CFData.h"
#include "CFPropertyList.h"
#include "CFURL.h"
#include "HostPath.h"

namespace {

// Where resources are looked for, in order: the one localisation this system ships, then the bare folder.
const char* const kResourceFolders[] = {"/Contents/Resources/English.lproj/", "/Contents/Resources/"};

// A string table is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kMaxStringTableBytes = 1024 * 1024;

// A missing, oversized or unparsable file gives an empty map, which the caller takes as a sign to
// try the next folder.
std::map<std::string, std::string> readStringTable(const std::string& hostFile) {
    std::map<std::string, std::string> entries;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(hostFile, ec)) return entries;
    if (std::filesystem::file_size(hostFile, ec) > kMaxStringTableBytes || ec) return entries;
    std::ifstream in(hostFile, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                                  static_cast<CFIndex>(bytes.size()));
    CFPropertyListRef list = CFPropertyListCreateFromXMLData(nullptr, data, kCFPropertyListImmutable, nullptr);
    CFRelease(data);
    if (list == nullptr) return entries;
    // The root of a property list can be another type, such as an array, which yields no entries.
    if (CFGetTypeID(list) == CFDictionaryGetTypeID()) {
        auto dictionary = static_cast<CFDictionaryRef>(list);
        const auto count = static_cast<std::size_t>(CFDictionaryGetCount(dictionary));
        std::vector<const void*> keys(count);
        std::vector<const void*> values(count);
        CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
        // The dictionary still owns these keys and values, so their text is copied out before the
        // list is released.
        for (std::size_t i = 0; i < count; ++i) {
            std::optional<std::string> key = appkit::stringOf(keys[i]);
            std::optional<std::string> value = appkit::stringOf(values[i]);
            // A pair whose key or value is not a string is skipped; the others are kept.
            if (key && value) entries[*key] = *value;
        }
    }
    CFRelease(list);
    return entries;
}

std::mutex g_bundlesMutex;
std::map<CFBundleRef, std::unique_ptr<NSBundle>>& bundles() {
    static std::map<CFBundleRef, std::unique_ptr<NSBundle>> table;
    return table;
}

}  // namespace

NSBundle* NSBundle::wrap(CFBundleRef bundle) {
    if (bundle == nullptr) return nullptr;
    std::lock_guard lock(g_bundlesMutex);
    // A bundle seen for the first time gets an empty slot here, filled on the next line while the
    // lock is still held.
    std::unique_ptr<NSBundle>& slot = bundles()[bundle];
    if (!slot) slot.reset(new NSBundle(bundle));
    return slot.get();
}

NSBundle* NSBundle::mainBundle() { return wrap(CFBundleGetMainBundle()); }

NSBundle* NSBundle::bundleWithPath(const std::string& macPath) {
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(macPath.data()),
                                                           static_cast<CFIndex>(macPath.size()), true);
    if (url == nullptr) return nullptr;
    CFBundleRef bundle = CFBundleCreate(nullptr, url);
    CFRelease(url);
    if (bundle == nullptr) return nullptr;
    NSBundle* result = wrap(bundle);
    CFRelease(bundle);  // the bundle table keeps every bundle for the whole process
    return result;
}

// Both Copy results belong to this method and are released here; a path that cannot be read gives
// an empty string.
std::string NSBundle::bundlePath() const {
    CFURLRef url = CFBundleCopyBundleURL(m_bundle);
    CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
    std::string result = appkit::stringOf(path).value_or(std::string());
    if (path != nullptr) CFRelease(path);
    if (url != nullptr) CFRelease(url);
    return result;
}

std::optional<std::string> NSBundle::objectForInfoDictionaryKey(const std::string& key) const {
    CFStringRef cfKey = appkit::createCFString(key);
    // The value is borrowed from the bundle, so only the key is released. A number or array gives
    // nothing, just as a missing key does.
    std::optional<std::string> value = appkit::stringOf(CFBundleGetValueForInfoDictionaryKey(m_bundle, cfKey));
    CFRelease(cfKey);
    return value;
}

// The caller holds m_mutex, as this reads and fills m_tables. The reference stays good after later
// insertions, since a std::map does not move its entries.
const std::map<std::string, std::string>& NSBundle::table(const std::string& name) {
    auto found = m_tables.find(name);
    if (found != m_tables.end()) return found->second;
    std::map<std::string, std::string> entries;
    const std::string base = platform::HostPath(bundlePath());
    for (const char* folder : kResourceFolders) {
        entries = readStringTable(base + folder + name + ".strings");
        // The first folder with entries wins; the two tables are not merged.
        if (!entries.empty()) break;
    }
    // An empty result is stored too, so a table that was not found is not looked for on disk
    // again.
    return m_tables.emplace(name, std::move(entries)).first->second;
}

std::string NSBundle::localizedStringForKey(const std::string& key, const std::string& value,
                                            const std::string& tableName) {
    std::lock_guard lock(m_mutex);
    const std::map<std::string, std::string>& entries = table(tableName.empty() ? "Localizable" : tableName);
    if (auto found = entries.find(key); found != entries.end()) return found->second;
    // With no entry for "Quit" and an empty value, the answer is "Quit" itself.
    return value.empty() ? key : value;
}

std::optional<std::string> NSBundle::pathForResource(const std::string& name, const std::string& type) const {
    // "Icon" with type "png" becomes "Icon.png"; an empty type adds no dot.
    const std::string file = type.empty() ? name : name + "." + type;
    const std::string bundle = bundlePath();
    for (const char* folder : kResourceFolders) {
        const std::string macPath = bundle + folder + file;
        std::error_code ec;
        // The host path serves only for the check; the caller gets the Mac path.
        if (std::filesystem::is_regular_file(platform::HostPath(macPath), ec)) return macPath;
    }
    return std::nullopt;
}
