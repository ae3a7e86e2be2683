// ISP and VTR type entries: their images decoded, sequence types from the subformat bitmap, and the mapping of
// (stream, sequence, subsequence) onto connection points, MIDI grouping the VTRs of a port by eight.
#include <vector>

#include "CISPTypeEntry.h"
#include "CVTRSpace.h"
#include "CVTRTypeEntry.h"
#include "MacErrors.h"
#include "TarnStatus.h"
#include <gtest/gtest.h>

namespace {

// Fields are laid out high byte first: plugs in bytes 0-1, start in 2-3, direction in 4, rate mask
// in 5, subformat bitmap in 6-7. (2, 1, 0x00, 0x06, 0x0002) becomes 00 02 00 01 00 06 00 02.
std::vector<UInt8> VtrImage(UInt16 plugs, UInt16 start, UInt8 direction, UInt8 rates, UInt16 subformats) {
    return {static_cast<UInt8>(plugs >> 8),  static_cast<UInt8>(plugs), static_cast<UInt8>(start >> 8),
            static_cast<UInt8>(start),       direction,                  rates,
            static_cast<UInt8>(subformats >> 8), static_cast<UInt8>(subformats)};
}

// A VTR space of `count` detached VTRs, every one on port `isp`.
void FillSpace(CVTRSpace& space, UInt32 count, UInt32 isp) {
    for (UInt32 i = 0; i < count; ++i) {
        KSV_VTR_REGISTER_BLOCK_ENTRY block;
        block.ispId = isp;
        // The text carries the index, so a name read back tells which VTR was picked. A failed
        // ASSERT leaves only this helper, not the calling test.
        ASSERT_EQ(space.AddVTR(&block, KSV_STRING32::FromText("V" + std::to_string(i)), 0xFFFFE0001000ull + 28 * i, i),
                  noErr);
    }
}

}  // namespace

TEST(ISPTypeEntry, TheDirectionByteGivesDirectionAndEventTypesAndTheRateMaskItsRates) {
    const std::vector<UInt8> image = {0, 0, 0, 4, 0, 1, 0, 0, 0x85, 0x06, 0, 0, 0, 0, 0, 0};
    CISPTypeEntry entry(image.data());
    EXPECT_FALSE(entry.IsInput());
    std::vector<UInt32> list;
    // The qualified call takes the base class's version, which needs no bound port: mask 0x06 has
    // bits 1 and 2 set, giving 44100 and 48000.
    entry.CPlugTypeEntry::GetSFCList(list);
    EXPECT_EQ(list, (std::vector<UInt32>{44100, 48000}));
    // Nothing bound yet: the stream's lists answer -50.
    EXPECT_EQ(entry.GetEventTypeList(0, list), paramErr);
    UInt32 id = 0;
    EXPECT_EQ(entry.GetSyncOutID(&id), kTarnBadState);
}

TEST(VTRTypeEntry, TheSubformatBitmapGivesSequenceTypesAndDataTypes) {
    // The image is a temporary that dies with this statement, so the constructor must decode all
    // it needs. In 0x0023, bits 0 and 1 belong to sequence type 0 and bit 5 to type 1.
    CVTRTypeEntry both(VtrImage(1, 0, 0x80, 0x06, 0x0023).data());
    EXPECT_EQ(both.GetSequenceType(), 0u);
    EXPECT_TRUE(both.IsSequenceTypeSupported(0));
    EXPECT_TRUE(both.IsSequenceTypeSupported(1));
    std::vector<UInt32> list;
    // With no plug map bound the status is an error, yet the list is still filled from the bitmap.
    EXPECT_EQ(both.GetSequenceDataTypeList(0, 0, 0, list), kTarnBadState);
    EXPECT_EQ(list, (std::vector<UInt32>{0x00, 0x40}));
    // The list still holds two values here, so the call must clear it even when it fails.
    EXPECT_EQ(both.GetSequenceDataTypeList(0, 1, 0, list), kTarnBadState);
    EXPECT_TRUE(list.empty());

    CVTRTypeEntry other(VtrImage(1, 0, 0x80, 0x06, 0x0080).data());
    EXPECT_EQ(other.GetSequenceType(), 0xFFFFFFFFu);
    UInt32 count = 9;
    EXPECT_EQ(other.GetMaxSequences(0, 0, &count), paramErr);
    EXPECT_EQ(count, 0u);
}

