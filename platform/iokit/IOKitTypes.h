// Basic IOKit types of the stand-in. Registry objects, iterators, notifications and connections are 32-bit
// handles (io_object_t) with retain counts; the same registry entry always has the same handle in the process,
// so two handles name the same entry exactly when they are equal.
#pragma once

#include "MacErrors.h"
#include "MacTypes.h"

using kern_return_t = SInt32;
using natural_t = UInt32;
using mach_port_t = UInt32;
using task_port_t = mach_port_t;
using io_object_t = UInt32;
using io_service_t = io_object_t;
using io_iterator_t = io_object_t;
using io_registry_entry_t = io_object_t;
using io_connect_t = io_object_t;
using IOByteCount = UInt32;
using IOItemCount = UInt32;
using IOOptionBits = UInt32;
using io_name_t = char[128];

enum : kern_return_t { KERN_SUCCESS = 0 };
enum : mach_port_t { MACH_PORT_NULL = 0 };
enum : io_object_t { IO_OBJECT_NULL = 0 };

// The one master port of the stand-in.
constexpr mach_port_t kIOMasterPortDefault = 0x0000'1000;
// The calling task, for IOServiceOpen.
inline task_port_t mach_task_self() { return 0x0000'0103; }

inline constexpr const char kIOServicePlane[] = "IOService";
inline constexpr const char kIOFireWirePlane[] = "IOFireWire";
inline constexpr const char kIOGeneralInterest[] = "IOGeneralInterest";

// Registry iteration options.
enum : IOOptionBits { kIORegistryIterateRecursively = 0x00000001, kIORegistryIterateParents = 0x00000002 };
