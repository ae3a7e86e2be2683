/*
 * Runs an editable text field on a TextEdit record. Keys, commands and calls from code all change
 * that record, and SyncHost then brings the host into line with it. A key goes through a filter
 * whose status tells HandleKeyPress whether to insert, erase, move the caret, refuse the key or
 * pass it up the chain of command. Typed changes are noted in a typing action before the record
 * changes, while Paste and Clear are posted as actions of their own. Key edits end in the value
 * message; SetText sends none.
 */
#include "LEditText.h"

#include <algorithm>

#include "CarbonSound.h"
#include "LStream.h"
#include "LTEActions.h"
#include "QDPen.h"
#include "QDShapes.h"
#include "QDText.h"
#include "UScrap.h"
#include "detail/LineEditHost.h"
#include "detail/MacRomanText.h"

LEditText::LEditText(const SPaneInfo& info, LCommander* super, const std::string& text, SInt16 maxChars,
                     MessageT valueMessage, TEKeyFilterFunc filter, bool password)
    : LPane(info),
      LCommander(super),
      mKeyFilter(filter),
      mMaxChars(maxChars),
      mPassword(password),
      mValueMessage(valueMessage),
      mHost(std::make_unique<detail::LineEditHost>(this)) {
    TESetText(text.data(), static_cast<SInt32>(text.size()), GetMacTEH());
    SyncHost();
}

LEditText::LEditText(LStream* stream)
    : LPane(stream), LCommander(LCommander::GetDefaultCommander()), mHost(std::make_unique<detail::LineEditHost>(this)) {
    *stream >> mValueMessage;
    // The reads follow the layout's order: value message, text as a Pascal string, character
    // limit, password flag.
    const std::string text = stream->ReadPString();
    bool password = false;
    *stream >> mMaxChars >> password;
    mPassword = password;
    TESetText(text.data(), static_cast<SInt32>(text.size()), GetMacTEH());
}

LEditText::~LEditText() {
    if (mTypingAction != nullptr) {
        // The action outlives the field in an undo record; it must not reach back.
        mTypingAction = nullptr;
    }
}

// The stream constructor fills in the text but leaves the host alone; it is brought up to date
// here.
void LEditText::FinishCreateSelf() { SyncHost(); }

void LEditText::SyncHost() {
    if (mHost != nullptr) {
        mHost->Sync(IsVisible());
    }
}

// Updates the host and the picture without a broadcast; telling listeners is left to
// UserChangedText.
void LEditText::TextChanged() {
    SyncHost();
    Refresh();
}

void LEditText::SetText(const std::string& text) {
    TESetText(text.data(), static_cast<SInt32>(text.size()), GetMacTEH());
    TextChanged();
}

StringPtr LEditText::GetDescriptor(Str255 outDescriptor) const {
    // The length byte holds at most 255, so a text of 300 characters is cut to its first 255.
    const std::size_t n = std::min<std::size_t>(mTE.text.size(), 255);
    outDescriptor[0] = static_cast<UInt8>(n);
    std::copy_n(mTE.text.begin(), n, outDescriptor + 1);
    return outDescriptor;
}

void LEditText::SetDescriptor(ConstStr255Param descriptor) {
    SetText(std::string(reinterpret_cast<const char*>(descriptor + 1), descriptor[0]));
}

void LEditText::SetCFDescriptor(CFStringRef descriptor) {
    const std::string utf8 = detail::UTF8Of(descriptor);
    // Hands over UTF-16 characters directly instead of going through the byte string that SetText
    // takes.
    TarnTESetCharacters(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdU16String(),
                        GetMacTEH());
    TextChanged();
}

CFStringRef LEditText::CopyCFDescriptor() const {
    return detail::CreateCFString(QString::fromStdU16String(mTE.characters).toStdString());
}

SInt32 LEditText::GetValue() const {
    // The text's leading number, as StringToNum reads it.
    SInt64 value = 0;
    std::size_t i = 0;
    const bool negative = !mTE.text.empty() && mTE.text[0] == '-';
    // Steps over one leading sign. Reading stops at the first character that is not a digit, so
    // "-12ab" gives -12 and "abc" gives 0.
    i = negative || (!mTE.text.empty() && mTE.text[0] == '+') ? 1 : 0;
    for (; i < mTE.text.size() && mTE.text[i] >= '0' && mTE.text[i] <= '9'; ++i) {
        // Clamping at every digit keeps the 64-bit value from overflowing however long the text
        // is: "99999999999" gives 2147483647, and -2147483647 with a minus sign.
        value = std::min<SInt64>(value * 10 + (mTE.text[i] - '0'), 0x7FFFFFFF);
    }
    return static_cast<SInt32>(negative ? -value : value);
}

void LEditText::SetValue(SInt32 value) { SetText(std::to_string(value)); }

// 32767 is the largest SInt16; TextEdit cuts the end back to the length of the text.
void LEditText::SelectAll() { SetSelection(0, 32767); }

