#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "NSWorkspace.h"
#include "NSWorkspaceSession.h"
#include "TarnTestEnvironment.h"

namespace {

TEST(WorkspaceSession, OneUserOnOneDisplayAndOneStudioIsOneSession) {
    const TarnWorkspaceStudio studioA{0, "/run/a/simd.sock", {{1, 10}}};
    const TarnWorkspaceSession mine{1000, ":1", studioA};
    struct Case {
        TarnWorkspaceSession theirs;
        bool same;
    };
    const Case cases[] = {
        {{1000, ":1", studioA}, true},
        {{1000, ":1.0", studioA}, true},      // the screen is not the session
        {{1000, "unix:1.0", studioA}, true},  // the local host named
        {{1001, ":1", studioA}, false},       // another user
        {{1000, ":2", studioA}, false},       // another X session
        {{1000, ":10", studioA}, false},
        {{1000, "otherhost:1", studioA}, false},
        {{1000, ":1", {0, "/run/b/simd.sock", {{1, 11}}}}, false},  // another studio
        {{1000, "", studioA}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TarnSameWorkspaceSession(mine, c.theirs), c.same) << c.theirs.user << " " << c.theirs.display << " "
                                                                    << c.theirs.studio.socket;
        EXPECT_EQ(TarnSameWorkspaceSession(c.theirs, mine), c.same);
    }
}

// A daemon's studio is its socket file; only where a file is missing does the path stand in for it. A network of a
// process's own is that process's alone.
TEST(WorkspaceSession, OneStudioIsOneSocketFileOrOneProcessesOwnNetwork) {
    using File = TarnWorkspaceStudio::File;
    struct Case {
        TarnWorkspaceStudio a;
        TarnWorkspaceStudio b;
        bool same;
    };
    const Case cases[] = {
        {{0, "/run/a/simd.sock", File{1, 10}}, {0, "/run/a/simd.sock", File{1, 10}}, true},
        {{0, "/run/a/simd.sock", File{1, 10}}, {0, "/run/a/link.sock", File{1, 10}}, true},  // another name of it
        {{0, "/run/a/simd.sock", File{1, 10}}, {0, "/run/a/simd.sock", File{1, 12}}, false},  // made again between
        {{0, "/run/a/simd.sock", File{1, 10}}, {0, "/run/a/simd.sock", File{2, 10}}, false},
        {{0, "/run/a/simd.sock", {}}, {0, "/run/a/simd.sock", {}}, true},  // nobody serves it
        {{0, "/run/a/simd.sock", {}}, {0, "/run/b/simd.sock", {}}, false},
        {{0, "/run/a/simd.sock", File{1, 10}}, {0, "/run/a/simd.sock", {}}, true},  // gone between the two looks
        {{0, "/run/a/simd.sock", File{1, 10}}, {0, "/run/b/simd.sock", {}}, false},
        {{70, "", {}}, {70, "", {}}, true},  // a process and itself
        {{70, "", {}}, {71, "", {}}, false},
        {{70, "", {}}, {0, "/run/a/simd.sock", File{1, 10}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TarnSameWorkspaceStudio(c.a, c.b), c.same) << c.a.ownNetworkOf << " " << c.a.socket << ", "
                                                             << c.b.ownNetworkOf << " " << c.b.socket;
        EXPECT_EQ(TarnSameWorkspaceStudio(c.b, c.a), c.same);
    }
}

// Copies of a program that echoes its input stand for staged applications, each started in a session of its own:
// only those started in this process's session are running applications here.
class RunningApplications : public TarnTestEnvironment {
protected:
    static constexpr const char* kApp = "/Applications/Tarn Tools/Sample.app";
    static constexpr uid_t kNobody = 65534;

    RunningApplications() : m_folder(std::filesystem::path(root()).parent_path() / "studios") {
        writeFile(std::string(kApp) + "/Contents/Info.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                  "<key>CFBundleExecutable</key><string>Sample</string>"
                  "<key>CFBundleName</key><string>Sample</string></dict></plist>\n");
        m_executable = hostPath(std::string(kApp) + "/Contents/MacOS/Sample");
        std::filesystem::create_directories(std::filesystem::path(m_executable).parent_path());
        std::filesystem::copy_file("/bin/cat", m_executable);
        chmod(m_executable.c_str(), 0755);
        std::filesystem::create_directories(m_folder);
        m_savedDisplay = variable("DISPLAY");
        m_savedStudio = variable("TARN_SIM_SOCKET");
        setenv("DISPLAY", ":71", 1);
        setenv("TARN_SIM_SOCKET", "/run/studio-a/simd.sock", 1);
    }
    ~RunningApplications() override {
        for (const Child& child : m_children) stop(child);
        for (int socket : m_sockets) close(socket);
        restore("DISPLAY", m_savedDisplay);
        restore("TARN_SIM_SOCKET", m_savedStudio);
    }

    // What a copy is started with: DISPLAY, TARN_SIM_SOCKET (none: the variable is not set), its working folder
    // and its user.
    struct Start {
        std::string display;
        std::optional<std::string> studio;
        std::string folder = "/";
        uid_t user = getuid();
    };

    // Starts a copy; it runs until its input is closed. Returns once the copy has echoed a byte, so its exec is
    // done and /proc shows its environment.
    pid_t start(const Start& how) {
        int input[2];
        int output[2];
        // The byte to echo waits in the pipe, so no write can meet a copy that has already gone.
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0 || write(input[1], "x", 1) != 1) {
            ADD_FAILURE() << "no pipes";
            return -1;
        }
        std::vector<std::string> environment = {"DISPLAY=" + how.display};
        if (how.studio) environment.push_back("TARN_SIM_SOCKET=" + *how.studio);
        std::vector<char*> envp;
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = m_executable;
        char* argv[] = {program.data(), nullptr};
        const bool otherUser = how.user != getuid();
        // Between fork and exec the child only makes system calls.
        const pid_t pid = fork();
        if (pid == 0) {
            const bool ready = dup2(input[0], STDIN_FILENO) >= 0 && dup2(output[1], STDOUT_FILENO) >= 0 &&
                               chdir(how.folder.c_str()) == 0 &&
                               (!otherUser || (setgroups(0, nullptr) == 0 && setgid(how.user) == 0 &&
                                               setuid(how.user) == 0));
            if (ready) execve(program.c_str(), argv, envp.data());
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        m_children.push_back({pid, input[1], output[0]});
        char echoed = 0;
        if (pid < 0 || read(output[0], &echoed, 1) != 1) {
            ADD_FAILURE() << "the copy never started in " << how.folder;
            return -1;
        }
        return pid;
    }

    // Ends a copy started before.
    void stop(pid_t pid) {
        for (auto child = m_children.begin(); child != m_children.end(); ++child) {
            if (child->pid != pid) continue;
            stop(*child);
            m_children.erase(child);
            return;
        }
    }

    int samplesRunning() {
        int count = 0;
        for (const NSRunningApplicationInfo& app : NSWorkspace::sharedWorkspace()->launchedApplications()) {
            if (app.at("NSApplicationPath") == kApp && app.at("NSApplicationName") == "Sample") ++count;
        }
        return count;
    }

    // A studio's socket as the daemon leaves it, at a path under this test's folder; "" when it cannot be made.
    std::string serve(const std::string& relative) {
        const std::filesystem::path path = m_folder / relative;
        std::filesystem::create_directories(path.parent_path());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socket < 0 || path.string().size() >= sizeof address.sun_path) return "";
        m_sockets.push_back(socket);
        std::strcpy(address.sun_path, path.c_str());
        if (bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return "";
        return path.string();
    }

    // This test's folder for studios: made at the start, gone at the end.
    const std::filesystem::path m_folder;

private:
    struct Child {
        pid_t pid;
        int input;
        int output;
    };
    static void stop(const Child& child) {
        close(child.input);
        close(child.output);
        if (child.pid > 0) waitpid(child.pid, nullptr, 0);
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
    std::vector<int> m_sockets;
};

TEST_F(RunningApplications, AreThoseOfThisSessionOnly) {
    start({":72", "/run/studio-a/simd.sock"});  // another X session on the same studio
    start({":71", "/run/studio-b/simd.sock"});  // a second studio on the same display
    EXPECT_EQ(samplesRunning(), 0);
    start({":71.0", "/run/studio-a/simd.sock"});
    EXPECT_EQ(samplesRunning(), 1);
}

// However a program spells the studio's socket (a relative path read against its own working folder), it is on
// the studio of the socket file it names; a socket nobody serves any more is known by its path alone.
TEST_F(RunningApplications, AreOnTheStudioTheirSocketNames) {
    const std::string served = serve("a/simd.sock");
    ASSERT_NE(served, "");
    ASSERT_NE(serve("b/simd.sock"), "");
    std::filesystem::create_symlink(served, m_folder / "link.sock");
    std::filesystem::create_directories(m_folder / "gone");
    const std::string f = m_folder.string();
    const std::string fromHere = std::filesystem::path(served).lexically_relative(std::filesystem::current_path());
    struct Case {
        std::string mine;
        std::string theirs;
        std::string theirFolder;
        bool same;
    };
    const Case cases[] = {
        {served, f + "/a/simd.sock", "/", true},
        {served, f + "/a//simd.sock", "/", true},
        {served, f + "/a/./simd.sock", "/", true},
        {served, f + "/b/../a/simd.sock", "/", true},
        {served, "simd.sock", f + "/a", true},
        {served, "./a/simd.sock", f, true},
        {served, "../a/simd.sock", f + "/b", true},
        {served, f + "/link.sock", "/", true},
        {fromHere, served, "/", true},  // this process's own socket spelled from its working folder
        {f + "//a/simd.sock", "link.sock", f, true},
        {served, f + "/b/simd.sock", "/", false},  // another studio
        {served, "simd.sock", f + "/b", false},
        {served, "a/simd.sock", "/", false},
        {f + "/gone/simd.sock", f + "/gone//simd.sock", "/", true},
        {f + "/gone/simd.sock", "simd.sock", f + "/gone", true},
        {f + "/gone/simd.sock", f + "/gone/other.sock", "/", false},
        {f + "/gone/simd.sock", served, "/", false},
    };
    for (const Case& c : cases) {
        setenv("TARN_SIM_SOCKET", c.mine.c_str(), 1);
        const pid_t copy = start({":71", c.theirs, c.theirFolder});
        EXPECT_EQ(samplesRunning(), c.same ? 1 : 0)
            << "mine " << c.mine << ", theirs " << c.theirs << " in " << c.theirFolder;
        stop(copy);
    }
}

// A program without TARN_SIM_SOCKET (or with it empty) works on a network of its own: two such programs share no
// studio, whatever else they share.
TEST_F(RunningApplications, EachOnANetworkOfItsOwnAreNone) {
    for (const char* mine : {"unset", ""}) {
        if (std::string(mine) == "unset")
            unsetenv("TARN_SIM_SOCKET");
        else
            setenv("TARN_SIM_SOCKET", mine, 1);
        const pid_t unset = start({":71", std::nullopt});
        const pid_t empty = start({":71", ""});
        EXPECT_EQ(samplesRunning(), 0) << "this process's TARN_SIM_SOCKET " << mine;
        stop(unset);
        stop(empty);
    }
}

// A running application tells its process, and launching it again starts no other copy: it is only brought
// forward (here on a display that no X server serves, where it stays as it is).
TEST_F(RunningApplications, TellTheirProcessAndAreNotStartedAgain) {
    const pid_t copy = start({":71", "/run/studio-a/simd.sock"});
    std::vector<std::string> processes;
    for (const NSRunningApplicationInfo& app : NSWorkspace::sharedWorkspace()->launchedApplications()) {
        if (app.at("NSApplicationPath") == kApp) processes.push_back(app.at("NSApplicationProcessIdentifier"));
    }
    EXPECT_EQ(processes, std::vector<std::string>{std::to_string(copy)});
    EXPECT_TRUE(NSWorkspace::sharedWorkspace()->launchApplication(kApp));
    EXPECT_EQ(samplesRunning(), 1);
}

// Another user's program on this display and studio belongs to their session, not to this one.
TEST_F(RunningApplications, AnotherUsersProgramIsNone) {
    if (getuid() != 0) GTEST_SKIP() << "only root can start a program as another user";
    // The other user reaches the copy through this test's folders.
    chmod(std::filesystem::path(root()).parent_path().c_str(), 0755);
    start({":71", "/run/studio-a/simd.sock", "/", kNobody});
    EXPECT_EQ(samplesRunning(), 0);
    start({":71", "/run/studio-a/simd.sock"});
    EXPECT_EQ(samplesRunning(), 1);
}

}  // namespace
