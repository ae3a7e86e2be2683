// The format of the init table that an HB7-family device replays at power-up, and the two tools that build and
// render its blocks. The table is a sequence of blocks:
//   block header (5 bytes): 0x00; bits 47-40, 39-32, 31-24 of the block's register addresses; access width
//                           (0 = one-byte registers, 1 = 16-bit registers)
//   record (4 + n bytes):   n (1-255); bits 23-16, 15-8, 7-0 of the first register's address; n data bytes for
//                           consecutive registers
//   end of table (4 bytes): 0x00 0xFF 0xFF 0xFF
// A block ends where the next block's header begins with 0x00, where a record would begin with its count. All
// multi-byte values are big-endian.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>

#include "MacTypes.h"

namespace hb7 {

constexpr UInt32 kDumpHeaderBytes = 5;
constexpr UInt32 kDumpRecordHeaderBytes = 4;
constexpr UInt8 kDumpWidthByte = 0;
constexpr UInt8 kDumpWidthWord = 1;
// Template bytes that rendering always overwrites.
constexpr UInt8 kDumpPlaceholder = 0xAA;

// A chip or Tarn block addresses its registers by the base's bits 47-16 and the register offset, so its base
// must have 16 low bits of 0: raises a parameter error (the enabler's exception) otherwise.
void RequireBlockBase(UInt64 base);

// Builds the constant template of one block at compile time: a header, then records in order. The register
// offset of a record is its low 16 address bits; bits 23-16 and the header's address bytes are placeholders
// until rendering puts the block's base in. Done() refuses (at compile time) a template of another size.
template <std::size_t N>
class DumpTemplateBuilder {
public:
    constexpr explicit DumpTemplateBuilder(UInt8 width) {
        m_bytes[0] = 0x00;
        m_bytes[1] = m_bytes[2] = m_bytes[3] = kDumpPlaceholder;
        m_bytes[4] = width;
        m_pos = kDumpHeaderBytes;
    }
    // A record of the given data bytes (kDumpPlaceholder where rendering computes them).
    constexpr DumpTemplateBuilder& Record(UInt32 first, std::initializer_list<UInt8> data) {
        Head(first, data.size());
        for (UInt8 byte : data) m_bytes[m_pos++] = byte;
        return *this;
    }
    // A record of `count` placeholder bytes.
    constexpr DumpTemplateBuilder& Computed(UInt32 first, std::size_t count) {
        Head(first, count);
        for (std::size_t i = 0; i < count; ++i) m_bytes[m_pos++] = kDumpPlaceholder;
        return *this;
    }
    constexpr std::array<UInt8, N> Done() const {
        if (m_pos != N) throw "template size differs from its record map";
        return m_bytes;
    }

private:
    constexpr void Head(UInt32 first, std::size_t count) {
        if (count == 0 || count > 255 || m_pos + kDumpRecordHeaderBytes + count > N) throw "record does not fit";
        m_bytes[m_pos++] = static_cast<UInt8>(count);
        m_bytes[m_pos++] = kDumpPlaceholder;
        m_bytes[m_pos++] = static_cast<UInt8>(first >> 8);
        m_bytes[m_pos++] = static_cast<UInt8>(first);
    }

    std::array<UInt8, N> m_bytes{};
    std::size_t m_pos = 0;
};

// Renders one block from its template: copies it to `out`, puts the base's address bits into the header and
// into every record's first address byte, and then hands out the data bytes of the records in order, for the
// caller to write the computed values.
class DumpBlockWriter {
public:
    template <std::size_t N>
    DumpBlockWriter(UInt8* out, const std::array<UInt8, N>& tmpl, UInt64 base)
        : DumpBlockWriter(out, tmpl.data(), static_cast<UInt32>(N), base) {}
    DumpBlockWriter(UInt8* out, const UInt8* tmpl, UInt32 size, UInt64 base);

    // The data bytes of the next record (the template's are in place).
    UInt8* Next();

private:
    UInt8* m_out;
    UInt32 m_size;
    UInt32 m_next;  // offset of the next record's count byte
};

}  // namespace hb7
