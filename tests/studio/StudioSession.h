// A person's session under a private Xvfb, as every run of the programs with windows starts from: a temporary HOME
// and runtime folder, the X server and a client that plays a person's input on it, the programs' environment in
// that session (its display, its studio's socket), the journal of what the programs told the person
// (TARN_ALERT_JOURNAL), and screenshots and logs of each step kept in the build folder. Two sessions side by side
// are two people (or two runs) at one machine.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "StudioHandOff.h"
#include "StudioProcesses.h"
#include "XServer.h"

namespace studiotest {

// The stage's programs, as a person starts them.
extern const std::string kManager;
extern const std::string kRouta;
extern const std::string kCoupla;

// A folder of its own under /tmp, removed with everything in it when destroyed.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

class StudioSession {
public:
    // Screenshots, logs and the journal go to `artifacts`, emptied when the session opens.
    // A session of the same test open meanwhile (another ctest in the same build folder, or another session of this
    // process) holds the folder: the session keeps its files in the first of "<artifacts>-2", "<artifacts>-3", ...
    // beside it that no session holds then, so that the logs and the journal it reads back are its own.
    explicit StudioSession(std::string artifacts) : m_artifacts(std::move(artifacts)) {}
    ~StudioSession();
    StudioSession(const StudioSession&) = delete;
    StudioSession& operator=(const StudioSession&) = delete;

    // Starts the X server and makes the folders, the artifacts' held for the session's life; throws
    // std::runtime_error when the X server does not start.
    void open();

    std::string log(const std::string& program) const { return m_artifacts + "/" + program + ".log"; }
    const std::string& artifacts() const { return m_artifacts; }
    // The environment of a program a person starts in this session.
    std::vector<std::string> programEnvironment() const;
    // The windows on screen, one a line, for the message of a failed wait.
    std::string windowList();
    // A PNG of the screen and the list of its windows beside it, under the step's name.
    void screenshot(const std::string& name);
    std::optional<XWindow> windowOf(pid_t pid, const std::function<bool(const XWindow&)>& match);

    // What the programs told the person so far, one line each, from the given program's process; from the line
    // of the journal counted by `since` on (journalLines).
    std::vector<std::string> toldBy(pid_t pid, std::size_t since = 0) const;
    bool told(pid_t pid, const std::string& text) const;
    std::size_t journalLines() const;
    // A failure a program reported ("... failed", "cannot ...", "could not ...", an error), for steps in which
    // nothing may fail.
    std::vector<std::string> failuresToldBy(pid_t pid) const;

    // Makes a window the one that has the keyboard, as a person's click on it does; true once it has it.
    bool activate(const XWindow& window);
    // Names a file in a program's file dialog (Qt's, which the programs ask for a file with) as a person does: a
    // click into its file name field, where Qt's form puts it at the dialog's size, all of the field selected
    // (Ctrl+A) over the name it proposes, the name typed, Return. False when the dialog did not take the keyboard.
    bool nameFileIn(const XWindow& dialog, const std::string& name);
    // Whether the daemon's log ("tarn-simd.log") comes to say, within the bound, that the client of the program went
    // away (it quit, or was stopped): its connections are closed and what it held is given back or kept as the
    // daemon's rule says.
    bool daemonSawGo(pid_t program, int boundMs);
    // A mark of what the programs have written so far in the person's HOME, "~/Tarn" and "~/.config/Tarn": the
    // waits below look at what they write after it. Every write counts, whatever it holds and however soon it
    // follows another.
    std::size_t writesSoFar();
    // Whether the file (in one of those folders) has been written since the mark, and the wait until it has.
    bool writtenSince(const std::string& file, std::size_t mark);
    bool waitForWrite(const std::string& file, std::size_t mark, int boundMs);
    // The mark just past the file's first write since the mark: what is written after that write follows it; 0
    // while it has not been written.
    std::size_t pastFirstWrite(const std::string& file, std::size_t mark) { return m_writes->pastFirstWrite(file, mark); }
    // How many times a program saved the file (put a new one in its place) since the mark.
    std::size_t savesSince(const std::string& file, std::size_t mark) { return m_writes->saves(file, mark); }
    // Waits at most boundMs for `done`, looking again whenever a file is written in those folders.
    bool waitForWrites(const std::function<bool()>& done, int boundMs) { return m_writes->waitUntil(done, boundMs); }
    // Waits until the file has been written since the mark and holds a whole configuration (its root element
    // closed: a file written in place is read whole) that `done` accepts.
    bool writtenSays(const std::string& file, std::size_t mark, const std::function<bool(const Configuration&)>& done,
                     int boundMs);
    // The same of the hand-off file.
    bool handOffSays(std::size_t mark, const std::function<bool(const Configuration&)>& done, int boundMs) {
        return writtenSays(m_handOff, mark, done, boundMs);
    }

    XClient& x() { return *m_x; }
    const std::string& display() const { return m_xvfb->display(); }
    const std::string& home() const { return m_home; }
    const std::string& handOff() const { return m_handOff; }
    const std::string& readBack() const { return m_readBack; }
    const std::string& journal() const { return m_journal; }
    const std::string& folder() const { return m_folder.path(); }
    // The socket of the session's studio (the daemon's), as the programs' environment names it.
    std::string studioSocket() const { return m_runtime + "/simd.sock"; }

    // What a reader of a failed run needs in the test's output (CI shows nothing else): where the screenshots and
    // logs are, the windows on screen, the journal, and the last lines of every log.
    std::string failureReport();

protected:
    TempFolder m_folder;
    std::string m_artifacts;
    int m_artifactsHeld = -1;  // the artifacts folder, locked while the session uses it
    std::string m_journal;
    std::string m_home;
    std::string m_runtime;
    std::string m_handOff;   // "$HOME/Tarn/cmsave.tnc", written from every read-back of the network
    std::string m_readBack;  // "$HOME/Tarn/updatetemp.tnc", the network as the enabler read it back for the patchbay
    std::string m_leakSuppressions;
    std::optional<Xvfb> m_xvfb;
    std::optional<XClient> m_x;
    std::optional<FileEvents> m_writes;  // HOME, "~/Tarn" and "~/.config/Tarn", from the session's opening
};

}  // namespace studiotest
