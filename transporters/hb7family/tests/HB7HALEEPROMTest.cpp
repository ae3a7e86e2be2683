// The HAL EEPROM area of a simulated device: what a claim makes of each stored format, the quadlets an update
// writes, and the owner generation, nickname and per-stream fields.
#include <string>
#include <vector>

#include "HB7Fixture.h"

using namespace fwsim;
using namespace fwsim::hb7dev;
using fwsim::traffic::writeQuadlet;

namespace {

class HB7HALEEPROMTest : public HB7Fixture {
protected:
    // Claims a device whose area holds `area`; the log is cleared afterwards.
    void claimWithArea(const std::vector<UInt8>& area) {
        start(HB7Device{}, false);
        device().setBootBytes(kBootHALArea, area);
        ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        node().clearLog();
    }
    std::vector<UInt8> storedArea() { return device().bootBytes(kBootHALArea, 64); }
};

struct Area {
    UInt16 version = 0, lowest = 0;
    std::string nickname;
    UInt8 flags = 0;
    UInt32 owner = 0;
    UInt16 overhead = 0;
    UInt8 blocks = 0;
    UInt8 unused = 0;  // bytes 37-39, 44-47 and 63
    // The block count a claim settles on for the device's two output streams when none usable was stored: the
    // largest its rate allows.
    UInt8 settled = 0;

    std::vector<UInt8> bytes() const {
        std::vector<UInt8> a(64, 0);
        a[0] = static_cast<UInt8>(version >> 8);
        a[1] = static_cast<UInt8>(version);
        a[2] = static_cast<UInt8>(lowest >> 8);
        a[3] = static_cast<UInt8>(lowest);
        for (std::size_t i = 0; i < nickname.size() && i < 32; ++i) a[4 + i] = static_cast<UInt8>(nickname[i]);
        a[36] = flags;
        for (std::size_t i : {37u, 38u, 39u, 44u, 45u, 46u, 47u, 63u}) a[i] = unused;
        for (int i = 0; i < 4; ++i) a[40 + static_cast<std::size_t>(i)] = static_cast<UInt8>(owner >> (24 - 8 * i));
        for (std::size_t n = 0; n < 5; ++n) {
            a[48 + 2 * n] = static_cast<UInt8>(overhead >> 8);
            a[49 + 2 * n] = static_cast<UInt8>(overhead);
            a[58 + n] = n < 2 && settled != 0 ? settled : blocks;
        }
        return a;
    }
};

}  // namespace

