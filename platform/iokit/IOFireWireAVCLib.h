// IOFireWireLib's AV/C unit interface: FCP commands to the AV/C unit service of a node ("IOFireWireAVCUnit").
// The stand-in has no AV/C units of its own: a test that needs one adds an "IOFireWireAVCUnit" entry with the
// node's "GUID" to the registry and registers the AV/C unit plug-in type with TarnIORegisterPlugInType.
#pragma once

#include "IOCFPlugIn.h"

struct IOFireWireAVCLibUnitInterface {
    IUNKNOWN_C_GUTS;
    IOReturn (*Open)(void* self);
    void (*Close)(void* self);
    // Sends one FCP command frame and waits for its response; *responseLen is the buffer size in, the bytes of
    // the response out.
    IOReturn (*AVCCommand)(void* self, const UInt8* command, UInt32 commandLen, UInt8* response,
                           UInt32* responseLen);
};

// 6AAF2EF7-D476-11D5-B57C-0003934B81A0: plug-in type of an AV/C unit service.
inline constexpr CFUUIDBytes kIOFireWireAVCLibUnitTypeBytes = {0x6A, 0xAF, 0x2E, 0xF7, 0xD4, 0x76, 0x11, 0xD5,
                                                               0xB5, 0x7C, 0x00, 0x03, 0x93, 0x4B, 0x81, 0xA0};
// FC65C030-D498-11D5-878D-0003934B81A0: the AV/C unit interface.
inline constexpr CFUUIDBytes kIOFireWireAVCLibUnitInterfaceBytes = {0xFC, 0x65, 0xC0, 0x30, 0xD4, 0x98, 0x11, 0xD5,
                                                                    0x87, 0x8D, 0x00, 0x03, 0x93, 0x4B, 0x81, 0xA0};
#define kIOFireWireAVCLibUnitTypeID                                                                              \
    CFUUIDGetConstantUUIDWithBytes(nullptr, 0x6A, 0xAF, 0x2E, 0xF7, 0xD4, 0x76, 0x11, 0xD5, 0xB5, 0x7C, 0x00, \
                                   0x03, 0x93, 0x4B, 0x81, 0xA0)
#define kIOFireWireAVCLibUnitInterfaceID                                                                         \
    CFUUIDGetConstantUUIDWithBytes(nullptr, 0xFC, 0x65, 0xC0, 0x30, 0xD4, 0x98, 0x11, 0xD5, 0x87, 0x8D, 0x00, \
                                   0x03, 0x93, 0x4B, 0x81, 0xA0)
