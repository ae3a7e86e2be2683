#include "CSingleByteTextEdit.h"

#include <algorithm>

#include "CarbonSound.h"
#include "LTEActions.h"
#include "QDText.h"
#include "TextEdit.h"
#include "UScrap.h"

namespace {

// Below the first printable code lie the control characters, and the one code above them that prints nothing is
// DEL; every code of Mac Roman is a single byte.
constexpr UInt8 kFirstPrintable = 0x20;
constexpr UInt8 kDelete = 0x7F;
constexpr SInt16 kRejectBeep = 1;

// A pasted character: printable, as a typed one must be (a character beyond Mac Roman is the "?" it stands as).
bool IsAcceptableUnit(char16_t unit) {
    return unit >= kFirstPrintable && unit != kDelete && !(unit >= 0x80 && unit < 0xA0);
}

}  // namespace

bool CSingleByteTextEdit::IsAcceptable(UInt8 character) {
    char byte = static_cast<char>(character);
    return character >= kFirstPrintable && character != kDelete && CharacterByteType(&byte, 0, smRoman) == smSingleByte;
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
    if (TooManyCharacters(TarnTEKeyLength())) {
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
            std::u16string text = UScrap::GetUnicodeText();
            // The text ends at its length or at a zero character.
            text.erase(std::find(text.begin(), text.end(), u'\0'), text.end());
            const bool fits = !TooManyCharacters(static_cast<SInt32>(text.size()));
            const bool acceptable = std::all_of(text.begin(), text.end(), IsAcceptableUnit);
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
