// The VTR08 init-table image: its bytes from the table's values, what a change writes into the device, and how
// much of the boot-parameter space is read.
#include <algorithm>
#include <sstream>
#include <vector>

#include "CVTR08InitTable.h"
#include "VTR08Fixture.h"

using namespace fwsim;

namespace {

constexpr UInt64 kLQ5 = 0xFFFF'E180'0000ull;
constexpr UInt64 kTarn = 0xFFFF'E002'0000ull;
constexpr UInt64 kRxDelay = 0xFFFF'ED10'1000ull;

std::vector<UInt8> imageOf(const CVTR08InitTable& table) {
    std::vector<UInt8> image(table.GetDumpSize());
    table.GetDumpData(image.data());
    return image;
}

TEST(VTR08InitTableImage, TheDefaultTableGivesTheGoldenImage) {
    const std::vector<UInt8> golden = {
        // LQ5 initialise: outputs and inputs off, SYT copy on.
        0x00, 0xFF, 0xFF, 0xE1, 0x00,
        0x01, 0x80, 0x00, 0x0A, 0x00, 0x01, 0x80, 0x00, 0x01, 0x00, 0x01, 0x80, 0x00, 0x14, 0x00,
        0x01, 0x80, 0x00, 0x2E, 0x00, 0x01, 0x80, 0x00, 0x0C, 0x10, 0x01, 0x80, 0x00, 0x10, 0x04,
        // LQ5 settings.
        0x00, 0xFF, 0xFF, 0xE1, 0x00,
        0x07, 0x80, 0x00, 0x15, 0x40, 0x10, 0xFC, 0x09, 0x02, 0x08, 0x40,
        0x0B, 0x80, 0x00, 0x20, 0x29, 0xDD, 0x00, 0x06, 0x01, 0x00, 0x80, 0x80, 0x81, 0x00, 0x00,
        0x0A, 0x80, 0x00, 0x3B, 0x42, 0x00, 0x00, 0xC1, 0x00, 0x86, 0x00, 0x00, 0x00, 0xFF,
        0x04, 0x80, 0x00, 0x49, 0x10, 0x32, 0x54, 0x76,
        0x02, 0x80, 0x00, 0x4E, 0x0F, 0x06,
        0x05, 0x80, 0x00, 0x50, 0x00, 0x00, 0x01, 0x02, 0x40, 0x05, 0x80, 0x00, 0x60, 0x00, 0x00, 0x02, 0x02, 0x40,
        0x05, 0x80, 0x00, 0x70, 0x00, 0x00, 0x03, 0x02, 0x40, 0x05, 0x80, 0x00, 0x80, 0x00, 0x00, 0x04, 0x02, 0x40,
        0x05, 0x80, 0x00, 0x90, 0x00, 0x00, 0x05, 0x02, 0x40, 0x05, 0x80, 0x00, 0xA0, 0x00, 0x00, 0x06, 0x02, 0x40,
        0x05, 0x80, 0x00, 0xB0, 0x00, 0x00, 0x07, 0x02, 0x40, 0x05, 0x80, 0x00, 0xC0, 0x00, 0x00, 0x08, 0x02, 0x40,
        0x06, 0x80, 0x00, 0xD0, 0x00, 0x00, 0x08, 0x00, 0x80, 0x00,
        // Receive delays, 16-bit: 371 for every input.
        0x00, 0xFF, 0xFF, 0xED, 0x01,
        0x10, 0x10, 0x10, 0x00, 0x01, 0x73, 0x01, 0x73, 0x01, 0x73, 0x01, 0x73, 0x01, 0x73, 0x01, 0x73, 0x01, 0x73,
        0x01, 0x73,
        // LQ5 start.
        0x00, 0xFF, 0xFF, 0xE1, 0x00,
        0x01, 0x80, 0x00, 0x00, 0xFF, 0x01, 0x80, 0x00, 0x14, 0x40, 0x01, 0x80, 0x00, 0x2E, 0x80,
        0x01, 0x80, 0x00, 0x01, 0x40,
        // Tarn space: the mode as a quadlet, then the requests; no channel requested, so no bandwidth either.
        0x00, 0xFF, 0xFF, 0xE0, 0x02, 0x04, 0x02, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00,
        0x00, 0xFF, 0xFF, 0xE0, 0x01, 0x02, 0x02, 0x00, 0x0C, 0x00, 0x00, 0x02, 0x02, 0x00, 0x10, 0x00, 0x00,
        // End.
        0x00, 0xFF, 0xFF, 0xFF};
    CVTR08InitTable table(kLQ5, kTarn, kRxDelay);
    EXPECT_EQ(table.GetDumpSize(), 260u);
    EXPECT_EQ(imageOf(table), golden);
}

TEST(VTR08InitTableImage, RequestsOfAnOutputWithAChannelAreCarried) {
    CVTR08InitTable table(kLQ5, kTarn, kRxDelay);
    table.SetTARNChannelRequest(0, 0x0105);
    table.SetTARNBandwidthRequest(0, 0x03C8);
    table.SetTARNTransporterMode(0x80000000);
    const std::vector<UInt8> image = imageOf(table);
    EXPECT_EQ(std::vector<UInt8>(image.end() - 34, image.end()),
              (std::vector<UInt8>{0x00, 0xFF, 0xFF, 0xE0, 0x02, 0x04, 0x02, 0x00, 0x08, 0x80, 0x00, 0x00, 0x00,
                                  0x00, 0xFF, 0xFF, 0xE0, 0x01, 0x02, 0x02, 0x00, 0x0C, 0x03, 0xC8,
                                  0x02, 0x02, 0x00, 0x10, 0x00, 0x05, 0x00, 0xFF, 0xFF, 0xFF}));
}

TEST(VTR08InitTableImage, SettersRefuseStreamsChannelsAndIndexesTheDeviceLacks) {
    CVTR08InitTable table(kLQ5, kTarn, kRxDelay);
    const std::vector<UInt8> before = imageOf(table);
    EXPECT_EQ(table.SetIsochChannel(false, 0, 64), paramErr);
    EXPECT_EQ(table.SetIsochChannel(true, 9, 3), paramErr);
    EXPECT_EQ(table.SetSFC(false, 1, 44100), paramErr);
    EXPECT_EQ(table.SetTARNBandwidthRequest(1, 10), paramErr);
    EXPECT_EQ(table.SetLQ5ReceiveDelayOffset(8, 0), paramErr);
    EXPECT_EQ(imageOf(table), before);
}

TEST(VTR08InitTableImage, ABlockBaseWithLowBitsIsRefused) {
    EXPECT_THROW(CVTR08InitTable(kLQ5 + 0x100, kTarn, kRxDelay), ETarnCode);
    EXPECT_THROW(CVTR08InitTable(kLQ5, kTarn + 4, kRxDelay), ETarnCode);
}

class VTR08InitTableInDevice : public VTR08Fixture {};

TEST_F(VTR08InitTableInDevice, ASpeedChangeWritesOneQuadletBetweenTheInvalidAndValidMarks) {
    start();
    ASSERT_EQ(transporter->InitTableUpdate(), noErr);  // the whole image, as the first change would write it
    node().clearLog();

    ASSERT_EQ(transporter->SetOutputSpeed(0, 100), noErr);

    const UInt64 image = vtr08::bootAddress(vtr08::kInitTable);
    // Bytes 44-47 of the image: the output channel (4), the speed code, 0xFC and the data-block size.
    EXPECT_EQ(writes(), (TransactionLog{lq5Write(0x16, 0x00), traffic::writeBlock(image, {0xFF}),
                                        traffic::writeQuadlet(image + 44, 0x4400FC09),
                                        traffic::writeBlock(image, {0x00})}));
}

TEST_F(VTR08InitTableInDevice, AChangeInTheFirstQuadletKeepsTheInvalidMarkUntilTheImageIsValidated) {
    start();
    device().setBootBytes(vtr08::kInitTable, {0x00, 0x00, 0x00, 0x00});
    ASSERT_EQ(transporter->InitTableUpdate(), noErr);
    const UInt64 image = vtr08::bootAddress(vtr08::kInitTable);
    const TransactionLog w = writes();
    ASSERT_GE(w.size(), 3u);
    EXPECT_EQ(w[0], traffic::writeBlock(image, {0xFF}));
    EXPECT_EQ(w[1], traffic::writeQuadlet(image, 0xFFFFFFE1));
    EXPECT_EQ(w.back(), traffic::writeBlock(image, {0x00}));
    EXPECT_EQ(device().bootBytes(vtr08::kInitTable, 4), (std::vector<UInt8>{0x00, 0xFF, 0xFF, 0xE1}));
    EXPECT_FALSE(transporter->IsInitTableCorrupted());
}

// The image lies at +0x300 of the boot-parameter space: a smaller space has none, and nothing outside the space
// is read.
class VTR08BootSpaces : public VTR08Fixture, public testing::WithParamInterface<UInt32> {
protected:
    ~VTR08BootSpaces() noexcept override = default;
};

TEST_P(VTR08BootSpaces, AnImageIsReadOnlyWhereTheSpaceHasRoomForIt) {
    start(VTR08Device{.bootSize = GetParam()}, false);
    EXPECT_EQ(transporter->InitTableRead(), noErr);
    UInt32 read = 0;
    for (const LoggedTransaction& t : log()) {
        EXPECT_LT(t.offset, vtr08::bootAddress(GetParam())) << t;
        EXPECT_LE(t.length, 512u) << t;
        EXPECT_EQ(t.offset, vtr08::bootAddress(vtr08::kInitTable) + read) << t;  // in order, without gaps
        read += t.length;
    }
    // Up to the end of the space, and at most the largest image.
    const UInt32 room = GetParam() > vtr08::kInitTable ? GetParam() - vtr08::kInitTable : 0;
    EXPECT_EQ(read, std::min(room, 1280u));
}

INSTANTIATE_TEST_SUITE_P(Sizes, VTR08BootSpaces, testing::Values(0x300u, 0x200u, 0x304u, 0x800u),
                         [](const testing::TestParamInfo<UInt32>& size) {
                             std::ostringstream name;
                             name << "Space0x" << std::hex << size.param;
                             return name.str();
                         });

}  // namespace
