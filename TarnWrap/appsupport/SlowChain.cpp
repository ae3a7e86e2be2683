#include "SlowChain.h"

#include <algorithm>
#include <map>
#include <set>

namespace slow_chain {

namespace {

// IEEE 1394: physical ids 0 to 62 (63 addresses the bus's broadcast).
constexpr unsigned kLastPhysicalID = 62;

class Chain {
public:
    Chain(std::uint32_t computerSpeed, const std::vector<ChainDevice>& devices)
        : m_computerSpeed(computerSpeed), m_devices(devices) {
        for (std::size_t i = 0; i < devices.size(); ++i) m_byPosition.emplace(devices[i].position, i);
    }

    bool slowed(const ChainDevice& device) const {
        return device.pathSpeed < std::min(device.ownSpeed, m_computerSpeed);
    }

    // The places the computer may hold: free ids up to one past the last device's.
    std::vector<unsigned> computerPlaces() const {
        const unsigned last = m_byPosition.empty() ? 0 : std::min(m_byPosition.rbegin()->first + 1, kLastPhysicalID);
        std::vector<unsigned> places;
        for (unsigned at = 0; at <= last; ++at) {
            if (m_byPosition.count(at) == 0 && fitsSpeeds(at)) places.push_back(at);
        }
        return places;
    }

    // The devices that slow down the devices slowed, with the computer at that place: walking from it towards each
    // slowed device, every listed node where the path speed falls below the speed of the node just before it
    // (known, so the fall is its own) and below what the device and the computer could talk at.
    std::vector<bool> slowingFrom(unsigned computer) const {
        std::vector<bool> slowing(m_devices.size(), false);
        for (const ChainDevice& device : m_devices) {
            if (!slowed(device)) continue;
            const std::uint32_t couldRun = std::min(device.ownSpeed, m_computerSpeed);
            std::uint32_t level = m_computerSpeed;
            bool previousKnown = true;  // the computer itself
            forEachBetween(computer, device.position, [&](const ChainDevice* node, std::size_t index, unsigned) {
                if (node == nullptr) {
                    previousKnown = false;
                    return;
                }
                if (node->pathSpeed < level) {
                    if (previousKnown && node->pathSpeed < couldRun) slowing[index] = true;
                    level = node->pathSpeed;
                }
                previousKnown = true;
            });
        }
        return slowing;
    }

    // The nodes no listed device holds that slow down the devices slowed, with the computer at that place: walking
    // from it towards each slowed device, the device included, where the path speed falls below the level before it
    // and below what the device and the computer could talk at, at a listed node whose own link is faster than the
    // path there (the fall is not its own), the one unlisted node passed since the last listed node; none where
    // several were passed, as each could be the slow one.
    std::set<unsigned> unlistedSlowingFrom(unsigned computer) const {
        std::set<unsigned> slowing;
        for (const ChainDevice& device : m_devices) {
            if (!slowed(device)) continue;
            const std::uint32_t couldRun = std::min(device.ownSpeed, m_computerSpeed);
            std::uint32_t level = m_computerSpeed;
            std::vector<unsigned> unlisted;
            const auto listed = [&](const ChainDevice& node) {
                if (node.pathSpeed < level) {
                    if (node.pathSpeed < couldRun && node.ownSpeed > node.pathSpeed && unlisted.size() == 1) {
                        slowing.insert(unlisted.front());
                    }
                    level = node.pathSpeed;
                }
                unlisted.clear();
            };
            forEachBetween(computer, device.position, [&](const ChainDevice* node, std::size_t, unsigned at) {
                if (node == nullptr) {
                    unlisted.push_back(at);
                } else {
                    listed(*node);
                }
            });
            listed(device);
        }
        return slowing;
    }

private:
    // Calls visit(device or null for a node no device holds, index, id) for each id strictly between the two, in
    // order from the first.
    template <class Visit>
    void forEachBetween(unsigned from, unsigned to, Visit visit) const {
        const bool up = to > from;
        for (unsigned at = up ? from + 1 : from - 1; at != to; at = up ? at + 1 : at - 1) {
            const auto found = m_byPosition.find(at);
            if (found == m_byPosition.end()) {
                visit(nullptr, 0, at);
            } else {
                visit(&m_devices[found->second], found->second, at);
            }
        }
    }

    // Whether a computer at that place could have measured the path speeds: none faster than the computer, none
    // faster than a node before it on its path, and a device slowed only by a node between them (one no device
    // holds, or a device reached as slowly, which then runs at that speed).
    bool fitsSpeeds(unsigned computer) const {
        for (const ChainDevice& device : m_devices) {
            if (device.pathSpeed > m_computerSpeed) return false;
            bool fits = true;
            bool explained = false;
            forEachBetween(computer, device.position, [&](const ChainDevice* node, std::size_t, unsigned) {
                if (node == nullptr || node->pathSpeed == device.pathSpeed) explained = true;
                if (node != nullptr && node->pathSpeed < device.pathSpeed) fits = false;
            });
            if (!fits || (slowed(device) && !explained)) return false;
        }
        return true;
    }

    std::uint32_t m_computerSpeed;
    const std::vector<ChainDevice>& m_devices;
    std::map<unsigned, std::size_t> m_byPosition;
};

}  // namespace

SlowDevices findSlowDevices(std::uint32_t computerSpeed, const std::vector<ChainDevice>& devices) {
    const Chain chain(computerSpeed, devices);
    SlowDevices result;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (chain.slowed(devices[i])) result.slowed.push_back(i);
    }
    if (result.slowed.empty()) return result;
    // Named only when it slows others from every place the computer may hold.
    std::vector<bool> slowing(devices.size(), false);
    std::set<unsigned> unlisted;
    bool first = true;
    for (unsigned place : chain.computerPlaces()) {
        const std::vector<bool> fromThere = chain.slowingFrom(place);
        for (std::size_t i = 0; i < devices.size(); ++i) slowing[i] = first ? fromThere[i] : slowing[i] && fromThere[i];
        const std::set<unsigned> unlistedFromThere = chain.unlistedSlowingFrom(place);
        if (first) {
            unlisted = unlistedFromThere;
        } else {
            std::erase_if(unlisted, [&](unsigned at) { return unlistedFromThere.count(at) == 0; });
        }
        first = false;
    }
    result.unlistedSlowing.assign(unlisted.begin(), unlisted.end());
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (slowing[i]) result.slowing.push_back(i);
    }
    return result;
}

}  // namespace slow_chain
