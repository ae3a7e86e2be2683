// The family transporter on a simulated HB7/LQ6 device: the address map, the retried register access, the
// Tarn-space requests, the transporter mode and the codes, asserted as the device saw them.
#include <functional>
#include <string>
#include <vector>

#include "HB7Fixture.h"
#include "PlatformClock.h"

using namespace fwsim;
using namespace fwsim::hb7dev;
using fwsim::traffic::readBlock;
using fwsim::traffic::writeBlock;
using fwsim::traffic::writeQuadlet;

namespace {

// The cases share one pattern: start() or startSettled() brings up the simulated device and the
// transporter, a call is made, and then log() is compared with the exact list of bus transactions.
// Since the comparison covers order and count, an extra read or a write sent twice fails a case as
// surely as a wrong value does.
class HB7TransporterTest : public HB7Fixture {};

// The getter is a std::function so that one table can hold plain member pointers and the lambdas
// that fix the index of getters taking one.
struct AddressCase {
    const char* name;
    std::function<UInt64(const CHB7Transporter&)> getter;
    UInt64 expected;
};

}  // namespace

// Indexed getters are checked away from zero to pin their stride. LQ6 chips lie 0x80000 apart, so
// chip 3 is at 0x1000000 + 3 * 0x80000 = 0x1180000. Bandwidth and channel requests alternate as
// 16-bit registers, so request n advances by four bytes: bandwidth request 1 is at 0x010 and
// request 2 at 0x014, each followed two bytes later by its channel request.
TEST_F(HB7TransporterTest, AddressGettersPointIntoTheFourSpacesOfTheDevicesAddressMap) {
    start();
    const std::vector<AddressCase> cases = {
        {"boot transporter mode", &CHB7Transporter::GetAddressBootParamTransporterMode, bootAddress(0x000)},
        {"init-table validity", &CHB7Transporter::GetAddressBootParamInitTableValidityFlag, bootAddress(0x080)},
        {"HAL area", &CHB7Transporter::GetAddressBootParamHALDependentArea, bootAddress(0x0C0)},
        {"init table", &CHB7Transporter::GetAddressBootParamInitTable, bootAddress(0x300)},
        {"internal SRAM", &CHB7Transporter::GetAddressCoreInternalSRAM, coreAddress(0x0000000)},
        {"CPU registers", &CHB7Transporter::GetAddressCoreCPURegisters, coreAddress(0x0040000)},
        {"HB7", &CHB7Transporter::GetAddressCoreHB7, coreAddress(0x0300000)},
        {"internal flash", &CHB7Transporter::GetAddressCoreInternalFlash, coreAddress(0x0C00000)},
        {"LQ6 0", [](const CHB7Transporter& t) { return t.GetAddressCoreLQ6(0); }, coreAddress(0x1000000)},
        {"LQ6 3", [](const CHB7Transporter& t) { return t.GetAddressCoreLQ6(3); }, coreAddress(0x1180000)},
        {"port LED", &CHB7Transporter::GetAddressCorePortLED, coreAddress(0x1280000)},
        {"output port", &CHB7Transporter::GetAddressCoreOutputPort, coreAddress(0x1300000)},
        {"input port", &CHB7Transporter::GetAddressCoreInputPort, coreAddress(0x1380000)},
        {"LQ6 common", &CHB7Transporter::GetAddressCoreLQ6Common, coreAddress(0x1400000)},
        {"DPRAM", &CHB7Transporter::GetAddressCoreDPRAM, coreAddress(0x3000000)},
        {"link", &CHB7Transporter::GetAddressCoreLink, coreAddress(0x4000000)},
        {"external flash", &CHB7Transporter::GetAddressCoreExternalFlash, coreAddress(0x8000000)},
        {"external SRAM", &CHB7Transporter::GetAddressCoreExternalSRAM, coreAddress(0x8100000)},
        {"version", &CHB7Transporter::GetAddressCoreSpaceVersion, coreAddress(0x00C0FFC0)},
        {"transporter mode", &CHB7Transporter::GetAddressTARNTransporterMode, tarnRegister(0x008)},
        {"bandwidth request 2", [](const CHB7Transporter& t) { return t.GetAddressTARNBandwidthRequest(2); },
         tarnRegister(0x014)},
        {"channel request 2", [](const CHB7Transporter& t) { return t.GetAddressTARNChannelRequest(2); },
         tarnRegister(0x016)},
        {"posted-write offset", &CHB7Transporter::GetAddressTARNPostedWritePartitionOffset, tarnRegister(0x104)},
        {"TX control", &CHB7Transporter::GetAddressTARNTxControlRegister, tarnRegister(0x108)},
        {"posted-write area", &CHB7Transporter::GetAddressAppSpacePostedWrite,
         spaceAddress(kAppSpace, kPostedWriteOffsetValue)},
    };
    for (const AddressCase& c : cases) EXPECT_EQ(c.getter(*transporter), c.expected) << c.name;
}