// After the claim the area is in format 4 readable from 1, and a claim that found no owner generation has taken 0.
// An area older than format 4 has its streams brought to the defaults with both directions stopped:
// that first change advances the owner generation to 1 and clears the receive flag.
TEST_F(HB7HALEEPROMTest, AClaimBringsEveryStoredFormatToFormatFour) {
    const struct {
        const char* name;
        Area stored;
        Area expected;
    } cases[] = {
        {"fresh", Area{},
         Area{.version = 4, .lowest = 1, .nickname = "HB7 Device", .owner = 1, .overhead = 352, .settled = 8}},
        {"format 1 loses its receive flag and its owner",
         Area{.version = 1, .lowest = 1, .nickname = "Desk", .flags = 0x81, .owner = 7, .overhead = 100, .blocks = 6,
              .unused = 0x5A},
         Area{.version = 4, .lowest = 1, .nickname = "Desk", .flags = 0x01, .owner = 1, .overhead = 352,
              .unused = 0x5A, .settled = 8}},
        {"format 2 keeps its receive flag until the defaults stop receiving",
         Area{.version = 2, .lowest = 1, .nickname = "Desk", .flags = 0x81, .owner = 7, .overhead = 100, .blocks = 6,
              .unused = 0x5A},
         Area{.version = 4, .lowest = 1, .nickname = "Desk", .flags = 0x01, .owner = 1, .overhead = 352,
              .unused = 0x5A, .settled = 8}},
        {"format 7 readable from 3 is relabelled",
         Area{.version = 7, .lowest = 3, .nickname = "Desk", .flags = 0x81, .owner = 9, .overhead = 200, .blocks = 6,
              .unused = 0x5A},
         Area{.version = 4, .lowest = 1, .nickname = "Desk", .flags = 0x81, .owner = 9, .overhead = 200, .blocks = 6,
              .unused = 0x5A}},
        {"format 7 readable from 5 is rebuilt",
         Area{.version = 7, .lowest = 5, .nickname = "Desk", .flags = 0x81, .owner = 9, .overhead = 200, .blocks = 6,
              .unused = 0x5A},
         Area{.version = 4, .lowest = 1, .nickname = "HB7 Device", .owner = 0, .overhead = 352, .settled = 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        claimWithArea(c.stored.bytes());
        EXPECT_EQ(storedArea(), c.expected.bytes());
    }
}

TEST_F(HB7HALEEPROMTest, AChangeOfOneFlagWritesOneQuadlet) {
    claimWithArea(Area{.version = 4, .lowest = 1, .nickname = "Desk", .owner = 3, .overhead = 352}.bytes());
    transporter->HALEEPROMSetRxEnableFlag(true);
    ASSERT_EQ(transporter->HALEEPROMUpdate(), noErr);
    EXPECT_EQ(log(), (TransactionLog{writeQuadlet(bootAddress(kBootHALArea + 36), 0x80000000)}));
    node().clearLog();
    ASSERT_EQ(transporter->HALEEPROMUpdate(), noErr);
    EXPECT_TRUE(log().empty());
}

TEST_F(HB7HALEEPROMTest, AnAreaOfFormatTwoCarriesNoOwnerGenerationWhateverItHolds) {
    claimWithArea(Area{}.bytes());
    device().setBootBytes(kBootHALArea, Area{.version = 2, .lowest = 1, .nickname = "", .owner = 5}.bytes());
    UInt32 generation = 0;
    transporter->HALEEPROMGetOwnerGeneration(&generation, false);
    EXPECT_EQ(generation, VelmorTarn::kNoGeneration);
    device().setBootBytes(kBootHALArea, Area{.version = 4, .lowest = 1, .nickname = "", .owner = 5}.bytes());
    transporter->HALEEPROMGetOwnerGeneration(&generation, false);
    EXPECT_EQ(generation, 5u);
}

// The family keeps 31 bytes of a name and the NUL after them (halshared's table of nickname registers), whichever
// of its transporters writes it: a longer name is cut after its last whole character that fits. Judged from the
// device's memory.
TEST_F(HB7HALEEPROMTest, TheNicknameHoldsThirtyOneBytesAndItsEnd) {
    claimWithArea(Area{}.bytes());
    const struct {
        const char* why;
        std::string name;
        std::string kept;
    } cases[] = {
        {"31 bytes fit", std::string(31, 'n'), std::string(31, 'n')},
        {"the 32nd byte is cut", std::string(32, 'n') + "cut off", std::string(31, 'n')},
        // "e" and U+0301: the accent would take the 32nd and 33rd bytes.
        {"a letter goes with its accent", std::string(30, 'n') + "e\xCC\x81", std::string(30, 'n')},
        {"a short name", "Desk", "Desk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_EQ(transporter->SetNameString(kNameNickName, c.name), noErr);
        // The name's bytes from offset 4, then its NUL within the 32-byte field.
        const auto area = storedArea();
        EXPECT_EQ(std::string(area.begin() + 4, area.begin() + 4 + static_cast<long>(c.kept.size())), c.kept);
        EXPECT_EQ(area[4 + c.kept.size()], 0);
        std::string name;
        ASSERT_EQ(transporter->GetNameString(kNameNickName, name), noErr);
        EXPECT_EQ(name, c.kept);
    }
}

TEST_F(HB7HALEEPROMTest, StreamFieldsBeyondTheFifthStreamAreNeitherStoredNorRead) {
    claimWithArea(Area{}.bytes());
    const auto before = storedArea();
    transporter->HALEEPROMSetOverhead(5, 100);
    transporter->HALEEPROMSetMaxBlocks(4, 7);
    ASSERT_EQ(transporter->HALEEPROMUpdate(), noErr);
    UInt32 blocks = 1, overhead = 1;
    transporter->HALEEPROMGetMaxBlocks(7, &blocks);
    transporter->HALEEPROMGetOverhead(4, &overhead);
    EXPECT_EQ(blocks, 0u);
    EXPECT_EQ(overhead, 352u);
    auto expected = before;
    expected[62] = 7;
    EXPECT_EQ(storedArea(), expected);
}

// The first parameter change of a claim advances the owner generation once; the next claim starts from the
// generation the device holds.
TEST_F(HB7HALEEPROMTest, TheOwnerGenerationAdvancesOncePerClaim) {
    claimWithArea(Area{.version = 4, .lowest = 1, .nickname = "", .owner = 41}.bytes());
    ASSERT_EQ(transporter->SetTransporterMode(1, true), noErr);
    ASSERT_EQ(transporter->SetTransporterMode(2, true), noErr);
    auto area = storedArea();
    EXPECT_EQ(area[43], 42);
    ASSERT_EQ(transporter->ClearEnablerAddress(), noErr);
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    ASSERT_EQ(transporter->SetTransporterMode(3, true), noErr);
    EXPECT_EQ(storedArea()[43], 43);
}
