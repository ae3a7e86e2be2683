// Two devices of each family the simulator has, beside the computer, at two GUIDs the caller gives (the second KSV
// with output channels of its own, the VTR08s on S200 nodes): one table for the tests and the benchmarks that run
// on each family in turn.
//
//   for (const FamilyPair& pair : kFamilyPairs) run(pair.model, pair.network(kFirst, kSecond));
#pragma once

#include "MacTypes.h"
#include "fwsim/devices/hb7/HB7Device.h"
#include "fwsim/devices/ksv/KsvDevice.h"
#include "fwsim/devices/vtr08/VTR08Device.h"
#include "fwsim/testing/SimNetwork.h"

namespace tarn_test {

struct FamilyPair {
    const char* family;  // the two devices, as a test names its case ("QD4s")
    const char* model;   // one device's model ("QD4")
    fwsim::SimNetwork (*network)(UInt64 first, UInt64 second);
};

namespace family_pairs {

template <class Device>
Device at(Device device, UInt64 guid) {
    device.guid = guid;
    return device;
}

template <class Device>
fwsim::SimNetwork twoOf(const Device& device, UInt64 first, UInt64 second) {
    return fwsim::SimNetwork::withComputerAnd(at(device, first), at(device, second));
}

}  // namespace family_pairs

inline constexpr FamilyPair kFamilyPairs[] = {
    {"KSV devices", "KSV",
     [](UInt64 first, UInt64 second) {
         return fwsim::SimNetwork::withComputerAnd(fwsim::KsvDevice{.guid = first},
                                                   fwsim::KsvDevice{.guid = second, .firstOutputChannel = 0x38});
     }},
    {"QD4s", "QD4",
     [](UInt64 first, UInt64 second) { return family_pairs::twoOf(fwsim::HB7Device::qd4(), first, second); }},
    {"RJ6s", "RJ6",
     [](UInt64 first, UInt64 second) { return family_pairs::twoOf(fwsim::HB7Device::rj6(), first, second); }},
    {"ZK16 cards", "ZK16",
     [](UInt64 first, UInt64 second) { return family_pairs::twoOf(fwsim::HB7Device::zk16(), first, second); }},
    {"WV9 boards", "WV9",
     [](UInt64 first, UInt64 second) { return family_pairs::twoOf(fwsim::HB7Device::wv9(), first, second); }},
    {"S200 VTR08s", "VTR08",
     [](UInt64 first, UInt64 second) {
         return family_pairs::twoOf(fwsim::VTR08Device{.speed = fwsim::Speed::S200}, first, second);
     }},
};

}  // namespace tarn_test
