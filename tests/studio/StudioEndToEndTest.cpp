// The whole suite on one studio, as a person sees it: the simulator daemon serving the built-in studio, the
// connection manager started on it with real windows on a private Xvfb, restoring the configuration that fits
// the studio, then launching the menu application, which connects a device to the computer, and after it the
// patchbay, which reads the network the menu application left. A person's clicks and keys reach the programs through the X server's
// XTEST extension. The network each program reads, as it writes it into its hand-off files in "$HOME/Tarn", must
// be the studio's, and a screenshot of each program is kept in the build folder (TARN_STUDIO_ARTIFACTS).
//
// Every wait is on a condition (a window on screen, a file written, a line of output) with a bound.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "StudioProcesses.h"
#include "XServer.h"

namespace fs = std::filesystem;
using namespace studiotest;

namespace {

// Bounds of the waits: generous for a loaded machine, far above what a run takes.
constexpr int kStartMs = 20000;
constexpr int kRestoreMs = 40000;
constexpr int kLaunchMs = 10000;
// A menu closes at once when an enabled item is chosen; the manager is idle again within seconds of a load.
constexpr int kMenuCloseMs = 1000;
constexpr int kMenuTries = 20;

// X11 keysyms.
constexpr std::uint32_t kKeyUp = 0xff52;
constexpr std::uint32_t kKeyRight = 0xff53;
constexpr std::uint32_t kKeyDown = 0xff54;
constexpr std::uint32_t kKeyReturn = 0xff0d;
constexpr std::uint32_t kKeyEscape = 0xff1b;
constexpr std::uint32_t kKeyEnd = 0xff57;
constexpr std::uint32_t kKeyBackSpace = 0xff08;
// Longer than any file name the run types.
constexpr int kLongestProposedName = 16;

const std::string kStage = TARN_STUDIO_STAGE_DIR;
const std::string kTools = kStage + "/Applications/Tarn Tools";
const std::string kManager = kTools + "/TarnManager.app/Contents/MacOS/TarnManager";
const std::string kRouta = kTools + "/TarnRouta.app/Contents/MacOS/TarnRouta";
const std::string kCoupla = kTools + "/TarnCoupla.app/Contents/MacOS/TarnCoupla";
const std::string kStudioScenario = kStage + "/Library/Application Support/Tarn/Simulator/studio.json";

// The connection manager's windows: its status item, and the progress window of a configuration load
// ("ProgressBarDialog", a fixed 380 x 90); its alert panels share the progress window's title.
constexpr const char* kManagerTitle = "Tarn Connection Manager";
constexpr int kProgressWidth = 380;
constexpr int kProgressHeight = 90;
// Where a click opens the menu application's first menu on its menu bar.
constexpr int kFirstMenuX = 12;

// GUIDs as the configuration files write them: lower-case hexadecimal without leading zeros.
std::string guidText(std::string hex) {
    for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t first = hex.find_first_not_of('0');
    return first == std::string::npos ? "0" : hex.substr(first);
}

std::set<std::string> matches(const std::string& text, const std::regex& pattern) {
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
        found.insert(guidText((*it)[1].str()));
    }
    return found;
}

// The computer and every device of the studio's scenario file.
std::set<std::string> studioGuids() {
    return matches(readFile(kStudioScenario), std::regex("\"guid\"\\s*:\\s*\"0[xX]([0-9A-Fa-f]+)\""));
}

std::set<std::string> handOffGuids(const std::string& file) {
    return matches(readFile(file), std::regex("<IEEE1394Device [^>]*GUID=\"([0-9a-fA-F]+)\""));
}

// Connections in a configuration file: one "Patch" element each.
std::size_t patchCount(const std::string& configuration) {
    std::size_t count = 0;
    for (std::size_t at = configuration.find("<Patch "); at != std::string::npos; at = configuration.find("<Patch ", at + 1)) {
        ++count;
    }
    return count;
}

fs::file_time_type modified(const std::string& file) {
    std::error_code ec;
    const fs::file_time_type when = fs::last_write_time(file, ec);
    return ec ? fs::file_time_type::min() : when;
}

