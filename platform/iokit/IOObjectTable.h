// Internal to the IOKit stand-in: the process-wide table of io_object_t handles with their retain counts. A
// registry entry keeps one handle for the life of the process; iterators, notifications and connections get a
// handle each and end when their last reference goes. The table never calls into the simulated network while it
// holds its own lock.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "IOKitTypes.h"
#include "fwsim/network/Network.h"

namespace iokitsim {

enum class Kind : UInt8 { Entry, Iterator, Notification, Connection };

struct IteratorState {
    std::mutex mutex;  // a matching notification appends from the network's side
    std::vector<fwsim::EntryId> items;
    std::size_t next = 0;
    // A matching notification's iterator: terminated entries are handed out too (a terminate notification's
    // only kind), and it is armed once drained, so the next match calls the callback.
    bool keepsTerminated = false;
    bool armed = false;
};

class Watch;

struct NotificationState {
    NotificationState();
    ~NotificationState();
    std::unique_ptr<Watch> watch;               // what it listens to, on the backend's side (Backend.h)
    std::shared_ptr<std::atomic<bool>> alive;  // deliveries already queued check it
};

struct ConnectionState;

struct Record {
    Kind kind = Kind::Entry;
    UInt32 retain = 1;
    fwsim::EntryId entry = fwsim::kNoEntry;
    std::shared_ptr<IteratorState> iterator;
    std::shared_ptr<NotificationState> notification;
    std::shared_ptr<ConnectionState> connection;
};

class ObjectTable {
public:
    static ObjectTable& instance();

    // The entry's handle, with one more reference when retain is set.
    io_object_t entryHandle(fwsim::EntryId entry, bool retain);
    io_object_t add(Record record);
    std::optional<Record> find(io_object_t handle) const;
    fwsim::EntryId entryOf(io_object_t handle) const;

    kern_return_t retain(io_object_t handle);
    // When an iterator, notification or connection loses its last reference it leaves the table and comes back
    // in `ended`, so the caller can end it outside the table's lock.
    kern_return_t release(io_object_t handle, std::optional<Record>& ended);
    // Takes a connection out of the table whatever its count (IOServiceClose).
    std::optional<Record> remove(io_object_t handle);
    UInt32 retainCount(io_object_t handle) const;

private:
    mutable std::mutex m_mutex;
    std::unordered_map<io_object_t, Record> m_records;
    std::unordered_map<fwsim::EntryId, io_object_t> m_entryHandles;
    io_object_t m_next = 0x2003;
};

// The network IOKit works on now, or null. The first call with none active may build the studio of a program
// started by hand (IOStudio.cpp).
fwsim::Network* activeNetwork();
// The active network's entry behind a handle, or kNoEntry when the handle names no entry of it.
fwsim::EntryId liveEntry(io_object_t handle, fwsim::Network** network = nullptr);

}  // namespace iokitsim
