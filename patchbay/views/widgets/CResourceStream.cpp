/*
 * Reads and writes a resource as a stream, directly on disk, without loading its data into memory.
 * Open finds the resource with loading turned off and takes the stream's length from its size on
 * disk. GetBytes and PutBytes then transfer parts at the marker, and PutBytes enlarges the
 * resource when needed. Calls to LStream::SetLength change only the stream's record of the length,
 * while this class's SetLength also resizes the resource.
 */
#include "CResourceStream.h"

#include "CarbonMemory.h"
#include "LException.h"
#include "Resources.h"

namespace {

// What a read past the stream's end answers.
constexpr ExceptionCode kReadPastEnd = -19;  // readErr
// A new empty handle could not be made.
constexpr ExceptionCode kNilPointer = FOUR_CHAR_CODE("nilP");

// Throws the Resource Manager's error of the last call, if any.
void ThrowIfResError() {
    if (const OSErr error = ResError(); error != noErr) {
        throw LException(error);
    }
}

// A length byte and that many characters.
void ReadPascal(LStream& stream, Str255 text) {
    // The length fits in one byte, so even the longest string, 255 characters, fits a Str255.
    UInt8 length = 0;
    stream >> length;
    stream.ReadBlock(text + 1, length);
    text[0] = length;
}

}  // namespace

CResourceStream::CResourceStream(ResType type, SInt16 id, bool oneDeep) { Open(type, id, oneDeep); }

CResourceStream::CResourceStream(ResType type, SInt16 id, ConstStr255Param name) { SetDataHandle(type, id, name); }

CResourceStream::~CResourceStream() { ReleaseDataHandle(); }

void CResourceStream::Open(ResType type, SInt16 id, bool oneDeep) {
    SetResLoad(false);
    Handle resource = oneDeep ? Get1Resource(type, id) : GetResource(type, id);
    // Fetched before loading is turned back on, because ResError reports on the latest Resource
    // Manager call.
    const OSErr error = ResError();
    // Loading is on again before a failed look-up is raised.
    SetResLoad(true);
    if (resource == nullptr) {
        // A look-up can answer null without setting an error; that case is raised as resNotFound.
        throw LException(error != noErr ? error : OSErr{resNotFound});
    }
    mResource = resource;
    mType = type;
    mID = id;
    const SInt32 size = GetResourceSizeOnDisk(resource);
    ThrowIfResError();
    LStream::SetLength(size);
}

void CResourceStream::SetDataHandle(ResType type, SInt16 id, bool oneDeep) {
    // The old resource goes first, so if Open cannot find the new one the stream is left empty.
    ReleaseDataHandle();
    Open(type, id, oneDeep);
    SetMarker(0, streamFrom_Start);
}

void CResourceStream::SetDataHandle(ResType type, SInt16 id, ConstStr255Param name) {
    ReleaseDataHandle();
    Handle empty = NewHandle(0);
    if (empty == nullptr) {
        throw LException(kNilPointer);
    }
    AddResource(empty, type, id, name);
    // If adding fails, the handle is still an ordinary one and is disposed of here. Once added, it
    // belongs to the Resource Manager.
    if (const OSErr error = ResError(); error != noErr) {
        DisposeHandle(empty);
        throw LException(error);
    }
    ReleaseResource(empty);
    // Looks only in the current resource file, which is where AddResource put the new resource.
    Open(type, id, true);
    SetMarker(0, streamFrom_Start);
}

void CResourceStream::ReleaseDataHandle() {
    if (mResource != nullptr) {
        ReleaseResource(mResource);
        mResource = nullptr;
    }
    // The base version is needed here, as this class's SetLength throws once there is no resource.
    LStream::SetLength(0);
    LStream::SetMarker(0, streamFrom_Start);
}

void CResourceStream::SetLength(SInt32 length) {
    if (mResource == nullptr) {
        throw LException(resNotFound);
    }
    // The resource is resized first, so if that fails the stream keeps its old length.
    SetResourceSize(mResource, length);
    ThrowIfResError();
    LStream::SetLength(length);
}

ExceptionCode CResourceStream::GetBytes(void* buffer, SInt32& count) {
    ExceptionCode result = noErr;
    const SInt32 marker = GetMarker();
    // With length 100 and the marker at 90, a request for 20 bytes still reads 10, sets count to
    // 10 and answers kReadPastEnd. An error from the Resource Manager is thrown instead.
    if (marker + count > GetLength()) {
        count = GetLength() - marker;
        result = kReadPastEnd;
    }
    if (mResource == nullptr) {
        count = 0;
        return result;
    }
    if (count > 0) {
        ReadPartialResource(mResource, marker, buffer, count);
        ThrowIfResError();
        LStream::SetMarker(marker + count, streamFrom_Start);
    }
    return result;
}

ExceptionCode CResourceStream::PutBytes(const void* buffer, SInt32& count) {
    ExceptionCode result = noErr;
    const SInt32 marker = GetMarker();
    if (marker + count > GetLength()) {
        try {
            SetLength(marker + count);
        } catch (const LException& error) {
            // If the resource cannot grow, the part that fits is still written and the error is
            // answered: at marker 90 of 100, 10 of 20 bytes.
            count = GetLength() - marker;
            result = error.GetErrorCode();
        }
    }
    if (count > 0) {
        if (mResource != nullptr) {
            WritePartialResource(mResource, marker, buffer, count);
            ThrowIfResError();
        } else {
            count = 0;
        }
        LStream::SetMarker(marker + count, streamFrom_Start);
    }
    return result;
}

void ReadVersRec(LStream& stream, VersRec& record) {
    stream >> record.numericVersion.majorRev >> record.numericVersion.minorAndBugRev >> record.numericVersion.stage >>
        record.numericVersion.nonRelRev >> record.countryCode;
    // The strings are stored one after the other at their actual lengths, so the record cannot be
    // read as one block.
    ReadPascal(stream, record.shortVersion);
    ReadPascal(stream, record.reallyLongVersion);
}
