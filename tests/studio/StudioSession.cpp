#include "StudioSession.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "BidiIsolation.h"
#include "StudioBounds.h"
#include "StudioProcesses.h"
#include "UiForm.h"

namespace fs = std::filesystem;

namespace studiotest {

namespace {

// The lines of each log a failure report shows.
constexpr std::size_t kLogTail = 40;

// What a program says when something did not work.
constexpr const char* kFailureWords[] = {"failed", "cannot", "could not", "can't", "error", "Error"};

std::string tail(const std::string& text, std::size_t lines) {
    std::size_t at = text.size();
    for (std::size_t n = 0; n <= lines && at != std::string::npos && at > 0; ++n) at = text.rfind('\n', at - 1);
    return at == std::string::npos || at == 0 ? text : text.substr(at + 1);
}

const std::string kTools = std::string(TARN_STUDIO_STAGE_DIR) + "/Applications/Tarn Tools";

}  // namespace

const std::string kManager = kTools + "/TarnManager.app/Contents/MacOS/TarnManager";
const std::string kRouta = kTools + "/TarnRouta.app/Contents/MacOS/TarnRouta";
const std::string kCoupla = kTools + "/TarnCoupla.app/Contents/MacOS/TarnCoupla";

TempFolder::TempFolder() {
    char name[] = "/tmp/tarn-studio-test-XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = name;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

namespace {

// Sessions at once of one test (ctest runs in one build folder, sessions side by side in one process): more would
// be a run gone astray, told as such rather than making folders without end.
constexpr int kFoldersBeside = 64;

// The folder, made where it is missing and locked for this process (flock on the folder itself, which goes with the
// process); -1 when another process holds it.
int holdFolder(const std::string& folder) {
    fs::create_directories(folder);
    const int held = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (held < 0) throw std::runtime_error("the folder " + folder + " cannot be opened");
    if (flock(held, LOCK_EX | LOCK_NB) == 0) return held;
    close(held);
    return -1;
}

}  // namespace

StudioSession::~StudioSession() {
    if (m_artifactsHeld >= 0) close(m_artifactsHeld);
}

void StudioSession::open() {
    // The folder, or the first of "<artifacts>-2", "-3", ... that no session holds: every session running at once,
    // in this process or another, keeps one of its own.
    const std::string asked = m_artifacts;
    m_artifactsHeld = holdFolder(m_artifacts);
    for (int beside = 2; m_artifactsHeld < 0 && beside <= kFoldersBeside; ++beside) {
        m_artifacts = asked + "-" + std::to_string(beside);
        m_artifactsHeld = holdFolder(m_artifacts);
    }
    if (m_artifactsHeld < 0) {
        throw std::runtime_error("other sessions hold " + asked + " and the " + std::to_string(kFoldersBeside - 1) +
                                 " folders beside it");
    }
    // What an earlier run left goes.
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_artifacts)) fs::remove_all(entry.path(), ec);
    m_journal = m_artifacts + "/alerts.log";
    m_home = m_folder.path() + "/home";
    m_runtime = m_folder.path() + "/run";
    fs::create_directories(m_home + "/.config/Tarn");
    fs::create_directory(m_runtime);
    chmod(m_runtime.c_str(), 0700);
    m_handOff = m_home + "/Tarn/cmsave.tnc";
    m_readBack = m_home + "/Tarn/updatetemp.tnc";
    m_writes.emplace(std::vector<std::string>{m_home, m_home + "/Tarn", m_home + "/.config/Tarn"});
    // On a real X server Qt talks to D-Bus, and libdbus keeps memory to the end that the leak sanitizer of a
    // sanitizer build would report as the programs' own when they exit.
    m_leakSuppressions = m_folder.path() + "/lsan.supp";
    std::ofstream(m_leakSuppressions) << "leak:libdbus-1.so\n";
    m_xvfb.emplace(log("Xvfb"), kStartMs);
    m_x.emplace(m_xvfb->display());
}

std::vector<std::string> StudioSession::programEnvironment() const {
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
                            {"TARN_SIM_SOCKET", studioSocket()},
                            {"TARN_SIM_SCENARIO", ""},
                            {"TARN_ALERT_JOURNAL", m_journal}});
}

std::string StudioSession::windowList() {
    std::ostringstream list;
    for (const XWindow& w : m_x->visibleWindows())
        list << w.pid << " \"" << w.title << "\" " << w.width << "x" << w.height << "+" << w.x << "+" << w.y
             << (w.popup ? " popup" : "") << "\n";
    return list.str();
}

