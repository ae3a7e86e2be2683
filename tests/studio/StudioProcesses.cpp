/*
 * Starts, watches and ends the programs of a run, and follows the files they write. Both ways of
 * starting a program put a unique mark into its environment, by which launched() later recognises
 * its descendants in /proc. Ends are noticed through a pid file descriptor that waitForExit()
 * polls; running(), stop() and the destructor build on that. File changes come from inotify,
 * backed by a regular second look. becomeSubreaper() must run before a launcher ends, because
 * launched() accepts only direct children of this process.
 */
#include "StudioProcesses.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace fs = std::filesystem;

namespace studiotest {

namespace {

// What a wait on something that announces nothing (a folder not made yet) waits at most to look again.
constexpr int kRecheckMs = 100;
// The exit status of a process that ended as another's child, whose status this process never learns.
constexpr int kUnknownStatus = 255;

long elapsedMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

// The descriptor becomes readable when the process ends, which lets waitForExit() wait with a
// bound. It is -1 when the kernel gives none, and waitForExit() handles that case separately.
int openPidFd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// A mark no other start of this test carries: the test's process and a count.
std::string newLaunchMark() {
    static int count = 0;
    return std::to_string(getpid()) + "." + std::to_string(++count);
}

// Starts the program with `launch` as its mark (kLaunchVariable), in place of any the environment holds.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::string& logFile, int outputPipe, const std::string& launch) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order they are added, so stderr must be open on the log before
    // stdout is copied from it below. O_APPEND lets several programs share one log without
    // overwriting each other.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (outputPipe >= 0) {
        // The copy made by dup2 loses the close-on-exec flag, so the program keeps its stdout
        // while the pipe's original descriptors close at exec.
        posix_spawn_file_actions_adddup2(&actions, outputPipe, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    }
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<std::string> args = argv;
    std::vector<char*> argPointers;
    for (std::string& arg : args) argPointers.push_back(arg.data());
    argPointers.push_back(nullptr);
    std::vector<std::string> env;
    const std::string marked = std::string(kLaunchVariable) + "=";
    for (const std::string& line : environment)
        if (line.rfind(marked, 0) != 0) env.push_back(line);
    env.push_back(marked + launch);
    std::vector<char*> envPointers;
    // The pointers are taken only once env is complete, since a later push_back could move the
    // strings they point into.
    for (std::string& line : env) envPointers.push_back(line.data());
    envPointers.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so argv[0] has to be a path to the program.
    const int spawned = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error(argv[0] + " cannot be started");
    return pid;
}

}  // namespace

std::vector<std::string> environmentWith(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string line = *entry;
        const std::string name = line.substr(0, line.find('='));
        // A changed variable is left out here and added once below; one with an empty value is not
        // added again, which is how a caller removes a variable.
        if (changes.find(name) == changes.end()) environment.push_back(line);
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty()) environment.push_back(name + "=" + value);
    }
    return environment;
}

Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::string& logFile) {
    m_launch = newLaunchMark();
    m_pid = spawn(argv, environment, logFile, -1, m_launch);
    m_pidFd = openPidFd(m_pid);
}

Process Process::withOutputPipe(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                                const std::string& logFile) {
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    Process process;
    try {
        process.m_launch = newLaunchMark();
        process.m_pid = spawn(argv, environment, logFile, output[1], process.m_launch);
    } catch (...) {
        close(output[0]);
        close(output[1]);
        throw;
    }
    // This process must give up its writing end, or readLine() would never see the end of the
    // output after the program has closed its own.
    close(output[1]);
    process.m_output = output[0];
    process.m_pidFd = openPidFd(process.m_pid);
    return process;
}

// An adopted process has no launch mark, so launched() finds nothing for it. The destructor stops
// it like a started one.
Process Process::adopt(pid_t pid) {
    Process process;
    process.m_pid = pid;
    process.m_pidFd = openPidFd(pid);
    return process;
}

Process::Process(Process&& other) noexcept
    : m_pid(other.m_pid), m_pidFd(other.m_pidFd), m_output(other.m_output), m_pending(std::move(other.m_pending)),
      m_status(other.m_status), m_launch(std::move(other.m_launch)) {
    // The moved-from object must hold no pid or descriptors, or its destructor would stop the
    // process and close what the new owner uses.
    other.m_pid = -1;
    other.m_pidFd = -1;
    other.m_output = -1;
}

