// The custom layer every concrete HB7 device stands on, against the simulated device: its properties, identify,
// the measured rate, the SYT-synch and receive status, the nickname and the recovery of the device's defaults.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FailureOf.h"
#include "HB7Fixture.h"
#include "HB7CustomTestTransporter.h"
#include "MacErrors.h"
#include "SimulatedBus.h"
#include "TarnStatus.h"
#include "Subject.h"
#include "fwsim/devices/hb7/HB7DeviceRegisterMap.h"

using namespace fwsim;
using namespace fwsim::hb7dev;
using fwsim::traffic::readBlock;
using fwsim::traffic::writeBlock;

namespace {

// Drives the custom layer through its public calls while a simulated bus plays the device, then
// checks the result from three sides: the value returned, the device's registers or boot memory,
// and the exact bus transactions. Each test calls start() first, which builds the bus and the
// transporter and claims the device. Registers changed straight in the simulated device leave no
// entry in the log, so what the log holds is the transporter's own traffic. An event counter on
// the shared subject shows whether observers were told.
constexpr UInt32 kLQ6WCKIDifferenceHigh = 60;
// The measured period is split by 16, not by 256: 534 is stored as 33 in register 60 and 6 in
// register 61, as 33 x 16 + 6 = 534.
constexpr UInt32 kLQ6WCKIDifferenceLow = 61;
// Id 8 is therefore stream 0 of the first LQ6 chip, and with one chip the ids end at 8 + 32 - 1 =
// 39.
constexpr UInt32 kFirstLQ6Input = 8;  // with LQ6 chips the HB7 receives streams 0..7

// Holds one simulated device with its transporter, and the shortcuts the tests use to reach them.
// The transporter keeps using the bus and the subject, so both have to outlive it: the subject is
// declared first and is destroyed last, and TearDown drops the transporter before the bus.
class HB7CustomTransporterTest : public ::testing::Test {
protected:
    void start(HB7Device device = HB7Device{}) {
        sim = std::make_unique<SimulatedBus>(SimNetwork::withComputerAnd(device));
        transporter = std::make_unique<HB7CustomTestTransporter>(sim->bus(), sim->node(1), &subject);
        // The tests need the claim: without it calls such as GetActualSFC answer
        // kTarnDeviceNotOurs.
        ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        // Several tests compare the whole log, so the traffic of building and claiming must be
        // gone before they begin.
        node().clearLog();
    }
    ~HB7CustomTransporterTest() noexcept override = default;
    void TearDown() override {
        // The transporter goes first because it was built on the bus and node that sim owns.
        transporter.reset();
        sim.reset();
    }
    // Expects noErr even for a row that cannot be read: such a row succeeds with the text "Error".
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    std::string read(const std::string& name) {
        std::string value;
        EXPECT_EQ(transporter->GetHALPropertyValue(name, value), noErr);
        return value;
    }
    Node& node() { return sim->net.node(1); }
    HB7DeviceModel& device() { return sim->net.hb7(1); }
    // Returns a reference to the live log, so an expression using it after more calls sees their
    // traffic too.
    const TransactionLog& log() { return node().log(); }

    VelmorTarn::Subject subject;
    std::unique_ptr<SimulatedBus> sim;
    std::unique_ptr<HB7CustomTestTransporter> transporter;
};

}  // namespace

TEST_F(HB7CustomTransporterTest, TheListNamesTheFamilysRowsThenTheEightOfTheDevice) {
    start();
    // The list arrives as characters without a promised terminating NUL, so the string is built
    // from its two ends.
    const std::vector<char> list = transporter->GetHALPropertyList();
    const std::string text(list.begin(), list.end());
    const std::string family = "<name>HB7BitDepth</name>\n";
    std::string custom;
    for (const char* name : {"WordClockMaster", "IsWordClockMaster", "ActualSFC", "NodeType", "ModelDependMode",
                             "DetectionFastFlag", "Identify", "RecoverDefParams"})
        custom += std::string("  <name>") + name + "</name>\n";
    // One search for the joined text proves the order too: the family's last row, the eight rows
    // and the closing tag must follow one another with nothing between.
    EXPECT_NE(text.find(family + custom + "</HALPropertyList>"), std::string::npos) << text;
}

