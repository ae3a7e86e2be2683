/*
 * Turns messages into length-prefixed byte frames and back, and packs the fields inside their
 * payloads. A sender fills a PayloadWriter, moves its bytes into a Message and passes that to
 * encodeFrame. On the other side FrameDecoder collects stream bytes in feed, next cuts whole
 * frames out of them, and a PayloadReader walks each payload. Payloads carry no field tags, so
 * reads must follow the order and widths of the writes. Bad framing leaves the decoder refused,
 * while bad fields throw WireError.
 */
#include "fwsim/daemon/WireFormat.h"

#include <cstring>

namespace fwsim::wire {

namespace {

void put16(UInt8* at, UInt16 value) {
    at[0] = static_cast<UInt8>(value);
    at[1] = static_cast<UInt8>(value >> 8);
}

// Shifting instead of copying memory keeps the byte order the same on every host: 0x01020304
// becomes 04 03 02 01.
void put32(UInt8* at, UInt32 value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<UInt8>(value >> (8 * i));
}

UInt16 get16(const UInt8* at) { return static_cast<UInt16>(at[0] | (at[1] << 8)); }

UInt32 get32(const UInt8* at) {
    UInt32 value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}

}  // namespace

std::vector<UInt8> encodeFrame(const Message& message) {
    // Checked before the length is narrowed to 32 bits for the header, and against the same bound
    // the decoder applies.
    if (message.payload.size() > kMaxPayload) {
        throw WireError(std::string("a ") + messageTypeName(message.type) + " payload of " +
                        std::to_string(message.payload.size()) + " bytes is beyond the limit of " +
                        std::to_string(kMaxPayload));
    }
    std::vector<UInt8> frame(kHeaderSize + message.payload.size());
    std::memcpy(frame.data(), kMagic, sizeof kMagic);
    put16(frame.data() + 4, kProtocolVersion);
    put16(frame.data() + 6, static_cast<UInt16>(message.type));
    put32(frame.data() + 8, message.id);
    put32(frame.data() + 12, static_cast<UInt32>(message.payload.size()));
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (!message.payload.empty()) std::memcpy(frame.data() + kHeaderSize, message.payload.data(), message.payload.size());
    return frame;
}

void FrameDecoder::feed(const UInt8* bytes, std::size_t size) {
    if (refused() || size == 0) return;
    // Drop what was handed out before the buffer grows again.
    if (m_start > 0) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_start));
        m_start = 0;
    }
    m_buffer.insert(m_buffer.end(), bytes, bytes + size);
}

// The error text doubles as the refused flag, so `why` must not be empty. Buffered bytes are
// discarded, and later feeds are ignored.
FrameDecoder::State FrameDecoder::refuse(std::string why) {
    m_error = std::move(why);
    m_buffer.clear();
    m_start = 0;
    return State::Refused;
}

// Hands out at most one frame per call, so callers repeat it until it stops returning Ready; one
// feed may have brought several frames.
FrameDecoder::State FrameDecoder::next(Message& out) {
    if (refused()) return State::Refused;
    const std::size_t available = buffered();
    const UInt8* header = m_buffer.data() + m_start;
    // The magic is checked as soon as its bytes are in, so a stranger talking is refused without waiting.
    for (std::size_t i = 0; i < std::min(available, sizeof kMagic); ++i) {
        if (header[i] != kMagic[i]) return refuse("not a simulator frame (bad magic)");
    }
    if (available < kHeaderSize) return State::NeedMore;
    const UInt16 version = get16(header + 4);
    // Tested before type and length, so a peer of another version is told about the version and
    // not about a type number unknown here.
    if (version != kProtocolVersion) {
        return refuse("protocol version " + std::to_string(version) + " is not supported (this side speaks " +
                      std::to_string(kProtocolVersion) + ")");
    }
    const UInt16 type = get16(header + 6);
    if (type < kFirstType || type > kLastType) return refuse("unknown message type " + std::to_string(type));
    const UInt32 length = get32(header + 12);
    // Judged from the header alone, so an oversized frame is refused without buffering its
    // payload.
    if (length > kMaxPayload) {
        return refuse("a payload of " + std::to_string(length) + " bytes is beyond the limit of " +
                      std::to_string(kMaxPayload));
    }
    // Nothing is consumed here, so the next call parses the same header again. With 20 bytes
    // buffered and a length of 8, it waits for 24.
    if (available < kHeaderSize + length) return State::NeedMore;
    out.type = static_cast<MessageType>(type);
    out.id = get32(header + 8);
    out.payload.assign(header + kHeaderSize, header + kHeaderSize + length);
    // Only the offset moves; feed erases the consumed bytes later, so draining several frames
    // shifts no memory.
    m_start += kHeaderSize + length;
    return State::Ready;
}

