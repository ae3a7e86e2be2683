// Small COM helpers the plug-in exports for its hosts beside its factory; the library itself does not call them.
// They are compiled into the bundle itself (not the library's archive), so the bundle keeps them.
#pragma once

#include "V_GUID.h"

#define TARNASYNC_EXPORT __attribute__((visibility("default")))

namespace tarnasync {

class IUnknown;

// CFPlugInInstanceCreate for the factory and type.
TARNASYNC_EXPORT void* CreateIUnknown(const V_GUID& type, const V_GUID& factory);
// A malloc block of length + 1 16-bit characters: the first length characters of text and a terminating zero;
// null when memory runs out or length is negative. The caller frees it.
TARNASYNC_EXPORT unsigned short* CreateOLEString(const unsigned short* text, int length);
TARNASYNC_EXPORT unsigned short* CreateOLEString(const unsigned short* text);
// The 16-bit characters before the first zero; 0 for null.
TARNASYNC_EXPORT int wideStrLen(const unsigned short* text);

}  // namespace tarnasync
