/*
 * Keeps a private copy of the caller's bytes and gives out its length, a borrowed pointer or
 * copied ranges.
 */
#include "CFData.h"

#include <cstring>

#include "CFValuesInternal.h"

CFTypeID CFDataGetTypeID() { return cfsim::kDataTypeID; }

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length) {
    // Null bytes are accepted with length 0 and give an empty object.
    if (length < 0 || (bytes == nullptr && length > 0)) return nullptr;
    return new __CFData(std::vector<UInt8>(bytes, bytes + length));
}

CFIndex CFDataGetLength(CFDataRef data) {
    const __CFData* d = cfsim::as<__CFData>(data);
    return d == nullptr ? 0 : static_cast<CFIndex>(d->bytes.size());
}

const UInt8* CFDataGetBytePtr(CFDataRef data) {
    const __CFData* d = cfsim::as<__CFData>(data);
    return d == nullptr || d->bytes.empty() ? nullptr : d->bytes.data();
}

void CFDataGetBytes(CFDataRef data, CFRange range, UInt8* buffer) {
    const __CFData* d = cfsim::as<__CFData>(data);
    // A range is copied whole or not at all: of 4 bytes, location 2 with length 3 ends at 5 and
    // copies nothing.
    if (d == nullptr || buffer == nullptr || range.location < 0 || range.length < 0 ||
        range.location + range.length > static_cast<CFIndex>(d->bytes.size()))
        return;
    if (range.length > 0) std::memcpy(buffer, d->bytes.data() + range.location, static_cast<std::size_t>(range.length));
}
