// Little-endian packed fields of the records that cross to the simulated kernel.
#pragma once

#include <string>
#include <vector>

#include "MacTypes.h"

namespace fwsim {

// Does no bounds check: the caller ensures that four bytes exist from `at`. Bytes 01 02 00 00 give
// 0x201.
inline UInt32 recordU32(const std::vector<UInt8>& r, std::size_t at) {
    // Widened before shifting, since a UInt8 would become a signed int.
    return UInt32{r[at]} | (UInt32{r[at + 1]} << 8) | (UInt32{r[at + 2]} << 16) | (UInt32{r[at + 3]} << 24);
}
inline UInt64 recordU64(const std::vector<UInt8>& r, std::size_t at) {
    return UInt64{recordU32(r, at)} | (UInt64{recordU32(r, at + 4)} << 32);
}
inline void putRecordU32(std::vector<UInt8>& r, std::size_t at, UInt32 v) {
    for (std::size_t i = 0; i < 4; ++i) r[at + i] = static_cast<UInt8>(v >> (8 * i));
}
// The low half goes first, matching recordU64.
inline void putRecordU64(std::vector<UInt8>& r, std::size_t at, UInt64 v) {
    putRecordU32(r, at, static_cast<UInt32>(v));
    putRecordU32(r, at + 4, static_cast<UInt32>(v >> 32));
}

}  // namespace fwsim
