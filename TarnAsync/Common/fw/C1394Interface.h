// One FireWire controller: an IOFireWireLib device interface on the controller's own node, through which the
// layer performs quadlet, block and compare-and-swap transactions at absolute bus addresses. The layer has one
// bus per interface, the local bus (bus ID 1023), whose bus object is the controller itself.
//
// Addresses are 64-bit: the node ID in bits 63-48 (bus ID in its upper 10 bits, physical node number in its lower
// 6), the 48-bit offset below. Every transaction fails on a bus reset of another generation than the caller's;
// a closed interface answers kIOReturnNotOpen without touching the bus. Quadlet values and swap operands are in
// host order; block data is passed through as it lies on the bus. The constructor throws an IOKit code (an
// SInt32) when the controller's node or its device interface is missing.
//
// The interface also owns the receive address spaces allocated on it (IEEE1394AddressSpace.h), in allocation
// order; its destructor disposes those still there. Each space is served by the kernel receiver "VelmorKSVAsync"
// below the controller and, when Multiprocessing Services are there, by a thread of its own whose run loop (mode
// "VFWAsync") runs the space's reports and its write handler; otherwise the reports run on the allocating
// thread's run loop in the default mode.
#pragma once

#include <memory>

#include "IEEE1394AddressSpace.h"
#include "IEEE1394Objects.h"
#include "MacTypes.h"

namespace tarnasync {

class C1394;
class C1394InterfaceVars;

class C1394Interface {
public:
    static constexpr UInt16 kLocalBusID = 1023;

    C1394Interface(C1394* owner, IEEE1394InterfaceObject interfaceObject);
    virtual ~C1394Interface();
    C1394Interface(const C1394Interface&) = delete;
    C1394Interface& operator=(const C1394Interface&) = delete;

    virtual C1394* Get1394Ptr() const;
    virtual IEEE1394InterfaceObject GetInterfaceOID() const;
    virtual bool IsOnline() const;
    virtual bool IsOpen() const;
    // Opens the device interface and attaches its callback dispatcher to the calling thread's run loop.
    virtual IOReturn Open();
    virtual IOReturn Close();

    // The one bus: count 1, the controller written when capacity allows.
    virtual IOReturn GetBusOIDList(UInt32 capacity, IEEE1394BusObject* buses, UInt32* count);
    // True when a bus of the interface has that bus ID and opens: only 1023, the interface's own bus.
    virtual bool SearchBusByBusID(UInt16 busID, IEEE1394BusObject* bus, UInt32* generation);
    virtual IOReturn GetLocalBusOID(IEEE1394BusObject* bus);
    // The set of buses never changes here: generation 0, and nothing to be told.
    virtual IOReturn GetBusConfigGeneration(UInt32* generation);
    virtual IOReturn SetBusConfigChangedNotify(void (*function)(void*), void* refcon);
    virtual IOReturn ClearBusConfigChangedNotify(void (*function)(void*), void* refcon);

    virtual IOReturn ReadQuadletAbsolute(UInt64 address, UInt32 generation, UInt32* value);
    // count: bytes in, bytes transferred out.
    virtual IOReturn ReadBlockAbsolute(UInt64 address, UInt32 generation, UInt32* count, void* buffer);
    virtual IOReturn WriteQuadletAbsolute(UInt64 address, UInt32 generation, UInt32 value);
    virtual IOReturn WriteBlockAbsolute(UInt64 address, UInt32 generation, UInt32* count, const void* data);
    // 0 also when the register did not hold the expected value: the old value tells whether the swap took place.
    virtual IOReturn CompareAndSwapAbsolute(UInt64 address, UInt32 generation, UInt32 expected, UInt32 replacement,
                                            UInt32* old);
    virtual IOReturn CompareAndSwapAbsolute(UInt64 address, UInt32 generation, UInt64 expected, UInt64 replacement,
                                            UInt64* old);

    // A space of `size` bytes (at most the kernel receiver's 1,024); the handler may be null. 0, kIOReturnNoMemory,
    // kIOReturnUnsupported without the kernel receiver, or the receiver's refusal (nothing remains then).
    virtual IOReturn AllocateAddressSpace(UInt32 size, AddressSpaceWriteHandler handler, void* refcon,
                                          IEEE1394AddressSpace** space);
    // 0, also for a space that is not the interface's.
    virtual IOReturn DisposeAddressSpace(IEEE1394AddressSpace* space);
    // kIOReturnBadArgument for a space that is not the interface's.
    virtual IOReturn AddressSpaceGetAddress(IEEE1394AddressSpace* space, UInt64* address);
    // Copies out of or into the space's image; kIOReturnBadArgument for a space that is not the interface's or a
    // range beyond its end. A length of 0 copies nothing.
    virtual IOReturn AddressSpaceGetData(IEEE1394AddressSpace* space, UInt32 offset, UInt32 length, UInt8* data);
    virtual IOReturn AddressSpaceSetData(IEEE1394AddressSpace* space, UInt32 offset, UInt32 length,
                                         const UInt8* data);

private:
    // Opens the kernel receiver for the space and schedules its reports on the calling thread's loop in `mode`.
    IOReturn AddressSpaceSetup(IEEE1394AddressSpace* space, CFStringRef mode);
    void AddressSpaceTerminate(IEEE1394AddressSpace* space);
    IOReturn AddressSpaceThreadSetup(IEEE1394AddressSpace* space);
    static void AddressSpaceCallback(void* refcon, SInt32 result, UInt32 index);
    // The space when it is in the list.
    IEEE1394AddressSpace* FindAddressSpace(const IEEE1394AddressSpace* space);


    C1394* m_owner;
    IEEE1394InterfaceObject m_interfaceObject;
    bool m_open = false;
    std::unique_ptr<C1394InterfaceVars> m_vars;
};

}  // namespace tarnasync
