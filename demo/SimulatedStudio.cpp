#include "SimulatedStudio.h"

#include <cstdlib>
#include <stdexcept>

#include "HostPath.h"
#include "TestTransporters.h"
#include "fwsim/bus/FwAddress.h"
#include "fwsim/bus/Transaction.h"
#include "fwsim/daemon/SimClient.h"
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

}  // namespace

std::string daemonSocket() {
    const char* socket = std::getenv(kDaemonSocketVariable);
    return socket != nullptr ? socket : "";
}

void stayOffTheDaemon() { unsetenv(kDaemonSocketVariable); }

SimulatedStudio::SimulatedStudio(const std::string& scenarioFile) {
    m_file = scenarioFile.empty() ? platform::HostPath(fwsim::kStudioScenarioPath) : scenarioFile;
    fwsim::ScenarioLoad load = fwsim::loadScenarioFile(m_file);
    if (!load.network) {
        throw std::runtime_error(scenarioFile.empty() ? "the built-in studio network was refused: " + load.error
                                                      : "the scenario was refused: " + load.error);
    }
    m_name = load.name;
    if (const std::string socket = daemonSocket(); !socket.empty()) {
        // The daemon's network is the hardware: the one just read stays unused, and none becomes active here.
        m_daemon = std::make_unique<fwsim::daemon::SimClient>(socket, "tarn_demo");
    } else {
        m_network = std::move(load.network);
        m_network->activate();
    }
}

SimulatedStudio::~SimulatedStudio() { tarn_test::TestTransporters::reset(); }

std::size_t SimulatedStudio::controllerCount() const {
    return m_daemon ? m_daemon->welcome().controllers : m_network->controllerCount();
}

std::vector<SimulatedStudio::BusNode> SimulatedStudio::devicesOfTheDaemon() const {
    std::vector<BusNode> found;
    for (UInt32 c = 0; c < m_daemon->welcome().controllers; ++c) {
        const fwsim::wire::BusInfoReply bus = m_daemon->busInfo(c);
        for (const UInt32 selfId : bus.selfIds) {
            if ((selfId >> kSelfIdTypeShift) != kSelfIdType || (selfId & kSelfIdExtended) != 0) continue;
            const auto nodeId = static_cast<UInt16>(kLocalBusNodeId | ((selfId >> kSelfIdPhyShift) & kPhyIdMask));
            if (nodeId == bus.localNodeId) continue;
            // The configuration ROM quadlet by quadlet, as far as the node answers (at most its 1 KB).
            BusNode node{c, 0, {}};
            for (UInt32 at = 0; at < fwsim::kConfigRomMaxBytes; at += 4) {
                fwsim::wire::TransactionRequest read;
                read.controller = c;
                read.kind = static_cast<UInt8>(fwsim::TxKind::ReadQuadlet);
                read.destination = nodeId;
                read.offset = fwsim::kConfigRomOffset + at;
                read.generation = bus.generation;
                read.failOnReset = true;
                const fwsim::wire::TransactionReply reply = m_daemon->transaction(read);
                if (reply.status != kIOReturnSuccess) break;
                node.configRom.push_back(reply.quadlet);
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
