// The word-clock and fast-detection bits of the output port (compare-and-swap, the byte fallback of a device
// that refuses locks) and the model-dependent switch, as the simulated QD4 sees them.
#include "QD4Fixture.h"
#include "QD4Tables.h"

using namespace fwsim;

namespace {

constexpr OSStatus kBusy = -4162;
constexpr UInt32 kEveryByte = 0x01010101;

}  // namespace

TEST_F(QD4Fixture, APortHoldingZeroTakesTheSetBitsWithItsFirstSwap) {
    start();
    setOutputPort(0);
    ASSERT_EQ(transporter->BitWriteOutputPort(0x20, 0xDB), noErr);
    ASSERT_EQ(transporter->swaps.size(), 1u);
    EXPECT_EQ(transporter->swaps[0].expected, 0u);
    EXPECT_EQ(transporter->swaps[0].replacement, 0x20202020u);
    EXPECT_EQ(device().outputPort(), 0x20);
}

TEST_F(QD4Fixture, APortThatKeepsChangingGivesBusyAfterFiveSwaps) {
    start();
    setOutputPort(0x01);
    const UInt64 port = transporter->GetAddressCoreOutputPort();
    sim->net.faults().add(FaultRule::loseCompareSwap([](UInt64 v) { return v + kEveryByte; })
                              .onNode(node().guid()).at(port).always());
    EXPECT_EQ(transporter->BitWriteOutputPort(0x40, 0xBF), kBusy);
    ASSERT_EQ(transporter->swaps.size(), 5u);
    UInt32 expected = 0;
    for (const auto& swap : transporter->swaps) {
        EXPECT_EQ(swap.expected, expected);
        EXPECT_EQ(swap.replacement, (expected & 0xBFBFBFBFu) | 0x40404040u);
        EXPECT_NE(swap.previous, swap.expected);
        expected = swap.previous;
    }
}

TEST_F(QD4Fixture, WithoutTheClaimThePortIsNotTouched) {
    start(HB7Device::qd4(), false);
    EXPECT_EQ(transporter->BitWriteOutputPort(0x20, 0xDB), -17);
    EXPECT_TRUE(transporter->swaps.empty());
}

// Master clears bit 2 and sets bit 5; slave the reverse; both report the 200 ms the device needs, with the
// device taking locks and with the byte read-modify-write of one that refuses them.
TEST_F(QD4Fixture, WordClockMasterAndSlaveWritesReportTheirDelay) {
    struct Case {
        bool master;
        bool refuseLock;
        UInt8 before;
        UInt8 after;
    };
    // The device reports bit 3 as it follows bit 2 (slave).
    const Case cases[] = {
        {true, false, 0x44, 0x60},
        {false, false, 0x60, 0x4C},
        {true, true, 0x4D, 0x61},
        {false, true, 0x20, 0x0C},
    };
    for (const Case& c : cases) {
        start();
        setOutputPort(c.before);
        device().refuseOutputPortLock(c.refuseLock);
        UInt32 delay = 7;
        ASSERT_EQ(transporter->SetWordClockMaster(c.master, &delay), noErr) << int(c.master) << c.refuseLock;
        EXPECT_EQ(delay, 200u);
        EXPECT_EQ(device().outputPort(), c.after) << int(c.master) << c.refuseLock;
        // The first swap expects 0; a port holding anything else takes a second.
        ASSERT_EQ(transporter->swaps.size(), c.refuseLock ? 1u : 2u);
        EXPECT_EQ(transporter->swaps.back().status, c.refuseLock ? qd4::kLockRefused : noErr);
    }
}

TEST_F(QD4Fixture, FastDetectionAndTheMasterBitReadBack) {
    start();
    ASSERT_EQ(transporter->SetDetectionFast(true), noErr);
    bool fast = false;
    ASSERT_EQ(transporter->IsDetectionFast(&fast), noErr);
    EXPECT_TRUE(fast);
    // Bit 3 clear: the device reports itself master; told to be slave (bit 2), it reports bit 3.
    setOutputPort(0x00);
    bool master = false;
    ASSERT_EQ(transporter->IsWordClockMaster(&master), noErr);
    EXPECT_TRUE(master);
    setOutputPort(0x04);
    EXPECT_EQ(device().outputPort(), 0x0C);
    ASSERT_EQ(transporter->IsWordClockMaster(&master), noErr);
    EXPECT_FALSE(master);
    EXPECT_EQ(transporter->IsWordClockMaster(nullptr), -50);
}

TEST_F(QD4Fixture, TheClaimEnablesThePollingInTheSwitch) {
    start();
    EXPECT_TRUE(transporter->IsSupportTARNModelDependSwitch());
    EXPECT_EQ(transporter->GetAddressTARNModelDependSwitch(), transporter->GetAddressTARNSpace() + 0x132);
    EXPECT_EQ(readByte(transporter->GetAddressTARNModelDependSwitch()) & 0x01, 0x01);
    ASSERT_EQ(transporter->SetMWC_S_PollingEnable(false), noErr);
    EXPECT_EQ(readByte(transporter->GetAddressTARNModelDependSwitch()) & 0x01, 0x00);
}

TEST_F(QD4Fixture, AUnitWithoutTheSwitchHasNoSwitchRecord) {
    HB7Device qd4 = HB7Device::qd4();
    qd4.modelDependSwitch = false;
    start(qd4);
    EXPECT_FALSE(transporter->IsSupportTARNModelDependSwitch());
    EXPECT_EQ(transporter->SetMWC_S_PollingEnable(true), noErr);
    EXPECT_TRUE(node().log().empty());
    EXPECT_EQ(transporter->initTable()->SetMWC_S_PollingEnable(true), -50);
}
