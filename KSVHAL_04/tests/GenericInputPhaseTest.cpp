// The generic transporter's input phase on the simulated KSV device: the SYT offset a receiving port is given
// for each clock arrangement, aiming at the receive target phase the device publishes.
#include <vector>

#include "KsvTransporterFixture.h"
#include "MacErrors.h"
#include "TransporterPhaseInfo.h"

using namespace fwsim;
using namespace fwsim::traffic;

namespace {

// The device aims at half a sample period.
constexpr UInt32 kRxTargetPercent = 50;

class GenericInputPhase : public KsvTransporterFixture {
protected:
    void SetUp() override {
        startClaimed(KsvDevice{.rxTargetPhase = kRxTargetPercent});
        // Input stream 0 on a receiving port, so it has an SYT offset to adjust.
        ASSERT_EQ(t().SetSequenceNumber(true, 0, 0, 0, 0), noErr);
        ASSERT_EQ(t().SetSubsequenceNumber(true, 0, 0, 0, 0, 0), noErr);
        ASSERT_EQ(t().SetIsochChannel(true, 0, 5), noErr);
        dev().clearLog();
    }
    // The output delay of the SYT sync source, the one that counts when another device masters the clock.
    UInt32 outputDelay() {
        return dev().quadlet(ksv::kSpaces[ksv::kCoreSpace].offset +
                             ksv::syncSourceRegister(1, ksv::kSyncSrcOutputDelay));
    }
    // The SYT offset writes to the receiving ports.
    std::vector<UInt32> sytOffsetWrites() {
        std::vector<UInt32> values;
        for (const auto& tx : dev().log())
            for (UInt32 isp = 2; isp < ksv::kIspCount; ++isp)
                if (tx.kind == TxKind::WriteQuadlet && tx.offset == ksv_at::isp(isp, ksv::kIspSytOffset))
                    values.push_back(static_cast<UInt32>(tx.value & 0xFFFF));
        return values;
    }
};

TEST_F(GenericInputPhase, TheOffsetBringsTheStreamToTheTargetPhase) {
    const UInt32 od = outputDelay();
    ASSERT_EQ(od, 0x100u);
    struct Case {
        const char* what;
        TransporterPhaseInfo info;
        UInt32 sytOffset;
    };
    const Case cases[] = {
        {"this device masters, a quarter period late", {2, 4096, 1024, 0, 0, {}}, 1024},
        {"this device masters, three quarters late", {2, 4096, 3072, 0, 0, {}}, 3072},
        {"half a percent step rounds up", {2, 200, 1, 0, 0, {}}, 98},
        // The device trails the master by its output delay (0x100): the phase is that delay taken back, 3840 of
        // 4096 or 94 %, and the offset of 50 - 94 = -44 % wraps to 56 % of the period.
        {"the sender masters", {1, 4096, 0, 0, 0, {}}, 56 * 4096 / 100},
        {"neither masters, the paths cancel", {3, 4096, 300, od + 100, 400, {}}, kRxTargetPercent * 4096 / 100},
    };
    for (const Case& c : cases) {
        // With another device as master this one follows the stream's SYT.
        if (c.info.clockCase != 2) {
            ASSERT_EQ(t().SetSYTSynchChannel(5), noErr);
        }
        dev().clearLog();
        EXPECT_EQ(t().AdjustInputPhase(0, &c.info), noErr) << c.what;
        EXPECT_EQ(sytOffsetWrites(), (std::vector<UInt32>{c.sytOffset})) << c.what;
    }
}

TEST_F(GenericInputPhase, AnUnknownClockCaseAStreamPastTheLastOrNoPeriodIsRefusedWithoutTouchingTheDevice) {
    UInt32 inputs = 0;
    ASSERT_EQ(t().GetMaxIsochChannels(true, &inputs), noErr);
    dev().clearLog();
    const TransporterPhaseInfo unknown[] = {{0, 4096, 1024, 0, 0, {}}, {4, 4096, 1024, 0, 0, {}}};
    for (const auto& info : unknown) EXPECT_EQ(t().AdjustInputPhase(0, &info), paramErr) << info.clockCase;
    const TransporterPhaseInfo sm{2, 4096, 1024, 0, 0, {}};
    EXPECT_EQ(t().AdjustInputPhase(inputs, &sm), paramErr);
    // A master without a sample period gives no phase to aim at.
    const TransporterPhaseInfo noPeriod[] = {{1, 0, 0, 0, 0, {}}, {2, 0, 1024, 0, 0, {}}, {3, 0, 300, 0, 400, {}}};
    for (const auto& info : noPeriod) EXPECT_EQ(t().AdjustInputPhase(0, &info), paramErr) << info.clockCase;
    for (const auto& tx : dev().log()) EXPECT_NE(tx.kind, TxKind::WriteQuadlet);
    for (const auto& tx : dev().log()) EXPECT_NE(tx.kind, TxKind::WriteBlock);
}

TEST_F(GenericInputPhase, TheLargestSequenceNumberOfAnOutputStreamIsOneBelowItsCount) {
    UInt32 largest = 0;
    EXPECT_EQ(t().GetMaxSequenceNumber(false, 0, 0, &largest), noErr);
    EXPECT_EQ(largest, 3u);  // layout 0: four audio sequences
    constexpr UInt32 kNoSuchSequenceType = 2;
    EXPECT_EQ(t().GetMaxSequenceNumber(false, 0, kNoSuchSequenceType, &largest), noErr);
    EXPECT_EQ(largest, 0xFFFFFFFFu);  // no sequence of that type
    EXPECT_EQ(t().GetMaxSequenceNumber(true, 0, 0, &largest), noErr);
    EXPECT_EQ(largest, 0xFFu);
}

}  // namespace
