// A stream over the bytes of one resource (type and ID), read and written in place, a slice at a time, without
// loading the whole resource; and the reader of a version record in the 'vers' format from any stream.
#pragma once

#include "CarbonTypes.h"
#include "LStream.h"

class CResourceStream : public LStream {
public:
    CResourceStream() = default;
    // Opens an existing resource: in the current resource file only (oneDeep) or in the whole chain.
    CResourceStream(ResType type, SInt16 id, bool oneDeep);
    // Creates the resource, empty, with the name.
    CResourceStream(ResType type, SInt16 id, ConstStr255Param name);
    ~CResourceStream() override;
    CResourceStream(const CResourceStream&) = delete;
    CResourceStream& operator=(const CResourceStream&) = delete;

    void SetDataHandle(ResType type, SInt16 id, bool oneDeep);
    void SetDataHandle(ResType type, SInt16 id, ConstStr255Param name);
    void ReleaseDataHandle();
    bool HasResource() const { return mResource != nullptr; }

    // Sets the resource's size; throws resNotFound without a resource.
    void SetLength(SInt32 length) override;
    // Past the end: the bytes up to the end, count shortened, and readErr.
    ExceptionCode GetBytes(void* buffer, SInt32& count) override;
    // Past the end the resource grows; when it cannot, what fits is written and the error answered.
    ExceptionCode PutBytes(const void* buffer, SInt32& count) override;

private:
    void Open(ResType type, SInt16 id, bool oneDeep);

    Handle mResource = nullptr;
    ResType mType = 0;
    SInt16 mID = 0;
};

struct NumVersion {
    UInt8 majorRev = 0;
    UInt8 minorAndBugRev = 0;
    UInt8 stage = 0;
    UInt8 nonRelRev = 0;
};

struct VersRec {
    NumVersion numericVersion;
    SInt16 countryCode = 0;
    Str255 shortVersion = {0};
    Str255 reallyLongVersion = {0};
};

// The numeric version, the region code (big-endian) and the two length-prefixed version strings, in that order.
void ReadVersRec(LStream& stream, VersRec& record);
