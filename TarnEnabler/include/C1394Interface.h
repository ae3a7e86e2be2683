// One FireWire controller opened through IOFireWireLib: transactions addressed by absolute 64-bit bus address
// (bits 63-48 the node id, 47-0 the offset), 32- and 64-bit compare-and-swap, pseudo address spaces in the
// computer's own address space, and the bus-change subject through which the rest of the system learns that
// the bus changed. Used on the thread whose run loop delivers its callbacks.
#pragma once

#include "IEEE1394AddressSpace.h"
#include "IEEE1394Objects.h"
#include "MacTypes.h"
#include "Subject.h"

struct IOFireWireDeviceInterface_t;
struct IOCFPlugInInterfaceStruct;

class C1394Interface {
public:
    using ConfigChangedCallback = void (*)(void* refcon);

    // The bus-change subject. It is attached to the interface's IOFireWireLib device while the interface is
    // open, only to acknowledge IOFireWireLib's bus-reset-done callbacks; it is raised by the bus object after
    // it has recached the bus parameters.
    class BusResetDoneCallBackSubject : public VelmorTarn::Subject {
    public:
        BusResetDoneCallBackSubject() = default;
        ~BusResetDoneCallBackSubject() noexcept(false) override;

        // Installs the reset-done handler, adds the device's callback dispatcher to the current run loop, makes
        // this subject the device's refcon and turns notification on.
        void setDeviceObject(IOFireWireDeviceInterface_t** device);
        // Undoes setDeviceObject; raises 1011 when device is not the attached one.
        void unSetDeviceObject(IOFireWireDeviceInterface_t** device);
        IOFireWireDeviceInterface_t** getDeviceObject() const { return m_device; }

        // IOFireWireLib's reset-done handler: acknowledges the client command and nothing more.
        static void callback(IOFireWireDeviceInterface_t** device, void* commandID);

    private:
        IOFireWireDeviceInterface_t** m_device = nullptr;
    };

    // Opens nothing yet: finds the controller's local node and makes the IOFireWireLib device interface on it.
    // Raises 1002 when there is no local node, plug-in or device interface, 1011 when the device interface is
    // not initialised.
    explicit C1394Interface(IEEE1394InterfaceObject* handle);
    // Subjects throw from their destructors only on corrupted state; the owners do not pass that on.
    virtual ~C1394Interface() noexcept;
    C1394Interface(const C1394Interface&) = delete;
    C1394Interface& operator=(const C1394Interface&) = delete;

    virtual IEEE1394InterfaceObject* GetInterfaceOID() const;
    virtual bool IsOnline() const;
    virtual bool isOpen() const;
    virtual OSStatus open();
    virtual OSStatus close();
    // The one bus of the interface; its handle is the controller's.
    virtual OSStatus GetBusOIDList(UInt32 capacity, IEEE1394BusObject** list, UInt32* count) const;
    // True when a bus with that id exists (only the local bus, 0x3FF).
    virtual bool SearchBusByBusID(UInt16 busID, IEEE1394BusObject** bus, UInt32* generation) const;
    virtual OSStatus GetLocalBusOID(IEEE1394BusObject** bus) const;
    virtual OSStatus GetBusConfigGeneration(UInt32* generation) const;
    virtual OSStatus SetBusConfigChangedNotify(ConfigChangedCallback callback, void* refcon);
    virtual OSStatus ClearBusConfigChangedNotify(ConfigChangedCallback callback, void* refcon);

    // One synchronous transaction each, failing on a bus reset: a generation other than the bus's answers
    // 0xE0008014. -28 when the interface is closed. Sizes are bytes asked in, bytes moved out.
    virtual OSStatus ReadQuadletAbsolute(UInt64 address, UInt32 generation, UInt32* value) const;
    virtual OSStatus ReadBlockAbsolute(UInt64 address, UInt32 generation, UInt32* size, UInt8* buffer) const;
    virtual OSStatus WriteQuadletAbsolute(UInt64 address, UInt32 generation, UInt32 value) const;
    virtual OSStatus WriteBlockAbsolute(UInt64 address, UInt32 generation, UInt32* size, const UInt8* buffer) const;
    // 0 whether or not the swap took place: *oldValue receives the value found, and the swap happened exactly
    // when it equals the expected value.
    virtual OSStatus CompareAndSwapAbsolute(UInt64 address, UInt32 generation, UInt32 expected, UInt32 newValue,
                                            UInt32* oldValue) const;
    virtual OSStatus CompareAndSwapAbsolute(UInt64 address, UInt32 generation, UInt64 expected, UInt64 newValue,
                                            UInt64* oldValue) const;

    // Pseudo address spaces: -108 when memory runs out, 0xE00002BC when IOFireWireLib cannot make the space,
    // 0xE00002C2 for a record that is not this interface's or a range beyond the space.
    virtual OSStatus AllocateAddressSpace(UInt32 size, IEEE1394AddressSpaceHandler handler, void* refcon,
                                          IEEE1394AddressSpace** space);
    virtual OSStatus DisposeAddressSpace(IEEE1394AddressSpace* space);
    virtual OSStatus AddressSpaceGetAddress(IEEE1394AddressSpace* space, UInt64* address) const;
    virtual OSStatus AddressSpaceGetData(IEEE1394AddressSpace* space, UInt32 offset, UInt32 length,
                                         UInt8* out) const;
    virtual OSStatus AddressSpaceSetData(IEEE1394AddressSpace* space, UInt32 offset, UInt32 length,
                                         const UInt8* data);

    // IOFireWireLib's write handler of every pseudo address space; refcon is the space's record.
    static void AddressSpaceCallback(IOFireWirePseudoAddressSpaceInterface_t** space, void* commandID,
                                     UInt32 packetLength, void* packet, UInt16 sourceNodeID,
                                     UInt32 destinationHigh, UInt32 destinationLow, void* refcon);

    // The bus-change subject: the bus object raises it after every recache of the bus parameters.
    BusResetDoneCallBackSubject* GetBusResetDoneCallBackSubject() { return &m_busResetSubject; }
    // The registry reference of the computer's own node while the interface is open; 0 otherwise.
    UInt32 GetLocalDeviceID() const { return m_localNode; }
    // The computer's own node on this controller.
    IEEE1394DeviceObject* GetLocalNodeOID() const;

private:
    IEEE1394AddressSpace* findAddressSpace(const IEEE1394AddressSpace* space) const;

    IEEE1394InterfaceObject* m_handle;
    UInt32 m_open = 0;
    BusResetDoneCallBackSubject m_busResetSubject;
    UInt32 m_localNode = 0;  // registry object of the local node
    IOCFPlugInInterfaceStruct** m_plugIn = nullptr;
    IOFireWireDeviceInterface_t** m_device = nullptr;
    IEEE1394AddressSpace* m_addressSpaces = nullptr;
};
