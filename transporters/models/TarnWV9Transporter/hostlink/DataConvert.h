// Byte order of multi-byte values held in byte buffers: M forms are most significant byte first (the bus and the
// configuration ROM), I forms least significant byte first (values the board's firmware keeps in its own order).
#pragma once

#include "MacTypes.h"

class DataConvert {
public:
    static constexpr UInt32 Get2M(const UInt8* p) { return (UInt32{p[0]} << 8) | p[1]; }
    static constexpr UInt32 Get3M(const UInt8* p) { return (UInt32{p[0]} << 16) | (UInt32{p[1]} << 8) | p[2]; }
    static constexpr UInt32 Get4M(const UInt8* p) { return (UInt32{p[0]} << 24) | Get3M(p + 1); }

    static constexpr UInt32 Get2I(const UInt8* p) { return (UInt32{p[1]} << 8) | p[0]; }
    static constexpr UInt32 Get3I(const UInt8* p) { return (UInt32{p[2]} << 16) | (UInt32{p[1]} << 8) | p[0]; }
    static constexpr UInt32 Get4I(const UInt8* p) { return (UInt32{p[3]} << 24) | Get3I(p); }

    static constexpr void Set2M(UInt8* p, UInt32 v) { StoreM(p, v, 2); }
    static constexpr void Set3M(UInt8* p, UInt32 v) { StoreM(p, v, 3); }
    static constexpr void Set4M(UInt8* p, UInt32 v) { StoreM(p, v, 4); }

    static constexpr void Set2I(UInt8* p, UInt32 v) { StoreI(p, v, 2); }
    static constexpr void Set3I(UInt8* p, UInt32 v) { StoreI(p, v, 3); }
    static constexpr void Set4I(UInt8* p, UInt32 v) { StoreI(p, v, 4); }

private:
    // The low `count` bytes of v, most significant first.
    static constexpr void StoreM(UInt8* p, UInt32 v, UInt32 count) {
        for (UInt32 i = 0; i < count; ++i) p[i] = static_cast<UInt8>(v >> (8 * (count - 1 - i)));
    }
    // The low `count` bytes of v, least significant first.
    static constexpr void StoreI(UInt8* p, UInt32 v, UInt32 count) {
        for (UInt32 i = 0; i < count; ++i) p[i] = static_cast<UInt8>(v >> (8 * i));
    }
};
