/*
 * Copies a block template, patches the base address into it, then walks the records by their count
 * bytes. Callers fill records in template order and must leave the count bytes intact.
 */
#include "HB7DumpFormat.h"

#include <cstring>

#include "ETarnException.h"

namespace hb7 {

DumpBlockWriter::DumpBlockWriter(UInt8* out, const UInt8* tmpl, UInt32 size, UInt64 base)
    : m_out(out), m_size(size), m_next(kDumpHeaderBytes) {
    std::memcpy(out, tmpl, size);
    out[1] = static_cast<UInt8>(base >> 40);
    out[2] = static_cast<UInt8>(base >> 32);
    out[3] = static_cast<UInt8>(base >> 24);
    // Steps over data plus the 4-byte record head: a count of 1 at offset 5 moves at from 6 to 11.
    for (UInt32 at = kDumpHeaderBytes + 1; at < size; at += out[at - 1] + kDumpRecordHeaderBytes)
        out[at] = static_cast<UInt8>(base >> 16);
}

void RequireBlockBase(UInt64 base) {
    constexpr UInt64 kRegisterOffsetBits = 0xFFFF;
    if ((base & kRegisterOffsetBits) != 0) VelmorTarn::raise<VelmorTarn::ETarnPlugInParamError>();
}

UInt8* DumpBlockWriter::Next() {
    if (m_next >= m_size) return nullptr;
    UInt8* data = m_out + m_next + kDumpRecordHeaderBytes;
    m_next += m_out[m_next] + kDumpRecordHeaderBytes;
    return data;
}

}  // namespace hb7
