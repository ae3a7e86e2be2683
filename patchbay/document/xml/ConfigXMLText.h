// Texts between the model and configuration files. The model keeps UTF-8 in 256-byte buffers, as the files do;
// values are escaped on writing so that any nickname reads back, and cut to their whole characters within 255
// bytes on reading so that they fit the model's buffers.
#pragma once

#include <string>

#include "CFString.h"

// The model text (null: empty) as the content of a double-quoted attribute value, escaped.
std::string ConfigAttrText(const char* text);
// The model text as the content of a CDATA section: "]]>" is split across two sections.
std::string ConfigCDATAText(const char* text);
// The string in UTF-8, cut to its whole characters within 255 bytes and terminated; empty for null.
void ConfigTextFromString(CFStringRef text, char (&out)[256]);
// A new lower-cased copy (the caller releases it), or null for null.
CFStringRef StrToLower(CFStringRef text);