void StudioSession::screenshot(const std::string& name) {
    // What was on screen, beside the picture, for a reader of a failed run.
    std::ofstream(m_artifacts + "/" + name + ".windows.txt") << windowList();
    Process shot({TARN_XSHOT_PROGRAM, m_artifacts + "/" + name + ".png"}, programEnvironment(), log("tarn-xshot"));
    if (shot.waitForExit(kStartMs) != 0) {
        ADD_FAILURE() << "no screenshot " << name << " (see " << log("tarn-xshot") << ")";
    }
}

std::optional<XWindow> StudioSession::windowOf(pid_t pid, const std::function<bool(const XWindow&)>& match) {
    for (const XWindow& window : m_x->visibleWindows()) {
        if (window.pid == pid && match(window)) return window;
    }
    return std::nullopt;
}

std::vector<std::string> StudioSession::toldBy(pid_t pid, std::size_t since) const {
    std::vector<std::string> lines;
    std::istringstream journal(readFile(m_journal));
    const std::string tag = "[" + std::to_string(pid) + "] ";
    std::size_t index = 0;
    for (std::string line; std::getline(journal, line); ++index) {
        // As a person reads it: the marks that isolate each name in its line show nothing.
        if (index >= since && line.find(tag) != std::string::npos)
            lines.push_back(platform::WithoutIsolation(line.substr(line.find(tag) + tag.size())));
    }
    return lines;
}

std::size_t StudioSession::journalLines() const {
    const std::string text = readFile(m_journal);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

bool StudioSession::told(pid_t pid, const std::string& text) const {
    for (const std::string& line : toldBy(pid)) {
        if (line == text) return true;
    }
    return false;
}

std::vector<std::string> StudioSession::failuresToldBy(pid_t pid) const {
    std::vector<std::string> failures;
    for (const std::string& line : toldBy(pid)) {
        for (const char* words : kFailureWords) {
            if (line.find(words) != std::string::npos) {
                failures.push_back(line);
                break;
            }
        }
    }
    return failures;
}

bool StudioSession::activate(const XWindow& window) {
    m_x->click(window.x + window.width - 4, window.y + window.height / 2);
    return m_x->waitUntil([&] { return m_x->focus() == window.id; }, kWindowMs);
}

bool StudioSession::nameFileIn(const XWindow& dialog, const std::string& name) {
    const PaneBox field = UiForm::fileDialog(dialog.width, dialog.height).widget("fileNameEdit");
    m_x->click(dialog.x + field.centreX(), dialog.y + field.centreY());
    if (!m_x->waitUntil([&] { return m_x->focus() == dialog.id; }, kWindowMs)) return false;
    m_x->pressKeys({kKeyControl, 'a'});
    m_x->typeText(name);
    m_x->typeKey(kKeyReturn);
    return true;
}

bool StudioSession::daemonSawGo(pid_t program, int boundMs) {
    // "client 2 (TarnRouta, process 16264) joined", later "client 2 went away".
    const std::regex joined("client (\\d+) \\([^,]*, process " + std::to_string(program) + "\\) joined");
    return m_x->waitUntil(
        [&] {
            const std::string text = readFile(log("tarn-simd"));
            std::smatch match;
            return std::regex_search(text, match, joined) &&
                   text.find("client " + match[1].str() + " went away", static_cast<std::size_t>(match.position(0))) !=
                       std::string::npos;
        },
        boundMs);
}

std::size_t StudioSession::writesSoFar() { return m_writes->written().size(); }

bool StudioSession::writtenSince(const std::string& file, std::size_t mark) { return m_writes->wrote(file, mark); }

bool StudioSession::waitForWrite(const std::string& file, std::size_t mark, int boundMs) {
    return m_writes->waitUntil([&] { return m_writes->wrote(file, mark); }, boundMs);
}

bool StudioSession::writtenSays(const std::string& file, std::size_t mark,
                                const std::function<bool(const Configuration&)>& done, int boundMs) {
    return m_writes->waitUntil(
        [&] {
            return m_writes->wrote(file, mark) && readFile(file).find("</TarnConfiguration>") != std::string::npos &&
                   done(Configuration::of(file));
        },
        boundMs);
}

std::string StudioSession::failureReport() {
    std::ostringstream report;
    report << "\n==== What the run left: screenshots, window lists, logs and the journal in " << m_artifacts << "\n";
    if (m_x) report << "---- windows on screen now\n" << windowList();
    report << "---- the journal (" << m_journal << ")\n" << readFile(m_journal);
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_artifacts, ec)) {
        if (entry.path().extension() != ".log" || entry.path() == m_journal) continue;
        report << "---- the last lines of " << entry.path().filename().string() << "\n"
               << tail(readFile(entry.path().string()), kLogTail);
    }
    report << "====\n";
    return report.str();
}

}  // namespace studiotest
