// Receive address spaces of an interface: the kernel receiver's connection per space, the space's thread and the
// reports that copy each write into the space's image and call its handler.
#include <cstring>
#include <new>

#include "C1394Interface.h"
#include "C1394InterfaceVars.h"
#include "CFString.h"
#include "RegistryProperty.h"
#include "RunLoopTask.h"

namespace tarnasync {

namespace {

// The space's own thread runs its loop in this private mode, while a space set up on the caller's
// loop uses kCFRunLoopDefaultMode.
const CFStringRef kRunLoopMode_VFWAsync = CFSTR("VFWAsync");
constexpr CFTimeInterval kRunLoopInterval_AddressSpace = 60.0;
// The kernel receiver's class, found among the controller's descendants.
const CFStringRef kReceiverClass = CFSTR("VelmorKSVAsync");
// Writes the kernel may hold for a space before it answers busy.
constexpr UInt32 kReceiverBuffers = 20;
// The data area of a received entry: the space's image, the write at its offset.
constexpr UInt32 kEntryDataBytes = sizeof(VFWAsyncBufferEntry::data);

// The first descendant of the controller whose class is the kernel receiver; IO_OBJECT_NULL when there is none.
IOReturn FindReceiverService(io_object_t controller, io_service_t* found) {
    *found = IO_OBJECT_NULL;
    io_iterator_t all = IO_OBJECT_NULL;
    const kern_return_t listed =
        IORegistryEntryCreateIterator(controller, kIOServicePlane, kIORegistryIterateRecursively, &all);
    if (listed != KERN_SUCCESS) return listed;
    // Each entry that does not match is released before the next one is fetched, so the walk holds
    // one entry at a time besides the iterator.
    for (io_object_t entry = IOIteratorNext(all); entry != IO_OBJECT_NULL; entry = IOIteratorNext(all)) {
        if (StringPropertyEquals(entry, CFSTR("IOClass"), kReceiverClass)) {
            *found = entry;
            // Leaving before the release hands the reference on this entry to the caller;
            // AddressSpaceSetup gives it back once the service has been opened.
            break;
        }
        IOObjectRelease(entry);
    }
    IOObjectRelease(all);
    // A walk that ends without a match is reported as kIOReturnUnsupported, which tells it apart
    // from an error in creating the iterator.
    return *found == IO_OBJECT_NULL ? kIOReturnUnsupported : kIOReturnSuccess;
}

// The requester's node ID word: bus ID in bits 15-6, node number in bits 5-0.
constexpr UInt16 BusIDOf(UInt32 nodeID) { return static_cast<UInt16>((nodeID >> 6) & 0x3FF); }
// For example, 0xFFC2 splits into bus 1023 (0x3FF) and node 2.
constexpr UInt16 NodeNumberOf(UInt32 nodeID) { return static_cast<UInt16>(nodeID & 0x3F); }
constexpr UInt64 kOffsetBits = 0x0000'FFFF'FFFF'FFFFull;

}  // namespace

// Constructor and destructor are defined here, after RunLoopTask.h, so that the thread member can
// be destroyed with its type complete.
IEEE1394AddressSpace::IEEE1394AddressSpace() = default;
IEEE1394AddressSpace::~IEEE1394AddressSpace() = default;

// Connects the space to the kernel receiver and starts reception. It must run on the thread whose
// run loop is to deliver the reports, because the notification source is added to the current
// loop. On failure everything opened so far is undone and the handles are null again.
IOReturn C1394Interface::AddressSpaceSetup(IEEE1394AddressSpace* space, CFStringRef mode) {
    space->mode = mode;
    // The handles start out null because the undo steps below read a null sourceLoop or port as a
    // step that never happened.
    space->connection = IO_OBJECT_NULL;
    space->port = nullptr;
    space->source = nullptr;
    space->sourceLoop = nullptr;
    space->receiver = nullptr;

    io_service_t service = IO_OBJECT_NULL;
    IOReturn result = FindReceiverService(IOObjectOf(m_interfaceObject), &service);
    if (result != kIOReturnSuccess) return result;
    result = IOServiceOpen(service, mach_task_self(), 0, &space->connection);
    // The connection stands on its own once opened, so the service reference goes back whether or
    // not the open succeeded.
    IOObjectRelease(service);
    if (result != kIOReturnSuccess) {
        space->connection = IO_OBJECT_NULL;
        return result;
    }

    bool libraryOpen = false;
    bool receiverMade = false;
    // From here on each step runs only while result is still success, so a failure at any point
    // falls through to the one undo sequence at the end.
    space->port = IONotificationPortCreate(kIOMasterPortDefault);
    if (space->port == nullptr) result = kIOReturnInternalError;
    if (result == kIOReturnSuccess) {
        space->source = IONotificationPortGetRunLoopSource(space->port);
        if (space->source == nullptr) result = kIOReturnInternalError;
    }
    if (result == kIOReturnSuccess) {
        // The loop is remembered because the source has to be removed from this same loop later,
        // and disposal of a space without its own thread may be called from another one.
        space->sourceLoop = CFRunLoopGetCurrent();
        CFRunLoopAddSource(space->sourceLoop, space->source, mode);
        const mach_port_t machPort = IONotificationPortGetMachPort(space->port);
        result = machPort == 0 ? kIOReturnInternalError : IOConnectSetNotificationPort(space->connection, 0, machPort, 0);
    }
    if (result == kIOReturnSuccess) {
        result = VelmorFWAsyncLib::Open(space->connection);
        libraryOpen = result == kIOReturnSuccess;
    }
    if (result == kIOReturnSuccess) {
        FWAddressStruct address{};
        // The space itself is the refcon that AddressSpaceCallback gets back. The address returned
        // is packed into 64 bits, node ID on top: node 0xFFC0, high part 0x0001 and low part
        // 0x20000000 give 0xFFC0000120000000.
        result = VelmorFWAsyncLib::CreateReceiver(space->connection, space->size, kReceiverBuffers,
                                                  &AddressSpaceCallback, space, &address, &space->receiver);
        receiverMade = result == kIOReturnSuccess;
        if (receiverMade)
            space->address = (UInt64{address.nodeID} << 48) | (UInt64{address.addressHi} << 32) | address.addressLo;
    }
    // Activation comes last, when the port, the callback and the space's address are all in place.
    if (result == kIOReturnSuccess) result = VelmorFWAsyncLib::ActivateReceiver(space->connection, space->receiver);
    if (result == kIOReturnSuccess) return kIOReturnSuccess;

    // Undone in reverse order.
    if (receiverMade) VelmorFWAsyncLib::DisposeReceiver(space->connection, space->receiver);
    if (libraryOpen) VelmorFWAsyncLib::Close(space->connection);
    // The source belongs to the notification port, so it leaves the loop before the port is
    // destroyed.
    if (space->sourceLoop != nullptr) CFRunLoopRemoveSource(space->sourceLoop, space->source, mode);
    if (space->port != nullptr) IONotificationPortDestroy(space->port);
    IOServiceClose(space->connection);
    space->connection = IO_OBJECT_NULL;
    space->port = nullptr;
    space->source = nullptr;
    space->sourceLoop = nullptr;
    space->receiver = nullptr;
    space->address = 0;
    return result;
}

// Takes down what AddressSpaceSetup built and nulls the handles. On a space whose setup failed, or
// that was already terminated, the handles are null and nothing happens.
void C1394Interface::AddressSpaceTerminate(IEEE1394AddressSpace* space) {
    if (space->connection != IO_OBJECT_NULL) {
        // The receiver is stopped before it is disposed of, and the connection is closed last
        // because these library calls still go through it.
        VelmorFWAsyncLib::DeactivateReceiver(space->connection, space->receiver);
        VelmorFWAsyncLib::DisposeReceiver(space->connection, space->receiver);
        VelmorFWAsyncLib::Close(space->connection);
    }
    if (space->sourceLoop != nullptr) CFRunLoopRemoveSource(space->sourceLoop, space->source, space->mode);
    if (space->port != nullptr) IONotificationPortDestroy(space->port);
    if (space->connection != IO_OBJECT_NULL) IOServiceClose(space->connection);
    space->connection = IO_OBJECT_NULL;
    space->port = nullptr;
    space->source = nullptr;
    space->sourceLoop = nullptr;
    space->receiver = nullptr;
}

// Gives the space a thread of its own: the first function sets the space up in that thread's run
// loop and the second takes it down. Both keep a plain pointer to the space, so the space must
// outlive the thread.
IOReturn C1394Interface::AddressSpaceThreadSetup(IEEE1394AddressSpace* space) {
    space->thread = std::make_unique<RunLoopTask>("receive address space's thread", kRunLoopMode_VFWAsync,
                                                  kRunLoopInterval_AddressSpace);
    const OSStatus started = space->thread->Start(
        [this, space](CFRunLoopRef) { return AddressSpaceSetup(space, kRunLoopMode_VFWAsync); },
        [this, space](CFRunLoopRef) { AddressSpaceTerminate(space); });
    // A non-null thread is how DisposeAddressSpace recognises a space that has to be stopped
    // through its thread, so a failed start leaves none behind.
    if (started != noErr) space->thread.reset();
    return started;
}

void C1394Interface::AddressSpaceCallback(void* refcon, SInt32 result, UInt32 index) {
    if (result != kIOReturnSuccess || refcon == nullptr) return;
    auto* space = static_cast<IEEE1394AddressSpace*>(refcon);
    VFWAsyncBufferEntry entry{};
    if (VelmorFWAsyncLib::GetReceivedData(space->connection, space->receiver, index, &entry) != kIOReturnSuccess)
        return;
    // The kernel's entry is outside input: a write that does not lie inside both the space and the entry's data
    // area is dropped rather than copied.
    if (entry.length < 0) return;
    const UInt32 length = static_cast<UInt32>(entry.length);
    // The smaller of the two sizes bounds the copy, since the same offset is used in the entry and
    // in the image.
    const UInt32 limit = space->size < kEntryDataBytes ? space->size : kEntryDataBytes;
    // The offset is tested first so that the subtraction cannot wrap. With a limit of 4096, offset
    // 4000 admits up to 96 bytes; 97 are refused.
    if (entry.offset > limit || length > limit - entry.offset) return;
    if (length > 0) std::memcpy(space->buffer.get() + entry.offset, entry.data + entry.offset, length);
    // Without a handler the write has still reached the image, where AddressSpaceGetData can read
    // it.
    if (space->handler == nullptr) return;
    // The mask drops the node ID, leaving the 48-bit offset: 0xFFC0000120000000 with an entry
    // offset of 0x10 becomes 0x000120000010.
    const UInt64 written = (space->address + entry.offset) & kOffsetBits;
    // The handler is given a pointer into the image, not a copy, so a later write to the same
    // place changes what it points at.
    space->handler(space, BusIDOf(entry.sourceNodeID), NodeNumberOf(entry.sourceNodeID), written, length,
                   space->buffer.get() + entry.offset, space->refcon);
}

IOReturn C1394Interface::AllocateAddressSpace(UInt32 size, AddressSpaceWriteHandler handler, void* refcon,
                                              IEEE1394AddressSpace** space) {
    if (space != nullptr) *space = nullptr;
    std::unique_ptr<IEEE1394AddressSpace> made(new (std::nothrow) IEEE1394AddressSpace);
    if (made == nullptr) return kIOReturnNoMemory;
    // The trailing parentheses zero the image, so bytes read before the first write are 0. A size
    // of 0 still gets one byte.
    made->buffer.reset(new (std::nothrow) UInt8[size == 0 ? 1 : size]());
    if (made->buffer == nullptr) return kIOReturnNoMemory;
    made->owner = this;
    made->size = size;
    made->handler = handler;
    made->refcon = refcon;

    // With the MP library loaded the space gets its own thread; otherwise its reports arrive on
    // the caller's run loop, and only while that loop runs in the default mode.
    const IOReturn result =
        MPLibraryIsLoaded() ? AddressSpaceThreadSetup(made.get()) : AddressSpaceSetup(made.get(), kCFRunLoopDefaultMode);
    // The unique_ptr frees the half-made space here, and the caller's pointer stays null as set at
    // the top.
    if (result != kIOReturnSuccess) return result;

    // Ownership passes to the interface's list; DisposeAddressSpace takes it back.
    IEEE1394AddressSpace* added = made.release();
    {
        std::lock_guard lock(m_vars->m_spacesLock);
        // Walking the links rather than the nodes lets an empty list and a filled one be appended
        // to in the same way.
        IEEE1394AddressSpace** tail = &m_vars->m_spaces;
        while (*tail != nullptr) tail = &(*tail)->next;
        *tail = added;
    }
    if (space != nullptr) *space = added;
    return kIOReturnSuccess;
}

IOReturn C1394Interface::DisposeAddressSpace(IEEE1394AddressSpace* space) {
    {
        std::lock_guard lock(m_vars->m_spacesLock);
        IEEE1394AddressSpace** link = &m_vars->m_spaces;
        while (*link != nullptr && *link != space) link = &(*link)->next;
        // A null, unknown or already disposed pointer is not found in the list and counts as
        // success, without being dereferenced.
        if (*link == nullptr || space == nullptr) return kIOReturnSuccess;
        *link = space->next;
    }
    // Unlinked under the lock but torn down after it, so the wait for the thread does not hold up
    // other users of the list.
    std::unique_ptr<IEEE1394AddressSpace> disposed(space);
    if (disposed->thread != nullptr) {
        disposed->thread->Stop();  // tears the space down on its own thread
    } else {
        AddressSpaceTerminate(disposed.get());
    }
    return kIOReturnSuccess;
}

// Compares pointers only, so a stale or foreign value can be passed in without being read.
IEEE1394AddressSpace* C1394Interface::FindAddressSpace(const IEEE1394AddressSpace* space) {
    std::lock_guard lock(m_vars->m_spacesLock);
    for (IEEE1394AddressSpace* s = m_vars->m_spaces; s != nullptr; s = s->next)
        if (s == space) return s;
    return nullptr;
}

IOReturn C1394Interface::AddressSpaceGetAddress(IEEE1394AddressSpace* space, UInt64* address) {
    if (FindAddressSpace(space) == nullptr) return kIOReturnBadArgument;
    if (address != nullptr) *address = space->address;
    return kIOReturnSuccess;
}

IOReturn C1394Interface::AddressSpaceGetData(IEEE1394AddressSpace* space, UInt32 offset, UInt32 length, UInt8* data) {
    if (FindAddressSpace(space) == nullptr) return kIOReturnBadArgument;
    // A zero length succeeds before the offset and the data pointer are looked at.
    if (length < 1) return kIOReturnSuccess;
    // Written as a subtraction to avoid overflow: in a space of 16 bytes, offset 12 allows a
    // length of 4 but not 5.
    if (offset > space->size || length > space->size - offset || data == nullptr) return kIOReturnBadArgument;
    std::memcpy(data, space->buffer.get() + offset, length);
    return kIOReturnSuccess;
}

// Changes the image under the same range rules as AddressSpaceGetData; the space's handler is not
// called for it.
IOReturn C1394Interface::AddressSpaceSetData(IEEE1394AddressSpace* space, UInt32 offset, UInt32 length,
                                             const UInt8* data) {
    if (FindAddressSpace(space) == nullptr) return kIOReturnBadArgument;
    if (length < 1) return kIOReturnSuccess;
    if (offset > space->size || length > space->size - offset || data == nullptr) return kIOReturnBadArgument;
    std::memcpy(space->buffer.get() + offset, data, length);
    return kIOReturnSuccess;
}

}  // namespace tarnasync
