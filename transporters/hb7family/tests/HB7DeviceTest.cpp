// Claiming and examining simulated HB7/LQ6 devices: board variants, LQ6 chips and their presence bytes, the
// version text, failures while the chip models are built, the firmware reboot, and the device in scenarios.
#include <algorithm>

#include "HB7Fixture.h"
#include "fwsim/scenario/ScenarioLoader.h"

using namespace fwsim;
using namespace fwsim::hb7dev;
using fwsim::traffic::readBlock;
using fwsim::traffic::writeBlock;

namespace {

class HB7DeviceTest : public HB7Fixture {};

HB7Device board(HB7Board b, UInt32 chips = 0) {
    HB7Device d;
    d.board = b;
    d.lq6Count = chips;
    return d;
}

}  // namespace

TEST_F(HB7DeviceTest, TheBoardAndTheChipsGiveTheModelAndTheStreamCounts) {
    const struct {
        const char* name;
        HB7Device device;
        CHB7Transporter::EModel model;
        UInt32 chips, outputs, inputs;
    } cases[] = {
        {"DRQ3", board(HB7Board::DRQ3), CHB7Transporter::kModelDRQ3, 0, 1, 16},
        {"VTR04", board(HB7Board::VTR04), CHB7Transporter::kModelVTR04, 0, 1, 16},
        {"VTR05, one LQ6", board(HB7Board::VTR05, 1), CHB7Transporter::kModelVTR05, 1, 2, 40},
        {"VTR05, four LQ6", board(HB7Board::VTR05, 4), CHB7Transporter::kModelVTR05, 4, 5, 136},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.device);
        EXPECT_EQ(transporter->GetModel(), c.model);
        EXPECT_EQ(transporter->GetNumLQ6(), c.chips);
        EXPECT_EQ(transporter->GetNumOutputStreams(), c.outputs);
        EXPECT_EQ(transporter->GetNumInputStreams(), c.inputs);
        EXPECT_NE(transporter->GetHB7(), nullptr);
        EXPECT_EQ(device().portLED(), 0xFF);  // the probe gives the LED back as it found it
    }
}

TEST_F(HB7DeviceTest, APresenceByteOfZeroOrAbove31EndsTheChipCount) {
    for (UInt8 presence : {UInt8{0}, UInt8{32}, UInt8{0xFF}}) {
        start(board(HB7Board::VTR05, 3), false);
        device().setLQ6Register(1, 0x2A, presence);
        ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        EXPECT_EQ(transporter->GetNumLQ6(), 1u) << int(presence);
        EXPECT_EQ(transporter->GetLQ6(1), nullptr);
        EXPECT_EQ(transporter->GetNumInputStreams(), 40u);
    }
}

TEST_F(HB7DeviceTest, AChipThatCannotBeReadFailsTheClaimWithThePlugInCodeAndLeavesNoModel) {
    start(HB7Device{}, false);
    sim->net.faults().add(FaultRule::busy().onNode(node().guid()).at(lq6Register(0, 0)).always());
    EXPECT_EQ(transporter->SetEnablerAddress(), 1003);
    EXPECT_EQ(transporter->GetHB7(), nullptr);
    EXPECT_EQ(transporter->GetLQ6(0), nullptr);
    EXPECT_FALSE(transporter->IsUnderControl());
    EXPECT_EQ(device().enablerAddress(), kFreeAddress);
}

TEST_F(HB7DeviceTest, TheVersionTextEndsAtItsLastNonzeroByteAndControlCharactersBecomeSpaces) {
    HB7Device d;
    d.versionText = std::string("V1\t2") + std::string(1, '\0') + "x";
    start(d);
    std::string version;
    ASSERT_EQ(transporter->GetNameString(CHB7Transporter::kNameVersion, version), noErr);
    EXPECT_EQ(version, "V1 2 x");
}

TEST_F(HB7DeviceTest, AReclaimWhileHeldOnlyChecksTheInitTable) {
    start();
    device().setInitTableValidity(0x00010203);
    CHB7* model = transporter->GetHB7();
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    EXPECT_EQ(transporter->GetHB7(), model);
    // The claim's own register traffic, then the validity quadlet and nothing of the chips.
    EXPECT_EQ(log().back(), fwsim::traffic::readQuadlet(bootAddress(kBootInitTableValidity)));
}

TEST_F(HB7DeviceTest, TheFirmwareRebootFreesTheClaimAndResetsTheBus) {
    start();
    const UInt32 generation = sim->net.bus().generation();
    ASSERT_EQ(transporter->RebootFirmware(), noErr);
    EXPECT_EQ(device().rebootCount(), 1u);
    EXPECT_EQ(device().enablerAddress(), kFreeAddress);
    EXPECT_EQ(sim->net.bus().generation(), generation + 1);
    EXPECT_FALSE(transporter->IsUnderControl());
    ASSERT_GE(log().size(), 2u);
    EXPECT_EQ(log()[0], fwsim::traffic::readQuadlet(coreAddress(kCPURegisters.offset + kCPURebootKey)));
    EXPECT_EQ(log()[1], fwsim::traffic::writeQuadlet(coreAddress(kCPURegisters.offset), kRebootKeyValue));
}

