#include "SimulatedStudio.h"

#include <stdexcept>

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
    fwsim::ScenarioLoad load =
        scenarioFile.empty() ? fwsim::loadDefaultScenario() : fwsim::loadScenarioFile(scenarioFile);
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

}  // namespace demo