// --- Retried register access ---

struct TransientCase {
    const char* name;
    FaultKind kind;
    UInt32 transientAnswers;
    OSStatus status;  // of the read
    UInt32 attempts;  // transactions that reached the node's link
    UInt64 waitedMs;  // virtual time spent waiting
};

// A wait follows each busy answer, the last one included. Four busy answers therefore cost 4 * 3 =
// 12 ms before the fifth attempt succeeds, while five cost 15 ms and end with the busy status. A
// sixth armed answer changes nothing, because no sixth attempt is made.
TEST_F(HB7TransporterTest, TransientAnswersAreRetriedAtMostFiveTimesThreeMillisecondsApart) {
    const TransientCase cases[] = {
        {"one busy", FaultKind::Busy, 1, noErr, 2, 3},
        {"four busy", FaultKind::Busy, 4, noErr, 5, 12},
        {"five busy: the status after five waits", FaultKind::Busy, 5, kFWBusyErr, 5, 15},
        {"six busy", FaultKind::Busy, 6, kFWBusyErr, 5, 15},
    };
    for (const TransientCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting again for each row keeps the transactions and leftover transient answers of the
        // previous row out of this one; the six-busy row, for instance, uses only five of its
        // answers.
        start();
        device().setTxControl(1);
        device().answerTransient(tarnRegister(kTxControl), c.kind, c.transientAnswers);
        // The scope is opened per row because nowMs() is compared directly with the waited time,
        // which needs a clock that starts at zero.
        platform::VirtualTimeScope virtualTime;
        // The start value differs from the register's 1, so a read that reports success without
        // storing anything is noticed.
        UInt8 state = 0xEE;
        EXPECT_EQ(transporter->GetTARNTxControlRegister(&state), c.status);
        EXPECT_EQ(platform::Clock::nowMs(), c.waitedMs);
        // The parentheses matter: they build a log of c.attempts equal reads, where braces would
        // list elements.
        EXPECT_EQ(log(), TransactionLog(c.attempts, readBlock(tarnRegister(kTxControl), 1)));
        if (c.status == noErr) {
            EXPECT_EQ(state, 1);
        }
    }
}

TEST_F(HB7TransporterTest, OtherFailuresEndTheAccessAtOnce) {
    start();
    // The rule is armed for two timeouts although one is expected to be used. The one left over
    // afterwards proves that no second attempt was made, which the returned status alone could not
    // show.
    const std::size_t rule =
        sim->net.faults().add(FaultRule::timeout().onNode(node().guid()).at(tarnRegister(kTxControl)).repeat(2));
    platform::VirtualTimeScope virtualTime;
    UInt8 state = 0;
    EXPECT_EQ(transporter->GetTARNTxControlRegister(&state), static_cast<OSStatus>(kIOReturnTimeout));
    EXPECT_EQ(sim->net.faults().remaining(rule), 1u);  // one attempt only
}

TEST_F(HB7TransporterTest, BlockTransfersAreCutToTheDevicesLargestRequest) {
    HB7Device d;
    // max_rec stands for 2^(n+1) bytes, so 4 gives 2^5 = 32.
    d.maxRec = 4;  // 32 bytes per request
    start(d);
    std::vector<UInt8> text(64, 0);
    // The size goes in as the length wanted and comes back as the bytes moved. Here 64 bytes
    // become two reads of 32, at offsets 0 and 32 of the version text.
    UInt32 size = 64;
    ASSERT_EQ(transporter->ReadBlockWithRetry(transporter->GetAddressCoreSpaceVersion(), &size, text.data()), noErr);
    EXPECT_EQ(size, 64u);
    EXPECT_EQ(log(), (TransactionLog{readBlock(coreAddress(kVersionText.offset), 32),
                                     readBlock(coreAddress(kVersionText.offset + 32), 32)}));
}

TEST_F(HB7TransporterTest, AShortChunkEndsTheReadWithMinus19AndReportsTheBytesMoved) {
    HB7Device d;
    d.maxRec = 4;
    start(d);
    // Only the second chunk is cut short, to zero bytes, so the first chunk's 32 bytes must still
    // be reported next to the error.
    sim->net.faults().add(FaultRule::shortTransfer(0).onNode(node().guid()).at(coreAddress(kVersionText.offset + 32)));
    std::vector<UInt8> text(64, 0);
    UInt32 size = 64;
    EXPECT_EQ(transporter->ReadBlockWithRetry(transporter->GetAddressCoreSpaceVersion(), &size, text.data()), readErr);
    EXPECT_EQ(size, 32u);
}

