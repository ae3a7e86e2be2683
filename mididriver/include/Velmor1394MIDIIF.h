// The user-client protocol of the kernel MIDI service "Velmor1394MIDIDevice": selectors, record sizes, the name
// record, the input record and the change-of-entity notice. The driver speaks it from user space; the simulated
// kernel service answers it. Records are little-endian, packed, every word unsigned 32-bit.
#pragma once

#include "MacTypes.h"

namespace Velmor1394MIDIIF {

inline constexpr const char kClassName[] = "Velmor1394MIDIDevice";

// Which name string to read: the selector that answers it.
enum INDEX : UInt32 { kVendorName = 14, kDeviceName = 15, kModelName = 16 };

// The two notification ports: 0 takes data completions (driver I/O run loop), 1 change-of-entity notices (the run
// loop of the thread that starts the device). The number is the reference the port is registered with.
enum NOTIFY : UInt32 { kDataPort = 0, kEntityPort = 1 };

enum Selector : UInt32 {
    kOpenUserClient = 0,
    kCloseUserClient = 1,
    kOpen = 2,
    kClose = 3,
    kStart = 4,
    kStop = 5,
    kPrepareReadBuffer = 6,
    kUnPrepareReadBuffer = 7,
    kPrepareWriteBuffer = 8,
    kUnPrepareWriteBuffer = 9,
    kReadMIDIDataAsync = 10,
    kWriteMIDIDataAsync = 11,
    kGetGuid = 12,
    kGetVendorID = 13,
    kGetVendorName = 14,
    kGetDeviceName = 15,
    kGetModelName = 16,
    kGetType = 17,
    kGetNumMIDIInputPlugs = 18,
    kGetNumMIDIOutputPlugs = 19,
    kGetMIDIPlugName = 20,
    kGetMIDIInputPlug = 21,
    kGetMIDIOutputPlug = 22,
    kRegisterChangeOfEntity = 23,
    kSelectorCount = 24,
};

// Open answers buffer size, number of read buffers, number of write buffers.
inline constexpr UInt32 kOpenRecordSize = 12;
// Prepare takes buffer size and buffer address, answers the kernel buffer id.
inline constexpr UInt32 kPrepareRecordSize = 8;
inline constexpr UInt32 kBufferIdRecordSize = 4;
// Read request: completion function, refcon, kernel buffer id.
inline constexpr UInt32 kReadRequestSize = 12;
// Write request: completion function, refcon, plug reference number, byte count, buffer object, kernel buffer id.
inline constexpr UInt32 kWriteRequestSize = 24;
// Change-of-entity registration: notice function, refcon.
inline constexpr UInt32 kRegisterRecordSize = 8;
inline constexpr UInt32 kGuidRecordSize = 8;

// A name record: its total size (4 bytes) then the text and a terminating zero. The first call asks for the size
// alone with an output of this many bytes.
inline constexpr UInt32 kNameSizeRecord = 4;

// An input record in a read buffer: plug reference number, byte count n, 64-bit time stamp, then n MIDI bytes.
// Records follow each other without padding.
inline constexpr UInt32 kInputRecordHead = 16;

// Read completion arguments: 0 the valid bytes in the buffer, 1-3 unused by the driver (a number and the two
// halves of a 64-bit value).
inline constexpr UInt32 kReadCompletionArgs = 4;
// Write completion arguments: 0 the byte count, 1 the buffer object of the request.
inline constexpr UInt32 kWriteCompletionArgs = 2;

// A change-of-entity notice carries (kind, direction non-zero for an input plug, plug reference number).
enum NoticeKind : UInt32 { kNameChanged = 0, kPlugRemoved = 1, kPlugAdded = 2, kDeviceStopping = 3 };
inline constexpr UInt32 kNoticeArgs = 3;

// A little-endian word of a record.
inline UInt32 RecordWord(const Byte* at) {
    return UInt32{at[0]} | (UInt32{at[1]} << 8) | (UInt32{at[2]} << 16) | (UInt32{at[3]} << 24);
}
inline void PutRecordWord(Byte* at, UInt32 value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<Byte>(value >> (8 * i));
}

}  // namespace Velmor1394MIDIIF
