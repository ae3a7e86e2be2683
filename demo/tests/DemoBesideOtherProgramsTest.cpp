// The demo on a simulator daemon's network where another program (the patchbay's library, as in the programs-in-turn
// test) made links between devices and went, leaving their streams to the devices. The daemon serves on a thread of
// the test and keeps its nodes' logs, so what the network holds and what the devices received are read from the
// simulator itself:
// - on another studio than the built-in one the demo refuses before anything on the network changes, saying which
//   studio the daemon serves and which one the demo needs;
// - on the built-in studio (under a name of the daemon's) it runs, names the studio as the daemon does, and says
//   which devices' streams, left running by the other program, it stopped; where it then fails, it says so too, and
//   names only files that are still there.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DaemonTestSupport.h"
#include "DemoRun.h"
#include "RunningProgram.h"
#include "fwsim/bus/Irm.h"
#include "fwsim/network/Network.h"
#include "fwsim/scenario/ScenarioLoader.h"

namespace demo_test {
namespace {

namespace fs = std::filesystem;

// A radio-drama studio nobody here wrote: an HB7 board, a ZK16, a QD4, two KSVs (one in its MIDI-interface
// layout), a VTR08 at S200 and a test node at S100 last, names in several scripts, another bus client on channel
// 48. The first KSV and the test node carry GUIDs the built-in studio's patch names, so a demo that patched first and
// looked afterwards would get as far as the master's word clock before it found a device missing.
std::string radioDrama(const std::string& name) {
    return R"({
  "name": ")" + name + R"(",
  "controllers": [
    { "computer": { "guid": "0x000A2700000D0001", "speed": 400 },
      "irm": { "channels": [ 48 ], "bandwidth": 300 },
      "nodes": [
        { "model": "hb7", "guid": "0x4C7E1500000D00B7", "params": { "profile": "hb7" } },
        { "model": "hb7", "guid": "0x4C7E1500000D0016", "params": { "profile": "zk16" } },
        { "model": "hb7", "guid": "0x4C7E1500000D00D4", "params": { "profile": "qd4" } },
        { "model": "ksv", "guid": "0x4C7E15F000070001", "params": { "nickname": "Регия" } },
        { "model": "ksv", "guid": "0x4C7E15F0000D0002", "params": { "nickname": "音響", "plugLayouts": 1 } },
        { "model": "vtr08", "guid": "0x7A300800000D0001", "speed": 200, "params": { "modelName": "VTR08" } },
        { "model": "testnode", "guid": "0x4C7E150000000001", "speed": 100, "params": { "modelName": "Ηχητικά" } }
      ] }
  ]
})";
}

// Each link the other program leaves running: the first device's second audio output to the second's first audio
// input (the patchbay program's "link").
const std::vector<std::string> kRadioDramaLinks = {"link 4c7e1500000d00d4 4c7e1500000d0016",
                                                   "link 4c7e15f0000d0002 4c7e15f000070001",
                                                   "link 7a300800000d0001 4c7e1500000d00d4"};
// On the built-in studio: the KSV to the QD4, the QD4 to the ZK16, the VTR08 to the WV9.
const std::string kKsvToQd4 = "link 4c7e15f000070001 4c7e1500000000d4";
const std::string kQd4ToZk16 = "link 4c7e1500000000d4 4c7e150000120001";
const std::string kVtr08ToWv9 = "link 7a30080000000001 4c7e1500000000f9";
constexpr UInt64 kBuiltInQd4 = 0x4C7E1500000000D4ull;

// The built-in studio as the build stages it, and its scenario under another name.
const std::string kStagedStudio = TARN_STUDIO_STAGE_DIR "/Library/Application Support/Tarn/Simulator/studio.json";

std::string builtInStudioNamed(const std::string& name) {
    std::ifstream in(kStagedStudio);
    std::stringstream text;
    text << in.rdbuf();
    std::string scenario = text.str();
    const std::string builtInName = "\"name\": \"Default studio\"";
    const std::size_t at = scenario.find(builtInName);
    if (at != std::string::npos) scenario.replace(at, builtInName.size(), "\"name\": \"" + name + "\"");
    return scenario;
}

std::string hexOf(UInt64 guid) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(guid));
    return text;
}

// What the network holds, as the devices and the resource manager show it.
struct Held {
    UInt32 bandwidth = 0;
    UInt32 channelsHi = 0;
    UInt32 channelsLo = 0;
    std::vector<std::vector<fwsim::Transmission>> devices;  // each device's running output, in bus order
    bool operator==(const Held&) const = default;
};

void PrintTo(const Held& held, std::ostream* out) {
    *out << held.bandwidth << " units free, channels free " << std::hex << held.channelsHi << " " << held.channelsLo
         << std::dec << "; the devices hold";
    for (const auto& device : held.devices) {
        *out << " [";
        for (const fwsim::Transmission& stream : device) *out << " channel " << int{stream.channel} << ": " << stream.units;
        *out << " ]";
    }
}

