// Texts of the model: NUL-terminated UTF-8 in 256-byte buffers from the array allocator, as the configuration
// files, the enabler and the devices' name registers hold them, so that every name comes back out as it came in.
// A holder adopts the buffer a setter is given and frees it (and the one it replaces) itself, so callers never
// free model texts. What shows a text in the framework's Mac Roman converts it there with the platform's one
// conversion, which comes with this header (TarnMacRomanOf, TarnUTF8OfMacRoman, TarnUTF8Of).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <memory>
#include <string>

#include "TarnCFStringText.h"

inline constexpr std::size_t kTarnTextSize = 256;

// Copies text into target, a 256-byte buffer (a new one when target is null), cut to its whole characters
// (Characters.h) within 255 bytes and always terminated; a null text gives an empty one. Null only when a new
// buffer cannot be had.
char* DupXMLstr(const char* text, char* target = nullptr);

// printf into a buffer of size bytes, cut to fit and always terminated.
void TarnFormatText(char* buffer, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

class CTarnText {
public:
    // Takes text over; the buffer held before is freed unless it is the same one handed back.
    void Adopt(char* text) {
        if (text != m_text.get()) m_text.reset(text);
    }
    char* Get() const { return m_text.get(); }
    // Hands the buffer over to another holder; this one is left empty.
    char* Take() { return m_text.release(); }

private:
    std::unique_ptr<char[]> m_text;
};
