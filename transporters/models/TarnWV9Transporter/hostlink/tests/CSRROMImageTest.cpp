// The image read, the write-back of changed quadlets and the rewrite with the host's identity, as the accesses
// the board sees.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CSRROMImage.h"
#include "FakeROMImageIO.h"
#include "ROMImageBuilder.h"

using namespace wv9test;
using wv9::ERewrite;

namespace {

// Differs from the other statuses expected in these tests, so finding it in a result shows that
// the fake's own status was passed on unchanged.
constexpr OSStatus kTimeout = static_cast<OSStatus>(0xE00002D6);

// Lists the changed quadlets in rising offset order, so that comparing the list with the recorded
// writes checks their order as well as their content.
std::vector<SImageWrite> DifferingQuadlets(const std::array<UInt8, 512>& before, const std::array<UInt8, 512>& after) {
    std::vector<SImageWrite> writes;
    for (UInt32 at = 0; at < 512; at += 4)
        if (QuadletAt(before.data(), at) != QuadletAt(after.data(), at)) writes.push_back({at, QuadletAt(after.data(), at)});
    return writes;
}

}  // namespace

// Each request is the smaller of the board's read size and the bytes still missing: with 200 the
// pieces are 200, 200 and 512 - 400 = 112. Comparing the buffer as well shows that each piece
// lands at its own offset.
TEST(CSRROMImageRead, ReadsTheImageInPiecesOfTheBoardsReadSize) {
    const auto image = BuildImage({});
    struct Case {
        UInt32 maxRead;
        std::vector<SImageRead> reads;
    } cases[] = {
        {128, {{0, 128}, {128, 128}, {256, 128}, {384, 128}}},
        {2048, {{0, 512}}},                                 // never more than the image
        {200, {{0, 200}, {200, 200}, {400, 112}}},
        {0, {}},                                            // no block size: quadlet reads, filled below
    };
    // A size of 0 cannot serve as a step, since the offset would never advance. The expected
    // fallback is one quadlet at a time, 512 / 4 = 128 requests.
    for (UInt32 at = 0; at < 512; at += 4) cases[3].reads.push_back({at, 4});
    for (const Case& c : cases) {
        FakeROMImageIO io(image, c.maxRead);
        UInt8 buffer[512] = {};
        EXPECT_EQ(wv9::CSRROMImageRead(io, buffer, 512), noErr) << c.maxRead;
        EXPECT_EQ(io.reads, c.reads) << c.maxRead;
        EXPECT_EQ(std::memcmp(buffer, image.data(), 512), 0) << c.maxRead;
    }
}

// A good status is not enough for a read to count. Zero bytes moved would leave the offset where
// it was, and more than was asked for would mean bytes beyond the requested piece, so both become
// readErr, while a real failure keeps its own status.
TEST(CSRROMImageRead, AFailedEmptyOrOverlongReadEndsTheRead) {
    struct Case {
        const char* what;
        std::optional<OSStatus> status;
        std::optional<UInt32> moves;
        OSStatus expected;
    } cases[] = {
        {"failure", kTimeout, std::nullopt, kTimeout},
        {"nothing moved", std::nullopt, 0u, readErr},
        {"more than asked", std::nullopt, 132u, readErr},
    };
    for (const Case& c : cases) {
        FakeROMImageIO io(BuildImage({}));
        io.readStatus = c.status;
        io.readMoves = c.moves;
        UInt8 buffer[512] = {};
        EXPECT_EQ(wv9::CSRROMImageRead(io, buffer, 512), c.expected) << c.what;
        // A single recorded read shows that there is no retry and no further piece after the
        // error.
        EXPECT_EQ(io.reads.size(), 1u) << c.what;
    }
}

TEST(CSRROMImageRead, AShortReadIsFollowedFromWhereItStopped) {
    FakeROMImageIO io(BuildImage({}), 256);
    io.readAtMost = 200;
    UInt8 buffer[512] = {};
    EXPECT_EQ(wv9::CSRROMImageRead(io, buffer, 512), noErr);
    // The offset advances by what was moved, not by what was asked: 200 of 256 bytes arrive, so
    // the next request starts at 200, and the last one asks for 512 - 400 = 112.
    EXPECT_EQ(io.reads, (std::vector<SImageRead>{{0, 256}, {200, 256}, {400, 112}}));
    EXPECT_EQ(std::memcmp(buffer, io.board.data(), 512), 0);
}