// A daemon on a thread of the test, serving a studio with its nodes' logs kept, on real time as the demo runs.
class SharedStudio {
public:
    explicit SharedStudio(const std::string& scenario) {
        fwsim::ScenarioLoad load = fwsim::loadScenarioText(scenario, "studio.json");
        if (!load.network) throw std::runtime_error(load.error);
        m_network = std::move(load.network);
        fwsim::daemon::ServerOptions options = daemontest::optionsFor(m_socket);
        options.virtualTime = false;
        options.keepLogs = true;
        options.studio = load.name;
        m_server = std::make_unique<daemontest::ServerThread>(*m_network, options);
        if (!m_server->startError().empty()) throw std::runtime_error(m_server->startError());
    }

    const std::string& socket() const { return m_socket; }

    // Another bus client's units, held from now on.
    void anotherClientHolds(UInt32 units) {
        std::lock_guard lock(m_network->mutex());
        m_network->controller(0).bus().irm().setPreallocated({}, units);
    }

    // The other program's links, made and left running when it went; false when one was not made.
    bool leaveLinksRunning(const std::vector<std::string>& links) {
        fs::create_directories(m_folder.path() + "/home-patchbay");
        inturn::RunningProgram patchbay(TARN_IN_TURN_PATCHBAY, m_socket, m_folder.path() + "/home-patchbay");
        if (patchbay.nextLine() != "started") return false;
        for (const std::string& link : links) {
            if (patchbay.ask(link) != "linked") return false;
        }
        return patchbay.end();
    }

    Held held() {
        std::lock_guard lock(m_network->mutex());
        fwsim::Bus& bus = m_network->controller(0).bus();
        Held now{bus.irm().bandwidthAvailable(), bus.irm().channelsAvailableHi(), bus.irm().channelsAvailableLo(), {}};
        for (fwsim::Node* node : devices()) now.devices.push_back(node->model()->holding());
        return now;
    }

    // The GUIDs of the devices whose output holds a stream, in ascending order.
    std::vector<UInt64> sending() {
        std::lock_guard lock(m_network->mutex());
        std::vector<UInt64> guids;
        for (fwsim::Node* node : devices()) {
            if (!node->model()->holding().empty()) guids.push_back(node->guid());
        }
        std::sort(guids.begin(), guids.end());
        return guids;
    }

    void forgetWhatTheDevicesReceived() {
        std::lock_guard lock(m_network->mutex());
        for (fwsim::Node* node : devices()) node->clearLog();
    }

    // Every write and lock a device received since the logs were cleared, one line each.
    std::string changesTheDevicesReceived() {
        std::lock_guard lock(m_network->mutex());
        std::string changes;
        for (fwsim::Node* node : devices()) {
            for (const fwsim::LoggedTransaction& t : node->log()) {
                if (t.kind != fwsim::TxKind::ReadQuadlet && t.kind != fwsim::TxKind::ReadBlock)
                    changes += hexOf(node->guid()) + ": " + t.describe() + "\n";
            }
        }
        return changes;
    }

    DemoRun runTheDemo() {
        const std::string home = m_folder.path() + "/home-demo";
        fs::create_directories(home);
        fs::create_directories(temporaryFolder());
        DemoCall call{{}, {{"TARN_SIM_SOCKET", m_socket}, {"HOME", home}, {"TMPDIR", temporaryFolder()}}, {}};
        return DemoProcess(call, m_folder.path() + "/capture").wait();
    }

    std::string temporaryFolder() const { return m_folder.path() + "/tmp"; }

private:
    // The nodes of the first bus other than the computer, under the network's lock.
    std::vector<fwsim::Node*> devices() {
        std::vector<fwsim::Node*> found;
        for (fwsim::Node* node : m_network->controller(0).bus().nodes()) {
            if (node != &m_network->controller(0).computerNode()) found.push_back(node);
        }
        return found;
    }

    daemontest::TempFolder m_folder;
    std::string m_socket = m_folder.path() + "/simd.sock";
    std::unique_ptr<fwsim::Network> m_network;
    std::unique_ptr<daemontest::ServerThread> m_server;
};

// The radio-drama studio's devices under a name: its own, the built-in studio's, none.
struct StudioCase {
    const char* test;
    const char* name;
    const char* told;  // as the refusal names the studio the daemon serves
};

void PrintTo(const StudioCase& studio, std::ostream* out) { *out << studio.test; }

class DemoOnAnotherStudioTest : public testing::TestWithParam<StudioCase> {};

