// Helpers of the IOKit stand-in's tests: services by class, run-loop pumping, an opened IOFireWireLib device.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "CFRunLoop.h"
#include "IOFireWireLib.h"
#include "IOKitLib.h"

namespace iokittest {

// Every service of the class, in iterator order (each holds one reference the test may release).
inline std::vector<io_service_t> services(const char* className) {
    io_iterator_t iterator = IO_OBJECT_NULL;
    std::vector<io_service_t> found;
    if (IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching(className), &iterator) != KERN_SUCCESS)
        return found;
    while (io_service_t s = IOIteratorNext(iterator)) found.push_back(s);
    IOObjectRelease(iterator);
    return found;
}

inline std::vector<io_object_t> children(io_registry_entry_t entry, const char* plane) {
    io_iterator_t iterator = IO_OBJECT_NULL;
    std::vector<io_object_t> found;
    if (IORegistryEntryGetChildIterator(entry, plane, &iterator) != KERN_SUCCESS) return found;
    while (io_object_t o = IOIteratorNext(iterator)) found.push_back(o);
    IOObjectRelease(iterator);
    return found;
}

// Handles what is pending on the current thread's run loop.
inline void pump() { CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false); }

// An IOFireWireLib device interface on a node's service, released with the object.
class Device {
public:
    explicit Device(io_service_t service, CFUUIDRef interfaceId = kIOFireWireDeviceInterfaceID) {
        SInt32 score = 0;
        EXPECT_EQ(IOCreatePlugInInterfaceForService(service, kIOFireWireLibTypeID, kIOCFPlugInInterfaceID,
                                                    &m_plugIn, &score),
                  KERN_SUCCESS);
        if (m_plugIn == nullptr) return;
        EXPECT_EQ((*m_plugIn)->QueryInterface(m_plugIn, CFUUIDGetUUIDBytes(interfaceId),
                                              reinterpret_cast<LPVOID*>(&m_device)),
                  S_OK);
    }
    ~Device() {
        if (m_device) (*m_device)->Release(m_device);
        if (m_plugIn) IODestroyPlugInInterface(m_plugIn);
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    IOFireWireLibDeviceRef operator*() const { return m_device; }
    IOFireWireDeviceInterface_t* operator->() const { return *m_device; }
    // Opens and hooks the dispatcher to the current run loop.
    void openOnRunLoop() {
        ASSERT_EQ(m_device[0]->Open(m_device), kIOReturnSuccess);
        ASSERT_EQ(m_device[0]->AddCallbackDispatcherToRunLoop(m_device, CFRunLoopGetCurrent()), kIOReturnSuccess);
    }
    UInt32 generation() const {
        UInt32 gen = 0;
        m_device[0]->GetBusGeneration(m_device, &gen);
        return gen;
    }

private:
    IOCFPlugInInterface** m_plugIn = nullptr;
    IOFireWireLibDeviceRef m_device = nullptr;
};

inline FWAddress at(UInt16 nodeId, UInt64 offset) {
    return FWAddress{nodeId, static_cast<UInt16>(offset >> 32), static_cast<UInt32>(offset)};
}

}  // namespace iokittest
