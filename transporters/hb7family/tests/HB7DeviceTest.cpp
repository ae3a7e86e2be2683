// Claiming and examining simulated HB7/LQ6 devices: board variants, LQ6 chips and their presence bytes, the
// version text, failures while the chip models are built, the firmware reboot, and the device in scenarios.
#include <algorithm>
#include <vector>

#include "HB7Fixture.h"
#include "HB7RegisterMap.h"
#include "LQ6RegisterMap.h"
#include "fwsim/scenario/ScenarioLoader.h"

using namespace fwsim;
using namespace fwsim::hb7dev;
using fwsim::traffic::readBlock;
using fwsim::traffic::writeBlock;

namespace {

// The fixture tests put a simulated HB7 on a network with start(), then compare what the
// transporter reports with the device model's registers and with its log. Where the first claim
// must meet a changed register or a bus fault, the test passes false to start(), prepares the
// device and calls SetEnablerAddress() itself. start() ends by clearing the log, and the bus-reset
// tests that examine it clear it again after the reset. The scenario test uses no fixture and
// builds its devices from JSON.
class HB7DeviceTest : public HB7Fixture {};

HB7Device board(HB7Board b, UInt32 chips = 0) {
    HB7Device d;
    d.board = b;
    d.lq6Count = chips;
    return d;
}

}  // namespace

TEST_F(HB7DeviceTest, TheBoardAndTheChipsGiveTheModelAndTheStreamCounts) {
    // With n chips the outputs are 1 + n and the inputs 8 + 32n: four chips give 5 and 8 + 128 =
    // 136. Without a chip there are 16 inputs, not 8, so the formula does not extend to n = 0.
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
        // The byte has to be set before the claim, which does the counting. Counting stops at the
        // first chip that fails, so chip 2 is left out although its own byte is untouched, and one
        // chip with 8 + 32 = 40 inputs remains.
        device().setLQ6Register(1, 0x2A, presence);
        ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        EXPECT_EQ(transporter->GetNumLQ6(), 1u) << int(presence);
        EXPECT_EQ(transporter->GetLQ6(1), nullptr);
        EXPECT_EQ(transporter->GetNumInputStreams(), 40u);
    }
}

TEST_F(HB7DeviceTest, AChipThatCannotBeReadFailsTheClaimWithThePlugInCodeAndLeavesNoModel) {
    start(HB7Device{}, false);
    // always() keeps the fault in force for repeated reads. 1003 is the answer when the first
    // model cannot be built; the same fault while an existing model is read again comes back as
    // kFWBusyErr in a later test.
    sim->net.faults().add(FaultRule::busy().onNode(node().guid()).at(lq6Register(0, 0)).always());
    EXPECT_EQ(transporter->SetEnablerAddress(), 1003);
    EXPECT_EQ(transporter->GetHB7(), nullptr);
    EXPECT_EQ(transporter->GetLQ6(0), nullptr);
    EXPECT_FALSE(transporter->IsUnderControl());
    EXPECT_EQ(device().enablerAddress(), kFreeAddress);
}

TEST_F(HB7DeviceTest, TheVersionTextEndsAtItsLastNonzeroByteAndControlCharactersBecomeSpaces) {
    HB7Device d;
    // Joined from pieces because a std::string made from a literal stops at the first NUL. The tab
    // and the inner NUL each become a space; the NUL does not end the text, since x follows it.
    d.versionText = std::string("V1\t2") + std::string(1, '\0') + "x";
    start(d);
    std::string version;
    ASSERT_EQ(transporter->GetNameString(CHB7Transporter::kNameVersion, version), noErr);
    EXPECT_EQ(version, "V1 2 x");
}

// No bus reset comes between the two claims, which separates this case from the later tests, where
// the claim reads both chips again.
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
    // Stops the test before the two indexings, which would run past the end of a shorter log. More
    // traffic may follow, but the key register has to be read before the key value is written.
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
    // Chip 1 carries presence byte 3, within the 1 to 31 that a claim counts. Chip indexes run
    // from 0, so with lq6Count 2 the first index to throw is 2.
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
    // Needs a claimed transporter with at least one LQ6, since both model pointers are
    // dereferenced directly. The argument true asks for the cached byte, and a register that
    // returns an error counts as a mismatch.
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
        // Limited to block reads, the lie leaves other kinds of read at that address truthful. It
        // has no always(), and the second claim gets the true bytes without the faults being
        // cleared.
        sim->net.faults().add(FaultRule::lie(c.lie).onNode(node().guid()).at(c.chip).onKind(TxKind::ReadBlock));
        ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        // Proves that the lie reached the cache; without this check the test would pass even if
        // the first claim had read true values.
        ASSERT_FALSE(chipCachesMatchTheDevice(*transporter, device()));
        CHB7* model = transporter->GetHB7();

        sim->net.resetBus();
        // Drops the first claim's reads, which would otherwise satisfy the two searches below.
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
    // A full claim comes first, so that a model exists and the failing claim takes the path that
    // reads the chips again instead of building.
    start();
    sim->net.resetBus();
    sim->net.faults().add(FaultRule::busy().onNode(node().guid()).at(lq6Register(0, 0)).always());
    EXPECT_EQ(transporter->SetEnablerAddress(), kFWBusyErr);
    EXPECT_EQ(transporter->GetHB7(), nullptr);
    EXPECT_FALSE(transporter->IsUnderControl());
    EXPECT_EQ(device().enablerAddress(), kFreeAddress);

    // The rule was added with always(), so the next claim would meet it again if it were not
    // cleared.
    sim->net.faults().clear();
    sim->net.resetBus();
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    EXPECT_NE(transporter->GetHB7(), nullptr);
    EXPECT_TRUE(chipCachesMatchTheDevice(*transporter, device()));
}

