// Stand-in extensions of the IOKit layer, for the layers that are written later and for tests.
#pragma once

#include <functional>

#include "CFUUID.h"
#include "IOCFPlugIn.h"
#include "IOKitLib.h"

// --- Plug-in types. A factory makes a new IOCFPlugInInterface (count 1) for the service and answers an IOKit
// status. IOCreatePlugInInterfaceForService asks the registered factory of the type before the built-in
// FireWire type. Registering a type again replaces its factory.
using TarnIOPlugInFactory = std::function<IOReturn(io_service_t service, IOCFPlugInInterface*** out)>;
void TarnIORegisterPlugInType(const CFUUIDBytes& pluginType, TarnIOPlugInFactory factory);
void TarnIOUnregisterPlugInType(const CFUUIDBytes& pluginType);
// The user-client types that the installed kernel extensions name are registered from the start, each served
// by its CFPlugIn bundle (the stream device's FFC1AF3E-D305-4457-8150-2DFA2A684261, see IOPlugInBundles.cpp).

// --- Caller memory for records that carry 32-bit pointers (a StringParam's text, a buffer for a string result).
// The caller maps a buffer on the connection, puts the returned 32-bit address in the record, and unmaps it after
// the call; the kernel service reads and writes the buffer through that address. 0 when the connection is not
// open or size is 0.
UInt32 TarnIOConnectMapBuffer(io_connect_t connect, void* buffer, UInt32 size);
void TarnIOConnectUnmapBuffer(io_connect_t connect, UInt32 address);

// --- Caller pointers that records carry as 32-bit words (a report's callback and refcon). The caller maps each
// pointer on the connection and puts the returned reference in the record; the kernel service names them in its
// asynchronous reports, and the report is delivered on the connection's notification port as
// callback(refcon, result, first argument). References live as long as the connection. 0 when the connection is
// not open; a null pointer maps to 0.
using TarnIOAsyncCallback1 = void (*)(void* refcon, IOReturn result, UInt32 arg0);
UInt32 TarnIOConnectMapReference(io_connect_t connect, const void* pointer);
UInt32 TarnIOConnectMapCallback(io_connect_t connect, TarnIOAsyncCallback1 callback);
// The same for callbacks that take every argument of a report (IOKitLib.h): the array form gets all of them, the
// two-argument form the first two (null for a missing one).
UInt32 TarnIOConnectMapAsyncCallback(io_connect_t connect, IOAsyncCallback callback);
UInt32 TarnIOConnectMapCallback2(io_connect_t connect, IOAsyncCallback2 callback);
// The pointer a reference maps on the connection (a report names a caller object by it), or null.
void* TarnIOConnectResolveReference(io_connect_t connect, UInt32 reference);

// --- The one dispatcher every IOConnectMethod* call goes through. It runs the call on the connection's kernel
// service and records it (selector, scalars, record bytes, status) in the service's call log.
enum class TarnIOCallKind : UInt8 { ScalarIScalarO, ScalarIStructureO, StructureIStructureO, ScalarIStructureI };
kern_return_t TarnIOConnectCall(io_connect_t connect, UInt32 selector, TarnIOCallKind kind,
                                const UInt32* scalarsIn, IOItemCount scalarInCount, const void* structIn,
                                IOByteCount structInSize, UInt32* scalarsOut, IOItemCount scalarOutCount,
                                void* structOut, IOByteCount* structOutSize);
