// The progress model and window, the wait cursor and the single-byte edit field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>

#include "CProgressBarWind.h"
#include "CProgressCtrl.h"
#include "CFString.h"
#include "CSingleByteTextEdit.h"
#include "CWaitCursor.h"
#include "LWindow.h"
#include "detail/WindowWidget.h"
#include "LProgressBar.h"
#include "PPTestSupport.h"
#include "PPobLayout.h"
#include "QDCursors.h"
#include "TarnCarbonTesting.h"
#include "TarnQuickDraw.h"
#include "UReanimator.h"
#include "URegistrar.h"
#include "UScrap.h"

namespace {

// A commander that shows progress, as the main window does, noting each position it is told.
struct ProgressShower : LCommander, CProgressTarget {
    // The cast brings back a negative offset: the parameter is unsigned, so -5 arrives as
    // 4294967291 and is noted as -5 again.
    void SetPosProgressBarWinddow(UInt32 position) override { told.push_back(static_cast<SInt32>(position)); }
    std::vector<SInt32> told;
};

// The model keeps the absolute position, while the target is told the distance from the lower
// bound, so told is always stored minus lower.
struct SetPosCase {
    const char* name;
    SInt16 lower;
    SInt16 upper;
    int pos;
    int stored;
    SInt32 told;
};

// Only the upper bound clamps: 150 in a range up to 100 is stored as 100. A position below the
// lower bound is kept as it is, so 5 in a range from 10 is stored as 5 and told as 5 - 10 = -5.
const SetPosCase kSetPosCases[] = {
    {"InsideTheRange", 0, 100, 40, 40, 40},
    {"AboveTheUpperBoundStoresTheBound", 0, 100, 150, 100, 100},
    {"BelowTheLowerBoundPassesANegativeOffset", 10, 100, 5, 5, -5},
    {"CountedFromTheLowerBound", 10, 100, 60, 60, 50},
};

class ProgressSetPosTest : public ::testing::TestWithParam<SetPosCase> {};

TEST_P(ProgressSetPosTest, StoresAndTellsTheShower) {
    const SetPosCase& c = GetParam();
    ProgressShower shower;
    CProgressCtrl progress;
    progress.SetTarget(&shower);
    progress.SetRange(c.lower, c.upper);
    // Setting the target and the range is silent; the first position told must come from SetPos.
    EXPECT_TRUE(shower.told.empty());
    // The answer is the position held before the call. It is 0 even in the rows whose range starts
    // at 10, so SetRange does not lift the position to the new lower bound.
    EXPECT_EQ(progress.SetPos(c.pos), 0);
    EXPECT_EQ(progress.GetPos(), c.stored);
    EXPECT_EQ(shower.told, std::vector<SInt32>{c.told});
}

INSTANTIATE_TEST_SUITE_P(Progress, ProgressSetPosTest, ::testing::ValuesIn(kSetPosCases),
                         [](const ::testing::TestParamInfo<SetPosCase>& p) { return p.param.name; });

TEST(ProgressModel, StepsByTenOffsetsAndAnswersThePreviousValues) {
    ProgressShower shower;
    CProgressCtrl progress;
    progress.SetRange(0, 1000);
    progress.SetTarget(&shower);
    // Each mover answers the value from before its move. The positions run 0, 10, 20, then 25
    // after OffsetPos(5), then 125 once the step is 100.
    EXPECT_EQ(progress.StepIt(), 0);
    EXPECT_EQ(progress.StepIt(), 10);
    EXPECT_EQ(progress.OffsetPos(5), 20);
    // SetStep answers the old step, not a position, and tells the shower nothing, which is why the
    // list below has four entries for five calls.
    EXPECT_EQ(progress.SetStep(100), 10);
    EXPECT_EQ(progress.StepIt(), 25);
    EXPECT_EQ(shower.told, (std::vector<SInt32>{10, 20, 25, 125}));
    int lower = -1;
    int upper = -1;
    progress.GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 1000);

    // Another commander, or none, hears nothing; the position is still kept.
    LCommander plain;
    progress.SetTarget(&plain);
    progress.SetPos(300);
    progress.SetTarget(nullptr);
    progress.SetPos(400);
    EXPECT_EQ(progress.GetPos(), 400);
    // Still the four entries from above: neither 300 nor 400 reached the shower after it stopped
    // being the target.
    EXPECT_EQ(shower.told.size(), 4u);
}

