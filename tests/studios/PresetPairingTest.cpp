// The judge's pairing of a preset's places with a studio's spare devices: where the bus has more spares of a model
// than the preset has places for them, a place goes first to a spare that says it runs at the preset's rate, in
// whichever order the spares sit on the bus; only where none says so, to the first spare (what each device says is
// checked against the plug-ins in BandwidthJudgeTest.cpp).
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <set>
#include <string>
#include <vector>

#include "ConfigurationRequest.h"
#include "FileText.h"

namespace tarn_test::studios {
namespace {

// The unit keys the devices' plug-ins answer (the enabler's HAL id), and their ROMs' model names.
constexpr std::uint32_t kFamilyVendor = 0x4C7E15;
constexpr std::uint32_t kKsvModel = 0xF00007;
constexpr std::uint32_t kWV9Model = 0x0000F9;
constexpr std::uint32_t kZK16Model = 0x120000;

// The rates a device says it runs at, as kRates bits.
constexpr unsigned kOwnClock = 0x1;  // a WV9 on its own clock: 44.1 kHz
constexpr unsigned kSingle = kSingleRates;
constexpr unsigned kAll = kAllRates;

const DeviceKind& kindOf(const char* key) {
    for (const DeviceKind& kind : kDeviceKinds) {
        if (std::strcmp(kind.key, key) == 0) return kind;
    }
    throw std::invalid_argument(key);
}

struct Spare {
    const char* key;
    std::uint64_t guid;
    std::uint32_t modelID;
    const char* model;
    unsigned says;
};

std::string preset(int rate) {
    return fileText(std::string(TARN_MANAGER_PRESETS) + "/Studio " + std::to_string(rate) + ".tnx");
}

// Each preset has one place for a KSV, a WV9 and a ZK16, and joins each to the computer; the studio holds two
// spares of one model, in the bus order the case gives, and nothing else.
TEST(PresetPairing, APlaceGoesFirstToASpareThatSaysItRunsAtThePresetsRateInEitherOrderOnTheBus) {
    const Spare keysRack{"ksv-midi", 0x4C7E15F000077001, kKsvModel, "KSV Device", kSingle};
    const Spare vocalBooth{"ksv", 0x4C7E15F000077002, kKsvModel, "KSV Device", kAll};
    const Spare ownClock{"wv9", 0x4C7E1500000F7001, kWV9Model, "WV9", kOwnClock};
    const Spare following{"wv9", 0x4C7E1500000F7002, kWV9Model, "WV9", kAll};
    const Spare zk8{"zk8", 0x4C7E15000A127002, kZK16Model, "ZK16", kSingle};
    const Spare zk16{"zk16", 0x4C7E15000A127001, kZK16Model, "ZK16", kAll};
    struct Case {
        const char* what;
        int rate;
        std::vector<Spare> spares;  // in bus order
        std::uint64_t joined;
    };
    const Case cases[] = {
        {"the MIDI-interface KSV first, at 88.2 kHz", 88200, {keysRack, vocalBooth}, vocalBooth.guid},
        {"the studio KSV first, at 88.2 kHz", 88200, {vocalBooth, keysRack}, vocalBooth.guid},
        {"the MIDI-interface KSV first, at 96 kHz", 96000, {keysRack, vocalBooth}, vocalBooth.guid},
        {"both KSVs run at 48 kHz: the first", 48000, {keysRack, vocalBooth}, keysRack.guid},
        {"both KSVs run at 48 kHz: the first, the other way", 48000, {vocalBooth, keysRack}, vocalBooth.guid},
        {"the WV9 on its own clock first, at 48 kHz", 48000, {ownClock, following}, following.guid},
        {"the WV9 on its own clock last, at 48 kHz", 48000, {following, ownClock}, following.guid},
        {"both WV9s run at 44.1 kHz: the first", 44100, {ownClock, following}, ownClock.guid},
        {"the ZK16 card in its ZK8 position first, at 96 kHz", 96000, {zk8, zk16}, zk16.guid},
        {"the ZK16 card in its ZK8 position last, at 96 kHz", 96000, {zk16, zk8}, zk16.guid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GeneratedStudio studio;
        StudioBus& bus = studio.buses.emplace_back();
        bus.computerGuid = 0x000A270000077000;
        std::vector<LiveDevice> live;
        for (const Spare& spare : c.spares) {
            const DeviceKind& kind = kindOf(spare.key);
            bus.devices.push_back({&kind, spare.guid, 400, kind.params, "", kind.modelName});
            live.push_back({spare.guid, kFamilyVendor, spare.modelID, spare.model, spare.says});
        }
        EXPECT_EQ(devicesJoinedToTheComputer(studio, preset(c.rate), live, true), std::set<std::uint64_t>{c.joined});
    }
}

}  // namespace
}  // namespace tarn_test::studios
