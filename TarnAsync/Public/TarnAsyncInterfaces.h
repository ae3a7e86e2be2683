// TarnAsync's public face: the COM interfaces a host program gets from the plug-in's factory, the records that
// cross them, the result and event codes, and the interface ids.
//
// The interfaces are C++ abstract classes whose table starts with QueryInterface, AddRef and Release (no reserved
// word). The host gets the root object (ITarnAsync) from the factory for the plug-in type kTarnAsyncTypeID, opens
// devices and their ports through it, and hears of bus changes and port traffic through the observer interfaces
// it implements. Widths are those of the 32-bit platform the interfaces were made for: every count, code and
// word is 32 bits.
#pragma once

#include <cstdint>

#include "CFUUID.h"
#include "MacTypes.h"

namespace tarnasync {

using TAResult = SInt32;

// CFPlugIn COM result codes.
enum : TAResult {
    S_OK = 0,
    S_FALSE = 1,
    E_OUTOFMEMORY = static_cast<TAResult>(0x80000002),
    E_INVALIDARG = static_cast<TAResult>(0x80000003),
    E_NOINTERFACE = static_cast<TAResult>(0x80000004),
    E_POINTER = static_cast<TAResult>(0x80000005),
    E_FAIL = static_cast<TAResult>(0x80000008),
};

// 00000000-0000-0000-C000-000000000046
inline constexpr CFUUIDBytes kIUnknownID = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                            0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// C21B0B5C-D9D3-410F-842B-47F179185EEC: the plug-in type, and the interface id of ITarnAsync.
inline constexpr CFUUIDBytes kTarnAsyncTypeID = {0xC2, 0x1B, 0x0B, 0x5C, 0xD9, 0xD3, 0x41, 0x0F,
                                                 0x84, 0x2B, 0x47, 0xF1, 0x79, 0x18, 0x5E, 0xEC};
inline constexpr CFUUIDBytes kITarnAsyncID = kTarnAsyncTypeID;
// 18725C10-A27A-4BD9-A617-C7E71E23382B
inline constexpr CFUUIDBytes kITarnAsyncDevID = {0x18, 0x72, 0x5C, 0x10, 0xA2, 0x7A, 0x4B, 0xD9,
                                                 0xA6, 0x17, 0xC7, 0xE7, 0x1E, 0x23, 0x38, 0x2B};
// E7A400F8-B0CE-4A2F-9B95-86894A2E45BF
inline constexpr CFUUIDBytes kITarnAsyncPortID = {0xE7, 0xA4, 0x00, 0xF8, 0xB0, 0xCE, 0x4A, 0x2F,
                                                  0x9B, 0x95, 0x86, 0x89, 0x4A, 0x2E, 0x45, 0xBF};

// Root observer events; the bit of an event in an observer mask has the event's value.
enum : UInt32 {
    TAE_DEVICECHANGE = 1,  // the device list changed after a bus reset
    TAE_BUSRESET = 2,      // a bus reset happened on a bus that is online
};
// Port observer events.
enum : UInt32 {
    TAPE_DATA = 1,            // a whole message arrived; param1: address of a TAPortData record
    TAPE_RECEIVEERROR = 2,    // a message was broken off and dropped
    TAPE_TRANSMITRESULT = 4,  // param1: 1 success or 0 failure, param2: the message's id given to Output
    TAPE_CONNECTIONLOST = 8,  // the connection could not be re-established
};

// One asynchronous device (280 bytes).
struct TADevEntry {
    UInt64 guid;
    UInt32 moduleVendorId;
    UInt32 moduleModelId;
    UInt16 nicknameWidth;       // the top 4 bits of the nickname leaf's first quadlet
    UInt16 nicknameCharacterSet;  // the upper 16 bits of that quadlet
    UInt16 nicknameLanguage;    // its lower 16 bits
    UInt16 nicknameLength;      // in bytes
    UInt8 nickname[256];        // the text's bytes, zero after them
};
static_assert(sizeof(TADevEntry) == 280);

// Filled by GetDevs; the host frees entries with free().
struct tagTADEVDATA {
    UInt32 count;
    TADevEntry* entries;  // null when count is 0
};

// One asynchronous port of a device (12 bytes).
struct TAPortEntry {
    UInt32 port;  // the index to pass to OpenPort
    UInt32 word;  // the first word of the device's port-table entry, unchanged
    UInt32 size;  // the entry's 16-bit size field
};
static_assert(sizeof(TAPortEntry) == 12);

// Filled by GetPorts; the host frees entries with free().
struct tagTAPORTDATA {
    UInt32 count;
    TAPortEntry* entries;  // null when count is 0
};

// The data of port event TAPE_DATA; both live only during the Event call.
struct TAPortData {
    UInt32 length;
    const UInt8* bytes;
};

class IUnknown {
public:
    virtual TAResult QueryInterface(CFUUIDBytes iid, void** out) = 0;
    virtual UInt32 AddRef() = 0;
    virtual UInt32 Release() = 0;

protected:
    ~IUnknown() = default;  // objects go away through Release
};

class ITarnAsyncObserver : public IUnknown {
public:
    virtual TAResult Event(UInt32 event) = 0;

protected:
    ~ITarnAsyncObserver() = default;
};

class ITarnAsyncPort;

class ITarnAsyncPortObserver : public IUnknown {
public:
    // param1 carries an address for TAPE_DATA, so it is as wide as a pointer.
    virtual TAResult Event(ITarnAsyncPort* port, UInt32 event, std::uintptr_t param1, UInt32 param2) = 0;

protected:
    ~ITarnAsyncPortObserver() = default;
};

class ITarnAsyncPort : public IUnknown {
public:
    virtual TAResult RegisterObserver(UInt32 mask, ITarnAsyncPortObserver* observer) = 0;
    virtual TAResult Output(UInt32 mode, UInt32 length, UInt8* data, UInt32 id) = 0;
    virtual TAResult Reset(UInt32 flags) = 0;

protected:
    ~ITarnAsyncPort() = default;
};

class ITarnAsyncDev : public IUnknown {
public:
    virtual TAResult GetPorts(tagTAPORTDATA* ports) = 0;
    virtual TAResult OpenPort(UInt32 port, ITarnAsyncPort** out) = 0;

protected:
    ~ITarnAsyncDev() = default;
};

class ITarnAsync : public IUnknown {
public:
    virtual TAResult GetDevs(tagTADEVDATA* devices) = 0;
    virtual TAResult OpenDev(UInt64 guid, ITarnAsyncDev** out) = 0;
    virtual TAResult RegisterObserver(UInt32 mask, ITarnAsyncObserver* observer) = 0;

protected:
    ~ITarnAsync() = default;
};

}  // namespace tarnasync
