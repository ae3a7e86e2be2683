// Names beyond Mac Roman in the framework's panes: a window's title, a caption and an edit field keep every
// character of a Unicode descriptor and show it; the Mac Roman descriptor is its Mac Roman form; an edit field
// keeps such characters through the person's edits, takes them typed and pasted, and copies them whole.
#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QLineEdit>

#include "CFString.h"
#include "LCaption.h"
#include "LEditText.h"
#include "LPopupButton.h"
#include "LStdButton.h"
#include "LString.h"
#include "PPTestSupport.h"
#include "TarnQuickDrawQt.h"
#include "UScrap.h"
#include "detail/WindowWidget.h"

namespace {

// "Routa Sală – März.tnc": "ă" has no Mac Roman byte, "–" and "ä" have one each.
const char* const kTitle = "Routa Sal\xC4\x83 \xE2\x80\x93 M\xC3\xA4rz.tnc";
const char* const kTitleMacRoman = "Routa Sal? \xD0 M\x8Arz.tnc";
const char* const kSalaMare = "Sal\xC4\x83 Mare";

CFStringRef Make(const char* utf8) { return CFStringCreateWithCString(nullptr, utf8, kCFStringEncodingUTF8); }

std::string UTF8(CFStringRef text) {
    char buffer[1024] = {};
    CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8);
    CFRelease(text);
    return buffer;
}

