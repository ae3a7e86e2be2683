// A program of the suite run as a process for the idle measurements: started with its own HOME and environment,
// watched through /proc (context switches per thread, CPU time) and optionally through strace (poll-family system
// calls), and stopped with SIGTERM when the measurement ends.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace idle {

class IdleProcess {
public:
    // Starts `path` with `environment` (NAME=value entries) added to a minimal one of its own: PATH, a fresh HOME
    // and XDG_RUNTIME_DIR, the offscreen Qt platform. Standard output and error go to `logPath`.
    IdleProcess(const std::string& path, const std::vector<std::string>& environment, const std::string& logPath);
    ~IdleProcess();
    IdleProcess(const IdleProcess&) = delete;
    IdleProcess& operator=(const IdleProcess&) = delete;

    pid_t pid() const { return m_pid; }
    bool running() const;
    // User and system CPU time of every thread so far, in seconds.
    double cpuSeconds() const;
    // Voluntary context switches of each thread so far, by thread id: a thread that sleeps and is woken again
    // counts one (being preempted on a busy machine is not counted).
    std::map<pid_t, unsigned long long> contextSwitches() const;

private:
    pid_t m_pid = -1;
    std::string m_home;
};

// Waits until the process has started up: its CPU time has grown by less than 25 ms over one second, and at most
// `boundSeconds`. False when it ended meanwhile.
bool WaitUntilSettled(const IdleProcess& process, double boundSeconds);

// Context switches between two samples, threads that ended meanwhile left out and threads born meanwhile counted
// from zero.
unsigned long long SwitchesBetween(const std::map<pid_t, unsigned long long>& before,
                                   const std::map<pid_t, unsigned long long>& after);

// strace attached to a running process for a while, tracing its poll-family system calls (every thread).
class PollCount {
public:
    // Empty when strace is not installed.
    static std::string StracePath();

    PollCount(pid_t pid, const std::string& outputPath);
    ~PollCount();
    PollCount(const PollCount&) = delete;
    PollCount& operator=(const PollCount&) = delete;

    struct Calls {
        long long all = 0;
        // Calls that could sleep (a time-out other than zero, or none): the process's wake-ups. A call with a zero
        // time-out only looks at what is ready, within a wake-up.
        long long waiting = 0;
    };
    // Detaches and reads the trace; nothing when strace could not trace the process.
    std::optional<Calls> finish();

private:
    pid_t m_strace = -1;
    std::string m_output;
};

}  // namespace idle
