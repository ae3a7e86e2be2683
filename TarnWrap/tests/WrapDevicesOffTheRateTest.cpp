// Which devices a load of a file would give a place they cannot take at the file's rate, as the enabler's own pairing
// answers it through the library: a configuration's devices by GUID; a template's place named by its names alone
// going to a device of its model on the bus, which, where none tells the place's rate, is named. A file that cannot be
// read leaves the answer to the load.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "FileText.h"
#include "TarnWrapRates.h"
#include "WrapNetworkFixture.h"

using namespace fwsim;

namespace tarn_test {
namespace {

constexpr UInt64 kGuidC = 0x4C7E15F000000003ull;
constexpr UInt64 kGuidD = 0x4C7E15F000000004ull;

class WrapDevicesOffTheRateTest : public WrapNetworkFixture {
protected:
    // A feeding B and clocking C, a KSV in its MIDI-interface layout (44.1 and 48 kHz only), saved at 48 kHz while
    // D, another such KSV, is off the bus, and made a file of 96 kHz, as an older program let a file say; then D
    // comes on.
    void SaveThenAskFor96k() {
        start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}, KsvDevice{.guid = kGuidC, .plugLayouts = 1},
                                          TestNode{.guid = kGuidB}, KsvDevice{.guid = kGuidD, .plugLayouts = 1}));
        net().bus().setPresent(kGuidD, false);
        net().resetBus();
        pump();
        WrapSetSampleRate(48000);
        connectStudio();
        plug(device(kGuidA), kOut, VelmorTarn::kPlugTypeWordClock)
            ->connect(plug(device(kGuidC), kIn, VelmorTarn::kPlugTypeWordClock), false);
        ASSERT_TRUE(WrapSaveConfiguration(file().c_str()));
        std::string text = fileText(file());
        for (std::size_t at = text.find(k48k); at != std::string::npos; at = text.find(k48k, at)) {
            text.replace(at, std::string(k48k).size(), k96k);
        }
        std::ofstream(file(), std::ios::binary) << text;
        net().bus().setPresent(kGuidD, true);
        net().resetBus();
        pump();
    }
    static constexpr const char* k48k = "profileSampleRate=\"48000\"";
    static constexpr const char* k96k = "profileSampleRate=\"96000\"";
    std::string file() const { return home() + "/applytemp.tnc"; }
    // The file with C's place named by its names alone, as the patchbay's template names its places.
    std::string AsATemplate() const {
        std::string text = fileText(file());
        const std::string guid = "GUID=\"4c7e15f000000003\"";
        const std::size_t at = text.find(guid);
        EXPECT_NE(at, std::string::npos) << text;
        if (at != std::string::npos) text.replace(at, guid.size(), "GUID=\"ffffffffffffff\"");
        const std::string path = home() + "/applytemp.tnx";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // What the library answers: the devices' GUIDs, rates and told rates.
    static std::vector<std::string> OffTheRate(const std::string& path, bool isTemplate, int32_t* count = nullptr) {
        WrapDeviceOffTheRate devices[4] = {};
        const int32_t found = WrapDevicesOffTheRate(path.c_str(), isTemplate, devices, 4);
        if (count != nullptr) *count = found;
        std::vector<std::string> lines;
        for (int32_t i = 0; i < found && i < 4; ++i) {
            char guid[17];
            std::snprintf(guid, sizeof guid, "%016llx", static_cast<unsigned long long>(devices[i].guid));
            std::string line = std::string(guid) + " at " + std::to_string(devices[i].rate) + ":";
            for (uint32_t r = 0; r < devices[i].rateCount; ++r) line += " " + std::to_string(devices[i].rates[r]);
            lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(WrapDevicesOffTheRateTest, AConfigurationsDeviceThatTellsOtherRatesIsNamedWithThemAndTheFilesRate) {
    ASSERT_NO_FATAL_FAILURE(SaveThenAskFor96k());
    EXPECT_EQ(OffTheRate(file(), false), std::vector<std::string>{"4c7e15f000000003 at 96000: 44100 48000"});
}

// The place goes to C or to D, the bus's devices of its model: neither runs at 96 kHz.
TEST_F(WrapDevicesOffTheRateTest, ATemplatesPlaceThatNoDeviceOfItsModelTakesAtItsRateIsNamed) {
    ASSERT_NO_FATAL_FAILURE(SaveThenAskFor96k());
    const std::vector<std::string> off = OffTheRate(AsATemplate(), true);
    ASSERT_EQ(off.size(), 1u) << testing::PrintToString(off);
    EXPECT_TRUE(off[0] == "4c7e15f000000003 at 96000: 44100 48000" || off[0] == "4c7e15f000000004 at 96000: 44100 48000")
        << off[0];
}

TEST_F(WrapDevicesOffTheRateTest, AFileThatCannotBeReadLeavesTheAnswerToTheLoad) {
    start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}));
    int32_t count = 0;
    EXPECT_EQ(OffTheRate(home() + "/missing.tnc", false, &count), std::vector<std::string>{});
    EXPECT_EQ(count, -1);
}

}  // namespace
}  // namespace tarn_test
