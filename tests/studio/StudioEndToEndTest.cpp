// The whole suite on one studio, as a person meets it: the simulator daemon serving the built-in studio, the
// connection manager started on it with real windows on a private Xvfb, restoring the configuration that fits the
// studio; the menu application launched from it, keeping the studio connected, connecting a device and changing
// its name in the device's property dialog, and quitting; the manager taking the network back and the patchbay
// reading it; a change to 96 kHz that leaves the VTR08 out and says so; a second manager that cannot work and says
// why. A person's clicks and keys reach the programs through the X server's XTEST extension, and menu items are
// picked by typing their text. The network each program leaves in its hand-off files in "$HOME/Tarn", and what
// each told the person (the journal TARN_ALERT_JOURNAL names), are checked after every step; a screenshot of each
// step is kept in the build folder (TARN_STUDIO_ARTIFACTS).
//
// Every wait is on a condition (a window on screen or gone, a file written, a process ended, a line of output)
// with a bound; nothing sleeps.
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

#include "StudioFixture.h"
#include "StudioHandOff.h"
#include "StudioProcesses.h"
#include "XServer.h"

namespace fs = std::filesystem;
using namespace studiotest;

namespace {

// Bounds of the waits: generous for a loaded machine, far above what a run takes.
constexpr int kStartMs = 20000;
constexpr int kRestoreMs = 40000;
constexpr int kLaunchMs = 10000;
// An idle connection manager shows its menu at once; a busy one closes it at once (it closes its menu whenever
// the bus changes or a load runs), so a menu that does not show within this is asked for again.
constexpr int kMenuShowMs = 3000;
constexpr int kMenuTries = 20;

// X11 keysyms.
constexpr std::uint32_t kKeyRight = 0xff53;
constexpr std::uint32_t kKeyReturn = 0xff0d;
constexpr std::uint32_t kKeyEscape = 0xff1b;
constexpr std::uint32_t kKeyEnd = 0xff57;
constexpr std::uint32_t kKeyBackSpace = 0xff08;
// Longer than any file name the run types.
constexpr int kLongestProposedName = 16;
constexpr std::uint32_t kKeyAlt = 0xffe9;
constexpr std::uint32_t kKeyControl = 0xffe3;

const std::string kStage = TARN_STUDIO_STAGE_DIR;
const std::string kTools = kStage + "/Applications/Tarn Tools";
const std::string kManager = kTools + "/TarnManager.app/Contents/MacOS/TarnManager";
const std::string kRouta = kTools + "/TarnRouta.app/Contents/MacOS/TarnRouta";
const std::string kCoupla = kTools + "/TarnCoupla.app/Contents/MacOS/TarnCoupla";
const std::string kStudioScenario = kStage + "/Library/Application Support/Tarn/Simulator/studio.json";

// The connection manager's windows: its status item, the progress window of a configuration load
// ("ProgressBarDialog", a fixed 380 x 90) and the sample-rate window ("FSDialog", 340 x 162, its rate popup at
// (140, 20) and OK at (230, 112), each 90 wide and about 30 high); its alert panels share the progress window's
// title.
constexpr const char* kManagerTitle = "Tarn Connection Manager";
constexpr int kProgressWidth = 380;
constexpr int kProgressHeight = 90;
constexpr int kRatePopupX = 230;
constexpr int kRatePopupY = 34;
constexpr int kRateOkX = 275;
constexpr int kRateOkY = 127;
// The QD4's property dialog: its name field at (54, 12), 340 x 22.
constexpr int kNameFieldX = 224;
constexpr int kNameFieldY = 23;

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

class StudioEndToEnd : public StudioFixture {
protected:
    StudioEndToEnd() : StudioFixture(TARN_STUDIO_ARTIFACTS) {}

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

    // Chooses the item of the connection manager's status menu that begins with `text`, as a person does: a click
    // on the status item, the text typed (the menu selects the item it begins), Return. The menu shows only while
    // the manager is idle (it closes the menu itself while it loads, while the bus changes and while an alert
    // waits), so a menu that does not show is asked for again, a bounded number of times. True once the menu
    // closed on the choice.
    bool chooseInStatusMenu(const std::string& text) {
        const auto isMenu = [&](const XWindow& w) { return w.pid == m_manager->pid() && w.popup; };
        for (int attempt = 0; attempt < kMenuTries; ++attempt) {
            m_x->click(m_statusItem.x + m_statusItem.width / 2, m_statusItem.y + m_statusItem.height / 2);
            if (m_x->waitForWindow(isMenu, kMenuShowMs).id == 0) continue;
            m_x->typeText(text);
            m_x->typeKey(kKeyReturn);
            if (m_x->waitUntil([&] { return !windowOf(m_manager->pid(), isMenu).has_value(); }, kLaunchMs)) return true;
            m_x->typeKey(kKeyEscape);
        }
        return false;
    }

