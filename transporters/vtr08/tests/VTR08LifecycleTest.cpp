// The VTR08 transporter's claim and initialisation as the device sees them: the HAL EEPROM area, the firmware
// version string, the nickname and the model.
#include <algorithm>
#include <string>
#include <vector>

#include "CLQ5.h"
#include "LQ5RegisterMap.h"
#include "VTR08Fixture.h"

using namespace fwsim;

namespace {

constexpr UInt32 kEEPROM = vtr08::kHALEEPROM;

std::vector<UInt8> eepromWith(UInt16 major, UInt16 minor, const std::string& nickname) {
    std::vector<UInt8> area(64, 0);
    area[0] = static_cast<UInt8>(major >> 8);
    area[1] = static_cast<UInt8>(major);
    area[2] = static_cast<UInt8>(minor >> 8);
    area[3] = static_cast<UInt8>(minor);
    std::copy(nickname.begin(), nickname.end(), area.begin() + 4);
    return area;
}

class VTR08Lifecycle : public VTR08Fixture {};

struct EEPROMCase {
    UInt16 major;
    UInt16 minor;
    bool reset;
};

class HALEEPROMVersions : public VTR08Fixture, public testing::WithParamInterface<EEPROMCase> {
protected:
    ~HALEEPROMVersions() noexcept override = default;
};

TEST_P(HALEEPROMVersions, AnUnknownLayoutIsResetAndAKnownOneKeepsItsNickname) {
    const EEPROMCase c = GetParam();
    start(VTR08Device{}, false);
    device().setBootBytes(kEEPROM, eepromWith(c.major, c.minor, "Kept Name"));

    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);