constexpr ResIDT kBarWindow = 28500;
constexpr ResIDT kBarlessWindow = 28501;

// The 35 and the true given to the bar here differ from the value 0 and the determinate state that
// the first window test expects, so a bar merely left as laid out can be told from one the window
// has reset. The bar must stand between BeginSubs and EndSubs to become a pane inside the window.
void BuildBarWindow(PPobLayout& l) {
    l.Window(CProgressBarWind::class_ID, "Working", Rect{100, 100, 160, 500}, windAttr_Regular);
    l.BeginSubs();
    l.ProgressBar(PaneInfoAt(CProgressBarWind::kProgressBarPane, 20, 20, 360, 16), 35, 0, 100, true);
    l.EndSubs();
}

// The same window with no panes inside, so that looking up the bar finds nothing.
void BuildBarlessWindow(PPobLayout& l) {
    l.Window(CProgressBarWind::class_ID, "Working", Rect{100, 100, 160, 500}, windAttr_Regular);
}

class ProgressWindowTest : public pptest::PPTest {
protected:
    // Registration must come before any CreateWindow call: the layout names the window's class by
    // its class ID, and the window is built by looking that ID up.
    void SetUp() override {
        PPTest::SetUp();
        TRegistrar<CProgressBarWind>::Register(CProgressBarWind::class_ID);
        UReanimator::RegisterLayout(kBarWindow, BuildBarWindow);
        UReanimator::RegisterLayout(kBarlessWindow, BuildBarlessWindow);
    }
};

TEST_F(ProgressWindowTest, BarStartsEmptyAndDeterminateAndMovesAtOnce) {
    // The cast gives null for a window of any other class, and the assertion then stops the test
    // before the pointer is used.
    auto* window = dynamic_cast<CProgressBarWind*>(LWindow::CreateWindow(kBarWindow, nullptr));
    ASSERT_NE(window, nullptr);
    LProgressBar* bar = window->GetProgressBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetValue(), 0);
    EXPECT_FALSE(bar->IsIndeterminate());
    // SetRange takes just the upper end; the lower end stays 0.
    window->SetRange(500);
    EXPECT_EQ(bar->GetMaxValue(), 500);
    EXPECT_EQ(bar->GetMinValue(), 0);
    window->SetPos(250);
    EXPECT_EQ(window->GetPos(), 250);
    // No update is left pending after the move, so the bar has already been redrawn. A long task
    // that does not return to the event loop depends on this to show its progress.
    EXPECT_FALSE(window->NeedsUpdate());
    window->StepPos(10);
    EXPECT_EQ(window->GetPos(), 260);
    EXPECT_FALSE(window->NeedsUpdate());
    delete window;
}

TEST_F(ProgressWindowTest, WithoutABarEveryOperationDoesNothing) {
    auto* window = dynamic_cast<CProgressBarWind*>(LWindow::CreateWindow(kBarlessWindow, nullptr));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetProgressBar(), nullptr);
    window->SetRange(500);
    window->SetPos(250);
    window->StepPos(10);
    // Without a bar there is nowhere to keep a position, so the answer is 0 and not the 250 or 260
    // asked for above.
    EXPECT_EQ(window->GetPos(), 0);
    delete window;
}

// The cursors are pictures, so the test needs the application.
class WaitCursor : public pptest::PPTest {};

TEST_F(WaitCursor, TheFirstToEndBringsTheArrowBackEvenInsideAnother) {
    {
        CWaitCursor outer;
        EXPECT_EQ(TarnQDCurrentThemeCursor(), kThemeWatchCursor);
        {
            CWaitCursor inner;
            EXPECT_EQ(TarnQDCurrentThemeCursor(), kThemeWatchCursor);
        }
        // The inner object sets the arrow when it ends, although the outer one is still alive.
        // There is neither a nesting count nor a saved previous cursor, and adding one would
        // change this result.
        EXPECT_EQ(TarnQDCurrentThemeCursor(), kThemeArrowCursor);
    }
    EXPECT_EQ(TarnQDCurrentThemeCursor(), kThemeArrowCursor);
}