TEST_P(DemoOnAnotherStudioTest, RefusesBeforeAnythingChangesNamingTheDaemonsStudioAndTheOneItNeeds) {
    SharedStudio studio(radioDrama(GetParam().name));
    ASSERT_TRUE(studio.leaveLinksRunning(kRadioDramaLinks));
    const Held before = studio.held();
    ASSERT_NE(before.channelsHi, ~0u) << "the other program's links hold no channel";
    studio.forgetWhatTheDevicesReceived();

    const DemoRun demo = studio.runTheDemo();

    EXPECT_EQ(demo.exitCode, 2) << demo.out << demo.err;
    EXPECT_EQ(demo.out, "");
    EXPECT_EQ(demo.err, "tarn_demo: the simulator daemon at " + studio.socket() + " (TARN_SIM_SOCKET) serves " +
                            GetParam().told +
                            ", and the demo runs there only on the built-in studio \"Default studio\"; nothing on "
                            "the daemon's network was changed. Without TARN_SIM_SOCKET the demo runs the built-in "
                            "studio on a network of its own, and with --scenario FILE the studio FILE describes.\n");
    EXPECT_EQ(studio.held(), before);
    EXPECT_EQ(studio.changesTheDevicesReceived(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Named, DemoOnAnotherStudioTest,
    testing::Values(StudioCase{"OfItsOwnName", "Hörspielstudio „Funkhaus“", "\"Hörspielstudio „Funkhaus“\""},
                    StudioCase{"NamedAsTheBuiltIn", "Default studio",
                               "a studio named \"Default studio\" whose devices are not the built-in studio's"},
                    StudioCase{"WithoutAName", "", "a studio without a name"}),
    [](const testing::TestParamInfo<StudioCase>& studio) { return studio.param.test; });

// The built-in studio, which the daemon calls "Studio B": the demo runs on it, its first line naming it so, and
// replaces what the other program left running, saying whose streams it stopped. The devices sending before it ran
// are the QD4, the KSV and the VTR08; the QD4 only listens in the demo's patch, so afterwards it sends nothing.
TEST(DemoOnTheBuiltInStudioTest, NamesTheDaemonsStudioAndTheStreamsOtherProgramsLeftThatItStopped) {
    SharedStudio studio(builtInStudioNamed("Studio B"));
    ASSERT_TRUE(studio.leaveLinksRunning({kKsvToQd4, kQd4ToZk16, kVtr08ToWv9}));
    ASSERT_EQ(studio.sending(), (std::vector<UInt64>{kBuiltInQd4, 0x4C7E15F000070001ull, 0x7A30080000000001ull}));

    const DemoRun demo = studio.runTheDemo();

    EXPECT_EQ(demo.exitCode, 0) << demo.out << demo.err;
    EXPECT_EQ(demo.out.rfind("Tarn demo: the main job on the simulated network \"Studio B\"\n", 0), 0u) << demo.out;
    EXPECT_NE(demo.out.find("Disconnected everything: 0 connections left.\n"
                            "Stopped the streams other programs had left running on QD4, KSV and VTR08.\n"
                            "Applied the saved configuration again.\n"),
              std::string::npos)
        << demo.out;
    EXPECT_EQ(demo.err, "");
    const std::vector<UInt64> after = studio.sending();
    EXPECT_EQ(std::count(after.begin(), after.end(), kBuiltInQd4), 0);
}

// With another bus client holding 3,000 units the demo's patch finds no room for the RJ6's streams, after it has
// stopped the QD4's and the KSV's, which the other program left running; the patch is taken back whole, so neither
// sends again: both are said, and the scenario file the failure names is the staged one, which is still there when
// the demo has ended (not the link in the demo's own folder).
TEST(DemoOnTheBuiltInStudioTest, AFailureAfterItStoppedWhatAnotherProgramLeftSaysSoAndNamesAFileThatStays) {
    SharedStudio studio(builtInStudioNamed("Default studio"));
    studio.anotherClientHolds(3000);
    ASSERT_TRUE(studio.leaveLinksRunning({kKsvToQd4, kQd4ToZk16}));
    ASSERT_EQ(studio.sending(), (std::vector<UInt64>{kBuiltInQd4, 0x4C7E15F000070001ull}));

    const DemoRun demo = studio.runTheDemo();

    EXPECT_EQ(demo.exitCode, 2) << demo.out << demo.err;
    const std::string failed = "tarn_demo: patching the studio failed: ";
    ASSERT_EQ(demo.err.rfind(failed, 0), 0u) << demo.err;
    const std::string named = demo.err.substr(failed.size(), demo.err.find(": patch.") - failed.size());
    EXPECT_TRUE(fs::exists(named)) << named;
    EXPECT_EQ(fs::weakly_canonical(named), fs::weakly_canonical(kStagedStudio)) << named;
    EXPECT_NE(demo.err.find(": patch.connections[3]: RJ6 (0x4C7E1500000000E6) audio out 1 -> QD4 "
                            "(0x4C7E1500000000D4) audio in 1: code 1005 ("),
              std::string::npos)
        << demo.err;
    EXPECT_NE(demo.err.find("\ntarn_demo: before that, the demo stopped the streams other programs had left running "
                            "on QD4 and KSV\n"),
              std::string::npos)
        << demo.err;
    EXPECT_EQ(studio.sending(), std::vector<UInt64>{});
}

}  // namespace
}  // namespace demo_test