TEST(VTRTypeEntry, TenOutputMidiVtrsOnOnePortFormTwoSequences) {
    CVTRSpace space;
    FillSpace(space, 10, 2);
    CVTRTypeEntry midi(VtrImage(10, 0, 0x80, 0x06, 0x0020).data());
    ASSERT_EQ(midi.InitialisePlugMap(&space), noErr);
    UInt32 count = 0;
    // The arguments are port 2 and sequence type 1. A port without VTRs, such as 3 below, counts 0
    // and is no error.
    EXPECT_EQ(midi.GetNumSequences(2, 1, &count), noErr);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(midi.GetMaxSubsequences(2, 1, 0, &count), noErr);
    EXPECT_EQ(count, 8u);
    EXPECT_EQ(midi.GetNumSequences(3, 1, &count), noErr);
    EXPECT_EQ(count, 0u);
    // Sequence 1 begins with the ninth; its subsequence 1 is the tenth, subsequence 2 none.
    EXPECT_EQ(midi.GetPlug(2, 1, 1, 0), space.GetVTRAt(8));
    EXPECT_EQ(midi.GetPlug(2, 1, 1, 1), space.GetVTRAt(9));
    UInt32 number = 0;
    // Sequence 1, subsequence 2 means VTR 1 * 8 + 2 = 10, one past the last, 9.
    EXPECT_EQ(midi.GetSubsequenceNumber(2, 1, 1, 2, &number), kTarnBadState);
    EXPECT_EQ(midi.GetSequenceNumber(2, 1, 2, &number), kTarnBadState);
    char name[8] = {};
    EXPECT_EQ(midi.GetSequenceInfo_Name(2, 1, 1, 1, name, sizeof name), noErr);
    EXPECT_STREQ(name, "V9");

    // Exactly eight: two sequences are counted, and sequence 1 finds none.
    CVTRSpace eight;
    FillSpace(eight, 8, 2);
    CVTRTypeEntry midi8(VtrImage(8, 0, 0x80, 0x06, 0x0020).data());
    ASSERT_EQ(midi8.InitialisePlugMap(&eight), noErr);
    EXPECT_EQ(midi8.GetNumSequences(2, 1, &count), noErr);
    EXPECT_EQ(count, 2u);
    // 1 * 8 + 0 = 8 lies beyond VTRs 0 to 7.
    EXPECT_EQ(midi8.GetPlug(2, 1, 1, 0), nullptr);
}

TEST(VTRTypeEntry, InputEntriesSelectByPositionAndBindOnlyBlocksThatExist) {
    CVTRSpace space;
    FillSpace(space, 3, 0);
    CVTRTypeEntry input(VtrImage(2, 1, 0x00, 0x06, 0x0002).data());
    ASSERT_EQ(input.InitialisePlugMap(&space), noErr);
    // Sequence 2 is the index in the space, not counted from the entry's start of 1; stream 5 and
    // subsequence 9 have no effect.
    EXPECT_EQ(input.GetPlug(5, 0, 2, 9), space.GetVTRAt(2));
    // A detached input VTR has no subsequence.
    UInt32 number = 0;
    // The status is noErr even so, and only the value 0xFFFFFFFF says there is none.
    EXPECT_EQ(input.GetSubsequenceNumber(0, 0, 1, 0, &number), noErr);
    EXPECT_EQ(number, 0xFFFFFFFFu);
    bool in = false;
    // Binding gave VTRs 1 and 2 their direction; VTR 0 lies outside the entry and has none to
    // report.
    EXPECT_EQ(space.GetVTRAt(1)->GetVTRDirection(in), noErr);
    EXPECT_TRUE(in);
    EXPECT_EQ(space.GetVTRAt(0)->GetVTRDirection(in), kTarnBadState);

    // Two plugs from 2 need VTRs 2 and 3, but the space ends at 2.
    CVTRTypeEntry beyond(VtrImage(2, 2, 0x00, 0x06, 0x0002).data());
    EXPECT_EQ(beyond.InitialisePlugMap(&space), kTarnBadState);
}
