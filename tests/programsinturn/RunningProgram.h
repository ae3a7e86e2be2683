// One of the programs-in-turn test's programs, started as a process of its own on the daemon's socket with a HOME
// of its own: commands go to it a line at a time and each answer is waited for (with a bound: no waiting for
// ever). It ends when its input closes; killed and reaped if the test leaves early.
#pragma once

#include <sys/types.h>

#include <string>

namespace inturn {

class RunningProgram {
public:
    RunningProgram(const std::string& program, const std::string& socket, const std::string& home);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // The program's next line ("started" or "refused ..." first), or "(nothing)" when none came within the bound.
    std::string nextLine();
    // Sends the command and waits for its answer.
    std::string ask(const std::string& command);
    // Closes its input and waits until it has ended: its last line ("ended"), and its exit status 0.
    bool end();

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_text;
};

}  // namespace inturn
