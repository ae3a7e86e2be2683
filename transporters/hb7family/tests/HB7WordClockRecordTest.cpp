// The init-table master record of the devices with a word-clock output: the family's 10-byte block whose
// output-port byte also carries the word-clock and fast-detection bits, and the setters a device's init table
// reaches it through.
#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

#include "CHB7TrDumpWordClock.h"
#include "HB7Status.h"

namespace {

constexpr UInt64 kOutputPort = 0xFFFF'F130'0000ull;

}  // namespace

// A fresh record is a word-clock master without fast detection: bit 5 set, bits 2 and 6 clear in byte 9. The
// setters a table uses turn it into a slave with fast detection.
TEST(HB7WordClockRecord, TheMasterBlocksPortByteCarriesTheRoleAndTheDetection) {
    CHB7TrDumpWordClockMaster master(kOutputPort);
    UInt8 image[10] = {};
    master.GetImage(image);
    const UInt8 fresh[10] = {0x00, 0xFF, 0xFF, 0xF1, 0x00, 0x01, 0x30, 0x00, 0x00, 0x20};
    EXPECT_TRUE(std::equal(std::begin(image), std::end(image), std::begin(fresh)));
    EXPECT_EQ(hb7::SetWordClockMaster(&master, false), noErr);
    EXPECT_EQ(hb7::SetDetectionFast(&master, true), noErr);
    master.GetImage(image);
    EXPECT_EQ(image[9], 0x44);
}

// The family's own master record has no place for the bits, and a table without a master record neither.
TEST(HB7WordClockRecord, SettersRefuseARecordWithoutTheBits) {
    CHB7TrDumpMaster plain(kOutputPort);
    EXPECT_EQ(hb7::SetWordClockMaster(&plain, false), hb7::kParamError);
    EXPECT_EQ(hb7::SetDetectionFast(&plain, true), hb7::kParamError);
    EXPECT_EQ(hb7::SetWordClockMaster(nullptr, true), hb7::kParamError);
}
