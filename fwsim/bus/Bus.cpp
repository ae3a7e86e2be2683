#include "fwsim/bus/Bus.h"

#include <algorithm>

#include "PlatformClock.h"
#include "fwsim/bus/SelfId.h"

namespace fwsim {

namespace {

constexpr UInt32 kResourceRegistersLength = 16;  // BUS_MANAGER_ID .. CHANNELS_AVAILABLE_LO
constexpr UInt32 kBusManagerIdLength = 4;

bool isLock(TxKind kind) { return kind == TxKind::Lock32 || kind == TxKind::Lock64; }

}  // namespace

// One entry into the bus from outside or from a device handler; only the outermost runs the due events.
class Bus::Entry {
public:
    explicit Entry(Bus& bus) : m_bus(bus) {
        if (m_bus.m_entered++ == 0) m_bus.m_events.runDue();
    }
    ~Entry() { --m_bus.m_entered; }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

private:
    Bus& m_bus;
};

Bus::Bus(std::shared_ptr<std::recursive_mutex> mutex) : m_mutex(std::move(mutex)) {}

Bus::~Bus() = default;

Node& Bus::addNode(std::unique_ptr<Node> node) {
    std::lock_guard lock(*m_mutex);
    Node& added = *node;
    added.keepLog(m_keepLogs);
    m_all.push_back(std::move(node));
    m_wanted.push_back(true);
    if (added.model()) added.model()->install(added, *this);
    return added;
}

void Bus::keepTransactionLogs(bool keep) {
    std::lock_guard lock(*m_mutex);
    m_keepLogs = keep;
    for (const auto& node : m_all) node->keepLog(keep);
}

void Bus::setPresent(UInt64 guid, bool present) {
    std::lock_guard lock(*m_mutex);
    for (std::size_t i = 0; i < m_all.size(); ++i)
        if (m_all[i]->guid() == guid) m_wanted[i] = present;
}

Node* Bus::localNode() const {
    std::lock_guard lock(*m_mutex);
    return m_all.empty() ? nullptr : m_all.front().get();
}

std::vector<Node*> Bus::nodes() const {
    std::lock_guard lock(*m_mutex);
    return m_onBus;
}

Node* Bus::nodeByPhysicalId(UInt8 id) const {
    std::lock_guard lock(*m_mutex);
    return id < m_onBus.size() ? m_onBus[id] : nullptr;
}

Node* Bus::nodeByGuid(UInt64 guid) const {
    std::lock_guard lock(*m_mutex);
    for (Node* n : m_onBus)
        if (n->guid() == guid) return n;
    return nullptr;
}

Node* Bus::anyNodeByGuid(UInt64 guid) const {
    std::lock_guard lock(*m_mutex);
    for (const auto& n : m_all)
        if (n->guid() == guid) return n.get();
    return nullptr;
}

UInt32 Bus::generation() const {
    std::lock_guard lock(*m_mutex);
    return m_generation;
}

std::uint64_t Bus::lastResetUs() const {
    std::lock_guard lock(*m_mutex);
    return m_lastResetUs;
}

void Bus::setResetStatus(IOReturn status) {
    std::lock_guard lock(*m_mutex);
    m_resetStatus = status;
}

IOReturn Bus::resetStatus() const {
    std::lock_guard lock(*m_mutex);
    return m_resetStatus;
}

std::vector<UInt32> Bus::selfIds() const {
    std::lock_guard lock(*m_mutex);
    return m_selfIds;
}

std::optional<UInt8> Bus::resourceManagerId() const {
    std::lock_guard lock(*m_mutex);
    for (std::size_t i = m_onBus.size(); i-- > 0;)
        if (m_onBus[i]->linkActive() && m_onBus[i]->contender()) return static_cast<UInt8>(i);
    return std::nullopt;
}

std::optional<UInt8> Bus::rootId() const {
    std::lock_guard lock(*m_mutex);
    if (m_onBus.empty()) return std::nullopt;
    return static_cast<UInt8>(m_onBus.size() - 1);
}

Speed Bus::pathSpeed(UInt8 from, UInt8 to) const {
    std::lock_guard lock(*m_mutex);
    Speed slowest = Speed::S800;
    for (std::size_t i = std::min(from, to); i <= std::max(from, to) && i < m_onBus.size(); ++i)
        slowest = std::min(slowest, m_onBus[i]->speed());
    return slowest;
}

std::vector<UInt32> Bus::buildSelfIds() const {
    std::vector<UInt32> ids;
    const std::size_t count = m_onBus.size();
    for (std::size_t i = 0; i < count; ++i) {
        SelfId s;
        s.physicalId = static_cast<UInt8>(i);
        s.linkActive = m_onBus[i]->linkActive();
        s.speed = m_onBus[i]->speed();
        s.contender = m_onBus[i]->contender();
        // A daisy chain: node i's parent is node i + 1, its child node i - 1; the last node is the root.
        s.ports[0] = i > 0 ? PortState::Child : PortState::NotConnected;
        s.ports[1] = i + 1 < count ? PortState::Parent : PortState::NotConnected;
        ids.push_back(s.packet());
    }
    return ids;
}

void Bus::placeResourceRegisters() {
    for (const auto& n : m_all) n->space().unmap(kBusManagerIdOffset);
    const auto irm = resourceManagerId();
    const auto root = rootId();
    if (irm) m_onBus[*irm]->space().map(kBusManagerIdOffset, kResourceRegistersLength, m_irm.registerRange(),
                                        "isochronous resource manager");
    // BUS_MANAGER_ID is also answered at the root, where the system reads it.
    if (root && root != irm)
        m_onBus[*root]->space().map(kBusManagerIdOffset, kBusManagerIdLength, m_irm.registerRange(),
                                    "BUS_MANAGER_ID");
}

void Bus::reset() {
    std::lock_guard lock(*m_mutex);
    ResetReport report;
    report.generation = ++m_generation;
    m_lastResetUs = platform::Clock::nowUs();

    std::vector<Node*> before = m_onBus;
    m_onBus.clear();
    for (std::size_t i = 0; i < m_all.size(); ++i)
        if (m_wanted[i]) m_onBus.push_back(m_all[i].get());
    for (std::size_t i = 0; i < m_onBus.size(); ++i) {
        m_onBus[i]->setPhysicalId(static_cast<UInt8>(i));
        if (std::find(before.begin(), before.end(), m_onBus[i]) == before.end())
            report.joined.push_back(m_onBus[i]->guid());
    }
    for (Node* n : before)
        if (std::find(m_onBus.begin(), m_onBus.end(), n) == m_onBus.end()) report.left.push_back(n->guid());
    m_selfIds = buildSelfIds();

    // The computer is the bus manager whenever it is on the bus.
    Node* local = m_all.empty() ? nullptr : m_all.front().get();
    const bool localOnBus = local && std::find(m_onBus.begin(), m_onBus.end(), local) != m_onBus.end();
    m_irm.reset(localOnBus ? local->physicalId() : IsochResourceManager::kNoBusManager);
    placeResourceRegisters();

    for (auto& [id, pending] : m_pending)
        if (pending.request.failOnReset && pending.request.generation != m_generation) pending.failedByReset = true;

    for (Node* n : m_onBus)
        if (n->model()) n->model()->busReset(m_generation);

    auto observers = m_observers;
    for (auto& [id, observer] : observers) observer(report);
}

std::size_t Bus::addResetObserver(std::function<void(const ResetReport&)> observer) {
    std::lock_guard lock(*m_mutex);
    m_observers.emplace(m_nextObserver, std::move(observer));
    return m_nextObserver++;
}

void Bus::removeResetObserver(std::size_t id) {
    std::lock_guard lock(*m_mutex);
    m_observers.erase(id);
}

void Bus::competitorSwaps(Node& node, const Request& request, const FaultRule& rule) {
    // The competing client reads the register and swaps its own value in, as any bus client would.
    Request read = request.kind == TxKind::Lock32 ? Request::readQuadlet(request.destination, request.offset)
                                                  : Request::readBlock(request.destination, request.offset, 8);
    read.source = kCompetingClientNodeId;
    const Response seen = node.answer(read);
    if (seen.status != kIOReturnSuccess) return;
    const UInt64 current = request.kind == TxKind::Lock32 ? seen.quadlet : loadBig64(seen.data.data());
    const UInt64 theirs = rule.competitor ? rule.competitor(current) : ~current;
    Request swap = request.kind == TxKind::Lock32
                       ? Request::lock32(request.destination, request.offset, static_cast<UInt32>(current),
                                         static_cast<UInt32>(theirs))
                       : Request::lock64(request.destination, request.offset, current, theirs);
    swap.source = kCompetingClientNodeId;
    node.answer(swap);
}

Bus::Outcome Bus::run(Request request, bool async) {
    auto destination = [&]() -> Node* {
        if (busIdOf(request.destination) != kLocalBusId) return nullptr;
        return nodeByPhysicalId(physicalIdOf(request.destination));
    };
    Node* node = destination();
    const std::optional<UInt64> guid = node ? std::optional<UInt64>(node->guid()) : std::nullopt;
    const std::optional<FaultRule> fault = m_faults.take(request, guid);
    if (fault) {
        switch (fault->kind) {
            case FaultKind::ResetBefore:
                reset();
                node = destination();
                break;
            case FaultKind::BusReset:
                reset();
                return {Response::failure(m_resetStatus)};
            case FaultKind::Leave:
                for (std::size_t i = 0; node != nullptr && i < m_all.size(); ++i)
                    if (m_all[i].get() == node) m_wanted[i] = false;
                reset();
                return {Response::failure(m_resetStatus)};
            case FaultKind::Lie:
                break;  // the answer is changed below
            case FaultKind::Busy:
                if (node) {
                    LoggedTransaction entry = LoggedTransaction::of(request);
                    entry.status = kFWBusyErr;
                    node->appendLog(std::move(entry));
                }
                return {Response::failure(kFWBusyErr)};
            case FaultKind::Stall:
                if (async) return {Response{}, true};
                platform::Clock::sleepMs(kResponseTimeoutMs);
                return {Response::failure(kIOReturnTimeout)};
            case FaultKind::Timeout:
                platform::Clock::sleepMs(kResponseTimeoutMs);
                return {Response::failure(kIOReturnTimeout)};
            case FaultKind::LoseCompareSwap:
                if (node && isLock(request.kind)) competitorSwaps(*node, request, *fault);
                break;
            case FaultKind::ShortTransfer:
                if (request.kind == TxKind::WriteBlock && fault->shortBytes < request.data.size()) {
                    if (fault->shortBytes == 0) return {Response{}};
                    request.data.resize(fault->shortBytes);
                }
                break;
        }
    }
    if (request.failOnReset && request.generation != m_generation) return {Response::failure(m_resetStatus)};
    if (node == nullptr) {
        platform::Clock::sleepMs(kResponseTimeoutMs);
        return {Response::failure(kIOReturnTimeout)};
    }
    Response response = node->answer(request);
    if (fault && fault->kind == FaultKind::Lie && response.status == kIOReturnSuccess) {
        response.quadlet = fault->lieValue;
        for (std::size_t i = 0; i < response.data.size(); ++i)
            response.data[i] = static_cast<UInt8>(fault->lieValue >> (8 * (3 - i % 4)));
    }
    if (fault && fault->kind == FaultKind::ShortTransfer && request.kind == TxKind::ReadBlock &&
        response.status == kIOReturnSuccess && response.data.size() > fault->shortBytes) {
        response.data.resize(fault->shortBytes);
        response.transferred = fault->shortBytes;
    }
    return {std::move(response)};
}

void Bus::runDueEvents() {
    std::lock_guard lock(*m_mutex);
    if (m_entered == 0) m_events.runDue();
}

Response Bus::execute(const Request& request) {
    std::lock_guard lock(*m_mutex);
    Entry entry(*this);
    return run(request, false).response;
}

UInt64 Bus::submit(const Request& request) {
    std::lock_guard lock(*m_mutex);
    runDueEvents();
    m_pending.emplace(m_nextPending, Pending{request});
    return m_nextPending++;
}

std::optional<Response> Bus::complete(UInt64 id, const std::function<void(Request&)>& adjust) {
    std::lock_guard lock(*m_mutex);
    Entry entry(*this);
    auto it = m_pending.find(id);
    if (it == m_pending.end() || it->second.stalled) return std::nullopt;
    if (it->second.failedByReset) {
        m_pending.erase(it);
        return Response::failure(m_resetStatus);
    }
    Request request = it->second.request;
    if (adjust) adjust(request);
    Outcome outcome = run(request, true);
    it = m_pending.find(id);  // a reset inside run() leaves the entry in place
    if (outcome.stalled) {
        if (it != m_pending.end()) it->second.stalled = true;
        return std::nullopt;
    }
    if (it != m_pending.end()) m_pending.erase(it);
    return std::move(outcome.response);
}

bool Bus::cancel(UInt64 id) {
    std::lock_guard lock(*m_mutex);
    auto it = m_pending.find(id);
    if (it == m_pending.end() || it->second.stalled) return false;
    m_pending.erase(it);
    return true;
}

std::size_t Bus::pendingCount() const {
    std::lock_guard lock(*m_mutex);
    return m_pending.size();
}

}  // namespace fwsim
