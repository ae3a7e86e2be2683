// Keeping the simulated device's stored init table equal to the transporter's: the fenced rewrite of changed
// quadlets only, a failing write, the replay at restart, and the table that does not fit.
#include <vector>

#include "HB7Fixture.h"

using namespace fwsim;
using namespace fwsim::hb7dev;
using fwsim::traffic::writeBlock;
using fwsim::traffic::writeQuadlet;

namespace {

constexpr UInt32 kInvalid = 0xFFFEFDFC;

class HB7InitTableMaintenanceTest : public HB7Fixture {
protected:
    // The transporter's current image, as the device should store it.
    std::vector<UInt8> image() {
        std::vector<UInt8> bytes(transporter->initTable()->GetDumpSize());
        transporter->initTable()->GetDumpData(bytes.data());
        return bytes;
    }
    // Claims, then brings the device's table in step and clears the log.
    void startInStep(HB7Device d = HB7Device{}) {
        start(d);
        ASSERT_EQ(transporter->InitTableUpdate(), noErr);
        node().clearLog();
    }
};

}  // namespace

// The claim of a fresh device brings its streams to their defaults, and with them stores the table for the first
// time.
TEST_F(HB7InitTableMaintenanceTest, TheFirstUpdateStoresTheWholeImageBetweenTheTwoValidityWrites) {
    start(HB7Device{}, false);
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    const auto expected = image();
    ASSERT_EQ(expected.size(), 774u);
    EXPECT_EQ(device().bootBytes(kBootInitTable, 774), expected);
    EXPECT_EQ(device().initTableValidity(), kInitTableValid);
    TransactionLog tableWrites;
    for (const LoggedTransaction& t : log())
        if (t.kind == TxKind::WriteQuadlet &&
            (t.offset == bootAddress(kBootInitTableValidity) || t.offset >= bootAddress(kBootInitTable)))
            tableWrites.push_back(t);
    ASSERT_GE(tableWrites.size(), 3u);
    EXPECT_EQ(tableWrites.front(), writeQuadlet(bootAddress(kBootInitTableValidity), kInvalid));
    EXPECT_EQ(tableWrites.back(), writeQuadlet(bootAddress(kBootInitTableValidity), kInitTableValid));
    // The 774 bytes end in a quadlet padded with two zero bytes: 194 quadlets, those already equal skipped.
    UInt32 tableQuadlets = 0;
    for (const LoggedTransaction& t : tableWrites) tableQuadlets += t.offset >= bootAddress(kBootInitTable) ? 1u : 0u;
    EXPECT_LE(tableQuadlets, 194u);
}

TEST_F(HB7InitTableMaintenanceTest, AnUpdateWithoutChangeSendsNothing) {
    startInStep();
    ASSERT_EQ(transporter->InitTableUpdate(), noErr);
    EXPECT_TRUE(log().empty());
}

// MIDI receive stream 2's channel lies in the HB7 setting block (after master 10, HB7 initialise 40, LQ6
// initialise 51): MIDI FIFO 2's record data at 101 + 5 + 10 + 12 + 5 + 5 + 2 * 7 + 4, its channel byte one on.
TEST_F(HB7InitTableMaintenanceTest, OneChangedByteWritesTheInvalidMarkerOneQuadletAndTheValidMarker) {
    startInStep();
    ASSERT_EQ(transporter->initTable()->SetIsochChannel(true, 2, 9), noErr);
    ASSERT_EQ(transporter->InitTableUpdate(), noErr);
    const UInt32 at = 101 + 5 + 10 + 12 + 5 + 5 + 2 * 7 + 4 + 1;
    const UInt32 quadlet = at / 4 * 4;
    const auto stored = image();
    const UInt32 value = (UInt32{stored[quadlet]} << 24) | (UInt32{stored[quadlet + 1]} << 16) |
                         (UInt32{stored[quadlet + 2]} << 8) | stored[quadlet + 3];
    EXPECT_EQ(stored[at], 0x49);
    EXPECT_EQ(log(), (TransactionLog{writeQuadlet(bootAddress(kBootInitTableValidity), kInvalid),
                                     writeQuadlet(bootAddress(kBootInitTable + quadlet), value),
                                     writeQuadlet(bootAddress(kBootInitTableValidity), kInitTableValid)}));
}

