// A receive address space: a range of FireWire addresses on the computer's own node into which other nodes write.
// The kernel receiver "VelmorKSVAsync" takes the writes; the space keeps an image of itself (every write lands at
// its offset) and calls its write handler once per write. The owning C1394Interface allocates, lists and disposes
// spaces (see C1394Interface.h).
#pragma once

#include <memory>

#include "CFRunLoop.h"
#include "IOKitLib.h"
#include "MacTypes.h"
#include "VelmorFWAsyncLib.h"

namespace tarnasync {

class C1394Interface;
class RunLoopTask;
struct IEEE1394AddressSpace;

// (space, requester's bus ID, requester's node number, written address without the node ID bits, length, the
// written bytes in the space's image, refcon).
using AddressSpaceWriteHandler = void (*)(IEEE1394AddressSpace* space, UInt16 busID, UInt16 nodeNumber,
                                          UInt64 address, UInt32 length, const UInt8* data, void* refcon);

struct IEEE1394AddressSpace {
    IEEE1394AddressSpace* next = nullptr;
    C1394Interface* owner = nullptr;
    UInt32 size = 0;
    std::unique_ptr<UInt8[]> buffer;  // the image of the space, `size` bytes
    AddressSpaceWriteHandler handler = nullptr;
    void* refcon = nullptr;
    // Node ID in bits 63-48, the 48-bit offset below; 0 until the receiver exists.
    UInt64 address = 0;
    // Where the report source is scheduled.
    CFStringRef mode = nullptr;
    io_connect_t connection = IO_OBJECT_NULL;
    IONotificationPortRef port = nullptr;
    CFRunLoopSourceRef source = nullptr;
    CFRunLoopRef sourceLoop = nullptr;
    vfwAsyncReceiver* receiver = nullptr;
    // The space's own thread with its run loop, when Multiprocessing Services are there.
    std::unique_ptr<RunLoopTask> thread;

    IEEE1394AddressSpace();
    ~IEEE1394AddressSpace();
    IEEE1394AddressSpace(const IEEE1394AddressSpace&) = delete;
    IEEE1394AddressSpace& operator=(const IEEE1394AddressSpace&) = delete;
};

}  // namespace tarnasync
