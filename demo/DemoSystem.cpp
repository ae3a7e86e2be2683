#include "DemoSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "HostPath.h"

namespace demo {

namespace fs = std::filesystem;

namespace {

// Where the enabler loads transporter plug-ins from, and where IOKit finds the stream device's user client.
const char kTransporterFolder[] = "/Library/Application Support/Tarn/HAL";
const char kStreamDevicePlugIns[] = "/System/Library/Extensions/Velmor1394StreamDevice.kext/Contents/PlugIns";
const char kApplicationProperties[] = "/Library/Application Support/Tarn/AppConfig/ApplicationProperties.tnp";
// Where the simulated studio's scenario file is staged with the programs.
const char kSimulatorFolder[] = "/Library/Application Support/Tarn/Simulator";

}  // namespace

DemoSystem::DemoSystem(const std::string& stageDir) {
    std::string pattern = (fs::temp_directory_path() / "tarn-demo-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    m_base = pattern;
    m_root = m_base + "/root";
    m_log = m_base + "/enabler-trace.log";
    try {
        fs::create_directories(m_root);
        linkStagedFolder(stageDir, kTransporterFolder);
        linkStagedFolder(stageDir, kStreamDevicePlugIns);
        linkStagedFolder(stageDir, kSimulatorFolder);
        writeApplicationProperties();
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(m_base, ignored);
        throw;
    }
    m_savedRoot = platform::SystemRoot();
    platform::SetSystemRoot(m_root);
}

DemoSystem::~DemoSystem() {
    if (m_savedStdout >= 0) {
        std::fflush(stdout);
        dup2(m_savedStdout, 1);
        close(m_savedStdout);
        if (m_console != stdout) std::fclose(m_console);
    }
    platform::SetSystemRoot(m_savedRoot);
    std::error_code ignored;
    fs::remove_all(m_keepTrace ? m_root : m_base, ignored);
}

void DemoSystem::sendTraceToLog() {
    std::fflush(stdout);
    if (fcntl(1, F_GETFD) < 0) throw std::runtime_error("standard output is closed, so the report has nowhere to go");
    m_savedStdout = dup(1);
    const int console = dup(1);
    if (m_savedStdout < 0 || console < 0) {
        throw std::runtime_error(std::string("standard output cannot be kept for the report: ") + std::strerror(errno));
    }
    m_console = fdopen(console, "w");
    if (m_console == nullptr || std::freopen(m_log.c_str(), "w", stdout) == nullptr) {
        throw std::runtime_error("cannot open the trace log " + m_log);
    }
}

bool DemoSystem::keepTrace() {
    std::fflush(stdout);
    std::error_code error;
    m_keepTrace = fs::file_size(m_log, error) > 0 && !error;
    return m_keepTrace;
}

// The staged folders are only read, so the demo's root links to them instead of holding copies: whatever
// way a run ends, even killed, it leaves no copy of the bundles behind, only a few links and the trace.
void DemoSystem::linkStagedFolder(const std::string& stageDir, const std::string& macFolder) const {
    const fs::path from = fs::absolute(stageDir + macFolder);
    if (!fs::is_directory(from)) throw std::runtime_error("nothing staged in " + from.string());
    const fs::path to = m_root + macFolder;
    fs::create_directories(to.parent_path());
    fs::create_directory_symlink(from, to);
}

void DemoSystem::writeApplicationProperties() const {
    const fs::path file = m_root + kApplicationProperties;
    fs::create_directories(file.parent_path());
    // "1" keeps the standard streams open: the service sends them to /dev/null otherwise.
    std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ApplicationProperties>\n"
                           " <EnableConsoleDebugOutput>1</EnableConsoleDebugOutput>\n"
                           " <PersistenceEnabled>1</PersistenceEnabled>\n</ApplicationProperties>\n";
}

}  // namespace demo