    std::string nickname;
    transporter->GetNameString(5, nickname);
    const std::vector<UInt8> area = device().bootBytes(kEEPROM, 64);
    EXPECT_EQ(std::vector<UInt8>(area.begin(), area.begin() + 4), (std::vector<UInt8>{0, 2, 0, 1}));
    std::vector<LoggedTransaction> eepromWrites;
    for (const LoggedTransaction& t : writes())
        if (t.offset >= vtr08::bootAddress(kEEPROM) && t.offset < vtr08::bootAddress(kEEPROM + 64)) eepromWrites.push_back(t);
    if (c.reset) {
        EXPECT_EQ(nickname, "VTR08");
        // Every quadlet that is not zero is written, the old name's tail behind the new name's NUL included.
        EXPECT_EQ(eepromWrites, (TransactionLog{traffic::writeQuadlet(vtr08::bootAddress(kEEPROM), 0x00020001),
                                                traffic::writeQuadlet(vtr08::bootAddress(kEEPROM + 4), 0x56545230),
                                                traffic::writeQuadlet(vtr08::bootAddress(kEEPROM + 8), 0x3800616D),
                                                traffic::writeQuadlet(vtr08::bootAddress(kEEPROM + 12), 0x65000000)}));
    } else {
        EXPECT_EQ(nickname, "Kept Name");
        EXPECT_EQ(eepromWrites, (TransactionLog{traffic::writeQuadlet(vtr08::bootAddress(kEEPROM), 0x00020001)}));
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, HALEEPROMVersions,
                         testing::Values(EEPROMCase{0, 0, true}, EEPROMCase{2, 7, false}, EEPROMCase{3, 1, false},
                                         EEPROMCase{3, 3, true}, EEPROMCase{1, 0, false}, EEPROMCase{4, 9, true}),
                         [](const testing::TestParamInfo<EEPROMCase>& tested) {
                             return "Version" + std::to_string(tested.param.major) + "_" +
                                    std::to_string(tested.param.minor) + (tested.param.reset ? "IsReset" : "IsKept");
                         });

TEST_F(VTR08Lifecycle, TheVersionStringIsTheLengthThenTheBlockBackToFrontWithControlsAsSpaces) {
    start(VTR08Device{.version = std::string("V1\x01" "0", 4)});
    std::string version;
    EXPECT_EQ(transporter->GetNameString(6, version), noErr);
    EXPECT_EQ(version, std::string("\x04" "0 1V"));
}

TEST_F(VTR08Lifecycle, ClaimingAgainGivesTheSameVersionString) {
    start(VTR08Device{.version = "V1.0"});
    std::string first;
    transporter->GetNameString(6, first);
    EXPECT_EQ(first, "\x04" "0.1V");
    ASSERT_EQ(transporter->ClearEnablerAddress(), noErr);
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    std::string second;
    transporter->GetNameString(6, second);
    EXPECT_EQ(second, first);
}

TEST_F(VTR08Lifecycle, AFortyCharacterNicknameIsStoredAsItsFirstThirtyTwoWithoutTerminator) {
    start();
    const std::string name = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
    ASSERT_EQ(transporter->SetNameString(5, name), noErr);

    EXPECT_EQ(device().bootBytes(kEEPROM + 4, 32), std::vector<UInt8>(name.begin(), name.begin() + 32));
    EXPECT_EQ(device().bootBytes(kEEPROM + 36, 1), std::vector<UInt8>{0x00});  // the flags byte, untouched
    std::string stored;
    transporter->GetNameString(5, stored);
    EXPECT_EQ(stored, name.substr(0, 32));
}

TEST_F(VTR08Lifecycle, TheModelIsTheUnitsModelIdLessSevenOrNoneOutsideEightToTwelve) {
    const std::pair<UInt32, CVTR08Transporter::EModel> cases[] = {
        {8, CVTR08Transporter::kModel1}, {9, CVTR08Transporter::kModel2}, {12, CVTR08Transporter::kModel5},
        {13, CVTR08Transporter::kModelUnknown}, {7, CVTR08Transporter::kModelUnknown}};
    for (const auto& [id, model] : cases) {
        start(VTR08Device{.model = id});
        EXPECT_EQ(transporter->Model(), model) << "model id " << id;
    }
}

TEST_F(VTR08Lifecycle, WithoutTheClaimDeviceOperationsAnswerMinus17AndNamesStillWork) {
    start(VTR08Device{}, false);
    UInt32 channel = 0;
    EXPECT_EQ(transporter->GetIsochChannel(false, 0, &channel), -17);
    EXPECT_EQ(transporter->Start(false), -17);
    EXPECT_EQ(transporter->SetNameString(5, "x"), -17);
    std::string model;
    EXPECT_EQ(transporter->GetNameString(2, model), noErr);
    EXPECT_EQ(model, "VTR08");
    // Refused before anything reaches the device: no read, write or lock.
    EXPECT_EQ(log(), TransactionLog{});
}

TEST_F(VTR08Lifecycle, IdentifyAlwaysEndsInNotImplemented) {
    start();
    EXPECT_EQ(transporter->Identify(1), unimpErr);
    EXPECT_EQ(log(), TransactionLog{});
}

TEST_F(VTR08Lifecycle, RestoringWithoutDataWritesTheDefaultImageAndRestartsTheDevice) {
    start();
    EXPECT_EQ(transporter->RestoreWholeParameters(nullptr, 0), noErr);
    EXPECT_EQ(device().rebootCount(), 1u);
    EXPECT_EQ(device().bootBytes(vtr08::kInitTable, 1), std::vector<UInt8>{0x00});
    EXPECT_FALSE(transporter->IsUnderControl());
    const UInt8 data[16] = {};
    EXPECT_EQ(transporter->RestoreWholeParameters(data, 16), unimpErr);
}

}  // namespace

namespace {

// Whether the model's cached LQ5 registers (formats, clock, mute, PLL) hold what the chip holds.
bool lq5ModelMatchesTheChip(CVTR08Transporter& t) {
    UInt8 cached[5] = {};
    UInt8 fresh[5] = {};
    for (auto [values, cache] : {std::pair{cached, true}, std::pair{fresh, false}}) {
        if (t.GetLQ5DAInFormat(&values[0], cache) != noErr || t.GetLQ5ExtClockFormat(&values[1], cache) != noErr ||
            t.GetLQ5AutoMute(&values[2], cache) != noErr || t.GetLQ5PLLMCK(&values[3], cache) != noErr ||
            t.GetLQ5PLLVCO(&values[4], cache) != noErr)
            return false;
    }
    return std::ranges::equal(cached, fresh);
}

}  // namespace

// A read of the LQ5 that lies while the claim builds the model would otherwise stay in it for good: the claim
// after a bus reset keeps the model but reads the chip again.
TEST_F(VTR08Lifecycle, AClaimAfterABusResetReadsTheLQ5AgainIntoTheModelItKeeps) {
    for (UInt32 lie : {0u, 0xFFFFFFFFu, 0x7F7F7F7Fu}) {
        SCOPED_TRACE(lie);
        start(VTR08Device{}, false);
        sim->net.faults().add(
            FaultRule::lie(lie).onNode(node().guid()).at(vtr08::lq5Address(0)).onKind(TxKind::ReadBlock));
        ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        sim->net.resetBus();
        node().clearLog();

        ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        EXPECT_NE(std::ranges::find(log(), traffic::readBlock(vtr08::lq5Address(0), vtr08::kLQ5Registers)),
                  log().end());
        EXPECT_TRUE(lq5ModelMatchesTheChip(*transporter));
    }
}

