// The family's getter and setter rules over one device value, for the transporter's stream and clock operations.
//
// A getter with `cached` answers from the register caches. Without it, it takes the cached value first, reads the
// device, and when the two differ the device changed behind the transporter: the change counts as a parameter
// change, is recorded in the init-table object and the stored init table is rewritten.
//
// A setter with `cached` skips a value the cache already holds. Otherwise it writes the chip, counts the change,
// records it and rewrites the stored init table. A setting that the device takes only on a stopped stream stops
// the running direction around the write and restarts it afterwards, whatever the write's outcome.
//
// read(value*, cached), write(value) and record(value) return statuses; the first failure is the result.
#pragma once

#include "CHB7Transporter.h"
#include "HB7Status.h"

namespace hb7 {

// Which running direction a setter stops around its write.
enum class Stops { Nothing, Receiver, Transmitter };

// Runs op with the direction stopped when it was running, and starts it again afterwards. A failed stop ends the
// operation; the operation's own failure wins over the restart's.
template <class Op>
OSStatus WhileStopped(CHB7Transporter& t, bool input, Op&& op) {
    bool running = false;
    if (OSStatus status = t.IsRunning(input, &running, true); status != noErr) return status;
    if (running) {
        if (OSStatus status = t.Stop(input); status != noErr) return status;
    }
    OSStatus result = op();
    if (running) {
        const OSStatus restarted = t.Start(input);
        if (result == noErr) result = restarted;
    }
    return result;
}


// The recording steps of a changed value: count the change, record it, rewrite the stored table.
template <class Record>
OSStatus RecordChange(CHB7Transporter& t, Record&& record) {
    t.UpdateParameterGeneration();
    if (OSStatus status = record(); status != noErr) return status;
    return t.InitTableUpdate();
}

template <class T, class Read, class Record>
OSStatus CachedGet(CHB7Transporter& t, T* value, bool cached, Read&& read, Record&& record) {
    if (!t.IsUnderControl()) return kNotUnderControl;
    T held{};
    if (!cached) {
        if (OSStatus status = read(&held, true); status != noErr) return status;
    }
    if (OSStatus status = read(value, cached); status != noErr) return status;
    if (cached || *value == held) return noErr;
    const T changed = *value;
    return RecordChange(t, [&] { return record(changed); });
}

// Writes the value, counts the change, records it and rewrites the stored table, around a stop when asked.
template <class T, class Write, class Record>
OSStatus SetAndRecord(CHB7Transporter& t, T value, Write&& write, Record&& record, Stops stops = Stops::Nothing) {
    auto change = [&]() -> OSStatus {
        if (OSStatus status = write(value); status != noErr) return status;
        return RecordChange(t, [&] { return record(value); });
    };
    if (stops == Stops::Nothing) return change();
    return WhileStopped(t, stops == Stops::Receiver, change);
}

template <class T, class Read, class Write, class Record>
OSStatus CachedSet(CHB7Transporter& t, T value, bool cached, Read&& read, Write&& write, Record&& record,
                   Stops stops = Stops::Nothing) {
    if (!t.IsUnderControl()) return kNotUnderControl;
    if (cached) {
        T current{};
        if (OSStatus status = read(&current); status != noErr) return status;
        if (current == value) return noErr;
    }
    return SetAndRecord(t, value, write, record, stops);
}

}  // namespace hb7
