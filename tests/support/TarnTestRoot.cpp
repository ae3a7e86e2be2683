/*
 * Redirects the process's system root and HOME into a fresh temporary folder and puts the earlier
 * values back on destruction. Callers pass Mac paths, which hostPath places under m_root for the
 * writers and the bundle copy alike. Properties are built as XML text and handed to writeFile.
 * Both settings are process-wide, so objects whose lives overlap must be destroyed in the reverse
 * order of their making.
 */
#include "TarnTestRoot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "HostPath.h"

#ifndef TARN_TEST_STAGE_DIR
#define TARN_TEST_STAGE_DIR ""
#endif

namespace {

namespace fs = std::filesystem;

const char kApplicationPropertiesPath[] = "/Library/Application Support/Tarn/AppConfig/ApplicationProperties.tnp";

// Works one character at a time on the input, so the ampersands it adds are not escaped again.
// Quotes pass unchanged, which is enough for element text but not for an attribute.
std::string escapeXml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace

TarnTestRoot::TarnTestRoot() {
    std::string pattern = (fs::temp_directory_path() / "tarn-test-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so pattern holds the real folder name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("TarnTestRoot: cannot make a temporary folder");
    m_base = pattern;
    m_root = m_base + "/root";
    m_home = m_base + "/home";
    fs::create_directories(m_root);
    fs::create_directories(m_home);

    m_savedRoot = platform::SystemRoot();
    if (const char* home = std::getenv("HOME")) {
        m_hadHome = true;
        // Copied before the setenv below, which may invalidate the pointer getenv returned.
        m_savedHome = home;
    }
    platform::SetSystemRoot(m_root);
    setenv("HOME", m_home.c_str(), 1);
}

TarnTestRoot::~TarnTestRoot() {
    platform::SetSystemRoot(m_savedRoot);
    // A HOME that was unset is unset again, not left as an empty string.
    if (m_hadHome)
        setenv("HOME", m_savedHome.c_str(), 1);
    else
        unsetenv("HOME");
    std::error_code ec;
    fs::remove_all(m_base, ec);
}

std::string TarnTestRoot::hostPath(const std::string& macPath) const {
    // An empty or relative path comes back unchanged, outside the temporary root.
    if (macPath.empty() || macPath.front() != '/') return macPath;
    return m_root + macPath;
}

void TarnTestRoot::makeFolder(const std::string& macPath) const { fs::create_directories(hostPath(macPath)); }

void TarnTestRoot::writeFile(const std::string& macPath, const std::string& content) const {
    const fs::path file = hostPath(macPath);
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("TarnTestRoot: cannot write " + file.string());
}

void TarnTestRoot::writeApplicationProperties(
    const std::vector<std::pair<std::string, std::string>>& properties) const {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ApplicationProperties>\n";
    // Only values are escaped; each key must already be a valid element name.
    for (const auto& [key, value] : properties) xml += "\t<" + key + ">" + escapeXml(value) + "</" + key + ">\n";
    xml += "</ApplicationProperties>\n";
    writeFile(kApplicationPropertiesPath, xml);
}

void TarnTestRoot::writeDefaultApplicationProperties() const {
    writeApplicationProperties({{"EnableConsoleDebugOutput", "1"}});
}

void TarnTestRoot::installStagedBundles(const std::string& macFolder, const std::string& stage) const {
    const fs::path from = stage + macFolder;
    if (!fs::is_directory(from)) throw std::runtime_error("TarnTestRoot: nothing staged in " + from.string());
    const fs::path to = hostPath(macFolder);
    fs::create_directories(to);
    // Files of the same name are replaced; others already in the folder stay.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

std::string TarnTestRoot::stageDir() { return TARN_TEST_STAGE_DIR; }
