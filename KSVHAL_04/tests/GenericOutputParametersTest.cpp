// The generic transporter's output stream parameters on the simulated KSV device: the bandwidth that Start
// allocates, the transfer delay in the ports' cycle-time form, and the overhead that cannot change.
#include <vector>

#include "KsvLayoutFixture.h"
#include "MacErrors.h"
#include "TarnStatus.h"

using namespace fwsim;
using namespace fwsim::traffic;

namespace {

// The device's speed and rate, with as many sequences on output stream 0 as a larger layout would list.
class WithSequences : public CGenericTransporter {
public:
    using CGenericTransporter::CGenericTransporter;
    OSStatus GetOutputNumSequences(UInt32 stream, UInt32* count) override {
        if (sequences == 0) return CGenericTransporter::GetOutputNumSequences(stream, count);
        *count = sequences;
        return noErr;
    }
    UInt32 sequences = 0;  // 0: the device's own count
};

constexpr UInt32 kAttribute = 0xE5A70000;

class GenericOutputParameters : public KsvTransporterFixture {
protected:
    void SetUp() override {
        start<WithSequences>();
        ASSERT_EQ(t().SetEnablerAddress(), noErr);
        dev().clearLog();
    }
    WithSequences& w() { return static_cast<WithSequences&>(t()); }
};

TEST_F(GenericOutputParameters, BandwidthIsOverheadPlusTheDataAndHeaderQuadletsAtTheSpeedsRate) {
    struct Case {
        UInt32 rate, speed, sequences, units;
    };
    const Case cases[] = {{48000, 400, 16, 667}, {96000, 200, 8, 1199}};
    for (const Case& c : cases) {
        ASSERT_EQ(t().SetSFC(false, 0, c.rate), noErr) << c.rate;
        ASSERT_EQ(t().SetOutputSpeed(0, c.speed), noErr) << c.speed;
        w().sequences = c.sequences;
        UInt32 units = 1;
        EXPECT_EQ(t().GetOutputBandwidth(0, &units), noErr);
        EXPECT_EQ(units, c.units) << c.rate << " Hz, " << c.speed << " Mbit/s, " << c.sequences << " sequences";
    }
}

TEST_F(GenericOutputParameters, AnIdPastTheLastStreamIsRefused) {
    UInt32 units = 7;
    EXPECT_EQ(t().GetOutputBandwidth(2, &units), paramErr);
    EXPECT_EQ(t().GetOutputBandwidth(0, &units), noErr);
    EXPECT_EQ(units, 135u + (5 * 8 + 5) * 4);  // layout 0: four audio and one MIDI sequence
}

TEST_F(GenericOutputParameters, TheTransferDelayIsWrittenInCycleTimeFormAndReadsBackAsTicks) {
    ASSERT_EQ(t().SetOutputTransferDelay(0, 5000), noErr);
    const UInt64 sytOffset = ksv_at::isp(0, ksv::kIspSytOffset);
    TransactionLog writes;
    for (const auto& tx : dev().log())
        if (tx.kind != TxKind::ReadQuadlet && tx.kind != TxKind::ReadBlock) writes.push_back(tx);
    // The port's register, then the init entry that restores it after a reboot (the bank's record of ISP 0).
    EXPECT_EQ(writes, (TransactionLog{writeQuadlet(sytOffset, kAttribute | 0x1788),
                                      writeBlock(ksv::configurationRegister(0xEC), BytesOf({0x60000002, 0x00101788}))}));
    EXPECT_EQ(dev().quadlet(ksv::kSpaces[ksv::kCoreSpace].offset + ksv::ispRegister(0, ksv::kIspSytOffset)),
              kAttribute | 0x1788);
    UInt32 delay = 0;
    EXPECT_EQ(t().GetOutputTransferDelay(0, &delay), noErr);
    EXPECT_EQ(delay, 5000u);
    dev().clearLog();
    EXPECT_EQ(t().SetOutputTransferDelay(0, 5000), noErr);  // unchanged: nothing written
    EXPECT_TRUE(dev().log().empty());
}

TEST_F(GenericOutputParameters, TheOverheadIsSettableOnlyToWhatItIs) {
    UInt32 overhead = 0;
    EXPECT_EQ(t().GetOutputOverhead(0, &overhead), noErr);
    EXPECT_EQ(overhead, 135u);
    EXPECT_EQ(t().SetOutputOverhead(0, 135), noErr);
    for (UInt32 other : {0u, 134u, 136u, 1000u}) EXPECT_EQ(t().SetOutputOverhead(0, other), kTarnBadState) << other;
    for (const auto& tx : dev().log()) EXPECT_NE(tx.kind, TxKind::WriteQuadlet);
}

}  // namespace
