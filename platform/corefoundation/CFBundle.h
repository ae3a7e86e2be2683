// CFBundle stand-in: bundle folders laid out as on the Mac, "Name.bundle/Contents/Info.plist" with the executable
// in "Name.bundle/Contents/MacOS/". A bundle URL holds a Mac path, mapped under the system root to open files.
// The same folder always gives the same bundle object, which lives for the whole process.
#pragma once

#include "CFBase.h"
#include "CFDictionary.h"
#include "CFURL.h"

using CFBundleRef = struct __CFBundle*;

extern const CFStringRef kCFBundleExecutableKey;  // "CFBundleExecutable"
extern const CFStringRef kCFBundleNameKey;        // "CFBundleName"
extern const CFStringRef kCFBundleVersionKey;     // "CFBundleVersion"

CFTypeID CFBundleGetTypeID();

// Reads the bundle's Info.plist; does not load its executable. Null when the folder or its Info.plist is
// missing, or the Info.plist is not a well-formed property list with a dictionary at its root. The result is
// retained for the caller.
CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle);
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
