// A simulated network whose computer's stream device is reached through the user client as the enabler reaches
// it: IOKit loads the staged bundle for the user-client type, the test asks for the device interface and starts
// the plug-in on the stream device's service.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostPath.h"
#include "IOKitLib.h"
#include "TarnTestRoot.h"
#include "Velmor1394StreamDeviceInterface.h"
#include "fwsim/kernel/StreamDeviceRecords.h"
#include "fwsim/testing/SimNetwork.h"

namespace streamdevicetest {

using Device = IVelmor1394StreamDeviceInterface**;

inline std::vector<io_service_t> streamDeviceServices() {
    io_iterator_t iterator = IO_OBJECT_NULL;
    std::vector<io_service_t> found;
    if (IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching("Velmor1394StreamDevice"), &iterator) !=
        KERN_SUCCESS)
        return found;
    while (io_service_t s = IOIteratorNext(iterator)) found.push_back(s);
    IOObjectRelease(iterator);
    return found;
}

// The user client loads from the build's stage, where the bundle lies in the stream device's kernel extension.
class StagedRoot {
public:
    StagedRoot() : m_saved(platform::SystemRoot()) { platform::SetSystemRoot(TarnTestRoot::stageDir()); }
    ~StagedRoot() { platform::SetSystemRoot(m_saved); }

private:
    std::string m_saved;
};

class StreamDeviceClientTest : public ::testing::Test {
protected:
    StagedRoot root;
    fwsim::SimNetwork net = fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{});
    io_service_t service = IO_OBJECT_NULL;
    IOCFPlugInInterface** plugIn = nullptr;
    Device device = nullptr;

    void SetUp() override {
        service = streamDeviceServices().at(0);
        SInt32 score = 0;
        ASSERT_EQ(IOCreatePlugInInterfaceForService(service, kVelmor1394StreamDeviceUserClientTypeID,
                                                    kIOCFPlugInInterfaceID, &plugIn, &score),
                  KERN_SUCCESS);
        ASSERT_NE(plugIn, nullptr);
        ASSERT_EQ((*plugIn)->QueryInterface(plugIn, kVelmor1394StreamDeviceInterfaceBytes,
                                            reinterpret_cast<LPVOID*>(&device)),
                  S_OK);
    }
    void TearDown() override {
        if (device) (*device)->Release(device);
        if (plugIn) (*plugIn)->Release(plugIn);
        if (service) IOObjectRelease(service);
    }

    IOReturn start() { return (*plugIn)->Start(plugIn, nullptr, service); }
    void startAndForget() {
        ASSERT_EQ(start(), kIOReturnSuccess);
        kernel().clearCallLog();
    }
    fwsim::StreamDevice& kernel() { return net.streamDevice(); }
    const std::vector<fwsim::KernelCall>& calls() { return kernel().callLog(); }
    std::vector<UInt32> selectorsCalled() {
        std::vector<UInt32> selectors;
        for (const auto& call : calls()) selectors.push_back(call.selector);
        return selectors;
    }
};

// Little-endian fields of a recorded record.
inline UInt32 u32At(const std::vector<UInt8>& r, std::size_t at) {
    return UInt32{r[at]} | UInt32{r[at + 1]} << 8 | UInt32{r[at + 2]} << 16 | UInt32{r[at + 3]} << 24;
}
inline void put32(std::vector<UInt8>& r, std::size_t at, UInt32 v) {
    for (std::size_t i = 0; i < 4; ++i) r[at + i] = static_cast<UInt8>(v >> (8 * i));
}
inline void put64(std::vector<UInt8>& r, std::size_t at, UInt64 v) {
    put32(r, at, static_cast<UInt32>(v));
    put32(r, at + 4, static_cast<UInt32>(v >> 32));
}

template <class Ref>
UInt32 handleOf(Ref* ref) {
    return static_cast<UInt32>(reinterpret_cast<uintptr_t>(ref));
}

}  // namespace streamdevicetest
