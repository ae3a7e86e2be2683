// Where two devices read alike: the programs name a device by its nickname or its model name and write its GUID
// beside the name only where another device of the network reads the same, so that a person can tell which one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

// For each of `names`, whether another of them, or one of `others` (the names of devices not in the list), reads
// the same.
inline std::vector<bool> namesShared(const std::vector<std::string>& names,
                                     const std::vector<std::string>& others = {}) {
    std::vector<bool> shared(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        shared[i] = std::count(names.begin(), names.end(), names[i]) > 1 ||
                    std::find(others.begin(), others.end(), names[i]) != others.end();
    }
    return shared;
}
