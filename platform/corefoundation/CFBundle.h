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
extern const CFStringRef kCFBundleIdentifierKey;  // "CFBundleIdentifier"

// Reads the bundle's Info.plist; does not load its executable. Null when the folder or its Info.plist is
// missing, or the Info.plist is not a well-formed property list with a dictionary at its root. The result is
// retained for the caller.
CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle);
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);

// The program's own bundle (not retained for the caller): the one TarnCFBundleSetMainBundleURL named, else the
// ".app" folder the running executable lies in ("X.app/Contents/MacOS/X") when that lies under the system root.
// Null when there is none or its Info.plist cannot be read.
CFBundleRef CFBundleGetMainBundle();
// The file "Contents/Resources/[subDirName/]resourceName[.resourceType]" of the bundle, as a URL holding its path
// on this host; null when the bundle has no such regular file. A name or folder with ".." or a slash where it does
// not belong finds nothing.
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                 CFStringRef subDirName);

// Stand-in extension for programs and tests: the main bundle's folder as a Mac path (null: back to the default).
void TarnCFBundleSetMainBundleURL(CFURLRef bundleURL);
// Stand-in extension: the Mac path of the ".app" folder whose executable lies at this host path
// ("X.app/Contents/MacOS/X" under the system root), or null. The caller releases it.
CFStringRef TarnCFBundleCopyApplicationPathOfExecutable(const char* hostPath);
