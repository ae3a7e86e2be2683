// Two devices of one family beside the computer (FamilyPairs.h, at kGuidA and kGuidB), for the cases that run on each
// family in turn, and a family's name as a test's name takes it.
#pragma once

#include <cctype>
#include <cstddef>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "FamilyPairs.h"
#include "ServiceNetworkFixture.h"

namespace tarn_test {

struct TwoOfAFamily {
    const char* family;
    fwsim::SimNetwork (*network)();
};

inline void PrintTo(const TwoOfAFamily& two, std::ostream* out) { *out << two.family; }

namespace family_pairs {

// The network of the family pair of that place in the table, at kGuidA and kGuidB.
template <std::size_t Place>
fwsim::SimNetwork atGuidsAB() {
    return kFamilyPairs[Place].network(kGuidA, kGuidB);
}

template <std::size_t... Places>
std::vector<TwoOfAFamily> eachOf(std::index_sequence<Places...>) {
    return {TwoOfAFamily{kFamilyPairs[Places].family, &atGuidsAB<Places>}...};
}

}  // namespace family_pairs

// The families of FamilyPairs.h, at kGuidA and kGuidB.
inline const std::vector<TwoOfAFamily>& twoOfEachFamily() {
    static const std::vector<TwoOfAFamily> families =
        family_pairs::eachOf(std::make_index_sequence<std::size(kFamilyPairs)>{});
    return families;
}

// The family's name with its letters and digits only, as a test's name must be.
inline std::string testNameOf(const char* family) {
    std::string name;
    for (const char* c = family; *c != '\0'; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
}

}  // namespace tarn_test
