#include "ManagerPerson.h"

#include <chrono>
#include <fstream>
#include <regex>

#include "StudioBounds.h"
#include "StudioHandOff.h"
#include "StudioNetwork.h"
#include "UiForm.h"

namespace fs = std::filesystem;

namespace studiotest {

namespace {

const std::string kStage = TARN_STUDIO_STAGE_DIR;
const std::string kTools = kStage + "/Applications/Tarn Tools";
const std::string kStudioScenario = kStage + "/Library/Application Support/Tarn/Simulator/studio.json";
const std::string kManagerNib = kTools + "/TarnManager.app/Contents/Resources/Dialog.nib";

}  // namespace

std::set<std::string> builtInStudioGuids() { return studioGuids(kStudioScenario); }

std::set<std::string> studioGuids(const std::string& scenario) {
    std::set<std::string> found;
    const std::string text = readFile(scenario);
    const std::regex pattern("\"guid\"\\s*:\\s*\"0[xX]([0-9A-Fa-f]+)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
        found.insert(guidText((*it)[1].str()));
    }
    return found;
}

std::string ManagerPerson::startDaemon(const std::string& scenario) {
    const std::string studio = scenario.empty() ? kStudioScenario : scenario;
    m_studio = studioGuids(studio);
    if (m_studio.size() < 3) return studio + " holds fewer than three devices";
    std::vector<std::string> environment = m_session.programEnvironment();
    if (!scenario.empty()) {
        std::erase_if(environment, [](const std::string& entry) { return entry.rfind("TARN_SIM_SCENARIO=", 0) == 0; });
        environment.push_back("TARN_SIM_SCENARIO=" + scenario);
    }
    m_daemon.emplace(Process::withOutputPipe({TARN_SIMD_PROGRAM}, environment, m_session.log("tarn-simd")));
    const std::string startLine = m_daemon->readLine(kStartMs);
    if (startLine.rfind("tarn-simd: serving ", 0) != 0) return "the daemon did not start: " + startLine;
    if (startLine.find(m_session.studioSocket()) == std::string::npos)
        return "the daemon serves another socket: " + startLine;
    return {};
}

std::string ManagerPerson::prepareUser() {
    std::ofstream(m_session.home() + "/.config/Tarn/TarnManager.ini")
        << "[General]\nAutoStart=YES\nConfirmCheck=YES\nDeterCheck=YES\nSamplingRate=48000\n";
    Process prepare({"/bin/bash", TARN_STUDIO_SCRIPT, "--prepare-home", TARN_STUDIO_BUILD_DIR},
                    m_session.programEnvironment(), m_session.log("studio.sh"));
    if (prepare.waitForExit(kStartMs) != 0) return "tools/studio.sh --prepare-home failed";
    if (!fs::exists(m_session.home() + "/Tarn/mainsave.tnc")) return "the user got no last configuration";
    return {};
}

std::string ManagerPerson::startManager(const std::vector<std::string>& settings) {
    expectLoad();
    // Resets before the manager started are none of its business.
    m_resetsHandled = busResets();
    m_handOffWrites.emplace(std::vector<std::string>{m_session.home() + "/Tarn"});
    std::vector<std::string> environment = m_session.programEnvironment();
    environment.insert(environment.end(), settings.begin(), settings.end());
    m_manager.emplace(std::vector<std::string>{kManager}, environment, m_session.log("TarnManager"));
    m_statusItem = m_session.x().waitForWindow(
        [&](const XWindow& w) { return w.pid == m_manager->pid() && w.title == "TarnManager"; }, kStartMs);
    if (m_statusItem.id == 0) return "the connection manager's status item never showed";
    return {};
}

void ManagerPerson::expectLoad() { m_loadMark = m_session.writesSoFar(); }

std::string ManagerPerson::loaded() {
    const std::string preferences = m_session.home() + "/.config/Tarn/TarnManager.ini";
    // Past the preferences' first write since expectLoad, once there is one.
    std::size_t preferencesWritten = 0;
    const auto ended = [&] {
        preferencesWritten = m_session.pastFirstWrite(preferences, m_loadMark);
        return preferencesWritten != 0 && m_session.savesSince(m_session.handOff(), preferencesWritten) >= 2;
    };
    if (!m_session.waitForWrites(ended, kRestoreMs)) {
        if (preferencesWritten == 0) return "the connection manager's load did not end: it kept no preferences";
        return "the connection manager's load did not end: the hand-off file was saved " +
               std::to_string(m_session.savesSince(m_session.handOff(), preferencesWritten)) +
               " times after the preferences";
    }
    // It holds the network it loaded; what it writes to the hand-off file from now on ends a state check.
    m_holdsNetwork = true;
    m_handOffWrites->written();
    m_handOffWrites->forget();
    return {};
}

std::string ManagerPerson::restoredAtStart(std::size_t since) {
    const UiForm progress(kManagerNib + "/ProgressBarDialog.ui");
    const pid_t pid = m_manager->pid();
    const auto isProgress = [&](const XWindow& w) {
        return w.title == kManagerTitle && w.width == progress.width() && w.height == progress.height();
    };
    // An alert instead (the manager refuses to connect, or cannot) ends the wait with what it says.
    const auto alerted = [&] { return !m_session.toldBy(pid, since).empty(); };
    if (!m_session.x().waitUntil(
            [&] { return m_session.x().wasShown(progress.width(), progress.height()) || alerted(); }, kRestoreMs) ||
        alerted()) {
        std::string said;
        for (const std::string& line : m_session.toldBy(pid, since)) said += "\n  " + line;
        return "the connection manager never showed its progress window; it said:" + said;
    }
    if (!m_session.x().waitUntil([&] { return !m_session.windowOf(pid, isProgress).has_value(); }, kRestoreMs))
        return "the configuration load never ended";
    const std::string preferences = readFile(m_session.home() + "/.config/Tarn/TarnManager.ini");
    if (preferences.find("PresetName=") == std::string::npos || preferences.find("RestoreGUID=") == std::string::npos)
        return "the connection manager kept no restored preset: " + preferences;
    return restoredAgain();
}

std::string ManagerPerson::restoredAgain() {
    if (const std::string why = loaded(); !why.empty()) return why;
    const Configuration network = Configuration::of(m_session.handOff());
    if (network.links.empty() || network.devices != m_studio)
        return "the restored network is not the studio with its connections: " + readFile(m_session.handOff());
    if (!m_session.x().waitUntil([&] { return idle(); }, kRestoreMs))
        return "a window of the connection manager stays:\n" + m_session.windowList();
    return {};
}

XWindow ManagerPerson::alertSaying(const std::string& text) {
    const pid_t manager = m_manager->pid();
    XClient& x = m_session.x();
    if (!x.waitUntil([&] { return m_session.told(manager, text); }, kWindowMs)) return {};
    const XWindow alert =
        x.waitForWindow([&](const XWindow& w) { return w.pid == manager && w.title == kManagerTitle; }, kWindowMs);
    if (alert.id == 0 || !x.shown(alert, kWindowMs) || !m_session.activate(alert)) return {};
    return alert;
}

std::string ManagerPerson::answeredNo(const XWindow& alert) {
    XClient& x = m_session.x();
    expectRestart();
    x.typeKey(kKeyTab);
    if (!x.settled(alert, kWindowMs)) return "the alert does not answer";
    x.typeText(" ");
    if (!x.waitUntil([&] { return idle(); }, kWindowMs)) return "the manager stays busy:\n" + m_session.windowList();
    return restartedWithoutLoading();
}

void ManagerPerson::expectRestart() {
    m_handOffWrites->written();
    m_handOffWrites->forget();
}

std::string ManagerPerson::restartedWithoutLoading() {
    const auto saves = [&] { return m_handOffWrites->saves(m_session.handOff()); };
    if (!m_handOffWrites->waitUntil([&] { return saves() >= 2; }, kRestoreMs)) {
        return "the connection manager did not make its bus container again (the hand-off file saved " +
               std::to_string(saves()) + " times)";
    }
    m_handOffWrites->written();
    m_handOffWrites->forget();
    return {};
}

std::uint64_t ManagerPerson::busResets() { return NetworkSnapshot::of(m_session.studioSocket()).resets; }

std::string ManagerPerson::busChangesHandled() {
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t resets = busResets(); resets != m_resetsHandled; resets = busResets()) {
        // A reset while the manager holds no network only closes its menu, as the reset reaches it.
        if (m_holdsNetwork) {
            const auto elapsed = std::chrono::steady_clock::now() - start;
            const int left = kRestoreMs - static_cast<int>(
                                              std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
            const bool checked =
                m_handOffWrites->waitUntil([&] { return m_handOffWrites->saves(m_session.handOff()) != 0; }, left);
            if (!checked)
                return "the connection manager did not look at the bus again after it was reset (bus resets: " +
                       std::to_string(m_resetsHandled) + " handled, " + std::to_string(resets) +
                       " made): its hand-off file was not saved";
        }
        // A reset made meanwhile has a state check of its own, which the loop waits for in turn.
        m_handOffWrites->forget();
        m_resetsHandled = resets;
    }
    m_handOffWrites->written();
    m_handOffWrites->forget();
    return {};
}

std::string ManagerPerson::writtenSince(std::size_t writtenBefore) {
    const std::vector<FileEvents::Written>& written = m_handOffWrites->written();
    std::string names;
    for (std::size_t i = writtenBefore; i < written.size(); ++i)
        names += " " + fs::path(written[i].path).filename().string() + (written[i].putInPlace ? " (saved)" : "");
    return names.empty() ? " nothing" : names;
}

std::string ManagerPerson::closedByItself(const std::string& text, const std::string& when,
                                          std::size_t writtenBefore) {
    return "the connection manager closed its status menu by itself " + when + ", before \"" + text +
           "\" was chosen; it does so while it loads or handles a change on the bus (bus resets: " +
           std::to_string(m_resetsHandled) + " handled, " + std::to_string(busResets()) +
           " made; written to ~/Tarn since the click:" + writtenSince(writtenBefore) + "):\n" +
           m_session.windowList();
}

bool ManagerPerson::idle() {
    const pid_t pid = m_manager->pid();
    return !m_session.windowOf(pid, [](const XWindow& w) { return w.title == kManagerTitle; }).has_value();
}

std::string ManagerPerson::chooseInStatusMenu(const std::string& text) {
    const pid_t pid = m_manager->pid();
    const auto isMenu = [&](const XWindow& w) { return w.pid == pid && w.popup; };
    // What the steps before began has ended where they waited for it (a load, the program the manager launched, a
    // program's going); a change on the bus ends with the manager's state check. A window of the manager's own (a
    // progress window, an alert) keeps the menu closed as well: a person waits for it to go.
    if (const std::string why = busChangesHandled(); !why.empty()) return why;
    if (!m_session.x().waitUntil([&] { return idle(); }, kRestoreMs))
        return "the connection manager stays busy:\n" + m_session.windowList();
    // The keyboard goes to the status item first, as a desktop's window manager gives it to a window clicked. Qt
    // takes it itself on a click only where it does not believe it has it, which it goes on believing for a moment
    // after another program took it (a program just quit, with its windows, had it): when the moment is over, Qt
    // lets the keyboard go and closes the menu that has opened meanwhile. The ping's answer comes after the status
    // item has taken the keyboard in.
    m_session.x().giveKeyboardTo(m_statusItem);
    if (!m_session.x().waitUntil([&] { return m_session.x().focus() == m_statusItem.id; }, kWindowMs))
        return "the status item did not take the keyboard:\n" + m_session.windowList();
    if (!m_session.x().settled(m_statusItem, kWindowMs)) return "the connection manager does not answer";
    // The click goes where the status item is now: the manager lays it out again as its image or title changes (a
    // load's end shows the studio connected), which moves it along the top of the screen.
    const auto isStatusItem = [&](const XWindow& w) { return w.id == m_statusItem.id; };
    const std::optional<XWindow> statusItem = m_session.windowOf(pid, isStatusItem);
    if (!statusItem) return "the connection manager's status item is not on screen:\n" + m_session.windowList();
    m_statusItem = *statusItem;
    const std::size_t writtenBefore = m_handOffWrites->written().size();
    const int popupsBefore = m_session.x().popupsMapped();
    const int clickX = m_statusItem.x + m_statusItem.width / 2;
    const int clickY = m_statusItem.y + m_statusItem.height / 2;
    m_session.x().click(clickX, clickY);
    const XWindow menu = m_session.x().waitForWindow(isMenu, kWindowMs);
    if (menu.id == 0) {
        // A menu that came and went between two looks was shown, and closed, by the manager.
        if (m_session.x().popupsMapped() > popupsBefore) return closedByItself(text, "as it showed", writtenBefore);
        return "a click on the status item (at " + std::to_string(clickX) + "," + std::to_string(clickY) +
               ") showed no menu within " + std::to_string(kWindowMs) + " ms (written to ~/Tarn since the click:" +
               writtenSince(writtenBefore) + "):\n" + m_session.windowList();
    }
    // A menu the manager closed meanwhile answers no ping: its going is the reason then.
    const bool answered = m_session.x().settled(menu, kWindowMs);
    if (!m_session.windowOf(pid, isMenu)) return closedByItself(text, "while it was open", writtenBefore);
    if (!answered) return "the connection manager does not answer with its menu open";
    // The item is selected by its text; Return only once the menu has taken the text in and is still open, so that
    // a menu the manager closed meanwhile is told apart from a choice.
    m_session.x().typeText(text);
    const bool selected = m_session.x().settled(menu, kWindowMs);
    if (!m_session.windowOf(pid, isMenu)) return closedByItself(text, "as its item was typed", writtenBefore);
    if (!selected) return "the connection manager does not answer with its menu open";
    m_session.x().typeKey(kKeyReturn);
    if (m_session.x().waitUntil([&] { return !m_session.windowOf(pid, isMenu).has_value(); }, kWindowMs)) return {};
    m_session.x().typeKey(kKeyEscape);
    return "the status menu took no choice (\"" + text + "\" is greyed or no item's beginning)";
}

}  // namespace studiotest