// --- Tarn-space requests ---

TEST_F(HB7TransporterTest, BandwidthRequestsExistForTheHB7AndEachLQ6Transmitter) {
    start();  // one LQ6 chip: two output streams
    device().setBandwidthRequest(1, 0x0123);
    UInt32 value = 0;
    // With a single chip, index 2 is the first one past the end. The empty log shows that the
    // index is checked before anything goes to the bus.
    EXPECT_EQ(transporter->GetTARNBandwidthRequest(2, &value, false), paramErr);
    EXPECT_EQ(transporter->GetTARNBandwidthRequest(5, &value, false), paramErr);
    EXPECT_TRUE(log().empty());
    ASSERT_EQ(transporter->GetTARNBandwidthRequest(1, &value, false), noErr);
    EXPECT_EQ(value, 0x0123u);
    EXPECT_EQ(log(), (TransactionLog{readBlock(tarnRegister(0x010), 2)}));
    node().clearLog();
    // With the cached flag set the same value comes back without a transaction, hence the log
    // cleared just before.
    ASSERT_EQ(transporter->GetTARNBandwidthRequest(1, &value, true), noErr);
    EXPECT_EQ(value, 0x0123u);
    EXPECT_TRUE(log().empty());
}

// The device's stored table is brought in step first, so the log shows what one request changes in it: the
// Tarn record of the one-LQ6 table holds channel request 1 in the quadlet at table offset 768.
TEST_F(HB7TransporterTest, RequestSettersWriteSixteenBigEndianBitsEvenWhenUnchangedAndRecordTheRequest) {
    start();
    ASSERT_EQ(transporter->InitTableUpdate(), noErr);
    node().clearLog();
    // The first pass changes the request and the second repeats it. Both write the register, but
    // only the first touches the stored table.
    for (int i = 0; i < 2; ++i) ASSERT_EQ(transporter->SetTARNChannelRequest(1, 0x0021), noErr);
    // The order protects the stored table: the validity word is overwritten first, then the
    // changed quadlet is written, and only then is the valid mark restored. A table caught halfway
    // through is thus not marked valid. The request 0x0021 fills the upper 16 bits of the quadlet
    // 0x002100FF.
    EXPECT_EQ(log(), (TransactionLog{writeBlock(tarnRegister(0x012), {0x00, 0x21}),
                                     writeQuadlet(bootAddress(kBootInitTableValidity), 0xFFFEFDFC),
                                     writeQuadlet(bootAddress(kBootInitTable + 768), 0x002100FF),
                                     writeQuadlet(bootAddress(kBootInitTableValidity), kInitTableValid),
                                     writeBlock(tarnRegister(0x012), {0x00, 0x21})}));
    EXPECT_EQ(device().channelRequest(1), 0x21);
    UInt32 value = 0;
    ASSERT_EQ(transporter->GetTARNChannelRequest(1, &value, true), noErr);
    EXPECT_EQ(value, 0x21u);
}

TEST_F(HB7TransporterTest, RequestsOfADeviceNotUnderControlAreRefused) {
    // The false argument starts the transporter without taking control of the device. Even the
    // cached read is refused, so the control check comes before the cache is consulted.
    start(HB7Device{}, false);
    UInt32 value = 0;
    EXPECT_EQ(transporter->GetTARNBandwidthRequest(0, &value, true), kTarnDeviceNotOurs);
    EXPECT_EQ(transporter->SetTARNChannelRequest(0, 3), kTarnDeviceNotOurs);
    EXPECT_EQ(transporter->SetTARNTxControlRegister(1), kTarnDeviceNotOurs);
    EXPECT_TRUE(log().empty());
}

TEST_F(HB7TransporterTest, TxControlStatesInjectedByTheDeviceAreReadEveryTimeWithoutARunningClock) {
    start();
    UInt8 state = 0;
    for (UInt8 injected : {UInt8{1}, UInt8{9}, UInt8{33}}) {
        device().setTxControl(injected);
        ASSERT_EQ(transporter->GetTARNTxControlRegister(&state), noErr);
        EXPECT_EQ(state, injected);
    }
    // Three reads for three calls: this register is not answered from a cache, since the device
    // changes it by itself.
    EXPECT_EQ(log().size(), 3u);
    ASSERT_EQ(transporter->SetTARNTxControlRegister(0), noErr);
    EXPECT_EQ(device().txControl(), 0);
}

// --- Transporter mode ---

