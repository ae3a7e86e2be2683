// Status values of the Mac platform as the system quotes them. IOKit statuses are 0xE00002xx; the classic
// Mac OS codes are small negative numbers; the FireWire family's own codes are around -4160.
#pragma once

#include "MacTypes.h"

// Classic Mac OS codes.
enum : OSStatus {
    unimpErr = -4,               // operation not implemented
    readErr = -19,               // a read moved another byte count than asked
    writErr = -20,               // a write moved another byte count than asked
    ioErr = -36,
    paramErr = -50,
    notOpenErr = -28,
    memFullErr = -108,
    resNotFound = -192,
    openErr = -23,               // a node's device interface could not be had
};

// Memory and Resource Manager codes.
enum : OSStatus {
    nilHandleErr = -109,     // a null handle, or a handle whose block is gone
    memWZErr = -111,         // not a handle of this heap
    inputOutOfBounds = -190, // a partial read or write outside the resource
    addResFailed = -194,
    rmvResFailed = -196,
    resAttrErr = -198,       // the handle is not a resource, or is one already
};

// FireWire family codes.
enum : OSStatus {
    kIOFireWireBusReset = static_cast<OSStatus>(0xE0008014),  // transaction lost to a bus reset
    kFWBusyErr = -4162,                                        // node answered busy (ack_busy)
    kFWGenerationErr = -4163,                                  // bus generation changed
    kFWChannelNotFreeErr = -4184,                              // requested isochronous channel is taken
    kFWNoChannelFreeErr = -4183,                               // no isochronous channel free
    kIOFireWireTypeError = static_cast<OSStatus>(0xE0008016),   // node answered resp_type_error (bad size or kind)
    kIOFireWireAddressError = static_cast<OSStatus>(0xE0008017),  // node answered resp_address_error (no such register)
};

// IOKit return codes.
enum : IOReturn {
    kIOReturnSuccess = 0,
    kIOReturnError = static_cast<IOReturn>(0xE00002BC),
    kIOReturnNoMemory = static_cast<IOReturn>(0xE00002BD),
    kIOReturnNoResources = static_cast<IOReturn>(0xE00002BE),
    kIOReturnNoDevice = static_cast<IOReturn>(0xE00002C0),
    kIOReturnNotPrivileged = static_cast<IOReturn>(0xE00002C1),
    kIOReturnBadArgument = static_cast<IOReturn>(0xE00002C2),
    kIOReturnExclusiveAccess = static_cast<IOReturn>(0xE00002C5),
    kIOReturnUnsupported = static_cast<IOReturn>(0xE00002C7),
    kIOReturnIPCError = static_cast<IOReturn>(0xE00002CA),
    kIOReturnVMError = static_cast<IOReturn>(0xE00002CF),  // user memory the kernel could not reach
    kIOReturnAborted = static_cast<IOReturn>(0xE00002EB),
    kIOReturnBusy = static_cast<IOReturn>(0xE00002D5),
    kIOReturnCannotLock = static_cast<IOReturn>(0xE00002CC),
    kIOReturnNotOpen = static_cast<IOReturn>(0xE00002CD),
    kIOReturnTimeout = static_cast<IOReturn>(0xE00002D6),
    kIOReturnOffline = static_cast<IOReturn>(0xE00002D7),
    kIOReturnNotReady = static_cast<IOReturn>(0xE00002D8),
    kIOReturnNotFound = static_cast<IOReturn>(0xE00002F0),
    kIOReturnNoBandwidth = static_cast<IOReturn>(0xE00002EC),
    kIOReturnNoSpace = static_cast<IOReturn>(0xE00002E6),  // also: no word-clock master on restore
    kIOReturnNotAttached = static_cast<IOReturn>(0xE00002D9),
    kIOReturnUnderrun = static_cast<IOReturn>(0xE00002E8),
    kIOReturnInternalError = static_cast<IOReturn>(0xE0000001),
};

// IOKit interest messages.
enum : UInt32 {
    kIOMessageServiceIsTerminated = 0xE0000010,
    kIOMessageServiceIsSuspended = 0xE0000020,
    kIOMessageServiceIsResumed = 0xE0000030,
    kIOFWMessageServiceIsRequestingClose = 0xE00087D0,
    kIOFWMessageTopologyChanged = 0xE00087D2,
};

// COM results of the plug-in interfaces.
enum : SInt32 {
    S_OK = 0,
    E_NOTIMPL = static_cast<SInt32>(0x80000001),
    E_NOINTERFACE = static_cast<SInt32>(0x80000004),
    E_FAIL = static_cast<SInt32>(0x80000008),
};
