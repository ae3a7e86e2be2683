// A person with the connection manager in a session of their own: the simulator daemon serving the built-in studio
// on the session's socket, as `make studio` starts it, a user who connects automatically, the manager started and
// its status menu worked with the keys (a click on the status item, the item's text typed, Return), and the
// programs it launches found on the session's display. Every wait is on the X server, a file, a process or a line
// of output. The manager keeps its status menu closed, and closes one that is open, while it handles a change: a
// load, or a change on the bus until its state check a few seconds later has run; the menu is asked for once that
// is over, once: a menu the manager does not show, or closes itself, is a failure that says so, never asked for
// again.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "StudioProcesses.h"
#include "StudioSession.h"

namespace studiotest {

inline constexpr const char* kManagerTitle = "Tarn Connection Manager";

class ManagerPerson {
public:
    explicit ManagerPerson(StudioSession& session) : m_session(session) {}

    // The daemon, as `make studio` starts it: the built-in studio on the session's socket, or the studio of the
    // scenario file given. Empty, else why not.
    std::string startDaemon(const std::string& scenario = {});
    // A user who connects automatically and has answered the start-up questions before, new to the menu
    // application: `make studio` gives them the studio's last configuration, as a person's HOME gets it.
    std::string prepareUser();
    // The manager started, with the session's environment and `settings` ("NAME=value") beside it; its status item
    // shows. Empty, else why not.
    std::string startManager(const std::vector<std::string>& settings = {});
    // From now on the manager's loads are followed: what it writes, in order (its preferences, the hand-off file).
    void expectLoad();
    // The load the manager began since expectLoad has ended: as the manager loads, it saves its preferences, then
    // saves the hand-off file once with the network loaded and once more as its load ends (two saves, each a new
    // file put in place, however alike the two are and however soon the second follows). Empty, else why not.
    std::string loaded();
    // The restore of the preset that fits the studio at the manager's start: its progress window shown and gone,
    // the preset kept in the preferences, the load ended with the studio's connections in the hand-off file.
    // What the manager told from the journal's line `since` on (journalLines) is an alert instead: the question and
    // the notice the person answered before are not. Empty, else why not.
    std::string restoredAtStart(std::size_t since = 0);
    // The restore that "Automatic Connection On" begins (after expectLoad): the load ended with the studio's
    // connections in the hand-off file, and no window of the manager left. Empty, else why not.
    std::string restoredAgain();

    // The manager's alert that says `text` (as the alert journal writes it), once it is on screen and has the
    // keyboard; an id of 0 when not.
    XWindow alertSaying(const std::string& text);
    // The alert of a failed load answered No, as a person answers it with the keys: Tab takes the keyboard from Yes,
    // the default, to No beside it, and Space presses it; the manager is then idle and has made its bus container
    // again without loading (restartedWithoutLoading). Empty, else why not.
    std::string answeredNo(const XWindow& alert);
    // From now on the hand-off file's writes are followed: the alert of a failed load is about to be answered.
    void expectRestart();
    // The restart that acknowledging the alert of a failed load with No begins (after expectRestart): the manager
    // gives its bus container up, saving the hand-off file with the network disconnected, and a second later, its
    // container made again, saves it once more; it loads nothing. Until then it lists no devices, and its status
    // menu offers no "Change Sampling Rate...". Empty, else why not.
    std::string restartedWithoutLoading();

    // Whether the manager is idle as far as a person can see: no progress window and no alert of it on screen.
    bool idle();
    // Chooses the status menu's item that begins with `text`: once the manager has handled the changes on the bus
    // since it last did (busChangesHandled) and is idle, one click on the status item, the text typed, Return. Empty
    // once the menu closed on the choice, else what went wrong (a menu the manager closed by itself is told with
    // what the manager was doing).
    std::string chooseInStatusMenu(const std::string& text);
    // Chooses the status menu's item that launches `executable` ("Open TarnC", "Open TarnR"), finds the program the
    // manager launched (one of `executable` started from the manager's start, however many of that name run), and
    // waits for its main window: the menu application's menu bar, the patchbay's document once its splash has gone
    // (every command of the patchbay is disabled while the splash shows). `failure` says why not.
    struct Launch {
        std::optional<Process> program;
        XWindow window;
        std::string failure;
    };
    Launch open(const std::string& item, const std::string& executable);
    // After a program of the studio quit: the daemon has seen it go (its log says so), its connections closed and what
    // it held given back, so that the manager finds the network free when it is taken back. The manager gave the
    // network up to launch the program and holds none meanwhile: the program's going is nothing it handles. Empty,
    // else why not.
    std::string noticedGone(pid_t program);

    Process& manager() { return *m_manager; }
    Process& daemon() { return *m_daemon; }
    const std::set<std::string>& studio() const { return m_studio; }

private:
    // The daemon's count of bus resets.
    std::uint64_t busResets();
    // Waits until the manager has handled the bus resets since it last did: while it holds the network it looks at
    // the bus again a few seconds after a change (its state check), keeping its menu closed until then, and the
    // check ends with the hand-off file written with the network it then has; without the network it only closes
    // its menu at the reset. Empty, else why not.
    std::string busChangesHandled();
    // The names of the files written to ~/Tarn since the hand-off writes counted `writtenBefore`, each after a space;
    // " nothing" for none.
    std::string writtenSince(std::size_t writtenBefore);
    // The reason for a menu the manager closed by itself, with what it was doing.
    std::string closedByItself(const std::string& text, const std::string& when, std::size_t writtenBefore);

    StudioSession& m_session;
    std::optional<Process> m_daemon;
    std::optional<Process> m_manager;
    XWindow m_statusItem;
    // What the session had written when expectLoad was last called.
    std::size_t m_loadMark = 0;
    std::set<std::string> m_studio;
    // Whether the manager holds the network: from the end of a load until it gives the network up to launch a
    // program.
    bool m_holdsNetwork = false;
    // The daemon's count of bus resets the manager has handled, and the hand-off writes since it last had none to
    // handle: its state check's write, once there is one.
    std::uint64_t m_resetsHandled = 0;
    std::optional<FileEvents> m_handOffWrites;
};

// The built-in studio's devices, the computer's among them.
std::set<std::string> builtInStudioGuids();
// The devices of a scenario file, the computers' among them.
std::set<std::string> studioGuids(const std::string& scenario);

}  // namespace studiotest
