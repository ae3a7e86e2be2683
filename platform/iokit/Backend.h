// Internal to the IOKit stand-in: the simulated kernel behind the IOKit calls, wherever it is. A program on its own
// works on its process's active network (LocalBackend.cpp); a program on the shared studio (TARN_SIM_SOCKET) on
// the simulator daemon's, through the process's link (RemoteBackend.cpp). Backend::current() chooses once per
// call; what a backend makes (a FireWire node's bus, a user-client connection, a notification's watch) stays on
// that side for its whole life, so no IOKit call asks again where the kernel is.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FireWireBus.h"
#include "IOKitTypes.h"
#include "ServiceConnection.h"
#include "fwsim/network/Network.h"

namespace iokitsim {

class RemoteLink;

// What a notification listens to while it lives; destroying it ends the deliveries.
class Watch {
public:
    virtual ~Watch() = default;
};

// A FireWire node behind a registry entry: the bus it is on and its GUID there.
struct FireWireNode {
    std::shared_ptr<FireWireBus> bus;
    UInt64 guid = 0;
    bool localNode = false;  // the computer's own node: any number of clients may open it
};

class Backend {
public:
    // The daemon's through the link when the process has one, else the active network's (which a program started
    // by hand may build on first use). Without either the registry is empty and nothing can be opened.
    static std::shared_ptr<Backend> current();

    virtual ~Backend() = default;

    // Whether there is a kernel at all (false: the process has no FireWire).
    virtual bool present() const = 0;

    // The registry. The entry a handle names while it exists, else kNoEntry.
    fwsim::EntryId live(io_object_t handle) const;
    virtual bool exists(fwsim::EntryId entry) const = 0;
    // Whether the entry was terminated; its last properties still answer.
    virtual bool wasTerminated(fwsim::EntryId entry) const = 0;
    virtual std::string className(fwsim::EntryId entry) const = 0;
    virtual bool conformsTo(fwsim::EntryId entry, const std::string& className) const = 0;
    virtual bool isPlane(const char* plane) const = 0;
    virtual fwsim::EntryId root() const = 0;
    virtual fwsim::EntryId parent(fwsim::EntryId entry, const std::string& plane) const = 0;
    virtual std::vector<fwsim::EntryId> children(fwsim::EntryId entry, const std::string& plane) const = 0;
    // Everything below the entry in the plane, depth first, the entry itself excluded.
    virtual std::vector<fwsim::EntryId> descendants(fwsim::EntryId entry, const std::string& plane) const = 0;
    virtual std::vector<fwsim::EntryId> matching(const std::string& className) const = 0;
    virtual std::optional<fwsim::Property> property(fwsim::EntryId entry, const std::string& name) const = 0;
    // Lets nodes due to leave or join by now do so before the registry is walked (the daemon does it itself).
    virtual void runDueEvents() const {}

    // The FireWire node behind an entry; none when the entry is no node.
    virtual std::optional<FireWireNode> fireWireNode(fwsim::EntryId entry) const = 0;

    // Opens a user client of the entry's kernel service: kIOReturnUnsupported when the entry has none, else the
    // service's own status.
    virtual IOReturn openConnection(fwsim::EntryId entry, UInt32 type, std::unique_ptr<ServiceConnection>& out) const = 0;

    // Hands every message posted on the entry to `deliver` (on whatever thread posts it) while `out` lives.
    virtual IOReturn watchEntry(fwsim::EntryId entry, std::function<void(UInt32 messageType)> deliver,
                                std::unique_ptr<Watch>& out) const = 0;
    // Hands every service of the class that is published (or terminated) from now on to `deliver`, while `out`
    // lives. `present` is what the caller already found matching.
    virtual IOReturn watchMatches(const std::string& className, fwsim::Registry::MatchEvent event,
                                  std::vector<fwsim::EntryId> present,
                                  std::function<void(fwsim::EntryId)> deliver, std::unique_ptr<Watch>& out) const = 0;
};

// The backend of a network of this process (null: none), and of the process's link to the daemon.
std::shared_ptr<Backend> localBackend(fwsim::Network* network);
std::shared_ptr<Backend> remoteBackend(RemoteLink& link);

}  // namespace iokitsim
