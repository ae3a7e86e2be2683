// A person with the connection manager in a session of their own: the simulator daemon serving the built-in studio
// on the session's socket, as `make studio` starts it, a user who connects automatically, the manager started and
// its status menu worked with the keys (a click on the status item, the item's text typed, Return), and the
// programs it launches found on the session's display. Every wait is on the X server, a file, a process or a line
// of output; a menu the manager does not show, or closes itself, is a failure that says so, never asked for again.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "StudioProcesses.h"
#include "StudioSession.h"

namespace studiotest {

inline constexpr const char* kManagerTitle = "Tarn Connection Manager";

class ManagerPerson {
public:
    explicit ManagerPerson(StudioSession& session) : m_session(session) {}

    // The daemon, as `make studio` starts it: the built-in studio on the session's socket. Empty, else why not.
    std::string startDaemon();
    // A user who connects automatically and has answered the start-up questions before, new to the menu
    // application: `make studio` gives them the studio's last configuration, as a person's HOME gets it.
    std::string prepareUser();
    // The manager started; its status item shows. Empty, else why not.
    std::string startManager();
    // From now on the manager's loads are followed: what it writes, in order (its preferences, the hand-off file).
    void expectLoad();
    // The load the manager began since expectLoad has ended: as the manager loads, it saves its preferences, then
    // writes the hand-off file once with the network loaded and once more as its load ends. Empty, else why not.
    std::string loaded();
    // The restore of the preset that fits the studio at the manager's start: its progress window shown and gone,
    // the preset kept in the preferences, the load ended with the studio's connections in the hand-off file.
    // Empty, else why not.
    std::string restoredAtStart();
    // The restore that "Automatic Connection On" begins (after expectLoad): the load ended with the studio's
    // connections in the hand-off file, and no window of the manager left. Empty, else why not.
    std::string restoredAgain();

    // Whether the manager is idle as far as a person can see: no progress window and no alert of it on screen.
    bool idle();
    // Chooses the status menu's item that begins with `text`: once the manager is idle, a click on the status item,
    // the text typed, Return. Empty once the menu closed on the choice, else what went wrong.
    std::string chooseInStatusMenu(const std::string& text);
    // The program the manager launched, once it runs on this session's display (a child of this process).
    std::optional<Process> launched(const std::string& executable, int boundMs);
    // Chooses the status menu's item that launches `executable` ("Open TarnC", "Open TarnR") and waits for the
    // program's main window: the menu application's menu bar, the patchbay's document once its splash has gone
    // (every command of the patchbay is disabled while the splash shows). `failure` says why not.
    struct Launch {
        std::optional<Process> program;
        XWindow window;
        std::string failure;
    };
    Launch open(const std::string& item, const std::string& executable);
    // After a program of the studio quit: the daemon has seen it go (its log says so) and told the manager, which
    // the manager has taken in (it closes its menu when the network is given back). Empty, else why not.
    std::string noticedGone(pid_t program);

    Process& manager() { return *m_manager; }
    Process& daemon() { return *m_daemon; }
    const std::set<std::string>& studio() const { return m_studio; }

private:
    StudioSession& m_session;
    std::optional<Process> m_daemon;
    std::optional<Process> m_manager;
    XWindow m_statusItem;
    std::optional<FileEvents> m_writes;
    std::set<std::string> m_studio;
};

// The stage's programs and the built-in studio's devices, the computer's among them.
extern const std::string kManager;
extern const std::string kRouta;
extern const std::string kCoupla;
std::set<std::string> builtInStudioGuids();

}  // namespace studiotest
