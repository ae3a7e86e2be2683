// The clipboard: text ('TEXT') as Mac Roman bytes, and the same text as Unicode (the 'utxt' flavour, UTF-16), over
// the Qt clipboard.
#pragma once

#include <string>

#include "CarbonMemory.h"
#include "PPTypes.h"

class UScrap {
public:
    static bool HasData(OSType type);
    // The clipboard's data of the type; empty when there is none.
    static std::string GetText();
    // The data of the type into the handle (resized to it); its byte count, 0 when there is none.
    static SInt32 GetData(OSType type, Handle data);
    static void SetText(const std::string& text);
    static std::u16string GetUnicodeText();
    static void SetUnicodeText(const std::u16string& text);
};
