// The kernel of a program on the shared studio: the simulator daemon's registry, services and buses, through the
// process's link. The daemon names no root and sends no matching events; what the program needs of them is made
// here from what it does answer. Its answers about the registry are kept while the registry does not change.
#include <algorithm>
#include <atomic>
#include <string>
#include <utility>

#include "Backend.h"
#include "KeptAnswers.h"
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
        const auto up = ask(m_parents, {entry, plane}, [&](SimClient& client) { return client.parent(entry, plane); });
        return !up || up->empty() ? fwsim::kNoEntry : up->front();
    }

    std::vector<fwsim::EntryId> children(fwsim::EntryId entry, const std::string& plane) const override {
        return ask(m_children, {entry, plane}, [&](SimClient& client) { return client.children(entry, plane); })
            .value_or(std::vector<fwsim::EntryId>{});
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
        return ask(m_matching, name, [&](SimClient& client) { return client.matching(name); })
            .value_or(std::vector<fwsim::EntryId>{});
    }

    std::optional<fwsim::Property> property(fwsim::EntryId entry, const std::string& name) const override {
        std::optional<fwsim::wire::RegistryPropertyReply> reply =
            ask(m_properties, {entry, name}, [&](SimClient& client) { return client.property(entry, name); });
        if (!reply || !reply->found) return std::nullopt;
        fwsim::Property property;
        property.kind = static_cast<fwsim::Property::Kind>(reply->kind);
        property.number = reply->number;
        property.bits = reply->bits;
        property.data = std::move(reply->data);
        property.text = std::move(reply->text);
        return property;
    }

    std::optional<FireWireNode> fireWireNode(fwsim::EntryId entry) const override {
        const std::optional<fwsim::wire::FireWireTargetReply> target =
            ask(m_targets, entry, [&](SimClient& client) { return client.fireWireTarget(entry); });
        if (!target || !target->found || !target->hasNode) return std::nullopt;
        return FireWireNode{remoteFireWireBus(m_link, target->controller), target->guid, target->localNode};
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
        if (entry == fwsim::kNoEntry) return {};
        return ask(m_classChains, entry, [&](SimClient& client) { return client.classChain(entry); })
            .value_or(std::vector<std::string>{});
    }

    // The answer kept in `answers` while the registry has not changed, else the daemon's (none when it did not
    // answer).
    template <class Key, class Value, class Request>
    std::optional<Value> ask(KeptAnswers<Key, Value>& answers, const Key& key, Request&& request) const {
        return answers.get(m_link.registryChanges(), key, [&]() -> std::optional<Value> {
            Value value{};
            if (m_link.call([&](SimClient& client) { value = request(client); }) != kIOReturnSuccess)
                return std::nullopt;
            return value;
        });
    }

    using EntryAndName = std::pair<fwsim::EntryId, std::string>;
    mutable KeptAnswers<fwsim::EntryId, std::vector<std::string>> m_classChains;
    mutable KeptAnswers<EntryAndName, std::vector<fwsim::EntryId>> m_parents;
    mutable KeptAnswers<EntryAndName, std::vector<fwsim::EntryId>> m_children;
    mutable KeptAnswers<std::string, std::vector<fwsim::EntryId>> m_matching;
    mutable KeptAnswers<EntryAndName, fwsim::wire::RegistryPropertyReply> m_properties;
    mutable KeptAnswers<fwsim::EntryId, fwsim::wire::FireWireTargetReply> m_targets;
    RemoteLink& m_link;
    mutable std::atomic<fwsim::EntryId> m_root{fwsim::kNoEntry};
};

}  // namespace

std::shared_ptr<Backend> remoteBackend(RemoteLink& link) { return std::make_shared<RemoteBackend>(link); }

}  // namespace iokitsim
