// A 16-byte identifier built from its eleven parts (32-bit, two 16-bit, eight bytes), kept in host order as the
// COM constructors take it; its bytes are read in CFUUIDBytes order when a CFUUID is made from it.
#pragma once

#include "CFUUID.h"
#include "MacTypes.h"

namespace tarnasync {

struct V_GUID {
    UInt32 data1;
    UInt16 data2;
    UInt16 data3;
    UInt8 data4[8];

    constexpr V_GUID(UInt32 d1, UInt16 d2, UInt16 d3, UInt8 b0, UInt8 b1, UInt8 b2, UInt8 b3, UInt8 b4, UInt8 b5,
                     UInt8 b6, UInt8 b7)
        : data1(d1), data2(d2), data3(d3), data4{b0, b1, b2, b3, b4, b5, b6, b7} {}
    // The identifier whose 16 bytes are the CFUUID's bytes.
    static V_GUID FromBytes(const CFUUIDBytes& bytes);
    CFUUIDBytes Bytes() const;
};
static_assert(sizeof(V_GUID) == 16);

}  // namespace tarnasync