void LEditText::GetSelection(SInt16& start, SInt16& end) const {
    start = mTE.selStart;
    end = mTE.selEnd;
}

void LEditText::SetSelection(SInt16 start, SInt16 end) {
    // Copy and Clear depend only on whether something is selected, so the menus are asked again
    // only when that changes, not at each move of the caret.
    const bool wasEmpty = mTE.selStart == mTE.selEnd;
    TESetSelect(start, end, GetMacTEH());
    if (wasEmpty != (mTE.selStart == mTE.selEnd)) {
        sUpdateCommandStatus = true;
    }
    SyncHost();
}

// The selection is about to be replaced, so it does not count. With a limit of 10, 10 characters
// and 3 of them selected, 3 new ones fit (10 - 3 + 3 = 10) and 4 do not. Typing and pasting ask
// this; SetText does not.
bool LEditText::TooManyCharacters(SInt32 count) const {
    const SInt32 length = static_cast<SInt32>(mTE.text.size());
    return length - (mTE.selEnd - mTE.selStart) + count > mMaxChars;
}

void LEditText::UserChangedText() {
    if (mValueMessage != msg_Nothing) {
        BroadcastMessage(mValueMessage, this);
    }
}

// Successive keys share one action until it is forgotten or the field stops being the target.
LTETypingAction* LEditText::EnsureTypingAction() {
    if (mTypingAction == nullptr) {
        auto* action = new LTETypingAction(this);
        // Set before posting, so that a ForgetTypingAction during PostAction can clear it again.
        // The member is returned rather than the local pointer for the same reason, and callers
        // must expect null.
        mTypingAction = action;
        PostAction(action);  // without an undo record this deletes it at once
    }
    return mTypingAction;
}

void LEditText::ForgetTypingAction(LTETypingAction* action) {
    // The comparison keeps an older action from clearing the pointer to a newer one.
    if (action != nullptr && action == mTypingAction) {
        mTypingAction = nullptr;
    }
}

EKeyStatus LEditText::DefaultKeyFilter(TEHandle, UInt16 keyMessage, UInt16& ioCharCode, EventModifiers modifiers) {
    (void)keyMessage;
    // Command keys are never text; they go up the chain, where a menu command may be found for
    // them.
    if ((modifiers & cmdKey) != 0) {
        return keyStatus_PassUp;
    }
    switch (ioCharCode) {
        case char_Backspace:
            return keyStatus_TEDelete;
        case char_LeftArrow:
        case char_RightArrow:
        case char_UpArrow:
        case char_DownArrow:
            return keyStatus_TECursor;
        case char_Home:
        case char_End:
        case char_FwdDelete:
            return keyStatus_ExtraEdit;
        case char_Return:
        case char_Enter:
        case char_Tab:
        case char_Escape:
            return keyStatus_PassUp;
        default:
            // Codes below 0x20 are control characters and go up; space, 0x20, is the first that is
            // typed.
            return ioCharCode < 0x20 ? keyStatus_PassUp : keyStatus_Input;
    }
}

bool LEditText::HandleKeyPress(const EventRecord& keyEvent) {
    UInt16 character = static_cast<UInt16>(keyEvent.message & charCodeMask);
    // Command-A selects the whole text, as in every text field on Linux, also where no Edit menu offers Select All.
    if ((keyEvent.modifiers & cmdKey) != 0 && (character == 'a' || character == 'A')) {
        return ObeyCommand(cmd_SelectAll, nullptr);
    }
    EKeyStatus status = keyStatus_PassUp;
    // A key with command held never reaches a filter, not even one set by the owner, and keeps the
    // pass-up status.
    if ((keyEvent.modifiers & cmdKey) == 0) {
        status = (mKeyFilter != nullptr ? mKeyFilter : &DefaultKeyFilter)(
            GetMacTEH(), static_cast<UInt16>(keyEvent.message & 0xFFFF), character, keyEvent.modifiers);
    }
    // Remembered because a listener to the value message may switch the target before this method
    // ends.
    LCommander* target = sTarget;
    const bool wasEmpty = mTE.selStart == mTE.selEnd;
    bool changed = false;
    bool passUp = false;
    switch (status) {
        case keyStatus_Input:
            if (TooManyCharacters(TarnTEKeyLength())) {
                SysBeep(1);
            } else {
                // The action has to note the state before TEKey changes it. Null means there is no
                // undo record, and the typing goes on without one.
                if (LTETypingAction* action = EnsureTypingAction()) {
                    action->InputCharacter();
                }
                TEKey(static_cast<SInt16>(character), GetMacTEH());
                changed = true;
            }
            break;
        case keyStatus_TEDelete:
            // With the selection's end at 0 the caret is at the start with nothing selected, so
            // there is nothing to erase, record or broadcast.
            if (mTE.selEnd > 0) {
                if (LTETypingAction* action = EnsureTypingAction()) {
                    action->BackwardErase();
                }
                TEKey(char_Backspace, GetMacTEH());
                changed = true;
            }
            break;
        case keyStatus_TECursor:
            TEKey(static_cast<SInt16>(character), GetMacTEH());
            break;
        case keyStatus_ExtraEdit:
            if (character == char_Home) {
                TESetSelect(0, 0, GetMacTEH());
            } else if (character == char_End) {
                TESetSelect(32767, 32767, GetMacTEH());
            } else if (character == char_FwdDelete) {
                // At the end of the text there is nothing ahead to erase. A selection always
                // starts before the end, so it passes this test and is erased.
                if (mTE.selStart < static_cast<SInt16>(mTE.text.size())) {
                    if (LTETypingAction* action = EnsureTypingAction()) {
                        action->ForwardErase();
                    }
                    TEKey(char_FwdDelete, GetMacTEH());
                    changed = true;
                }
            } else {
                // A filter may answer with this status for a key not handled here; such a key goes
                // up the chain.
                passUp = true;
            }
            break;
        case keyStatus_Reject:
            SysBeep(1);
            break;
        case keyStatus_PassUp:
            passUp = true;
            break;
        default:
            break;
    }
    SyncHost();
    if (changed) {
        // The host and the redraw request come before the broadcast, so a listener that reads or
        // changes the field finds it up to date.
        Refresh();
        UserChangedText();
    }
    if (target == sTarget && wasEmpty != (mTE.selStart == mTE.selEnd)) {
        sUpdateCommandStatus = true;
    }
    return passUp ? LCommander::HandleKeyPress(keyEvent) : true;
}

