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

// The running application's bundle: the ".app" folder holding the executable ("X.app/Contents/MacOS/X") when that
// lies under the system root, else the bundle a test named with TarnCFBundleSetMainBundlePath; null when there is
// neither or the folder is not a bundle. Not retained for the caller.
CFBundleRef CFBundleGetMainBundle();
// Stand-in extension for tests: the main bundle is the bundle at this Mac path from now on; null or an empty
// path goes back to the executable's own bundle.
void TarnCFBundleSetMainBundlePath(const char* macPath);
// Stand-in extension: the Mac path of the ".app" folder whose executable lies at this host path
// ("X.app/Contents/MacOS/X" under the system root), or null. The caller releases it.
CFStringRef TarnCFBundleCopyApplicationPathOfExecutable(const char* hostPath);