TEST_F(HB7CustomTransporterTest, IdentifyWritesBothBytesAndReadsBackTheFlag) {
    start();
    // Created after start(), so it counts only what the property writes cause.
    EventCounter events(&subject);
    EXPECT_TRUE(transporter->SetHALProperty("Identify", "On"));
    EXPECT_EQ(read("Identify"), "On");
    EXPECT_TRUE(transporter->SetHALProperty("Identify", "Off"));
    EXPECT_EQ(read("Identify"), "Off");
    // Only the two writes appear although the flag was also read twice, so reading "Identify" must
    // not touch the bus.
    EXPECT_EQ(log(), (TransactionLog{writeBlock(tarnRegister(0x100), {0xFF, 0xFF}),
                                     writeBlock(tarnRegister(0x100), {0x00, 0x00})}));
    EXPECT_EQ(events.count, 2);
}

TEST_F(HB7CustomTransporterTest, TheHooksAnswerTheirRowsAndNodeTypeAndModelDependModeCrossOver) {
    start();
    EventCounter events(&subject);
    EXPECT_EQ(read("WordClockMaster"), "On");
    EXPECT_TRUE(transporter->SetHALProperty("WordClockMaster", "Off"));
    // Both names show the same flag, one writable and one read-only.
    EXPECT_EQ(read("IsWordClockMaster"), "Off");
    EXPECT_TRUE(transporter->SetHALProperty("DetectionFastFlag", "On"));
    EXPECT_EQ(read("DetectionFastFlag"), "On");
    // "NodeType" shows the model-dependent mode, which this layer does not support.
    EXPECT_EQ(read("NodeType"), "Error");
    // This is the number the test device's GetNodeType hook returns.
    EXPECT_EQ(read("ModelDependMode"), "2");
    EXPECT_EQ(read("RecoverDefParams"), "Error");
    // One event for each of the two successful writes; the reads add none.
    EXPECT_EQ(events.count, 2);
}

TEST_F(HB7CustomTransporterTest, ReadOnlyRowsRefuseWritesAndTellNoObserver) {
    start();
    EventCounter events(&subject);
    const struct {
        const char* name;
        const char* value;
    } cases[] = {{"IsWordClockMaster", "On"}, {"ActualSFC", "48000"}, {"NodeType", "1"}, {"ModelDependMode", "1"}};
    for (const auto& c : cases) {
        // The refusal has to surface as failure 1016, not as a false return value.
        EXPECT_EQ(tarn_test::failureOf([&] { transporter->SetHALProperty(c.name, c.value); }), 1016) << c.name;
    }
    EXPECT_EQ(events.count, 0);
    EXPECT_TRUE(log().empty());
}

TEST_F(HB7CustomTransporterTest, TheMeasuredWordClockPeriodIsBucketedToARate) {
    start();
    transporter->SetCachingMode(true, false);
    const struct {
        // In the units of the LQ6's two difference registers; a longer period means a slower word
        // clock.
        UInt32 period;
        const char* rate;
    } cases[] = {{0, "44100"}, {256, "96000"}, {534, "44100"}, {533, "48000"}, {300, "88200"}, {400, "48000"}, {360, "88200"}};
    // 533 and 534 pin the border between 48000 and 44100. A period of 0 still yields a rate,
    // 44100. The registers change under the transporter between passes, so each read must show the
    // device's present value and not the previous answer.
    for (const auto& c : cases) {
        device().setLQ6Register(0, kLQ6WCKIDifferenceHigh, static_cast<UInt8>(c.period / 16));
        device().setLQ6Register(0, kLQ6WCKIDifferenceLow, static_cast<UInt8>(c.period % 16));
        EXPECT_EQ(read("ActualSFC"), c.rate) << c.period;
    }
    UInt32 sfc = 0;
    // A null result pointer is refused even while the device is claimed.
    EXPECT_EQ(transporter->GetActualSFCCore(nullptr), paramErr);
    transporter->ClearEnablerAddress();
    EXPECT_EQ(transporter->GetActualSFC(&sfc), kTarnDeviceNotOurs);
}

