// The word-clock and fast-detection bits of the WV9's output-port byte, SYT synchronisation, and what the init
// table keeps of them, as the simulated board sees it.
#include "CHB7TrDump.h"
#include "HB7Status.h"
#include "WV9Fixture.h"
#include "HB7OutputPort.h"
#include "WV9Tables.h"

using namespace fwsim;
using namespace fwsim::traffic;

namespace {

// Byte 9 of the init table, the master record's port byte, as the board stores it.
UInt8 bootPortByte(HB7DeviceModel& device) { return device.bootBytes(hb7dev::kBootInitTable + 9, 1)[0]; }

}  // namespace

// Master sets bit 5 and clears bit 2, slave the reverse; the other bits stay as read. One read and one write of
// the byte, then the init table keeps the role.
TEST_F(WV9Fixture, TheClockRoleIsAReadModifyWriteOfThePortByte) {
    start();
    struct Case {
        bool master;
        UInt8 before;
        UInt8 after;
    };
    const Case cases[] = {{true, 0x44, 0x60}, {false, 0x60, 0x44}, {true, 0x0B, 0x2B}, {false, 0xFF, 0xDF}};
    for (const Case& c : cases) {
        setOutputPort(c.before);
        UInt32 changed = 7;
        ASSERT_EQ(transporter->SetWordClockMaster(c.master, &changed), noErr);
        EXPECT_EQ(changed, 1u);
        EXPECT_EQ(device().outputPort(), c.after);
        ASSERT_GE(node().log().size(), 2u);
        EXPECT_EQ(node().log()[0], readBlock(outputPort(), 1));
        EXPECT_EQ(node().log()[1], writeBlock(outputPort(), {c.after}));
        bool master = !c.master;
        ASSERT_EQ(transporter->IsWordClockMaster(&master), noErr);
        EXPECT_EQ(master, c.master);
        EXPECT_EQ(bootPortByte(device()) & (hb7::kPortMaster | hb7::kPortSlave),
                  c.master ? hb7::kPortMaster : hb7::kPortSlave);
    }
}

TEST_F(WV9Fixture, FastDetectionIsBitSixOfThePortByte) {
    start();
    setOutputPort(0x24);
    ASSERT_EQ(transporter->SetDetectionFast(true), noErr);
    EXPECT_EQ(device().outputPort(), 0x64);
    bool fast = false;
    ASSERT_EQ(transporter->IsDetectionFast(&fast), noErr);
    EXPECT_TRUE(fast);
    EXPECT_NE(bootPortByte(device()) & hb7::kPortFastDetect, 0);
    ASSERT_EQ(transporter->SetDetectionFast(false), noErr);
    EXPECT_EQ(device().outputPort(), 0x24);
    EXPECT_EQ(bootPortByte(device()) & hb7::kPortFastDetect, 0);
}

// A failing read leaves the port and the init table alone.
TEST_F(WV9Fixture, AFailingPortReadChangesNothing) {
    start();
    setOutputPort(0x24);
    const UInt8 stored = bootPortByte(device());
    device().answerTransient(outputPort(), FaultKind::Busy, 100);
    UInt32 changed = 7;
    EXPECT_NE(transporter->SetWordClockMaster(true, &changed), noErr);
    EXPECT_EQ(changed, 0u);
    EXPECT_EQ(device().outputPort(), 0x24);
    EXPECT_EQ(bootPortByte(device()), stored);
    EXPECT_EQ(transporter->IsWordClockMaster(nullptr), -50);
}

// The init table starts from the clock role the board shows when it is claimed.
TEST_F(WV9Fixture, TheInitTableTakesTheRoleTheBoardShowsAtTheClaim) {
    for (UInt8 port : {UInt8{0x04}, UInt8{0x20}}) {
        start(false);
        setOutputPort(port);
        ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        ASSERT_EQ(transporter->SetDetectionFast(false), noErr);  // writes the table out
        EXPECT_EQ(bootPortByte(device()) & (hb7::kPortMaster | hb7::kPortSlave), port) << int{port};
    }
}

TEST_F(WV9Fixture, SYTChannel31IsRefusedWithoutTraffic) {
    start();
    EXPECT_EQ(transporter->SetSYTSynchChannel(31, false), -4168);
    EXPECT_EQ(transporter->SetSYTSynchChannel(31, true), -4168);
    EXPECT_TRUE(node().log().empty());
}

// Leaving SYT synchronisation makes the board word-clock master before any LQ6 register is written.
TEST_F(WV9Fixture, LeavingSYTSynchronisationMakesTheBoardMasterFirst) {
    start();
    ASSERT_EQ(transporter->SetSYTSynchChannel(5, false), noErr);
    setOutputPort(0x04);
    ASSERT_EQ(transporter->SetSYTSynchChannel(hb7::kNoIsochChannel, false), noErr);
    EXPECT_EQ(device().outputPort(), 0x20);
    const UInt64 lq6First = hb7dev::lq6Register(0, 0), lq6End = hb7dev::lq6Register(0, hb7dev::kLQ6Bytes);
    int portWrite = -1, firstChipWrite = -1;
    for (std::size_t i = 0; i < node().log().size(); ++i) {
        const LoggedTransaction& t = node().log()[i];
        if (t.kind != TxKind::WriteBlock && t.kind != TxKind::WriteQuadlet) continue;
        if (t.offset == outputPort() && portWrite < 0) portWrite = static_cast<int>(i);
        if (t.offset >= lq6First && t.offset < lq6End && firstChipWrite < 0) firstChipWrite = static_cast<int>(i);
    }
    ASSERT_GE(portWrite, 0);
    ASSERT_GE(firstChipWrite, 0);
    EXPECT_LT(portWrite, firstChipWrite);
    UInt32 channel = 0;
    ASSERT_EQ(transporter->GetSYTSynchChannel(&channel, false), noErr);
    EXPECT_EQ(channel, hb7::kNoIsochChannel);
}

// Following a channel leaves the clock role alone.
TEST_F(WV9Fixture, FollowingAnSYTChannelKeepsTheClockRole) {
    start();
    setOutputPort(0x04);
    ASSERT_EQ(transporter->SetSYTSynchChannel(7, false), noErr);
    EXPECT_EQ(device().outputPort(), 0x04);
}

TEST_F(WV9Fixture, OnlyTheDefaultsCanBeRestored) {
    start();
    const UInt32 reboots = device().rebootCount();
    const UInt8 data[16] = {};
    EXPECT_EQ(transporter->RestoreWholeParameters(data, sizeof data), -4);
    EXPECT_EQ(device().rebootCount(), reboots);
    EXPECT_EQ(transporter->RestoreWholeParameters(nullptr, 0), noErr);
    EXPECT_EQ(device().rebootCount(), reboots + 1);
}

TEST_F(WV9Fixture, ModelConstants) {
    start(false);
    UInt32 type = 0;
    ASSERT_EQ(transporter->GetNodeType(&type), noErr);
    EXPECT_EQ(type, 3u);
    EXPECT_EQ(transporter->GetMaxTxAudio(), 16u);
    EXPECT_EQ(transporter->GetMaxRxAudio(), 8u);
    EXPECT_EQ(transporter->GetOverHeadDefault(), 135u);
}
