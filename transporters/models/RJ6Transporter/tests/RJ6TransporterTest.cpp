// The RJ6 claimed on a simulated RJ6: its stream layout, its node type and delays, the output-port bits as the
// device sees them (one byte read and written back, never a lock), and the init-table flags.
#include "PlatformClock.h"
#include "RJ6Fixture.h"

using namespace fwsim;
using namespace fwsim::traffic;

TEST_F(RJ6Fixture, ClaimsTheDeviceWithItsStreamLayoutAndNodeType) {
    start();
    EXPECT_EQ(transporter->GetNumOutputStreams(), 2u);
    EXPECT_EQ(transporter->GetNumInputStreams(), 19u);
    EXPECT_EQ(transporter->GetNumHB7InputStreams(), 1u);
    UInt32 type = 0;
    ASSERT_EQ(transporter->GetNodeType(&type), noErr);
    EXPECT_EQ(type, 4u);
    // The family's rows answer crosswise: the node type shows under "ModelDependMode".
    EXPECT_EQ(read("ModelDependMode"), "4");
    EXPECT_EQ(transporter->GetOverHeadDefault(), 135u);
}

TEST_F(RJ6Fixture, HostAndPlayDelaysPerRate) {
    start(HB7Device::rj6(), false);
    struct Case {
        UInt32 rate;
        OSStatus status;
        UInt32 host;
    };
    const Case cases[] = {
        {44100, noErr, 1}, {48000, noErr, 1}, {88200, noErr, 1}, {96000, noErr, 0}, {32000, -50, 7}, {192000, -50, 7},
    };
    for (const Case& c : cases) {
        UInt32 host = 7;
        UInt32 play = 7;
        EXPECT_EQ(transporter->Get_dtHost(c.rate, &host), c.status) << c.rate;
        EXPECT_EQ(host, c.host) << c.rate;
        EXPECT_EQ(transporter->Get_dtPlay(c.rate, &play), c.status) << c.rate;
        EXPECT_EQ(play, c.status == noErr ? 0u : 7u) << c.rate;
    }
}

// Master clears bit 2 and sets bit 5, slave the reverse, fast detection bit 6; each is one byte read and one byte
// written at the output port, other bits kept, and the device never sees a lock. The device reports its role in
// bit 3 (set while a slave).
TEST_F(RJ6Fixture, TheOutputPortIsAPlainByteReadModifyWrite) {
    struct Case {
        const char* what;
        UInt8 before;
        UInt8 written;
        UInt8 after;
    };
    const Case cases[] = {
        {"master", 0x4C, 0x68, 0x60},
        {"slave", 0x61, 0x45, 0x4D},
        {"fast", 0x2C, 0x6C, 0x6C},
        {"slow", 0x60, 0x20, 0x20},
    };
    for (const Case& c : cases) {
        start();
        const UInt64 port = transporter->GetAddressCoreOutputPort();
        UInt32 size = 1;
        ASSERT_EQ(transporter->WriteBlockWithRetry(port, &size, &c.before), noErr);
        node().clearLog();
        const std::string what = c.what;
        UInt32 delay = 7;
        if (what == "master" || what == "slave") {
            ASSERT_EQ(transporter->SetWordClockMaster(what == "master", &delay), noErr) << what;
            EXPECT_EQ(delay, 200u) << what;
        } else {
            ASSERT_EQ(transporter->SetDetectionFast(what == "fast"), noErr) << what;
        }
        EXPECT_EQ(logAt(port), (TransactionLog{readBlock(port, 1), writeBlock(port, {c.written})})) << what;
        EXPECT_EQ(device().outputPort(), c.after) << what;
        for (const LoggedTransaction& t : node().log())
            EXPECT_TRUE(t.kind != TxKind::Lock32 && t.kind != TxKind::Lock64) << t;
    }
}

