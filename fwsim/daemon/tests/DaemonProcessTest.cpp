// The daemon program as people run it, with clients in processes of their own: its start line, the refusal of
// a second daemon, a client killed while holding the stream device and a channel, and a clean stop on SIGTERM.
// The daemon runs on virtual time; every wait is a poll on a pipe or socket with a bound.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "DaemonTestSupport.h"
#include "fwsim/bus/Irm.h"

using namespace daemontest;
using namespace fwsim;
using namespace fwsim::daemon;

namespace {

constexpr char kProgram[] = TARN_SIMD_PROGRAM;

class DaemonProcessTest : public testing::Test {
protected:
    DaemonProcessTest() : m_socket(m_folder.path() + "/simd.sock"), m_scenario(m_folder.path() + "/two-nodes.json") {
        std::ofstream(m_scenario) << kTwoNodeScenario;
    }

    TempFolder m_folder;
    std::string m_socket;
    std::string m_scenario;
};

TEST_F(DaemonProcessTest, NamesItsSocketRefusesASecondDaemonAndStopsCleanlyOnSigterm) {
    Daemon daemon(kProgram, m_socket, m_scenario);
    const std::string line = daemon.startLine();
    EXPECT_NE(line.find("tarn-simd: serving \"Two test nodes\" on " + m_socket), std::string::npos) << line;

    Daemon second(kProgram, m_socket, m_scenario);
    std::string out;
    std::string err;
    EXPECT_EQ(second.waitForExit(out, err), 1);
    EXPECT_NE(err.find("another tarn-simd already serves " + m_socket), std::string::npos) << err;

    {
        SimClient client(m_socket, "test");  // the first daemon still serves
        EXPECT_EQ(client.welcome().studio, "Two test nodes");
        EXPECT_EQ(client.busInfo().selfIds.size(), 3u);
    }
    ASSERT_EQ(kill(daemon.pid(), SIGTERM), 0);
    EXPECT_EQ(daemon.waitForExit(out, err), 0) << err;
    EXPECT_NE(out.find("tarn-simd: stopped"), std::string::npos) << out;
    struct stat info {};
    EXPECT_NE(stat(m_socket.c_str(), &info), 0) << "the socket is left behind";
}

TEST_F(DaemonProcessTest, OnRealTimeItCannotBeDrivenAndStopsOnSigint) {
    Daemon daemon(kProgram, m_socket, m_scenario, false);
    const std::string line = daemon.startLine();
    EXPECT_EQ(line.find("virtual time"), std::string::npos) << line;
    {
        SimClient client(m_socket, "test");
        EXPECT_FALSE(client.welcome().virtualTime);
        try {
            client.advanceTimeMs(100);
            ADD_FAILURE() << "a daemon on real time let a client move its clock";
        } catch (const ClientError& error) {
            EXPECT_NE(std::string(error.what()).find("real time"), std::string::npos) << error.what();
        }
    }
    ASSERT_EQ(kill(daemon.pid(), SIGINT), 0);
    std::string out;
    std::string err;
    EXPECT_EQ(daemon.waitForExit(out, err), 0) << err;
    EXPECT_NE(out.find("tarn-simd: stopped"), std::string::npos) << out;
}

TEST_F(DaemonProcessTest, AScenarioThatCannotBeUsedStopsTheDaemonWithTheReason) {
    std::ofstream(m_scenario) << "{ \"controllers\": [ { \"computer\": { \"guid\": \"xyz\" } } ] }";
    Daemon daemon(kProgram, m_socket, m_scenario);
    std::string out;
    std::string err;
    EXPECT_EQ(daemon.waitForExit(out, err), 1);
    EXPECT_NE(err.find("the scenario named by TARN_SIM_SCENARIO was refused: "), std::string::npos) << err;
}

constexpr UInt32 kHolderBandwidth = 320;

// A client process that takes the stream device, channel 7 and some bandwidth, says so on `ready`, then waits to
// be killed.
pid_t startHolder(const std::string& socket, int ready) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    char result = 'x';
    try {
        SimClient client(socket, "holder");
        UInt32 connection = 0;
        if (openStreamDevice(client, connection) == kIOReturnSuccess && allocateChannel(client, 7) == kIOReturnSuccess &&
            allocateBandwidth(client, kHolderBandwidth) == kIOReturnSuccess) {
            result = 'r';
        }
        [[maybe_unused]] const ssize_t n = write(ready, &result, 1);
        pause();  // until SIGKILL
    } catch (...) {
        [[maybe_unused]] const ssize_t n = write(ready, &result, 1);
    }
    _exit(1);
}

// Kills the forked client when a failed assertion leaves the test early.
struct Reaper {
    pid_t pid = -1;
    ~Reaper() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// A client killed between taking the stream device, a channel and bandwidth and using them: its connection goes
// with it, and the resource manager gets back at once what nothing streams on; the registers do not wait for a
// reset.
TEST_F(DaemonProcessTest, AKilledClientLosesItsConnectionsChannelsAndBandwidthAtOnce) {
    Daemon daemon(kProgram, m_socket, m_scenario);
    ASSERT_NE(daemon.startLine().find("serving"), std::string::npos);

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    Reaper reaper{startHolder(m_socket, ready[1])};
    const pid_t holder = reaper.pid;
    ASSERT_GT(holder, 0);
    std::string said;
    ASSERT_TRUE(readUntil(ready[0], said, [](const std::string& text) { return !text.empty(); }));
    close(ready[0]);
    close(ready[1]);
    ASSERT_EQ(said, "r");

    SimClient survivor(m_socket, "survivor");
    survivor.subscribe();
    ASSERT_EQ(allocateChannel(survivor, 9), kIOReturnSuccess);
    EXPECT_EQ(channelsHi(survivor), ~(channelMask(7) | channelMask(9)));
    EXPECT_EQ(bandwidthAvailable(survivor), IsochResourceManager::kInitialBandwidth - kHolderBandwidth);
    UInt32 connection = 0;
    EXPECT_EQ(openStreamDevice(survivor, connection), kIOReturnExclusiveAccess);
    const UInt32 generation = survivor.busInfo().generation;

    ASSERT_EQ(kill(holder, SIGKILL), 0);
    ASSERT_EQ(waitpid(holder, nullptr, 0), holder);
    reaper.pid = -1;
    // Its connection went with it: the stream device opens for the survivor.
    EXPECT_EQ(callOpen(survivor, connection), kIOReturnSuccess);
    // Its channel and bandwidth are back in the registers, in the same generation; the survivor's stay taken.
    EXPECT_EQ(channelsHi(survivor), ~channelMask(9));
    EXPECT_EQ(bandwidthAvailable(survivor), IsochResourceManager::kInitialBandwidth);
    EXPECT_EQ(survivor.busInfo().generation, generation) << "given back without a reset";
    EXPECT_TRUE(survivor.takeResetEvents().empty());
}

}  // namespace
