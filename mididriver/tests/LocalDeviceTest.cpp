// The kernel MIDI service client: the name protocol against faulty name records, and the calls it must not make.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CFString.h"
#include "IOKitLib.h"
#include "Velmor1394LocalDevice.h"
#include "fwsim/testing/SimNetwork.h"

namespace {

using namespace Velmor1394MIDIIF;

// Each test gets its own simulated network with one published service. The tests drive the client
// through service and steer or inspect the same device through kernel.
class LocalDevice : public ::testing::Test {
protected:
    LocalDevice() {
        fwsim::MIDIDeviceDescription d;
        d.deviceName = "Velmor MIDI";
        d.inputs = {{0x101, "In A"}};
        // The device must be published before the lookup by class name, or the matching call would
        // find nothing.
        kernel = &net.publishMIDIDevice(d);
        service = IOServiceGetMatchingService(kIOMasterPortDefault, IOServiceMatching(kClassName));
    }
    // The lookup returned a reference that the fixture owns. The destructor body runs before the
    // members are destroyed, so the network still exists at this point.
    ~LocalDevice() override { IOObjectRelease(service); }

    // A name record as a kernel might answer it: the size word, then the bytes.
    static std::vector<UInt8> nameRecord(UInt32 reportedSize, const std::string& bytes) {
        // The size word is written low byte first and is independent of the bytes that follow, so
        // a test can report a wrong size. A reported size of 9 gives 09 00 00 00.
        std::vector<UInt8> record{static_cast<UInt8>(reportedSize), static_cast<UInt8>(reportedSize >> 8),
                                  static_cast<UInt8>(reportedSize >> 16), static_cast<UInt8>(reportedSize >> 24)};
        record.insert(record.end(), bytes.begin(), bytes.end());
        return record;
    }
    static std::string str(CFStringRef s) {
        // The buffer has to hold the longest name tested here, 4092 characters and the terminating
        // zero.
        char buffer[8192] = {};
        CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8);
        return buffer;
    }

    fwsim::SimNetwork net = fwsim::SimNetwork::withComputerAnd();
    fwsim::MIDIDeviceService* kernel = nullptr;
    io_service_t service = 0;
};

TEST_F(LocalDevice, ReadsTheDeviceNameInTwoCalls) {
    Velmor1394LocalDevice local(service);
    ASSERT_NE(local.GetDataPort(), 0u);
    CFStringRef name = nullptr;
    ASSERT_EQ(local.GetDeviceName(&name), kIOReturnSuccess);
    EXPECT_EQ(str(name), "Velmor MIDI");
    CFRelease(name);
    // Only the two name calls are logged, so getting the data port made no call of its own. The
    // first asks for the 4-byte size, the second for 4 + 11 + 1 = 16 bytes: size word, text and
    // zero.
    ASSERT_EQ(kernel->callLog().size(), 2u);
    EXPECT_EQ(kernel->callLog()[0].structOutCapacity, 4u);
    EXPECT_EQ(kernel->callLog()[1].structOutCapacity, 4u + 11u + 1u);
}

TEST_F(LocalDevice, AnEmptyNameRecordFailsWithFiveAndGivesNoString) {
    // A size of 4 covers just the size word, leaving no room for text or a terminating zero. The
    // caller's pointer must stay null, so there is nothing to release.
    kernel->setRawNameRecord(kGetDeviceName, nameRecord(4, ""));
    Velmor1394LocalDevice local(service);
    local.GetDataPort();
    CFStringRef name = nullptr;
    EXPECT_EQ(local.GetDeviceName(&name), 5);
    EXPECT_EQ(name, nullptr);
}

