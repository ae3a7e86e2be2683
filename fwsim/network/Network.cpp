/*
 * Owns the controllers, the registry and the one lock they share, and keeps the process-wide
 * pointer to the active network. Controllers are added first and start() then resets their buses,
 * which fills the registry.
 */
#include "fwsim/network/Network.h"

#include <atomic>

namespace fwsim {

namespace {
std::atomic<Network*> g_active{nullptr};
std::atomic<UInt64> g_nextSerial{1};
std::atomic<bool> g_everActive{false};
std::atomic<bool> g_studioAllowed{true};
}  // namespace

Network::Network() : m_serial(g_nextSerial.fetch_add(1)), m_mutex(std::make_shared<std::recursive_mutex>()), m_registry(*m_mutex) {}

Network::~Network() {
    deactivate();
    std::lock_guard lock(*m_mutex);
    // Done by hand under the lock, while the registry is still there for the controllers'
    // destructors to remove their entries from.
    m_controllers.clear();
}

Controller& Network::addController(const Computer& description) {
    std::lock_guard lock(*m_mutex);
    m_controllers.push_back(std::make_unique<Controller>(m_controllers.size(), description, m_registry, m_mutex));
    m_controllers.back()->bus().keepTransactionLogs(m_keepLogs);
    return *m_controllers.back();
}

void Network::keepLogs(bool keep) {
    std::lock_guard lock(*m_mutex);
    // Remembered as well as applied, so that addController can pass it on to later controllers.
    m_keepLogs = keep;
    for (auto& c : m_controllers) c->bus().keepTransactionLogs(keep);
}

void Network::start() {
    std::lock_guard lock(*m_mutex);
    for (auto& c : m_controllers) c->bus().reset();
}

std::optional<Network::FireWireTarget> Network::fireWireTarget(EntryId entry) {
    std::lock_guard lock(*m_mutex);
    for (auto& c : m_controllers) {
        if (c->entry() == entry) return FireWireTarget{c.get(), std::nullopt};
        if (auto guid = c->guidOf(entry)) return FireWireTarget{c.get(), guid};
    }
    return std::nullopt;
}

Network* Network::active() { return g_active.load(); }

void Network::activate() {
    // Never set back, so deactivating a network does not bring the built-in studio back into play.
    g_everActive.store(true);
    g_active.store(this);
}

void Network::deactivate() {
    Network* self = this;
    // Clears the pointer only if this network is the active one. The exchange writes the actual
    // value into its first argument on failure, hence the local copy.
    g_active.compare_exchange_strong(self, nullptr);
}

bool Network::studioOnFirstUse() { return g_studioAllowed.load() && !g_everActive.load(); }

void Network::setStudioOnFirstUse(bool allowed) { g_studioAllowed.store(allowed); }

}  // namespace fwsim
