/*
 * Maps handles to records and counts their references, with one mutex around each operation.
 * Registry entries are found again through a second map and stay in the table at a count of zero,
 * which keeps their handles stable; other kinds leave it on their last release. Ended records are
 * handed to the caller, so their cleanup runs outside the lock.
 */
#include "IOObjectTable.h"

namespace iokitsim {

ObjectTable& ObjectTable::instance() {
    static ObjectTable table;
    return table;
}

io_object_t ObjectTable::entryHandle(fwsim::EntryId entry, bool retain) {
    std::lock_guard lock(m_mutex);
    auto it = m_entryHandles.find(entry);
    // A known entry keeps its handle, and only the count may change. Looked up first without
    // retain and then with it, an entry goes from 0 to 1 under the same number.
    if (it != m_entryHandles.end()) {
        if (retain) ++m_records[it->second].retain;
        return it->second;
    }
    const io_object_t handle = m_next++;
    Record record;
    record.kind = Kind::Entry;
    record.entry = entry;
    record.retain = retain ? 1 : 0;
    m_records.emplace(handle, record);
    m_entryHandles.emplace(entry, handle);
    return handle;
}

io_object_t ObjectTable::add(Record record) {
    std::lock_guard lock(m_mutex);
    const io_object_t handle = m_next++;
    m_records.emplace(handle, std::move(record));
    return handle;
}

std::optional<Record> ObjectTable::find(io_object_t handle) const {
    std::lock_guard lock(m_mutex);
    auto it = m_records.find(handle);
    if (it == m_records.end()) return std::nullopt;
    // Returns a copy, so changing its retain field does not affect the table, while the iterator
    // and notification states behind its shared pointers remain common to both.
    return it->second;
}

fwsim::EntryId ObjectTable::entryOf(io_object_t handle) const {
    std::lock_guard lock(m_mutex);
    auto it = m_records.find(handle);
    return it == m_records.end() || it->second.kind != Kind::Entry ? fwsim::kNoEntry : it->second.entry;
}

kern_return_t ObjectTable::retain(io_object_t handle) {
    std::lock_guard lock(m_mutex);
    auto it = m_records.find(handle);
    if (it == m_records.end()) return kIOReturnBadArgument;
    ++it->second.retain;
    return KERN_SUCCESS;
}

kern_return_t ObjectTable::release(io_object_t handle, std::optional<Record>& ended) {
    std::lock_guard lock(m_mutex);
    auto it = m_records.find(handle);
    if (it == m_records.end() || it->second.retain == 0) return kIOReturnBadArgument;
    // At a count of 2 the first release only lowers it and leaves ended empty; the second moves
    // the record out. An entry stops at 0, where another release is refused but retain can raise
    // it again.
    if (--it->second.retain == 0 && it->second.kind != Kind::Entry) {
        ended = std::move(it->second);
        m_records.erase(it);
    }
    return KERN_SUCCESS;
}

std::optional<Record> ObjectTable::remove(io_object_t handle) {
    std::lock_guard lock(m_mutex);
    auto it = m_records.find(handle);
    if (it == m_records.end() || it->second.kind == Kind::Entry) return std::nullopt;
    Record record = std::move(it->second);
    m_records.erase(it);
    return record;
}

UInt32 ObjectTable::retainCount(io_object_t handle) const {
    std::lock_guard lock(m_mutex);
    auto it = m_records.find(handle);
    return it == m_records.end() ? 0 : it->second.retain;
}

fwsim::EntryId liveEntry(io_object_t handle, fwsim::Network** network) {
    fwsim::Network* net = activeNetwork();
    if (network) *network = net;
    const fwsim::EntryId entry = ObjectTable::instance().entryOf(handle);
    // An entry's handle outlasts the entry itself, so the active network is asked whether it still
    // exists.
    if (net == nullptr || entry == fwsim::kNoEntry || !net->registry().exists(entry)) return fwsim::kNoEntry;
    return entry;
}

}  // namespace iokitsim
