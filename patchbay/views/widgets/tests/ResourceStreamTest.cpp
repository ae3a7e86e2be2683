// The resource stream: reads up to the end and says so, writes that grow the resource, a missing resource, a
// created one, a released stream; and a version record read from a stream.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CResourceStream.h"
#include "LException.h"
#include "Resources.h"
#include "TarnResources.h"

namespace {

constexpr ResType kType = FOUR_CHAR_CODE("Tdat");
constexpr SInt16 kID = 700;

class ResourceStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char bytes[] = "0123456789";
        // The length of 10 leaves out the terminating zero of the literal, whose array has 11
        // bytes.
        TarnRegisterResource(kType, kID, bytes, 10);
    }
    // Registered resources outlive a test, so they are dropped here; otherwise a resource grown or
    // created by one test would be found by the next.
    void TearDown() override { TarnForgetResources(); }
    static std::string Stored() {
        const std::vector<char>* bytes = TarnFindResource(kType, kID);
        return bytes != nullptr ? std::string(bytes->begin(), bytes->end()) : "<none>";
    }
};

TEST_F(ResourceStreamTest, AReadPastTheEndAnswersWhatThereIsAndReadErr) {
    CResourceStream stream(kType, kID, true);
    EXPECT_EQ(stream.GetLength(), 10);
    stream.SetMarker(6, streamFrom_Start);
    char buffer[8] = {};
    SInt32 count = 8;
    // From marker 6, eight bytes would reach 14, but the resource ends at 10. The four that exist
    // are still delivered, count is lowered to 4, and -19 is readErr.
    EXPECT_EQ(stream.GetBytes(buffer, count), -19);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(stream.GetMarker(), 10);
}

TEST_F(ResourceStreamTest, AWritePastTheEndGrowsTheResource) {
    CResourceStream stream(kType, kID, false);
    stream.SetMarker(8, streamFrom_Start);
    SInt32 count = 4;
    // Writing four bytes at marker 8 overwrites "89" with "ab" and adds "cd" past the end, so the
    // length becomes 12. The resource itself has changed while the stream is still open.
    EXPECT_EQ(stream.PutBytes("abcd", count), 0);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(stream.GetLength(), 12);
    EXPECT_EQ(Stored(), "01234567abcd");
}

TEST_F(ResourceStreamTest, AMissingResourceRaisesResNotFoundWithLoadingOnAgain) {
    try {
        CResourceStream stream(kType, kID + 1, true);
        FAIL() << "no exception";
    } catch (const LException& error) {
        EXPECT_EQ(error.GetErrorCode(), resNotFound);
    }
    // Loading is on: a look-up hands out the resource's bytes.
    Handle loaded = GetResource(kType, kID);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(std::memcmp(*loaded, "0123", 4), 0);
}

TEST_F(ResourceStreamTest, ACreatedResourceStartsEmptyAndTakesWhatIsWritten) {
    // A Pascal string: the first byte is the length, 4, and the characters follow without a
    // terminating zero.
    const Str255 name = {4, 'T', 'e', 's', 't'};
    CResourceStream stream(kType, kID + 2, name);
    EXPECT_EQ(stream.GetLength(), 0);
    stream.WriteBlock("xyz", 3);
    const std::vector<char>* bytes = TarnFindResource(kType, kID + 2);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "xyz");
}

TEST_F(ResourceStreamTest, AReleasedStreamReadsNothingAndCannotGrow) {
    CResourceStream stream(kType, kID, true);
    stream.ReleaseDataHandle();
    EXPECT_FALSE(stream.HasResource());
    char buffer[4] = {};
    SInt32 count = 4;
    EXPECT_EQ(stream.GetBytes(buffer, count), -19);
    EXPECT_EQ(count, 0);
    // SetLength reports the failure by throwing, while PutBytes below turns the same failure into
    // a result code and sets count to 0.
    EXPECT_THROW(stream.SetLength(4), LException);
    count = 2;
    EXPECT_EQ(stream.PutBytes("ab", count), resNotFound) << "growing fails without a resource";
    EXPECT_EQ(count, 0);
}

TEST(VersRec, ReadsNumbersRegionAndBothStrings) {
    LDataStream data;
    // The order and the width of these values are the record's stream format: four single bytes, a
    // two-byte region, then two Pascal strings. The byte 0x25 packs the minor revision 2 and the
    // bug revision 5.
    data << UInt8{1} << UInt8{0x25} << UInt8{0x80} << UInt8{3} << SInt16{14};
    data.WritePString("1.2.5");
    data.WritePString("1.2.5, the Tarn patchbay");
    // Writing leaves the marker at the end, so it has to go back to the start before the record
    // can be read.
    data.SetMarker(0, streamFrom_Start);
    VersRec record;
    ReadVersRec(data, record);
    EXPECT_EQ(record.numericVersion.majorRev, 1);
    EXPECT_EQ(record.numericVersion.minorAndBugRev, 0x25);
    EXPECT_EQ(record.numericVersion.stage, 0x80);
    EXPECT_EQ(record.numericVersion.nonRelRev, 3);
    EXPECT_EQ(record.countryCode, 14);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.shortVersion + 1), record.shortVersion[0]), "1.2.5");
    EXPECT_EQ(record.reallyLongVersion[0], 24);
}

}  // namespace