TEST_F(RJ6Fixture, TheRoleAndFastBitsReadBack) {
    start();
    bool master = true;
    ASSERT_EQ(transporter->IsWordClockMaster(&master), noErr);
    EXPECT_FALSE(master) << "the device powers up as a word-clock slave";
    ASSERT_EQ(transporter->SetWordClockMaster(true), noErr);
    ASSERT_EQ(transporter->IsWordClockMaster(&master), noErr);
    EXPECT_TRUE(master);
    EXPECT_EQ(read("WordClockMaster"), "On");
    bool fast = true;
    ASSERT_EQ(transporter->IsDetectionFast(&fast), noErr);
    EXPECT_FALSE(fast);
    ASSERT_EQ(transporter->SetDetectionFast(true), noErr);
    ASSERT_EQ(transporter->IsDetectionFast(&fast), noErr);
    EXPECT_TRUE(fast);
    EXPECT_EQ(transporter->IsWordClockMaster(nullptr), -50);
}

TEST_F(RJ6Fixture, AnInvalidInitTableIsFlaggedAsCorrupted) {
    start();
    EXPECT_FALSE(transporter->initTableCorrupted());
    transporter->ClearEnablerAddress();
    device().setInitTableValidity(0);
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    EXPECT_TRUE(transporter->initTableCorrupted());
    EXPECT_EQ(read("InitTableCorrupted"), "On");
}

TEST_F(RJ6Fixture, ADeviceWithoutAnLQ6ChipIsRefused) {
    HB7Device bare = HB7Device::rj6();
    bare.lq6Count = 0;
    start(bare, false);
    // -18 inside Initialize, reported as the plug-in failure.
    EXPECT_EQ(transporter->SetEnablerAddress(), 1003);
}

// The image holds the family's Tarn record (requests only, no switch byte), so it is as long as the family's;
// receive ids from 1 reach the LQ6's FIFOs from 0.
TEST_F(RJ6Fixture, TheInitTableKeepsTheFamilysTarnRecordAndMapsReceiveIdsFromOne) {
    const UInt64 lq6[] = {0xFFFFE1000000ull};
    CRJ6TrInitTable table(CHB7Transporter::kModelVTR05, 1, 0xFFFFE2300000ull, 0xFFFFE1300000ull, lq6,
                          0xFFFFE0010000ull, 2, 18, 1);
    CHB7TrInitTable family(CHB7Transporter::kModelVTR05, 1, 0xFFFFE2300000ull, 0xFFFFE1300000ull, lq6,
                           0xFFFFE0010000ull);
    EXPECT_EQ(table.GetDumpSize(), family.GetDumpSize());
    UInt32 chip = 9;
    UInt32 sub = 9;
    table.RxIsochIDToLQ6Index(1, &chip, &sub);
    EXPECT_EQ(chip, 0u);
    EXPECT_EQ(sub, 0u);
    table.RxIsochIDToLQ6Index(18, &chip, &sub);
    EXPECT_EQ(sub, 17u);
    EXPECT_EQ(table.SetWordClockMaster(false), noErr);
    EXPECT_EQ(table.SetDetectionFast(true), noErr);
}

// A claim that cannot give the output its sequences fails as a whole and leaves no model, so that the device is
// not listed without its outputs: the next claim builds the model anew and sets them.
TEST_F(RJ6Fixture, AClaimThatCannotSetTheOutputsSequencesFailsAndTheNextOneSetsThem) {
    platform::VirtualTimeScope virtualTime;  // the timeouts' waits
    for (auto fault : {fwsim::FaultRule::shortTransfer(0).onKind(fwsim::TxKind::WriteBlock),
                       fwsim::FaultRule::timeout().onKind(fwsim::TxKind::WriteBlock)}) {
        SCOPED_TRACE(fwsim::faultKindName(fault.kind));
        start(fwsim::HB7Device::rj6(), false);
        sim->net.faults().add(fault.onNode(node().guid()).at(fwsim::hb7dev::lq6Register(0, 54)).always());
        EXPECT_NE(transporter->SetEnablerAddress(), noErr);
        EXPECT_EQ(transporter->GetHB7(), nullptr);
        EXPECT_FALSE(transporter->IsUnderControl());

        sim->net.faults().clear();
        sim->net.resetBus();
        ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        UInt32 sequences = 0;
        ASSERT_EQ(transporter->GetNumSequences(false, 1, 0, &sequences, true), noErr);
        EXPECT_EQ(sequences, 8u);
        EXPECT_EQ(device().lq6Register(0, 54) & 0x3F, 8);
    }
}
