// Init-table images byte for byte: the defaults of a board without and with an LQ6 chip, and what single setters
// change in them. The addresses are those of the simulated device's map.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CHB7TrInitTable.h"
#include "ETarnException.h"
#include "HB7Status.h"

namespace {

// Builds init tables in memory, with no device and no fixture, and checks the bytes they render.
// MakeTable() constructs a table at fixed addresses and Render() turns it into an image. Two
// default images are compared with golden text; the setter tests compare an image with the one
// before the call or read single bytes at computed offsets. Those offsets are sums of block sizes
// in image order, so a block that changes its size moves everything behind it.
constexpr UInt64 kCore = 0xFFFF'E100'0000ull;
constexpr UInt64 kOutputPort = kCore + 0x1300000;
constexpr UInt64 kHB7 = kCore + 0x300000;
constexpr UInt64 kLQ6[4] = {kCore + 0x1000000, kCore + 0x1080000, kCore + 0x1100000, kCore + 0x1180000};
constexpr UInt64 kTarn = 0xFFFF'E001'0000ull;

// A VTR04 board (EModel 2) without LQ6 chips: master, HB7 initialise, HB7 setting (200), HB7 start, Tarn, end.
const char* const kGolden308 =
    "00FFFFE200013000000000FFFFE1000130000A000130004DFF013000010001300014000130002E000130000C10013000"
    "100000FFFFE100073000154020FC000208400830002029DD0006000080800A30003B420000E10086000000FF07300049"
    "10325476FF0F060130005E800530005080420802400530006080420902400530007080420A02400530008080420B0240"
    "0530009080420C0240053000A080420D0240053000B080420E0240053000C080420F0240033000568042080330006681"
    "4208033000768242080330008683420803300096844208033000A6854208033000B6864208033000C68742080430005A"
    "103254760230006E800000FFFFE10001300000FF01300014440130002EA00130004D0000FFFFE0010201000C00000201"
    "000E000002010010000002010012000000FFFFFF";

// A VTR05 board (EModel 3) with one LQ6 chip; the HB7 setting is the 101-byte form.
const char* const kGolden774 =
    "00FFFFE200013000000000FFFFE1000130000A000130004DFF013000010001300014000130002E000130000C10013000"
    "108000FFFFE2000100002400040000E0FFFFFFFF01000001000100003000010000500001000026100400002CFFFFFFFF"
    "010000272000FFFFE100063000154020FC0802100830002029DD0000010080800130003EE10130004EFF033000568042"
    "0003300066814200033000768242000330008683420003300096844200033000A6854200033000B6864200033000C687"
    "42000430005A1032547600FFFFE2000A0000314020FC2002204029DD0010000040010101010101010101010101010101"
    "010100005101050000604200000041400000700010001000100010001000100010001000100010001000100010001000"
    "1000100010001000100010001000100010001000100010001000100010001000100010040000B0FFFFFFFF020000B880"
    "FF200000C0000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F030000E4000100100000F0"
    "010101010101010101010101010101010500010080420002400500010880420102400500011080420202400500011880"
    "420302400500012080420402400500012880420502400500013080420602400500013880420702400500014080420802"
    "400500014880420902400500015080420A02400500015880420B02400500016080420C02400500016880420D02400500"
    "017080420E02400500017880420F02400500018080421002400500018880421102400500019080421202400500019880"
    "42130240050001A08042140240050001A88042150240050001B08042160240050001B88042170240050001C080421802"
    "40050001C88042190240050001D080421A0240050001D880421B0240050001E080421C0240050001E880421D02400500"
    "01F080421E0240050001F880421F024000FFFFE2000100003050010000508001000000FF040000E00000000000FFFFE1"
    "0001300000FF01300014540130002EB00130004D0000FFFFE0010201000C00000201000E000002010010000002010012"
    "000000FFFFFF";

std::vector<UInt8> FromHex(const std::string& hex) {
    std::vector<UInt8> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<UInt8>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::vector<UInt8> Render(const CHB7TrInitTable& table) {
    // The buffer is filled with 0x5C first, so a byte that GetDumpData() left unwritten shows up
    // as a wrong value instead of passing for a zero.
    std::vector<UInt8> image(table.GetDumpSize(), 0x5C);
    table.GetDumpData(image.data());
    return image;
}

CHB7TrInitTable MakeTable(CHB7Transporter::EModel model, UInt32 numLQ6) {
    // kLQ6 is handed over with all four addresses whatever the chip count, so numLQ6 alone tells
    // the table how many chips there are.
    return CHB7TrInitTable(model, numLQ6, kOutputPort, kHB7, kLQ6, kTarn);
}

// The positions where two images differ.
std::vector<std::size_t> Differences(const std::vector<UInt8>& a, const std::vector<UInt8>& b) {
    std::vector<std::size_t> at;
    // Just the common length is compared, so a difference in size goes unreported here. Positions
    // come out in ascending order, and the expected lists have to be written in that order.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) at.push_back(i);
    return at;
}

struct GoldenCase {
    CHB7Transporter::EModel model;
    UInt32 numLQ6;
    const char* hex;
    std::size_t size;
};

}  // namespace

TEST(HB7InitTableImage, DefaultImagesMatchTheGoldenBytes) {
    const GoldenCase cases[] = {
        {CHB7Transporter::kModelVTR04, 0, kGolden308, 308},
        {CHB7Transporter::kModelVTR05, 1, kGolden774, 774},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.size);
        const CHB7TrInitTable table = MakeTable(c.model, c.numLQ6);
        EXPECT_EQ(table.GetDumpSize(), c.size);
        EXPECT_EQ(Render(table), FromHex(c.hex));
    }
}

