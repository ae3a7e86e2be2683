#include "CSingleByteTextEdit.h"

#include <algorithm>

#include "CarbonSound.h"
#include "LTEActions.h"
#include "TextEdit.h"
#include "UScrap.h"

namespace {

constexpr UInt8 kFirstPrintable = 0x20;
constexpr UInt8 kLastPrintable = 0x7E;
constexpr SInt16 kRejectBeep = 1;

}  // namespace

bool CSingleByteTextEdit::IsAcceptable(UInt8 character) {
    // Every code in this range is a single byte in the fonts' script.
    return character >= kFirstPrintable && character <= kLastPrintable;
}

bool CSingleByteTextEdit::HandleKeyPress(const EventRecord& keyEvent) {
    UInt16 character = static_cast<UInt16>(keyEvent.message & charCodeMask);
    EKeyStatus status = keyStatus_PassUp;
    if ((keyEvent.modifiers & cmdKey) == 0) {
        status = (mKeyFilter != nullptr ? mKeyFilter : &DefaultKeyFilter)(
            GetMacTEH(), static_cast<UInt16>(keyEvent.message & 0xFFFF), character, keyEvent.modifiers);
    }
    // Deleting, moving and passing up are the field's own; only input meets the single-byte rule.
    if (status != keyStatus_Input) return LEditText::HandleKeyPress(keyEvent);

    LCommander* target = sTarget;
    const bool wasEmpty = mTE.selStart == mTE.selEnd;
    bool changed = false;
    if (TooManyCharacters(1)) {
        SysBeep(kRejectBeep);
    } else {
        if (LTETypingAction* action = EnsureTypingAction()) action->InputCharacter();
        if (mSkipNext) {
            mSkipNext = false;
        } else if (IsAcceptable(static_cast<UInt8>(character))) {
            TEKey(static_cast<SInt16>(character), GetMacTEH());
            changed = true;
        } else {
            SysBeep(kRejectBeep);
            mSkipNext = true;
        }
    }
    TextChanged();
    if (changed) UserChangedText();
    if (target == sTarget && wasEmpty != (mTE.selStart == mTE.selEnd)) sUpdateCommandStatus = true;
    return true;
}

bool CSingleByteTextEdit::ObeyCommand(CommandT command, void* param) {
    switch (command) {
        case cmd_Paste: {
            std::string text = UScrap::GetText();
            // The text ends at its length or at a zero byte.
            text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
            const bool fits = !TooManyCharacters(static_cast<SInt32>(text.size()));
            const bool acceptable = std::all_of(text.begin(), text.end(),
                                                [](char c) { return IsAcceptable(static_cast<UInt8>(c)); });
            if (fits && acceptable) {
                PostAction(new LTEPasteAction(this, text));
            } else {
                SysBeep(kRejectBeep);
            }
            return true;
        }
        case cmd_Clear: PostAction(new LTEClearAction(this)); return true;
        default: return LEditText::ObeyCommand(command, param);
    }
}
