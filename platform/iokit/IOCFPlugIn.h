// The IOKit-style COM shape: C tables of function pointers with a reserved first word, reached as
// (*intf)->Call(intf, ...). IOCreatePlugInInterfaceForService resolves a plug-in type for a service to an
// IOCFPlugInInterface; the client asks it for the interface it wants with QueryInterface.
#pragma once

#include "CFDictionary.h"
#include "CFUUID.h"
#include "IOKitTypes.h"

// COM result (0 success, negative failure), reference count, interface id, untyped out pointer.
using HRESULT = SInt32;
using ULONG = UInt32;
using LPVOID = void*;
using REFIID = CFUUIDBytes;

// The first four words of every IOKit-style table.
#define IUNKNOWN_C_GUTS                                                    \
    void* _reserved;                                                       \
    HRESULT (*QueryInterface)(void* thisPointer, REFIID iid, LPVOID* ppv); \
    ULONG (*AddRef)(void* thisPointer);                                    \
    ULONG (*Release)(void* thisPointer)

// 00000000-0000-0000-C000-000000000046
inline constexpr CFUUIDBytes kIOKitIUnknownUUIDBytes = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                        0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// C244E858-109C-11D4-91D4-0050E4C6426F
inline constexpr CFUUIDBytes kIOCFPlugInInterfaceUUIDBytes = {0xC2, 0x44, 0xE8, 0x58, 0x10, 0x9C, 0x11, 0xD4,
                                                              0x91, 0xD4, 0x00, 0x50, 0xE4, 0xC6, 0x42, 0x6F};
#define kIOCFPlugInInterfaceID                                                                                   \
    CFUUIDGetConstantUUIDWithBytes(nullptr, 0xC2, 0x44, 0xE8, 0x58, 0x10, 0x9C, 0x11, 0xD4, 0x91, 0xD4, 0x00, \
                                   0x50, 0xE4, 0xC6, 0x42, 0x6F)

struct IOCFPlugInInterfaceStruct {
    IUNKNOWN_C_GUTS;
    UInt16 version;
    UInt16 revision;
    IOReturn (*Probe)(void* thisPointer, CFDictionaryRef propertyTable, io_service_t service, SInt32* order);
    IOReturn (*Start)(void* thisPointer, CFDictionaryRef propertyTable, io_service_t service);
    IOReturn (*Stop)(void* thisPointer);
};
using IOCFPlugInInterface = IOCFPlugInInterfaceStruct;

// Makes a new plug-in (reference count 1) of the type for the service: the FireWire node type gives the built-in
// IOFireWireLib device plug-in; other types resolve through TarnIORegisterPlugInType. The interface type must be
// kIOCFPlugInInterfaceID. The client calls Start itself when the plug-in needs it. Unknown type or a service that
// cannot take it: kIOReturnUnsupported.
kern_return_t IOCreatePlugInInterfaceForService(io_service_t service, CFUUIDRef pluginType, CFUUIDRef interfaceType,
                                                IOCFPlugInInterface*** theInterface, SInt32* theScore);
// Releases the plug-in interface's reference.
kern_return_t IODestroyPlugInInterface(IOCFPlugInInterface** interface);
