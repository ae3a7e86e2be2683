// Streams of bytes with a marker. Numbers are read and written big-endian, as layouts and resources store them;
// Pascal strings as a length byte and the characters. Reading past the end fails with the 'eof ' exception
// (-39, eofErr) and leaves the marker at the end.
#pragma once

#include <string>
#include <vector>

#include "LException.h"
#include "PPTypes.h"

class LStream {
public:
    LStream() = default;
    LStream(const LStream&) = delete;
    LStream& operator=(const LStream&) = delete;
    virtual ~LStream() = default;

    virtual void SetMarker(SInt32 offset, SInt16 fromWhere);
    SInt32 GetMarker() const { return mMarker; }
    virtual void SetLength(SInt32 length) { mLength = length; }
    SInt32 GetLength() const { return mLength; }
    bool AtEnd() const { return mMarker >= mLength; }

    // count: in, the bytes asked for; out, the bytes moved. Non-zero when fewer could be moved.
    virtual ExceptionCode PutBytes(const void* buffer, SInt32& count) = 0;
    virtual ExceptionCode GetBytes(void* buffer, SInt32& count) = 0;
    // Throws LException(eofErr) when not every byte could be moved.
    void WriteBlock(const void* buffer, SInt32 count);
    void ReadBlock(void* buffer, SInt32 count);

    LStream& operator<<(SInt8 v);
    LStream& operator<<(UInt8 v);
    LStream& operator<<(SInt16 v);
    LStream& operator<<(UInt16 v);
    LStream& operator<<(SInt32 v);
    LStream& operator<<(UInt32 v);
    LStream& operator<<(bool v);
    LStream& operator<<(ConstStr255Param s);
    LStream& operator>>(SInt8& v);
    LStream& operator>>(UInt8& v);
    LStream& operator>>(SInt16& v);
    LStream& operator>>(UInt16& v);
    LStream& operator>>(SInt32& v);
    LStream& operator>>(UInt32& v);
    LStream& operator>>(bool& v);
    LStream& operator>>(Str255 s);

    // A Pascal string as a C++ string (Mac Roman bytes), for layouts built in code.
    void WritePString(const std::string& text);
    std::string ReadPString();

protected:
    SInt32 mMarker = 0;
    SInt32 mLength = 0;
};

enum : SInt16 { streamFrom_Start = 1, streamFrom_End = 2, streamFrom_Marker = 3 };

// A stream over bytes it owns; it grows as it is written.
class LDataStream : public LStream {
public:
    LDataStream() = default;
    LDataStream(const void* bytes, SInt32 length);

    ExceptionCode PutBytes(const void* buffer, SInt32& count) override;
    ExceptionCode GetBytes(void* buffer, SInt32& count) override;
    void SetLength(SInt32 length) override;
    const std::vector<UInt8>& GetBuffer() const { return mBytes; }

private:
    std::vector<UInt8> mBytes;
};
