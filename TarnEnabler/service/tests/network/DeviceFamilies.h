// Two devices of one family beside the computer (kGuidA and kGuidB, the second KSV with output channels of its own),
// for the cases that run on each family in turn, and a family's name as a test's name takes it.
#pragma once

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "ServiceNetworkFixture.h"

namespace tarn_test {

template <class Device>
Device withGuid(Device device, UInt64 guid) {
    device.guid = guid;
    return device;
}

// The computer and two devices as described, at kGuidA and kGuidB.
template <class Device>
fwsim::SimNetwork twoOf(const Device& device) {
    return fwsim::SimNetwork::withComputerAnd(withGuid(device, kGuidA), withGuid(device, kGuidB));
}

struct TwoOfAFamily {
    const char* family;
    fwsim::SimNetwork (*network)();
};

inline void PrintTo(const TwoOfAFamily& two, std::ostream* out) { *out << two.family; }

inline const std::vector<TwoOfAFamily>& twoOfEachFamily() {
    using namespace fwsim;
    static const std::vector<TwoOfAFamily> families = {
        {"KSV devices",
         [] {
             return SimNetwork::withComputerAnd(KsvDevice{.guid = kGuidA},
                                                KsvDevice{.guid = kGuidB, .firstOutputChannel = 0x38});
         }},
        {"QD4s", [] { return twoOf(HB7Device::qd4()); }},
        {"RJ6s", [] { return twoOf(HB7Device::rj6()); }},
        {"ZK16 cards", [] { return twoOf(HB7Device::zk16()); }},
        {"WV9 boards", [] { return twoOf(HB7Device::wv9()); }},
        {"S200 VTR08s", [] { return twoOf(VTR08Device{.speed = Speed::S200}); }},
    };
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
