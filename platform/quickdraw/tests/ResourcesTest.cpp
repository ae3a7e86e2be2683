/*
 * Tests how pictures, colour icons, colour tables and cursors are found by id, and what callers
 * get when one is missing or malformed. The first fixture registers resources directly and forgets
 * them after each test. The second builds on it and installs a callback that serves raw bytes from
 * a table the test fills, so the decoding of those bytes is tested too. Drawing goes to a TestPort
 * and is checked pixel by pixel, and a failed lookup shows as a null handle, in several tests with
 * QDError as well.
 */
#include <initializer_list>
#include <map>
#include <utility>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>

#include "MacErrors.h"
#include "QDTestPort.h"
#include "TarnQuickDraw.h"
#include "TarnQuickDrawQt.h"

using namespace qdtest;

namespace {

// The top byte is zero because the tests compare port pixels as plain RGB, without alpha.
constexpr QRgb kWhite = 0xFFFFFFu;

// A 4 x 2 picture: left half red, right half half-transparent blue.
QImage TwoColourImage() {
    QImage image(4, 2, QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y) {
        // Alpha 0 in columns 2 and 3 means that drawing them must leave whatever lies beneath.
        for (int x = 0; x < 4; ++x) image.setPixel(x, y, x < 2 ? qRgba(255, 0, 0, 255) : qRgba(0, 0, 255, 0));
    }
    return image;
}

class Resources : public testing::Test {
protected:
    void SetUp() override { EnsureGuiApplication(); }
    // Registrations outlive the test body, so without this an id from one test could still be
    // found by the next.
    void TearDown() override { TarnQDForgetResources(); }
};

TEST_F(Resources, AMissingPictureGivesANullHandleAndResNotFound) {
    EXPECT_EQ(GetPicture(130), nullptr);
    EXPECT_EQ(QDError(), resNotFound);
    // The bad path is not reported here but shows up when the picture is asked for.
    TarnQDRegisterPicture(131, "/nonexistent/splash.png");
    EXPECT_EQ(GetPicture(131), nullptr) << "an unreadable image is a missing picture";
    EXPECT_EQ(QDError(), resNotFound);
    EXPECT_EQ(TarnQDRegisterPicture(132, nullptr), paramErr);
}

TEST_F(Resources, APictureDrawsScaledIntoItsDestinationWithItsTransparency) {
    TarnQDRegisterPictureImage(402, TwoColourImage());
    PicHandle picture = GetPicture(402);
    ASSERT_NE(picture, nullptr);
    // Top, left, bottom, right: the frame of an image 4 wide and 2 high.
    const Rect frame{0, 0, 2, 4};
    EXPECT_TRUE(EqualRect(&(*picture)->picFrame, &frame));
    TestPort port(20, 10);
    // The picture becomes 8 wide and 4 high from (2, 2). Its red half covers columns 2 to 5, so
    // (5, 5) is the last red pixel, and (7, 3) falls in the transparent half.
    const Rect destination{2, 2, 6, 10};  // twice the size
    DrawPicture(picture, &destination);
    EXPECT_EQ(port.pixel(2, 2), 0xFF0000u);
    EXPECT_EQ(port.pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(port.pixel(7, 3), kWhite) << "transparent pixels leave the port";
    EXPECT_EQ(port.pixel(1, 1), kWhite);
    KillPicture(picture);
}

TEST_F(Resources, AColourIconCentredInItsRectKeepsItsSize) {
    TarnQDRegisterColorIconImage(200, TwoColourImage());
    CIconHandle icon = GetCIcon(200);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ((*icon)->iconPMap.bounds.right, 4);
    TestPort port(20, 20);
    const Rect button{0, 0, 10, 10};
    EXPECT_EQ(PlotCIconHandle(&button, kAlignAbsoluteCenter, kTransformNone, icon), noErr);
    // A 4 x 2 icon centred in 10 x 10 starts at (3, 4).
    EXPECT_EQ(port.pixel(3, 4), 0xFF0000u);
    EXPECT_EQ(port.pixel(4, 5), 0xFF0000u);
    // One pixel left of the icon, then the first row below it (4 + 2 = 6): the icon was not
    // stretched to the button.
    EXPECT_EQ(port.pixel(2, 4), kWhite);
    EXPECT_EQ(port.pixel(3, 6), kWhite);
    EXPECT_EQ(PlotCIconHandle(&button, kAlignAbsoluteCenter, kTransformNone, nullptr), paramErr);
    DisposeCIcon(icon);
    EXPECT_EQ(GetCIcon(201), nullptr);
    EXPECT_EQ(QDError(), resNotFound);
}

TEST_F(Resources, AColourTableAnswersItsEntriesInOrder) {
    const RGBColor colours[] = {{0xFFFF, 0, 0}, {0, 0xFFFF, 0}, {0, 0, 0xFFFF}};
    ASSERT_EQ(TarnQDRegisterColorTable(128, colours, 3), noErr);
    CTabHandle table = GetCTable(128);
    ASSERT_NE(table, nullptr);
    // ctSize holds the index of the last entry, one less than the count, so three colours give 2.
    EXPECT_EQ((*table)->ctSize, 2);
    const ColorSpec* entries = (*table)->ctTable;
    EXPECT_EQ(entries[1].rgb.green, 0xFFFF);
    EXPECT_EQ(entries[2].value, 2);
    EXPECT_EQ(entries[2].rgb.blue, 0xFFFF);
    DisposeCTable(table);
    EXPECT_EQ(GetCTable(129), nullptr);
    EXPECT_EQ(TarnQDRegisterColorTable(130, colours, 0), paramErr);
}

TEST_F(Resources, SystemAndProgramCursorsAreRecordedAndShown) {
    CursHandle watch = GetCursor(watchCursor);
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(GetCursor(watchCursor), watch) << "the same resource handle each time";
    SetCursor(*watch);
    // A system cursor is recorded by its theme number and also shown through Qt's override cursor,
    // so both are checked.
    EXPECT_EQ(TarnQDCurrentThemeCursor(), static_cast<SInt32>(kThemeWatchCursor));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

    QImage arrows(16, 16, QImage::Format_ARGB32);
    arrows.fill(qRgba(0, 0, 0, 255));
    // The point is v, h: the hot spot is 8 down and 7 across.
    TarnQDRegisterCursorImage(1000, arrows, Point{8, 7});
    CursHandle own = GetCursor(1000);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ((*own)->hotSpot.h, 7);
    EXPECT_EQ((*own)->hotSpot.v, 8);
    // Each row is one 16-bit word with a bit per pixel, so a fully black row is 0xFFFF. The cast
    // is needed because the words are signed.
    EXPECT_EQ((*own)->data[3], static_cast<SInt16>(0xFFFF)) << "dark opaque pixels are black";
    SetCursor(*own);
    // A program's own cursor has no theme number, so -1 stands in and the resource id identifies
    // it instead.
    EXPECT_EQ(TarnQDCurrentThemeCursor(), -1);
    EXPECT_EQ(TarnQDCurrentCursorID(), 1000);

    InitCursor();
    EXPECT_EQ(TarnQDCurrentThemeCursor(), static_cast<SInt32>(kThemeArrowCursor));
    // Going back to the arrow removes Qt's override cursor altogether.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(GetCursor(1001), nullptr);
    EXPECT_EQ(QDError(), resNotFound);
}

TEST_F(Resources, ScreenFactsCanBeSetForTests) {
    const Rect screen{0, 0, 600, 800};
    // The one call feeds three readers: the screen bits, the menu bar height and the main device.
    TarnQDSetScreen(&screen, 22);
    BitMap bits;
    GetQDGlobalsScreenBits(&bits);
    EXPECT_TRUE(EqualRect(&bits.bounds, &screen));
    EXPECT_EQ(GetMBarHeight(), 22);
    EXPECT_TRUE(EqualRect(&(*GetMainDevice())->gdRect, &screen));
    EXPECT_EQ(GetPixDepth((*GetMainDevice())->gdPMap), 32);
}

}  // namespace

namespace {

// The Resource Manager's side, as a test plays it: bytes by type and id.
std::map<std::pair<OSType, SInt16>, QByteArray>& SourceTable() {
    // The callback is a plain function and gets no context argument, so it shares this static
    // table with the tests.
    static std::map<std::pair<OSType, SInt16>, QByteArray> table;
    return table;
}

const void* FromTable(OSType type, SInt16 id, UInt32* byteCount) {
    const auto it = SourceTable().find({type, id});
    if (it == SourceTable().end()) return nullptr;
    *byteCount = static_cast<UInt32>(it->second.size());
    // The pointer leads into the table's own byte array. It holds only until that entry is
    // replaced or the table is cleared, and byteCount is written only when the entry exists.
    return it->second.constData();
}

constexpr OSType kPICT = 0x50494354;  // 'PICT'
constexpr OSType kCURS = 0x43555253;  // 'CURS'
constexpr OSType kClut = 0x636C7574;  // 'clut'

QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // PNG is lossless and keeps alpha, so the decoded picture can match the image put in.
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray BigEndianWords(std::initializer_list<int> words) {
    QByteArray bytes;
    // Keeps the low 16 bits of each number, high byte first whatever the host's byte order: 0x8001
    // becomes 0x80, 0x01.
    for (int w : words) {
        bytes.append(static_cast<char>((w >> 8) & 0xFF));
        bytes.append(static_cast<char>(w & 0xFF));
    }
    return bytes;
}

class ResourcesFromTheResourceManager : public Resources {
protected:
    void SetUp() override {
        Resources::SetUp();
        TarnQDSetResourceSource(FromTable);
    }
    void TearDown() override {
        // The source is detached before its bytes are freed, so no lookup can reach a cleared
        // table; the base fixture then forgets the resources.
        TarnQDSetResourceSource(nullptr);
        SourceTable().clear();
        Resources::TearDown();
    }
};

TEST_F(ResourcesFromTheResourceManager, PicturesComeFromItsImageBytes) {
    SourceTable()[{kPICT, 678}] = Png(TwoColourImage());
    PicHandle picture = GetPicture(678);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ((*picture)->picFrame.right, 4);
    KillPicture(picture);
    // The entry exists but does not decode as an image, which must look the same to the caller as
    // no entry at all.
    SourceTable()[{kPICT, 679}] = QByteArray("not an image");
    EXPECT_EQ(GetPicture(679), nullptr);
    EXPECT_EQ(QDError(), resNotFound);
}

TEST_F(ResourcesFromTheResourceManager, ColourTablesAreReadFromTheMacLayout) {
    // Seed 0 (two words), flags 0, two entries: red and blue.
    SourceTable()[{kClut, 128}] = BigEndianWords({0, 0, 0, 1, 0, 0xFFFF, 0, 0, 1, 0, 0, 0xFFFF});
    CTabHandle table = GetCTable(128);
    ASSERT_NE(table, nullptr);
    // The fourth word of the record is this size field, and each entry after it takes four words:
    // value, red, green, blue.
    EXPECT_EQ((*table)->ctSize, 1);
    const ColorSpec* entries = (*table)->ctTable;
    EXPECT_EQ(entries[0].rgb.red, 0xFFFF);
    EXPECT_EQ(entries[1].rgb.blue, 0xFFFF);
    DisposeCTable(table);
    // Three entries announced, two present: not a colour table.
    SourceTable()[{kClut, 129}] = BigEndianWords({0, 0, 0, 2, 0, 0xFFFF, 0, 0, 1, 0, 0, 0xFFFF});
    // A size field of 2 calls for 8 header bytes and 3 x 8 for the entries, 32 in all, while the
    // record has 24.
    EXPECT_EQ(GetCTable(129), nullptr);
    // Two bytes are too few even for the 8-byte header.
    SourceTable()[{kClut, 130}] = QByteArray("\x01\x02", 2);
    EXPECT_EQ(GetCTable(130), nullptr);
}

TEST_F(ResourcesFromTheResourceManager, CursorRecordsKeepTheirBitsAndHotSpot) {
    // A cursor record is 16 words of image, 16 words of mask and the hot spot as v, h: 32 + 32 + 4
    // = 68 bytes.
    QByteArray record;
    for (int row = 0; row < 16; ++row) record.append(BigEndianWords({0x8001}));
    for (int row = 0; row < 16; ++row) record.append(BigEndianWords({0xFFFF}));
    record.append(BigEndianWords({3, 5}));
    SourceTable()[{kCURS, 2000}] = record;
    CursHandle cursor = GetCursor(2000);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ((*cursor)->data[7], static_cast<SInt16>(0x8001));
    EXPECT_EQ((*cursor)->mask[15], static_cast<SInt16>(0xFFFF));
    EXPECT_EQ((*cursor)->hotSpot.v, 3);
    EXPECT_EQ((*cursor)->hotSpot.h, 5);
    SetCursor(*cursor);
    EXPECT_EQ(TarnQDCurrentCursorID(), 2000);
    InitCursor();
    // 40 bytes end after the fourth mask row, so the mask is incomplete and the hot spot is
    // absent.
    SourceTable()[{kCURS, 2001}] = record.left(40);
    EXPECT_EQ(GetCursor(2001), nullptr);
}

}  // namespace
