#include "StudioFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "StudioProcesses.h"

namespace fs = std::filesystem;

namespace studiotest {

namespace {

// Bounds of the waits: generous for a loaded machine, far above what a start or a window takes.
constexpr int kStartMs = 20000;
constexpr int kFocusMs = 10000;

}  // namespace

fs::file_time_type modified(const std::string& file) {
    std::error_code ec;
    const fs::file_time_type when = fs::last_write_time(file, ec);
    return ec ? fs::file_time_type::min() : when;
}

TempFolder::TempFolder() {
    char name[] = "/tmp/tarn-studio-test-XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = name;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

void StudioFixture::SetUp() {
    if (Xvfb::program().empty()) GTEST_SKIP() << "Xvfb is not installed (`make deps` installs it): no run under X";
    becomeSubreaper();
    std::error_code ec;
    fs::remove_all(m_artifacts, ec);
    fs::create_directories(m_artifacts);
    m_journal = m_artifacts + "/alerts.log";
    m_home = m_folder.path() + "/home";
    m_runtime = m_folder.path() + "/run";
    fs::create_directories(m_home + "/.config/Tarn");
    fs::create_directory(m_runtime);
    chmod(m_runtime.c_str(), 0700);
    m_handOff = m_home + "/Tarn/cmsave.tnc";
    // On a real X server Qt talks to D-Bus, and libdbus keeps memory to the end that the leak sanitizer of a
    // sanitizer build would report as the programs' own when they exit.
    m_leakSuppressions = m_folder.path() + "/lsan.supp";
    std::ofstream(m_leakSuppressions) << "leak:libdbus-1.so\n";
    m_xvfb.emplace(log("Xvfb"), kStartMs);
    m_x.emplace(m_xvfb->display());
}

std::vector<std::string> StudioFixture::programEnvironment() const {
    const char* leakOptions = std::getenv("LSAN_OPTIONS");
    const std::string suppressions = "suppressions=" + m_leakSuppressions;
    return environmentWith({{"DISPLAY", m_xvfb->display()},
                            {"LSAN_OPTIONS", leakOptions != nullptr && *leakOptions != '\0'
                                                 ? std::string(leakOptions) + ":" + suppressions
                                                 : suppressions},
                            {"QT_QPA_PLATFORM", "xcb"},
                            {"HOME", m_home},
                            {"XDG_RUNTIME_DIR", m_runtime},
                            {"TARN_SYSTEM_ROOT", TARN_STUDIO_STAGE_DIR},
                            {"TARN_SIM_SOCKET", m_runtime + "/simd.sock"},
                            {"TARN_SIM_SCENARIO", ""},
                            {"TARN_ALERT_JOURNAL", m_journal}});
}

std::string StudioFixture::windowList() {
    std::ostringstream list;
    for (const XWindow& w : m_x->visibleWindows())
        list << w.pid << " \"" << w.title << "\" " << w.width << "x" << w.height << "+" << w.x << "+" << w.y << "\n";
    return list.str();
}

void StudioFixture::screenshot(const std::string& name) {
    // What was on screen, beside the picture, for a reader of a failed run.
    std::ofstream(m_artifacts + "/" + name + ".windows.txt") << windowList();
    Process shot({TARN_XSHOT_PROGRAM, m_artifacts + "/" + name + ".png"}, programEnvironment(), log("tarn-xshot"));
    EXPECT_EQ(shot.waitForExit(kStartMs), 0) << "no screenshot " << name << " (see " << log("tarn-xshot") << ")";
}

std::optional<XWindow> StudioFixture::windowOf(pid_t pid, const std::function<bool(const XWindow&)>& match) {
    for (const XWindow& window : m_x->visibleWindows()) {
        if (window.pid == pid && match(window)) return window;
    }
    return std::nullopt;
}

std::vector<std::string> StudioFixture::toldBy(pid_t pid) const {
    std::vector<std::string> lines;
    std::istringstream journal(readFile(m_journal));
    const std::string tag = "[" + std::to_string(pid) + "] ";
    for (std::string line; std::getline(journal, line);) {
        if (line.find(tag) != std::string::npos) lines.push_back(line.substr(line.find(tag) + tag.size()));
    }
    return lines;
}

bool StudioFixture::told(pid_t pid, const std::string& text) const {
    for (const std::string& line : toldBy(pid)) {
        if (line == text) return true;
    }
    return false;
}

std::vector<std::string> StudioFixture::failuresToldBy(pid_t pid) const {
    std::vector<std::string> failures;
    for (const std::string& line : toldBy(pid)) {
        if (line.find("failed") != std::string::npos || line.find("cannot") != std::string::npos) {
            failures.push_back(line);
        }
    }
    return failures;
}

bool StudioFixture::activate(const XWindow& window) {
    m_x->click(window.x + window.width - 4, window.y + window.height / 2);
    return m_x->waitUntil([&] { return m_x->focus() == window.id; }, kFocusMs);
}

bool StudioFixture::handOffSays(fs::file_time_type after, const std::function<bool(const Configuration&)>& done,
                                int boundMs) {
    return waitForFileChange(
        m_home + "/Tarn", [&] { return modified(m_handOff) > after && done(Configuration::of(m_handOff)); }, boundMs);
}

}  // namespace studiotest
