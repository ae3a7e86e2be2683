/*
 * Launches a program with its own temporary home, samples its CPU time and per-thread context
 * switches from /proc, and can count its poll-family calls by attaching strace. Both the program
 * and strace are children started by one spawn helper and ended by one stop helper, with a pid of
 * -1 marking that there is nothing to stop. A caller typically starts the process, waits for it to
 * settle, takes two samples and has them subtracted. The strace count is read only after strace
 * has exited.
 */
#include "IdleProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace idle {

namespace {

// How long a stopped process has to end before it is killed.
constexpr auto kStopBound = std::chrono::seconds(10);
constexpr std::string_view kStraceCalls = "poll,ppoll,epoll_wait,epoll_pwait,epoll_pwait2,select,pselect6";

// mkdtemp replaces the XXXXXX in the string's own buffer, so path holds the real folder name
// afterwards. An empty result means that the folder could not be made.
std::string makeTemporaryFolder(const char* pattern) {
    std::string path = (std::filesystem::temp_directory_path() / pattern).string();
    if (mkdtemp(path.data()) == nullptr) return {};
    return path;
}

// Returns the child's pid, or -1 when it could not be started. argv[0] must be a path, because
// posix_spawn does not search PATH. The environment given is the whole environment of the child;
// nothing is inherited from this process.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::string& logPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // File actions run in the order they were added: descriptor 1 must already be the log when 2
    // is duplicated from it.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> args;
    // The pointers borrow the strings' buffers, which outlive the call; both arrays need the
    // closing null pointer.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns an error number instead of setting errno, so any nonzero result is a
    // failure.
    if (posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), env.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Sends the signal, then looks every 20 ms whether the child has ended. The waitpid that sees the
// end also reaps it, so no zombie is left. After kStopBound it sends SIGKILL, which cannot be
// ignored, and then waits without a bound.
void stop(pid_t pid, int signal) {
    if (pid <= 0) return;
    kill(pid, signal);
    const auto bound = std::chrono::steady_clock::now() + kStopBound;
    while (std::chrono::steady_clock::now() < bound) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

std::vector<pid_t> threadsOf(pid_t pid) {
    std::vector<pid_t> threads;
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return threads;
    while (const dirent* entry = readdir(dir)) {
        // Skips "." and ".."; the other entries are named by thread id.
        if (entry->d_name[0] != '.') threads.push_back(static_cast<pid_t>(std::atol(entry->d_name)));
    }
    closedir(dir);
    return threads;
}

}  // namespace

IdleProcess::IdleProcess(const std::string& path, const std::vector<std::string>& environment,
                         const std::string& logPath)
    : m_home(makeTemporaryFolder("tarn-idle-XXXXXX")) {
    const std::string runtime = m_home + "/runtime";
    // The runtime directory is open to its owner alone, as XDG_RUNTIME_DIR requires.
    mkdir(runtime.c_str(), 0700);
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + m_home, "XDG_RUNTIME_DIR=" + runtime,
                                    "QT_QPA_PLATFORM=offscreen"};
    env.insert(env.end(), environment.begin(), environment.end());
    m_pid = spawn({path}, env, logPath);
}

IdleProcess::~IdleProcess() {
    // The process ends before its home is removed, so it cannot write there during the removal.
    stop(m_pid, SIGTERM);
    if (!m_home.empty()) {
        // With an error code, remove_all reports file system errors there instead of throwing out
        // of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_home, ignored);
    }
}

// Signal 0 only tests that the pid exists, which a zombie still passes; waitpid with WNOHANG
// returns 0 only while the child has not ended.
bool IdleProcess::running() const { return m_pid > 0 && kill(m_pid, 0) == 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }

