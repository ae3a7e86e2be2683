// The kernel of a program on the shared studio: the simulator daemon's registry, services and buses, through the
// process's link. The daemon names no root and sends no matching events; what the program needs of them is made
// here from what it does answer.
#include <algorithm>
#include <atomic>

#include "Backend.h"
#include "RemoteLink.h"

namespace iokitsim {

namespace {

using fwsim::daemon::SimClient;

// A listener of the link, removed when the watch goes.
class LinkWatch : public Watch {
public:
    LinkWatch(RemoteLink& link, std::size_t listener) : m_link(link), m_listener(listener) {}
    ~LinkWatch() override { m_link.removeListener(m_listener); }
    LinkWatch(const LinkWatch&) = delete;
    LinkWatch& operator=(const LinkWatch&) = delete;

private:
    RemoteLink& m_link;
    std::size_t m_listener;
};

class RemoteBackend : public Backend {
public:
    explicit RemoteBackend(RemoteLink& link) : m_link(link) {}

    bool present() const override { return true; }

    bool exists(fwsim::EntryId entry) const override {
        // Every entry has a class; the daemon answers none for one that is gone.
        return !className(entry).empty();
    }

    // An entry the process knew that no longer exists is taken as terminated (the daemon answers what it kept).
    bool wasTerminated(fwsim::EntryId entry) const override { return entry != fwsim::kNoEntry && !exists(entry); }

    std::string className(fwsim::EntryId entry) const override {
        const std::vector<std::string> chain = classChain(entry);
        return chain.empty() ? std::string() : chain.front();
    }

    bool conformsTo(fwsim::EntryId entry, const std::string& name) const override {
        const std::vector<std::string> chain = classChain(entry);
        return std::find(chain.begin(), chain.end(), name) != chain.end();
    }

    // The daemon's registry has the planes of every simulated registry.
    bool isPlane(const char* plane) const override {
        if (plane == nullptr) return false;
        const std::string name = plane;
        return name == fwsim::kServicePlane || name == fwsim::kFireWirePlane;
    }

    fwsim::EntryId root() const override {
        // The daemon names no root: it is where every service's parents end, and it stays for the daemon's life.
        if (const fwsim::EntryId kept = m_root.load()) return kept;
        std::vector<fwsim::EntryId> services = matching("IOService");
        if (services.empty()) return fwsim::kNoEntry;
        fwsim::EntryId top = services.front();
        for (fwsim::EntryId up = parent(top, fwsim::kServicePlane); up != fwsim::kNoEntry;
             up = parent(top, fwsim::kServicePlane))
            top = up;
        m_root = top;
        return top;
    }

    fwsim::EntryId parent(fwsim::EntryId entry, const std::string& plane) const override {
        std::vector<UInt64> up;
        m_link.call([&](SimClient& client) { up = client.parent(entry, plane); });
        return up.empty() ? fwsim::kNoEntry : up.front();
    }

    std::vector<fwsim::EntryId> children(fwsim::EntryId entry, const std::string& plane) const override {
        std::vector<UInt64> below;
        m_link.call([&](SimClient& client) { below = client.children(entry, plane); });
        return below;
    }

    std::vector<fwsim::EntryId> descendants(fwsim::EntryId entry, const std::string& plane) const override {
        std::vector<fwsim::EntryId> out;
        for (fwsim::EntryId child : children(entry, plane)) {
            out.push_back(child);
            const std::vector<fwsim::EntryId> below = descendants(child, plane);
            out.insert(out.end(), below.begin(), below.end());
        }
        return out;
    }

    std::vector<fwsim::EntryId> matching(const std::string& name) const override {
        std::vector<UInt64> found;
        m_link.call([&](SimClient& client) { found = client.matching(name); });
        return found;
    }

    std::optional<fwsim::Property> property(fwsim::EntryId entry, const std::string& name) const override {
        fwsim::wire::RegistryPropertyReply reply;
        if (m_link.call([&](SimClient& client) { reply = client.property(entry, name); }) != kIOReturnSuccess ||
            !reply.found)
            return std::nullopt;
        fwsim::Property property;
        property.kind = static_cast<fwsim::Property::Kind>(reply.kind);
        property.number = reply.number;
        property.bits = reply.bits;
        property.data = std::move(reply.data);
        property.text = std::move(reply.text);
        return property;
    }

    std::optional<FireWireNode> fireWireNode(fwsim::EntryId entry) const override {
        fwsim::wire::FireWireTargetReply target;
        if (m_link.call([&](SimClient& client) { target = client.fireWireTarget(entry); }) != kIOReturnSuccess ||
            !target.found || !target.hasNode)
            return std::nullopt;
        return FireWireNode{remoteFireWireBus(m_link, target.controller), target.guid, target.localNode};
    }

    IOReturn openConnection(fwsim::EntryId entry, UInt32 type, std::unique_ptr<ServiceConnection>& out) const override {
        return openRemoteConnection(m_link, entry, type, out);
    }

    IOReturn watchEntry(fwsim::EntryId entry, std::function<void(UInt32)> deliver,
                        std::unique_ptr<Watch>& out) const override {
        // The listener comes first, so no message posted once the daemon has the interest is missed.
        auto watch = std::make_unique<LinkWatch>(m_link, m_link.addInterestListener(entry, std::move(deliver)));
        if (const IOReturn status = m_link.watchEntry(entry); status != kIOReturnSuccess) return status;
        out = std::move(watch);
        return kIOReturnSuccess;
    }

    IOReturn watchMatches(const std::string& className, fwsim::Registry::MatchEvent event,
                          std::vector<fwsim::EntryId> present, std::function<void(fwsim::EntryId)> deliver,
                          std::unique_ptr<Watch>& out) const override {
        // Services come and go with bus resets, so each reset matches the class again and hands on what appeared
        // (publish) or went (terminate) since the last look.
        auto known = std::make_shared<std::vector<fwsim::EntryId>>(std::move(present));
        const bool publish = event == fwsim::Registry::MatchEvent::Publish;
        const std::size_t listener = m_link.addResetListener(
            [this, known, publish, name = className, deliver = std::move(deliver)](const auto&) {
                std::vector<fwsim::EntryId> now = matching(name);
                const std::vector<fwsim::EntryId>& from = publish ? now : *known;
                const std::vector<fwsim::EntryId>& against = publish ? *known : now;
                for (fwsim::EntryId entry : from)
                    if (std::find(against.begin(), against.end(), entry) == against.end()) deliver(entry);
                *known = std::move(now);  // listeners of the link run one at a time
            });
        out = std::make_unique<LinkWatch>(m_link, listener);
        return kIOReturnSuccess;
    }

private:
    std::vector<std::string> classChain(fwsim::EntryId entry) const {
        std::vector<std::string> chain;
        if (entry != fwsim::kNoEntry) m_link.call([&](SimClient& client) { chain = client.classChain(entry); });
        return chain;
    }

    RemoteLink& m_link;
    mutable std::atomic<fwsim::EntryId> m_root{fwsim::kNoEntry};
};

}  // namespace

std::shared_ptr<Backend> remoteBackend(RemoteLink& link) { return std::make_shared<RemoteBackend>(link); }

}  // namespace iokitsim
