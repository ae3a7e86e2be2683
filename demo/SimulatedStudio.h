// The hardware of the demo: the simulator's built-in studio network (the computer and two test devices), made
// the network the platform's IOKit layer sees while this object lives.
#pragma once

#include <memory>
#include <string>

namespace fwsim {
class Network;
}

namespace demo {

class SimulatedStudio {
public:
    // Throws std::runtime_error when the built-in scenario is refused.
    SimulatedStudio();
    ~SimulatedStudio();
    SimulatedStudio(const SimulatedStudio&) = delete;
    SimulatedStudio& operator=(const SimulatedStudio&) = delete;

    const std::string& name() const { return m_name; }

private:
    std::unique_ptr<fwsim::Network> m_network;
    std::string m_name;
};

}  // namespace demo
