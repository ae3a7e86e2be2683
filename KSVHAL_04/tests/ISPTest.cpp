// Stream ports (ISPs) as the device sees them: each writer's register and init entry record, the plug
// attribute kept, Start and Stop with the device's RUNNING answer, the status from ERROR, and the record
// byte for byte.
#include <vector>

#include "CISPSpace.h"
#include "KsvTransporterFixture.h"
#include "MacErrors.h"
#include "TarnStatus.h"

using namespace fwsim;
using namespace fwsim::traffic;

namespace {

// Drives stream ports against a simulated device and checks the bus transactions that their
// setters, Start and Stop cause. The fixture decodes the ports from the device's core block, so
// registers a test wants the ports to know must be set after start() and before readPorts(). A
// setter writes its register first, then the port's 8-byte init entry record, and puts the
// register back when the port has no record address. The last two tests need no device: they check
// the packing of the record and the parsing of the port area by themselves.
constexpr UInt32 kAttribute = 0xE5A70000;  // the simulated device's plug attribute, bits 31-16

// Gives an 8-byte record in bus order, high quadlet first and each quadlet most significant byte
// first: (0x0C000002, 0x00100000) becomes 0C 00 00 02 00 10 00 00.
std::vector<UInt8> bytesOf(UInt32 high, UInt32 low) {
    std::vector<UInt8> bytes;
    for (UInt32 q : {high, low})
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<UInt8>(q >> shift));
    return bytes;
}

// The ports under test belong to this fixture's own m_space; the transporter is handed to each
// call to carry the transactions. A test that calls start() again has to call readPorts() again
// too, or the ports keep the values decoded from the earlier device.
class ISP : public KsvTransporterFixture {
protected:
    // The device's ports as the ISP space decodes them from its core block; port `withRecord` keeps its init
    // entry record at ksv_at::kRecord.
    void readPorts(UInt32 withRecord = 0) {
        const std::vector<UInt8> core = coreBlock();
        // The base must name the same place as the first byte parsed below, because a port's
        // register address is this base plus 48 times its index.
        m_space.SetBaseAddress(ksv::coreRegister(ksv::kIspArea));
        ASSERT_EQ(m_space.ParseDataBlock(core.data() + ksv::kIspArea, ksv::kIspCount,
                                         static_cast<UInt32>(core.size()) - ksv::kIspArea),
                  noErr);
        // One port gets a record address. The others keep none, so their setters end in paramErr.
        port(withRecord).SetInitEntryAbsoluteAddress(ksv_at::kRecord);
        // Each test's log then begins with its own first call on a port.
        dev().clearLog();
    }
    // Valid after readPorts() and for an index below kIspCount; past the end GetISPAt gives null,
    // which would be dereferenced here.
    CISP& port(UInt32 index) { return *m_space.GetISPAt(index); }
    // A port with a channel and bandwidth, as a device the host set up earlier holds it.
    void giveChannel(UInt32 index, UInt32 channel, UInt32 bandwidth) {
        // Bit 15 marks the channel as valid and the number sits below it. The channel is not
        // masked here, so pass 0-63.
        dev().setQuadlet(ksv::kSpaces[ksv::kCoreSpace].offset + ksv::ispRegister(index, ksv::kIspIsochChannel),
                         kAttribute | 0x8000 | channel);
        dev().setQuadlet(ksv::kSpaces[ksv::kCoreSpace].offset + ksv::ispRegister(index, ksv::kIspBandwidth), bandwidth);
    }

    CISPSpace m_space{nullptr};
};

}  // namespace

