// The hardware of the demo: the simulator's built-in studio network (the computer, two test devices and a
// VTR08), or the network of a scenario file, made the network the platform's IOKit layer sees while this object lives. This is
// the demo's only file that reaches into the simulator.
#pragma once

#include <memory>
#include <string>

namespace fwsim {
class Network;
}

namespace demo {

class SimulatedStudio {
public:
    // The built-in studio when the file name is empty. Throws std::runtime_error when the scenario is refused.
    explicit SimulatedStudio(const std::string& scenarioFile);
    ~SimulatedStudio();
    SimulatedStudio(const SimulatedStudio&) = delete;
    SimulatedStudio& operator=(const SimulatedStudio&) = delete;

    const std::string& name() const { return m_name; }

private:
    std::unique_ptr<fwsim::Network> m_network;
    std::string m_name;
};

}  // namespace demo
