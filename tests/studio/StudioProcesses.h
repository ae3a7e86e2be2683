// The programs of a studio run started as a person starts them: each with its own environment and a log file,
// the test process their subreaper, so that programs they start detached (the connection manager launching
// the patchbay) stay the test's to find and to stop. Each start carries a mark of its own in its environment
// (kLaunchVariable), which whatever it launches inherits: a program another launched is found by that lineage,
// never by its name, nor as the newest, since a program of the same name may run beside it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace studiotest {

// The variable that marks each start of a program by the test; the programs a started program launches inherit it.
inline constexpr const char* kLaunchVariable = "TARN_STUDIO_LAUNCH";

// The environment of this process with `changes` applied: a value sets the variable, an empty value removes it.
std::vector<std::string> environmentWith(const std::map<std::string, std::string>& changes);

// A program running under the test. Stopped when destroyed: SIGTERM, then SIGKILL after a bound.
class Process {
public:
    // Starts `argv[0]` with standard output and error appended to `logFile`; throws std::runtime_error.
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::string& logFile);
    // The same, with standard output on a pipe that readLine reads (standard error to the log).
    static Process withOutputPipe(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                                  const std::string& logFile);
    // Takes over a process this one did not start (a program another program launched); it is stopped the same way.
    static Process adopt(pid_t pid);
    Process(Process&& other) noexcept;
    Process& operator=(Process&&) = delete;
    Process(const Process&) = delete;
    ~Process();

    pid_t pid() const { return m_pid; }
    // The running programs of `executable` this process launched, by itself or through the programs it launched in
    // turn (a detached launch leaves them children of this test, their subreaper): those started with its mark.
    // Empty for an adopted process, which carries no mark of the test's.
    std::vector<pid_t> launched(const std::string& executable) const;
    // One line of standard output (without its newline), waiting at most boundMs; empty when none came.
    std::string readLine(int boundMs);
    // Whether it still runs (a process that ended is reaped).
    bool running();
    // Waits at most boundMs for it to end by itself; its exit status, or -1 when it did not end.
    int waitForExit(int boundMs);
    // SIGTERM, at most boundMs for it to end, then SIGKILL.
    void stop(int boundMs);

private:
    Process() = default;

    pid_t m_pid = -1;
    int m_pidFd = -1;
    int m_output = -1;
    std::string m_pending;
    int m_status = -1;
    std::string m_launch;  // its mark (kLaunchVariable's value); empty for an adopted process
};

// Makes this process the reaper of its orphaned descendants (prctl PR_SET_CHILD_SUBREAPER).
void becomeSubreaper();

// Waits at most boundMs for `done`, looking again each time a file in `folder` is written, made or moved in.
bool waitForFileChange(const std::string& folder, const std::function<bool()>& done, int boundMs);

std::string readFile(const std::string& path);

// The files written or moved in, in some folders, in the order the kernel saw it (one watch for all, so the order
// holds across folders): what a program wrote, and after what. Each write is one announcement, however little time
// lies between two and whatever they hold, where a file's time stamp may not move between two writes.
class FileEvents {
public:
    // One write: a file closed after writing, or a save that put a new file in place (moved it in). A program
    // saves a file as a new one written beside it, renamed over the old one and then closed under its new name: that
    // close is part of the save, not a write of its own. (The kernel announces two writes in place of one file in a
    // row as one where the first was not taken in before the second: a mark taken between them tells them apart.)
    struct Written {
        std::string path;  // the folder watched and the file's name in it
        bool putInPlace = false;
        bool closed = false;  // of a save: its close under the new name came
    };

    explicit FileEvents(const std::vector<std::string>& folders);
    ~FileEvents();
    FileEvents(const FileEvents&) = delete;
    FileEvents& operator=(const FileEvents&) = delete;

    // What was written since the watch began (or was last forgotten), oldest first; takes what the kernel announced
    // so far.
    const std::vector<Written>& written();
    void forget() { m_written.clear(); }
    // Whether the file was written, and how many times it was saved (put in place), from the written() entry `since`
    // on.
    bool wrote(const std::string& path, std::size_t since = 0);
    std::size_t saves(const std::string& path, std::size_t since = 0);
    // The entry just past the file's first write from `since` on, which what was written after that write follows;
    // 0 while it has not been written.
    std::size_t pastFirstWrite(const std::string& path, std::size_t since);
    // Waits at most boundMs for `done`, looking again whenever a file is written.
    bool waitUntil(const std::function<bool()>& done, int boundMs);

private:
    int m_watch = -1;
    std::map<int, std::string> m_folders;  // by watch descriptor
    std::vector<Written> m_written;
};

}  // namespace studiotest