TEST_F(ISP, WritersKeepThePlugAttributeAndRewriteTheRecord) {
    start();
    readPorts();
    // Six bits of the channel are kept: 70 is 64 + 6, so channel 6 is written. In the record it
    // stands at bit 25 (6 << 25 is 0x0C000000), and its valid bit is bit 20 of the low quadlet.
    EXPECT_EQ(port(0).SetIsochChannel(70, &t()), noErr);
    // Channel 6 valid, speed code 2 (the device's 400 Mbit/s), the rest zero.
    EXPECT_EQ(dev().log(), (TransactionLog{writeQuadlet(ksv_at::isp(0, ksv::kIspIsochChannel), kAttribute | 0x8006),
                                           writeBlock(ksv_at::kRecord, bytesOf(0x0C000002, 0x00100000))}));
    UInt32 channel = 0;
    port(0).GetIsochChannel(&channel);
    EXPECT_EQ(channel, 6u);

    dev().clearLog();
    // All ones means no channel. The valid bit and the number are both cleared, so the old 6 must
    // vanish from the record as well, while the speed code 2 stays.
    EXPECT_EQ(port(0).SetIsochChannel(0xFFFFFFFF, &t()), noErr);
    EXPECT_EQ(port(0).SetOutputSpeed(3, &t()), noErr);
    // Bandwidth is cut to 13 bits, so 0x2ABC loses bit 13 and becomes 0x0ABC; shifted by 12 it
    // gives 0x00ABC000 in the record, beside speed 3. Unlike the channel and speed registers, this
    // one is written without the plug attribute.
    EXPECT_EQ(port(0).SetOutputBandwidth(0x2ABC, &t()), noErr);
    EXPECT_EQ(dev().log(), (TransactionLog{writeQuadlet(ksv_at::isp(0, ksv::kIspIsochChannel), kAttribute),
                                           writeBlock(ksv_at::kRecord, bytesOf(0x00000002, 0)),
                                           writeQuadlet(ksv_at::isp(0, ksv::kIspSpeed), kAttribute | 3),
                                           writeBlock(ksv_at::kRecord, bytesOf(0x00000003, 0)),
                                           writeQuadlet(ksv_at::isp(0, ksv::kIspBandwidth), 0x0ABC),
                                           writeBlock(ksv_at::kRecord, bytesOf(0x00ABC003, 0))}));
    port(0).GetIsochChannel(&channel);
    EXPECT_EQ(channel, 0xFFFFFFFFu);
}

TEST_F(ISP, BeforeTheTableIsLaidOutEveryWriterPutsTheRegisterBackAndGivesMinus50) {
    start(shippedWithoutChannels());
    // The record address goes to port 5, so port 0 has none and its setters fail after the
    // register write.
    readPorts(5);
    EXPECT_EQ(port(0).SetIsochChannel(5, &t()), paramErr);
    EXPECT_EQ(port(0).SetOutputSpeed(1, &t()), paramErr);
    EXPECT_EQ(port(0).SetEventType(1, &t()), paramErr);
    // Each setter shows as a pair, the new value and then the old one. The event type is taken
    // only while the port is stopped, hence the RUNNING read before its pair.
    EXPECT_EQ(dev().log(), (TransactionLog{writeQuadlet(ksv_at::isp(0, ksv::kIspIsochChannel), kAttribute | 0x8005),
                                           writeQuadlet(ksv_at::isp(0, ksv::kIspIsochChannel), kAttribute),
                                           writeQuadlet(ksv_at::isp(0, ksv::kIspSpeed), kAttribute | 1),
                                           writeQuadlet(ksv_at::isp(0, ksv::kIspSpeed), kAttribute | 2),
                                           readQuadlet(ksv_at::isp(0, ksv::kIspRunning)),
                                           writeQuadlet(ksv_at::isp(0, ksv::kIspEventType), 1),
                                           writeQuadlet(ksv_at::isp(0, ksv::kIspEventType), 0)}));
    // The port's own copy must go back with the register, otherwise a later record would be packed
    // from a setting the device does not hold.
    UInt32 value = 9;
    port(0).GetIsochChannel(&value);
    EXPECT_EQ(value, 0xFFFFFFFFu);
    port(0).GetOutputSpeed(&value);
    EXPECT_EQ(value, 2u);
}

TEST_F(ISP, StartAndStopThatChangeNothingWriteNothing) {
    start();
    readPorts();
    // RUNNING alone does not settle it: START is read too, and as neither is set there is nothing
    // to clear and no record to rewrite.
    EXPECT_EQ(port(0).Stop(&t()), noErr);
    EXPECT_EQ(dev().log(), (TransactionLog{readQuadlet(ksv_at::isp(0, ksv::kIspRunning)),
                                           readQuadlet(ksv_at::isp(0, ksv::kIspStart))}));
    dev().clearLog();
    // No channel: a receiving port has nothing to start, a transmitting one cannot.
    EXPECT_EQ(port(2).Start(&t()), noErr);
    // Port 2 receives and port 0 transmits. Both answers come from the decoded channel, without a
    // bus read.
    EXPECT_EQ(port(0).Start(&t()), kTarnBadState);
    EXPECT_TRUE(dev().log().empty());
}