// The output's channel register always holds its channel bit: one that read 0 at the claim is asked again, so
// the channel the enabler takes is the one the device transmits on, not channel 0.
TEST_F(VTR08Lifecycle, AnOutputChannelThatReadZeroAtTheClaimIsReadAgain) {
    start(VTR08Device{}, false);
    const UInt8 onDevice = device().lq5Register(0x15);
    ASSERT_NE(onDevice & 0x40, 0);
    sim->net.faults().add(FaultRule::lie(0).onNode(node().guid()).at(vtr08::lq5Address(0)).onKind(TxKind::ReadBlock));
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    sim->net.faults().clear();

    UInt32 channel = 0;
    ASSERT_EQ(transporter->GetIsochChannel(false, 0, &channel, true), noErr);
    EXPECT_EQ(channel, onDevice & 0x3Fu);
    // The answer is remembered: asking again reads nothing.
    node().clearLog();
    ASSERT_EQ(transporter->GetIsochChannel(false, 0, &channel, true), noErr);
    EXPECT_TRUE(log().empty());
}

// A claim that cannot read the LQ5 again fails as a whole and leaves no model; the next claim builds it anew.
TEST_F(VTR08Lifecycle, AClaimAfterABusResetThatCannotReadTheLQ5FailsAndTheNextBuildsTheModelAnew) {
    start();
    UInt32 clean = 0;
    ASSERT_EQ(transporter->GetNumSequences(false, 0, 0, &clean), noErr);
    sim->net.resetBus();
    sim->net.faults().add(FaultRule::timeout().onNode(node().guid()).at(vtr08::lq5Address(0)).always());
    EXPECT_NE(transporter->SetEnablerAddress(), noErr);
    EXPECT_FALSE(transporter->IsUnderControl());

    sim->net.faults().clear();
    sim->net.resetBus();
    node().clearLog();
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    UInt32 sequences = 0;
    ASSERT_EQ(transporter->GetNumSequences(false, 0, 0, &sequences), noErr);
    EXPECT_EQ(sequences, clean);
    // Built anew: the init table is read again, which a kept model does not do.
    EXPECT_GT(log().size(), 20u);
}

// After a bus reset the claim keeps the model and reads the LQ5 once, its registers and its receive delays in a
// block each, taking the running states from the registers it has just read: nothing is read twice.
TEST_F(VTR08Lifecycle, AClaimAfterABusResetReadsTheLQ5OnceAndTakesTheRunningStatesFromIt) {
    constexpr UInt32 kMIDIBlock = 0xD0, kAudioBlock8 = 0xC0;
    const struct {
        const char* name;
        std::vector<UInt32> enabled;  // control registers whose enable bit the chip shows set
        bool transmits, receives;
    } cases[] = {
        {"nothing runs", {}, false, false},
        {"the output runs", {lq5::kOutputControl}, true, false},
        {"the MIDI block receives", {kMIDIBlock + lq5::kBlockControl}, false, true},
        {"audio block 8 receives", {kAudioBlock8 + lq5::kBlockControl}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        auto enable = [&](UInt32 r, bool on) {
            const UInt8 value = device().lq5Register(r);
            device().setLQ5Register(r, static_cast<UInt8>(on ? value | lq5::kEnableBit : value & ~lq5::kEnableBit));
        };
        enable(lq5::kOutputControl, false);
        for (UInt32 block = 0x50; block <= kMIDIBlock; block += 0x10) enable(block + lq5::kBlockControl, false);
        for (UInt32 r : c.enabled) enable(r, true);

        sim->net.resetBus();
        node().clearLog();
        ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        ASSERT_EQ(log().size(), 3u);
        EXPECT_EQ(log()[0].kind, TxKind::Lock64);  // the enabler address
        EXPECT_EQ(log()[1], traffic::readBlock(vtr08::lq5Address(0), vtr08::kLQ5Registers));
        EXPECT_EQ(log()[2], traffic::readBlock(vtr08::kRxDelayOffset, vtr08::kRxDelayOffsetBytes));
        bool running = false;
        ASSERT_EQ(transporter->LQ5()->IsRunning(false, &running, true), noErr);
        EXPECT_EQ(running, c.transmits);
        ASSERT_EQ(transporter->LQ5()->IsRunning(true, &running, true), noErr);
        EXPECT_EQ(running, c.receives);
    }
}
