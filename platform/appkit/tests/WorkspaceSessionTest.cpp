#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "NSWorkspace.h"
#include "NSWorkspaceSession.h"
#include "TarnTestEnvironment.h"

namespace {

TEST(WorkspaceSession, OneUserOnOneDisplayAndOneStudioIsOneSession) {
    const TarnWorkspaceSession mine{1000, ":1", "/run/a/simd.sock"};
    struct Case {
        TarnWorkspaceSession theirs;
        bool same;
    };
    const Case cases[] = {
        {{1000, ":1", "/run/a/simd.sock"}, true},
        {{1000, ":1.0", "/run/a/simd.sock"}, true},      // the screen is not the session
        {{1000, "unix:1.0", "/run/a/simd.sock"}, true},  // the local host named
        {{1001, ":1", "/run/a/simd.sock"}, false},       // another user
        {{1000, ":2", "/run/a/simd.sock"}, false},       // another X session
        {{1000, ":10", "/run/a/simd.sock"}, false},
        {{1000, "otherhost:1", "/run/a/simd.sock"}, false},
        {{1000, ":1", "/run/b/simd.sock"}, false},       // another studio
        {{1000, ":1", ""}, false},                       // the in-process studio of its own
        {{1000, "", "/run/a/simd.sock"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TarnSameWorkspaceSession(mine, c.theirs), c.same) << c.theirs.user << " " << c.theirs.display << " "
                                                                    << c.theirs.studio;
        EXPECT_EQ(TarnSameWorkspaceSession(c.theirs, mine), c.same);
    }
    EXPECT_TRUE(TarnSameWorkspaceSession({1000, "", ""}, {1000, "", ""}));
}

// Copies of a program that waits for its input to end stand for staged applications, each started in a session of
// its own: only the one started in this process's session is a running application here.
class RunningApplications : public TarnTestEnvironment {
protected:
    static constexpr const char* kApp = "/Applications/Tarn Tools/Sample.app";

    RunningApplications() {
        writeFile(std::string(kApp) + "/Contents/Info.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                  "<key>CFBundleExecutable</key><string>Sample</string>"
                  "<key>CFBundleName</key><string>Sample</string></dict></plist>\n");
        m_executable = hostPath(std::string(kApp) + "/Contents/MacOS/Sample");
        std::filesystem::create_directories(std::filesystem::path(m_executable).parent_path());
        std::filesystem::copy_file("/bin/cat", m_executable);
        chmod(m_executable.c_str(), 0755);
        m_savedDisplay = variable("DISPLAY");
        m_savedStudio = variable("TARN_SIM_SOCKET");
        setenv("DISPLAY", ":71", 1);
        setenv("TARN_SIM_SOCKET", "/run/studio-a/simd.sock", 1);
    }
    ~RunningApplications() override {
        for (const Child& child : m_children) {
            close(child.input);
            waitpid(child.pid, nullptr, 0);
        }
        restore("DISPLAY", m_savedDisplay);
        restore("TARN_SIM_SOCKET", m_savedStudio);
    }

    // Starts a copy with DISPLAY and TARN_SIM_SOCKET as given; it runs until its input is closed.
    void start(const std::string& display, const std::string& studio) {
        int input[2];
        ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        std::vector<std::string> environment = {"DISPLAY=" + display, "TARN_SIM_SOCKET=" + studio};
        std::vector<char*> envp;
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = m_executable;
        char* argv[] = {program.data(), nullptr};
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        ASSERT_EQ(spawned, 0);
        m_children.push_back({pid, input[1]});
        // posix_spawn returns once the child has begun its exec, which sets the environment /proc shows a moment
        // later: until then the copy is in no session.
        const auto start = std::chrono::steady_clock::now();
        while (!hasEnvironment(pid)) {
            ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "the copy never started";
            sched_yield();
        }
    }

    int samplesRunning() {
        int count = 0;
        for (const NSRunningApplicationInfo& app : NSWorkspace::sharedWorkspace()->launchedApplications()) {
            if (app.at("NSApplicationPath") == kApp && app.at("NSApplicationName") == "Sample") ++count;
        }
        return count;
    }

private:
    struct Child {
        pid_t pid;
        int input;
    };
    static bool hasEnvironment(pid_t pid) {
        std::ifstream environ("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
        return environ && environ.peek() != std::ifstream::traits_type::eof();
    }
    static std::string variable(const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr ? value : "";
    }
    static void restore(const char* name, const std::string& value) {
        if (value.empty()) {
            unsetenv(name);
        } else {
            setenv(name, value.c_str(), 1);
        }
    }

    std::string m_executable;
    std::string m_savedDisplay;
    std::string m_savedStudio;
    std::vector<Child> m_children;
};

TEST_F(RunningApplications, AreThoseOfThisSessionOnly) {
    start(":72", "/run/studio-a/simd.sock");  // another X session on the same studio
    start(":71", "/run/studio-b/simd.sock");  // a second studio on the same display
    EXPECT_EQ(samplesRunning(), 0);
    start(":71.0", "/run/studio-a/simd.sock");
    EXPECT_EQ(samplesRunning(), 1);
}

}  // namespace