// A key: a character, with the Command key when command is set.
struct Key {
    UInt8 character;
    bool command = false;
};

// One sequence of keys typed into a field that holds at most five characters. The beeps are
// counted over the whole sequence, not per key.
struct TypingCase {
    const char* name;
    std::string text;       // before
    SInt16 selection;       // caret position before
    std::vector<Key> keys;
    std::string expected;   // after
    UInt32 beeps;
    TEKeyFilterFunc filter = nullptr;  // the field's own filter when null
};

constexpr UInt8 kBackspace = 8;
constexpr UInt8 kForwardDelete = 127;
constexpr UInt8 kRightArrow = 29;

// A filter that lets control characters through as input, so that the field's own rule meets them; the arrows
// still move.
EKeyStatus ControlsAsInput(TEHandle, UInt16, UInt16& character, EventModifiers) {
    // Characters 28 to 31 are the arrow keys. Everything else, such as 0x01 or 0x7F, is reported
    // as input and so reaches the field's own check.
    return character >= 28 && character <= 31 ? keyStatus_TECursor : keyStatus_Input;
}

// A rejected character beeps once and sets a skip that swallows the next input character without a
// beep. With 0x01, x, 0x7F, y, z the x and y are swallowed, which leaves "z" and two beeps. An
// arrow key between 0x01 and C leaves the skip standing, so C is still lost and D is the first to
// be accepted.
const TypingCase kTypingCases[] = {
    {"PrintableRangeIsAccepted", "", 0, {{0x20}, {'A'}, {0x7E}}, " A~", 0},
    // "Bühn–": every Mac Roman letter is one byte of the fonts' script.
    {"MacRomanLettersAreAccepted", "", 0, {{'B'}, {0x9F}, {'h'}, {'n'}, {0xD0}}, "B\x9Fhn\xD0", 0},
    {"AControlCharacterBeepsAndTheNextIsDroppedSilently", "", 0, {{0x01}, {'B'}, {'C'}}, "C", 1, &ControlsAsInput},
    {"EachRejectedCharacterDropsOnlyTheNextOne", "", 0, {{0x01}, {'x'}, {0x7F}, {'y'}, {'z'}}, "z", 2,
     &ControlsAsInput},
    {"CursorKeysNeitherReadNorClearTheSkip", "ab", 2, {{0x01}, {kRightArrow}, {'C'}, {'D'}}, "abD", 1,
     &ControlsAsInput},
    {"CommandKeysPassUp", "ab", 2, {{'x', true}}, "ab", 0},
    {"BackspaceAtTheStartChangesNothing", "ab", 0, {{kBackspace}}, "ab", 0},
    {"BackspaceErasesBeforeTheCaret", "ab", 2, {{kBackspace}}, "a", 0},
    {"ForwardDeleteAtTheEndChangesNothing", "ab", 2, {{kForwardDelete}}, "ab", 0},
    {"ForwardDeleteErasesAfterTheCaret", "ab", 0, {{kForwardDelete}}, "b", 0},
    {"TooManyCharactersBeeps", "abcde", 5, {{'f'}}, "abcde", 1},
};

class SingleByteTypingTest : public pptest::WindowTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(SingleByteTypingTest, KeepsOnlyPrintableSingleBytes) {
    const TypingCase& c = GetParam();
    auto* field = new CSingleByteTextEdit(In(1, 10, 10, 200, 20), window, c.text, 5);
    if (c.filter != nullptr) field->SetKeyFilter(c.filter);
    LCommander::SwitchTarget(field);
    // The caret is placed after the field has become the target, so nothing the field does on that
    // change can move the starting position. Equal start and end make a caret without a selected
    // range.
    field->SetSelection(c.selection, c.selection);
    // The beep count is shared by all tests in the process, so it is cleared last, just before the
    // keys are sent.
    TarnSysBeepReset();
    for (const Key& key : c.keys) field->HandleKeyPress(pptest::KeyEvent(key.character, key.command ? cmdKey : 0));
    EXPECT_EQ(field->GetText(), c.expected);
    EXPECT_EQ(TarnSysBeepCount(), c.beeps);
}

INSTANTIATE_TEST_SUITE_P(Typing, SingleByteTypingTest, ::testing::ValuesIn(kTypingCases),
                         [](const ::testing::TestParamInfo<TypingCase>& p) { return p.param.name; });

