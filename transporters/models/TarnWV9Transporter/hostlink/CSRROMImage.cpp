/*
 * Gives the board's configuration-ROM image a new module id and name while writing as little as
 * possible. RewriteCSRROMImage reads the whole image, edits a copy and passes both to
 * CSRROMImageUpdate, which writes only the quadlets that differ. The edit finds its place by
 * following the image's own structures, from the bus information block to the root directory, the
 * module directory and the name leaf, each checked against the end of the image.
 */
#include "CSRROMImage.h"

#include <algorithm>
#include <cstring>

#include "ConfigROMDirectory.h"
#include "DataConvert.h"
#include "MacErrors.h"
#include "ROMImageLayout.h"
#include "TarnStatus.h"

namespace wv9 {

OSStatus CSRROMImageRead(IROMImageIO& io, UInt8* buffer, UInt32 length) {
    // A node that reports no block size still answers quadlet reads.
    UInt32 piece = std::min(io.MaxBytesPerRead(), kROMImageBytes);
    if (piece == 0) piece = kQuadletBytes;
    UInt32 done = 0;
    // With a read limit of 200 bytes, the 512-byte image arrives in pieces of 200, 200 and 112. A
    // short read is accepted and the next one continues after it.
    while (done < length) {
        const UInt32 asked = std::min(piece, length - done);
        UInt32 size = asked;
        const OSStatus status = io.ReadImage(done, &size, buffer + done);
        if (status != noErr) return status;
        if (size == 0 || size > asked) return readErr;
        done += size;
    }
    return noErr;
}

OSStatus CSRROMImageUpdate(IROMImageIO& io, UInt8* current, const UInt8* changed, UInt32 length, bool* written) {
    *written = false;
    if (!io.IsUnderControl()) return kTarnDeviceNotOurs;
    if (length > kROMImageBytes) return memFullErr;
    bool any = false;
    for (UInt32 at = 0; at < length; at += kQuadletBytes) {
        if (std::memcmp(current + at, changed + at, kQuadletBytes) == 0) continue;
        const OSStatus status = io.WriteImageQuadlet(at, DataConvert::Get4M(changed + at));
        if (status != noErr) return status;
        // Keeping current in step with the board means that, after a failed write, a second call
        // with the same buffers skips the quadlets already written.
        std::memcpy(current + at, changed + at, kQuadletBytes);
        any = true;
    }
    *written = any;
    return noErr;
}

namespace {

// Bytes of the image from `at` to its end, or 0 when `at` is not inside it.
UInt32 BytesLeft(const UInt8* image, const UInt8* at) {
    if (at == nullptr || at < image || at >= image + kROMImageBytes) return 0;
    return kROMImageBytes - static_cast<UInt32>(at - image);
}

// Attaches a view at `at` with the rest of the image; false when `at` is outside the image or does not hold
// the structure.
bool AttachRest(CConfigROMDirectoryBase& view, UInt8* image, UInt8* at) {
    const UInt32 left = BytesLeft(image, at);
    // Zero bytes left marks a pointer that is null or outside the image, so Attach never sees one.
    return left != 0 && view.Attach(at, left);
}

}  // namespace

bool EditCSRROMImage(UInt8* image, UInt32 moduleID, const char* moduleName) {
    CBusInfoBlock busInfo;
    CRootDirectory root;
    CModuleInfoDirectory module;
    CTextualDescriptor leaf;
    if (!busInfo.Attach(image, kROMImageBytes)) return false;
    if (!AttachRest(root, image, image + busInfo.GetByteSize())) return false;
    if (!AttachRest(module, image, root.GetModuleInfoPtr())) return false;
    UInt8* text = module.GetModelStringPtr();
    if (!AttachRest(leaf, image, text)) return false;

    // The first change comes after all four views are attached, so a refused layout leaves the
    // image untouched.
    module.SetModelID(moduleID);
    // The host's name need not be terminated within its 32 bytes.
    const UInt32 nameLength = static_cast<UInt32>(strnlen(moduleName, kModuleNameBytes));
    // The leaf keeps its size. A name that does not fit leaves the old text in place, though the
    // module id is still changed; one that fills the leaf exactly gets no ending zero.
    if (kTextAt + nameLength <= leaf.GetByteSize()) {
        std::memcpy(text + kTextAt, moduleName, nameLength);
        if (kTextAt + nameLength < leaf.GetByteSize()) text[kTextAt + nameLength] = 0;
        leaf.UpdateCRC();
    }
    return true;
}

SRewriteResult RewriteCSRROMImage(IROMImageIO& io, UInt32 moduleID, const char* moduleName) {
    UInt8 image[kROMImageBytes] = {};
    const OSStatus read = CSRROMImageRead(io, image, kROMImageBytes);
    if (read != noErr) return {ERewrite::kReadFailed, read, false};
    UInt8 copy[kROMImageBytes];
    std::memcpy(copy, image, kROMImageBytes);
    // Only the copy is edited, because image must still hold what the board has for the comparison
    // that follows.
    if (!EditCSRROMImage(copy, moduleID, moduleName)) return {ERewrite::kNotRecognised, noErr, false};
    bool written = false;
    const OSStatus status = CSRROMImageUpdate(io, image, copy, kROMImageBytes, &written);
    return {ERewrite::kUpdated, status, written};
}

}  // namespace wv9
