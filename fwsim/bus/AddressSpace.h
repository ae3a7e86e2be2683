// A node's 48-bit address space: register ranges mapped by the device model, each served by a handler. Anything
// not mapped answers address error, as a real node's link does for an address it does not implement.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MacErrors.h"

namespace fwsim {

// One mapped range. Offsets given to the handler are relative to the start of the range, and the node has
// already checked that the whole access lies inside it. Values of locks are host numbers of big-endian data.
// A handler that does not support an access answers type error, as a real register does.
class RegisterRange {
public:
    virtual ~RegisterRange() = default;
    virtual IOReturn read(UInt64 offset, UInt32 length, UInt8* out);
    virtual IOReturn write(UInt64 offset, const UInt8* data, UInt32 length);
    virtual IOReturn lock(UInt64 offset, UInt32 size, UInt64 expected, UInt64 replacement, UInt64& old);
    // The node calls this form, which lets a range see who wrote; by default it is write().
    virtual IOReturn writeFrom(UInt16 source, UInt64 offset, const UInt8* data, UInt32 length) {
        (void)source;
        return write(offset, data, length);
    }
};

// Plain memory: reads, writes and compare-and-swap of 4 or 8 bytes.
class MemoryRange : public RegisterRange {
public:
    explicit MemoryRange(UInt64 length, bool writable = true);
    IOReturn read(UInt64 offset, UInt32 length, UInt8* out) override;
    IOReturn write(UInt64 offset, const UInt8* data, UInt32 length) override;
    IOReturn lock(UInt64 offset, UInt32 size, UInt64 expected, UInt64 replacement, UInt64& old) override;

    std::vector<UInt8>& bytes() { return m_bytes; }
    const std::vector<UInt8>& bytes() const { return m_bytes; }
    UInt32 quadlet(UInt64 offset) const;
    void setQuadlet(UInt64 offset, UInt32 value);

private:
    std::vector<UInt8> m_bytes;
    bool m_writable;
};

class AddressSpace {
public:
    struct Hit {
        RegisterRange* range;
        UInt64 start;
        const std::string* name;
    };

    // Maps a range; overlapping an existing range is a programming error of the device model (std::logic_error).
    void map(UInt64 start, UInt64 length, std::shared_ptr<RegisterRange> range, std::string name);
    std::shared_ptr<MemoryRange> mapMemory(UInt64 start, UInt64 length, std::string name);
    void unmap(UInt64 start);

    // The range that holds all of [offset, offset + length), if any.
    std::optional<Hit> find(UInt64 offset, UInt64 length) const;

private:
    struct Entry {
        UInt64 length;
        std::shared_ptr<RegisterRange> range;
        std::string name;
    };
    std::map<UInt64, Entry> m_ranges;
};

}  // namespace fwsim