Process::~Process() {
    // May take up to four seconds: stop() applies the bound once after SIGTERM and again after
    // SIGKILL.
    if (m_pid > 0) stop(2000);
    if (m_pidFd >= 0) close(m_pidFd);
    if (m_output >= 0) close(m_output);
}

std::string Process::readLine(int boundMs) {
    const auto start = std::chrono::steady_clock::now();
    // Reads only while no full line is pending. If "ready\nport" arrives at once, this call
    // returns "ready" and "port" stays for the next. On a timeout or the end of output the result
    // is empty, and an unfinished line remains pending.
    while (m_output >= 0 && m_pending.find('\n') == std::string::npos) {
        const long left = boundMs - elapsedMs(start);
        pollfd wait{m_output, POLLIN, 0};
        if (left <= 0 || poll(&wait, 1, static_cast<int>(left)) <= 0) break;
        char buffer[256];
        const ssize_t n = read(m_output, buffer, sizeof buffer);
        if (n <= 0) break;
        m_pending.append(buffer, static_cast<std::size_t>(n));
    }
    const std::size_t end = m_pending.find('\n');
    if (end == std::string::npos) return {};
    std::string line = m_pending.substr(0, end);
    m_pending.erase(0, end + 1);
    return line;
}

// Looking also reaps: if the process has ended, waitForExit(0) collects its status and clears
// m_pid.
bool Process::running() { return m_pid > 0 && waitForExit(0) == -1; }

int Process::waitForExit(int boundMs) {
    // Once the end has been seen, later calls return the remembered status. While the process
    // still runs the result is -1.
    if (m_pid <= 0) return m_status;
    if (m_pidFd >= 0) {
        pollfd wait{m_pidFd, POLLIN, 0};
        if (poll(&wait, 1, boundMs) <= 0) return -1;
    }
    int status = 0;
    // An adopted process that is not this process's child cannot be reaped here; it ended all the same.
    const pid_t reaped = waitpid(m_pid, &status, m_pidFd >= 0 ? 0 : WNOHANG);
    if (reaped == 0) return -1;
    if (reaped != m_pid) {
        m_status = kUnknownStatus;
    } else {
        // Death by a signal is given as a shell gives it: SIGTERM, 15, becomes 143.
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }
    // The kernel may reuse the number after reaping; clearing it keeps stop() from signalling a
    // stranger.
    m_pid = -1;
    return m_status;
}

void Process::stop(int boundMs) {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    // SIGKILL follows only when the process outlasted the bound, so a program gets the chance to
    // end in its own way first.
    if (waitForExit(boundMs) != -1) return;
    kill(m_pid, SIGKILL);
    waitForExit(boundMs);
}

// Descendants whose parent ends are then handed to this process instead of init, so launched() can
// find them by parent and waitpid can reap them.
void becomeSubreaper() { prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0); }

namespace {

// A variable of the environment a process was started with; empty when it has none.
std::string startedWith(const fs::path& process, const std::string& name) {
    std::istringstream environment(readFile(process / "environ"));
    // Entries in /proc/<pid>/environ are separated by NUL bytes, not newlines.
    for (std::string entry; std::getline(environment, entry, '\0');) {
        if (entry.rfind(name + "=", 0) == 0) return entry.substr(name.size() + 1);
    }
    return {};
}

}  // namespace

std::vector<pid_t> Process::launched(const std::string& executable) const {
    std::vector<pid_t> found;
    if (m_launch.empty()) return found;
    const std::string self = std::to_string(getpid());
    std::error_code ec;
    // Both this path and the running program's are resolved, so a symbolic link in either does not
    // spoil the comparison.
    const fs::path program = fs::weakly_canonical(executable, ec);
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos || pid == std::to_string(m_pid)) continue;
        // /proc/<pid>/stat: "pid (comm) state ppid ..."; the name may hold spaces and parentheses, so read after the last ')'.
        const std::string stat = readFile(entry.path() / "stat");
        const std::size_t nameEnd = stat.rfind(')');
        if (nameEnd == std::string::npos) continue;
        std::istringstream fields(stat.substr(nameEnd + 1));
        std::string state;
        std::string parent;
        fields >> state >> parent;
        // The mark tells this launch's descendants from those of another start of the same
        // program; zombies are passed over as already ended.
        if (parent != self || state == "Z" || startedWith(entry.path(), kLaunchVariable) != m_launch) continue;
        std::error_code linkError;
        const fs::path exe = fs::read_symlink(entry.path() / "exe", linkError);
        // A process can end during the scan; its link then cannot be read and it is skipped.
        if (linkError) continue;
        const fs::path running = fs::weakly_canonical(exe, linkError);
        if (!linkError && !program.empty() && running == program) found.push_back(static_cast<pid_t>(std::stol(pid)));
    }
    return found;
}

