#include "SimulatedStudio.h"

#include <stdexcept>

#include "HostPath.h"
#include "TestTransporter.h"
#include "TestTransporters.h"
#include "fwsim/network/Network.h"
#include "fwsim/scenario/ScenarioLoader.h"

namespace demo {

namespace {

// A device sends each output stream on the channel it was last set to; the simulated test devices start with
// none, so they are given the channels a studio's devices would have been set up with: 0x10 + 2 x the low byte
// of the GUID for the first stream, the next ones after it.
void giveTestDevicesTheirChannels() {
    tarn_test::TestTransporters::script(tarn_test::kAnyNode, [](tarn_test::CTestTransporter& transporter) {
        const UInt32 first = 0x10 + 2 * static_cast<UInt32>(transporter.guid() & 0xFF);
        for (UInt32 stream = 0; stream < 2; ++stream) {
            transporter.script().stream(false, stream).channel = first + stream;
        }
    });
}

}  // namespace

SimulatedStudio::SimulatedStudio(const std::string& scenarioFile) {
    m_file = scenarioFile.empty() ? platform::HostPath(fwsim::kStudioScenarioPath) : scenarioFile;
    fwsim::ScenarioLoad load = fwsim::loadScenarioFile(m_file);
    if (!load.network) {
        throw std::runtime_error(scenarioFile.empty() ? "the built-in studio network was refused: " + load.error
                                                      : "the scenario was refused: " + load.error);
    }
    m_network = std::move(load.network);
    m_name = load.name;
    m_network->activate();
    giveTestDevicesTheirChannels();
}

SimulatedStudio::~SimulatedStudio() { tarn_test::TestTransporters::reset(); }

std::size_t SimulatedStudio::controllerCount() const { return m_network->controllerCount(); }

std::vector<SimulatedStudio::BusNode> SimulatedStudio::devicesOnTheBuses() const {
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