TEST(HB7InitTableImage, TwoOrMoreLQ6ChipsNeedMoreThanTheStoredTableHolds) {
    // Without LQ6 blocks a VTR05 image takes 10 (master) + 40 (HB7 initialise) + 101 (HB7 setting)
    // + 25 (HB7 start) + 29 (Tarn) + 4 (end) = 209 bytes. A chip adds 51 + 486 + 28 = 565 for its
    // initialise, setting and start blocks, so one chip gives 774 and two give 1339.
    EXPECT_EQ(MakeTable(CHB7Transporter::kModelVTR05, 2).GetDumpSize(), 209u + 565u * 2);
    EXPECT_EQ(MakeTable(CHB7Transporter::kModelVTR05, 4).GetDumpSize(), 209u + 565u * 4);
}

TEST(HB7InitTableImage, ABoardWithoutExternalClockMarksItselfInTheSettingBlock) {
    const auto drq3 = Render(MakeTable(CHB7Transporter::kModelDRQ3, 0));
    const auto vtr04 = Render(MakeTable(CHB7Transporter::kModelVTR04, 0));
    // Register 110, the last record of the HB7 setting block (image offset 50 + 200 - 2).
    EXPECT_EQ(Differences(drq3, vtr04), (std::vector<std::size_t>{248}));
    EXPECT_EQ(drq3[248], 0x00);
    EXPECT_EQ(vtr04[248], 0x80);
}

