// The clipboard: text ('TEXT') as Mac Roman bytes, over the Qt clipboard.
#pragma once

#include <string>

#include "PPTypes.h"

class UScrap {
public:
    static bool HasData(OSType type);
    // The clipboard's data of the type; empty when there is none.
    static std::string GetText();
    static void SetText(const std::string& text);
};
