#include "SimulatedStudio.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "HostPath.h"
#include "TestTransporters.h"
#include "fwsim/bus/FwAddress.h"
#include "fwsim/bus/Transaction.h"
#include "fwsim/daemon/SimClient.h"
#include "fwsim/network/Controller.h"
#include "fwsim/network/Network.h"
#include "fwsim/scenario/ScenarioLoader.h"

namespace demo {

namespace {

// The variable that points every program of a session at the simulator daemon's socket.
constexpr char kDaemonSocketVariable[] = "TARN_SIM_SOCKET";

// IEEE 1394 self-ID packet 0: "10" in the top two bits, the physical id in bits 24-29; bit 23 marks the
// extended packets (1-3) that follow it, which carry no node of their own.
constexpr UInt32 kSelfIdTypeShift = 30;
constexpr UInt32 kSelfIdType = 2;
constexpr UInt32 kSelfIdExtended = 1u << 23;
constexpr UInt32 kSelfIdPhyShift = 24;
constexpr UInt32 kPhyIdMask = 0x3F;
// A node id on the local bus: bus number 0x3FF, then the physical id.
constexpr UInt16 kLocalBusNodeId = 0xFFC0;
// The bus-info block: the GUID's high and low halves are its quadlets 3 and 4 (IEEE 1212).
constexpr std::size_t kGuidHighQuadlet = 3;
constexpr std::size_t kGuidLowQuadlet = 4;

// The devices of the network's buses by GUID, the computers left out.
SimulatedStudio::GuidsByBus guidsOf(fwsim::Network& network) {
    SimulatedStudio::GuidsByBus buses(network.controllerCount());
    std::lock_guard lock(network.mutex());
    for (std::size_t c = 0; c < network.controllerCount(); ++c) {
        fwsim::Controller& controller = network.controller(c);
        for (fwsim::Node* node : controller.bus().nodes()) {
            if (node != &controller.computerNode()) buses[c].push_back(node->guid());
        }
        std::sort(buses[c].begin(), buses[c].end());
    }
    return buses;
}

// The node ids of the daemon's bus, as its self-ID packets give them, the computer's left out.
std::vector<UInt16> deviceIdsOf(const fwsim::wire::BusInfoReply& bus) {
    std::vector<UInt16> ids;
    for (const UInt32 selfId : bus.selfIds) {
        if ((selfId >> kSelfIdTypeShift) != kSelfIdType || (selfId & kSelfIdExtended) != 0) continue;
        const auto nodeId = static_cast<UInt16>(kLocalBusNodeId | ((selfId >> kSelfIdPhyShift) & kPhyIdMask));
        if (nodeId != bus.localNodeId) ids.push_back(nodeId);
    }
    return ids;
}

// A quadlet of a node's configuration ROM on the daemon's bus, as a bus client reads it; none where the node does
// not answer.
std::optional<UInt32> romQuadlet(fwsim::daemon::SimClient& daemon, UInt32 controller,
                                 const fwsim::wire::BusInfoReply& bus, UInt16 nodeId, std::size_t index) {
    fwsim::wire::TransactionRequest read;
    read.controller = controller;
    read.kind = static_cast<UInt8>(fwsim::TxKind::ReadQuadlet);
    read.destination = nodeId;
    read.offset = fwsim::kConfigRomOffset + 4 * index;
    read.generation = bus.generation;
    read.failOnReset = true;
    const fwsim::wire::TransactionReply reply = daemon.transaction(read);
    if (reply.status != kIOReturnSuccess) return std::nullopt;
    return reply.quadlet;
}

// A studio's name as the sentences give it, in quotes.
std::string quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

std::string daemonSocket() {
    const char* socket = std::getenv(kDaemonSocketVariable);
    return socket != nullptr ? socket : "";
}

void stayOffTheDaemon() { unsetenv(kDaemonSocketVariable); }

SimulatedStudio::SimulatedStudio(const std::string& scenarioFile) {
    // The built-in studio's file is reached through the demo's own system root, a folder the demo removes: messages
    // name the staged file the link leads to.
    std::error_code unresolved;
    const std::string builtIn = platform::HostPath(fwsim::kStudioScenarioPath);
    const std::filesystem::path staged = std::filesystem::canonical(builtIn, unresolved);
    m_file = !scenarioFile.empty() ? scenarioFile : unresolved ? builtIn : staged.string();
    fwsim::ScenarioLoad load = fwsim::loadScenarioFile(m_file);
    if (!load.network) {
        throw std::runtime_error(scenarioFile.empty() ? "the built-in studio network was refused: " + load.error
                                                      : "the scenario was refused: " + load.error);
    }
    m_name = load.name;
    if (const std::string socket = daemonSocket(); !socket.empty()) {
        // The daemon's network is the hardware: the one just read stays unused, and none becomes active here. It
        // says which devices the daemon must serve for the built-in studio's patch to hold there.
        m_daemon = std::make_unique<fwsim::daemon::SimClient>(socket, "tarn_demo");
        m_builtInName = load.name;
        m_builtInDevices = guidsOf(*load.network);
        m_name = m_daemon->welcome().studio;
    } else {
        m_network = std::move(load.network);
        m_network->activate();
    }
}

SimulatedStudio::~SimulatedStudio() { tarn_test::TestTransporters::reset(); }

std::size_t SimulatedStudio::controllerCount() const {
    return m_daemon ? m_daemon->welcome().controllers : m_network->controllerCount();
}

std::string SimulatedStudio::anotherStudioOnTheDaemon() const {
    if (!m_daemon) return {};
    // The devices on the daemon's buses by the GUIDs their configuration ROMs give: a read of two quadlets each,
    // which changes nothing on the network.
    GuidsByBus served(m_daemon->welcome().controllers);
    for (UInt32 c = 0; c < served.size(); ++c) {
        const fwsim::wire::BusInfoReply bus = m_daemon->busInfo(c);
        for (const UInt16 nodeId : deviceIdsOf(bus)) {
            const std::optional<UInt32> high = romQuadlet(*m_daemon, c, bus, nodeId, kGuidHighQuadlet);
            const std::optional<UInt32> low = romQuadlet(*m_daemon, c, bus, nodeId, kGuidLowQuadlet);
            served[c].push_back(high && low ? (UInt64{*high} << 32) | *low : 0);
        }
        std::sort(served[c].begin(), served[c].end());
    }
    if (served == m_builtInDevices) return {};
    const std::string studio = m_name.empty()             ? "a studio without a name"
                               : m_name == m_builtInName ? "a studio named " + quoted(m_name) +
                                                               " whose devices are not the built-in studio's"
                                                         : quoted(m_name);
    return "the simulator daemon at " + daemonSocket() + " (TARN_SIM_SOCKET) serves " + studio +
           ", and the demo runs there only on the built-in studio " + quoted(m_builtInName) +
           "; nothing on the daemon's network was changed. Without TARN_SIM_SOCKET the demo runs the built-in studio "
           "on a network of its own, and with --scenario FILE the studio FILE describes.";
}

std::vector<SimulatedStudio::BusNode> SimulatedStudio::devicesOfTheDaemon() const {
    std::vector<BusNode> found;
    for (UInt32 c = 0; c < m_daemon->welcome().controllers; ++c) {
        const fwsim::wire::BusInfoReply bus = m_daemon->busInfo(c);
        for (const UInt16 nodeId : deviceIdsOf(bus)) {
            // The configuration ROM quadlet by quadlet, as far as the node answers (at most its 1 KB).
            BusNode node{c, 0, {}};
            for (std::size_t at = 0; at < fwsim::kConfigRomMaxBytes / 4; ++at) {
                const std::optional<UInt32> quadlet = romQuadlet(*m_daemon, c, bus, nodeId, at);
                if (!quadlet) break;
                node.configRom.push_back(*quadlet);
            }
            if (node.configRom.size() > kGuidLowQuadlet) {
                node.guid = (UInt64{node.configRom[kGuidHighQuadlet]} << 32) | node.configRom[kGuidLowQuadlet];
            }
            found.push_back(std::move(node));
        }
    }
    return found;
}

std::vector<SimulatedStudio::BusNode> SimulatedStudio::devicesOnTheBuses() const {
    if (m_daemon) return devicesOfTheDaemon();
    std::vector<BusNode> found;
    std::lock_guard lock(m_network->mutex());
    for (std::size_t c = 0; c < m_network->controllerCount(); ++c) {
        fwsim::Controller& controller = m_network->controller(c);
        for (fwsim::Node* node : controller.bus().nodes()) {
            if (node == &controller.computerNode()) continue;
            found.push_back({c, node->guid(), node->configRom()});
        }
    }
    return found;
}

}  // namespace demo
