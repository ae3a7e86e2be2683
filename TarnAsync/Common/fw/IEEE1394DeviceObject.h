// The handle of one FireWire node (or other FireWire object) that a bus keeps in its node list. It binds an
// IORegistry object to what the layer knows of it: GUID, speed, node number with the generation it was read in,
// an IOFireWireLib device interface on the node (and, with an AV/C unit, an AV/C unit interface), an open count
// and a reference count. Handles outlive bus resets: the bus re-reads or re-binds a handle rather than replacing
// it, so a client's pointer stays valid while the node is known.
//
// Handles carry no lock: the bus creates, changes and deletes them under its own lock.
#pragma once

#include "IOCFPlugIn.h"
#include "IOFireWireAVCLib.h"
#include "IOFireWireLib.h"
#include "MacTypes.h"

namespace tarnasync {

class IEEE1394DeviceObject {
public:
    static constexpr UInt64 kNoGUID = 0xFFFF'FFFF'FFFF'FFFFull;
    static constexpr UInt32 kNoSpeed = 0x8000'0000;
    static constexpr UInt32 kUnknownGeneration = 0xFFFF'FFFF;
    static constexpr UInt16 kOfflineNodeID = 0xFFFF;
    // A bus of 63 nodes, each with a unit or two below it, fits easily.
    static constexpr UInt32 kMaxIOObjects = 189;

    // Reads GUID and speed, sets up the interfaces and reads the node number; throws the IOKit code (SInt32) of a
    // failed interface set-up. The handle keeps a reference to the object.
    IEEE1394DeviceObject(io_object_t object, UInt32 generation);
    ~IEEE1394DeviceObject();
    IEEE1394DeviceObject(const IEEE1394DeviceObject&) = delete;
    IEEE1394DeviceObject& operator=(const IEEE1394DeviceObject&) = delete;

    // Counted: only the first Open opens the interfaces (attaching completions to the calling thread's run
    // loop), only the last Close closes them. Close answers the open count after the call.
    IOReturn Open();
    UInt32 Close();
    // The reference count after the call, never below 0.
    UInt32 IncreaseReference();
    UInt32 DecreaseReference();

    void SetOffline(UInt32 generation);
    // Re-reads the node number valid in that generation; answers it (kOfflineNodeID when the node is not there).
    UInt16 UpdateNodeID(UInt32 generation);
    // The same node under a new IORegistry object: re-binds the interfaces, keeping GUID, speed and open count.
    IOReturn UpdateIOObject(io_object_t object, UInt32 generation);

    IOReturn SetupInterface();
    void DisposeInterface();
    void SetupAVCInterface();
    void DisposeAVCInterface();

    static UInt64 GetIOObjectGUID(io_object_t object);
    static UInt32 GetIOObjectSpeed(io_object_t object);
    // The FireWire objects of a controller: its children in the service plane, then the descendants in the
    // FireWire plane of those that also appear there, at most kMaxIOObjects. The first min(count, capacity) go
    // into the array, each with a reference the caller releases; count reports them all.
    static IOReturn GetIOObjectList(io_object_t controller, UInt32 capacity, io_object_t* objects, UInt32* count);

    IEEE1394DeviceObject* Next() const { return m_next; }
    void SetNext(IEEE1394DeviceObject* next) { m_next = next; }
    io_object_t IOObject() const { return m_object; }
    IOFireWireLibDeviceRef Device() const { return m_device; }
    IOFireWireAVCLibUnitInterface** AVCUnit() const { return m_avcUnit; }
    UInt64 GUID() const { return m_guid; }
    bool HasGUID() const { return m_guid != kNoGUID; }
    UInt32 SpeedCode() const { return m_speed; }
    UInt32 Generation() const { return m_generation; }
    UInt16 NodeID() const { return m_nodeID; }
    bool IsOnline() const { return m_nodeID < kOfflineNodeID; }
    UInt32 ReferenceCount() const { return m_referenceCount; }
    UInt32 OpenCount() const { return m_openCount; }

private:
    IEEE1394DeviceObject* m_next = nullptr;
    io_object_t m_object = IO_OBJECT_NULL;
    IOCFPlugInInterface** m_plugIn = nullptr;
    IOFireWireLibDeviceRef m_device = nullptr;
    io_object_t m_avcService = IO_OBJECT_NULL;
    IOCFPlugInInterface** m_avcPlugIn = nullptr;
    IOFireWireAVCLibUnitInterface** m_avcUnit = nullptr;
    UInt64 m_guid = kNoGUID;
    UInt32 m_speed = kNoSpeed;
    UInt32 m_generation = kUnknownGeneration;
    UInt16 m_nodeID = kOfflineNodeID;
    UInt32 m_referenceCount = 0;
    UInt32 m_openCount = 0;
};

}  // namespace tarnasync
