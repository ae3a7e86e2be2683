/*
 * Keeps string settings in two maps, one filled from an INI file and one held in memory only, and
 * looks in the first before the second. One shared object is built on first use, its path made
 * from HOME and the application's name. Changes stay in memory until synchronize rewrites the
 * file. g_sharedMutex guards the shared pointer, while m_mutex guards an object's maps.
 */
#include "NSUserDefaults.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <QSettings>
#include <QString>

#include "NSBundle.h"

namespace {

// The application's name as its defaults file is named.
std::string applicationName() {
    if (NSBundle* bundle = NSBundle::mainBundle()) {
        if (std::optional<std::string> name = bundle->objectForInfoDictionaryKey("CFBundleName"); name && !name->empty())
            return *name;
    }
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("Application") : exe.filename().string();
}

// XDG_CONFIG_HOME is deliberately not consulted: HOME alone decides (the system reads no other environment), so a
// test that gives the process its own HOME also gets its own defaults.
std::string defaultsPath() {
    const char* home = std::getenv("HOME");
    // An unset or empty HOME falls back to the working folder. With HOME "/tmp/h" and the name
    // "Demo" the path becomes "/tmp/h/.config/Tarn/Demo.ini".
    const std::string base = home != nullptr && *home != '\0' ? home : ".";
    return base + "/.config/Tarn/" + applicationName() + ".ini";
}

std::mutex g_sharedMutex;
std::unique_ptr<NSUserDefaults> g_shared;

}  // namespace

NSUserDefaults::NSUserDefaults(std::string path) : m_path(std::move(path)) {
    QSettings file(QString::fromStdString(m_path), QSettings::IniFormat);
    for (const QString& key : file.allKeys()) m_stored[key.toStdString()] = file.value(key).toString().toStdString();
}

NSUserDefaults* NSUserDefaults::standardUserDefaults() {
    std::lock_guard lock(g_sharedMutex);
    if (!g_shared) g_shared.reset(new NSUserDefaults(defaultsPath()));
    return g_shared.get();
}

// Pointers handed out earlier dangle after this, and changes not yet synchronized are lost.
void NSUserDefaults::resetStandardUserDefaults() {
    std::lock_guard lock(g_sharedMutex);
    g_shared.reset();
}

void NSUserDefaults::registerDefaults(const std::map<std::string, std::string>& defaults) {
    std::lock_guard lock(m_mutex);
    for (const auto& [key, value] : defaults) m_registered[key] = value;
}

std::optional<std::string> NSUserDefaults::stringForKey(const std::string& key) {
    std::lock_guard lock(m_mutex);
    // A stored empty string still counts as stored and hides the registered default.
    if (auto found = m_stored.find(key); found != m_stored.end()) return found->second;
    if (auto found = m_registered.find(key); found != m_registered.end()) return found->second;
    return std::nullopt;
}

void NSUserDefaults::setObject(const std::string& value, const std::string& key) {
    std::lock_guard lock(m_mutex);
    m_stored[key] = value;
}

void NSUserDefaults::removeObjectForKey(const std::string& key) {
    std::lock_guard lock(m_mutex);
    // A registered default for the key answers again from now on.
    m_stored.erase(key);
}

bool NSUserDefaults::synchronize() {
    std::lock_guard lock(m_mutex);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(m_path).parent_path(), ec);
    QSettings file(QString::fromStdString(m_path), QSettings::IniFormat);
    // Dropping the old entries first makes removed keys vanish from the file; writing m_stored
    // alone would leave them there.
    file.clear();
    for (const auto& [key, value] : m_stored) file.setValue(QString::fromStdString(key), QString::fromStdString(value));
    file.sync();
    return file.status() == QSettings::NoError;
}
