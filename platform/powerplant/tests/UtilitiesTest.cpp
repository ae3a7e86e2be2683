// Strings, sorted lists, streams and the drawing attachments.
#include <QImage>

#include "LDrawingAttachments.h"
#include "LStream.h"
#include "LString.h"
#include "PPTestSupport.h"
#include "QDRegions.h"
#include "TArray.h"
#include "TarnQuickDrawQt.h"
#include "UDesktopServices.h"
#include "UScrap.h"
#include "detail/WindowWidget.h"

namespace {

using pptest::PPTest;

// Checks small framework services against results worked out by hand: positions in strings, list
// contents, stream bytes, pixels and key messages. The string, list and stream tests need only the
// objects they create, while the drawing and clipboard tests run on the PPTest fixture. A drawing
// test puts one pane in a window, hangs attachments on it, makes the window draw and reads pixels
// back from the image of its port.
TEST(LStringTest, CompareAndFindWithAndWithoutCase) {
    const LStr255 text("Studio Monitor");
    struct Case {
        const char* pattern;
        UInt8 start;
        bool ignoreCase;
        UInt8 expected;
    };
    // Positions count from 1 and the start is included: "o" from 6 finds the one at 6, from 7 the
    // one at 9. No match gives 0, and so do an empty pattern and a start of 0, though "r" does
    // stand at 14.
    const Case cases[] = {
        {"Monitor", 1, false, 8}, {"monitor", 1, false, 0}, {"monitor", 1, true, 8}, {"STU", 1, true, 1},
        {"o", 6, false, 6},       {"o", 7, false, 9},        {"", 1, false, 0},     {"Monitors", 1, false, 0},
        {"r", 0, false, 0},
    };
    for (const Case& c : cases) {
        const LStr255 pattern(c.pattern);
        EXPECT_EQ(text.Find(pattern, c.start, c.ignoreCase ? &LString::CompareIgnoringCase : &LString::CompareBytes),
                  c.expected)
            << c.pattern << " from " << int(c.start);
    }
    EXPECT_EQ(LStr255("abc").CompareTo(LStr255("abc")), 0);
    // A prefix sorts before the longer string, but on the next line the first differing byte
    // outweighs length.
    EXPECT_LT(LStr255("ab").CompareTo(LStr255("abc")), 0);
    EXPECT_GT(LStr255("b").CompareTo(LStr255("abc")), 0);
    EXPECT_EQ(LStr255("ABC").CompareTo(LStr255("abc"), &LString::CompareIgnoringCase), 0);
}

class ByValue : public LComparator {
public:
    SInt32 Compare(const void* a, const void* b, UInt32, UInt32) const override {
        return *static_cast<const int*>(a) - *static_cast<const int*>(b);
    }
};

TEST(TArrayTest, ComparatorKeepsTheListSortedAndIndicesCountFromOne) {
    // Declared before the list that holds its address, so it is destroyed after the list.
    ByValue byValue;
    TArray<int> list(&byValue);
    for (int v : {5, 1, 4, 1, 3}) {
        list.AddItem(v);
    }
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{1, 1, 3, 4, 5}));
    EXPECT_EQ(list[1], 1);
    EXPECT_EQ(list.FetchIndexOf(4), 4);
    int item = 0;
    // With five items the valid indices are 1 to 5; 0 and 6 lie just outside and are reported by
    // the return value.
    EXPECT_FALSE(list.FetchItemAt(0, item));
    EXPECT_FALSE(list.FetchItemAt(6, item));
    list.Remove(3);
    // The count comes first: ten items from index 4 of {1, 1, 4, 5} is cut down to the one there,
    // the 5.
    list.RemoveItemsAt(10, 4);
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{1, 1, 4}));
}

TEST(LStreamTest, NumbersAreBigEndianAndReadingPastTheEndThrows) {
    LDataStream stream;
    stream << SInt32{0x01020304} << SInt16{-2} << UInt8{7};
    stream.WritePString("Mac");
    EXPECT_EQ(stream.GetBuffer(), (std::vector<UInt8>{1, 2, 3, 4, 0xFF, 0xFE, 7, 3, 'M', 'a', 'c'}));
    // Writing left the marker at the end, so it must go back to the start before anything is read.
    stream.SetMarker(0, streamFrom_Start);
    SInt32 a = 0;
    SInt16 b = 0;
    UInt8 c = 0;
    stream >> a >> b >> c;
    EXPECT_EQ(a, 0x01020304);
    EXPECT_EQ(b, -2);
    EXPECT_EQ(stream.ReadPString(), "Mac");
    // The reads so far took 4 + 2 + 1 + 4 = 11 bytes, the whole buffer, so even one more number
    // has nothing to read.
    SInt32 more = 0;
    EXPECT_THROW(stream >> more, LException);
}