TEST_F(ISP, StartWritesStartAndReadsRunningAtOnce) {
    start();
    giveChannel(0, 3, 100);
    readPorts();
    const UInt64 running = ksv_at::isp(0, ksv::kIspRunning);
    const UInt64 startRegister = ksv_at::isp(0, ksv::kIspStart);
    ASSERT_EQ(port(0).Start(&t()), noErr);
    // START keeps its attribute half, and the RUNNING read right after it decides the result. The
    // record follows only once the port runs: bit 31 for started, 3 << 25 for the channel, 100 <<
    // 12 (0x64000) for the bandwidth and speed 2 add up to 0x86064002.
    EXPECT_EQ(dev().log(), (TransactionLog{readQuadlet(running), readQuadlet(running), readQuadlet(startRegister),
                                           writeQuadlet(startRegister, kAttribute | 1), readQuadlet(running),
                                           writeBlock(ksv_at::kRecord, bytesOf(0x86064002, 0x00100000))}));
    dev().clearLog();
    EXPECT_EQ(port(0).Start(&t()), noErr);  // already running
    EXPECT_EQ(dev().log(), (TransactionLog{readQuadlet(running)}));

    dev().clearLog();
    ASSERT_EQ(port(0).Stop(&t()), noErr);
    // Stopping clears bit 31 of the record and nothing else; channel, bandwidth and speed stay for
    // the next start.
    EXPECT_EQ(dev().log(), (TransactionLog{readQuadlet(running), readQuadlet(startRegister),
                                           writeQuadlet(startRegister, kAttribute), readQuadlet(running),
                                           writeBlock(ksv_at::kRecord, bytesOf(0x06064002, 0x00100000))}));

    // A port that does not start: -18 and START put back.
    dev().refuseStart(0);
    dev().clearLog();
    // RUNNING still reads 0 after START was written, so START is withdrawn. No record write
    // appears, and the record keeps the stopped state.
    EXPECT_EQ(port(0).Start(&t()), kTarnBadState);
    EXPECT_EQ(dev().log(), (TransactionLog{readQuadlet(running), readQuadlet(running), readQuadlet(startRegister),
                                           writeQuadlet(startRegister, kAttribute | 1), readQuadlet(running),
                                           writeQuadlet(startRegister, kAttribute)}));
}

TEST_F(ISP, SettingsTakenOnlyWhileStoppedStopAndRestartARunningPort) {
    start();
    giveChannel(0, 3, 100);
    readPorts();
    ASSERT_EQ(port(0).Start(&t()), noErr);
    dev().clearLog();
    // The event type is cut to two bits, so 7 is written as 3.
    EXPECT_EQ(port(0).SetEventType(7, &t()), noErr);
    const UInt64 running = ksv_at::isp(0, ksv::kIspRunning);
    const UInt64 startRegister = ksv_at::isp(0, ksv::kIspStart);
    const TransactionLog log = dev().log();
    // Guards the fixed positions used below, one counted from the front and one from the back of
    // the log.
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(log[0], readQuadlet(running));
    EXPECT_EQ(log[3], writeQuadlet(startRegister, kAttribute));  // stopped
    EXPECT_NE(std::find(log.begin(), log.end(), writeQuadlet(ksv_at::isp(0, ksv::kIspEventType), 3)), log.end());
    // A start ends with the START write, the RUNNING read and the record write, so the START write
    // is third from the end.
    EXPECT_EQ(log[log.size() - 3], writeQuadlet(startRegister, kAttribute | 1));  // started again
    UInt32 type = 0;
    port(0).GetEventType(&type);
    EXPECT_EQ(type, CISP::kNoEventType);
    EXPECT_EQ(dev().quadlet(ksv::kSpaces[ksv::kCoreSpace].offset + ksv::ispRegister(0, ksv::kIspRunning)), 1u);
}

TEST_F(ISP, StatusComesFromErrorAndForATransmitterFromStart) {
    struct Case {
        UInt32 port;
        bool started;
        UInt32 error;
        UInt32 status;
        UInt32 midiStatus;
    };
    // Ports 0 and 1 transmit, 2 and 3 receive. A stopped transmitter gives 1 whatever else holds;
    // a started one looks at error bit 0 alone, so 0xE still gives 0. For a receiver bit 0 gives 1
    // and a higher bit gives 2, except that the MIDI status passes over bit 1: error 2 is 2 in one
    // and 0 in the other.
    const Case cases[] = {
        {0, false, 0, 1, 1}, {0, true, 0, 0, 0}, {0, true, 1, 1, 1}, {0, true, 0xE, 0, 0},
        {2, false, 0, 0, 0}, {2, false, 1, 1, 1}, {2, false, 2, 2, 0}, {2, false, 4, 2, 2}, {3, false, 8, 2, 2},
    };
    for (const Case& c : cases) {
        start();
        // Needed before readPorts(), since a transmitting port without a channel refuses to start.
        giveChannel(c.port, 1, 10);
        readPorts();
        if (c.started) {
            ASSERT_EQ(port(c.port).Start(&t()), noErr);
        }
        dev().setIspError(c.port, c.error);
        UInt32 status = 9;
        EXPECT_EQ(port(c.port).GetSequenceInfo_Status(&status, &t()), noErr);
        EXPECT_EQ(status, c.status) << c.port << " error " << c.error;
        EXPECT_EQ(port(c.port).GetSequenceInfo_StatusForRxMIDI(&status, &t()), noErr);
        EXPECT_EQ(status, c.midiStatus) << c.port << " error " << c.error;
    }
}