bool waitForFileChange(const std::string& folder, const std::function<bool()>& done, int boundMs) {
    const int watcher = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    const auto start = std::chrono::steady_clock::now();
    bool watching = false;
    while (!done()) {
        const long left = boundMs - elapsedMs(start);
        if (left <= 0) {
            if (watcher >= 0) close(watcher);
            return false;
        }
        if (watcher >= 0 && !watching) {
            // Tried again on each round until it succeeds, because the folder may not exist yet.
            watching = inotify_add_watch(watcher, folder.c_str(), IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO) >= 0;
        }
        pollfd wait{watcher, POLLIN, 0};
        // The wait is capped at kRecheckMs, so a change made before the watch was in place is
        // still noticed by the next done(). Without a watcher poll gets no descriptors and simply
        // sleeps.
        poll(&wait, watcher >= 0 ? 1 : 0, static_cast<int>(std::min<long>(left, kRecheckMs)));
        char events[4096];
        // Empties the queue, or the next poll would return at once for events already seen. What
        // they say is not needed, since done() decides.
        while (watcher >= 0 && read(watcher, events, sizeof events) > 0) {
        }
    }
    if (watcher >= 0) close(watcher);
    return true;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

FileEvents::FileEvents(const std::vector<std::string>& folders) {
    m_watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    for (const std::string& folder : folders) {
        std::error_code ec;
        // inotify can only watch a folder that exists, so it is made before the programs would
        // make it.
        fs::create_directories(folder, ec);
        if (m_watch < 0) continue;
        const int watched = inotify_add_watch(m_watch, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
        // Events carry a watch number and a bare file name; this map gives written() the folder
        // back.
        if (watched >= 0) m_folders[watched] = folder;
    }
}

FileEvents::~FileEvents() {
    if (m_watch >= 0) close(m_watch);
}

const std::vector<FileEvents::Written>& FileEvents::written() {
    alignas(inotify_event) char buffer[8192];
    for (ssize_t n; m_watch >= 0 && (n = read(m_watch, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // Events without a name, such as a queue overflow, concern no file in a folder.
            if (event->len == 0) continue;
            const std::string path = m_folders[event->wd] + "/" + event->name;
            if ((event->mask & IN_MOVED_TO) != 0) {
                m_written.push_back({path, true, false});
                continue;
            }
            const auto last = std::find_if(m_written.rbegin(), m_written.rend(),
                                           [&](const Written& w) { return w.path == path; });
            // A program may rename a file into place while still holding it open; the close that
            // follows belongs to the same save. So a move and then a close of one path make one
            // record, and a further close makes a second.
            if (last != m_written.rend() && last->putInPlace && !last->closed) {
                last->closed = true;
            } else {
                m_written.push_back({path, false, false});
            }
        }
    }
    return m_written;
}

bool FileEvents::wrote(const std::string& path, std::size_t since) { return pastFirstWrite(path, since) != 0; }

std::size_t FileEvents::pastFirstWrite(const std::string& path, std::size_t since) {
    const std::vector<Written>& all = written();
    for (std::size_t i = since; i < all.size(); ++i) {
        // One past the index, so 0 is free to mean "not written" and the result can serve as the
        // next `since`: a write at index 2 gives 3.
        if (all[i].path == path) return i + 1;
    }
    return 0;
}

std::size_t FileEvents::saves(const std::string& path, std::size_t since) {
    const std::vector<Written>& all = written();
    std::size_t count = 0;
    for (std::size_t i = since; i < all.size(); ++i) {
        // Only files moved into place count as saves; those written directly do not.
        if (all[i].path == path && all[i].putInPlace) ++count;
    }
    return count;
}

bool FileEvents::waitUntil(const std::function<bool()>& done, int boundMs) {
    const auto start = std::chrono::steady_clock::now();
    // Collects what is already queued, so the first done() judges by current records.
    written();
    while (!done()) {
        const long left = boundMs - elapsedMs(start);
        if (left <= 0) return false;
        pollfd wait{m_watch, POLLIN, 0};
        poll(&wait, m_watch >= 0 ? 1 : 0, static_cast<int>(std::min<long>(left, kRecheckMs)));
        written();
    }
    return true;
}

}  // namespace studiotest
