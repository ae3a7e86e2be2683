// Reading configuration ROMs from simulated nodes: the reads the node sees (block sizes from max_rec, the back-off
// after failures) and the choice of the Tarn unit.
#include <algorithm>
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "C1394Device.h"
#include "CTransporter.h"
#include "ConfigROMImages.h"
#include "MacErrors.h"
#include "SimulatedBus.h"
#include "TarnStatus.h"
#include "UConfigROM.h"

using namespace fwsim;
using namespace rom_images;

namespace {

constexpr UInt64 kROMBase = 0xFFFFF0000400ull;
UInt64 at(UInt32 quadlet) { return kROMBase + 4 * quadlet; }

std::vector<UInt32> withMaxRec(std::vector<UInt32> image, UInt32 maxRec) {
    image[kBusOptions] = (image[kBusOptions] & ~0xF000u) | (maxRec << 12);
    return image;
}

// Quadlet reads of the given ROM quadlets, in order.
TransactionLog quadlets(UInt32 first, UInt32 last) {
    TransactionLog log;
    for (UInt32 k = first; k <= last; ++k) log.push_back(traffic::readQuadlet(at(k)));
    return log;
}

// What the node sees of a read that it answers busy on every try: the busy rule's five tries.
TransactionLog busyTries(const LoggedTransaction& read) { return TransactionLog(5, read); }

TransactionLog operator+(TransactionLog a, const TransactionLog& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ConfigROMReadTest : public ::testing::Test {
protected:
    // A network with one test node whose ROM is `image`.
    void start(const std::vector<UInt32>& image) {
        startTestNode();
        node().setConfigRom(image);
    }
    // A network of the computer and one test node; a network started before is closed first.
    void startTestNode() {
        m_sim.reset();
        m_sim = std::make_unique<SimulatedBus>(SimNetwork::withComputerAnd(TestNode{}));
    }
    Node& node() { return m_sim->net.node(1); }
    FaultPlan& faults() { return m_sim->net.faults(); }

    // Scans node 1 with room for four units; the node's log then holds exactly the scan's reads.
    OSStatus read(SConfigROM* rom, SConfigROMUnitInfo* units, UInt32 capacity = 4) {
        C1394Device device(m_sim->bus(), m_sim->node(1));
        EXPECT_EQ(device.open(), noErr);
        node().clearLog();
        rom->unitCount = capacity;
        rom->units = units;
        return UConfigROM::GetConfigROM(&device, rom);
    }
    OSStatus read() {
        SConfigROM rom{};
        SConfigROMUnitInfo units[4];
        return read(&rom, units);
    }

    std::unique_ptr<SimulatedBus> m_sim;
};

}  // namespace

// The header and the bus information block are asked for in one 20-byte block before max_rec is known.
const LoggedTransaction kHeadBlock = traffic::readBlock(at(0), 20);

// The minimal ROM with a header whose crc_length covers all of it.
std::vector<UInt32> wholeCrcLength(std::vector<UInt32> image) {
    image[0] = (image[0] & 0xFF00FFFFu) | ((static_cast<UInt32>(image.size()) - 1) << 16);
    return image;
}

TEST_F(ConfigROMReadTest, MaxRec0ReadsOneQuadletAtATime) {
    start(withMaxRec(minimal(), 0));
    SConfigROM rom{};
    SConfigROMUnitInfo units[4];
    EXPECT_EQ(read(&rom, units), noErr);
    EXPECT_EQ(rom.bytesPerBlockRead, 4u);
    EXPECT_EQ(rom.unitCount, 1u);
    // The node refuses the head block; from there on it is read one quadlet at a time.
    EXPECT_EQ(node().log(), TransactionLog{kHeadBlock} + quadlets(0, kMinimalQuadlets - 1));
    EXPECT_NE(node().log()[0].status, kIOReturnSuccess);
}

TEST_F(ConfigROMReadTest, AROMThatItsCrcLengthCoversIsReadWholeInMaxRecBlocks) {
    struct Case {
        UInt32 maxRec;
        TransactionLog reads;
    };
    const Case cases[] = {
        {6, {kHeadBlock, traffic::readBlock(at(5), 4 * (kMinimalQuadlets - 5))}},
        // 16 bytes per read: too few for the head block, which is then read quadlet by quadlet.
        {3, TransactionLog{kHeadBlock} + quadlets(0, 4) +
                TransactionLog{traffic::readBlock(at(5), 16), traffic::readBlock(at(9), 16)} + quadlets(13, 13)},
    };
    for (const Case& c : cases) {
        start(wholeCrcLength(withMaxRec(minimal(), c.maxRec)));
        SConfigROM rom{};
        SConfigROMUnitInfo units[4];
        EXPECT_EQ(read(&rom, units), noErr) << c.maxRec;
        EXPECT_EQ(rom.unitCount, 1u) << c.maxRec;
        EXPECT_EQ(node().log(), c.reads) << c.maxRec;
    }
}

TEST_F(ConfigROMReadTest, TheROMIsReadOncePerBusGeneration) {
    start(wholeCrcLength(withMaxRec(minimal(), 6)));
    EXPECT_EQ(read(), noErr);
    EXPECT_EQ(node().log().size(), 2u);
    // Asked again in the same generation: answered from the image already read.
    EXPECT_EQ(read(), noErr);
    EXPECT_TRUE(node().log().empty());
    // After a bus reset it is read again.
    m_sim->reset();
    EXPECT_EQ(read(), noErr);
    EXPECT_EQ(node().log().size(), 2u);
}

TEST_F(ConfigROMReadTest, DirectoriesBeyondTheCrcLengthAreReadInBlocksAsTheScanReachesThem) {
    start(withMaxRec(minimal(), 6));
    EXPECT_EQ(read(), noErr);
    const TransactionLog expected = TransactionLog{kHeadBlock} + quadlets(5, 5) +
                                    TransactionLog{traffic::readBlock(at(6), 12)} + quadlets(9, 9) +
                                    TransactionLog{traffic::readBlock(at(10), 16)};
    EXPECT_EQ(node().log(), expected);
}

TEST_F(ConfigROMReadTest, FailingBlockReadsBackOffFrom32To8To2To1) {
    // A root directory of 32 entries and max_rec 6 (128 bytes, 32 quadlets per read).
    std::vector<UInt32> image = withMaxRec(minimal(), 6);
    image.resize(kRootVendor);
    image[kRootHeader] = 32u << 16;
    image.push_back(0x034C7E15);
    image.push_back(0x0C0083C0);
    for (UInt32 i = 2; i < 32; ++i) image.push_back(0x3F000000 | i);
    start(image);
    // Every block read answered busy: each size gets the busy rule's tries before the next smaller one.
    faults().add(FaultRule::busy().onNode(node().guid()).onKind(TxKind::ReadBlock).always());

    EXPECT_EQ(read(), noErr);
    const TransactionLog expected = busyTries(kHeadBlock) + quadlets(0, 5) + busyTries(traffic::readBlock(at(6), 128)) +
                                    busyTries(traffic::readBlock(at(6), 32)) +
                                    busyTries(traffic::readBlock(at(6), 8)) + quadlets(6, 37);
    EXPECT_EQ(node().log(), expected);
    for (std::size_t i = 0; i < node().log().size(); ++i) {
        EXPECT_EQ(node().log()[i].status, node().log()[i].kind == TxKind::ReadBlock ? OSStatus{kFWBusyErr} : OSStatus{noErr}) << i;
    }
}

TEST_F(ConfigROMReadTest, AFailureWithFewerQuadletsLeftHalvesTheSizeAndTheSmallerSizeIsKept) {
    // Three root entries read with 8 quadlets per read (max_rec 4): the failed 3-quadlet block is retried with
    // 2 quadlets, and the unit directory that follows is read 2 quadlets at a time.
    start(withMaxRec(minimal(), 4));
    faults().add(FaultRule::busy().onNode(node().guid()).onKind(TxKind::ReadBlock).at(at(6)).repeat(5));
    EXPECT_EQ(read(), noErr);
    const TransactionLog expected =
        TransactionLog{kHeadBlock} + quadlets(5, 5) + busyTries(traffic::readBlock(at(6), 12)) +
        TransactionLog{traffic::readBlock(at(6), 8)} +
        quadlets(8, 9) + TransactionLog{traffic::readBlock(at(10), 8), traffic::readBlock(at(12), 8)};
    EXPECT_EQ(node().log(), expected);
}

TEST_F(ConfigROMReadTest, AReadThatFailsAtOneQuadletEndsWithTheNodesStatus) {
    struct Case {
        const char* what;
        UInt32 quadlet;
        OSStatus status;
        UInt32 units;
    };
    for (const Case& c : {Case{"ROM header", 0, kFWBusyErr, 0}, Case{"bus name", 1, kFWBusyErr, 0},
                          Case{"root header", 5, kFWBusyErr, 0}, Case{"unit header", 9, kFWBusyErr, 0}}) {
        start(withMaxRec(minimal(), 0));
        faults().add(FaultRule::busy().onNode(node().guid()).at(at(c.quadlet)).always());
        SConfigROM rom{};
        SConfigROMUnitInfo units[4];
        EXPECT_EQ(read(&rom, units), c.status) << c.what;
        EXPECT_EQ(rom.unitCount, c.units) << c.what;
        EXPECT_EQ(node().log().back(), traffic::readQuadlet(at(c.quadlet))) << c.what;
    }
}

TEST_F(ConfigROMReadTest, BusyAnswersAreRetriedAtTheSameSizeByTheBusyRule) {
    struct Case {
        const char* what;
        UInt32 busyAnswers;  // 0: busy on every try
        OSStatus status;
    };
    for (const Case& c : {Case{"one busy answer", 1, noErr}, Case{"four busy answers", 4, noErr},
                          Case{"busy on every try", 0, kFWBusyErr}}) {
        // The bus information block quadlet by quadlet (max_rec 0): a busy quadlet is asked again, 3 ms apart,
        // and the read goes on from the answer.
        start(withMaxRec(minimal(), 0));
        FaultRule busy = FaultRule::busy().onNode(node().guid()).at(at(2));
        faults().add(c.busyAnswers == 0 ? busy.always() : busy.repeat(c.busyAnswers));
        const UInt32 tries = c.busyAnswers == 0 ? 5 : c.busyAnswers + 1;
        const TransactionLog upToTheBusyQuadlet =
            quadlets(0, 1) + TransactionLog(tries, traffic::readQuadlet(at(2)));
        // Read through to the unit directory's last quadlet; or, when the image could not be read, the scan's
        // own read from the start, which meets the same busy quadlet.
        const TransactionLog expected =
            TransactionLog{kHeadBlock} + upToTheBusyQuadlet + (c.status == noErr ? quadlets(3, 13) : upToTheBusyQuadlet);
        SConfigROM rom{};
        SConfigROMUnitInfo units[4];
        EXPECT_EQ(read(&rom, units), c.status) << c.what;
        EXPECT_EQ(node().log(), expected) << c.what;
        EXPECT_EQ(rom.unitCount, c.status == noErr ? 1u : 0u) << c.what;
    }
}

TEST_F(ConfigROMReadTest, ABlockThatArrivesShortIsABadROM) {
    start(withMaxRec(minimal(), 6));
    faults().add(FaultRule::shortTransfer(8).onNode(node().guid()).onKind(TxKind::ReadBlock).at(at(6)));
    EXPECT_EQ(read(), kTarnBadConfigROM);
    EXPECT_EQ(node().log().back(), traffic::readBlock(at(6), 12));
}

TEST_F(ConfigROMReadTest, ABadBusInfoBlockOnTheBusIs206) {
    std::vector<UInt32> image = minimal();
    image[kBusName] = 0x31333935;  // "1395"
    start(image);
    EXPECT_EQ(read(), kTarnBadConfigROM);
    EXPECT_EQ(node().log(), TransactionLog{kHeadBlock});
}

TEST_F(ConfigROMReadTest, TheTestNodesOwnROMNamesItsTransporter) {
    startTestNode();
    SConfigROM rom{};
    SConfigROMUnitInfo units[4];
    ASSERT_EQ(read(&rom, units), noErr);
    EXPECT_EQ(rom.bytesPerBlockRead, 512u);
    EXPECT_STREQ(rom.vendorName.text, "Velmor");
    EXPECT_STREQ(rom.modelName.text, "Tarn Test Node");
    ASSERT_EQ(rom.unitCount, 1u);
    EXPECT_EQ(units[0].specifierId, 0x4C7E15u);
    EXPECT_EQ(units[0].softwareVersion, 0xFFFFFFu);
    EXPECT_EQ(units[0].tarnVendorId, 0x4C7E15u);
    EXPECT_EQ(units[0].tarnModelId, 0x00F0FFu);
    for (const LoggedTransaction& t : node().log()) {
        EXPECT_LE(t.length, 512u);
        EXPECT_TRUE(t.kind == TxKind::ReadQuadlet || t.kind == TxKind::ReadBlock);
    }
}

TEST_F(ConfigROMReadTest, TheFirstUnitOfAnAcceptedKindIsTheTarnUnit) {
    struct Case {
        const char* what;
        std::vector<UnitDescription> units;
        OSStatus status;
        UInt32 chosenModel;
    };
    const Case cases[] = {
        {"the only unit", {unit(0x4C7E15, 0xFFFFFF, 1)}, noErr, 1},
        {"both kinds: the first", {unit(0x4C7E15, 0xFFFFFF, 1), unit(0x00A02D, 0x000300, 2)}, noErr, 1},
        {"the other kind first", {unit(0x00A02D, 0x000300, 1), unit(0x4C7E15, 0xFFFFFF, 2)}, noErr, 1},
        {"an unaccepted unit first", {unit(0x00A02D, 0x010001, 1), unit(0x00A02D, 0x000300, 2)}, noErr, 2},
        {"no accepted unit", {unit(0x00A02D, 0x010001, 1)}, kTarnNoSuchUnit, 0},
        {"no unit at all", {}, kTarnNoSuchUnit, 0},
    };
    for (const Case& c : cases) {
        RomDescription description = tarnDevice();
        description.units = c.units;
        start(buildConfigRom(description));
        C1394Device device(m_sim->bus(), m_sim->node(1));
        ASSERT_EQ(device.open(), noErr);

        SConfigROMUnitInfo chosen{};
        SConfigROM rom{};
        rom.unitCount = 1;
        rom.units = &chosen;
        EXPECT_EQ(GetTARNConfigROM(&device, &rom), c.status) << c.what;
        EXPECT_EQ(rom.unitCount, c.status == noErr ? 1u : 0u) << c.what;
        if (c.status == noErr) {
            EXPECT_EQ(chosen.tarnModelId, c.chosenModel) << c.what;
        }

        // Without room for a unit the choice is only counted.
        SConfigROM counted{};
        EXPECT_EQ(GetTARNConfigROM(&device, &counted), c.status) << c.what;
        EXPECT_EQ(counted.unitCount, c.status == noErr ? 1u : 0u) << c.what;
    }
}

TEST(ConfigROMRead, NullArgumentsAreParameterErrors) {
    SConfigROM rom{};
    EXPECT_EQ(UConfigROM::GetConfigROM(nullptr, &rom), paramErr);
    EXPECT_EQ(GetTARNConfigROM(nullptr, nullptr), paramErr);
}