// After a bus reset the claim keeps the model and reads each chip once, in one block, taking the running states
// from that block: nothing is read twice. Whatever runs on the device is what the model then says runs.
TEST_F(HB7DeviceTest, AClaimAfterABusResetReadsEachChipInOneBlockAndTakesTheRunningStatesFromIt) {
    namespace hb7reg = hb7::reg;
    namespace lq6reg = lq6::reg;
    constexpr UInt8 kEnable = 0x80;
    // The FIFO cases use MIDI FIFO 3 and LQ6 FIFO 31, so a model that looked at FIFO 0 alone would
    // fail them.
    const struct {
        const char* name;
        std::vector<UInt32> hb7Enabled;  // registers whose enable bit the device shows set
        std::vector<UInt32> lq6Enabled;
        bool hb7Transmits, hb7Receives, lq6Transmits, lq6Receives;
    } cases[] = {
        {"nothing runs", {}, {}, false, false, false, false},
        {"the HB7 transmits", {hb7reg::kTxEnable}, {}, true, false, false, false},
        {"an HB7 MIDI FIFO receives", {hb7reg::kMIDIFifoControl + 3 * hb7reg::kFifoStride}, {}, false, true, false,
         false},
        {"the LQ6 transmits", {}, {lq6reg::kTxEnable}, false, false, true, false},
        {"an LQ6 FIFO receives", {}, {lq6reg::kFifoControl + 31 * lq6reg::kFifoStride}, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        // Changes bit 7 and keeps the rest: 0xC5 becomes 0x45 when switched off. The cast brings
        // the promoted int back to a byte.
        auto enable = [](UInt8 value, bool on) { return static_cast<UInt8>(on ? value | kEnable : value & ~kEnable); };
        // The enable bits are cleared first, so that just the registers named by the case end up
        // on. These writes go straight to the device, so the model's cache knows nothing of them
        // until the next claim.
        device().setHB7Register(hb7reg::kTxEnable, enable(device().hb7Register(hb7reg::kTxEnable), false));
        for (UInt32 f = 0; f < hb7reg::kMIDIFifos; ++f) {
            const UInt32 r = hb7reg::kMIDIFifoControl + f * hb7reg::kFifoStride;
            device().setHB7Register(r, enable(device().hb7Register(r), false));
        }
        for (UInt32 f = 0; f < hb7reg::kAudioFifos; ++f) {
            const UInt32 r = hb7reg::kAudioFifoControl + f * hb7reg::kFifoStride;
            device().setHB7Register(r, enable(device().hb7Register(r), false));
        }
        device().setLQ6Register(0, lq6reg::kTxEnable, enable(device().lq6Register(0, lq6reg::kTxEnable), false));
        for (UInt32 f = 0; f < lq6reg::kFifos; ++f) {
            const UInt32 r = lq6reg::kFifoControl + f * lq6reg::kFifoStride;
            device().setLQ6Register(0, r, enable(device().lq6Register(0, r), false));
        }
        for (UInt32 r : c.hb7Enabled) device().setHB7Register(r, enable(device().hb7Register(r), true));
        for (UInt32 r : c.lq6Enabled) device().setLQ6Register(0, r, enable(device().lq6Register(0, r), true));

        sim->net.resetBus();
        node().clearLog();
        ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        // A second read of either chip would push the count above six. The assertion also guards
        // log()[0] and begin() + 1 against an empty log.
        ASSERT_EQ(log().size(), 6u);
        EXPECT_EQ(log()[0].kind, TxKind::Lock64);  // the enabler address
        EXPECT_EQ(std::vector(log().begin() + 1, log().end()),
                  (TransactionLog{
                      readBlock(bootAddress(kBootHALArea + 40), 4),  // the owner generation
                      readBlock(bootAddress(kBootHALArea), 4),       // the area's format, as a generation is set
                      readBlock(hb7Register(0), 256),
                      readBlock(lq6Register(0, 0), 512),
                      fwsim::traffic::readQuadlet(bootAddress(kBootInitTableValidity)),
                  }));
        // IsRunning takes false for transmitting and true for receiving. Its last argument asks
        // for the cached state, so the answers come from the blocks the claim has read.
        bool running = false;
        ASSERT_EQ(transporter->GetHB7()->IsRunning(false, &running, true), noErr);
        EXPECT_EQ(running, c.hb7Transmits);
        ASSERT_EQ(transporter->GetHB7()->IsRunning(true, &running, true), noErr);
        EXPECT_EQ(running, c.hb7Receives);
        ASSERT_EQ(transporter->GetLQ6(0)->IsRunning(false, &running, true), noErr);
        EXPECT_EQ(running, c.lq6Transmits);
        ASSERT_EQ(transporter->GetLQ6(0)->IsRunning(true, &running, true), noErr);
        EXPECT_EQ(running, c.lq6Receives);
    }
}
