#include "detail/LineEditHost.h"

#include <algorithm>

#include <QKeyEvent>

#include "LEditText.h"
#include "LWindow.h"
#include "MarkPlacementQt.h"
#include "TextEdit.h"
#include "detail/WindowWidget.h"

namespace detail {

namespace {

// The printable character a key typed (no command key held), in UTF-16: one unit, or two for a character beyond
// the first 65,536 code points (an emoji); empty for none. Asked of a key that has no Mac character: its character
// is one Mac Roman lacks.
std::u16string TypedCharacters(const QKeyEvent& key) {
    if ((key.modifiers() & Qt::ControlModifier) != 0 || key.text().isEmpty()) return {};
    const QList<uint> codePoints = key.text().toUcs4();
    const bool printable = std::all_of(codePoints.begin(), codePoints.end(), [](uint c) {
        return QChar::isPrint(c) && !QChar::isSurrogate(c);
    });
    return printable ? key.text().toStdU16String() : std::u16string();
}

}  // namespace

LineEditHost::LineEditHost(LEditText* field) : mField(field) {}

LineEditHost::~LineEditHost() { delete mEdit; }

void LineEditHost::Sync(bool visible) {
    LWindow* window = mField->GetContainingWindow();
    if (window == nullptr || window->GetWidget() == nullptr) {
        return;
    }
    if (mEdit == nullptr) {
        mEdit = new QLineEdit(window->GetWidget());
        mEdit->setFrame(false);
        mEdit->installEventFilter(this);
        QObject::connect(mEdit, &QLineEdit::selectionChanged, this, [this] {
            if (!mSyncing && mEdit->hasSelectedText()) {
                mField->SetSelection(static_cast<SInt16>(mEdit->selectionStart()),
                                     static_cast<SInt16>(mEdit->selectionEnd()));
            }
        });
        QObject::connect(mEdit, &QLineEdit::cursorPositionChanged, this, [this](int, int now) {
            if (!mSyncing && !mEdit->hasSelectedText()) {
                mField->SetSelection(static_cast<SInt16>(now), static_cast<SInt16>(now));
            }
        });
    }
    mSyncing = true;
    Rect frame;
    mField->CalcPortFrameRect(frame);
    // The port starts inside the window's frame and title area.
    const QPoint content = window->GetWidget()->ContentOffset();
    mEdit->setGeometry(content.x() + frame.left + 2, content.y() + frame.top + 2, frame.right - frame.left - 4,
                       frame.bottom - frame.top - 4);
    mEdit->setEchoMode(mField->IsPassword() ? QLineEdit::Password : QLineEdit::Normal);
    const QString shown = QString::fromStdU16String((*mField->GetMacTEH())->characters);
    if (mEdit->text() != shown) {
        mEdit->setText(shown);
        mEdit->setFont(platform::FontPlacingMarks(mEdit->font(), shown));
    }
    SInt16 start = 0;
    SInt16 end = 0;
    mField->GetSelection(start, end);
    if (start == end) {
        mEdit->setCursorPosition(start);
    } else {
        mEdit->setSelection(start, end - start);
    }
    mEdit->setEnabled(mField->IsEnabled());
    mEdit->setVisible(visible);
    mSyncing = false;
}

void LineEditHost::Focus(bool focus) {
    if (mEdit == nullptr) {
        return;
    }
    if (focus) {
        mEdit->setFocus();
    } else {
        mEdit->clearFocus();
    }
}

bool LineEditHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched != mEdit) {
        return false;
    }
    if (event->type() == QEvent::FocusIn && !mField->IsTarget()) {
        LCommander::SwitchTarget(mField);
        return false;
    }
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    UInt32 message = MacKeyMessage(key->key(), key->text());
    // A character Mac Roman lacks travels as "?" with the character beside it, as the Mac's key events carry the
    // typed Unicode text; the field's rules take or refuse the "?", and the text engine keeps the character.
    const std::u16string typed = message == 0 ? TypedCharacters(*key) : std::u16string();
    if (!typed.empty()) message = '?';
    if (message == 0) {
        return true;  // keys without a character do nothing in a field
    }
    EventRecord record{};
    record.what = key->isAutoRepeat() ? autoKey : keyDown;
    record.message = message;
    record.when = TickCount();
    record.modifiers = MacModifiers(key->modifiers(), false);
    if (!mField->IsTarget()) {
        LCommander::SwitchTarget(mField);
    }
    struct KeyCharacter {
        explicit KeyCharacter(const std::u16string& c) { TarnTESetKeyCharacters(c); }
        ~KeyCharacter() { TarnTESetKeyCharacters({}); }
        KeyCharacter(const KeyCharacter&) = delete;
        KeyCharacter& operator=(const KeyCharacter&) = delete;
    } keyCharacter(typed);
    mField->ProcessKeyPress(record);
    return true;
}

}  // namespace detail