TEST_F(HB7InitTableMaintenanceTest, AFailingQuadletLeavesTheTableInvalidAndTheNextUpdateRewritesIt) {
    startInStep();
    ASSERT_EQ(transporter->initTable()->SetOutputSpeed(0, 200), noErr);
    // The HB7 setting block's first record (registers 21-27) starts its data at 101 + 5 + 4; the speed is byte 1.
    const UInt32 quadlet = (101 + 5 + 4 + 1) / 4 * 4;
    device().answerTransient(bootAddress(kBootInitTable + quadlet), FaultKind::Busy, 5);
    EXPECT_EQ(transporter->InitTableUpdate(), kFWBusyErr);
    EXPECT_EQ(device().initTableValidity(), kInvalid);
    node().clearLog();
    ASSERT_EQ(transporter->InitTableUpdate(), noErr);
    EXPECT_EQ(log().size(), 3u);
    EXPECT_EQ(device().initTableValidity(), kInitTableValid);
    EXPECT_EQ(device().bootBytes(kBootInitTable, 774), image());
}

TEST_F(HB7InitTableMaintenanceTest, TheValidityCheckReportsAFailedReadAsInvalid) {
    start();
    device().answerTransient(bootAddress(kBootInitTableValidity), FaultKind::Busy, 5);
    bool valid = true;
    EXPECT_EQ(transporter->InitTableCheckValidity(&valid), kFWBusyErr);
    EXPECT_FALSE(valid);
}

TEST_F(HB7InitTableMaintenanceTest, ARestartReplaysAValidTableIntoTheChipsAndTheTarnSpace) {
    startInStep();
    CHB7TrInitTable& table = *transporter->initTable();
    ASSERT_EQ(table.SetIsochChannel(false, 0, 5), noErr);
    ASSERT_EQ(table.SetIsochChannel(false, 1, 6), noErr);
    ASSERT_EQ(table.SetTARNChannelRequest(1, 6), noErr);
    ASSERT_EQ(table.SetTARNBandwidthRequest(1, 0x0123), noErr);
    ASSERT_EQ(transporter->InitTableUpdate(), noErr);
    ASSERT_EQ(transporter->RebootFirmware(), noErr);
    EXPECT_EQ(device().hb7Register(21), 0x45);
    EXPECT_EQ(device().lq6Register(0, 49), 0x46);
    EXPECT_EQ(device().channelRequest(1), 6);
    EXPECT_EQ(device().bandwidthRequest(1), 0x0123);
    EXPECT_EQ(device().replayFaults(), 0u);
}

TEST_F(HB7InitTableMaintenanceTest, AnInvalidTableIsNotReplayed) {
    startInStep();
    ASSERT_EQ(transporter->initTable()->SetIsochChannel(false, 0, 5), noErr);
    ASSERT_EQ(transporter->InitTableUpdate(), noErr);
    device().setInitTableValidity(kInvalid);
    ASSERT_EQ(transporter->RebootFirmware(), noErr);
    EXPECT_EQ(device().hb7Register(21), 0x00);
}

TEST_F(HB7InitTableMaintenanceTest, ATableForTwoLQ6ChipsIsRefusedWithMinus108AfterTheRegisterWrite) {
    HB7Device d;
    d.lq6Count = 2;
    start(d);
    EXPECT_EQ(transporter->SetTARNChannelRequest(0, 3), memFullErr);
    EXPECT_EQ(log(), (TransactionLog{writeBlock(tarnRegister(0x00E), {0x00, 0x03})}));
    EXPECT_EQ(device().initTableValidity(), 0u);
}
