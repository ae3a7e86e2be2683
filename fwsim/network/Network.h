// The simulated machine: the computer's FireWire controllers with their buses, the registry the IOKit stand-in
// reads, and the kernel services. One lock guards it all. The IOKit stand-in works on the active network; a
// process has at most one active at a time (tests activate theirs through SimNetwork, the demo the default one).
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "fwsim/network/Controller.h"
#include "fwsim/registry/Registry.h"

namespace fwsim {

class Network {
public:
    Network();
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    Controller& addController(const Computer& description = Computer{});
    Controller& controller(std::size_t index) { return *m_controllers.at(index); }
    std::size_t controllerCount() const { return m_controllers.size(); }

    // The power-on bus reset of every controller: nodes get their ids and registry entries.
    void start();

    // Unique in the process, never reused: lets holders of old handles tell this network from a later one.
    UInt64 serial() const { return m_serial; }
    Registry& registry() { return m_registry; }
    std::recursive_mutex& mutex() { return *m_mutex; }

    // Whether the network keeps what tests read of its traffic: every node's log of the transactions it received
    // (controllers added later too), and the kernel services' logs of the calls the daemon serves (it records a
    // call only then). Kept unless switched off; switching off empties the nodes' logs.
    void keepLogs(bool keep);
    bool keepsLogs() const { return m_keepLogs; }

    // The FireWire object behind a registry entry: a controller, or a node (by GUID) of a controller.
    struct FireWireTarget {
        Controller* controller = nullptr;
        std::optional<UInt64> nodeGuid;  // empty for the controller itself
    };
    std::optional<FireWireTarget> fireWireTarget(EntryId entry);

    // The network the IOKit stand-in sees; destroying the active network deactivates it.
    static Network* active();
    void activate();
    void deactivate();

    // Whether the IOKit stand-in may still build the studio of a program started by hand (on its first use,
    // when no network is active): not once any network has been active in the process, nor in a process that
    // builds its own networks and said so (the test builder does, so a test never meets the built-in studio).
    static bool studioOnFirstUse();
    static void setStudioOnFirstUse(bool allowed);

private:
    UInt64 m_serial;
    std::shared_ptr<std::recursive_mutex> m_mutex;
    Registry m_registry;
    std::vector<std::unique_ptr<Controller>> m_controllers;
    bool m_keepLogs = true;
};

}  // namespace fwsim