double IdleProcess::cpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(m_pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command (which may hold spaces) start after its closing parenthesis; utime and stime
    // are the 14th and 15th fields of the line.
    const std::size_t end = text.rfind(')');
    if (end == std::string::npos) return 0;
    // Skipping the parenthesis and the space makes the first word read field 3, hence the loop's
    // start. At 100 ticks a second, utime 150 and stime 50 give 2.0 seconds.
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::map<pid_t, unsigned long long> IdleProcess::contextSwitches() const {
    std::map<pid_t, unsigned long long> switches;
    for (pid_t tid : threadsOf(m_pid)) {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/task/" + std::to_string(tid) + "/status");
        std::string line;
        unsigned long long count = 0;
        while (std::getline(status, line)) {
            // Matching from the start of the line keeps out "nonvoluntary_ctxt_switches:", which
            // contains the same text.
            if (line.starts_with("voluntary_ctxt_switches:")) count = std::stoull(line.substr(line.find(':') + 1));
        }
        switches[tid] = count;
    }
    return switches;
}

// Compares CPU time across successive one-second sleeps: readings of 0.40, 0.90 and 0.91 settle at
// the third, since 0.01 is below 0.025. When the bound runs out first, the result is still true if
// the process runs, so true does not prove that it settled.
bool WaitUntilSettled(const IdleProcess& process, double boundSeconds) {
    // Start-up keeps a core busy whenever the machine gives it one; a program that sits idle (with its timers)
    // takes a few milliseconds a second.
    constexpr double kSettledCpuSeconds = 0.025;
    const auto bound = std::chrono::steady_clock::now() + std::chrono::duration<double>(boundSeconds);
    double last = process.cpuSeconds();
    while (std::chrono::steady_clock::now() < bound) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (!process.running()) return false;
        const double now = process.cpuSeconds();
        if (now - last < kSettledCpuSeconds) return true;
        last = now;
    }
    return process.running();
}

unsigned long long SwitchesBetween(const std::map<pid_t, unsigned long long>& before,
                                   const std::map<pid_t, unsigned long long>& after) {
    unsigned long long total = 0;
    for (const auto& [tid, count] : after) {
        auto it = before.find(tid);
        // Taking the smaller value keeps the unsigned difference from wrapping when the later
        // count is lower. With 10 and 5 before for threads 1 and 2, and 14 and 2 after for threads
        // 1 and 3, the total is 4 + 2 = 6.
        total += it == before.end() ? count : count - std::min(count, it->second);
    }
    return total;
}

std::string PollCount::StracePath() {
    for (const char* path : {"/usr/bin/strace", "/bin/strace"})
        if (access(path, X_OK) == 0) return path;
    return {};
}

PollCount::PollCount(pid_t pid, const std::string& outputPath) : m_output(outputPath) {
    const std::string strace = StracePath();
    if (strace.empty()) return;
    // -f covers the threads of the process, and -o keeps the trace apart from strace's own
    // messages, which go to the .log file.
    m_strace = spawn({strace, "-f", "-qq", "-e", "trace=" + std::string(kStraceCalls), "-o", m_output, "-p",
                      std::to_string(pid)},
                     {"PATH=/usr/bin:/bin"}, m_output + ".log");
    // strace says nothing once it is attached: give it a moment to stop every thread once.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

PollCount::~PollCount() { stop(m_strace, SIGINT); }

namespace {

// Whether a traced call, "name(arguments) = result" or "name(arguments <unfinished ...>", had a time-out of zero:
// poll's and epoll_wait's last argument 0, or a zero time structure (ppoll, select, pselect6).
bool zeroTimeout(const std::string& line) {
    if (line.find("tv_sec=0, tv_nsec=0}") != std::string::npos) return true;
    if (line.find("tv_sec=0, tv_usec=0}") != std::string::npos) return true;
    // Cuts the line back to its last argument: "poll([{fd=3}], 1, 0) = 0 (Timeout)" becomes
    // "poll([{fd=3}], 1, 0", and the text after the last comma is "0".
    std::string call = line.substr(0, line.find(" <unfinished"));
    call = call.substr(0, call.rfind(") ="));
    const std::size_t comma = call.rfind(", ");
    return comma != std::string::npos && call.substr(comma + 2) == "0" &&
           (call.find("poll(") != std::string::npos || call.find("epoll_wait(") != std::string::npos ||
            call.find("epoll_pwait(") != std::string::npos);
}

}  // namespace

std::optional<PollCount::Calls> PollCount::finish() {
    if (m_strace <= 0) return std::nullopt;
    // SIGINT makes strace detach and leave the traced process running; waiting for its exit means
    // that the trace is fully written before it is read.
    stop(m_strace, SIGINT);
    // Keeps the destructor from signalling a pid already reaped, and makes a second call return
    // nothing.
    m_strace = -1;
    std::ifstream trace(m_output);
    if (!trace) return std::nullopt;
    Calls calls;
    for (std::string line; std::getline(trace, line);) {
        // "<... poll resumed>" ends a call counted where it began; signals and exits are no calls.
        if (line.find("resumed>") != std::string::npos || line.find('(') == std::string::npos) continue;
        if (line.find("+++") != std::string::npos || line.find("---") != std::string::npos) continue;
        ++calls.all;
        if (!zeroTimeout(line)) ++calls.waiting;
    }
    return calls;
}

}  // namespace idle