// The high quadlet holds the first register at bit 31, the channel at 25, the bandwidth at 12, the
// fourth register at 10, the sync output id at 6 and the speed at 0. The low one holds the
// channel's valid bit at 20, sy at 16 and the SYT offset below. Channel 0x80BF keeps only its low
// six bits, 0x3F.
TEST(ISPRecord, PacksEachFieldInItsBits) {
    struct Case {
        const char* what;
        std::vector<UInt32> registers;  // the twelve quadlets
        std::vector<UInt8> record;
    };
    const Case cases[] = {
        {"every field full", {1, 0x80BF, 0x1FFF, 3, 0xF, 0xFFFF, 0xF, 0xF, 0, 0, 0, 0},
         {0xFF, 0xFF, 0xFF, 0xCF, 0x00, 0x1F, 0xFF, 0xFF}},
        {"bandwidth bit 12 in byte 0 bit 0", {0, 0, 0x1000, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {0x01, 0, 0, 0, 0, 0, 0, 0}},
        {"sync output id across bytes 2 and 3", {0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0x01, 0x80, 0, 0, 0, 0}},
        {"channel 6, speed 2, sy 1, SYT offset 0x1234", {0, 0x8006, 0, 0, 0, 0x1234, 2, 1, 0, 0, 0, 0},
         {0x0C, 0, 0, 0x02, 0x00, 0x11, 0x12, 0x34}},
        {"a channel without its valid bit", {0, 0x0006, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0x0C, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<UInt8> block;
        for (UInt32 q : c.registers)
            for (int shift = 24; shift >= 0; shift -= 8) block.push_back(static_cast<UInt8>(q >> shift));
        KSV_ISP_REGISTER_BLOCK_ENTRY entry;
        entry.Unpack(block.data());
        std::vector<UInt8> record(8);
        KSV_CONFIGURATION_SPACE_INIT_ENTRY_ISP_DATA_ARRAY::PACK_DATA(entry, record.data());
        EXPECT_EQ(record, c.record) << c.what;
    }
}

TEST(ISPSpace, PortsSitAt48BytesAndTheirDirectionRepeatsEverySix) {
    std::vector<UInt8> area(9 * 48, 0);
    // The channel is a port's second quadlet, bytes 4-7 with the lowest byte last; bit 15
    // therefore lies in byte 6.
    area[2 * 48 + 7] = 0x2A;  // ISP 2's channel register: channel 0x2A without the valid bit
    area[2 * 48 + 6] = 0x80;  // now valid
    CISPSpace space(nullptr);
    space.SetBaseAddress(0xFFFFE0001040ull);
    ASSERT_EQ(space.ParseDataBlock(area.data(), 9, static_cast<UInt32>(area.size())), noErr);
    EXPECT_EQ(space.GetISPAt(2)->GetBaseAddress(), 0xFFFFE0001040ull + 96);
    UInt32 channel = 0;
    EXPECT_EQ(space.GetIsochChannel(2, &channel), noErr);
    EXPECT_EQ(channel, 0x2Au);
    EXPECT_EQ(space.GetIsochChannel(9, &channel), paramErr);
    EXPECT_EQ(space.GetISPAt(9), nullptr);
    // Two transmitting ports, then four receiving ones, then again: 6 and 7 transmit like 0 and 1,
    // and 8 receives like 2.
    const bool input[] = {false, false, true, true, true, true, false, false, true};
    for (UInt32 i = 0; i < 9; ++i) EXPECT_EQ(space.GetISPAt(i)->IsInput(), input[i]) << i;
    UInt32 overhead = 0;
    space.GetISPAt(0)->GetOutputOverhead(&overhead);
    EXPECT_EQ(overhead, 135u);

    // A count the area cannot hold leaves the list empty; a second parse replaces the first.
    EXPECT_EQ(space.ParseDataBlock(area.data(), 10, static_cast<UInt32>(area.size())), paramErr);
    // Ten ports would need 480 bytes and the area has 432. The nine ports of the earlier parse are
    // gone as well, so pointers from GetISPAt must not be kept across a parse.
    EXPECT_EQ(space.GetNumISPs(), 0u);
    ASSERT_EQ(space.ParseDataBlock(area.data(), 2, static_cast<UInt32>(area.size())), noErr);
    EXPECT_EQ(space.GetNumISPs(), 2u);
    EXPECT_EQ(space.ParseDataBlock(area.data(), 0, 0), noErr);
    EXPECT_EQ(space.GetNumISPs(), 0u);
}