TEST_F(HB7CustomTransporterTest, ReceiveStatusReadsEachRegisterOnceForAllStreamsUntilAStreamIsAskedAgain) {
    start();
    // Both streams need a channel, because an LQ6 stream without one answers 0 and reads nothing.
    ASSERT_EQ(transporter->SetIsochChannel(true, kFirstLQ6Input, 6, false), noErr);
    ASSERT_EQ(transporter->SetIsochChannel(true, kFirstLQ6Input + 1, 7, false), noErr);
    device().setStatusRegister(0x113, 0x01);  // A: the first LQ6 stream
    // Bit 0 is the first LQ6 stream and bit 1 the second, in the last byte of each four-byte
    // register. A set bit in A adds 1 to the status and one in B adds 2, so the first stream gives
    // 1 + 2 = 3 and the second only 2.
    device().setStatusRegister(0x123, 0x03);  // B: the first two
    node().clearLog();
    const TransactionLog readAB = {readBlock(tarnRegister(0x110), 4), readBlock(tarnRegister(0x120), 4)};

    // Starts at a value no case expects, so a call that left it unwritten would show.
    UInt32 status = 9;
    ASSERT_EQ(transporter->GetSequenceInfoRxStatus(kFirstLQ6Input, 0, 0, 0, &status, true), noErr);
    EXPECT_EQ(status, 3u);
    ASSERT_EQ(transporter->GetSequenceInfoRxStatus(kFirstLQ6Input + 1, 0, 0, 0, &status, true), noErr);
    EXPECT_EQ(status, 2u);
    EXPECT_EQ(log(), readAB) << "two streams in a row share one snapshot";

    node().clearLog();
    // The device changes after the snapshot was taken; the next answer shows whether the old one
    // is still used.
    device().setStatusRegister(0x113, 0x00);
    device().setStatusRegister(0x123, 0x00);
    ASSERT_EQ(transporter->GetSequenceInfoRxStatus(kFirstLQ6Input, 0, 0, 0, &status, true), noErr);
    EXPECT_EQ(status, 0u) << "the stream's bits were consumed";
    ASSERT_EQ(transporter->GetSequenceInfoRxStatus(kFirstLQ6Input, 0, 0, 0, &status, true), noErr);
    // The first stream had already taken its bits from the snapshot, so asking again forces a new
    // pair of reads, and asking once more forces another.
    EXPECT_EQ(log(), (TransactionLog{readAB[0], readAB[1], readAB[0], readAB[1]}));
}

TEST_F(HB7CustomTransporterTest, ReceiveStatusOfTheHB7sStreamsAndTheRefusals) {
    start();
    // Bit 2 stands for HB7 stream 2, so that stream reports 2 and stream 3 reports 0.
    device().setStatusRegister(0x130, 0x04);
    node().clearLog();
    UInt32 status = 9;
    ASSERT_EQ(transporter->GetSequenceInfoRxStatus(2, 1, 0, 0, &status, true), noErr);
    EXPECT_EQ(status, 2u);
    ASSERT_EQ(transporter->GetSequenceInfoRxStatus(3, 1, 0, 0, &status, true), noErr);
    EXPECT_EQ(status, 0u);
    // Stream 3 is answered from the byte read for stream 2, hence a single one-byte read for both.
    EXPECT_EQ(log(), (TransactionLog{readBlock(tarnRegister(0x130), 1)}));

    node().clearLog();
    EXPECT_EQ(transporter->GetSequenceInfoRxStatus(2, 0, 0, 0, &status, true), paramErr) << "audio on an HB7 stream";
    EXPECT_EQ(transporter->GetSequenceInfoRxStatus(40, 0, 0, 0, &status, true), paramErr) << "beyond the streams";
    status = 9;
    // The type 1 given here is the one the HB7's MIDI streams use. On an LQ6 stream it goes
    // unnoticed because the missing channel settles the answer first.
    EXPECT_EQ(transporter->GetSequenceInfoRxStatus(kFirstLQ6Input + 5, 1, 0, 0, &status, true), noErr)
        << "a stream without a channel answers before its data type is checked";
    EXPECT_EQ(status, 0u);
    EXPECT_TRUE(log().empty());
}

