// The hardware of the demo: the built-in studio (the scenario file staged with the programs, which the IOKit
// stand-in gives a program started by hand), or the network of another scenario file, made the network the
// platform's IOKit layer sees while this object lives. With TARN_SIM_SOCKET set the network is the simulator
// daemon's instead, which the IOKit stand-in reaches over that socket: the demo then builds none and reads the
// devices on the buses from the daemon, as a bus client would. The built-in studio's file is still read for its
// patch section, which holds only where the daemon serves that studio: its devices on the daemon's buses. The
// studio is named as the daemon names it. This is the demo's only file that reaches into the simulator.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MacTypes.h"

namespace fwsim {
class Network;
namespace daemon {
class SimClient;
}
}  // namespace fwsim

namespace demo {

// The simulator daemon's socket that TARN_SIM_SOCKET names for every program of a session; empty when it names none.
std::string daemonSocket();
// Keeps this process off the daemon: the IOKit layer, which reads TARN_SIM_SOCKET once when it is first used, then
// works on the network the process builds. Called before anything reaches IOKit.
void stayOffTheDaemon();

class SimulatedStudio {
public:
    // The built-in studio when the file name is empty. Throws std::runtime_error when the scenario is refused or
    // the daemon TARN_SIM_SOCKET names cannot be reached.
    explicit SimulatedStudio(const std::string& scenarioFile);
    ~SimulatedStudio();
    SimulatedStudio(const SimulatedStudio&) = delete;
    SimulatedStudio& operator=(const SimulatedStudio&) = delete;

    // The studio's name: its file's, or on the daemon the daemon's; empty when it has none.
    const std::string& name() const { return m_name; }
    // The scenario file the network was built from, or on the daemon the built-in studio's: a file that outlives
    // the demo (the staged one, not the demo's link to it).
    const std::string& file() const { return m_file; }

    // Whether the network is the simulator daemon's, which other programs share.
    bool onTheDaemon() const { return m_daemon != nullptr; }
    // On the daemon: why the demo will not run there, where the daemon serves another studio than the built-in one
    // (other devices on its buses), as a refusal to say before anything on the network changes; empty otherwise.
    std::string anotherStudioOnTheDaemon() const;

    // A device on a bus of the network, as its configuration ROM shows it to whoever reads it.
    struct BusNode {
        std::size_t controller = 0;
        UInt64 guid = 0;
        std::vector<UInt32> configRom;  // quadlets, host order
    };
    // The devices on every bus, the computers left out, controller by controller in physical-id order.
    std::vector<BusNode> devicesOnTheBuses() const;
    std::size_t controllerCount() const;

    // Each bus's devices by GUID, the computers left out, in ascending order.
    using GuidsByBus = std::vector<std::vector<UInt64>>;

private:
    std::vector<BusNode> devicesOfTheDaemon() const;

    std::unique_ptr<fwsim::Network> m_network;       // in this process
    std::unique_ptr<fwsim::daemon::SimClient> m_daemon;  // or the daemon's
    std::string m_name;
    std::string m_file;
    // On the daemon: the built-in studio the demo needs there.
    std::string m_builtInName;
    GuidsByBus m_builtInDevices;
};

}  // namespace demo
