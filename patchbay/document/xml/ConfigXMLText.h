// Texts between the model and configuration files. The model keeps Mac Roman bytes in 256-byte buffers; files
// are UTF-8 XML. Values are escaped on writing so that any nickname reads back, and cut at 255 bytes on
// reading so that they fit the model's buffers.
#pragma once

#include <string>

#include "CFString.h"

// The model text (null: empty) as the UTF-8 content of a double-quoted attribute value, escaped.
std::string ConfigAttrText(const char* macRoman);
// The model text as the UTF-8 content of a CDATA section: "]]>" is split across two sections.
std::string ConfigCDATAText(const char* macRoman);
// The string in Mac Roman, cut at 255 bytes and terminated; empty for null. Characters Mac Roman lacks become
// "?".
void ConfigTextFromString(CFStringRef text, char (&out)[256]);
// A new lower-cased copy (the caller releases it), or null for null.
CFStringRef StrToLower(CFStringRef text);
