// The demo on the simulator daemon's network (TARN_SIM_SOCKET set), as when the whole suite shares one studio:
// it reports what it reports on a network of its own, and the daemon's bus is the one it worked on; where another
// program holds the daemon's network, it says so. A studio the demo's --scenario names runs on a network of the demo's
// own, whatever TARN_SIM_SOCKET says.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DemoRun.h"
#include "RunningProgram.h"
#include "StudioProcesses.h"
#include "fwsim/bus/FwAddress.h"
#include "fwsim/bus/Transaction.h"
#include "fwsim/daemon/SimClient.h"

namespace demo_test {
namespace {

namespace fs = std::filesystem;

constexpr int kStartBoundMs = 20000;
constexpr int kStopBoundMs = 5000;
// Far beyond the patience the silent daemon's test gives: the demo's start-up and a loaded machine.
constexpr int kEndBoundMs = 30000;

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

UInt32 irmQuadlet(fwsim::daemon::SimClient& client, UInt64 offset) {
    const fwsim::wire::BusInfoReply bus = client.busInfo();
    fwsim::wire::TransactionRequest read;
    read.kind = static_cast<UInt8>(fwsim::TxKind::ReadQuadlet);
    read.destination = bus.resourceManagerId;
    read.offset = offset;
    const fwsim::wire::TransactionReply reply = client.transaction(read);
    EXPECT_EQ(reply.status, kIOReturnSuccess);
    return reply.quadlet;
}

class DemoDaemonTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tarn-demo-daemon-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_base = pattern;
        for (const char* folder : {"/run", "/home-own", "/home-daemon", "/tmp"}) fs::create_directories(m_base + folder);
        fs::permissions(m_base + "/run", fs::perms::owner_all, fs::perm_options::replace);
    }
    void TearDown() override { fs::remove_all(m_base); }

    // tarn-simd on the built-in studio, serving on `socket`, its output kept in tarn-simd.log.
    studiotest::Process startDaemon(const std::string& socket) const {
        return studiotest::Process::withOutputPipe(
            {TARN_SIMD_PROGRAM},
            studiotest::environmentWith({{"TARN_SIM_SOCKET", socket}, {"TARN_SIM_SCENARIO", ""}}),
            m_base + "/tarn-simd.log");
    }
    DemoRun runWith(const std::string& home, std::map<std::string, std::optional<std::string>> environment,
                    std::vector<std::string> arguments = {}) {
        fs::create_directories(home);
        environment["HOME"] = home;
        environment["TMPDIR"] = m_base + "/tmp";
        DemoCall call{std::move(arguments), environment, {}};
        return DemoProcess(call, m_base + "/capture" + std::to_string(++m_runs)).wait();
    }

    std::string m_base;
    int m_runs = 0;
};

TEST_F(DemoDaemonTest, OnTheDaemonsStudioTheReportIsTheOneOfItsOwnNetworkAndTheDaemonsBusCarriesIt) {
    // tarn-simd on the built-in studio, on real time as the demo runs.
    const std::string socket = m_base + "/run/simd.sock";
    studiotest::Process daemon = startDaemon(socket);
    ASSERT_EQ(daemon.readLine(kStartBoundMs).rfind("tarn-simd: serving ", 0), 0u);
    fwsim::daemon::SimClient observer(socket, "demo test");
    const UInt32 bandwidthBefore = irmQuadlet(observer, fwsim::kBandwidthAvailableOffset);

    const DemoRun own = runWith(m_base + "/home-own", {{"TARN_SIM_SOCKET", std::nullopt}});
    const DemoRun shared = runWith(m_base + "/home-daemon", {{"TARN_SIM_SOCKET", socket}});

    EXPECT_EQ(own.exitCode, 0) << own.out << own.err;
    EXPECT_EQ(shared.exitCode, own.exitCode) << shared.out << shared.err;
    EXPECT_EQ(replaceAll(shared.out, m_base + "/home-daemon", "HOME"), replaceAll(own.out, m_base + "/home-own", "HOME"));
    // The restored connections held bandwidth at the daemon's resource manager. When the demo ended, the devices
    // it had set streaming went on: the daemon left them what they stream on, and said how much; the resource
    // manager shows exactly that taken.
    const UInt32 bandwidthAfter = irmQuadlet(observer, fwsim::kBandwidthAvailableOffset);
    daemon.stop(kStopBoundMs);
    std::ifstream logFile(m_base + "/tarn-simd.log");
    const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    const std::smatch left = [&] {
        std::smatch match;
        std::regex_search(log, match, std::regex("left (?:channel [0-9]+, )*([0-9]+) bandwidth units to the devices"));
        return match;
    }();
    ASSERT_FALSE(left.empty()) << log;
    EXPECT_EQ(bandwidthBefore - bandwidthAfter, std::stoul(left[1].str())) << log;
}