namespace studiotest {

ManagerPerson::Launch ManagerPerson::open(const std::string& item, const std::string& executable) {
    Launch launch;
    launch.failure = chooseInStatusMenu(item);
    if (!launch.failure.empty()) return launch;
    // The program is the manager's descendant: a person's other programs of that name, started before or after it,
    // are not it.
    std::vector<pid_t> running;
    m_session.x().waitUntil(
        [&] {
            running = m_manager->launched(executable);
            return !running.empty();
        },
        kWindowMs);
    if (running.size() != 1) {
        launch.failure = "the connection manager launched " + std::to_string(running.size()) + " " + executable;
        for (const pid_t pid : running) launch.failure += (pid == running.front() ? ": process " : ", process ") +
                                                          std::to_string(pid);
        return launch;
    }
    launch.program.emplace(Process::adopt(running.front()));
    const pid_t pid = launch.program->pid();
    const bool routa = executable == kRouta;
    launch.window = m_session.x().waitForWindow(
        [&](const XWindow& w) {
            return w.pid == pid && (routa ? w.title.rfind("untitled", 0) == 0 : w.title == "TarnCoupla");
        },
        kStartMs);
    if (launch.window.id == 0) {
        launch.failure = "the launched program's window never showed:\n" + m_session.windowList();
    } else if (routa && !m_session.x().waitUntil(
                            [&] {
                                return !m_session.windowOf(pid, [&](const XWindow& w) {
                                    return w.id != launch.window.id && !w.popup;
                                });
                            },
                            kStartMs)) {
        launch.failure = "the patchbay's splash stays:\n" + m_session.windowList();
    }
    // The manager launches a program only once its state check has given the network up.
    if (launch.failure.empty()) m_holdsNetwork = false;
    return launch;
}

std::string ManagerPerson::noticedGone(pid_t program) {
    if (!m_session.daemonSawGo(program, kRestoreMs)) return "the daemon did not see process " + std::to_string(program) + " go";
    return {};
}

}  // namespace studiotest
