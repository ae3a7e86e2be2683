// The demo on a simulator daemon that serves another studio than the built-in one, where another program (the
// patchbay's library, as in the programs-in-turn test) made links between devices and went, leaving their streams
// to the devices: the demo refuses before anything on the network changes, saying which studio the daemon serves
// and which the demo needs. The daemon serves on a thread of the test, keeping its nodes' logs, so what the devices
// received is read from the devices themselves.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <ostream>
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

// The links the other program leaves running: each the first device's second audio output to the second's first
// audio input (the patchbay program's "link").
const char* const kLinks[] = {"link 4c7e1500000d00d4 4c7e1500000d0016", "link 4c7e15f0000d0002 4c7e15f000070001",
                              "link 7a300800000d0001 4c7e1500000d00d4"};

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

// The radio-drama studio's devices under a name: its own, the built-in studio's, none.
struct StudioCase {
    const char* test;
    const char* name;
};

void PrintTo(const StudioCase& studio, std::ostream* out) { *out << studio.test; }

// The daemon on the radio-drama studio, serving on a thread of the test with its nodes' logs kept.
class DemoOnAnotherStudioTest : public testing::TestWithParam<StudioCase> {
protected:
    void SetUp() override {
        fwsim::ScenarioLoad load = fwsim::loadScenarioText(radioDrama(GetParam().name), "radio-drama.json");
        ASSERT_TRUE(load.network) << load.error;
        m_network = std::move(load.network);
        fwsim::daemon::ServerOptions options = daemontest::optionsFor(m_socket);
        options.virtualTime = false;
        options.keepLogs = true;
        options.studio = load.name;
        m_server = std::make_unique<daemontest::ServerThread>(*m_network, options);
        ASSERT_EQ(m_server->startError(), "");
    }

    // The other program's links, made and left running when it went.
    void leaveLinksRunning() {
        fs::create_directories(m_folder.path() + "/home-patchbay");
        inturn::RunningProgram patchbay(TARN_IN_TURN_PATCHBAY, m_socket, m_folder.path() + "/home-patchbay");
        ASSERT_EQ(patchbay.nextLine(), "started");
        for (const char* link : kLinks) ASSERT_EQ(patchbay.ask(link), "linked") << link;
        ASSERT_TRUE(patchbay.end());
    }

    Held held() {
        std::lock_guard lock(m_network->mutex());
        fwsim::Bus& bus = m_network->controller(0).bus();
        Held now{bus.irm().bandwidthAvailable(), bus.irm().channelsAvailableHi(), bus.irm().channelsAvailableLo(), {}};
        for (fwsim::Node* node : bus.nodes()) {
            if (node != &m_network->controller(0).computerNode()) now.devices.push_back(node->model()->holding());
        }
        return now;
    }

    void forgetWhatTheDevicesReceived() {
        std::lock_guard lock(m_network->mutex());
        for (fwsim::Node* node : m_network->controller(0).bus().nodes()) node->clearLog();
    }

    // Every write and lock any device received since the logs were cleared, one line each.
    std::string changesTheDevicesReceived() {
        std::lock_guard lock(m_network->mutex());
        std::string changes;
        for (fwsim::Node* node : m_network->controller(0).bus().nodes()) {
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
        fs::create_directories(m_folder.path() + "/tmp");
        DemoCall call{{}, {{"TARN_SIM_SOCKET", m_socket}, {"HOME", home}, {"TMPDIR", m_folder.path() + "/tmp"}}, {}};
        return DemoProcess(call, m_folder.path() + "/capture").wait();
    }

    daemontest::TempFolder m_folder;
    std::string m_socket = m_folder.path() + "/simd.sock";
    std::unique_ptr<fwsim::Network> m_network;
    std::unique_ptr<daemontest::ServerThread> m_server;
};

// The studio the daemon serves, as the refusal names it.
std::string servedStudio(const std::string& name) {
    if (name.empty()) return "a studio without a name";
    if (name == "Default studio") return "a studio named \"Default studio\" whose devices are not the built-in studio's";
    return "\"" + name + "\"";
}

TEST_P(DemoOnAnotherStudioTest, RefusesBeforeAnythingChangesNamingTheDaemonsStudioAndTheOneItNeeds) {
    leaveLinksRunning();
    const Held before = held();
    ASSERT_NE(before.channelsHi, ~0u) << "the other program's links hold no channel";
    forgetWhatTheDevicesReceived();

    const DemoRun demo = runTheDemo();

    EXPECT_EQ(demo.exitCode, 2) << demo.out << demo.err;
    EXPECT_EQ(demo.out, "");
    EXPECT_EQ(demo.err, "tarn_demo: the simulator daemon at " + m_socket + " (TARN_SIM_SOCKET) serves " +
                            servedStudio(GetParam().name) +
                            ", and the demo runs there only on the built-in studio \"Default studio\"; nothing on "
                            "the daemon's network was changed. Without TARN_SIM_SOCKET the demo runs the built-in "
                            "studio on a network of its own, and with --scenario FILE the studio FILE describes.\n");
    EXPECT_EQ(held(), before);
    EXPECT_EQ(changesTheDevicesReceived(), "");
}

INSTANTIATE_TEST_SUITE_P(Named, DemoOnAnotherStudioTest,
                         testing::Values(StudioCase{"OfItsOwnName", "Hörspielstudio „Funkhaus“"},
                                         StudioCase{"NamedAsTheBuiltIn", "Default studio"},
                                         StudioCase{"WithoutAName", ""}),
                         [](const testing::TestParamInfo<StudioCase>& studio) { return studio.param.test; });

}  // namespace
}  // namespace demo_test
