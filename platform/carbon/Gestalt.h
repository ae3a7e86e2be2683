// Gestalt: what the system is. Only the system version is answered: this platform stands in for Mac OS X 10.4.
#pragma once

#include "MacTypes.h"

constexpr OSType gestaltSystemVersion = 0x73797376;  // 'sysv'
// The version as binary-coded decimal, 0x1049 for 10.4.9; 0x1000 and later is Mac OS X.
constexpr SInt32 kTarnSystemVersion = 0x1049;
constexpr OSErr gestaltUndefSelectorErr = -5551;

// noErr with the answer, gestaltUndefSelectorErr for a selector this platform does not know (the response is
// left as it was), paramErr for a null response.
OSErr Gestalt(OSType selector, SInt32* response);
