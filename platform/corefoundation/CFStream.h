// CFStream stand-in: read streams on files. A stream is made closed, opened once, read to its end and closed.
#pragma once

#include "CFBase.h"
#include "CFURL.h"

using CFReadStreamRef = struct __CFReadStream*;

enum CFStreamStatus : CFIndex {
    kCFStreamStatusNotOpen = 0,
    kCFStreamStatusOpening = 1,
    kCFStreamStatusOpen = 2,
    kCFStreamStatusReading = 3,
    kCFStreamStatusWriting = 4,
    kCFStreamStatusAtEnd = 5,
    kCFStreamStatusClosed = 6,
    kCFStreamStatusError = 7,
};

// A stream on the file the URL names (a path on this host); null for a URL that is not a file URL.
CFReadStreamRef CFReadStreamCreateWithFile(CFAllocatorRef allocator, CFURLRef fileURL);
// False, with the status kCFStreamStatusError, when the file cannot be opened or the stream was opened before.
Boolean CFReadStreamOpen(CFReadStreamRef stream);
// Up to bufferLength bytes; 0 at the end of the file, -1 when the stream is not open or reading failed.
CFIndex CFReadStreamRead(CFReadStreamRef stream, UInt8* buffer, CFIndex bufferLength);
void CFReadStreamClose(CFReadStreamRef stream);
CFStreamStatus CFReadStreamGetStatus(CFReadStreamRef stream);
