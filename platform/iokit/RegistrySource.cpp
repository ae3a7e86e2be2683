/*
 * Answers questions about the registry either from this process's network or by requests to the
 * simulator daemon. Each query tries the network first and otherwise goes through the link,
 * starting from an empty result, so a missing link or a failed request looks the same as no
 * answer. Existence, termination and class tests on the daemon side all rest on the entry's class
 * chain. The root and the descendants are worked out here by walking parents and children one
 * request at a time.
 */
#include "RegistrySource.h"

#include <algorithm>
#include <atomic>

#include "IOObjectTable.h"
#include "RemoteLink.h"

namespace iokitsim {

using fwsim::daemon::SimClient;

// The link is tested first, so activeNetwork, which may build a network on first use, is not
// called in a linked process.
RegistrySource RegistrySource::current() {
    if (RemoteLink* link = RemoteLink::instance()) return RegistrySource(nullptr, link);
    return RegistrySource(activeNetwork(), nullptr);
}

// A handle must be in the object table and its entry must still exist. The table is asked first,
// which spares a daemon request for an unknown handle.
fwsim::EntryId RegistrySource::live(io_object_t handle) const {
    if (!*this) return fwsim::kNoEntry;
    const fwsim::EntryId entry = ObjectTable::instance().entryOf(handle);
    return entry != fwsim::kNoEntry && exists(entry) ? entry : fwsim::kNoEntry;
}

bool RegistrySource::exists(fwsim::EntryId entry) const {
    if (m_network) return m_network->registry().exists(entry);
    // Every entry has a class; the daemon answers none for one that is gone.
    return !className(entry).empty();
}

bool RegistrySource::wasTerminated(fwsim::EntryId entry) const {
    if (m_network) return m_network->registry().wasTerminated(entry);
    // Without the kNoEntry test, the null entry would count as terminated merely because it does
    // not exist.
    return m_link && entry != fwsim::kNoEntry && !exists(entry);
}

std::string RegistrySource::className(fwsim::EntryId entry) const {
    if (m_network) return m_network->registry().className(entry);
    std::vector<std::string> chain;
    if (m_link) m_link->call([&](SimClient& client) { chain = client.classChain(entry); });
    // The chain starts with the entry's own class, so the front is its name, while conformsTo
    // accepts a match anywhere in the chain.
    return chain.empty() ? std::string() : chain.front();
}

bool RegistrySource::conformsTo(fwsim::EntryId entry, const std::string& name) const {
    if (m_network) return m_network->registry().conformsTo(entry, name);
    std::vector<std::string> chain;
    if (m_link) m_link->call([&](SimClient& client) { chain = client.classChain(entry); });
    return std::find(chain.begin(), chain.end(), name) != chain.end();
}

bool RegistrySource::isPlane(const char* plane) const {
    // Must come before the std::string below is built, which may not be given a null pointer.
    if (plane == nullptr) return false;
    if (m_network) return m_network->registry().isPlane(plane);
    // The daemon's registry has the planes of every simulated registry.
    const std::string name = plane;
    return m_link && (name == fwsim::kServicePlane || name == fwsim::kFireWirePlane);
}

fwsim::EntryId RegistrySource::root() const {
    if (m_network) return m_network->registry().root();
    if (!m_link) return fwsim::kNoEntry;
    // The daemon names no root: it is where every service's parents end, and it stays for the daemon's life.
    static std::atomic<fwsim::EntryId> known{fwsim::kNoEntry};
    if (const fwsim::EntryId kept = known.load()) return kept;
    std::vector<fwsim::EntryId> services = matching("IOService");
    // Nothing is remembered in this case, so the next call asks again.
    if (services.empty()) return fwsim::kNoEntry;
    fwsim::EntryId top = services.front();
    // Climbs one parent per request: from C under B under A, top goes from C to B to A and stops
    // there, as A has no parent.
    for (fwsim::EntryId up = parent(top, fwsim::kServicePlane); up != fwsim::kNoEntry;
         up = parent(top, fwsim::kServicePlane))
        top = up;
    known = top;
    return top;
}

fwsim::EntryId RegistrySource::parent(fwsim::EntryId entry, const std::string& plane) const {
    if (m_network) return m_network->registry().parent(entry, plane);
    std::vector<UInt64> up;
    if (m_link) m_link->call([&](SimClient& client) { up = client.parent(entry, plane); });
    // The daemon answers with a list, of which only the first parent is used.
    return up.empty() ? fwsim::kNoEntry : up.front();
}

std::vector<fwsim::EntryId> RegistrySource::children(fwsim::EntryId entry, const std::string& plane) const {
    if (m_network) return m_network->registry().children(entry, plane);
    std::vector<UInt64> below;
    if (m_link) m_link->call([&](SimClient& client) { below = client.children(entry, plane); });
    return below;
}

// Over the link this costs one children request per entry visited. If A and B lie below the entry
// and A1 below A, the result is A, A1, B.
std::vector<fwsim::EntryId> RegistrySource::descendants(fwsim::EntryId entry, const std::string& plane) const {
    if (m_network) return m_network->registry().descendants(entry, plane);
    std::vector<fwsim::EntryId> out;
    for (fwsim::EntryId child : children(entry, plane)) {
        out.push_back(child);
        const std::vector<fwsim::EntryId> below = descendants(child, plane);
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

std::vector<fwsim::EntryId> RegistrySource::matching(const std::string& name) const {
    if (m_network) return m_network->registry().matching(name);
    std::vector<UInt64> found;
    if (m_link) m_link->call([&](SimClient& client) { found = client.matching(name); });
    return found;
}

// A missing link, a failed request and a property the entry lacks all give nullopt.
std::optional<fwsim::Property> RegistrySource::property(fwsim::EntryId entry, const std::string& name) const {
    if (m_network) return m_network->registry().property(entry, name);
    fwsim::wire::RegistryPropertyReply reply;
    if (!m_link || m_link->call([&](SimClient& client) { reply = client.property(entry, name); }) != kIOReturnSuccess ||
        !reply.found)
        return std::nullopt;
    fwsim::Property property;
    // The number is cast unchecked, so the kinds sent on the wire must match the values of
    // Property::Kind.
    property.kind = static_cast<fwsim::Property::Kind>(reply.kind);
    property.number = reply.number;
    property.bits = reply.bits;
    property.data = std::move(reply.data);
    property.text = std::move(reply.text);
    return property;
}

void RegistrySource::runDueEvents() const {
    if (!m_network) return;
    // Each controller has its own bus with its own pending events, so all of them are run.
    for (std::size_t c = 0; c < m_network->controllerCount(); ++c) m_network->controller(c).bus().runDueEvents();
}

}  // namespace iokitsim
