// The device families a generated large studio mixes, in the order in which they repeat: the built-in studio's
// eight devices (scenarios/studio.json), so that a studio of 8 devices is the built-in one and every larger one
// holds each family in the same proportion.
#pragma once

#include <cstdint>

namespace fwsim::large_studio {

// Which of a device's plugs a patch may use: the counts the transporters report at 48000 Hz, numbered from 1 per
// kind and direction as the demo numbers them.
struct PlugCounts {
    int audioOut;
    int midiOut;
    int audioIn;
    int midiIn;
};

// How the k-th device of a family (k from 0) is named.
enum class Naming {
    None,      // the device names itself (its profile's model name)
    Letters,   // the prefix and "A", "B", ... "Z", "AA", ... as the built-in test nodes
    Numbered,  // the prefix alone, then the prefix and " 2", " 3", ...
};

struct Family {
    const char* model;   // the scenario's "model"
    const char* params;  // the scenario's "params" without braces; "{name}" stands for the device's name
    Naming naming;
    const char* namePrefix;  // Naming::None: the name the device shows, for the patch's stream names
    int group;  // rows of one group count their devices together and share a GUID range
    std::uint64_t firstGuid;  // the built-in device's GUID; the k-th device of the group has firstGuid + k * step
    std::uint64_t guidStep;
    int speed;  // Mbit/s
    PlugCounts plugs;
};

// The two test-node rows are one group: the built-in pair is A and B, one of them keeping its claim across a
// reset. The VTR08 board links at 200 Mbit/s as the built-in one does. The HB7 profiles step their GUIDs above
// the built-in low byte, so no two families share a GUID.
inline constexpr Family kFamilies[] = {
    {"testnode", R"("modelName": "{name}")", Naming::Letters, "Tarn Test Node ", 0, 0x4C7E150000000001, 1, 400,
     {16, 2, 16, 2}},
    {"testnode", R"("modelName": "{name}", "claimAtReset": "keep")", Naming::Letters, "Tarn Test Node ", 0,
     0x4C7E150000000001, 1, 400, {16, 2, 16, 2}},
    {"ksv", R"("nickname": "{name}")", Naming::Numbered, "KSV", 1, 0x4C7E15F000070001, 1, 400, {4, 1, 4, 1}},
    {"hb7", R"("profile": "qd4")", Naming::None, "QD4", 2, 0x4C7E1500000000D4, 0x100, 400, {24, 5, 18, 5}},
    {"hb7", R"("profile": "zk16")", Naming::None, "ZK16", 3, 0x4C7E150000120001, 1, 400, {16, 1, 16, 1}},
    {"hb7", R"("profile": "rj6")", Naming::None, "RJ6", 4, 0x4C7E1500000000E6, 0x100, 400, {8, 1, 18, 1}},
    {"hb7", R"("profile": "wv9")", Naming::None, "WV9", 5, 0x4C7E1500000000F9, 0x100, 400, {16, 4, 8, 4}},
    {"vtr08", R"("modelName": "VTR08", "model": 8, "version": "V1.0")", Naming::None, "VTR08", 6, 0x7A30080000000001, 1,
     200, {8, 1, 8, 1}},
};

}  // namespace fwsim::large_studio
