// Internal to the IOKit stand-in: the registry the IOKit calls read, wherever it is. A program on its own
// reads its process's active network; a program on the shared studio (TARN_SIM_SOCKET) asks the simulator
// daemon through the link. Each IOKit call is written once against this and does not care which.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "IOKitTypes.h"
#include "fwsim/network/Network.h"

namespace iokitsim {

class RemoteLink;

class RegistrySource {
public:
    // The registry IOKit works on now: the daemon's when the process is linked to one, else the active
    // network's (which a program started by hand may build on first use); none when there is neither.
    static RegistrySource current();

    explicit operator bool() const { return m_network != nullptr || m_link != nullptr; }
    // The process's network behind it, or null when it is the daemon's.
    fwsim::Network* network() const { return m_network; }
    RemoteLink* link() const { return m_link; }

    // The entry a handle names while it exists, else kNoEntry.
    fwsim::EntryId live(io_object_t handle) const;

    bool exists(fwsim::EntryId entry) const;
    // Whether the entry was terminated; its last properties still answer. Through the daemon, an entry the
    // process knew that no longer exists is taken as terminated (the daemon answers what it kept of it).
    bool wasTerminated(fwsim::EntryId entry) const;
    std::string className(fwsim::EntryId entry) const;
    bool conformsTo(fwsim::EntryId entry, const std::string& className) const;
    bool isPlane(const char* plane) const;
    fwsim::EntryId root() const;
    fwsim::EntryId parent(fwsim::EntryId entry, const std::string& plane) const;
    std::vector<fwsim::EntryId> children(fwsim::EntryId entry, const std::string& plane) const;
    // Everything below the entry in the plane, depth first, the entry itself excluded.
    std::vector<fwsim::EntryId> descendants(fwsim::EntryId entry, const std::string& plane) const;
    std::vector<fwsim::EntryId> matching(const std::string& className) const;
    std::optional<fwsim::Property> property(fwsim::EntryId entry, const std::string& name) const;
    // Lets nodes due to leave or join by now do so before the registry is walked (the daemon does it itself).
    void runDueEvents() const;

private:
    RegistrySource(fwsim::Network* network, RemoteLink* link) : m_network(network), m_link(link) {}

    fwsim::Network* m_network;
    RemoteLink* m_link;
};

}  // namespace iokitsim
