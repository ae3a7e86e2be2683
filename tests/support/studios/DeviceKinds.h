// The devices a generated studio is drawn from: every model and profile the simulator has, each with what it can
// be (the link speeds its hardware has, the rates it runs at) and what a patch may use of it. Each row is a fact
// of the simulated device or of the plug-in that drives it, checked where the row says.
#pragma once

#include <cstdint>

namespace tarn_test::studios {

// Link speeds as bits of a set.
inline constexpr unsigned kS100 = 1;
inline constexpr unsigned kS200 = 2;
inline constexpr unsigned kS400 = 4;
inline constexpr int kSpeedsMbps[] = {100, 200, 400};  // bit n of a set is kSpeedsMbps[n]

// The rates a patch may set, as bits of a set: the four every program offers.
inline constexpr int kRates[] = {44100, 48000, 88200, 96000};  // bit n of a set is kRates[n]
inline constexpr unsigned kSingleRates = 0x3;                  // 44.1 and 48 kHz
inline constexpr unsigned kAllRates = 0xF;

// Whether a set of rates holds the rate (Hz).
constexpr bool holdsRate(unsigned rates, int rate) {
    for (unsigned bit = 0; bit < sizeof kRates / sizeof kRates[0]; ++bit) {
        if ((rates >> bit & 1u) != 0 && kRates[bit] == rate) return true;
    }
    return false;
}

// What differs from one device of a kind to the next, beyond its speed and place.
enum class Variation {
    None,
    KsvNickname,      // a nickname given, an empty one, or the device's own ("KSV")
    TestNodeName,     // a model name of the studio's own or the plain one; the other test plug-in; its claim
    VTR08Model,       // one of the five VTR08 models (unit model ids 8 to 12)
    HB7Chips,         // 0 to 4 LQ6 chips
    AsyncPortNames,   // a nickname or none, and 1 to 3 ports
};

struct DeviceKind {
    const char* key;        // the generator's name for it, used in the seeds' coverage
    const char* model;      // the scenario's "model"
    const char* params;     // its fixed "params", without braces ("" for none)
    const char* modelName;  // the model name in its configuration ROM
    bool plugIn;            // a staged plug-in drives it; the others no program can connect
    unsigned speeds;        // link speeds its hardware has: what its plug-in reports as its top speed
    unsigned rates;         // rates it runs at (plug-in devices)
    int audioIns;           // audio inputs and outputs it has at every rate it runs at: a patch's plugs
    int audioOuts;
    std::uint64_t guidPrefix;  // the top 40 bits of its GUIDs
    int weight;                // how often it is drawn, against the other rows (0: never)
    Variation variation;
};

// Speeds: what a device's plug-in reports as its top speed is the speed its node links at, as on real hardware.
// The KSV's plug-in and the test plug-in report the node's link speed; the HB7 family's report S400 and the VTR08's
// S200 whatever the node, so those devices link at that speed (the scenario loader refuses them on another); the
// plain HB7 board is the family's hardware, at S400 too. No device a plug-in drives is drawn at S100: the enabler
// runs the whole bus at its slowest device's speed, where one stream as large as a QD4's takes half the bus's
// bandwidth, and a studio patched around it would not fit. The asynchronous-port device, which no plug-in drives,
// may link at any speed; at S100 it ends its chain (StudioGenerator.cpp).
// Rates: what each plug-in offers (the KSV's MIDI-interface layout and the ZK16 card in its ZK8 position run at
// 44.1 and 48 kHz only; the VTR08 up to 48 kHz). Audio plugs: the fewest the plug-in shows at those rates (the
// KSV's studio layout has two of each at 88.2 and 96 kHz; its MIDI-interface layout one input).
inline constexpr DeviceKind kDeviceKinds[] = {
    {"ksv", "ksv", "", "KSV Device", true, kS200 | kS400, kAllRates, 2, 2, 0x4C7E15F000, 6,
     Variation::KsvNickname},
    {"ksv-midi", "ksv", R"("plugLayouts": 1)", "KSV Device", true, kS200 | kS400, kSingleRates, 1, 4,
     0x4C7E15F001, 2, Variation::KsvNickname},
    {"qd4", "hb7", R"("profile": "qd4")", "QD4", true, kS400, kAllRates, 2, 2, 0x4C7E150D40, 4, Variation::None},
    {"rj6", "hb7", R"("profile": "rj6")", "RJ6", true, kS400, kAllRates, 2, 2, 0x4C7E150E60, 3, Variation::None},
    {"wv9", "hb7", R"("profile": "wv9")", "WV9", true, kS400, kAllRates, 2, 2, 0x4C7E150F90, 3, Variation::None},
    {"zk16", "hb7", R"("profile": "zk16")", "ZK16", true, kS400, kAllRates, 2, 2, 0x4C7E151200, 3, Variation::None},
    {"zk8", "hb7", R"("profile": "zk16", "modeSwitch": "zk8")", "ZK16", true, kS400, kSingleRates, 2, 2,
     0x4C7E151208, 3, Variation::None},
    {"vtr08", "vtr08", "", "VTR08", true, kS200, kSingleRates, 2, 2, 0x7A30080000, 3, Variation::VTR08Model},
    {"testnode", "testnode", "", "Tarn Test Node", true, kS200 | kS400, kAllRates, 2, 2, 0x4C7E150000, 4,
     Variation::TestNodeName},
    {"hb7", "hb7", R"("board": "vtr05")", "HB7 Device", false, kS400, 0, 0, 0, 0x4C7E150B70, 2, Variation::HB7Chips},
    // A test node at unit keys no plug-in answers: only a kept studio holds one, the generator draws none.
    {"testnode-unlisted", "testnode", R"("tarnModel": "0x00F0AA")", "Tarn Test Node", false, kS100 | kS200 | kS400, 0,
     0, 0, 0x4C7E150000, 0, Variation::TestNodeName},
    {"asyncport", "asyncport", "", "AP2", false, kS100 | kS200 | kS400, 0, 0, 0, 0x4C7E15A020, 2,
     Variation::AsyncPortNames},
};

// Names a studio's owner gives: test nodes' model names (a ROM's text, ASCII), KSV nicknames (a concert hall's among
// them, in UTF-8: letters of Mac Roman beyond ASCII, "Bühne Süd", "Rack B – Süd", "Orgel – Empore", and one beyond
// Mac Roman, "Sală Mare"; the computer's streams to and from such a device are named after it), asynchronous-port
// nicknames.
inline constexpr const char* kTestNodeNames[] = {"Click", "Talkback", "Mix Sender", "Spare", "Drum Brain"};
inline constexpr const char* kKsvNicknames[] = {"Front Desk",
                                                "Alpha Desk",
                                                "Bravo Rack",
                                                "Booth",
                                                "Stage Left",
                                                "B\xC3\xBChne S\xC3\xBC" "d",
                                                "Rack B \xE2\x80\x93 S\xC3\xBC" "d",
                                                "Orgel \xE2\x80\x93 Empore",
                                                "Sal\xC4\x83 Mare"};
inline constexpr const char* kAsyncPortNicknames[] = {"Async Box", "Patch Panel"};
// The places of a concert hall the computer's streams are named after, with the device they serve.
inline constexpr const char* kHallPlaces[] = {"B\xC3\xBChne", "Empore", "Sal\xC4\x83 Mare", "Foyer"};
// The KSV's own nickname when none is given (fwsim/devices/ksv/KsvDevice.h).
inline constexpr const char* kKsvDefaultNickname = "KSV";
// The test plug-ins answer these unit models of the test node's own vendor (tests/support/testtransporter); the
// first is a test node's when its scenario names none.
inline constexpr std::uint64_t kTestNodeVendor = 0x4C7E15;
inline constexpr const char* kTestNodeModels[] = {"0x00F0FF", "0x00F0FE"};
inline constexpr int kVTR08ModelIds[] = {8, 9, 10, 11, 12};
inline constexpr int kMostLQ6Chips = 4;
inline constexpr int kMostAsyncPorts = 3;

}  // namespace tarn_test::studios
