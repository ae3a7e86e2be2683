// Internal to the stream device: reading the records' strings, answering string results and handles, and
// finding objects by handle or by position.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "fwsim/kernel/KernelService.h"
#include "fwsim/kernel/RecordCodec.h"

namespace fwsim::streamdevice {

// Reads a StringParam of a record: size 0 is no string; otherwise the UTF-8 bytes up to the first NUL.
inline IOReturn readString(const std::vector<UInt8>& record, std::size_t at, const UserMemory& memory,
                           std::string& out) {
    const UInt32 size = recordU32(record, at);
    const UInt32 address = recordU32(record, at + 4);
    out.clear();
    if (size == 0) return kIOReturnSuccess;
    std::vector<UInt8> bytes;
    if (address == 0 || !memory.read(address, size, bytes)) return kIOReturnBadArgument;
    auto end = std::find(bytes.begin(), bytes.end(), UInt8{0});
    out.assign(bytes.begin(), end);
    return kIOReturnSuccess;
}

// A string result in two calls with the scalars (key, size, buffer address): (key, 0, 0) answers the size the
// text needs with its NUL; (key, size, address) writes the text and its NUL into the caller's buffer, which must
// hold them, and answers the same size.
inline IOReturn answerString(KernelCall& call, UserMemory& memory, const std::string& text) {
    const auto needed = static_cast<UInt32>(text.size() + 1);
    const UInt32 size = call.scalarsIn[1];
    const UInt32 address = call.scalarsIn[2];
    if (size != 0 || address != 0) {
        if (size < needed) return kIOReturnNoSpace;
        if (!memory.write(address, reinterpret_cast<const UInt8*>(text.c_str()), needed)) return kIOReturnBadArgument;
    }
    call.scalarsOut = {needed};
    return kIOReturnSuccess;
}

inline std::vector<UInt8> handleRecord(UInt32 handle) {
    std::vector<UInt8> r(4);
    putRecordU32(r, 0, handle);
    return r;
}

template <class Table>
auto* lookup(Table& table, UInt32 handle) {
    auto it = table.find(handle);
    return it == table.end() ? nullptr : &it->second;
}

// The handle of the index-th entry (in handle order, that is creation order) that the filter accepts; 0 when
// there is none.
template <class Table, class Filter>
UInt32 nthHandle(const Table& table, UInt32 index, Filter accept) {
    for (const auto& [handle, entry] : table)
        if (accept(entry) && index-- == 0) return handle;
    return 0;
}

template <class Table, class Filter>
UInt32 countOf(const Table& table, Filter accept) {
    return static_cast<UInt32>(
        std::count_if(table.begin(), table.end(), [&](const auto& e) { return accept(e.second); }));
}

}  // namespace fwsim::streamdevice
