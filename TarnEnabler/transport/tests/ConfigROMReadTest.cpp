// Reading configuration ROMs from simulated nodes: the reads the node sees (block sizes from max_rec, the back-off
// after failures) and the choice of the Tarn unit.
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

// The configuration ROM starts at offset 0x400 of the register space at the top of a node's 48-bit
// address range. Quadlet 6, the first root entry, is therefore at 0xFFFFF0000418.
constexpr UInt64 kROMBase = 0xFFFFF0000400ull;
UInt64 at(UInt32 quadlet) { return kROMBase + 4 * quadlet; }

std::vector<UInt32> withMaxRec(std::vector<UInt32> image, UInt32 maxRec) {
    image[kBusOptions] = (image[kBusOptions] & ~0xF000u) | (maxRec << 12);
    return image;
}

// Quadlet reads of the given ROM quadlets, in order.
TransactionLog quadlets(UInt32 first, UInt32 last) {
    // Both ends are included: quadlets(0, 5) is six reads, and quadlets(9, 9) is one.
    TransactionLog log;
    for (UInt32 k = first; k <= last; ++k) log.push_back(traffic::readQuadlet(at(k)));
    return log;
}

// Joins logs in the order of the bus traffic, so an expected scan can be written as one sum of
// quadlet runs and block reads.
TransactionLog operator+(TransactionLog a, const TransactionLog& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ConfigROMReadTest : public ::testing::Test {
protected:
    // A network with one test node whose ROM is `image`.
    void start(const std::vector<UInt32>& image) {
        startTestNode();
        // The image replaces the ROM the node came with, so it has to be set after the network is
        // built and before read() scans the node.
        node().setConfigRom(image);
    }
    // A network of the computer and one test node; a network started before is closed first.
    void startTestNode() {
        // Without this reset the new network would be built while the old one still existed, since
        // the assignment destroys the old object last. Tests that call start() in a loop depend on
        // it.
        m_sim.reset();
        m_sim = std::make_unique<SimulatedBus>(SimNetwork::withComputerAnd(TestNode{}));
    }
    Node& node() { return m_sim->net.node(1); }
    FaultPlan& faults() { return m_sim->net.faults(); }

    // Scans node 1 with room for four units; the node's log then holds exactly the scan's reads.
    OSStatus read(SConfigROM* rom, SConfigROMUnitInfo* units, UInt32 capacity = 4) {
        C1394Device device(m_sim->bus(), m_sim->node(1));
        // An ASSERT cannot be used here, because it returns without a value and this function
        // returns a status.
        EXPECT_EQ(device.open(), noErr);
        // Cleared after open() so that no traffic from opening the device is left in the log the
        // tests compare.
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

TEST_F(ConfigROMReadTest, MaxRec0ReadsOneQuadletAtATime) {
    start(withMaxRec(minimal(), 0));
    SConfigROM rom{};
    SConfigROMUnitInfo units[4];
    EXPECT_EQ(read(&rom, units), noErr);
    EXPECT_EQ(rom.bytesPerBlockRead, 4u);
    EXPECT_EQ(rom.unitCount, 1u);
    EXPECT_EQ(node().log(), quadlets(0, kMinimalQuadlets - 1));
}

TEST_F(ConfigROMReadTest, DirectoriesAreReadInBlocksAfterTheBusInfoBlock) {
    start(withMaxRec(minimal(), 6));
    EXPECT_EQ(read(), noErr);
    // Quadlets 0 to 4 and the root header go one at a time. The three root entries then fit one
    // block of 12 bytes, and the unit directory repeats the pattern: its header alone, then four
    // entries in 16 bytes.
    const TransactionLog expected = quadlets(0, 5) + TransactionLog{traffic::readBlock(at(6), 12)} +
                                    quadlets(9, 9) + TransactionLog{traffic::readBlock(at(10), 16)};
    EXPECT_EQ(node().log(), expected);
}

TEST_F(ConfigROMReadTest, FailingBlockReadsBackOffFrom32To8To2To1) {
    // A root directory of 32 entries and max_rec 6 (128 bytes, 32 quadlets per read).
    std::vector<UInt32> image = withMaxRec(minimal(), 6);
    // Everything after the root header is cut off and replaced by 32 entries, which fill one read
    // of 128 bytes exactly, so the back-off starts from the full size.
    image.resize(kRootVendor);
    image[kRootHeader] = 32u << 16;
    image.push_back(0x034C7E15);
    image.push_back(0x0C0083C0);
    for (UInt32 i = 2; i < 32; ++i) image.push_back(0x3F000000 | i);
    start(image);
    // Only block reads fail, and they fail every time. Once the size is down to one quadlet the
    // scan uses quadlet reads, which succeed, so it still ends with noErr.
    faults().add(FaultRule::busy().onNode(node().guid()).onKind(TxKind::ReadBlock).always());

    EXPECT_EQ(read(), noErr);
    const TransactionLog expected = quadlets(0, 5) +
                                    TransactionLog{traffic::readBlock(at(6), 128), traffic::readBlock(at(6), 32),
                                                   traffic::readBlock(at(6), 8)} +
                                    quadlets(6, 37);
    EXPECT_EQ(node().log(), expected);
    // Six quadlet reads come first, so log entries 6 to 8 are the three refused blocks.
    for (std::size_t i = 6; i < 9; ++i) EXPECT_EQ(node().log()[i].status, kFWBusyErr) << i;
}

TEST_F(ConfigROMReadTest, AFailureWithFewerQuadletsLeftHalvesTheSizeAndTheSmallerSizeIsKept) {
    // Three root entries read with 8 quadlets per read (max_rec 4): the failed 3-quadlet block is retried with
    // 2 quadlets, and the unit directory that follows is read 2 quadlets at a time.
    start(withMaxRec(minimal(), 4));
    faults().add(FaultRule::busy().onNode(node().guid()).onKind(TxKind::ReadBlock).repeat(1));
    EXPECT_EQ(read(), noErr);
    // After the failed 12 bytes, a read of 8 brings quadlets 6 and 7, and the single one left, 8,
    // is read alone. The four unit entries would fit one block of 16 bytes, but the reduced size
    // splits them into 8 and 8.
    const TransactionLog expected =
        quadlets(0, 5) + TransactionLog{traffic::readBlock(at(6), 12), traffic::readBlock(at(6), 8)} +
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
        // max_rec 0 starts the scan at one quadlet, so there is no smaller size to fall back on.
        // Each case also gets a new network, and with it a fault plan without the rule of the case
        // before.
        start(withMaxRec(minimal(), 0));
        faults().add(FaultRule::busy().onNode(node().guid()).at(at(c.quadlet)).always());
        SConfigROM rom{};
        SConfigROMUnitInfo units[4];
        EXPECT_EQ(read(&rom, units), c.status) << c.what;
        EXPECT_EQ(rom.unitCount, c.units) << c.what;
        // The refused quadlet is the last thing the node sees, so the scan gives up there and does
        // not go on to later quadlets.
        EXPECT_EQ(node().log().back(), traffic::readQuadlet(at(c.quadlet))) << c.what;
    }
}

TEST_F(ConfigROMReadTest, ABlockThatArrivesShortIsABadROM) {
    start(withMaxRec(minimal(), 6));
    // 8 of the 12 bytes arrive. Unlike a busy node, this does not lead to a retry with a smaller
    // block: the short read is the last one in the log.
    faults().add(FaultRule::shortTransfer(8).onNode(node().guid()).onKind(TxKind::ReadBlock));
    EXPECT_EQ(read(), kTarnBadConfigROM);
    EXPECT_EQ(node().log().back(), traffic::readBlock(at(6), 12));
}

TEST_F(ConfigROMReadTest, ABadBusInfoBlockOnTheBusIs206) {
    std::vector<UInt32> image = minimal();
    image[kBusName] = 0x31333935;  // "1395"
    start(image);
    EXPECT_EQ(read(), kTarnBadConfigROM);
    // The bus-info block is read to its end, quadlet 4, before the ROM is refused, and the root
    // directory is not touched.
    EXPECT_EQ(node().log(), quadlets(0, 4));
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
    // The node's own ROM has 0x00F0FF as the unit's Tarn model, while tarnDevice() in the shared
    // images uses 0xF00007.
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
    // The Tarn model numbers the units, so chosenModel tells which one was picked. Two pairs of
    // specifier and version are accepted, 0x4C7E15 with 0xFFFFFF and 0x00A02D with 0x000300;
    // between them the order in the ROM decides.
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
        // One slot is enough even for a ROM with two units, because only the chosen one is handed
        // back, also when it is the second in the ROM.
        rom.unitCount = 1;
        rom.units = &chosen;
        EXPECT_EQ(GetTARNConfigROM(&device, &rom), c.status) << c.what;
        EXPECT_EQ(rom.unitCount, c.status == noErr ? 1u : 0u) << c.what;
        if (c.status == noErr) {
            EXPECT_EQ(chosen.tarnModelId, c.chosenModel) << c.what;
        }

        // Without room for a unit the choice is only counted.
        SConfigROM counted{};
        // The zeroed record has no array and capacity 0. Status and count must match the call
        // above, so a caller can ask whether there is a Tarn unit without supplying storage.
        EXPECT_EQ(GetTARNConfigROM(&device, &counted), c.status) << c.what;
        EXPECT_EQ(counted.unitCount, c.status == noErr ? 1u : 0u) << c.what;
    }
}

TEST(ConfigROMRead, NullArgumentsAreParameterErrors) {
    SConfigROM rom{};
    EXPECT_EQ(UConfigROM::GetConfigROM(nullptr, &rom), paramErr);
    EXPECT_EQ(GetTARNConfigROM(nullptr, nullptr), paramErr);
}
