// Stand-in extension: the one conversion of text between what the programs keep (UTF-8, as files, the enabler and
// the devices hold names), CFStrings and the framework's Mac Roman, which every layer above uses.
//
// Text that is not valid UTF-8 is read as Mac Roman, the framework's own encoding, byte for byte: every byte is a
// character there, so nothing a file held is lost, and a name an older Mac program wrote in Mac Roman shows as it
// was typed (made Mac Roman again, it is the same bytes). What an encoding cannot hold becomes "?": a character
// Mac Roman lacks, or half a UTF-16 surrogate pair, which UTF-8 cannot carry.
#pragma once

#include <string>

#include "CFString.h"

// A new string of the text (the caller releases it); never null.
CFStringRef TarnCFStringCreateWithText(const std::string& text);
// The string's text as UTF-8, whole; empty for null.
std::string TarnUTF8Of(CFStringRef string);
// The string's text in Mac Roman; empty for null.
std::string TarnMacRomanOfString(CFStringRef string);
// A text as the framework's Mac Roman shows it.
std::string TarnMacRomanOf(const std::string& text);
// Mac Roman text (the framework's, its resources') as UTF-8.
std::string TarnUTF8OfMacRoman(const std::string& macRoman);
