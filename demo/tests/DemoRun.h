// Runs the built demo as a user would: its own HOME and temporary folder, standard output and error captured.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace demo_test {

struct DemoRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

struct DemoCall {
    std::vector<std::string> arguments;
    // Environment changes: a value sets the variable, nullopt removes it.
    std::map<std::string, std::optional<std::string>> environment;
    std::string stdoutPath;  // empty: captured
    bool closeStdout = false;  // the demo starts with no standard output at all
};

inline std::string readWhole(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts the demo; wait() collects it, so that several runs can overlap.
class DemoProcess {
public:
    DemoProcess(const DemoCall& call, const std::string& captureFolder) : m_folder(captureFolder) {
        std::filesystem::create_directories(m_folder);
        const std::string out = call.stdoutPath.empty() ? m_folder + "/out" : call.stdoutPath;
        const std::string err = m_folder + "/err";
        m_pid = fork();
        if (m_pid != 0) return;
        for (const auto& [name, value] : call.environment) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (outFd < 0 || errFd < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0) _exit(127);
        if (call.closeStdout) close(1);
        std::vector<char*> argv{const_cast<char*>(TARN_DEMO_PROGRAM)};
        for (const std::string& argument : call.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }

    DemoRun wait() {
        DemoRun run;
        int status = 0;
        if (m_pid > 0 && waitpid(m_pid, &status, 0) == m_pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
        run.out = readWhole(m_folder + "/out");
        run.err = readWhole(m_folder + "/err");
        return run;
    }

private:
    std::string m_folder;
    pid_t m_pid = -1;
};

}  // namespace demo_test