TEST_F(HB7TransporterTest, AnUncachedModeChangeBehindTheTransporterAlsoRewritesTheBootParameterCopy) {
    startSettled();
    device().setTransporterMode(0x0102);
    UInt32 mode = 0;
    // The uncached read notices that the mode differs from the one known and brings the boot copy
    // in line. The second read further down finds no difference and so stays a single transaction.
    ASSERT_EQ(transporter->GetTransporterMode(&mode, false), noErr);
    EXPECT_EQ(mode, 0x0102u);
    EXPECT_EQ(device().bootTransporterMode(), 0x0102);
    // The first change of the claim also advances the owner generation in the HAL area (0 to 1).
    EXPECT_EQ(log(), (TransactionLog{readBlock(tarnRegister(kTransporterMode), 2),
                                     writeQuadlet(bootAddress(kBootHALArea + 40), 1),
                                     writeBlock(bootAddress(kBootTransporterMode), {0x01, 0x02})}));
    node().clearLog();
    ASSERT_EQ(transporter->GetTransporterMode(&mode, false), noErr);
    EXPECT_EQ(log(), (TransactionLog{readBlock(tarnRegister(kTransporterMode), 2)}));
}

TEST_F(HB7TransporterTest, ASetterWritingTheSameValueWithCachingOnSendsNothing) {
    startSettled();
    // Only the low 16 bits count: 0x12345 is sent as the bytes 0x23 and 0x45, which is why 0x2345
    // afterwards is the same value.
    ASSERT_EQ(transporter->SetTransporterMode(0x12345, true), noErr);
    EXPECT_EQ(log(), (TransactionLog{writeBlock(tarnRegister(kTransporterMode), {0x23, 0x45}),
                                     writeQuadlet(bootAddress(kBootHALArea + 40), 1),
                                     writeBlock(bootAddress(kBootTransporterMode), {0x23, 0x45})}));
    node().clearLog();
    ASSERT_EQ(transporter->SetTransporterMode(0x2345, true), noErr);  // same low 16 bits
    ASSERT_EQ(transporter->SetTransporterMode(0x2345), noErr);        // the caching switch is on by default
    EXPECT_TRUE(log().empty());
    // With caching off the unchanged value is sent again. Two transactions are expected instead of
    // three, as the owner generation advances only with the first change of the claim.
    ASSERT_EQ(transporter->SetTransporterMode(0x2345, false), noErr);
    EXPECT_EQ(log().size(), 2u);
}

// --- Codes ---

TEST(HB7Codes, SpeedsAndLabelsEncodeAndDecodeByTheirTables) {
    // Encoding is not reversible for all speeds: 800 and 0 both fall to code 2, which decodes to
    // 400.
    const struct {
        UInt32 speed, code, decoded;
    } speeds[] = {{100, 0, 100}, {200, 1, 200}, {400, 2, 400}, {800, 2, 400}, {0, 2, 400}};
    for (const auto& s : speeds) {
        EXPECT_EQ(CHB7Transporter::EncodeSpeed(s.speed), s.code) << s.speed;
        EXPECT_EQ(CHB7Transporter::DecodeSpeed(s.code), s.decoded) << s.code;
    }
    // Code 3 is not produced by any row above, yet decoding must cope with it and also gives 400.
    EXPECT_EQ(CHB7Transporter::DecodeSpeed(3), 400u);

    // The rows sit on the edges of the ranges: 0x00 to 0x3F decode to 0, 0x40 to 0x43 to 64 and
    // 0x80 to 0x83 to 128. Labels just past an edge, such as 0x44, give 0xFFFFFFFF.
    const struct {
        UInt8 label;
        UInt32 type;
    } labels[] = {{0x00, 0}, {0x3F, 0}, {0x40, 64}, {0x43, 64}, {0x44, 0xFFFFFFFF},
                  {0x7F, 0xFFFFFFFF}, {0x80, 128}, {0x83, 128}, {0x84, 0xFFFFFFFF}, {0xFF, 0xFFFFFFFF}};
    // The cast to int makes a failure print the label as a number instead of a character.
    for (const auto& l : labels) EXPECT_EQ(CHB7Transporter::DecodeLabel(l.label), l.type) << int(l.label);
    // Encoding takes only the exact base values; type 1 is refused although label 0x01 lies in the
    // first range. The refusal value 255 decodes to 0xFFFFFFFF, and that encodes to 255 again, so
    // an invalid label stays invalid both ways.
    const struct {
        UInt32 type;
        UInt8 label;
    } types[] = {{0, 0}, {64, 64}, {128, 128}, {1, 255}, {0xFFFFFFFF, 255}};
    for (const auto& t : types) EXPECT_EQ(CHB7Transporter::EncodeLabel(t.type), t.label) << t.type;
}
