/*
 * Turns numbers and strings into bytes and back, in the same byte order on any host. The typed
 * operators go through WriteBlock and ReadBlock, which call the virtual PutBytes and GetBytes and
 * turn a short move into an exception. LDataStream supplies those two over a vector, keeping
 * mLength equal to the vector's size. Reading and writing share one marker, so it must be set back
 * before bytes just written can be read.
 */
#include "LStream.h"

#include <algorithm>
#include <cstring>

// An unknown fromWhere counts from the start. The result is held within the stream: with a length
// of 10, -3 from the end gives 7, and 5 from the end stays at 10.
void LStream::SetMarker(SInt32 offset, SInt16 fromWhere) {
    SInt32 base = 0;
    if (fromWhere == streamFrom_End) {
        base = mLength;
    } else if (fromWhere == streamFrom_Marker) {
        base = mMarker;
    }
    mMarker = std::clamp(base + offset, SInt32{0}, mLength);
}

void LStream::WriteBlock(const void* buffer, SInt32 count) {
    SInt32 moved = count;
    // The count is passed as a copy because the call may change it, and the comparison needs the
    // count asked for.
    if (PutBytes(buffer, moved) != 0 || moved != count) {
        throw LException(err_EndOfFile);
    }
}

void LStream::ReadBlock(void* buffer, SInt32 count) {
    SInt32 moved = count;
    if (GetBytes(buffer, moved) != 0 || moved != count) {
        throw LException(err_EndOfFile);
    }
}

namespace {

template <typename T>
void putBig(LStream& s, T v) {
    using U = std::make_unsigned_t<T>;
    U u = static_cast<U>(v);
    UInt8 bytes[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        // Fills from the back, lowest byte first: 0x1234 puts 0x34 in bytes[1], then 0x12 in
        // bytes[0].
        bytes[sizeof(T) - 1 - i] = static_cast<UInt8>(u & 0xFF);
        u = static_cast<U>(u >> 8);
    }
    s.WriteBlock(bytes, sizeof(T));
}

template <typename T>
T getBig(LStream& s) {
    using U = std::make_unsigned_t<T>;
    UInt8 bytes[sizeof(T)];
    s.ReadBlock(bytes, sizeof(T));
    U u = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        // The reverse of putBig: 0x12 then 0x34 gives 0x12, then 0x1234.
        u = static_cast<U>((u << 8) | bytes[i]);
    }
    return static_cast<T>(u);
}

}  // namespace

LStream& LStream::operator<<(SInt8 v) { return putBig(*this, v), *this; }
LStream& LStream::operator<<(UInt8 v) { return putBig(*this, v), *this; }
LStream& LStream::operator<<(SInt16 v) { return putBig(*this, v), *this; }
LStream& LStream::operator<<(UInt16 v) { return putBig(*this, v), *this; }
LStream& LStream::operator<<(SInt32 v) { return putBig(*this, v), *this; }
LStream& LStream::operator<<(UInt32 v) { return putBig(*this, v), *this; }
LStream& LStream::operator<<(bool v) { return putBig(*this, static_cast<UInt8>(v ? 1 : 0)), *this; }
LStream& LStream::operator<<(ConstStr255Param s) {
    WriteBlock(s, s[0] + 1);
    return *this;
}
LStream& LStream::operator>>(SInt8& v) { return v = getBig<SInt8>(*this), *this; }
LStream& LStream::operator>>(UInt8& v) { return v = getBig<UInt8>(*this), *this; }
LStream& LStream::operator>>(SInt16& v) { return v = getBig<SInt16>(*this), *this; }
LStream& LStream::operator>>(UInt16& v) { return v = getBig<UInt16>(*this), *this; }
LStream& LStream::operator>>(SInt32& v) { return v = getBig<SInt32>(*this), *this; }
LStream& LStream::operator>>(UInt32& v) { return v = getBig<UInt32>(*this), *this; }
LStream& LStream::operator>>(bool& v) { return v = getBig<UInt8>(*this) != 0, *this; }
LStream& LStream::operator>>(Str255 s) {
    // A Str255 has room for 255 characters after its length, so no length byte can overrun it.
    s[0] = getBig<UInt8>(*this);
    ReadBlock(s + 1, s[0]);
    return *this;
}

void LStream::WritePString(const std::string& text) {
    // The length byte can count no further than 255, so longer text is cut there.
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    *this << static_cast<UInt8>(n);
    WriteBlock(text.data(), static_cast<SInt32>(n));
}

std::string LStream::ReadPString() {
    Str255 s;
    *this >> s;
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

LDataStream::LDataStream(const void* bytes, SInt32 length) {
    const auto* p = static_cast<const UInt8*>(bytes);
    mBytes.assign(p, p + std::max(length, SInt32{0}));
    mLength = static_cast<SInt32>(mBytes.size());
}

ExceptionCode LDataStream::PutBytes(const void* buffer, SInt32& count) {
    const auto at = static_cast<std::size_t>(mMarker);
    const auto n = static_cast<std::size_t>(std::max(count, SInt32{0}));
    // Only the part past the end makes the buffer grow: 5 bytes written at 8 in a stream of 10
    // replace 2 and add 3, for a length of 13.
    if (at + n > mBytes.size()) {
        mBytes.resize(at + n);
        mLength = static_cast<SInt32>(mBytes.size());
    }
    if (n > 0) {
        std::memcpy(mBytes.data() + at, buffer, n);
    }
    mMarker += static_cast<SInt32>(n);
    return 0;
}

ExceptionCode LDataStream::GetBytes(void* buffer, SInt32& count) {
    const SInt32 wanted = std::max(count, SInt32{0});
    // A short read still delivers what is left: with 4 wanted and 3 remaining, 3 are copied and
    // the error is returned.
    count = std::min(wanted, mLength - mMarker);
    if (count > 0) {
        std::memcpy(buffer, mBytes.data() + mMarker, static_cast<std::size_t>(count));
    }
    mMarker += count;
    return count == wanted ? 0 : err_EndOfFile;
}

void LDataStream::SetLength(SInt32 length) {
    mBytes.resize(static_cast<std::size_t>(std::max(length, SInt32{0})));
    mLength = static_cast<SInt32>(mBytes.size());
    // Keeps the marker from lying past a shortened end, where GetBytes would work out a negative
    // count.
    mMarker = std::min(mMarker, mLength);
}
