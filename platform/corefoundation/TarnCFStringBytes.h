// Stand-in extension: a string's characters as bytes of an encoding, whole, each character the encoding lacks as
// the loss byte (with 0, the text ends before the first such character). What CFStringGetBytes gives, measured
// and copied in one call.
#pragma once

#include <string>

#include "CFString.h"

std::string TarnCFStringBytes(CFStringRef string, CFStringEncoding encoding, UInt8 lossByte);