TEST_F(HB7CustomTransporterTest, ReceiveAndSYTStatusNeedAnLQ6Chip) {
    HB7Device board;
    // Has to be set before start(), which takes the board by value and builds the device from it.
    board.lq6Count = 0;
    start(board);
    UInt32 status = 0;
    bool locked = true;
    // Stream 0 with type 1 is valid on a board with an LQ6 chip, so the refusal comes from the
    // missing chip and not from the arguments.
    EXPECT_EQ(transporter->GetSequenceInfoRxStatus(0, 1, 0, 0, &status, true), unimpErr);
    EXPECT_EQ(transporter->GetSYTSynchStatus(&locked), unimpErr);
    EXPECT_TRUE(log().empty());
}

TEST_F(HB7CustomTransporterTest, SYTSynchStatusReadsTheUnlockBitWhileAChannelIsSet) {
    start();
    ASSERT_EQ(transporter->SetSYTSynchChannel(5, false), noErr);
    for (const UInt8 unlock : {UInt8{0x01}, UInt8{0x00}}) {
        device().setStatusRegister(0x131, unlock);
        node().clearLog();
        // Starts at the opposite of the expected answer: with the unlock bit set it begins true
        // and must come back false.
        bool locked = unlock != 0;
        ASSERT_EQ(transporter->GetSYTSynchStatus(&locked), noErr);
        EXPECT_EQ(locked, unlock == 0);
        EXPECT_EQ(log(), (TransactionLog{readBlock(tarnRegister(0x131), 1)}));
    }
    // This value means no channel. The status is then false without a register read, whatever the
    // unlock bit says.
    ASSERT_EQ(transporter->SetSYTSynchChannel(0xFFFFFFFF, false), noErr);
    node().clearLog();
    bool locked = true;
    ASSERT_EQ(transporter->GetSYTSynchStatus(&locked), noErr);
    EXPECT_FALSE(locked);
    EXPECT_TRUE(log().empty());
}

TEST_F(HB7CustomTransporterTest, TheNicknameKeepsThirtyOneCharactersAndItsNUL) {
    start();
    const std::string name(40, 'n');
    ASSERT_EQ(transporter->SetNameString(5, name), noErr);
    std::string stored;
    ASSERT_EQ(transporter->GetNameString(5, stored), noErr);
    EXPECT_EQ(stored, name.substr(0, 31));
    // The name's field begins 4 bytes into the HAL area and is 32 bytes long: 31 of text and the
    // closing NUL.
    const std::vector<UInt8> field = device().bootBytes(kBootHALArea + 4, 32);
    EXPECT_EQ(field.back(), 0);
}

// A name another program left filling the whole 32-byte field without a NUL is read up to its last whole character
// within the family's 31 bytes, never with half of one.
TEST_F(HB7CustomTransporterTest, ANameFillingTheFieldIsReadUpToItsLastWholeCharacter) {
    start();
    // In the first case the letter takes bytes 31 and 32. Cutting at 31 would keep only its first
    // half, so the whole letter goes and 30 characters stay. In the second, each byte is a
    // character, so 31 stay.
    const struct {
        const char* why;
        std::string field;
        std::string read;
    } cases[] = {
        {"a two-byte letter whose second byte is the 32nd", std::string(30, 'n') + "\xC3\xBC", std::string(30, 'n')},
        {"32 ASCII bytes", std::string(32, 'n'), std::string(31, 'n')},
    };
    for (const auto& c : cases) {
        device().setBootBytes(kBootHALArea + 4, std::vector<UInt8>(c.field.begin(), c.field.end()));
        // The field was changed behind the transporter's back, so the HAL area is initialized
        // again before the name is asked for.
        ASSERT_EQ(transporter->HALEEPROMInitialize(), noErr) << c.why;
        std::string name;
        ASSERT_EQ(transporter->GetNameString(5, name), noErr) << c.why;
        EXPECT_EQ(name, c.read) << c.why;
    }
}

