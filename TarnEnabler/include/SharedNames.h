// Where two devices read alike: the programs name a device by its nickname or its model name and write its GUID
// beside the name only where another device of the network reads the same, so that a person can tell which one.
// Names are compared as a person reads them (platform/base/NamesReadAlike.h): a word in precomposed Hangul and the
// same word in conjoining jamo read the same.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "NamesReadAlike.h"

// For each of `names`, whether another of them, or one of `others` (the names of devices not in the list), reads
// the same.
inline std::vector<bool> namesShared(const std::vector<std::string>& names,
                                     const std::vector<std::string>& others = {}) {
    std::vector<std::string> read, othersRead;
    for (const std::string& name : names) read.push_back(platform::NameAsRead(name));
    for (const std::string& name : others) othersRead.push_back(platform::NameAsRead(name));
    std::vector<bool> shared(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        shared[i] = std::count(read.begin(), read.end(), read[i]) > 1 ||
                    std::find(othersRead.begin(), othersRead.end(), read[i]) != othersRead.end();
    }
    return shared;
}
