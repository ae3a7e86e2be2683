// Where two names read alike to a person: every program writes a device's GUID beside its name where another
// device reads the same, so that a person can tell which one. What a person reads is the letters drawn, not the
// bytes: a Hangul word in precomposed syllables ("한") and the same word in conjoining jamo ("한"), or "é" as one
// character and as e with U+0301, are drawn alike. So names are compared as Unicode's canonical composition (NFC)
// makes them, without the invisible marks that isolate a name in a line (BidiIsolation.h). A name that is not
// valid UTF-8 is compared byte for byte. Names in files and device registers are never changed by it.
#pragma once

#include <string>

namespace platform {

// The name as it is compared: its canonical composition, isolation marks taken out.
std::string NameAsRead(const std::string& utf8);

// Whether the two names read alike.
bool NamesReadAlike(const std::string& a, const std::string& b);

}  // namespace platform