// Offsets in the 308-byte image: the HB7 setting block starts at 50; its MIDI FIFO m record's data at
// 50 + 134 + 7m, its register-32 record's data at 50 + 20.
TEST(HB7InitTableImage, SettersChangeExactlyTheirBytes) {
    struct Case {
        const char* what;
        OSStatus (*apply)(CHB7TrInitTable&);
        std::vector<std::size_t> changed;
        std::vector<UInt8> values;
    };
    // Channel 5 turns the default 0x42 into 0x45. The delay splits at 3072 ticks a cycle: 13124 =
    // 4 * 3072 + 836, and 836 is 0x344, so the bytes are 0x43 and 0x44. Without a channel, MIDI
    // FIFO 3 goes from 0x83 0x42 to 0x03 0x00: bit 7 falls and the low bits of the first byte
    // stay.
    const Case cases[] = {
        {"MIDI input channel 5 of stream 3", [](CHB7TrInitTable& t) { return t.SetIsochChannel(true, 3, 5); },
         {50 + 134 + 21 + 1}, {0x45}},
        {"transfer delay 13124 ticks is 4 cycles and 836 ticks",
         [](CHB7TrInitTable& t) { return t.SetOutputTransferDelay(0, 13124); }, {70, 71}, {0x43, 0x44}},
        {"HB7 MIDI stream 3 without channel keeps the subsequence bits",
         [](CHB7TrInitTable& t) { return t.SetIsochChannel(true, 3, hb7::kNoIsochChannel); },
         {50 + 134 + 21, 50 + 134 + 21 + 1}, {0x03, 0x00}},
        {"output channel 64 is refused", [](CHB7TrInitTable& t) {
             // A refusal is turned into noErr so that it passes the shared assertion below; the
             // empty lists then demand that the refused call left the image as it was.
             return t.SetIsochChannel(false, 0, 64) == paramErr ? OSStatus{noErr} : OSStatus{paramErr};
         }, {}, {}},
        {"a channel request without bandwidth asks for channel 9 only",
         [](CHB7TrInitTable& t) { return t.SetTARNChannelRequest(0, 9); }, {308 - 4 - 29 + 5 + 6 + 5}, {0x09}},
        {"stream 1 does not exist on this board",
         [](CHB7TrInitTable& t) { return t.SetTARNBandwidthRequest(1, 5) == paramErr ? OSStatus{noErr} : OSStatus{paramErr}; }, {}, {}},
    };
    const auto defaults = Render(MakeTable(CHB7Transporter::kModelVTR04, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHB7TrInitTable table = MakeTable(CHB7Transporter::kModelVTR04, 0);
        ASSERT_EQ(c.apply(table), noErr);
        const auto image = Render(table);
        EXPECT_EQ(Differences(image, defaults), c.changed);
        for (std::size_t i = 0; i < c.changed.size(); ++i) EXPECT_EQ(image[c.changed[i]], c.values[i]);
    }
}

TEST(HB7InitTableImage, StreamOnesBandwidthIsWrittenOnlyWhileItAsksForAChannel) {
    CHB7TrInitTable table = MakeTable(CHB7Transporter::kModelVTR05, 1);
    constexpr std::size_t kTarnData = 774 - 4 - 29 + 5 + 4;  // data of the first Tarn record
    // The request is accepted but held back: the image shows 0 until the channel is set, then the
    // value given earlier appears without being set again. Tarn records are 6 bytes long, so + 12
    // is the third record's data and + 19 the low byte of the fourth's.
    ASSERT_EQ(table.SetTARNBandwidthRequest(1, 0x0123), noErr);
    auto image = Render(table);
    EXPECT_EQ(std::vector<UInt8>(image.begin() + kTarnData + 12, image.begin() + kTarnData + 14),
              (std::vector<UInt8>{0x00, 0x00}));
    ASSERT_EQ(table.SetTARNChannelRequest(1, 7), noErr);
    image = Render(table);
    EXPECT_EQ(std::vector<UInt8>(image.begin() + kTarnData + 12, image.begin() + kTarnData + 14),
              (std::vector<UInt8>{0x01, 0x23}));
    EXPECT_EQ(image[kTarnData + 19], 0x07);
}

TEST(HB7InitTableImage, AnLQ6FifoWithoutChannelIsDisabledEvenWhileInputRuns) {
    CHB7TrInitTable table = MakeTable(CHB7Transporter::kModelVTR05, 1);
    const auto before = Render(table);
    // Input streams 0 to 7 belong to the HB7's MIDI FIFOs, so stream 8 is the first one of the
    // LQ6.
    ASSERT_EQ(table.SetIsochChannel(true, 8, hb7::kNoIsochChannel), noErr);  // LQ6 0, FIFO 0
    const auto after = Render(table);
    // LQ6 setting block: after master (10), HB7 init (40), LQ6 init (51), HB7 setting (101); FIFO 0's record is
    // the eleventh, its data at 202 + 486 - 32 * 9 + 4.
    const std::size_t fifo0 = 202 + 486 - 32 * 9 + 4;
    // FIFO 0's data starts at 404: the block ends at 688 and its last 32 records take 9 bytes
    // each. Two bytes go from 0x80 0x42 to zero, and the three data bytes after them stay as they
    // were.
    EXPECT_EQ(Differences(after, before), (std::vector<std::size_t>{fifo0, fifo0 + 1}));
    EXPECT_EQ(after[fifo0], 0x00);
    EXPECT_EQ(after[fifo0 + 1], 0x00);
}

TEST(HB7InitTableImage, ARateAboveFortyEightKilohertzSwitchesTheLQ6TransmitterToDoubleSpeed) {
    CHB7TrInitTable table = MakeTable(CHB7Transporter::kModelVTR05, 1);
    ASSERT_EQ(table.SetSFC(false, 1, 96000), noErr);
    ASSERT_EQ(table.SetBlockingMode(1, false), noErr);
    const auto image = Render(table);
    // The LQ6 start block begins at 688 with a 5-byte head; its first records have 4 bytes before
    // a single data byte, which puts registers 48 and 80 at 697 and 702. Both setters act on
    // register 48, whose default is 0x50; register 80 goes from 0x80 to 0xC0.
    const std::size_t lq6Start = 10 + 40 + 51 + 101 + 486;
    EXPECT_EQ(image[lq6Start + 5 + 4], 0x18);  // register 48: not blocking, high rate
    EXPECT_EQ(image[lq6Start + 5 + 5 + 4], 0xC0);  // register 80
}

TEST(HB7InitTableImage, SettersBeyondTheDeviceAnswerMinus50) {
    CHB7TrInitTable table = MakeTable(CHB7Transporter::kModelVTR05, 1);
    // One LQ6 gives inputs 0 to 39 and outputs 0 and 1, so 40 here and 2 on the next line are the
    // first numbers out of range.
    EXPECT_EQ(table.SetIsochChannel(true, 40, 1), paramErr);
    EXPECT_EQ(table.SetIsochChannel(false, 2, 1), paramErr);
    EXPECT_EQ(table.Start(true, 2), paramErr);
    EXPECT_EQ(table.SetPLLVCO(1, 3), paramErr);
    EXPECT_EQ(table.SetOutputSpeed(2, 200), paramErr);
    const UInt32 table32[32] = {};
    EXPECT_EQ(table.SetRxAudioOutFifoTable(1, table32), paramErr);
}

TEST(HB7InitTableImage, BlocksOffTheirRegisterWindowOrMoreThanFourChipsCannotBeBuilt) {
    // The constructor itself throws, so no table exists to render. kLQ6 holds four addresses,
    // which is why a count of 5 has to be refused before a fifth is read.
    EXPECT_THROW(CHB7TrInitTable(CHB7Transporter::kModelVTR05, 5, kOutputPort, kHB7, kLQ6, kTarn), ETarnCode);
    EXPECT_THROW(CHB7TrInitTable(CHB7Transporter::kModelVTR04, 0, kOutputPort, kHB7 + 0x10, kLQ6, kTarn), ETarnCode);
    EXPECT_THROW(CHB7TrInitTable(CHB7Transporter::kModelVTR04, 0, kOutputPort, kHB7, kLQ6, kTarn + 0x1000), ETarnCode);
    EXPECT_THROW(CHB7TrDumpTARN(kTarn, 6), ETarnCode);
}