std::string Pascal(const LPane& pane) {
    Str255 text = {0};
    pane.GetDescriptor(text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

void SetUnicode(LPane& pane, const char* utf8) {
    CFStringRef text = Make(utf8);
    pane.SetCFDescriptor(text);
    CFRelease(text);
}

class UnicodeText : public pptest::WindowTest {
protected:
    // The title the window system shows, as UTF-8.
    std::string WidgetTitle() const {
        return window->GetWidget()->windowTitle().remove(QStringLiteral("[*]")).toStdString();
    }
    std::string Shown() const { return LineEdit()->text().toStdString(); }
    QLineEdit* LineEdit() const { return window->GetWidget()->findChild<QLineEdit*>(); }
    // A key as the window system hands it to the field's line edit.
    void Type(const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent key(QEvent::KeyPress, 0, modifiers, text);
        QApplication::sendEvent(LineEdit(), &key);
    }
};

TEST_F(UnicodeText, AMacRomanTitleShowsItsCharactersInTheTitleBar) {
    window->SetDescriptor(LStr255("Konzert M\x8Arz.tnc"));
    EXPECT_EQ(WidgetTitle(), "Konzert M\xC3\xA4rz.tnc");
    EXPECT_EQ(Pascal(*window), "Konzert M\x8Arz.tnc");
}

TEST_F(UnicodeText, AUnicodeTitleIsKeptAndShownWhole) {
    SetUnicode(*window, kTitle);
    EXPECT_EQ(WidgetTitle(), kTitle);
    EXPECT_EQ(UTF8(window->CopyCFDescriptor()), kTitle);
    EXPECT_EQ(Pascal(*window), kTitleMacRoman);
}

TEST_F(UnicodeText, ACaptionKeepsAUnicodeDescriptorWhole) {
    auto* caption = new LCaption(In(2, 10, 10, 200, 16), "");
    caption->PutInside(window);
    SetUnicode(*caption, kSalaMare);
    EXPECT_EQ(UTF8(caption->CopyCFDescriptor()), kSalaMare);
    EXPECT_EQ(Pascal(*caption), "Sal? Mare");
    caption->SetDescriptor(LStr255("Rack B \xD0 S\x9F" "d"));
    EXPECT_EQ(UTF8(caption->CopyCFDescriptor()), "Rack B \xE2\x80\x93 S\xC3\xBC" "d");
}

TEST_F(UnicodeText, APaneWithoutUnicodeKeepsTheMacRomanForm) {
    auto* button = new LStdButton(In(3, 10, 40, 200, 20), 0, "OK");
    button->PutInside(window);
    SetUnicode(*button, kSalaMare);
    EXPECT_EQ(Pascal(*button), "Sal? Mare");
    EXPECT_EQ(UTF8(button->CopyCFDescriptor()), "Sal? Mare");
}

// A popup's item given as Unicode is drawn on the button with its own letters, not as its Mac Roman form.
TEST_F(UnicodeText, APopupButtonShowsAUnicodeItemWhole) {
    auto* popup = new LPopupButton(In(4, 10, 70, 200, 20), 0, 0, {"x"}, 1);
    popup->PutInside(window);
    const auto drawn = [&] {
        popup->Refresh();
        window->UpdatePort();
        Rect frame;
        popup->CalcPortFrameRect(frame);
        return TarnQDPortImage(window->GetMacPort())
            .copy(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
    };
    const unsigned char macRomanName[] = "\x09Sal? Mare";
    SetMenuItemText(popup->GetMacMenuH(), 1, macRomanName);
    const QImage macRoman = drawn();
    CFStringRef name = Make(kSalaMare);
    ASSERT_EQ(SetMenuItemTextWithCFString(popup->GetMacMenuH(), 1, name), noErr);
    CFRelease(name);
    EXPECT_EQ(popup->GetItemText(1), "Sal? Mare") << "its Mac Roman form";
    EXPECT_NE(drawn(), macRoman);
}

TEST_F(UnicodeText, AnEditFieldKeepsWhatItWasGivenThroughTheEditsAroundIt) {
    LEditText field(In(7, 10, 10, 150, 22), window, "", 31);
    LCommander::SwitchTarget(&field);
    SetUnicode(field, kSalaMare);
    EXPECT_EQ(field.GetText(), "Sal? Mare");
    EXPECT_EQ(Shown(), kSalaMare);
    field.ProcessKeyPress(pptest::KeyEvent(' '));
    field.ProcessKeyPress(pptest::KeyEvent('2'));
    field.SetSelection(0, 0);
    field.ProcessKeyPress(pptest::KeyEvent(char_FwdDelete));
    EXPECT_EQ(UTF8(field.CopyCFDescriptor()), "al\xC4\x83 Mare 2");
    EXPECT_EQ(field.GetText(), "al? Mare 2");
    EXPECT_EQ(Shown(), "al\xC4\x83 Mare 2");
}

TEST_F(UnicodeText, AnEditFieldTakesACharacterMacRomanLacksAsTheKeyTypedIt) {
    LEditText field(In(7, 10, 10, 150, 22), window, "Sal", 31);
    field.Show();
    LCommander::SwitchTarget(&field);
    field.SetSelection(3, 3);
    for (const char* key : {"\xC4\x83", " ", "M", "a", "r", "e"}) Type(QString::fromUtf8(key));
    EXPECT_EQ(UTF8(field.CopyCFDescriptor()), kSalaMare);
    EXPECT_EQ(field.GetText(), "Sal? Mare");
    // A "?" typed is a "?".
    Type(QStringLiteral("?"));
    EXPECT_EQ(UTF8(field.CopyCFDescriptor()), std::string(kSalaMare) + "?");
}

// "🎙" (U+1F399) takes two UTF-16 units: the key that types it is one character, kept whole and shown, standing
// as "??" in the Mac Roman form (a byte for each unit), and the edits around it never part its two halves.
TEST_F(UnicodeText, AnEditFieldTakesACharacterOfTwoUnitsTypedAndEditsItWhole) {
    const std::string studio = "\xCE\xA3\xCF\x84\xCE\xBF\xCF\x8D\xCE\xBD\xCF\x84\xCE\xB9\xCE\xBF \xCE\x92 ";  // "Στούντιο Β "
    const std::string microphone = "\xF0\x9F\x8E\x99";
    LEditText field(In(7, 10, 10, 200, 22), window, "", 31);
    field.Show();
    LCommander::SwitchTarget(&field);
    SetUnicode(field, studio.c_str());
    Type(QString::fromUtf8(microphone.c_str()));
    EXPECT_EQ(UTF8(field.CopyCFDescriptor()), studio + microphone);
    EXPECT_EQ(Shown(), studio + microphone);
    EXPECT_EQ(field.GetText(), "???????? ? ??");
    // Backspace takes the whole emoji; the arrows step over it.
    field.ProcessKeyPress(pptest::KeyEvent(char_Backspace));
    EXPECT_EQ(UTF8(field.CopyCFDescriptor()), studio);
    Type(QString::fromUtf8(microphone.c_str()));
    field.ProcessKeyPress(pptest::KeyEvent(char_LeftArrow));
    Type(QStringLiteral("x"));
    field.ProcessKeyPress(pptest::KeyEvent(char_RightArrow));
    Type(QStringLiteral("y"));
    EXPECT_EQ(UTF8(field.CopyCFDescriptor()), studio + "x" + microphone + "y");
    // Forward delete before it takes it whole too.
    field.ProcessKeyPress(pptest::KeyEvent(char_LeftArrow));
    field.ProcessKeyPress(pptest::KeyEvent(char_LeftArrow));
    field.ProcessKeyPress(pptest::KeyEvent(char_FwdDelete));
    EXPECT_EQ(UTF8(field.CopyCFDescriptor()), studio + "xy");
}

// A field that holds no more bytes than it has room for refuses a key whose character would not fit whole.
TEST_F(UnicodeText, AnEditFieldRefusesACharacterOfTwoUnitsWhereOneByteIsLeft) {
    LEditText field(In(7, 10, 10, 150, 22), window, "abcd", 5);
    field.Show();
    LCommander::SwitchTarget(&field);
    field.SetSelection(4, 4);
    Type(QString::fromUtf8("\xF0\x9F\x8E\x99"));
    EXPECT_EQ(UTF8(field.CopyCFDescriptor()), "abcd");
}

// "Ре́жисер": the acute (U+0301) stands on the "е"; the arrows, Backspace and forward delete take the two as one.
TEST_F(UnicodeText, AnEditFieldEditsALetterAndItsMarkAsOneCharacter) {
    LEditText field(In(7, 10, 10, 150, 22), window, "", 31);
    LCommander::SwitchTarget(&field);
    SetUnicode(field, "\xD0\xA0\xD0\xB5\xCC\x81\xD0\xB6\xD0\xB8\xD1\x81\xD0\xB5\xD1\x80");
    field.SetSelection(0, 0);
    field.ProcessKeyPress(pptest::KeyEvent(char_RightArrow));
    field.ProcessKeyPress(pptest::KeyEvent(char_RightArrow));
    SInt16 start = 0;
    SInt16 end = 0;
    field.GetSelection(start, end);
    EXPECT_EQ(start, 3);
    field.ProcessKeyPress(pptest::KeyEvent(char_Backspace));
    EXPECT_EQ(UTF8(field.CopyCFDescriptor()), "\xD0\xA0\xD0\xB6\xD0\xB8\xD1\x81\xD0\xB5\xD1\x80");
    SetUnicode(field, "\xD0\xA0\xD0\xB5\xCC\x81\xD0\xB6");
    field.SetSelection(1, 1);
    field.ProcessKeyPress(pptest::KeyEvent(char_FwdDelete));
    EXPECT_EQ(UTF8(field.CopyCFDescriptor()), "\xD0\xA0\xD0\xB6");
}

// A name with a combining mark on a letter the font has no glyph of its own for ("Ре́жисер") shows in the line edit in
// the font that stands the mark on its letter (platform/base/MarkPlacement.h); a name without one keeps the font's
// own shaping.
TEST_F(UnicodeText, AnEditFieldShowsACombiningMarkOnItsLetter) {
    LEditText field(In(7, 10, 10, 150, 22), window, "", 31);
    field.Show();
    const auto ownGlyphs = [&] { return (LineEdit()->font().styleStrategy() & QFont::PreferNoShaping) != 0; };
    SetUnicode(field, "\xD0\xA0\xD0\xB5\xCC\x81\xD0\xB6\xD0\xB8\xD1\x81\xD0\xB5\xD1\x80");
    EXPECT_TRUE(ownGlyphs());
    SetUnicode(field, kSalaMare);
    EXPECT_FALSE(ownGlyphs());
}

TEST_F(UnicodeText, PasteAndCopyCarryEveryCharacter) {
    LEditText field(In(7, 10, 10, 150, 22), window, "", 31);
    UScrap::SetUnicodeText(QString::fromUtf8(kSalaMare).toStdU16String());
    EXPECT_TRUE(field.ObeyCommand(cmd_Paste, nullptr));
    EXPECT_EQ(UTF8(field.CopyCFDescriptor()), kSalaMare);
    UScrap::SetText("");
    field.SelectAll();
    EXPECT_TRUE(field.ObeyCommand(cmd_Copy, nullptr));
    EXPECT_EQ(QString::fromStdU16String(UScrap::GetUnicodeText()).toStdString(), kSalaMare);
}

}  // namespace