TEST_F(LocalDevice, AnUnterminatedNameEndsAtItsReportedSize) {
    // The record holds 13 characters without a zero but reports 9 bytes. Taking off the size word
    // leaves 5 characters, and the rest must not reach the string.
    kernel->setRawNameRecord(kGetDeviceName, nameRecord(4 + 5, "VelmoRGARBAGE"));
    Velmor1394LocalDevice local(service);
    local.GetDataPort();
    CFStringRef name = nullptr;
    ASSERT_EQ(local.GetDeviceName(&name), kIOReturnSuccess);
    EXPECT_EQ(str(name), "Velmo");
    CFRelease(name);
    EXPECT_EQ(kernel->callLog().back().structOutCapacity, 9u);
}

TEST_F(LocalDevice, AHugeReportedSizeIsCutAtFourKiB) {
    // The second call must offer 4096 bytes instead of the reported size. All of them are filled,
    // so after the size word 4092 characters remain, with no terminating zero among them.
    kernel->setRawNameRecord(kGetDeviceName, nameRecord(0x7FFFFFF0, std::string(6000, 'x')));
    Velmor1394LocalDevice local(service);
    local.GetDataPort();
    CFStringRef name = nullptr;
    ASSERT_EQ(local.GetDeviceName(&name), kIOReturnSuccess);
    EXPECT_EQ(str(name), std::string(4096 - 4, 'x'));
    CFRelease(name);
    EXPECT_EQ(kernel->callLog().back().structOutCapacity, 4096u);
}

TEST_F(LocalDevice, OpeningTheUserClientTwiceMakesNoSecondCall) {
    Velmor1394LocalDevice local(service);
    EXPECT_TRUE(local.OpenAndConfigure());
    // False here means that this call opened nothing; the client opened by the first call is still
    // there. The log proves that the kernel saw a single open.
    EXPECT_FALSE(local.OpenAndConfigure());
    ASSERT_EQ(kernel->callLog().size(), 1u);
    EXPECT_EQ(kernel->callLog()[0].selector, kOpenUserClient);
}

TEST_F(LocalDevice, UnpreparingABufferWhosePrepareFailedMakesNoCall) {
    Velmor1394LocalDevice local(service);
    ASSERT_TRUE(local.OpenAndConfigure());
    UInt32 size = 0, reads = 0, writes = 0;
    ASSERT_EQ(local.Open(&size, &reads, &writes), kIOReturnSuccess);
    // The failure is set after Open, which has to succeed because it supplies the size for the
    // buffer.
    kernel->failSelector(kPrepareReadBuffer, kIOReturnNoMemory);
    IOBuffer buffer;
    buffer.Allocate(nullptr, size);
    EXPECT_EQ(local.PrepareReadBuffer(buffer), kIOReturnNoMemory);
    EXPECT_EQ(buffer.kernelId, 0u);
    // The count is taken after the failed prepare, which may itself be logged. A buffer with
    // kernel id 0 has nothing to give back, so unpreparing it succeeds without a call.
    const std::size_t calls = kernel->callLog().size();
    EXPECT_EQ(local.UnPrepareReadBuffer(buffer), kIOReturnSuccess);
    EXPECT_EQ(kernel->callLog().size(), calls);
}

TEST_F(LocalDevice, ARunLoopGetsThePortSourceOnce) {
    Velmor1394LocalDevice local(service);
    ASSERT_TRUE(local.OpenAndConfigure());
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    EXPECT_EQ(local.AddSourceToRunLoop(kEntityPort, loop), kIOReturnSuccess);
    // Adding the source again succeeds but must not count twice: the single removal below has to
    // take it out of the loop.
    EXPECT_EQ(local.AddSourceToRunLoop(kEntityPort, loop), kIOReturnSuccess);
    EXPECT_TRUE(CFRunLoopContainsSource(loop, local.GetAsyncEventSource(kEntityPort), kCFRunLoopDefaultMode));
    local.RemoveSourceFromRunLoop(kEntityPort, loop);
    EXPECT_FALSE(CFRunLoopContainsSource(loop, local.GetAsyncEventSource(kEntityPort), kCFRunLoopDefaultMode));
}

}  // namespace