struct PasteCase {
    const char* name;
    std::string clipboard;  // UTF-8
    std::string expected;   // the field's Mac Roman text
    UInt32 beeps;
};

// The field already holds "ab" and takes five characters, so "xyz" just fits while "wxyz" would
// make six. A refused paste adds nothing, not even the part that is acceptable: "x\ty" does not
// leave an "x" behind.
const PasteCase kPasteCases[] = {
    {"PrintableTextIsPasted", "xyz", "abxyz", 0},
    {"EmptyTextIsAccepted", "", "ab", 0},
    {"TabIsRefused", "x\ty", "ab", 1},
    {"LineBreakIsRefused", "x\ry", "ab", 1},
    {"AControlCharacterIsRefused", "x\x7Fy", "ab", 1},
    // "ü" is Mac Roman's, "ă" stands as "?" in the text and stays itself in the field's characters.
    {"LettersBeyondAsciiArePasted", "\xC3\xBC\xC4\x83", "ab\x9F?", 0},
    {"TooLongIsRefused", "wxyz", "ab", 1},
};

class SingleBytePasteTest : public pptest::WindowTest, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(SingleBytePasteTest, PastesAllOrNothing) {
    const PasteCase& c = GetParam();
    auto* field = new CSingleByteTextEdit(In(1, 10, 10, 200, 20), window, "ab", 5);
    LCommander::SwitchTarget(field);
    field->SetSelection(2, 2);
    UScrap::SetUnicodeText(QString::fromUtf8(c.clipboard.c_str()).toStdU16String());
    TarnSysBeepReset();
    // The command counts as handled even when the text is refused; a refusal shows only in the
    // beep and the unchanged text.
    EXPECT_TRUE(field->ObeyCommand(cmd_Paste, nullptr));
    EXPECT_EQ(field->GetText(), c.expected);
    EXPECT_EQ(TarnSysBeepCount(), c.beeps);
}

INSTANTIATE_TEST_SUITE_P(Paste, SingleBytePasteTest, ::testing::ValuesIn(kPasteCases),
                         [](const ::testing::TestParamInfo<PasteCase>& p) { return p.param.name; });

// A nickname typed from the keyboard with a character beyond the first 65,536 ("🎙", two UTF-16 units) keeps it:
// the key comes as the "?" that stands for it, and the field keeps the whole character.
TEST_F(SingleBytePasteTest, AKeyOfACharacterOfTwoUnitsIsKeptWhole) {
    auto* field = new CSingleByteTextEdit(In(1, 10, 10, 200, 20), window, "", 31);
    field->Show();
    LCommander::SwitchTarget(field);
    // The keys go straight to the Qt line edit behind the field, because the single-byte key path
    // used in the typing tests cannot carry these characters.
    auto* edit = window->GetWidget()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    for (const char* key : {"\xCE\x92", " ", "\xF0\x9F\x8E\x99"}) {  // "Β 🎙"
        // The key code is 0 and the character travels in the event's text, as one press for the
        // whole character even when it takes two UTF-16 units.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8(key));
        QApplication::sendEvent(edit, &press);
    }
    CFStringRef text = field->CopyCFDescriptor();
    char utf8[64] = {};
    CFStringGetCString(text, utf8, sizeof utf8, kCFStringEncodingUTF8);
    // The reference comes from a Copy function, so the caller owns it and has to release it.
    CFRelease(text);
    EXPECT_EQ(std::string(utf8), "\xCE\x92 \xF0\x9F\x8E\x99");
    // The field's own text and the text shown by the widget are kept apart, so both are compared.
    EXPECT_EQ(edit->text().toStdString(), "\xCE\x92 \xF0\x9F\x8E\x99");
}

// The field is not made the target here: the command is given to it directly and works on the
// selection from 0 up to 2, which leaves the third letter.
TEST_F(SingleBytePasteTest, ClearEmptiesTheSelection) {
    auto* field = new CSingleByteTextEdit(In(1, 10, 10, 200, 20), window, "abc", 5);
    field->SetSelection(0, 2);
    EXPECT_TRUE(field->ObeyCommand(cmd_Clear, nullptr));
    EXPECT_EQ(field->GetText(), "c");
}

}  // namespace