bool LEditText::ObeyCommand(CommandT command, void*) {
    switch (command) {
        case cmd_Paste: {
            const std::u16string text = UScrap::GetUnicodeText();
            // A paste that does not fit is refused whole, not shortened, and the command still
            // counts as handled.
            if (TooManyCharacters(static_cast<SInt32>(text.size()))) {
                SysBeep(1);
            } else {
                // The action is given the text itself, so it does not depend on what the clipboard
                // holds later.
                PostAction(new LTEPasteAction(this, text));
            }
            return true;
        }
        case cmd_Clear:
            PostAction(new LTEClearAction(this));
            return true;
        case cmd_Copy:
            // The selection's offsets are used on the UTF-16 characters, so the copy does not go
            // through the byte text.
            UScrap::SetUnicodeText(mTE.characters.substr(static_cast<std::size_t>(mTE.selStart),
                                                         static_cast<std::size_t>(mTE.selEnd - mTE.selStart)));
            return true;
        case cmd_SelectAll:
            SelectAll();
            return true;
        default:
            return false;
    }
}

void LEditText::FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) {
    switch (command) {
        case cmd_Paste:
            // Asks only whether text is there; whether it fits is decided when the command is
            // carried out.
            enabled = UScrap::HasData(FOUR_CHAR_CODE("TEXT"));
            return;
        case cmd_Clear:
        case cmd_Copy:
            enabled = mTE.selStart != mTE.selEnd;
            return;
        case cmd_SelectAll:
            enabled = !mTE.text.empty();
            return;
        default:
            LCommander::FindCommandStatus(command, enabled, usesMark, mark, name);
    }
}

void LEditText::DrawSelf() {
    Rect frame;
    CalcLocalFrameRect(frame);
    const RGBColor black = {0, 0, 0};
    PenNormal();
    RGBForeColor(&black);
    EraseRect(&frame);
    FrameRect(&frame);
    const std::string shown =
        mPassword ? std::string(mTE.text.size(), '*') : QString::fromStdU16String(mTE.characters).toStdString();
    TextFont(0);
    TextSize(12);
    TextFace(normal);
    FontInfo info;
    GetFontInfo(&info);
    // Centres the line by its font height and moves down to the baseline: in a frame 20 high with
    // ascent 11 and descent 3, the baseline is (20 - 14) / 2 + 11 = 14 below the top.
    MoveTo(static_cast<SInt16>(frame.left + 4),
           static_cast<SInt16>(frame.top + (frame.bottom - frame.top - info.ascent - info.descent) / 2 + info.ascent));
    TarnDrawTextUTF8(shown.data(), shown.size());
}

void LEditText::ClickSelf(const SMouseDownEvent&) {
    // A click in the field that is already the target leaves the target, and with it the current
    // typing action, as it is.
    if (!IsTarget()) {
        SwitchTarget(this);
    }
}

void LEditText::BeTarget() {
    if (mHost != nullptr) {
        mHost->Focus(true);
    }
}

void LEditText::DontBeTarget() {
    // Ends the run of typing without deleting the action; keys typed after the field is the target
    // again start a new one, which is undone separately.
    mTypingAction = nullptr;
    if (mHost != nullptr) {
        mHost->Focus(false);
    }
}

// SyncHost passes on the pane's visibility, so showing and hiding need nothing more than this.
void LEditText::ShowSelf() { SyncHost(); }

void LEditText::HideSelf() { SyncHost(); }
