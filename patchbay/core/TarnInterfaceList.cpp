/*
 * Matches the node lists of two interfaces by module ID, and gives out isochronous channels from a
 * 64-bit map where a set bit means taken. CheckIsochCH only proposes a channel and leaves the map
 * unchanged; AssignIsochCH takes it, and passes the all-ones failure answer straight through.
 */
#include "TarnInterfaceList.h"

#include <list>

namespace {

// The module ID of a node list, audio side first; 0 when it has neither side.
std::uint64_t ModuleIDOf(const CTarnNodeList& node) {
    if (node.GetAudioNode() != nullptr) return node.GetAudioNode()->GetModuleID();
    if (node.GetMIDINode() != nullptr) return node.GetMIDINode()->GetModuleID();
    return 0;
}

}  // namespace

std::uint32_t CTarnInterfaceList::CountSameModuleID(const CTarnInterfaceList& other) const {
    std::list<const CTarnNodeList*> candidates;
    for (std::uint32_t b = 0; b < other.GetNumberOfBuses(); ++b) {
        const CTarnBusList* bus = other.GetBusList(b);
        for (const CTarnNodeList* n = bus ? bus->GetRootNode() : nullptr; n != nullptr; n = n->GetNextNode()) {
            candidates.push_back(n);
        }
    }
    std::uint32_t count = 0;
    for (std::uint32_t b = 0; b < m_busCount; ++b) {
        const CTarnBusList* bus = GetBusList(b);
        for (const CTarnNodeList* n = bus ? bus->GetRootNode() : nullptr; n != nullptr; n = n->GetNextNode()) {
            const std::uint64_t id = ModuleIDOf(*n);
            // Zero means no ID, so nodes without one never match each other.
            if (id == 0) continue;
            for (auto it = candidates.begin(); it != candidates.end();) {
                if (ModuleIDOf(**it) == id) {
                    ++count;
                    // A matched candidate leaves the pool: two nodes here with ID 5 against two in
                    // other count 2, not 4.
                    it = candidates.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
    return count;
}

std::uint32_t CTarnInterfaceList::CheckIsochCH(std::uint32_t ch) const {
    if (ch > 63) return ~0u;
    if ((m_channelMap & (std::uint64_t{1} << ch)) == 0) return ch;
    // With only the reserved channels set, asking for 1 passes over 0 and 1 and answers 2.
    for (std::uint32_t free = 0; free < 64; ++free) {
        if ((m_channelMap & (std::uint64_t{1} << free)) == 0) return free;
    }
    return ~0u;
}

std::uint32_t CTarnInterfaceList::AssignIsochCH(std::uint32_t ch) {
    // Shifting a 64-bit value by 64 or more is undefined.
    if (ch > 63) return ~0u;
    m_channelMap |= std::uint64_t{1} << ch;
    return ch;
}