TEST_F(HB7CustomTransporterTest, ModelIdFourIsTheFamilysWithoutADeviceRead) {
    start();
    TransporterModelID id{};
    ASSERT_EQ(transporter->GetModelID(4, &id), noErr);
    EXPECT_EQ(id.vendorID, 0x4C7E15u);
    EXPECT_EQ(id.modelID, 0x120000u);
    EXPECT_TRUE(log().empty());
    transporter->ClearEnablerAddress();
    // The claim is checked even though the answer needs nothing from the device.
    EXPECT_EQ(transporter->GetModelID(4, &id), kTarnDeviceNotOurs);
}

TEST_F(HB7CustomTransporterTest, PlugIdentifiersComeFromTheDevicesLookup) {
    start();
    // The test device returns "type:key", so these lines pin both. The flag and the kind choose
    // lookup types 0 to 3; with the flag true the key is the last argument, and with it false and
    // kind 0 it is the third.
    EXPECT_EQ(transporter->getPlugHALID(true, 0, 1, 2, 3), "0:3");
    EXPECT_EQ(transporter->getPlugHALID(true, 1, 1, 2, 3), "1:3");
    EXPECT_EQ(transporter->getPlugHALID(false, 0, 1, 2, 3), "2:1");
    EXPECT_EQ(transporter->getPlugHALID(false, 1, 1, 2, 3), "3:10");
    const std::string other = transporter->getPlugHALID(false, 2, 1, 2, 3);
    // 32 hexadecimal digits, 4 hyphens and 2 braces make 38 characters.
    EXPECT_EQ(other.size(), 38u) << "another kind keeps a fresh random identifier";
    EXPECT_EQ(other.front(), '{');
}

TEST_F(HB7CustomTransporterTest, RecoverDefParamsWithAnyValueRebootsTheDeviceAndDropsTheClaim) {
    start();
    EventCounter events(&subject);
    // "Off" starts the recovery as well: writing the row is the trigger, not its value. The write
    // succeeds, yet observers are not told.
    EXPECT_TRUE(transporter->SetHALProperty("RecoverDefParams", "Off"));
    EXPECT_EQ(events.count, 0);
    EXPECT_EQ(device().rebootCount(), 1u);
    EXPECT_EQ(device().enablerAddress(), CTransporter::kFreeAddress);
    EXPECT_FALSE(transporter->IsUnderControl());
    // The word clock setting is handed over before the detection setting.
    EXPECT_EQ(transporter->recovered, (std::vector<std::string>{"master", "slow"}));
    // The device's own overhead in every stream of the HAL area.
    const std::vector<UInt8> overheads = device().bootBytes(kBootHALArea + 48, 10);
    // Five big-endian pairs: the bytes 1 and 44 give 1 x 256 + 44 = 300.
    for (std::size_t n = 0; n < 5; ++n) EXPECT_EQ((overheads[2 * n] << 8) | overheads[2 * n + 1], 300) << n;
    // The reboot goes through the CPU registers: the key is read and written to the control register. The reboot
    // resets the bus and frees the claim on the device, so the release sends nothing more.
    const TransactionLog& traffic = log();
    // Starting at the log's size makes the assertion after the loop fail if the key was never
    // read. The loop keeps the last match.
    std::size_t key = traffic.size();
    for (std::size_t i = 0; i < traffic.size(); ++i)
        if (traffic[i].offset == coreAddress(kCPURegisters.offset + kCPURebootKey)) key = i;
    // The key read must be the last entry but one, which leaves room for the control write and
    // nothing after it.
    ASSERT_EQ(key + 2, traffic.size());
    EXPECT_EQ(traffic[key].kind, TxKind::ReadQuadlet);
    EXPECT_EQ(traffic[key + 1].kind, TxKind::WriteQuadlet);
    EXPECT_EQ(traffic[key + 1].offset, coreAddress(kCPURegisters.offset + kCPUControl));
}