// With TarnCoupla's core holding the daemon's network (the computer's stream device is open in it), the demo on the
// same daemon is refused for that, not for a stream device that failed: it says that another program holds the
// network, not that the computer must be restarted.
TEST_F(DemoDaemonTest, WhereAnotherProgramHoldsTheDaemonsNetworkTheDemoSaysSo) {
    const std::string socket = m_base + "/run/simd.sock";
    studiotest::Process daemon = startDaemon(socket);
    ASSERT_EQ(daemon.readLine(kStartBoundMs).rfind("tarn-simd: serving ", 0), 0u);
    fs::create_directories(m_base + "/home-holder");
    inturn::RunningProgram holder(TARN_IN_TURN_MENU, socket, m_base + "/home-holder");
    ASSERT_EQ(holder.nextLine(), "started");

    const DemoRun refused = runWith(m_base + "/home-daemon", {{"TARN_SIM_SOCKET", socket}});

    EXPECT_EQ(refused.exitCode, 2) << refused.out << refused.err;
    EXPECT_NE(refused.err.find("tarn_demo: making the service and its bus manager failed: another program holds the "
                               "FireWire network: the computer's audio and MIDI streams are open in it. Quit that "
                               "program, then run the demo again.\n"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(refused.err.find("Restart the computer"), std::string::npos) << refused.err;
    EXPECT_TRUE(holder.end());
}

// --scenario FILE names the studio: with TARN_SIM_SOCKET set, whether a daemon serves on its socket or none does, the
// demo runs FILE's studio on a network of its own and says so; its report is the one it gives without the variable,
// and the daemon's bus is left as it was.
TEST_F(DemoDaemonTest, TheStudioTheScenarioOptionNamesRunsOnANetworkOfTheDemosOwnWhateverTheSocketSays) {
    const std::string scenario = m_base + "/two-nodes.json";
    std::ofstream(scenario) << R"({
  "name": "Two test nodes",
  "controllers": [ { "computer": { "guid": "0x000A2700000000AA" },
                     "nodes": [ { "model": "testnode", "guid": "0x4C7E1500000000B1", "params": { "modelName": "Left" } },
                                { "model": "testnode", "guid": "0x4C7E1500000000B2",
                                  "params": { "modelName": "Right" } } ] } ]
})";
    const DemoRun own = runWith(m_base + "/home-own", {{"TARN_SIM_SOCKET", std::nullopt}}, {"--scenario", scenario});
    ASSERT_EQ(own.exitCode, 0) << own.out << own.err;
    ASSERT_EQ(own.out.rfind("Tarn demo: the main job on the simulated network \"Two test nodes\"\n", 0), 0u) << own.out;

    const std::string served = m_base + "/run/simd.sock";
    studiotest::Process daemon = startDaemon(served);
    ASSERT_EQ(daemon.readLine(kStartBoundMs).rfind("tarn-simd: serving ", 0), 0u);
    fwsim::daemon::SimClient observer(served, "demo test");
    const UInt32 bandwidthBefore = irmQuadlet(observer, fwsim::kBandwidthAvailableOffset);
    for (const std::string& socket : {m_base + "/run/nobody.sock", served}) {
        SCOPED_TRACE(socket);
        const std::string home = m_base + "/home-" + std::to_string(m_runs);
        const DemoRun run = runWith(home, {{"TARN_SIM_SOCKET", socket}}, {"--scenario", scenario});

        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_EQ(replaceAll(run.out, home, "HOME"), replaceAll(own.out, m_base + "/home-own", "HOME"));
        EXPECT_EQ(run.err, "tarn_demo: --scenario names the studio: " + scenario +
                               " runs on a simulated network of the demo's own, not on the simulator daemon's at " +
                               socket + " (TARN_SIM_SOCKET)\n");
    }
    EXPECT_EQ(irmQuadlet(observer, fwsim::kBandwidthAvailableOffset), bandwidthBefore);
}

// On a daemon that keeps its socket open but does not answer (stopped), the demo gives the daemon up once the
// patience has passed: it ends, failed, and says why.
TEST_F(DemoDaemonTest, OnASilentDaemonTheDemoEndsAfterThePatienceAndSaysWhy) {
    const std::string socket = m_base + "/run/simd.sock";
    studiotest::Process daemon = startDaemon(socket);
    ASSERT_EQ(daemon.readLine(kStartBoundMs).rfind("tarn-simd: serving ", 0), 0u);
    ASSERT_EQ(kill(daemon.pid(), SIGSTOP), 0);
    // Resumed before the daemon is stopped for good, however the test ends.
    const std::shared_ptr<void> resumed(nullptr, [&](void*) { kill(daemon.pid(), SIGCONT); });

    const std::string log = m_base + "/demo.log";
    studiotest::Process demo({TARN_DEMO_PROGRAM},
                             studiotest::environmentWith({{"TARN_SIM_SOCKET", socket},
                                                          {"TARN_SIM_PATIENCE", "0.05"},
                                                          {"HOME", m_base + "/home-daemon"},
                                                          {"TMPDIR", m_base + "/tmp"}}),
                             log);
    const int exitCode = demo.waitForExit(kEndBoundMs);
    std::ifstream logFile(log);
    const std::string said((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(exitCode, 2) << said;
    EXPECT_NE(said.find("the simulated FireWire network has not answered for 0.05 s"), std::string::npos) << said;
}

}  // namespace
}  // namespace demo_test