TEST(HB7Scenario, TheChipCountBoardAndUnitKeysAreScenarioParameters) {
    const char json[] = R"({"controllers": [{"computer": {"guid": "0x1"}, "nodes": [
        {"model": "hb7", "guid": "0x4C7E150000000001",
         "params": {"board": "vtr05", "lq6Count": 2, "tarnModel": "0xF00016", "versionText": "ZK16 2.1"}}]}]})";
    SimNetwork net = SimNetwork::fromScenarioText(json);
    HB7DeviceModel& hb7 = net.hb7(1);
    EXPECT_EQ(hb7.description().lq6Count, 2u);
    EXPECT_EQ(hb7.description().tarnModel, 0xF00016u);
    EXPECT_EQ(hb7.lq6Register(1, 0x2A), 0x03);
    EXPECT_THROW(hb7.lq6Register(2, 0x2A), std::out_of_range);

    const struct {
        const char* params;
        const char* error;
    } refused[] = {
        {R"({"lq6Count": 5})", "lq6Count: expected an integer from 0 to 4"},
        {R"({"board": "vtr04", "lq6Count": 1})", "lq6Count: LQ6 chips come only on vtr05 boards"},
        {R"({"board": "vtr9"})", "board"},
    };
    for (const auto& r : refused) {
        const std::string text = std::string(R"({"controllers": [{"computer": {"guid": "0x1"}, "nodes": [)") +
                                 R"({"model": "hb7", "guid": "0x2", "params": )" + r.params + "}]}]}";
        ScenarioLoad load = loadScenarioText(text, "hb7.json");
        EXPECT_EQ(load.network, nullptr) << r.params;
        EXPECT_NE(load.error.find(r.error), std::string::npos) << load.error;
    }
}

namespace {

// Whether the transporter's caches of the HB7 and of LQ6 chip 0 hold what the device's registers hold.
bool chipCachesMatchTheDevice(CHB7Transporter& t, HB7DeviceModel& d) {
    for (UInt32 r = 0; r < 256; ++r) {
        UInt8 value = 0;
        if (t.GetHB7()->GetRegisterData(r, &value, true) != noErr || value != d.hb7Register(r)) return false;
    }
    for (UInt32 r = 0; r < 512; ++r) {
        UInt8 value = 0;
        if (t.GetLQ6(0)->GetRegisterData(r, &value, true) != noErr || value != d.lq6Register(0, r)) return false;
    }
    return true;
}

}  // namespace

// A chip read that lies while the claim builds the model would otherwise stay in the model for good: the claim
// after a bus reset keeps the model but reads the chips again.
TEST_F(HB7DeviceTest, AClaimAfterABusResetReadsTheChipsAgainIntoTheModelItKeeps) {
    const struct {
        const char* name;
        UInt64 chip;
        UInt32 lie;
    } cases[] = {
        {"HB7 reads 0", hb7Register(0), 0},
        {"HB7 reads all ones", hb7Register(0), 0xFFFFFFFF},
        {"LQ6 reads 0x7F", lq6Register(0, 0), 0x7F7F7F7F},
        {"LQ6 reads all ones", lq6Register(0, 0), 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(HB7Device{}, false);
        sim->net.faults().add(FaultRule::lie(c.lie).onNode(node().guid()).at(c.chip).onKind(TxKind::ReadBlock));
        ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        ASSERT_FALSE(chipCachesMatchTheDevice(*transporter, device()));
        CHB7* model = transporter->GetHB7();

        sim->net.resetBus();
        node().clearLog();
        ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        EXPECT_EQ(transporter->GetHB7(), model);
        EXPECT_TRUE(chipCachesMatchTheDevice(*transporter, device()));
        EXPECT_NE(std::ranges::find(log(), readBlock(hb7Register(0), 256)), log().end());
        EXPECT_NE(std::ranges::find(log(), readBlock(lq6Register(0, 0), 512)), log().end());
    }
}

// A claim that cannot read the chips again fails as a whole: no model is left, and the next claim builds one.
TEST_F(HB7DeviceTest, AClaimAfterABusResetThatCannotReadTheChipsFailsAndTheNextBuildsTheModelAnew) {
    start();
    sim->net.resetBus();
    sim->net.faults().add(FaultRule::busy().onNode(node().guid()).at(lq6Register(0, 0)).always());
    EXPECT_EQ(transporter->SetEnablerAddress(), kFWBusyErr);
    EXPECT_EQ(transporter->GetHB7(), nullptr);
    EXPECT_FALSE(transporter->IsUnderControl());
    EXPECT_EQ(device().enablerAddress(), kFreeAddress);

    sim->net.faults().clear();
    sim->net.resetBus();
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    EXPECT_NE(transporter->GetHB7(), nullptr);
    EXPECT_TRUE(chipCachesMatchTheDevice(*transporter, device()));
}
