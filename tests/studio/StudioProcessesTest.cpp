// How a run finds the program another program launched detached (the connection manager launching the patchbay): by
// its lineage, the launcher's start, whatever else of the same name runs beside it. A shell stands in for the
// launcher, starting a program the way a detached launch does (from a child that ends at once, leaving the program
// to the test, the subreaper) and writing down the process it started; programs of the same name started by the
// test itself, before the launch and after it, and one another launcher started, are not it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "StudioProcesses.h"

namespace fs = std::filesystem;
using namespace studiotest;

namespace {

constexpr int kLaunchMs = 20000;
constexpr int kStopMs = 2000;
const std::string kProgram = "/bin/sleep";

class LaunchedProgram : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/tarn-studio-processes-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        m_folder = name;
        becomeSubreaper();
    }
    // The programs the launchers started detached are this test's children (its subreaper's) until adopted: those an
    // assertion that failed early left unadopted end with the test, as the ones it adopted do.
    void TearDown() override {
        for (const pid_t child : childrenOfThisTest()) Process::adopt(child).stop(kStopMs);
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    // This process's children, running or ended and not yet reaped, from each one's parent in /proc.
    static std::vector<pid_t> childrenOfThisTest() {
        std::vector<pid_t> children;
        std::error_code ec;
        for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            // "pid (comm) state ppid ...": the command may hold spaces and parentheses, so read after the last ')'.
            const std::string stat = readFile(entry.path().string() + "/stat");
            const std::size_t end = stat.rfind(')');
            if (end == std::string::npos) continue;
            std::istringstream rest(stat.substr(end + 1));
            char state = 0;
            pid_t parent = 0;
            if (rest >> state >> parent && parent == getpid()) children.push_back(std::stoi(name));
        }
        return children;
    }

    // A launcher that starts kProgram detached, writes its process number into `pidFile`, and runs on (as kProgram
    // itself: the launcher's own process is not what it launched).
    Process launcher(const std::string& pidFile) {
        const std::string script = "(" + kProgram + " 300 & echo $! > \"$1.part\" && mv \"$1.part\" \"$1\") && exec " +
                                   kProgram + " 300";
        return Process({"/bin/sh", "-c", script, "sh", pidFile}, environmentWith({}), m_folder + "/launcher.log");
    }
    Process program() { return Process({kProgram, "300"}, environmentWith({}), m_folder + "/program.log"); }

    // The process the launcher wrote down, once its program runs and is this test's child; 0 when not within the bound.
    pid_t launchedBy(Process& launcher, const std::string& pidFile) {
        pid_t written = 0;
        waitForFileChange(
            m_folder,
            [&] {
                if (written == 0) written = static_cast<pid_t>(std::atoi(readFile(pidFile).c_str()));
                return written != 0 && !launcher.launched(kProgram).empty();
            },
            kLaunchMs);
        return written;
    }

    std::string m_folder;
};

TEST_F(LaunchedProgram, IsFoundByTheLaunchThatStartedItNotByItsName) {
    Process before = program();
    Process launching = launcher(m_folder + "/launched");
    Process otherLauncher = launcher(m_folder + "/other");
    const pid_t launched = launchedBy(launching, m_folder + "/launched");
    ASSERT_NE(launched, 0) << "the launcher's program never ran as this test's child";
    Process launchedProgram = Process::adopt(launched);
    const pid_t other = launchedBy(otherLauncher, m_folder + "/other");
    ASSERT_NE(other, 0) << "the other launcher's program never ran as this test's child";
    Process otherProgram = Process::adopt(other);
    Process after = program();

    EXPECT_EQ(launching.launched(kProgram), std::vector<pid_t>{launched})
        << "programs of the same name: started before, process " << before.pid() << "; after, process " << after.pid()
        << "; by another launcher, process " << other;
    EXPECT_EQ(otherLauncher.launched(kProgram), std::vector<pid_t>{other});
    // A program the test started itself launched nothing, and one it adopted carries no mark of its own.
    EXPECT_EQ(before.launched(kProgram), std::vector<pid_t>{});
    EXPECT_EQ(launchedProgram.launched(kProgram), std::vector<pid_t>{});
    EXPECT_EQ(launching.launched("/bin/sh"), std::vector<pid_t>{}) << "the launcher's program is not a shell";
}

}  // namespace
