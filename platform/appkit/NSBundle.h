// Bundles as the application sees them: its own (the running ".app"), or one at a Mac path. Paths are Mac paths,
// which open under the system root (platform::HostPath).
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "CFBundle.h"

class NSBundle {
public:
    // The application's bundle (CFBundleGetMainBundle), or null when the program runs outside one.
    static NSBundle* mainBundle();
    // The bundle at that folder, or null when there is none. One object per bundle, for the whole process.
    static NSBundle* bundleWithPath(const std::string& macPath);

    std::string bundlePath() const;
    // A string entry of the Info.plist; nothing for a missing key or another type.
    std::optional<std::string> objectForInfoDictionaryKey(const std::string& key) const;
    // The text of the key in the string table ("Localizable" when the table is empty), read from
    // "Contents/Resources/English.lproj/<table>.strings" (an XML property list holding one dictionary of strings).
    // A missing key answers `value` when that is not empty, else the key itself.
    std::string localizedStringForKey(const std::string& key, const std::string& value, const std::string& table);
    // "Contents/Resources/<name>.<type>" (or in "English.lproj") when that file exists; nothing otherwise.
    std::optional<std::string> pathForResource(const std::string& name, const std::string& type) const;

    CFBundleRef cfBundle() const { return m_bundle; }

    NSBundle(const NSBundle&) = delete;
    NSBundle& operator=(const NSBundle&) = delete;

private:
    explicit NSBundle(CFBundleRef bundle) : m_bundle(bundle) {}
    static NSBundle* wrap(CFBundleRef bundle);
    const std::map<std::string, std::string>& table(const std::string& name);

    CFBundleRef m_bundle;  // lives as long as the process
    std::mutex m_mutex;
    std::map<std::string, std::map<std::string, std::string>> m_tables;
};
