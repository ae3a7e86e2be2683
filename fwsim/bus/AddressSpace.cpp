#include "fwsim/bus/AddressSpace.h"

#include <cstring>
#include <stdexcept>

#include "fwsim/bus/Transaction.h"

namespace fwsim {

IOReturn RegisterRange::read(UInt64, UInt32, UInt8*) { return kIOFireWireTypeError; }
IOReturn RegisterRange::write(UInt64, const UInt8*, UInt32) { return kIOFireWireTypeError; }
IOReturn RegisterRange::lock(UInt64, UInt32, UInt64, UInt64, UInt64&) { return kIOFireWireTypeError; }

MemoryRange::MemoryRange(UInt64 length, bool writable) : m_bytes(length, 0), m_writable(writable) {}

IOReturn MemoryRange::read(UInt64 offset, UInt32 length, UInt8* out) {
    std::memcpy(out, m_bytes.data() + offset, length);
    return kIOReturnSuccess;
}

IOReturn MemoryRange::write(UInt64 offset, const UInt8* data, UInt32 length) {
    if (!m_writable) return kIOFireWireTypeError;
    std::memcpy(m_bytes.data() + offset, data, length);
    return kIOReturnSuccess;
}

IOReturn MemoryRange::lock(UInt64 offset, UInt32 size, UInt64 expected, UInt64 replacement, UInt64& old) {
    if (!m_writable) return kIOFireWireTypeError;
    UInt8* at = m_bytes.data() + offset;
    old = size == 8 ? loadBig64(at) : loadBig32(at);
    if (old == expected) {
        if (size == 8) storeBig64(at, replacement);
        else storeBig32(at, static_cast<UInt32>(replacement));
    }
    return kIOReturnSuccess;
}

UInt32 MemoryRange::quadlet(UInt64 offset) const { return loadBig32(m_bytes.data() + offset); }
void MemoryRange::setQuadlet(UInt64 offset, UInt32 value) { storeBig32(m_bytes.data() + offset, value); }

void AddressSpace::map(UInt64 start, UInt64 length, std::shared_ptr<RegisterRange> range, std::string name) {
    if (length == 0 || range == nullptr) throw std::logic_error("fwsim: empty register range " + name);
    auto next = m_ranges.lower_bound(start);
    if (next != m_ranges.end() && next->first < start + length)
        throw std::logic_error("fwsim: register range " + name + " overlaps " + next->second.name);
    if (next != m_ranges.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second.length > start)
            throw std::logic_error("fwsim: register range " + name + " overlaps " + prev->second.name);
    }
    m_ranges.emplace(start, Entry{length, std::move(range), std::move(name)});
}

std::shared_ptr<MemoryRange> AddressSpace::mapMemory(UInt64 start, UInt64 length, std::string name) {
    auto memory = std::make_shared<MemoryRange>(length);
    map(start, length, memory, std::move(name));
    return memory;
}

void AddressSpace::unmap(UInt64 start) { m_ranges.erase(start); }

std::optional<AddressSpace::Hit> AddressSpace::find(UInt64 offset, UInt64 length) const {
    auto next = m_ranges.upper_bound(offset);
    if (next == m_ranges.begin()) return std::nullopt;
    auto it = std::prev(next);
    const UInt64 start = it->first;
    const UInt64 end = start + it->second.length;
    if (offset < start || offset + length > end) return std::nullopt;
    return Hit{it->second.range.get(), start, &it->second.name};
}

}  // namespace fwsim
