// An edit field that admits only printable single-byte characters, typed or pasted: every character of the fonts'
// script (Mac Roman) from 0x20 up but 0x7F, so that a name such as "Bühne Süd" can be typed as it is named. A key
// of a character Mac Roman lacks comes as the "?" that stands for it, and the field keeps the character whole
// (TextEdit.h), as the devices keep a name as UTF-8. A rejected character also drops the one after it, the second
// byte of a double-byte character.
#pragma once

#include "LEditText.h"

class CSingleByteTextEdit : public LEditText {
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("SBTe");

    CSingleByteTextEdit(const SPaneInfo& info, LCommander* super, const std::string& text, SInt16 maxChars)
        : LEditText(info, super, text, maxChars) {}
    explicit CSingleByteTextEdit(LStream* stream) : LEditText(stream) {}

    bool HandleKeyPress(const EventRecord& keyEvent) override;
    bool ObeyCommand(CommandT command, void* param) override;

    // Printable and single-byte.
    static bool IsAcceptable(UInt8 character);

private:
    bool mSkipNext = false;
};
