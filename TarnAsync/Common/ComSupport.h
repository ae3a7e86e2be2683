// Small COM helpers the plug-in exports for its hosts; the library itself does not call them.
#pragma once

#include "V_GUID.h"

namespace tarnasync {

class IUnknown;

// CFPlugInInstanceCreate for the factory and type.
void* CreateIUnknown(const V_GUID& type, const V_GUID& factory);
// A malloc block of length + 1 16-bit characters: the first length characters of text and a terminating zero;
// null when memory runs out or length is negative. The caller frees it.
unsigned short* CreateOLEString(const unsigned short* text, int length);
unsigned short* CreateOLEString(const unsigned short* text);
// The 16-bit characters before the first zero; 0 for null.
int wideStrLen(const unsigned short* text);

}  // namespace tarnasync
