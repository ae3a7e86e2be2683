// The user defaults of the running application: string values by key, kept in an INI file in the user's
// configuration folder ("$HOME/.config/Tarn/<application>.ini", where the application is the main bundle's
// "CFBundleName", else the executable's name). Registered defaults live in memory only and answer for keys the
// file lacks. Every call may come from any thread.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

class NSUserDefaults {
public:
    static NSUserDefaults* standardUserDefaults();
    // Forgets the shared object; the next standardUserDefaults reads the file again (for a new HOME, say).
    static void resetStandardUserDefaults();

    // Values that answer for keys nothing stored; never written to the file.
    void registerDefaults(const std::map<std::string, std::string>& defaults);
    // The stored value, else the registered default, else nothing.
    std::optional<std::string> stringForKey(const std::string& key);
    void setObject(const std::string& value, const std::string& key);
    void removeObjectForKey(const std::string& key);
    // Writes the stored values to the file; false when it cannot be written.
    bool synchronize();

    // The file behind these defaults.
    const std::string& filePath() const { return m_path; }

    NSUserDefaults(const NSUserDefaults&) = delete;
    NSUserDefaults& operator=(const NSUserDefaults&) = delete;

private:
    explicit NSUserDefaults(std::string path);

    std::mutex m_mutex;
    const std::string m_path;
    std::map<std::string, std::string> m_registered;
    std::map<std::string, std::string> m_stored;
};
