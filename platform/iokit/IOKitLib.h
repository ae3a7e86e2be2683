// IOKit stand-in: the registry of the simulated machine (fwsim), matching by class, iterators, properties,
// interest notifications delivered on a CFRunLoop, and user-client connections to simulated kernel services.
// The registry is that of the active simulated network; with none active it is empty.
#pragma once

#include "CFBase.h"
#include "CFDictionary.h"
#include "CFRunLoop.h"
#include "IOKitTypes.h"

// --- Master port and objects.
kern_return_t IOMasterPort(mach_port_t bootstrapPort, mach_port_t* masterPort);
// Adds / removes one reference. Releasing an iterator, a notification or a connection for the last time ends it;
// an entry keeps its handle. Releasing a handle with no reference left answers kIOReturnBadArgument.
kern_return_t IOObjectRetain(io_object_t object);
kern_return_t IOObjectRelease(io_object_t object);
UInt32 IOObjectGetRetainCount(io_object_t object);
Boolean IOObjectIsEqualTo(io_object_t object, io_object_t anObject);
// The most derived class name of an entry ("IOFireWireController", ...).
kern_return_t IOObjectGetClass(io_object_t object, io_name_t className);
// True when the entry's class is className or derives from it.
Boolean IOObjectConformsTo(io_object_t object, const char* className);

// --- Iterators. IOIteratorNext hands out each object with one reference the caller releases; 0 at the end.
io_object_t IOIteratorNext(io_iterator_t iterator);

// --- Matching. IOServiceMatching makes a dictionary {"IOProviderClass": name}; IOServiceGetMatchingServices
// consumes one reference of it and iterates the services of that class in registry order.
CFMutableDictionaryRef IOServiceMatching(const char* name);
kern_return_t IOServiceGetMatchingServices(mach_port_t masterPort, CFDictionaryRef matching,
                                           io_iterator_t* existing);
io_service_t IOServiceGetMatchingService(mach_port_t masterPort, CFDictionaryRef matching);

// --- Registry planes ("IOService", "IOFireWire").
io_registry_entry_t IORegistryGetRootEntry(mach_port_t masterPort);
kern_return_t IORegistryEntryGetChildIterator(io_registry_entry_t entry, const char* plane, io_iterator_t* iterator);
kern_return_t IORegistryEntryGetParentEntry(io_registry_entry_t entry, const char* plane, io_registry_entry_t* parent);
// Children of the entry, or with kIORegistryIterateRecursively all its descendants depth first; with
// kIORegistryIterateParents its parents (and theirs). The entry itself is not included.
kern_return_t IORegistryEntryCreateIterator(io_registry_entry_t entry, const char* plane, IOOptionBits options,
                                            io_iterator_t* iterator);
kern_return_t IORegistryCreateIterator(mach_port_t masterPort, const char* plane, IOOptionBits options,
                                       io_iterator_t* iterator);

// --- Properties: numbers come back as CFNumber, byte strings as CFData, texts as CFString (the caller
// releases); null when the entry has no such property.
CFTypeRef IORegistryEntryCreateCFProperty(io_registry_entry_t entry, CFStringRef key, CFAllocatorRef allocator,
                                          IOOptionBits options);

// --- Interest notifications. Messages are queued on the port's run-loop source and delivered only when the
// run loop holding that source runs. Releasing the notification object stops further deliveries.
using IONotificationPortRef = struct IONotificationPort*;
using IOServiceInterestCallback = void (*)(void* refcon, io_service_t service, natural_t messageType,
                                           void* messageArgument);

IONotificationPortRef IONotificationPortCreate(mach_port_t masterPort);
void IONotificationPortDestroy(IONotificationPortRef notify);
CFRunLoopSourceRef IONotificationPortGetRunLoopSource(IONotificationPortRef notify);
// The port's number, which IOConnectSetNotificationPort takes; unique in the process while the port lives.
mach_port_t IONotificationPortGetMachPort(IONotificationPortRef notify);
kern_return_t IOServiceAddInterestNotification(IONotificationPortRef notifyPort, io_service_t service,
                                               const char* interestType, IOServiceInterestCallback callback,
                                               void* refCon, io_object_t* notification);

// --- Matching notifications: kIOPublishNotification hears of every service of the matching dictionary's class
// that is registered, kIOTerminatedNotification of every one that is terminated. The call consumes one reference
// of the dictionary and gives back the notification's iterator: the client drains it (IOIteratorNext to the end),
// which arms the notification; the callback runs on the port's run loop when a match arrives while armed and
// drains it again. A publish iterator starts with the services already registered; a terminate iterator hands
// out terminated services, whose last properties stay readable. Releasing the iterator ends the notification.
inline constexpr const char kIOPublishNotification[] = "IOServicePublish";
inline constexpr const char kIOTerminatedNotification[] = "IOServiceTerminate";
using IOServiceMatchingCallback = void (*)(void* refcon, io_iterator_t iterator);
kern_return_t IOServiceAddMatchingNotification(IONotificationPortRef notifyPort, const char* notificationType,
                                               CFDictionaryRef matching, IOServiceMatchingCallback callback,
                                               void* refCon, io_iterator_t* notification);

// --- Asynchronous completions of a kernel service, delivered on the connection's notification port: the
// argument array form and the two-argument form. Arguments are the service's 32-bit words as pointer-sized
// values (TarnIOKit.h maps the callbacks and refcons the records carry).
using IOAsyncCallback = void (*)(void* refcon, IOReturn result, void** args, UInt32 numArgs);
using IOAsyncCallback2 = void (*)(void* refcon, IOReturn result, void* arg0, void* arg1);

// --- User clients of kernel services.
kern_return_t IOServiceOpen(io_service_t service, task_port_t owningTask, UInt32 type, io_connect_t* connect);
kern_return_t IOServiceClose(io_connect_t connect);
// Gives the connection's kernel service a notification port (IONotificationPortGetMachPort) for its asynchronous
// reports of the given type; a service that keeps several ports tells them apart by the reference. A service
// without such reports answers kIOReturnUnsupported; a port that does not exist kIOReturnBadArgument.
kern_return_t IOConnectSetNotificationPort(io_connect_t connect, UInt32 type, mach_port_t port, UInt32 reference);
// Scalars are 32-bit values: pass UInt32 (or int) inputs and UInt32* outputs.
kern_return_t IOConnectMethodScalarIScalarO(io_connect_t connect, UInt32 index, IOItemCount scalarInputCount,
                                            IOItemCount scalarOutputCount, ...);
// The scalar inputs, then a pointer to the output record; *structureSize is its size in, the bytes written out.
kern_return_t IOConnectMethodScalarIStructureO(io_connect_t connect, UInt32 index, IOItemCount scalarInputCount,
                                               IOByteCount* structureSize, ...);
// The scalar inputs, then a pointer to the input record of structureSize bytes.
kern_return_t IOConnectMethodScalarIStructureI(io_connect_t connect, UInt32 index, IOItemCount scalarInputCount,
                                               IOByteCount structureSize, ...);
kern_return_t IOConnectMethodStructureIStructureO(io_connect_t connect, UInt32 index,
                                                  IOItemCount structureInputSize, IOByteCount* structureOutputSize,
                                                  void* inputStructure, void* outputStructure);
