// An edit field that admits only printable single-byte characters (0x20 to 0x7E), typed or pasted: names that
// devices store in plain ASCII. A rejected character also drops the one after it, the second byte of a
// double-byte character.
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
