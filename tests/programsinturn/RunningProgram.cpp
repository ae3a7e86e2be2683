/*
 * Runs a program as a child process with pipes on its standard input and output, and talks to it
 * in lines. The constructor spawns it with an adjusted environment; ask() writes a command and
 * takes the reply through nextLine(), which keeps unread output in m_text between calls. Closing
 * the input in end() must come last, since ask() then answers "(not sent)".
 */
#include "RunningProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "DaemonTestSupport.h"

extern char** environ;

namespace inturn {

namespace {

// What the program gets of its own rather than this process's environment.
constexpr const char* kReplaced[] = {"TARN_SIM_SOCKET=", "TARN_SIM_SCENARIO=", "HOME=", "QT_QPA_PLATFORM="};

}  // namespace

RunningProgram::RunningProgram(const std::string& program, const std::string& socket, const std::string& home) {
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    std::vector<std::string> environment{"TARN_SIM_SOCKET=" + socket, "HOME=" + home, "QT_QPA_PLATFORM=offscreen"};
    // Each name is matched as a prefix including its "=", so HOME=/x is dropped while HOMEPAGE=/x
    // passes through.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        if (std::none_of(std::begin(kReplaced), std::end(kReplaced),
                         [&](const char* name) { return variable.rfind(name, 0) == 0; }))
            environment.push_back(variable);
    }
    // These pointers lead into the strings of environment, which must not grow or change until the
    // spawn.
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates lose close-on-exec, so the child keeps only these while the original pipe
    // ends close at exec.
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // With the child's output end still open here, reading would never meet end of file.
    close(in[0]);
    close(out[1]);
    m_in = in[1];
    m_out = out[0];
}

RunningProgram::~RunningProgram() {
    if (m_in >= 0) close(m_in);
    // The guard matters: kill with -1 would signal every process it may.
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0) close(m_out);
}

std::string RunningProgram::nextLine() {
    if (m_out < 0 || !daemontest::readUntil(m_out, m_text, [](const std::string& text) {
            return text.find('\n') != std::string::npos;
        }))
        return "(nothing)";
    // Text after the newline stays for the next call: "a\nb\n" returns "a" and leaves "b\n".
    const std::size_t end = m_text.find('\n');
    const std::string line = m_text.substr(0, end);
    m_text.erase(0, end + 1);
    return line;
}

std::string RunningProgram::ask(const std::string& command) {
    const std::string line = command + "\n";
    if (m_in < 0 || write(m_in, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "(not sent)";
    return nextLine();
}

bool RunningProgram::end() {
    if (m_in >= 0) close(m_in);
    m_in = -1;
    const bool said = nextLine() == "ended";
    int status = 0;
    if (m_pid <= 0 || waitpid(m_pid, &status, 0) != m_pid) return false;
    // Once reaped, the pid may be reused, so the destructor must not signal it.
    m_pid = -1;
    return said && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace inturn