    // Chooses an item of a device's submenu in the menu application's Devices menu, as a person does on Linux:
    // Alt+D opens "&Devices" (its menu bar window made active first), the device's name typed selects it, Right
    // opens its submenu, the item's name typed selects it, Return chooses it. True once the menus closed.
    bool chooseDeviceItem(const Process& coupla, const XWindow& menuBar, const std::string& device,
                          const std::string& item) {
        const auto isPopup = [&](const XWindow& w) { return w.pid == coupla.pid() && w.popup; };
        if (!activate(menuBar)) return false;
        m_x->pressKeys({kKeyAlt, 'd'});
        const XWindow devices = m_x->waitForWindow(isPopup, kLaunchMs);
        if (devices.id == 0) return false;
        m_x->typeText(device);
        m_x->typeKey(kKeyRight);
        if (m_x->waitForWindow([&](const XWindow& w) { return isPopup(w) && w.x > devices.x; }, kLaunchMs).id == 0) {
            return false;
        }
        m_x->typeText(item);
        m_x->typeKey(kKeyReturn);
        return m_x->waitUntil([&] { return !windowOf(coupla.pid(), isPopup).has_value(); }, kLaunchMs);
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
            m_home + "/Tarn", [&] { return modified(m_handOff) > before && Configuration::of(m_handOff).devices == studio; },
            kRestoreMs))
            << "the menu application's network is not the studio";
        const std::string handOff = readFile(m_handOff);

        // The menu application's own last configuration naming a device that is not on the bus. (The hand-off file
        // will not do: it shows the idle devices at their own rates, and mixed rates are refused before the
        // devices are looked for.)
        const std::string lastConfiguration = m_home + "/Tarn/mainsave.tnc";
        const std::string moved = Configuration::of(lastConfiguration).deviceOfModel("QD4");
        ASSERT_FALSE(moved.empty()) << "the last configuration holds no QD4";
        std::string movedText = readFile(lastConfiguration);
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
            // File > "Load configuration..." by its key, Ctrl+L; the file's name typed into the dialog, which opens in
            // HOME/Tarn.
            ASSERT_TRUE(activate(menuBar)) << "the menu application's menu bar did not take the keyboard";
            m_x->pressKeys({kKeyControl, 'l'});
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

    std::optional<Process> m_manager;
    XWindow m_statusItem;
};