TEST_F(PPTest, ColorEraseAndPaintAttachmentsDrawBeforeTheHost) {
    LWindow* window = pptest::MakeWindow(60, 40);
    SPaneInfo info = PaneInfoAt(1, 10, 10, 20, 10);
    info.superView = window;
    auto* pane = new LPane(info);
    pane->AddAttachment(new LColorEraseAttachment(RGBColor{0xFFFF, 0, 0}));
    window->UpdatePort();
    const QImage& image = TarnQDPortImage(window->GetMacPort());
    EXPECT_EQ(image.pixel(15, 15) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(image.pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
    const RGBColor blue = {0, 0, 0xFFFF};
    // Attachments draw in the order they were added, so the blue paint lands on top of the red
    // erase.
    pane->AddAttachment(new LPaintAttachment(nullptr, &blue, nullptr));
    window->Refresh();
    window->UpdatePort();
    EXPECT_EQ(TarnQDPortImage(window->GetMacPort()).pixel(15, 15) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(UGAColorRamp::GetColor(0).red, 0xFFFF);
    EXPECT_EQ(UGAColorRamp::GetColor(13).red, 0);
    delete window;
}

TEST_F(PPTest, DrawingWithAnUpdateRegionDrawsOnlyInsideIt) {
    LWindow* window = pptest::MakeWindow(60, 40);
    SPaneInfo info = PaneInfoAt(1, 10, 10, 40, 20);
    info.superView = window;
    auto* pane = new LPane(info);
    // Draws the pane while it is still bare, so red found later can only come from the draw
    // limited to the region.
    window->UpdatePort();
    pane->AddAttachment(new LColorEraseAttachment(RGBColor{0xFFFF, 0, 0}));
    RgnHandle region = NewRgn();
    SetRectRgn(region, 20, 10, 30, 30);  // port coordinates: the middle of the pane
    window->Draw(region);
    const QImage& image = TarnQDPortImage(window->GetMacPort());
    EXPECT_EQ(image.pixel(25, 15) & 0xFFFFFF, 0xFF0000u);
    // x = 15 and x = 35 are inside the pane, which spans 10 to 50, but outside the region's 20 to
    // 30, so they stay white.
    EXPECT_EQ(image.pixel(15, 15) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.pixel(35, 15) & 0xFFFFFF, 0xFFFFFFu);
    // A region beside the pane draws nothing of it.
    SetRectRgn(region, 0, 0, 5, 5);
    const RGBColor blue = {0, 0, 0xFFFF};
    // Had the pane been drawn again, this would turn the pixel blue; the red left from the first
    // draw shows it was not.
    pane->AddAttachment(new LPaintAttachment(nullptr, &blue, nullptr));
    window->Draw(region);
    EXPECT_EQ(TarnQDPortImage(window->GetMacPort()).pixel(25, 15) & 0xFFFFFF, 0xFF0000u);
    DisposeRgn(region);
    delete window;
}

TEST_F(PPTest, ClipboardAndKeysCarryMacRomanBytes) {
    UScrap::SetText("caf\x8E");  // Mac Roman e-acute
    EXPECT_EQ(UScrap::GetText(), "caf\x8E");
    EXPECT_EQ(detail::MacKeyMessage(0, QString::fromUtf8("\xC3\xA9")), 0x8Eu);
    EXPECT_EQ(detail::MacKeyMessage(0, QString::fromUtf8("\xE2\x86\x92")), 0u);  // an arrow: no Mac Roman byte
    // The low byte is the character, 127, and the next byte the key code, 0x75, giving 0x757F. The
    // text is empty, so both come from the Qt key alone.
    EXPECT_EQ(detail::MacKeyMessage(Qt::Key_Delete, QString()), 127u | (0x75u << 8));
    // Control-A: Qt's text is the control character, the command key's event carries the letter.
    EXPECT_EQ(detail::MacKeyMessage(Qt::Key_A, QString(QChar(1))), static_cast<UInt32>('a'));
}

}  // namespace
