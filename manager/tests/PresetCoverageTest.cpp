// Which devices present a preset leaves as they are, paired as a restore pairs them, and how they are named.
#include <gtest/gtest.h>

#include "PresetCoverage.h"

namespace {

DeviceInfo device(const char* model, unsigned long vendorID, unsigned long modelID, UInt64 guid) {
    DeviceInfo info;
    info.model = model;
    info.vendorID = vendorID;
    info.modelID = modelID;
    info.guid = guid;
    return info;
}

std::vector<UInt64> guids(const std::vector<DeviceInfo>& devices) {
    std::vector<UInt64> found;
    for (const DeviceInfo& d : devices) found.push_back(d.guid);
    return found;
}

TEST(PresetCoverage, TargetsTakeTheirGuidsThenASpareOfTheSameModelStandsInForAMissingOne) {
    CTarnCMDoc preset("/p/Studio 48000.tnx");
    preset.m_targets = {device("Tarn Test Node A", 5013013, 0xF0FF, 0xA1), device("VTR08", 8007688, 8, 0x71),
                        device("Streaming Driver", 0xFFFFFFFF, 0xFFFFFFFF, 0xC0),
                        device("WV9", 0x100, 0x10000F, 0x91)};
    struct Case {
        const char* name;
        std::vector<DeviceInfo> present;
        std::vector<UInt64> left;
    };
    const DeviceInfo computer = device("", 0, 0, 0);
    const Case cases[] = {
        {"EveryTargetByGuid", {device("Tarn Test Node A", 5013013, 0xF0FF, 0xA1), device("VTR08", 8007688, 8, 0x71),
                               computer}, {}},
        // The preset's board is there: the two others are not in it.
        {"TwoMoreBoards", {device("VTR08", 8007688, 8, 0x71), device("Tarn Test Node A", 5013013, 0xF0FF, 0xA1),
                           device("VTR08", 8007688, 8, 0x72), device("VTR08", 8007688, 8, 0x73), computer},
         {0x72, 0x73}},
        // The preset's board is missing: the first spare board stands in, the second is left.
        {"ASpareStandsIn", {device("Tarn Test Node A", 5013013, 0xF0FF, 0xA1), device("VTR08", 8007688, 8, 0x72),
                            device("VTR08", 8007688, 8, 0x73)}, {0x73}},
        // Devices of a model id that several models share stand in only for a target of the same model name: the
        // "WV9 Pro" is left, though it comes first, and the spare "WV9" stands in for the missing one.
        {"ASharedModelIdStandsInByNameOnly",
         {device("Tarn Test Node A", 5013013, 0xF0FF, 0xA1), device("VTR08", 8007688, 8, 0x71),
          device("WV9 Pro", 0x100, 0x10000F, 0x92), device("WV9", 0x100, 0x10000F, 0x93)},
         {0x92}},
    };
    for (const Case& c : cases) EXPECT_EQ(guids(devicesNotHeld(c.present, preset)), c.left) << c.name;
}

TEST(PresetCoverage, EachDeviceIsNamedOnceAndNamesThatWouldReadTheSameTakeTheGuid) {
    const std::vector<DeviceInfo> left = {device("VTR08", 8007688, 8, 0x7A30080000000001),
                                          device("VTR08", 8007688, 8, 0x7A30080000000002),
                                          device("VTR08", 8007688, 8, 0x7A30080000000003),
                                          device("KSV Device", 5013013, 0xF00007, 0x4C7E15F000070002)};
    const std::map<UInt64, DeviceFacts> facts = {{0x7A30080000000001, {"VTR08", {}}},
                                                 {0x7A30080000000003, {"Keys", {}}},
                                                 {0x4C7E15F000070002, {"KSV 2", {}}}};
    EXPECT_EQ(deviceNames(left, facts),
              (std::vector<std::string>{"VTR08 (7a30080000000001)", "VTR08 (7a30080000000002)", "VTR08 \"Keys\"",
                                        "KSV Device \"KSV 2\""}));
    EXPECT_EQ(nameList({"A"}), "the A");
    EXPECT_EQ(nameList({"A", "B"}), "the A and the B");
    EXPECT_EQ(nameList({"A", "B", "C"}), "the A, the B and the C");
    EXPECT_EQ(presetTitle("/Library/Application Support/Tarn/Manager/Presets/Studio 48000.tnx"), "Studio 48000");
    EXPECT_EQ(presetTitle("live.mix.tnx"), "live.mix");
}

}  // namespace