TEST_F(StudioEndToEnd, APersonsPathThroughTheSuiteOnOneStudio) {
    const std::set<std::string> studio = studioGuids();
    ASSERT_GE(studio.size(), 3u) << kStudioScenario;

    // The daemon, as `make studio` starts it: the built-in studio on a socket in a private folder.
    Process daemon = Process::withOutputPipe({TARN_SIMD_PROGRAM}, programEnvironment(), log("tarn-simd"));
    const std::string startLine = daemon.readLine(kStartMs);
    ASSERT_EQ(startLine.rfind("tarn-simd: serving ", 0), 0u) << "start line: " << startLine;
    EXPECT_NE(startLine.find(m_runtime + "/simd.sock"), std::string::npos) << startLine;

    // A user who connects automatically and has answered the start-up questions before, new to the menu
    // application: `make studio` gives them the studio's last configuration, as a person's HOME gets it.
    std::ofstream(m_home + "/.config/Tarn/TarnManager.ini") << "[General]\nAutoStart=YES\nConfirmCheck=YES\n"
                                                              "DeterCheck=YES\nSamplingRate=48000\n";
    Process prepare({"/bin/bash", TARN_STUDIO_SCRIPT, "--prepare-home", TARN_STUDIO_BUILD_DIR}, programEnvironment(),
                    log("studio.sh"));
    ASSERT_EQ(prepare.waitForExit(kStartMs), 0) << readFile(log("studio.sh"));
    ASSERT_TRUE(fs::exists(m_home + "/Tarn/mainsave.tnc")) << readFile(log("studio.sh"));

    // 1. The manager restores the preset that fits the studio behind its progress window, and keeps the preset
    // and the device it was restored from in the preferences.
    m_manager.emplace(std::vector<std::string>{kManager}, programEnvironment(), log("TarnManager"));
    m_statusItem = m_x->waitForWindow(
        [&](const XWindow& w) { return w.pid == m_manager->pid() && w.title == "TarnManager"; }, kStartMs);
    ASSERT_NE(m_statusItem.id, 0u) << "the connection manager's status item never showed";
    const auto isProgress = [&](const XWindow& w) {
        return w.title == kManagerTitle && w.width == kProgressWidth && w.height == kProgressHeight;
    };
    ASSERT_TRUE(m_x->waitUntil([&] { return m_x->wasShown(kProgressWidth, kProgressHeight); }, kRestoreMs))
        << "the connection manager never showed its progress window";
    ASSERT_TRUE(m_x->waitUntil([&] { return !windowOf(m_manager->pid(), isProgress).has_value(); }, kRestoreMs))
        << "the configuration load never ended";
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
    ASSERT_TRUE(handOffSays(fs::file_time_type::min(), [](const Configuration& c) { return !c.links.empty(); },
                            kRestoreMs))
        << "the restored configuration holds no connection";
    const Configuration restored = Configuration::of(m_handOff);
    EXPECT_EQ(restored.devices, studio) << "the connection manager's network is not the studio";
    screenshot("1-TarnManager-restored");
    EXPECT_TRUE(toldBy(m_manager->pid()).empty()) << "the connection manager showed an alert after the restore: "
                                                  << readFile(m_journal);

    // 2. "Open TarnCoupla": the manager gives the network up and launches the menu application, which starts from
    // a clean network and restores its last configuration: the studio is connected as the manager left it.
    const fs::file_time_type beforeCoupla = modified(m_handOff);
    ASSERT_TRUE(chooseInStatusMenu("Open TarnC")) << "the status menu took no choice";
    std::optional<Process> coupla = launched(kCoupla, kLaunchMs);
    ASSERT_TRUE(coupla.has_value()) << "the connection manager did not launch the menu application";
    const XWindow menuBar = m_x->waitForWindow(
        [&](const XWindow& w) { return w.pid == coupla->pid() && w.title == "TarnCoupla"; }, kStartMs);
    ASSERT_NE(menuBar.id, 0u) << "the menu application's menu bar never showed";
    EXPECT_TRUE(
        handOffSays(beforeCoupla, [&](const Configuration& c) { return c.links == restored.links; }, kRestoreMs))
        << "the menu application did not keep the studio connected: " << Configuration::of(m_handOff).links.size()
        << " connections instead of " << restored.links.size();
    EXPECT_EQ(Configuration::of(m_handOff).devices, studio);
    screenshot("2-TarnCoupla-restored");

    // 3. A device connected to the computer, as the menu application connects one: the network taken apart
    // ("Disconnect all", Ctrl+D), then the QD4 connected to the computer through its submenu ("Connect to Mac");
    // then its property dialog gives it a name.
    const std::string qd4 = restored.deviceOfModel("QD4");
    const std::string computer = restored.deviceOfModel("Streaming Driver");
    ASSERT_FALSE(qd4.empty());
    fs::file_time_type before = modified(m_handOff);
    ASSERT_TRUE(activate(menuBar)) << "the menu application's menu bar did not take the keyboard";
    m_x->pressKeys({kKeyControl, 'd'});
    EXPECT_TRUE(handOffSays(before, [](const Configuration& c) { return c.links.empty(); }, kStartMs))
        << "Disconnect all left connections";
    before = modified(m_handOff);
    ASSERT_TRUE(chooseDeviceItem(*coupla, menuBar, "qd4", "connect")) << "the QD4's menu took no choice";
    EXPECT_TRUE(handOffSays(
        before,
        [&](const Configuration& c) {
            return c.deviceLinks.count({qd4, computer}) != 0 && c.deviceLinks.count({computer, qd4}) != 0;
        },
        kStartMs))
        << "the QD4 was not connected to the computer";
    ASSERT_TRUE(chooseDeviceItem(*coupla, menuBar, "qd4", "properties")) << "the QD4's menu took no choice";
    const XWindow dialog = m_x->waitForWindow(
        [&](const XWindow& w) { return w.pid == coupla->pid() && w.title == "QD4 Properties"; }, kLaunchMs);
    ASSERT_NE(dialog.id, 0u) << "the QD4's property dialog never showed";
    screenshot("3-TarnCoupla-QD4-properties");
    m_x->click(dialog.x + kNameFieldX, dialog.y + kNameFieldY);
    ASSERT_TRUE(m_x->waitUntil([&] { return m_x->focus() == dialog.id; }, kLaunchMs))
        << "the property dialog did not take the keyboard";
    m_x->pressKeys({kKeyControl, 'a'});
    m_x->typeText("booth");
    m_x->typeKey(kKeyReturn);  // Close, the dialog's default button, which writes the name
    const auto isDialog = [&](const XWindow& w) { return w.id == dialog.id; };
    EXPECT_TRUE(m_x->waitUntil([&] { return !windowOf(coupla->pid(), isDialog).has_value(); }, kLaunchMs))
        << "the property dialog did not close";
    EXPECT_TRUE(failuresToldBy(coupla->pid()).empty()) << readFile(m_journal);

    // 4. Quit (Ctrl+Q): the menu application keeps its connections as the last configuration, named device and
    // all, takes them down and empties its hand-off file.
    const pid_t couplaPid = coupla->pid();
    ASSERT_TRUE(activate(menuBar)) << "the menu application's menu bar did not take the keyboard";
    m_x->pressKeys({kKeyControl, 'q'});
    EXPECT_EQ(coupla->waitForExit(kLaunchMs), 0) << "the menu application did not quit";
    const Configuration kept = Configuration::of(m_home + "/Tarn/mainsave.tnc");
    EXPECT_EQ(kept.nicknames.count(qd4) != 0 ? kept.nicknames.at(qd4) : "", "booth");
    EXPECT_NE(kept.deviceLinks.count({qd4, computer}), 0u) << "the menu application kept another configuration";
    EXPECT_TRUE(Configuration::of(m_handOff).links.empty()) << "the hand-off file still shows a network";

    // 5. The person takes the network back as the README says: "Automatic Connection On" in the status menu. The
    // manager restores the studio's preset again.
    before = modified(m_handOff);
    ASSERT_TRUE(chooseInStatusMenu("Automatic Connection On")) << "the status menu took no choice";
    EXPECT_TRUE(handOffSays(before, [&](const Configuration& c) { return c.links == restored.links; }, kRestoreMs))
        << "the connection manager did not restore the studio";
    screenshot("4-TarnManager-taken-back");

    // 6. "Open TarnRouta": the patchbay reads the live network into its document through "updatetemp.tnc"; every
    // device runs at the rate the studio was left at. Ctrl+Q quits it.
    const std::string readBack = m_home + "/Tarn/updatetemp.tnc";
    const fs::file_time_type beforeRouta = modified(readBack);
    ASSERT_TRUE(chooseInStatusMenu("Open TarnR")) << "the status menu took no choice";
    std::optional<Process> routa = launched(kRouta, kLaunchMs);
    ASSERT_TRUE(routa.has_value()) << "the connection manager did not launch the patchbay";
    const XWindow document = m_x->waitForWindow(
        [&](const XWindow& w) { return w.pid == routa->pid() && w.title != "TarnRouta" && w.width > 400; }, kStartMs);
    ASSERT_NE(document.id, 0u) << "the patchbay's main window never showed";
    EXPECT_TRUE(waitForFileChange(
        m_home + "/Tarn",
        [&] { return modified(readBack) > beforeRouta && Configuration::of(readBack).devices == studio; }, kStartMs))
        << "the patchbay's network is not the studio";
    const Configuration read = Configuration::of(readBack);
    for (const auto& [guid, rate] : read.rates) {
        if (guid != computer) {
            EXPECT_EQ(rate, "48000") << read.models.at(guid);
        }
    }
    EXPECT_TRUE(m_x->waitUntil([&] { return m_x->painted(document); }, kLaunchMs)) << "the patchbay drew nothing";
    screenshot("5-TarnRouta");
    const pid_t routaPid = routa->pid();
    // While the patchbay's splash (422 x 284) shows, every command is disabled: Ctrl+Q then does nothing.
    ASSERT_TRUE(m_x->waitUntil(
        [&] {
            return !windowOf(routaPid, [](const XWindow& w) { return w.width == 422 && w.height == 284; });
        },
        kLaunchMs))
        << "the patchbay's splash stays:\n" << windowList();
    ASSERT_TRUE(activate(document)) << "the patchbay's window did not take the keyboard";
    m_x->pressKeys({kKeyControl, 'q'});
    const int routaExit = routa->waitForExit(kLaunchMs);
    if (routaExit != 0) screenshot("5-TarnRouta-not-quit");
    EXPECT_EQ(routaExit, 0) << "the patchbay did not quit:\n" << windowList();

    // 7. The network taken back once more, a change to 96 kHz: the sample-rate window names the device the rate
    // leaves out, the change's report tells it, and the hand-off file shows the studio without it.
    before = modified(m_handOff);
    ASSERT_TRUE(chooseInStatusMenu("Automatic Connection On")) << "the status menu took no choice";
    ASSERT_TRUE(handOffSays(before, [&](const Configuration& c) { return c.links == restored.links; }, kRestoreMs))
        << "the connection manager did not restore the studio";
    ASSERT_TRUE(chooseInStatusMenu("Change")) << "the status menu took no choice";
    const XWindow rate = m_x->waitForWindow(
        [&](const XWindow& w) { return w.pid == m_manager->pid() && w.title == "Sampling Rate"; }, kLaunchMs);
    ASSERT_NE(rate.id, 0u) << "the sample-rate window never showed";
    m_x->click(rate.x + kRatePopupX, rate.y + kRatePopupY);
    ASSERT_NE(m_x->waitForWindow([&](const XWindow& w) { return w.pid == m_manager->pid() && w.popup; }, kLaunchMs).id,
              0u)
        << "the rate popup did not open";
    m_x->typeText("96");
    m_x->typeKey(kKeyReturn);
    screenshot("6-TarnManager-96kHz-chosen");
    before = modified(m_handOff);
    m_x->click(rate.x + kRateOkX, rate.y + kRateOkY);
    const std::string vtr08 = restored.deviceOfModel("VTR08");
    EXPECT_TRUE(handOffSays(
        before,
        [&](const Configuration& c) {
            if (c.links.empty() || c.rates.count(vtr08) == 0 || c.rates.at(vtr08) != "48000") return false;
            for (const auto& [from, to] : c.deviceLinks) {
                if (from == vtr08 || to == vtr08) return false;
            }
            return true;
        },
        kRestoreMs))
        << "the studio at 96 kHz does not leave the VTR08 out";
    const std::string leftOut = "Sampling Rate: At 96 kHz the VTR08 is left out: it runs at 44.1 and 48 kHz only.";
    EXPECT_TRUE(m_x->waitUntil([&] { return told(m_manager->pid(), leftOut); }, kRestoreMs)) << readFile(m_journal);
    const Configuration at96 = Configuration::of(m_handOff);
    EXPECT_EQ(at96.links.size() + 2, restored.links.size()) << "the VTR08's two connections are not the only ones gone";
    screenshot("7-TarnManager-96kHz");

    // 8. A second connection manager on the same studio cannot work while the first holds the network: its alert
    // says why, and acknowledging it (Return: OK is its default button) ends it with a failure status.
    Process second({kManager}, programEnvironment(), log("TarnManager-second"));
    const std::string cannot = std::string(kManagerTitle) +
                               ": Tarn Connection Manager cannot work with the FireWire network and will quit. / "
                               "Another program holds the FireWire network: the computer's audio and MIDI streams are "
                               "open in it. Quit that program first.";
    EXPECT_TRUE(m_x->waitUntil([&] { return told(second.pid(), cannot); }, kRestoreMs)) << readFile(m_journal);
    const XWindow alert = m_x->waitForWindow(
        [&](const XWindow& w) { return w.pid == second.pid() && w.title == kManagerTitle; }, kLaunchMs);
    ASSERT_NE(alert.id, 0u) << "the second manager's alert never showed";
    screenshot("8-TarnManager-second");
    ASSERT_TRUE(activate(alert)) << "the second manager's alert did not take the keyboard";
    m_x->typeKey(kKeyReturn);
    EXPECT_EQ(second.waitForExit(kLaunchMs), 1) << "the second manager did not end with a failure status";
    EXPECT_EQ(Configuration::of(m_handOff).links, at96.links) << "the second manager changed the network";

    // All worked on the daemon's one studio: each joined it as a client.
    const std::string clients = readFile(log("tarn-simd"));
    for (const auto& [name, pid] : {std::pair<std::string, pid_t>{"TarnManager", m_manager->pid()},
                                    {"TarnCoupla", couplaPid}, {"TarnRouta", routaPid}}) {
        EXPECT_NE(clients.find("(" + name + ", process " + std::to_string(pid) + ") joined"), std::string::npos)
            << name << " did not join the daemon's studio:\n" << clients;
    }
    EXPECT_TRUE(failuresToldBy(m_manager->pid()).empty()) << readFile(m_journal);

    // "Quit Tarn Connection Manager": it ends without a failure.
    ASSERT_TRUE(chooseInStatusMenu("Quit")) << "the status menu took no choice";
    EXPECT_EQ(m_manager->waitForExit(kLaunchMs), 0) << "the connection manager did not quit";

    // The menu application on the same studio, with files it must refuse.
    refuseFilesInTheMenuApplication(studio);

    daemon.stop(kLaunchMs);
    EXPECT_EQ(daemon.readLine(kLaunchMs), "tarn-simd: stopped");
}

}  // namespace
