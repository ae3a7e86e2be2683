// A program started by hand keeps its studio on the studio's own time: a device that reboots leaves the bus and
// comes back when its time comes while the program only waits in its run loop, asking the bus nothing, as a
// program waiting for bus changes does. The studio is this process's own, built at its first IOKit call from the
// scenario file TARN_SIM_SCENARIO names; virtual time stands for the wait.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "CFRunLoop.h"
#include "IOKitLib.h"
#include "PlatformClock.h"
#include "fwsim/devices/ksv/KsvRegisterMap.h"
#include "fwsim/network/Network.h"
#include "fwsim/scenario/ScenarioLoader.h"
#include "fwsim/testing/SimNetwork.h"

namespace {

constexpr UInt64 kKsvGuid = 0x4C7E15F0000700B2ull;
constexpr UInt64 kReboot = fwsim::ksv::nodeControllerRegister(fwsim::ksv::kReboot);

// The devices the program's IOKit calls find.
int fireWireDevices() {
    io_iterator_t iterator = IO_OBJECT_NULL;
    if (IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching("IOFireWireDevice"), &iterator) !=
        KERN_SUCCESS)
        return -1;
    int count = 0;
    while (io_object_t device = IOIteratorNext(iterator)) {
        ++count;
        IOObjectRelease(device);
    }
    IOObjectRelease(iterator);
    return count;
}

TEST(StudioTime, ADeviceThatRebootsComesBackWhileTheProgramOnlyWaitsInItsRunLoop) {
    platform::VirtualTimeScope virtualTime;
    const std::filesystem::path scenario = std::filesystem::temp_directory_path() / "tarn-studio-time.json";
    std::ofstream(scenario) << R"({ "name": "One KSV",
      "controllers": [ { "computer": { "guid": "0x000A2700000000AA" },
        "nodes": [ { "model": "ksv", "guid": "0x4C7E15F0000700B2", "params": { "rebootMs": 200 } } ] } ] })";
    setenv(fwsim::kScenarioVariable, scenario.c_str(), 1);
    // The test's own networks come from its builder; this process is a program started by hand.
    fwsim::Network::setStudioOnFirstUse(true);
    ASSERT_EQ(fireWireDevices(), 1);
    std::filesystem::remove(scenario);

    fwsim::Network* studio = fwsim::Network::active();
    ASSERT_NE(studio, nullptr);
    fwsim::Bus& bus = studio->controller(0).bus();
    const UInt32 generation = bus.generation();
    fwsim::Request reboot = fwsim::Request::writeQuadlet(bus.nodeByGuid(kKsvGuid)->nodeId(), kReboot,
                                                         fwsim::ksv::kRebootKey);
    reboot.source = studio->controller(0).computerNode().nodeId();
    ASSERT_EQ(bus.execute(reboot).status, kIOReturnSuccess);

    // Nothing enters the bus from here on: the run loop alone.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.1, false);
    EXPECT_EQ(bus.generation(), generation + 1);  // gone
    EXPECT_EQ(bus.nodeByGuid(kKsvGuid), nullptr);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.2, false);
    EXPECT_EQ(bus.generation(), generation + 2);  // back
    EXPECT_NE(bus.nodeByGuid(kKsvGuid), nullptr);
}

}  // namespace
