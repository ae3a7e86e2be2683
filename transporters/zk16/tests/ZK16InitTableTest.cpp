// The ZK16 init-table image byte for byte: the family's image of a one-LQ6 board (checked by the family's own
// golden test) with the card's output-port byte and its 39-byte Tarn record, and what the card's setters change.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CZK16TarnTrInitTable.h"
#include "ETarnException.h"
#include "HB7Status.h"

namespace {

constexpr UInt64 kCore = 0xFFFF'E100'0000ull;
constexpr UInt64 kOutputPort = kCore + 0x1300000;
constexpr UInt64 kHB7 = kCore + 0x300000;
constexpr UInt64 kLQ6[1] = {kCore + 0x1000000};
constexpr UInt64 kTarn = 0xFFFF'EC01'0000ull;
constexpr UInt64 kTarnElsewhere = 0x0123'4502'0000ull;
constexpr std::size_t kPortByte = 9;
constexpr std::size_t kTarnBytes = 39;
constexpr std::size_t kEndBytes = 4;

std::vector<UInt8> FromHex(const std::string& hex) {
    std::vector<UInt8> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<UInt8>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

template <class Table>
std::vector<UInt8> Render(const Table& table) {
    std::vector<UInt8> image(table.GetDumpSize(), 0x5C);
    table.GetDumpData(image.data());
    return image;
}

CZK16TarnTrInitTable MakeZK16(UInt64 tarn = kTarn) {
    return CZK16TarnTrInitTable(CHB7Transporter::kModelVTR05, 1, kOutputPort, kHB7, kLQ6, tarn, 2, 16, 1);
}

std::vector<UInt8> TarnRecord(const std::vector<UInt8>& image) {
    return {image.end() - static_cast<long>(kTarnBytes + kEndBytes), image.end() - static_cast<long>(kEndBytes)};
}

TEST(ZK16InitTable, FreshImageIsTheFamilysWithTheCardsPortByteAndTarnRecord) {
    const CHB7TrInitTable family(CHB7Transporter::kModelVTR05, 1, kOutputPort, kHB7, kLQ6, kTarn);
    const std::vector<UInt8> expectedFamily = Render(family);
    const std::vector<UInt8> image = Render(MakeZK16());
    ASSERT_EQ(image.size(), expectedFamily.size() + 10);

    // Master: bit 5 (word-clock master) set, bits 2 (slave) and 6 (fast detection) clear.
    EXPECT_EQ(image[kPortByte], 0x20);
    const std::size_t before = expectedFamily.size() - 29 - kEndBytes;
    for (std::size_t i = 0; i < before; ++i) {
        if (i != kPortByte) {
            ASSERT_EQ(image[i], expectedFamily[i]) << "at " << i;
        }
    }
    // Nobody asked for bandwidth; the mode byte is 0 until the transporter sets it.
    EXPECT_EQ(TarnRecord(image), FromHex("00FFFFEC01" "0201000C0000" "0201000E0000" "020100100000" "020100120000"
                                         "00FFFFEC00" "0101013300"));
    EXPECT_EQ(std::vector<UInt8>(image.end() - 4, image.end()), FromHex("00FFFFFF"));
}

TEST(ZK16InitTable, PortByteFollowsMasterAndDetection) {
    struct Case {
        bool master;
        bool fast;
        UInt8 port;
    };
    for (const Case& c : {Case{true, false, 0x20}, Case{false, false, 0x04}, Case{true, true, 0x60},
                          Case{false, true, 0x44}}) {
        CZK16TarnTrInitTable table = MakeZK16();
        EXPECT_EQ(table.SetWordClockMaster(c.master), noErr);
        EXPECT_EQ(table.SetDetectionFast(c.fast), noErr);
        EXPECT_EQ(Render(table)[kPortByte], c.port) << c.master << c.fast;
    }
}

// The mode-register block takes the Tarn address in its header too, so a card whose Tarn space lies elsewhere
// restores the mode byte where its register is.
TEST(ZK16InitTable, TarnRecordFollowsTheTarnAddressAndEndsInTheModeByte) {
    CZK16TarnTrInitTable table = MakeZK16(kTarnElsewhere);
    EXPECT_EQ(table.SetZK16ModeRegister(2), noErr);
    EXPECT_EQ(table.SetTARNBandwidthRequest(0, 0x1234), noErr);
    EXPECT_EQ(table.SetTARNChannelRequest(0, 5), noErr);
    EXPECT_EQ(TarnRecord(Render(table)), FromHex("0001234501" "0202000C1234" "0202000E0005" "020200100000"
                                                 "020200120000" "0001234500" "0102013302"));
}

TEST(ZK16InitTable, OneOutputStreamAsksNothingForTheSecond) {
    CZK16TarnTrInitTable table(CHB7Transporter::kModelVTR05, 1, kOutputPort, kHB7, kLQ6, kTarn, 1, 16, 1);
    EXPECT_EQ(table.SetTARNBandwidthRequest(1, 0x0500), hb7::kParamError);
    EXPECT_EQ(table.SetTARNChannelRequest(1, 3), hb7::kParamError);
    const std::vector<UInt8> record = TarnRecord(Render(table));
    EXPECT_EQ(std::vector<UInt8>(record.begin() + 17, record.begin() + 29), FromHex("020100100000020100120000"));
}

TEST(ZK16InitTable, HB7MIDISubsequencesStayEightAndStreamsFollowTheCardsLayout) {
    CZK16TarnTrInitTable table = MakeZK16();
    const std::vector<UInt8> fresh = Render(table);
    EXPECT_EQ(table.SetNumSubsequences(false, 0, 1, 0, 1), noErr);
    EXPECT_EQ(Render(table), fresh);
    // 17 inputs: 0 on the HB7, 1-16 the LQ6 chip's sub-streams 0-15; two outputs.
    UInt32 chip = 9, sub = 9;
    EXPECT_EQ(table.RxIsochIDToLQ6Index(16, &chip, &sub), 15u);
    EXPECT_EQ(chip, 0u);
    EXPECT_EQ(table.SetSFC(true, 16, 96000), noErr);
    EXPECT_EQ(table.SetSFC(true, 17, 96000), hb7::kParamError);
    EXPECT_EQ(table.SetSFC(false, 2, 96000), hb7::kParamError);
}

TEST(ZK16InitTable, RefusesALayoutBeyondItsChips) {
    EXPECT_THROW(CZK16TarnTrInitTable(CHB7Transporter::kModelVTR05, 1, kOutputPort, kHB7, kLQ6, kTarn, 3, 16, 1),
                 ETarnCode);
}

}  // namespace
