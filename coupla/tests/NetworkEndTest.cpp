// The menu application on the shared studio when its daemon ends: a program of its own (NetworkEndProbe.cpp: the
// bus container and the Devices menu as the application makes them) on a daemon serving on a thread of the test.
// The daemon's end reaches the program as its FireWire controller going away, and the devices go from the menu at
// once: the program hears of it, it is not left to find out at its next request. The hand-off file, which described
// the network, is emptied then, not at Quit.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BidiIsolation.h"
#include "DaemonTestSupport.h"
#include "FileText.h"

extern char** environ;

using namespace daemontest;

namespace {

// The variables the probe gets of its own rather than this process's.
constexpr const char* kReplaced[] = {"TARN_SIM_SOCKET=", "TARN_SIM_SCENARIO=", "HOME=", "QT_QPA_PLATFORM="};

// The probe with its standard output on a pipe and its own HOME; killed and reaped if the test leaves early.
class CouplaProbe {
public:
    // With joinFirst the probe joins its first device and, at the end, waits for endInput.
    CouplaProbe(const std::string& socket, const std::string& home, bool joinFirst = false) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return;
        int in[2];
        if (pipe2(in, O_CLOEXEC) != 0) return;
        std::vector<std::string> environment{"TARN_SIM_SOCKET=" + socket, "HOME=" + home,
                                             "QT_QPA_PLATFORM=offscreen"};
        const auto replaced = [](const std::string& variable) {
            return std::any_of(std::begin(kReplaced), std::end(kReplaced),
                               [&](const char* name) { return variable.rfind(name, 0) == 0; });
        };
        for (char** entry = environ; *entry != nullptr; ++entry) {
            if (!replaced(*entry)) environment.emplace_back(*entry);
        }
        std::vector<char*> envp;
        for (std::string& variable : environment) envp.push_back(variable.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        char joinArgument[] = "--join-first";
        char* argv[] = {const_cast<char*>(TARN_COUPLA_NETWORK_END_PROBE), joinFirst ? joinArgument : nullptr, nullptr};
        if (posix_spawn(&m_pid, TARN_COUPLA_NETWORK_END_PROBE, &actions, nullptr, argv, envp.data()) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(in[0]);
        m_out = out[0];
        m_in = in[1];
    }
    ~CouplaProbe() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) close(m_out);
        endInput();
    }
    CouplaProbe(const CouplaProbe&) = delete;
    CouplaProbe& operator=(const CouplaProbe&) = delete;

    // The next line the Devices menu reads; false when none came within the bound.
    bool nextMenu(std::string& line) {
        if (!readUntil(m_out, m_text, endsWithLine)) return false;
        line = m_text.substr(0, m_text.find('\n'));
        m_text.erase(0, m_text.find('\n') + 1);
        return true;
    }
    // Its standard input ends.
    void endInput() {
        if (m_in >= 0) close(m_in);
        m_in = -1;
    }
    // Its exit status once it has ended (-1 when it did not exit normally).
    int finish() {
        endInput();
        int status = 0;
        if (m_pid <= 0 || waitpid(m_pid, &status, 0) != m_pid) return -1;
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_in = -1;
    std::string m_text;
};

TEST(CouplaOnTheSharedStudio, TheDaemonsEndTakesTheDevicesFromTheMenu) {
    ServedStudio studio;
    ASSERT_EQ(studio.server->startError(), "");
    const std::string home = studio.folder.path() + "/home";
    std::filesystem::create_directories(home + "/Tarn");
    CouplaProbe coupla(studio.socket, home);
    std::string menu;
    ASSERT_TRUE(coupla.nextMenu(menu)) << "the menu application did not start";
    EXPECT_EQ(platform::WithoutIsolation(menu), "Left|Right|-|Disconnect all");

    studio.server.reset();
    ASSERT_TRUE(coupla.nextMenu(menu)) << "the devices stayed in the menu after the daemon ended";
    EXPECT_EQ(platform::WithoutIsolation(menu), "<No Devices>|-|Disconnect all");
    EXPECT_EQ(coupla.finish(), 0);
}

// A device joined, the hand-off file describes the network; the daemon ends, and by the time the menu says
// "<No Devices>" the file is empty, while the application still runs.
TEST(CouplaOnTheSharedStudio, TheDaemonsEndEmptiesTheHandOffFileAtOnce) {
    ServedStudio studio;
    ASSERT_EQ(studio.server->startError(), "");
    const std::string home = studio.folder.path() + "/home";
    std::filesystem::create_directories(home + "/Tarn");
    const std::string handOff = home + "/Tarn/cmsave.tnc";
    CouplaProbe coupla(studio.socket, home, true);
    std::string menu;
    ASSERT_TRUE(coupla.nextMenu(menu)) << "the menu application did not start";
    ASSERT_EQ(platform::WithoutIsolation(menu), "Left|Right|-|Disconnect all");
    ASSERT_NE(fileText(handOff).find("<Patch "), std::string::npos) << fileText(handOff);

    studio.server.reset();
    ASSERT_TRUE(coupla.nextMenu(menu)) << "the devices stayed in the menu after the daemon ended";
    EXPECT_EQ(platform::WithoutIsolation(menu), "<No Devices>|-|Disconnect all");
    const std::string left = fileText(handOff);
    EXPECT_TRUE(left.empty()) << left.substr(0, 200);
    EXPECT_EQ(coupla.finish(), 0);
}

}  // namespace
