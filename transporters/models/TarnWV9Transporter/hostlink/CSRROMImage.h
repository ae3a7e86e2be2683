// The WV9 board's configuration-ROM image: reading it, writing back the quadlets that changed, and the rewrite
// that gives it the host instrument's module id and name. The board is reached through IROMImageIO, so the
// transporter plugs in its bus access and tests a fake that logs every access.
#pragma once

#include "MacTypes.h"

namespace wv9 {

// Access to the image on the board; offsets count bytes from the start of the image.
class IROMImageIO {
public:
    virtual ~IROMImageIO() = default;
    // Reads *size bytes at offset into buffer; *size holds the bytes asked on entry and the bytes moved on
    // return.
    virtual OSStatus ReadImage(UInt32 offset, UInt32* size, UInt8* buffer) = 0;
    // Writes one quadlet (most significant byte first on the bus) at a quadlet offset.
    virtual OSStatus WriteImageQuadlet(UInt32 offset, UInt32 value) = 0;
    // The most bytes one read of the board's ROM may move (the bus's max_rec for the node).
    virtual UInt32 MaxBytesPerRead() const = 0;
    virtual bool IsUnderControl() const = 0;
};

// What a rewrite came to.
enum class ERewrite {
    kReadFailed,     // the image could not be read (status holds why); nothing was written
    kNotRecognised,  // the image does not have the board's layout; nothing was written
    kUpdated,        // the edited image was written back; written tells whether any quadlet changed
};

struct SRewriteResult {
    ERewrite outcome;
    OSStatus status;  // of the read for kReadFailed, of the write-back for kUpdated, else 0
    bool written;
};

// Reads `length` bytes (at most the image's 512) from the start of the image into buffer, in pieces of at most
// the board's read size (a quadlet when the board gives none). 0 when all arrived; a read failure at once; -19
// for a read that moved no byte or more than asked.
OSStatus CSRROMImageRead(IROMImageIO& io, UInt8* buffer, UInt32 length);

// Writes each quadlet of `changed` that differs from `current` (both hold at least length rounded up to whole
// quadlets) and copies it into `current` once written. *written tells whether any was written; it stays false
// when a write fails, whose status is returned at once. -17 when the board is not under control, -108 for a
// length above the image.
OSStatus CSRROMImageUpdate(IROMImageIO& io, UInt8* current, const UInt8* changed, UInt32 length, bool* written);

// Gives the image the host's module id (24 bits) and name (at most kModuleNameBytes characters, ended by a zero
// byte or by the limit) and writes back what changed.
SRewriteResult RewriteCSRROMImage(IROMImageIO& io, UInt32 moduleID, const char* moduleName);

// The edit alone, in place on a copy of the image (kROMImageBytes bytes): false, with nothing changed, when its
// layout is not the board's: bus information block, root directory, module directory through the root's 0xC7
// entry and its name leaf through entry 4, each wholly inside the image.
bool EditCSRROMImage(UInt8* image, UInt32 moduleID, const char* moduleName);

}  // namespace wv9