PayloadWriter& PayloadWriter::u8(UInt8 value) {
    m_bytes.push_back(value);
    return *this;
}

PayloadWriter& PayloadWriter::u16(UInt16 value) {
    UInt8 at[2];
    put16(at, value);
    m_bytes.insert(m_bytes.end(), at, at + 2);
    return *this;
}

PayloadWriter& PayloadWriter::u32(UInt32 value) {
    UInt8 at[4];
    put32(at, value);
    m_bytes.insert(m_bytes.end(), at, at + 4);
    return *this;
}

// Low word first, which keeps all eight bytes little-endian.
PayloadWriter& PayloadWriter::u64(UInt64 value) {
    u32(static_cast<UInt32>(value));
    return u32(static_cast<UInt32>(value >> 32));
}

PayloadWriter& PayloadWriter::bytes(const std::vector<UInt8>& value, UInt32 bound) {
    if (value.size() > bound) {
        throw WireError(std::to_string(value.size()) + " bytes are beyond the field's limit of " + std::to_string(bound));
    }
    u32(static_cast<UInt32>(value.size()));
    m_bytes.insert(m_bytes.end(), value.begin(), value.end());
    return *this;
}

PayloadWriter& PayloadWriter::text(const std::string& value, UInt32 bound) {
    return bytes(std::vector<UInt8>(value.begin(), value.end()), bound);
}

// The bound counts words, not bytes: three words take 4 + 12 = 16 bytes.
PayloadWriter& PayloadWriter::words(const std::vector<UInt32>& value, UInt32 bound) {
    if (value.size() > bound) {
        throw WireError(std::to_string(value.size()) + " words are beyond the field's limit of " + std::to_string(bound));
    }
    u32(static_cast<UInt32>(value.size()));
    for (UInt32 word : value) u32(word);
    return *this;
}

void PayloadReader::fail(const std::string& why) const { throw WireError(std::string("malformed ") + m_what + ": " + why); }

// Since m_at never passes the end, the subtraction cannot wrap. The pointer aims into the caller's
// payload, so it holds only while that vector lives unchanged.
const UInt8* PayloadReader::take(std::size_t size) {
    if (m_bytes.size() - m_at < size) fail("it ends early");
    const UInt8* at = m_bytes.data() + m_at;
    m_at += size;
    return at;
}

UInt8 PayloadReader::u8() { return *take(1); }
UInt16 PayloadReader::u16() { return get16(take(2)); }
UInt32 PayloadReader::u32() { return get32(take(4)); }

UInt64 PayloadReader::u64() {
    // Read in its own statement because the order of two u32() calls within one expression is
    // unspecified, and the words could swap.
    const UInt64 low = u32();
    return low | (UInt64{u32()} << 32);
}

bool PayloadReader::flag() {
    const UInt8 value = u8();
    if (value > 1) fail("a flag holds " + std::to_string(value));
    return value == 1;
}

std::vector<UInt8> PayloadReader::bytes(UInt32 bound) {
    const UInt32 count = u32();
    // The bound is tested before take, so an excessive count is reported as such and not as an
    // early end.
    if (count > bound) fail(std::to_string(count) + " bytes are beyond the field's limit of " + std::to_string(bound));
    const UInt8* at = take(count);
    return std::vector<UInt8>(at, at + count);
}

std::string PayloadReader::text(UInt32 bound) {
    const std::vector<UInt8> raw = bytes(bound);
    return std::string(raw.begin(), raw.end());
}

std::vector<UInt32> PayloadReader::words(UInt32 bound) {
    const UInt32 count = u32();
    if (count > bound) fail(std::to_string(count) + " words are beyond the field's limit of " + std::to_string(bound));
    std::vector<UInt32> out;
    out.reserve(count);
    for (UInt32 i = 0; i < count; ++i) out.push_back(u32());
    return out;
}

// Call it after the last field; a longer payload than expected would otherwise go unnoticed.
void PayloadReader::finish() {
    if (m_at != m_bytes.size()) fail(std::to_string(m_bytes.size() - m_at) + " bytes are left over");
}

}  // namespace fwsim::wire
