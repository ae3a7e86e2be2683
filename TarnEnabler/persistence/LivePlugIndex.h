// The live plugs a restore remakes connections on, in one list device after device, found by the device they
// stand on. A read plug can only stand for a plug of the live device with its device's GUID, or, for the file's
// computer, a plug of the streaming driver (Restorer::PlugsMatch): the index hands a matching rule those
// candidates alone, in list order, so the first plug the rule accepts is the one a walk of the whole list finds,
// without asking every device of the bus for its GUID once per read plug.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "MacTypes.h"

namespace VelmorTarn {
class ITarnPlug;
}

class LivePlugIndex {
public:
    // Keeps the list and sorts its plugs by device. A device that cannot give its GUID (for instance one that
    // closed meanwhile) leaves its plugs candidates of every lookup, so the rule meets them as in the walk.
    explicit LivePlugIndex(std::vector<VelmorTarn::ITarnPlug*> plugs);

    // The first plug in list order that accept takes among the plugs of the device with that GUID, with the
    // streaming driver's plugs too when withStreamingDriver is set; null when it takes none.
    template <class Accept>
    VelmorTarn::ITarnPlug* find(UInt64 guid, bool withStreamingDriver, Accept accept) const {
        VelmorTarn::ITarnPlug* found = nullptr;
        forEachCandidate(guid, withStreamingDriver, [&](VelmorTarn::ITarnPlug* plug) {
            if (!accept(plug)) return false;
            found = plug;
            return true;
        });
        return found;
    }

    // The plug is gone (the restore removed it): no lookup hands it out again.
    void forget(VelmorTarn::ITarnPlug* plug);

private:
    using Positions = std::vector<std::size_t>;

    // Calls stop(plug) on the candidates in list order until it returns true.
    template <class Stop>
    void forEachCandidate(UInt64 guid, bool withStreamingDriver, Stop stop) const;

    std::vector<VelmorTarn::ITarnPlug*> m_plugs;  // null where a plug was forgotten
    std::unordered_map<UInt64, Positions> m_byGuid;
    Positions m_streamingDriver;
    Positions m_guidUnknown;
};

template <class Stop>
void LivePlugIndex::forEachCandidate(UInt64 guid, bool withStreamingDriver, Stop stop) const {
    static const Positions kNone;
    const auto sameGuid = m_byGuid.find(guid);
    const Positions* lists[] = {sameGuid == m_byGuid.end() ? &kNone : &sameGuid->second,
                                withStreamingDriver ? &m_streamingDriver : &kNone, &m_guidUnknown};
    std::size_t next[std::size(lists)] = {};
    // Merges the three ascending lists; a plug of the streaming driver is in two of them and visited once.
    for (;;) {
        std::size_t lowest = m_plugs.size();
        for (std::size_t list = 0; list < std::size(lists); ++list) {
            if (next[list] < lists[list]->size()) lowest = std::min(lowest, (*lists[list])[next[list]]);
        }
        if (lowest == m_plugs.size()) return;
        for (std::size_t list = 0; list < std::size(lists); ++list) {
            if (next[list] < lists[list]->size() && (*lists[list])[next[list]] == lowest) ++next[list];
        }
        if (m_plugs[lowest] != nullptr && stop(m_plugs[lowest])) return;
    }
}
