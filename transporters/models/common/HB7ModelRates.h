// The rates of an HB7 model: the family's list narrowed to the model's own, in the family's order.
#pragma once

#include <new>
#include <span>
#include <vector>

#include "HB7Status.h"
#include "MacTypes.h"

namespace hb7model {

constexpr bool IsModelRate(std::span<const UInt32> modelRates, UInt32 rate) {
    for (UInt32 r : modelRates) {
        if (r == rate) return true;
    }
    return false;
}

// Appends to `out` the family's rates that the model has; -108 when memory runs out.
inline OSStatus AppendModelRates(const std::vector<UInt32>& family, std::span<const UInt32> modelRates,
                                 std::vector<UInt32>& out) {
    try {
        for (UInt32 rate : family) {
            if (IsModelRate(modelRates, rate)) out.push_back(rate);
        }
    } catch (const std::bad_alloc&) {
        return hb7::kNoMemory;
    }
    return noErr;
}

}  // namespace hb7model
