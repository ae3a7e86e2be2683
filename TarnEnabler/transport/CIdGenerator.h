// Ids handed out from a set of ids in use: the id after the run of consecutive ids that starts at the smallest
// one. {} gives 0, {0, 1, 2} gives 3, {0, 2} gives 1, {3, 4} gives 5; an id below the smallest is not handed
// out again.
#pragma once

#include <set>

template <class Id>
Id CIdGenerator(std::set<Id>& ids, bool record) {
    Id id = 0;
    if (!ids.empty()) {
        auto it = ids.begin();
        id = *it + 1;
        for (++it; it != ids.end() && *it == id; ++it) ++id;
    }
    if (record) ids.insert(id);
    return id;
}

template <class Id>
void CIdDeallocID(std::set<Id>& ids, Id id) {
    ids.erase(id);
}
