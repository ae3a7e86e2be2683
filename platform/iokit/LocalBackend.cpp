// The kernel of a program on its own: the registry, services and buses of its process's active network. What it
// makes keeps the network's serial, so once that network is gone (a test made another) it reaches nothing.
#include <mutex>

#include "Backend.h"
#include "IOObjectTable.h"

namespace iokitsim {

namespace {

// An interest or matching listener of the network's registry, removed while that network is still the active one.
class LocalWatch : public Watch {
public:
    // The id means something only together with the matching flag, which says whether
    // addMatchingListener or addInterest issued it.
    LocalWatch(UInt64 serial, std::size_t id, bool matching) : m_serial(serial), m_id(id), m_matching(matching) {}
    ~LocalWatch() override {
        // The active network is looked up afresh instead of keeping a pointer, which could dangle
        // by now. The serial then tells whether it is the one that issued the id: a watch made
        // under serial 3 does nothing when serial 4 is active, where the same id could belong to
        // another listener.
        fwsim::Network* net = activeNetwork();
        if (net == nullptr || net->serial() != m_serial) return;
        if (m_matching)
            net->registry().removeMatchingListener(m_id);
        else
            net->registry().removeInterest(m_id);
    }
    // A copy would remove the same id a second time when it is destroyed.
    LocalWatch(const LocalWatch&) = delete;
    LocalWatch& operator=(const LocalWatch&) = delete;

private:
    UInt64 m_serial;
    std::size_t m_id;
    bool m_matching;
};

// A null network is a valid state, a machine without FireWire: questions then get false, an empty
// result or kNoEntry, and requests to open or watch get kIOReturnNoDevice. Each method therefore
// tests m_network before it touches registry().
class LocalBackend : public Backend {
public:
    // The network is borrowed, not owned, so a backend must not be used after its network is gone.
    explicit LocalBackend(fwsim::Network* network) : m_network(network) {}

    bool present() const override { return m_network != nullptr; }
    bool exists(fwsim::EntryId entry) const override { return m_network && registry().exists(entry); }
    bool wasTerminated(fwsim::EntryId entry) const override { return m_network && registry().wasTerminated(entry); }
    std::string className(fwsim::EntryId entry) const override {
        // IOObjectGetClass takes the empty string as an entry that is gone.
        return m_network ? registry().className(entry) : std::string();
    }
    bool conformsTo(fwsim::EntryId entry, const std::string& name) const override {
        return m_network && registry().conformsTo(entry, name);
    }
    // Accepts a null plane and answers false, so callers can use this as their null check before
    // passing the plane on as a std::string.
    bool isPlane(const char* plane) const override { return m_network && plane && registry().isPlane(plane); }
    fwsim::EntryId root() const override { return m_network ? registry().root() : fwsim::kNoEntry; }
    fwsim::EntryId parent(fwsim::EntryId entry, const std::string& plane) const override {
        return m_network ? registry().parent(entry, plane) : fwsim::kNoEntry;
    }
    std::vector<fwsim::EntryId> children(fwsim::EntryId entry, const std::string& plane) const override {
        return m_network ? registry().children(entry, plane) : std::vector<fwsim::EntryId>{};
    }
    std::vector<fwsim::EntryId> descendants(fwsim::EntryId entry, const std::string& plane) const override {
        return m_network ? registry().descendants(entry, plane) : std::vector<fwsim::EntryId>{};
    }
    std::vector<fwsim::EntryId> matching(const std::string& name) const override {
        return m_network ? registry().matching(name) : std::vector<fwsim::EntryId>{};
    }
    std::optional<fwsim::Property> property(fwsim::EntryId entry, const std::string& name) const override {
        return m_network ? registry().property(entry, name) : std::nullopt;
    }
    void runDueEvents() const override {
        if (!m_network) return;
        // Covers the bus of every controller, because an iterator can start above them all. The
        // method is const only towards the backend; events that run here can change the registry.
        for (std::size_t c = 0; c < m_network->controllerCount(); ++c) m_network->controller(c).bus().runDueEvents();
    }

    std::optional<FireWireNode> fireWireNode(fwsim::EntryId entry) const override {
        if (!m_network) return std::nullopt;
        const std::optional<fwsim::Network::FireWireTarget> target = m_network->fireWireTarget(entry);
        // An entry can lead to a controller without naming a node on its bus. Without a node GUID
        // there is nothing to address, so it counts as no node.
        if (!target || !target->nodeGuid) return std::nullopt;
        return FireWireNode{localFireWireBus(*m_network, target->controller->index()), *target->nodeGuid,
                            registry().conformsTo(entry, "IOFireWireLocalNode")};
    }

    // On kIOReturnNoDevice out is left as the caller passed it.
    IOReturn openConnection(fwsim::EntryId entry, UInt32 type, std::unique_ptr<ServiceConnection>& out) const override {
        if (!m_network) return kIOReturnNoDevice;
        return openLocalConnection(*m_network, entry, type, out);
    }

    IOReturn watchEntry(fwsim::EntryId entry, std::function<void(UInt32)> deliver,
                        std::unique_ptr<Watch>& out) const override {
        if (!m_network) return kIOReturnNoDevice;
        // The listener drops the entry id it is given, since the interest is in this one entry and
        // the caller needs only the message type.
        const std::size_t id = registry().addInterest(
            entry, [deliver = std::move(deliver)](fwsim::EntryId, UInt32 messageType) { deliver(messageType); });
        // The caller holds the interest through out: destroying the watch removes it. The false
        // marks the id as an interest, not a matching listener.
        out = std::make_unique<LocalWatch>(m_network->serial(), id, false);
        return kIOReturnSuccess;
    }

    // The list of entries is ignored here: the listener reports just the events the registry
    // raises from now on, with the entry passed straight to deliver.
    IOReturn watchMatches(const std::string& className, fwsim::Registry::MatchEvent event,
                          std::vector<fwsim::EntryId>, std::function<void(fwsim::EntryId)> deliver,
                          std::unique_ptr<Watch>& out) const override {
        if (!m_network) return kIOReturnNoDevice;
        const std::size_t id = registry().addMatchingListener(className, event, std::move(deliver));
        out = std::make_unique<LocalWatch>(m_network->serial(), id, true);
        return kIOReturnSuccess;
    }

private:
    // Requires a non-null m_network; the callers check it first.
    fwsim::Registry& registry() const { return m_network->registry(); }

    fwsim::Network* m_network;
};

}  // namespace

// Makes a new backend on each call. Sharing it keeps the backend object alive, not the network it
// points to.
std::shared_ptr<Backend> localBackend(fwsim::Network* network) { return std::make_shared<LocalBackend>(network); }

}  // namespace iokitsim
