// The init-table image format that the node-controller family's firmware applies at start-up: blocks of register
// writes. A block header is 0x00, bits 47..24 of the block's base address (3 bytes, most significant first) and
// the access width; each record is a data count, bits 23..0 of the target address (3 bytes) and the data; the
// next block's leading 0x00 ends a block, and 00 FF FF FF ends the image. The first byte of the image doubles as
// the image's validity flag (0x00 valid), which the first block header's 0x00 satisfies.
#pragma once

#include <cstddef>

#include "MacTypes.h"

namespace inittable {

enum class Width : UInt8 { Byte = 0, Word16 = 1, Quadlet = 2 };

constexpr UInt32 kBlockHeaderBytes = 5;
constexpr UInt32 kRecordHeaderBytes = 4;
constexpr UInt32 kEndBytes = 4;
constexpr UInt8 kValidityCode = 0x00;
constexpr UInt8 kInvalidityCode = 0xFF;

constexpr UInt32 recordBytes(UInt32 dataBytes) { return kRecordHeaderBytes + dataBytes; }

// Writes blocks and records one after the other into a buffer the caller sized with the functions above.
class ImageWriter {
public:
    explicit ImageWriter(UInt8* out) : m_out(out) {}

    void beginBlock(UInt64 base, Width width) {
        put(0x00);
        put(static_cast<UInt8>(base >> 40));
        put(static_cast<UInt8>(base >> 32));
        put(static_cast<UInt8>(base >> 24));
        put(static_cast<UInt8>(width));
    }
    // A record at the low 24 bits of the address.
    void record(UInt64 address, const UInt8* data, UInt32 count) {
        put(static_cast<UInt8>(count));
        put(static_cast<UInt8>(address >> 16));
        put(static_cast<UInt8>(address >> 8));
        put(static_cast<UInt8>(address));
        for (UInt32 i = 0; i < count; ++i) put(data[i]);
    }
    template <std::size_t N>
    void record(UInt64 address, const UInt8 (&data)[N]) {
        record(address, data, static_cast<UInt32>(N));
    }
    void end() {
        put(0x00);
        put(0xFF);
        put(0xFF);
        put(0xFF);
    }
    UInt32 written() const { return m_written; }

private:
    void put(UInt8 byte) { m_out[m_written++] = byte; }

    UInt8* m_out;
    UInt32 m_written = 0;
};

}  // namespace inittable