class TempFolder {
public:
    TempFolder() {
        char name[] = "/tmp/tarn-studio-test-XXXXXX";
        if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_path = name;
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

class StudioEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (Xvfb::program().empty()) GTEST_SKIP() << "Xvfb is not installed (`make deps` installs it): no run under X";
        becomeSubreaper();
        m_artifacts = TARN_STUDIO_ARTIFACTS;
        std::error_code ec;
        fs::remove_all(m_artifacts, ec);
        fs::create_directories(m_artifacts);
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

    std::string log(const std::string& program) const { return m_artifacts + "/" + program + ".log"; }

    // The environment of a program a person starts in this studio session.
    std::vector<std::string> programEnvironment() const {
        const char* leakOptions = std::getenv("LSAN_OPTIONS");
        const std::string suppressions = "suppressions=" + m_leakSuppressions;
        return environmentWith({{"DISPLAY", m_xvfb->display()},
                                {"LSAN_OPTIONS", leakOptions != nullptr && *leakOptions != '\0'
                                                     ? std::string(leakOptions) + ":" + suppressions
                                                     : suppressions},
                                {"QT_QPA_PLATFORM", "xcb"},
                                {"HOME", m_home},
                                {"XDG_RUNTIME_DIR", m_runtime},
                                {"TARN_SYSTEM_ROOT", kStage},
                                {"TARN_SIM_SOCKET", m_runtime + "/simd.sock"},
                                {"TARN_SIM_SCENARIO", ""}});
    }

    // The windows on screen, one a line, for the message of a failed wait.
    std::string windowList() {
        std::ostringstream list;
        for (const XWindow& w : m_x->visibleWindows())
            list << w.pid << " \"" << w.title << "\" " << w.width << "x" << w.height << "+" << w.x << "+" << w.y << "\n";
        return list.str();
    }

    void screenshot(const std::string& name) {
        // What was on screen, beside the picture, for a reader of a failed run.
        std::ofstream windows(m_artifacts + "/" + name + ".windows.txt");
        for (const XWindow& w : m_x->visibleWindows()) {
            windows << w.pid << " \"" << w.title << "\" " << w.width << "x" << w.height << "+" << w.x << "+" << w.y << "\n";
        }
        Process shot({TARN_XSHOT_PROGRAM, m_artifacts + "/" + name + ".png"}, programEnvironment(), log("tarn-xshot"));
        EXPECT_EQ(shot.waitForExit(kStartMs), 0) << "no screenshot " << name << " (see " << log("tarn-xshot") << ")";
    }

    std::optional<XWindow> windowOf(pid_t pid, const std::function<bool(const XWindow&)>& match) {
        for (const XWindow& window : m_x->visibleWindows()) {
            if (window.pid == pid && match(window)) return window;
        }
        return std::nullopt;
    }

    // The program the connection manager launched, once it runs as this process's child.
    std::optional<Process> launched(const std::string& executable, int boundMs) {
        pid_t pid = 0;
        m_x->waitUntil(
            [&] {
                const std::vector<pid_t> running = childrenRunning(executable);
                if (!running.empty()) pid = running.front();
                return pid != 0;
            },
            boundMs);
        if (pid == 0) return std::nullopt;
        return Process::adopt(pid);
    }

    // Chooses an item of the connection manager's status menu by keys and waits for the program it launches: the
    // menu opens with nothing selected, and each Up moves from the bottom ("Quit Tarn Connection Manager")
    // towards the top. While the manager loads, its items are disabled and the menu stays open on Return; it is
    // then closed and opened again, a bounded number of times.
    std::optional<Process> launchFromStatusMenu(const XWindow& statusItem, int upsFromBottom,
                                                const std::string& executable) {
        const auto isMenu = [&](const XWindow& w) {
            return w.pid == m_manager->pid() && w.id != statusItem.id && w.y > statusItem.y;
        };
        for (int attempt = 0; attempt < kMenuTries; ++attempt) {
            m_x->click(statusItem.x + statusItem.width / 2, statusItem.y + statusItem.height / 2);
            if (m_x->waitForWindow(isMenu, kLaunchMs).id == 0) continue;
            for (int i = 0; i < upsFromBottom; ++i) m_x->typeKey(kKeyUp);
            m_x->typeKey(kKeyReturn);
            if (m_x->waitUntil([&] { return !windowOf(m_manager->pid(), isMenu).has_value(); }, kMenuCloseMs)) {
                return launched(executable, kLaunchMs);
            }
            m_x->typeKey(kKeyEscape);
            m_x->waitUntil([&] { return !windowOf(m_manager->pid(), isMenu).has_value(); }, kMenuCloseMs);
        }
        return std::nullopt;
    }

    // The menu application's "&Devices" menu, opened as a person does: a click on its first menu, "Help", then
    // Right to the next one. The first device's entry is then selected.
    XWindow openDevicesMenu(Process& coupla, const XWindow& menuBar) {
        m_x->click(menuBar.x + kFirstMenuX, menuBar.y + menuBar.height / 2);
        const XWindow help = m_x->waitForWindow(
            [&](const XWindow& w) { return w.pid == coupla.pid() && w.id != menuBar.id; }, kLaunchMs);
        if (help.id == 0) return help;
        m_x->typeKey(kKeyRight);
        const XWindow devices = m_x->waitForWindow(
            [&](const XWindow& w) { return w.pid == coupla.pid() && w.id != menuBar.id && w.x > help.x; }, kLaunchMs);
        if (devices.id != 0) m_x->waitUntil([&] { return m_x->painted(devices); }, kLaunchMs);
        return devices;
    }

    // A person loads two files that the network cannot take through the menu application's File menu: a text that
    // is not a configuration, and the studio's own configuration with one device's GUID changed. Each is refused
    // before the network is touched, with a window that names the file and says why (the menu application's trace
    // keeps what the window said), and the hand-off file stays as the menu application wrote it. The menu
    // application runs on a system root of its own, the stage's but for the application properties: the File
    // menu on and the trace kept.
    void refuseFilesInTheMenuApplication(const std::set<std::string>& studio) {
        // The staged system with the File menu on and the programs' trace kept: a root of its own whose folders are
        // the stage's, but for the application properties.
        const std::string root = m_folder.path() + "/root";
        const std::string tarn = "/Library/Application Support/Tarn";
        fs::create_directories(root + tarn + "/AppConfig");
        for (const char* top : {"/Applications", "/System"}) fs::create_directory_symlink(kStage + top, root + top);
        for (const fs::directory_entry& entry : fs::directory_iterator(kStage + tarn)) {
            if (entry.path().filename() != "AppConfig")
                fs::create_directory_symlink(entry.path(), root + tarn + "/" + entry.path().filename().string());
        }
        std::ofstream(root + tarn + "/AppConfig/ApplicationProperties.tnp")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ApplicationProperties>\n"
               " <PersistenceEnabled>1</PersistenceEnabled>\n <EnableConsoleDebugOutput>1</EnableConsoleDebugOutput>\n"
               " <FileOperationsEnabled>1</FileOperationsEnabled>\n</ApplicationProperties>\n";
        std::vector<std::string> environment = programEnvironment();
        for (std::string& variable : environment)
            if (variable.rfind("TARN_SYSTEM_ROOT=", 0) == 0) variable = "TARN_SYSTEM_ROOT=" + root;

        // It restores the last configuration and writes the hand-off file from the network it then has.
        const fs::file_time_type before = modified(m_handOff);
        Process coupla({kCoupla}, environment, log("TarnCoupla-files"));
        const XWindow menuBar = m_x->waitForWindow(
            [&](const XWindow& w) { return w.pid == coupla.pid() && w.title == "TarnCoupla"; }, kStartMs);
        ASSERT_NE(menuBar.id, 0u) << "the menu application's menu bar never showed";
        ASSERT_TRUE(waitForFileChange(
            m_home + "/Tarn", [&] { return modified(m_handOff) > before && handOffGuids(m_handOff) == studio; },
            kRestoreMs))
            << "the menu application's network is not the studio";
        const std::string handOff = readFile(m_handOff);

        // The studio's configuration naming a device that is not on the bus.
        const std::string moved = *std::next(studio.begin());
        std::string movedText = handOff;
        for (std::size_t at = movedText.find("\"" + moved + "\""); at != std::string::npos;
             at = movedText.find("\"" + moved + "\"", at + 1))
            movedText.replace(at + 1, moved.size(), "4c7e1500deadbeef");
        std::ofstream(m_home + "/Tarn/notes.tnc") << "These are my notes, not a configuration.\n";
        std::ofstream(m_home + "/Tarn/moved.tnc") << movedText;

        struct Refused {
            const char* file;
            std::vector<std::string> said;  // what the window says, beside the file's path
        };
        const Refused refused[] = {
            {"notes.tnc", {"File operation failed.", "The file cannot be used: it is not well-formed XML"}},
            {"moved.tnc",
             {"Devices in template or saved state not available whilst restoring.", "Not on the network: ",
              "(GUID 4c7e1500deadbeef)."}},
        };
        for (const Refused& file : refused) {
            SCOPED_TRACE(file.file);
            // File > "Load configuration...", the file's name typed into the dialog, which opens in HOME/Tarn.
            m_x->click(menuBar.x + kFirstMenuX, menuBar.y + menuBar.height / 2);
            ASSERT_NE(m_x->waitForWindow([&](const XWindow& w) { return w.pid == coupla.pid() && w.id != menuBar.id; },
                                         kLaunchMs)
                          .id,
                      0u)
                << "the File menu did not open";
            m_x->typeKey(kKeyDown);
            m_x->typeKey(kKeyReturn);
            const XWindow dialog = m_x->waitForWindow(
                [&](const XWindow& w) { return w.pid == coupla.pid() && w.title == "Load configuration"; }, kLaunchMs);
            ASSERT_NE(dialog.id, 0u) << "the file dialog did not open";
            ASSERT_TRUE(m_x->waitUntil([&] { return m_x->painted(dialog); }, kLaunchMs));
            // Keys go to the window under the pointer: a click on the dialog's margin puts it there.
            m_x->click(dialog.x + 2, dialog.y + dialog.height - 2);
            // The dialog proposes the file chosen last: its name goes first.
            m_x->typeKey(kKeyEnd);
            for (int i = 0; i < kLongestProposedName; ++i) m_x->typeKey(kKeyBackSpace);
            for (const char c : std::string(file.file)) m_x->typeKey(static_cast<unsigned char>(c));
            m_x->typeKey(kKeyReturn);
            const auto isFailure = [&](const XWindow& w) {
                return w.pid == coupla.pid() && w.title == "Load configuration failed";
            };
            const XWindow failure = m_x->waitForWindow(isFailure, kLaunchMs);
            ASSERT_NE(failure.id, 0u) << "no load-failure window for " << file.file << ":\n" << windowList();
            const std::string path = m_home + "/Tarn/" + file.file;
            ASSERT_TRUE(m_x->waitUntil(
                [&] { return readFile(log("TarnCoupla-files")).find("file path:\n" + path) != std::string::npos; }, kLaunchMs))
                << "the menu application's trace does not name " << path;
            const std::string trace = readFile(log("TarnCoupla-files"));
            const std::string said = trace.substr(trace.rfind("file path:\n" + path));
            for (const std::string& words : file.said) EXPECT_NE(said.find(words), std::string::npos) << words << "\n" << said;
            EXPECT_EQ(readFile(m_handOff), handOff) << "the refused load changed the network";
            screenshot(std::string("5-TarnCoupla-refused-") + file.file);
            // Closed as a person closes it, before the next file.
            m_x->askToClose(failure);
            ASSERT_TRUE(m_x->waitUntil([&] { return !windowOf(coupla.pid(), isFailure).has_value(); }, kLaunchMs));
        }

        m_x->askToClose(menuBar);
        EXPECT_EQ(coupla.waitForExit(kLaunchMs), 0);
    }

    TempFolder m_folder;
    std::string m_artifacts;
    std::string m_home;
    std::string m_runtime;
    std::string m_handOff;
    std::string m_leakSuppressions;
    std::optional<Xvfb> m_xvfb;
    std::optional<XClient> m_x;
    std::optional<Process> m_manager;
};

TEST_F(StudioEndToEnd, ManagerRestoresTheStudioThenLaunchesThePatchbayAndTheMenuApplicationOnIt) {
    const std::set<std::string> studio = studioGuids();
    ASSERT_GE(studio.size(), 3u) << kStudioScenario;

    // The daemon, as `make studio` starts it: the built-in studio on a socket in a private folder.
    Process daemon = Process::withOutputPipe({TARN_SIMD_PROGRAM}, programEnvironment(), log("tarn-simd"));
    const std::string startLine = daemon.readLine(kStartMs);
    ASSERT_EQ(startLine.rfind("tarn-simd: serving ", 0), 0u) << "start line: " << startLine;
    EXPECT_NE(startLine.find(m_runtime + "/simd.sock"), std::string::npos) << startLine;

    // A user who connects automatically and has answered the start-up questions before.
    std::ofstream(m_home + "/.config/Tarn/TarnManager.ini") << "[General]\nAutoStart=YES\nConfirmCheck=YES\n"
                                                              "DeterCheck=YES\nSamplingRate=48000\n";
    m_manager.emplace(std::vector<std::string>{kManager}, programEnvironment(), log("TarnManager"));
    const XWindow statusItem = m_x->waitForWindow(
        [&](const XWindow& w) { return w.pid == m_manager->pid() && w.title == "TarnManager"; }, kStartMs);
    ASSERT_NE(statusItem.id, 0u) << "the connection manager's status item never showed";

    // The restore: the manager saves the network it found as the hand-off file, then loads the configuration that
    // fits it behind its progress window.
    ASSERT_TRUE(waitForFileChange(m_home + "/Tarn", [&] { return fs::exists(m_handOff); }, kRestoreMs))
        << "the connection manager wrote no hand-off file";
    EXPECT_EQ(handOffGuids(m_handOff), studio) << "the connection manager's network is not the studio";
    const auto isProgress = [&](const XWindow& w) {
        return w.title == kManagerTitle && w.width == kProgressWidth && w.height == kProgressHeight;
    };
    ASSERT_TRUE(m_x->waitUntil([&] { return m_x->wasShown(kProgressWidth, kProgressHeight); }, kRestoreMs))
        << "the connection manager never showed its progress window";
    ASSERT_TRUE(m_x->waitUntil([&] { return !windowOf(m_manager->pid(), isProgress).has_value(); }, kRestoreMs))
        << "the configuration load never ended";
    // A load that succeeded keeps the preset and the device it was restored from in the preferences; a refused
    // one leaves them unset and shows an alert instead.
    const std::string preferences = m_home + "/.config/Tarn/TarnManager.ini";
    EXPECT_TRUE(waitForFileChange(
        m_home + "/.config/Tarn",
        [&] {
            const std::string written = readFile(preferences);
            return written.find("PresetName=") != std::string::npos &&
                   written.find("RestoreGUID=") != std::string::npos;
        },
        kRestoreMs))
        << "the connection manager kept no restored preset: " << readFile(preferences);
    EXPECT_GT(patchCount(readFile(m_handOff)), 0u) << "the restored configuration holds no connection";
    screenshot("1-TarnManager-restored");
    const auto isAlert = [&](const XWindow& w) { return w.title == kManagerTitle && !isProgress(w); };
    EXPECT_FALSE(windowOf(m_manager->pid(), isAlert).has_value())
        << "the connection manager showed an alert after the restore (see 1-TarnManager-restored.png)";

    // "Open TarnCoupla": the manager gives the network up and launches the menu application, which lists the
    // studio's devices.
    const fs::file_time_type beforeCoupla = modified(m_handOff);
    std::optional<Process> coupla = launchFromStatusMenu(statusItem, 2, kCoupla);
    ASSERT_TRUE(coupla.has_value()) << "the connection manager did not launch the menu application";
    const XWindow menuBar =
        m_x->waitForWindow([&](const XWindow& w) { return w.pid == coupla->pid() && w.title == "TarnCoupla"; }, kStartMs);
    ASSERT_NE(menuBar.id, 0u) << "the menu application's menu bar never showed";
    EXPECT_TRUE(waitForFileChange(
        m_home + "/Tarn", [&] { return modified(m_handOff) > beforeCoupla && handOffGuids(m_handOff) == studio; },
        kStartMs))
        << "the menu application's network is not the studio: " << testing::PrintToString(handOffGuids(m_handOff));
    const XWindow devices = openDevicesMenu(*coupla, menuBar);
    ASSERT_NE(devices.id, 0u) << "the Devices menu did not open";
    screenshot("2-TarnCoupla-Devices");

    // A connection made and applied in the menu application: the QD4 (the third device of the studio's list) to
    // the computer, through its submenu's first item, "Connect to Mac". The hand-off file written from the
    // network afterwards holds the connection, and the device's entry is checked.
    const std::size_t patchesBefore = patchCount(readFile(m_handOff));
    const fs::file_time_type beforeConnect = modified(m_handOff);
    m_x->typeKey(kKeyDown);
    m_x->typeKey(kKeyDown);
    m_x->typeKey(kKeyRight);
    ASSERT_NE(m_x->waitForWindow([&](const XWindow& w) { return w.pid == coupla->pid() && w.x > devices.x; }, kLaunchMs)
                  .id,
              0u)
        << "the QD4's submenu did not open";
    m_x->typeKey(kKeyReturn);
    EXPECT_TRUE(waitForFileChange(
        m_home + "/Tarn",
        [&] { return modified(m_handOff) > beforeConnect && patchCount(readFile(m_handOff)) > patchesBefore; },
        kStartMs))
        << "the menu application applied no connection";
    ASSERT_NE(openDevicesMenu(*coupla, menuBar).id, 0u) << "the Devices menu did not open again";
    screenshot("3-TarnCoupla-QD4-connected");
    m_x->typeKey(kKeyEscape);
    m_x->typeKey(kKeyEscape);
    // Closing its menu bar ends the menu application, which keeps its connections as the last configuration and
    // takes them down; its last hand-off file shows the network it left.
    const pid_t couplaPid = coupla->pid();
    m_x->askToClose(menuBar);
    EXPECT_EQ(coupla->waitForExit(kLaunchMs), 0) << "the menu application did not end when its menu bar closed";
    const std::size_t patchesLeft = patchCount(readFile(m_handOff));

    // "Open TarnRouta": the patchbay reads the live network, as the menu application left it, into its document
    // through "updatetemp.tnc".
    const std::string readBack = m_home + "/Tarn/updatetemp.tnc";
    const fs::file_time_type beforeRouta = modified(readBack);
    std::optional<Process> routa = launchFromStatusMenu(statusItem, 3, kRouta);
    ASSERT_TRUE(routa.has_value()) << "the connection manager did not launch the patchbay";
    const XWindow document = m_x->waitForWindow(
        [&](const XWindow& w) { return w.pid == routa->pid() && w.title != "TarnRouta" && w.width > 400; }, kStartMs);
    ASSERT_NE(document.id, 0u) << "the patchbay's main window never showed";
    EXPECT_TRUE(waitForFileChange(
        m_home + "/Tarn", [&] { return modified(readBack) > beforeRouta && handOffGuids(readBack) == studio; }, kStartMs))
        << "the patchbay's network is not the studio: " << testing::PrintToString(handOffGuids(readBack));
    EXPECT_EQ(patchCount(readFile(readBack)), patchesLeft) << "the patchbay does not show the menu application's network";
    EXPECT_TRUE(m_x->waitUntil([&] { return m_x->painted(document); }, kLaunchMs)) << "the patchbay drew nothing";
    screenshot("4-TarnRouta");
    // The patchbay offers no way out here but its menus, which a person reaches through the Mac's menu bar; its
    // work is done.
    const pid_t routaPid = routa->pid();
    routa->stop(kLaunchMs);

    // All three worked on the daemon's one studio: each joined it as a client.
    const std::string clients = readFile(log("tarn-simd"));
    for (const auto& [name, pid] : {std::pair<std::string, pid_t>{"TarnManager", m_manager->pid()},
                                    {"TarnCoupla", couplaPid}, {"TarnRouta", routaPid}}) {
        EXPECT_NE(clients.find("(" + name + ", process " + std::to_string(pid) + ") joined"), std::string::npos)
            << name << " did not join the daemon's studio:\n" << clients;
    }

    m_manager->stop(kLaunchMs);

    // The menu application on the same studio, with files it must refuse.
    refuseFilesInTheMenuApplication(studio);

    daemon.stop(kLaunchMs);
    EXPECT_EQ(daemon.readLine(kLaunchMs), "tarn-simd: stopped");
}

}  // namespace
