// CFURL stand-in: file URLs only. A URL keeps the path it was made from, which for this system is a Mac path
// ("/Library/Application Support/..."); the layers that open files map it under the system root with
// platform::HostPath.
#pragma once

#include "CFBase.h"

using CFURLRef = const struct __CFURL*;

enum CFURLPathStyle : CFIndex {
    kCFURLPOSIXPathStyle = 0,
    kCFURLHFSPathStyle = 1,
    kCFURLWindowsPathStyle = 2,
};

// POSIX paths only: another style, a null or an empty path gives null. Repeated and trailing slashes are dropped.
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef filePath, CFURLPathStyle pathStyle,
                                       Boolean isDirectory);
// The same from UTF-8 path bytes.
CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef allocator, const UInt8* buffer, CFIndex bufLen,
                                                 Boolean isDirectory);
// The path without a trailing slash ("/" stays "/"); null for a style other than POSIX.
CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle pathStyle);
// The path as NUL-terminated UTF-8; false when it does not fit.
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer, CFIndex maxBufLen);
Boolean CFURLHasDirectoryPath(CFURLRef url);
