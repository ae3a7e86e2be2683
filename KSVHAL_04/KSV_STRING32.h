// The 36-byte name record a KSV device keeps for a nickname, a firmware revision, a VTR or a sync source: a
// header quadlet (big-endian, carried unchanged), a length byte and 31 text bytes. The text is not terminated
// when all 31 bytes are used. The 31 bytes are what a KSV device keeps of a nickname, the family's row of the
// nickname registers.
#pragma once

#include <string>

#include "MacTypes.h"
#include "NicknameRegisters.h"

struct KSV_STRING32 {
    static constexpr UInt32 kImageBytes = 36;
    static constexpr UInt32 kTextBytes = static_cast<UInt32>(nicknames::kKSVNicknameBytes);
    static_assert(kImageBytes == 4 + 1 + kTextBytes, "a header quadlet, the length byte, the text");

    UInt32 header = 0;
    UInt8 length = 0;
    char text[kTextBytes] = {};

    // From a device image of 36 bytes: the header decoded, the length byte and all 31 text bytes as they are.
    KSV_STRING32& operator=(const UInt8* image);

    // A record the system writes: header 0, the text up to its last whole character within 31 bytes (a letter with
    // its marks, an emoji, a flag: platform::WholeCharactersWithin), zeros after it.
    static KSV_STRING32 FromText(const std::string& value);
    // The text up to the first zero byte, never more than 31 bytes (whatever the length byte says).
    std::string GetString() const;
    // The device image as written: header, length, `length` text bytes (at most 31), the rest zero.
    void PackImage(UInt8* image) const;
};