TEST(CSRROMImageUpdate, WritesOnlyTheQuadletsThatDifferAndTakesThemIntoCurrent) {
    // Both arrays hold 8 bytes although the length passed is 6, because the second quadlet is
    // compared and written whole, bytes 6 and 7 included.
    UInt8 current[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const UInt8 changed[8] = {1, 2, 3, 9, 0xA5, 0x5A, 7, 8};
    FakeROMImageIO io(BuildImage({}));
    bool written = false;
    // Length 6 still covers the second quadlet whole.
    EXPECT_EQ(wv9::CSRROMImageUpdate(io, current, changed, 6, &written), noErr);
    EXPECT_TRUE(written);
    // Quadlets go out most significant byte first, so bytes 1, 2, 3, 9 become 0x01020309.
    EXPECT_EQ(io.writes, (std::vector<SImageWrite>{{0, 0x01020309}, {4, 0xA55A0708}}));
    // With the written quadlets taken into current, a second update with the same bytes would find
    // no difference.
    EXPECT_EQ(std::memcmp(current, changed, 8), 0);
}

TEST(CSRROMImageUpdate, RefusesWithoutControlOrBeyondTheImageAndStopsAtAFailingWrite) {
    auto current = BuildImage({});
    auto changed = current;
    // Three separate quadlets differ, at offsets 0, 100 and 200. When the second write fails, the
    // first has been made and the third must not be tried.
    changed[0] ^= 1;
    changed[100] ^= 1;
    changed[200] ^= 1;
    struct Case {
        const char* what;
        bool underControl;
        UInt32 length;
        // Index of the write that fails, counted from 0; the all-ones value is never reached, so
        // those cases have no failing write.
        std::size_t failAt;
        OSStatus expected;
        std::vector<SImageWrite> writes;
    } cases[] = {
        {"not under control", false, 512, ~std::size_t{0}, -17, {}},
        {"beyond the image", true, 513, ~std::size_t{0}, -108, {}},
        {"second write fails", true, 512, 1, kTimeout, {{0, QuadletAt(changed.data(), 0)}}},
    };
    for (const Case& c : cases) {
        auto now = current;
        FakeROMImageIO io(current);
        io.underControl = c.underControl;
        io.failWriteAt = c.failAt;
        io.writeStatus = kTimeout;
        // Starts as true, so the check below proves that the update itself clears it on each of
        // the refusals and failures.
        bool written = true;
        // Length 513 reaches into a quadlet at 512..515. The padding keeps that quadlet readable
        // in the source, but the current image has only 512 bytes, so the refusal has to come
        // before anything is compared there.
        std::array<UInt8, 516> changedPadded{};
        std::memcpy(changedPadded.data(), changed.data(), 512);
        EXPECT_EQ(wv9::CSRROMImageUpdate(io, now.data(), changedPadded.data(), c.length, &written), c.expected)
            << c.what;
        // Holds for the failed second write too, although quadlet 0 has already reached the board:
        // after an error, written does not tell whether the board was changed.
        EXPECT_FALSE(written) << c.what;
        EXPECT_EQ(io.writes, c.writes) << c.what;
        // What was written stands in current; the rest does not.
        EXPECT_EQ(now[0], c.writes.empty() ? current[0] : changed[0]) << c.what;
        EXPECT_EQ(now[100], current[100]) << c.what;
    }
}

TEST(RewriteCSRROMImage, AnImageThatAlreadyCarriesTheHostsIdentityWritesNothing) {
    const SImageShape shape{.moduleID = 0x010203, .name = "Stage Piano 88"};
    FakeROMImageIO io(BuildImage(shape));
    char name[32] = "Stage Piano 88";
    const wv9::SRewriteResult result = wv9::RewriteCSRROMImage(io, 0x010203, name);
    // The outcome says that the layout was recognised and the rewrite went through; whether the
    // board was touched is told by written alone. An unchanged identity therefore gives kUpdated
    // with written false.
    EXPECT_EQ(result.outcome, ERewrite::kUpdated);
    EXPECT_EQ(result.status, noErr);
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(io.writes.empty());
}

TEST(RewriteCSRROMImage, ANewModuleIDWritesTheModelEntryAndTheModuleDirectorysCRC) {
    const SImageShape before{.moduleID = 0x010203, .name = "Stage Piano 88"};
    SImageShape after = before;
    after.moduleID = 0xFFFFFF;
    FakeROMImageIO io(BuildImage(before));
    // Only the low 24 bits of the id fit in the entry, so 0x7FFFFFFF is stored as 0xFFFFFF. The
    // name stays the same, which keeps the leaf out of the expected writes.
    const wv9::SRewriteResult result = wv9::RewriteCSRROMImage(io, 0x7FFFFFFF, "Stage Piano 88");
    EXPECT_EQ(result.outcome, ERewrite::kUpdated);
    EXPECT_TRUE(result.written);
    const auto expected = BuildImage(after);
    // The header comes first although its CRC depends on the new id: the edit is finished before
    // the quadlets are written in offset order. The entry keeps its key byte 0x17 above the new
    // value.
    EXPECT_EQ(io.writes, (std::vector<SImageWrite>{{kModuleAt, QuadletAt(expected.data(), kModuleAt)},
                                                    {kModelIDAt, 0x17FFFFFF}}));
    EXPECT_EQ(io.board, expected);
}

TEST(RewriteCSRROMImage, ANameIsWrittenIntoTheLeafOnlyAsFarAsTheLeafReaches) {
    const std::string twenty = "Grand Workstation 20";
    ASSERT_EQ(twenty.size(), 20u);
    // The text starts at byte 12 of the leaf, so leaves of 28, 32 and 36 bytes have room for 16,
    // 20 and 24 characters. Twenty characters do not fit the first, so its old text stays uncut;
    // they fill the second exactly, and the third also has room for a zero byte.
    struct Case {
        UInt32 leafQuadlets;  // after the header: 6, 7, 8 quadlets make leaves of 28, 32, 36 bytes
        bool textWritten;
        bool zeroWritten;
    } cases[] = {{6, false, false}, {7, true, false}, {8, true, true}};
    for (const Case& c : cases) {
        // The old name is longer, so what follows the new one shows whether a zero byte was written.
        const SImageShape before{.name = "Old name that is 24 long", .leafQuadlets = c.leafQuadlets};
        FakeROMImageIO io(BuildImage(before));
        const auto original = io.board;
        const wv9::SRewriteResult result = wv9::RewriteCSRROMImage(io, before.moduleID, twenty.c_str());
        const UInt32 text = LeafAt(before) + 12;
        const UInt32 leafBytes = 4 + 4 * c.leafQuadlets;
        EXPECT_EQ(result.written, c.textWritten) << leafBytes;
        EXPECT_EQ(std::memcmp(io.board.data() + text, c.textWritten ? twenty.data() : "Old name", 8), 0) << leafBytes;
        // Byte 20 of the old name is the 'l' of "long", so a zero here can only come from the
        // rewrite.
        if (c.zeroWritten) {
            EXPECT_EQ(io.board[text + 20], 0) << leafBytes;
        }
        // Nothing beyond the leaf changes, and inside it only the header (CRC) and the text.
        const auto writes = DifferingQuadlets(original, io.board);
        // Equality with the differing quadlets shows that no unchanged quadlet was written again.
        EXPECT_EQ(io.writes, writes) << leafBytes;
        for (const SImageWrite& w : writes) {
            EXPECT_GE(w.offset, LeafAt(before)) << leafBytes;
            EXPECT_LT(w.offset, LeafAt(before) + leafBytes) << leafBytes;
        }
        if (c.textWritten) {
            // The CRC is worked out here by the reference routine, independently of the code under
            // test. The loop starts at 1 because the header, which holds the CRC, is not covered
            // by it.
            std::vector<UInt32> leaf;
            for (UInt32 i = 1; i <= c.leafQuadlets; ++i) leaf.push_back(QuadletAt(io.board.data(), LeafAt(before) + 4 * i));
            EXPECT_EQ(QuadletAt(io.board.data(), LeafAt(before)), (c.leafQuadlets << 16) | ReferenceCRC(leaf))
                << leafBytes;
        }
    }
}

TEST(RewriteCSRROMImage, AThirtyTwoCharacterNameIsTakenWithoutATerminator) {
    char name[32];
    std::memset(name, 'N', sizeof name);  // no zero byte anywhere
    const SImageShape before{.leafQuadlets = 10};  // 44 bytes: 12 + 32 fit exactly, no room for a zero byte
    FakeROMImageIO io(BuildImage(before));
    const wv9::SRewriteResult result = wv9::RewriteCSRROMImage(io, before.moduleID, name);
    // If a terminator were required, 12 + 33 = 45 bytes would exceed the leaf's 44 and the name
    // would be refused.
    EXPECT_TRUE(result.written);
    EXPECT_EQ(std::memcmp(io.board.data() + LeafAt(before) + 12, name, 32), 0);
    EXPECT_EQ(io.board[LeafAt(before) + 44], 0);  // the image goes on unchanged after the leaf
}

// Each case breaks one step of the walk from bus information block to root, module directory and
// name leaf. A first byte of 127 gives a block of 127 * 4 + 4 = 512 bytes, which still fits, but
// leaves no byte for the root. A root length of 0x80 needs 516 bytes, and a leaf length of 0x1FF
// needs 2048. The leaf pointer 0x80 leads 512 bytes on from its entry, which is past the end
// wherever the entry lies.
TEST(RewriteCSRROMImage, AnImageWithoutTheBoardsLayoutIsLeftAlone) {
    struct Case {
        const char* what;
        SImageShape shape;
        // Applied to the finished image; null where the shape alone already makes the layout
        // unusable.
        void (*spoil)(std::array<UInt8, 512>&);
    } cases[] = {
        {"module directory of 3 entries", {.moduleEntries = 3}, nullptr},
        {"root without a module entry", {.rootHasModuleEntry = false}, nullptr},
        {"bus information block longer than the image", {}, [](auto& image) { image[0] = 0xFF; image[1] = 0; }},
        {"root past the image", {}, [](auto& image) { image[0] = 127; }},
        {"root longer than the image", {}, [](auto& image) { PutQuadlet(image.data() + kRootAt, 0x00800000); }},
        {"module entry pointing past the image",
         {},
         [](auto& image) { PutQuadlet(image.data() + kModuleEntryAt, 0xC7FFFFFF); }},
        {"module directory running past the image",
         {},
         [](auto& image) { PutQuadlet(image.data() + kModuleAt, 0x00790000); }},
        {"name leaf pointing past the image",
         {},
         [](auto& image) { PutQuadlet(image.data() + kModuleAt + 16, 0x81000080); }},
        {"name leaf running past the image",
         {},
         [](auto& image) { PutQuadlet(image.data() + LeafAt({}), 0x01FF0000); }},
    };
    for (const Case& c : cases) {
        auto image = BuildImage(c.shape);
        if (c.spoil != nullptr) c.spoil(image);
        FakeROMImageIO io(image);
        const wv9::SRewriteResult result = wv9::RewriteCSRROMImage(io, 0xABCDEF, "Another host");
        EXPECT_EQ(result.outcome, ERewrite::kNotRecognised) << c.what;
        EXPECT_FALSE(result.written) << c.what;
        // Where only the name leaf is bad, the new module id must not reach the board either: the
        // rewrite does not leave half an identity behind.
        EXPECT_TRUE(io.writes.empty()) << c.what;
        EXPECT_EQ(io.board, image) << c.what;
    }
}

TEST(RewriteCSRROMImage, AFailedReadWritesNothingAndReportsTheReadsStatus) {
    FakeROMImageIO io(BuildImage({}));
    io.readStatus = kTimeout;
    const wv9::SRewriteResult result = wv9::RewriteCSRROMImage(io, 0xABCDEF, "Another host");
    EXPECT_EQ(result.outcome, ERewrite::kReadFailed);
    // The read's own status is handed on, so a caller can tell a bus failure from an image that
    // was not recognised, which the outcome keeps apart.
    EXPECT_EQ(result.status, kTimeout);
    EXPECT_TRUE(io.writes.empty());
}
