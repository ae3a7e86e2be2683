/*
 * Keeps the tree of entries in two planes, with their properties, kernel services and listeners,
 * all under the lock passed in by the owner. An entry is added with its class chain, filled in,
 * and announced to matching listeners by registerService; remove() tells the terminate listeners
 * and keeps the properties readable afterwards. Changes to entries and posted messages go through
 * changed(), which counts them and calls the change observer. Handlers run with the recursive lock
 * held, so they may call back into the registry from the same thread.
 */
#include "fwsim/registry/Registry.h"

#include <algorithm>
#include <atomic>

#include "fwsim/kernel/KernelService.h"

namespace fwsim {

namespace {

// Shared by all registries in the process, so an id held from one network does not name an entry
// of another.
std::atomic<EntryId> g_nextEntry{0x100};

EntryId newEntryId() { return g_nextEntry.fetch_add(1); }

const char* const kPlanes[] = {kServicePlane, kFireWirePlane};

}  // namespace

Property Property::ofNumber(UInt64 value, UInt32 bits) {
    Property p;
    p.kind = Kind::Number;
    p.bits = bits;
    // Keeps the low bits only: 0x1FFC1 with 16 bits becomes 0xFFC1. Widths of 64 and more are
    // passed through, because shifting a 64-bit value by 64 is undefined.
    p.number = bits >= 64 ? value : value & ((UInt64{1} << bits) - 1);
    return p;
}

Property Property::ofData(std::vector<UInt8> bytes) {
    Property p;
    p.kind = Kind::Data;
    p.data = std::move(bytes);
    return p;
}

Property Property::ofString(std::string value) {
    Property p;
    p.kind = Kind::String;
    p.text = std::move(value);
    return p;
}

// The root is created with no parent, and remove() refuses to take it away.
Registry::Registry(std::recursive_mutex& mutex) : m_mutex(mutex), m_root(newEntryId()) {
    m_entries[m_root].classChain = {"IORegistryEntry"};
}

Registry::~Registry() = default;

// Links the entry below its parents but tells no matching listener; that waits for
// registerService, so the caller can set properties first.
EntryId Registry::add(std::vector<std::string> classChain, EntryId serviceParent, EntryId fireWireParent) {
    std::lock_guard lock(m_mutex);
    const EntryId id = newEntryId();
    Entry& e = m_entries[id];
    e.classChain = std::move(classChain);
    const std::pair<const char*, EntryId> links[] = {{kServicePlane, serviceParent}, {kFireWirePlane, fireWireParent}};
    for (const auto& [plane, parent] : links) {
        // A missing parent skips that plane only. An entry with no service parent exists but is
        // not found by matching(), which walks down from the root.
        if (parent == kNoEntry || !m_entries.count(parent)) continue;
        e.parents[plane] = parent;
        m_entries[parent].children[plane].push_back(id);
    }
    changed();
    return id;
}

// Removes an entry with everything below it in the service plane, children first, so listeners
// hear of a child's end before its parent's.
void Registry::remove(EntryId id) {
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(id);
    if (it == m_entries.end() || id == m_root) return;
    // A copy, because each child's removal takes it out of the very list being walked.
    const std::vector<EntryId> below = it->second.children[kServicePlane];
    for (EntryId child : below) remove(child);
    // Looked up again, since the recursive calls have changed the map in the meantime.
    it = m_entries.find(id);
    for (const auto& [plane, parent] : it->second.parents) {
        auto& siblings = m_entries[parent].children[plane];
        siblings.erase(std::remove(siblings.begin(), siblings.end(), id), siblings.end());
    }
    // Children linked only in another plane survive, but lose the link to the entry that is going.
    for (auto& [plane, kids] : it->second.children)
        for (EntryId kid : kids)
            if (auto k = m_entries.find(kid); k != m_entries.end()) k->second.parents.erase(plane);
    for (auto i = m_interests.begin(); i != m_interests.end();)
        i = i->second.entry == id ? m_interests.erase(i) : std::next(i);
    // Has to come before the erase: listeners are chosen by class, and conformsTo needs the
    // entry's class chain for that. A handler can therefore still read the entry.
    notifyMatching(id, MatchEvent::Terminate);
    // Keeps the properties for property() and marks the id for wasTerminated().
    m_terminated[id] = std::move(it->second.properties);
    m_entries.erase(id);
    changed();
}

bool Registry::exists(EntryId id) const {
    std::lock_guard lock(m_mutex);
    return m_entries.count(id) != 0;
}

// Takes no lock itself. The pointer leads into the map, so callers hold the lock for as long as
// they use it.
const Registry::Entry* Registry::find(EntryId id) const {
    auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : &it->second;
}

std::string Registry::className(EntryId id) const {
    std::lock_guard lock(m_mutex);
    const Entry* e = find(id);
    return e && !e->classChain.empty() ? e->classChain.front() : std::string();
}

std::vector<std::string> Registry::classChain(EntryId id) const {
    std::lock_guard lock(m_mutex);
    const Entry* e = find(id);
    return e ? e->classChain : std::vector<std::string>{};
}

bool Registry::conformsTo(EntryId id, const std::string& name) const {
    std::lock_guard lock(m_mutex);
    const Entry* e = find(id);
    return e && std::find(e->classChain.begin(), e->classChain.end(), name) != e->classChain.end();
}

std::vector<EntryId> Registry::children(EntryId id, const std::string& plane) const {
    std::lock_guard lock(m_mutex);
    const Entry* e = find(id);
    if (!e) return {};
    auto it = e->children.find(plane);
    return it == e->children.end() ? std::vector<EntryId>{} : it->second;
}

EntryId Registry::parent(EntryId id, const std::string& plane) const {
    std::lock_guard lock(m_mutex);
    const Entry* e = find(id);
    if (!e) return kNoEntry;
    auto it = e->parents.find(plane);
    return it == e->parents.end() ? kNoEntry : it->second;
}

// Depth first, each entry before its own children: a root with children A and C, where A has child
// B, gives A, B, C. The starting entry is not included.
void Registry::collect(EntryId id, const std::string& plane, std::vector<EntryId>& out) const {
    for (EntryId child : children(id, plane)) {
        out.push_back(child);
        collect(child, plane, out);
    }
}

std::vector<EntryId> Registry::descendants(EntryId id, const std::string& plane) const {
    std::lock_guard lock(m_mutex);
    std::vector<EntryId> out;
    collect(id, plane, out);
    return out;
}

bool Registry::isPlane(const std::string& plane) const {
    return std::any_of(std::begin(kPlanes), std::end(kPlanes), [&](const char* p) { return plane == p; });
}

// Matches any class in the chain, so asking for a base class such as IOService also finds the
// entries derived from it.
std::vector<EntryId> Registry::matching(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    std::vector<EntryId> out;
    for (EntryId id : descendants(m_root, kServicePlane))
        if (conformsTo(id, name)) out.push_back(id);
    return out;
}

void Registry::setProperty(EntryId id, const std::string& name, Property value) {
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(id);
    if (it == m_entries.end()) return;
    it->second.properties[name] = std::move(value);
    changed();
}

// Answers for terminated entries too, from the properties kept at removal. The class name made up
// from the chain is offered for live entries only.
std::optional<Property> Registry::property(EntryId id, const std::string& name) const {
    std::lock_guard lock(m_mutex);
    const Entry* e = find(id);
    if (!e) {
        auto gone = m_terminated.find(id);
        if (gone == m_terminated.end()) return std::nullopt;
        auto kept = gone->second.find(name);
        return kept == gone->second.end() ? std::nullopt : std::optional<Property>(kept->second);
    }
    auto it = e->properties.find(name);
    if (it != e->properties.end()) return it->second;
    // Every service names its class, as the kernel publishes it.
    if (name == kClassProperty && !e->classChain.empty()) return Property::ofString(e->classChain.front());
    return std::nullopt;
}

void Registry::attachKernelService(EntryId id, std::shared_ptr<KernelService> service) {
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(id);
    if (it == m_entries.end()) return;
    it->second.kernel = std::move(service);
    changed();
}

std::shared_ptr<KernelService> Registry::kernelService(EntryId id) const {
    std::lock_guard lock(m_mutex);
    const Entry* e = find(id);
    return e ? e->kernel : nullptr;
}

// Returns 0 for an unknown entry, with nothing registered; otherwise the key to give to
// removeInterest.
std::size_t Registry::addInterest(EntryId id, InterestHandler handler) {
    std::lock_guard lock(m_mutex);
    if (!m_entries.count(id)) return 0;
    m_interests.emplace(m_nextInterest, Interest{id, std::move(handler)});
    return m_nextInterest++;
}

void Registry::removeInterest(std::size_t id) {
    std::lock_guard lock(m_mutex);
    m_interests.erase(id);
}

void Registry::postMessage(EntryId id, UInt32 messageType) {
    std::lock_guard lock(m_mutex);
    // A message says a change is under way (a node suspended, leaving or back): whoever hears it and then looks
    // must find the registry counted as changed.
    changed();
    // The handlers are copied first, so one that adds or removes interests does not disturb the
    // loop. A handler removed by an earlier one in the same round is still called.
    std::vector<InterestHandler> handlers;
    for (const auto& [key, interest] : m_interests)
        if (interest.entry == id) handlers.push_back(interest.handler);
    for (auto& handler : handlers) handler(id, messageType);
}

std::size_t Registry::addMatchingListener(std::string className, MatchEvent event, MatchHandler handler) {
    std::lock_guard lock(m_mutex);
    m_matchListeners.emplace(m_nextMatchListener, MatchListener{std::move(className), event, std::move(handler)});
    return m_nextMatchListener++;
}

void Registry::removeMatchingListener(std::size_t id) {
    std::lock_guard lock(m_mutex);
    m_matchListeners.erase(id);
}

// Announces the entry to the publish listeners as it stands now. Calling it twice announces it
// twice.
void Registry::registerService(EntryId id) {
    std::lock_guard lock(m_mutex);
    if (!m_entries.count(id)) return;
    changed();
    notifyMatching(id, MatchEvent::Publish);
}

void Registry::setChangeObserver(std::function<void(UInt64 changes)> observer) {
    std::lock_guard lock(m_mutex);
    m_changeObserver = std::move(observer);
    // Called at once with the current count, so a new observer does not have to wait for the next
    // change to learn it.
    if (m_changeObserver) m_changeObserver(m_changes);
}

// Expects the caller to hold the lock, as the public methods that use it do.
void Registry::changed() {
    ++m_changes;
    if (m_changeObserver) m_changeObserver(m_changes);
}

bool Registry::wasTerminated(EntryId id) const {
    std::lock_guard lock(m_mutex);
    return m_terminated.count(id) != 0;
}

// Picks the listeners for this event whose class is in the entry's chain, then calls copies of
// their handlers, so a handler may add or remove listeners.
void Registry::notifyMatching(EntryId id, MatchEvent event) {
    std::vector<MatchHandler> handlers;
    for (const auto& [key, listener] : m_matchListeners)
        if (listener.event == event && conformsTo(id, listener.className)) handlers.push_back(listener.handler);
    for (auto& handler : handlers) handler(id);
}

}  // namespace fwsim
