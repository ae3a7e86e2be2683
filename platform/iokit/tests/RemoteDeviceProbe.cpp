// A program on the shared studio: started with TARN_SIM_SOCKET set, it reaches the daemon's network through the
// IOKit stand-in alone (no simulator header, no simulator library), opens the FireWire device with the GUID it
// is given and does one thing with it, printing what it saw one line at a time. RemoteDeviceTest starts it.
//
//   readout <guid> <register>  the device's bus facts, ROM quadlets and a 64-bit lock on the register
//   lock-channel <guid> <n>    takes isochronous channel n (0-31) at the resource manager with commands
//   read-across-reset <guid>   submits a fail-on-reset read of the ROM, resets the bus, then lets it complete
//   after-daemon-gone <guid>   says "ready", and after a line on standard input tries the bus again
//   channels <guid>            CHANNELS_AVAILABLE_HI as the resource manager has it
//   wait-reset <guid>          says "ready", then waits for the bus-reset and reset-done handlers
//   reset <guid>               resets the bus
//   space <guid>               maps a pseudo address space, says where, then waits for a write into it
//
// Every wait runs the run loop with a bound and fails the program when nothing came.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CFRunLoop.h"
#include "DeviceReadout.h"
#include "IOKitLib.h"

using namespace iokittest;

namespace {

constexpr CFTimeInterval kWaitSeconds = 10;
constexpr UInt64 kChannelsAvailableHi = 0xFFFFF0000224ull;

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

[[noreturn]] void fail(const std::string& why) {
    say("failed: " + why);
    std::exit(1);
}

// The opened device interface of the node with that GUID, its dispatcher on this thread's run loop.
IOFireWireLibDeviceRef openDevice(UInt64 guid) {
    io_iterator_t iterator = IO_OBJECT_NULL;
    if (IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching("IOFireWireDevice"), &iterator) !=
        KERN_SUCCESS)
        fail("no FireWire devices");
    io_service_t found = IO_OBJECT_NULL;
    while (io_service_t service = IOIteratorNext(iterator)) {
        if (found == IO_OBJECT_NULL && guidOf(service) == guid) found = service;
        else IOObjectRelease(service);
    }
    IOObjectRelease(iterator);
    if (found == IO_OBJECT_NULL) fail("no device " + hex(guid, 16));
    IOCFPlugInInterface** plugIn = nullptr;
    SInt32 score = 0;
    if (IOCreatePlugInInterfaceForService(found, kIOFireWireLibTypeID, kIOCFPlugInInterfaceID, &plugIn, &score) !=
        KERN_SUCCESS)
        fail("no device interface");
    IOFireWireLibDeviceRef device = nullptr;
    (*plugIn)->QueryInterface(plugIn, CFUUIDGetUUIDBytes(kIOFireWireDeviceInterfaceID),
                              reinterpret_cast<LPVOID*>(&device));
    IODestroyPlugInInterface(plugIn);
    if (device == nullptr) fail("no device interface");
    if (const IOReturn status = (*device)->Open(device); status != kIOReturnSuccess)
        fail("open: " + hex(static_cast<UInt32>(status), 8));
    (*device)->AddCallbackDispatcherToRunLoop(device, CFRunLoopGetCurrent());
    return device;
}

// Runs the run loop until the flag is set, at most kWaitSeconds in all.
void waitFor(const bool& done, const char* what) {
    for (int round = 0; !done && round < 100; ++round)
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, kWaitSeconds / 100, true);
    if (!done) fail(std::string("no ") + what);
}

struct Completion {
    bool done = false;
    IOReturn status = kIOReturnNotReady;
};

void completed(void* refCon, IOReturn status) {
    auto* completion = static_cast<Completion*>(refCon);
    completion->done = true;
    completion->status = status;
}

// CHANNELS_AVAILABLE_HI at the resource manager of the bus's generation now.
FWAddress channelsRegister(IOFireWireLibDeviceRef device, UInt32& generation) {
    UInt16 node = 0, irm = 0;
    (*device)->GetGenerationAndNodeID(device, &generation, &node);
    if ((*device)->GetIRMNodeID(device, generation, &irm) != kIOReturnSuccess) fail("no resource manager");
    return busAddress(irm, kChannelsAvailableHi);
}

void lockChannel(IOFireWireLibDeviceRef device, unsigned channel) {
    UInt32 generation = 0;
    const FWAddress channels = channelsRegister(device, generation);

    UInt32 value = 0;
    Completion read;
    IOFireWireLibCommandRef reader = (*device)->CreateReadCommand(
        device, 0, &channels, &value, 4, completed, true, generation, &read,
        CFUUIDGetUUIDBytes(kIOFireWireReadQuadletCommandInterfaceID));
    if (reader == nullptr || (*reader)->Submit(reader) != kIOReturnSuccess) fail("read command");
    waitFor(read.done, "read completion");
    // Withdrawing a command that has its answer changes nothing.
    const IOReturn cancelled = (*reader)->Cancel(reader, kIOReturnAborted);
    const IOReturn after = (*reader)->GetStatus(reader);
    say("read " + hex(static_cast<UInt32>(read.status), 8) + " " + hex(value, 8) + " cancel " +
        hex(static_cast<UInt32>(cancelled), 8) + " " + hex(static_cast<UInt32>(after), 8));
    (*reader)->Release(reader);

    const UInt32 taken = value & ~(0x80000000u >> channel);
    Completion swap;
    IOFireWireLibCommandRef locker = (*device)->CreateCompareSwapCommand(
        device, 0, &channels, value, taken, completed, true, generation, &swap,
        CFUUIDGetUUIDBytes(kIOFireWireCompareSwapCommandInterfaceID));
    if (locker == nullptr || (*locker)->Submit(locker) != kIOReturnSuccess) fail("lock command");
    waitFor(swap.done, "lock completion");
    UInt32 old = 0;
    (*locker)->Locked(locker, &old);
    say("lock " + hex(static_cast<UInt32>(swap.status), 8) + " " + hex(old, 8) + " " +
        ((*locker)->DidLock(locker) ? "won" : "lost"));
    (*locker)->Release(locker);
}

const FWAddress kRomStart = busAddress(0, 0xFFFFF0000400ull);

// A fail-on-reset read of the device's first ROM quadlet in the bus's generation now, not yet submitted.
IOFireWireLibCommandRef romReader(IOFireWireLibDeviceRef device, UInt32& value, Completion& completion) {
    UInt32 generation = 0;
    UInt16 node = 0;
    (*device)->GetGenerationAndNodeID(device, &generation, &node);
    IOFireWireLibCommandRef reader = (*device)->CreateReadCommand(
        device, (*device)->GetDevice(device), &kRomStart, &value, 4, completed, true, generation, &completion,
        CFUUIDGetUUIDBytes(kIOFireWireReadQuadletCommandInterfaceID));
    if (reader == nullptr) fail("read command");
    return reader;
}

// A fail-on-reset command submitted, then the bus reset before its completion runs.
void readAcrossReset(IOFireWireLibDeviceRef device) {
    UInt32 value = 0;
    Completion read;
    IOFireWireLibCommandRef reader = romReader(device, value, read);
    if ((*reader)->Submit(reader) != kIOReturnSuccess) fail("read command");
    const IOReturn reset = (*device)->BusReset(device);
    waitFor(read.done, "read completion");
    say("read-across-reset " + hex(static_cast<UInt32>(reset), 8) + " " + hex(static_cast<UInt32>(read.status), 8));
    (*reader)->Release(reader);
}

// Says "ready" with a command and a space made, waits for a line on standard input (the test stops the daemon
// meanwhile), then tries what a program does and says what each answered.
void afterDaemonGone(IOFireWireLibDeviceRef device) {
    UInt32 value = 0;
    Completion read;
    IOFireWireLibCommandRef reader = romReader(device, value, read);
    IOFireWireLibPseudoAddressSpaceRef space = (*device)->CreatePseudoAddressSpace(
        device, 8, nullptr, 0, nullptr, 0, CFUUIDGetUUIDBytes(kIOFireWirePseudoAddressSpaceInterfaceID));
    if (space == nullptr) fail("no pseudo address space");
    say("ready");
    char line[16];
    if (std::fgets(line, sizeof line, stdin) == nullptr) fail("no word to go on");
    // The first request may be the one that finds the connection broken.
    UInt32 generation = 0;
    (*device)->GetBusGeneration(device, &generation);
    const IOReturn gotGeneration = (*device)->GetBusGeneration(device, &generation);
    const IOReturn readStatus =
        (*device)->ReadQuadlet(device, (*device)->GetDevice(device), &kRomStart, &value, true, generation);
    const IOReturn submitted = (*reader)->Submit(reader);
    const IOReturn reset = (*device)->BusReset(device);
    IOFireWireLibPseudoAddressSpaceRef another = (*device)->CreatePseudoAddressSpace(
        device, 8, nullptr, 0, nullptr, 0, CFUUIDGetUUIDBytes(kIOFireWirePseudoAddressSpaceInterfaceID));
    say("gone " + hex(static_cast<UInt32>(gotGeneration), 8) + " " + hex(static_cast<UInt32>(readStatus), 8) + " " +
        hex(static_cast<UInt32>(submitted), 8) + " " + hex(static_cast<UInt32>(reset), 8) + " " +
        (another == nullptr ? "no-space" : "space"));
    (*space)->Release(space);
    (*reader)->Release(reader);
}

void readChannels(IOFireWireLibDeviceRef device) {
    UInt32 generation = 0;
    const FWAddress channels = channelsRegister(device, generation);
    UInt32 value = 0;
    const IOReturn status = (*device)->ReadQuadlet(device, 0, &channels, &value, true, generation);
    say("channels " + hex(static_cast<UInt32>(status), 8) + " " + hex(value, 8));
}

int g_resetHandlers = 0;
bool g_resetSeen = false;

void resetStarted(IOFireWireLibDeviceRef, FWClientCommandID) { ++g_resetHandlers; }
void resetDone(IOFireWireLibDeviceRef, FWClientCommandID) {
    ++g_resetHandlers;
    g_resetSeen = true;
}

void waitForReset(IOFireWireLibDeviceRef device) {
    (*device)->SetBusResetHandler(device, resetStarted);
    (*device)->SetBusResetDoneHandler(device, resetDone);
    (*device)->TurnOnNotification(device);
    UInt32 generation = 0;
    (*device)->GetBusGeneration(device, &generation);
    say("ready " + std::to_string(generation));
    waitFor(g_resetSeen, "bus reset");
    (*device)->GetBusGeneration(device, &generation);
    say("reset " + std::to_string(generation) + " handlers " + std::to_string(g_resetHandlers));
}

struct Written {
    bool done = false;
    std::string text;
};

void spaceWritten(IOFireWireLibPseudoAddressSpaceRef space, FWClientCommandID, UInt32 length, void* packet,
                  UInt16 source, UInt32 hi, UInt32 lo, void* refCon) {
    auto* written = static_cast<Written*>(refCon);
    std::string bytes, store;
    for (UInt32 i = 0; i < length; ++i) bytes += hex(static_cast<const UInt8*>(packet)[i], 2);
    const auto* buffer = static_cast<const UInt8*>((*space)->GetBuffer(space));
    for (UInt32 i = 0; i < (*space)->GetBufferSize(space); ++i) store += hex(buffer[i], 2);
    written->text = "written " + hex(source, 4) + " " + hex(hi, 8) + ":" + hex(lo, 8) + " " + bytes + " store " + store;
    written->done = true;
}

void mapSpace(IOFireWireLibDeviceRef device) {
    Written written;
    IOFireWireLibPseudoAddressSpaceRef space = (*device)->CreatePseudoAddressSpace(
        device, 8, &written, 0, nullptr, kFWAddressSpaceAutoWriteReply,
        CFUUIDGetUUIDBytes(kIOFireWirePseudoAddressSpaceInterfaceID));
    if (space == nullptr) fail("no pseudo address space");
    (*space)->SetWriteHandler(space, spaceWritten);
    (*space)->TurnOnNotification(space);
    FWAddress address{};
    (*space)->GetFWAddress(space, &address);
    say("mapped " + hex(address.nodeID, 4) + " " + hex(address.addressHi, 4) + " " + hex(address.addressLo, 8));
    waitFor(written.done, "write into the space");
    say(written.text);
    (*space)->Release(space);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) fail("usage: remote_device_probe <command> <guid> [argument]");
    const std::string command = argv[1];
    IOFireWireLibDeviceRef device = openDevice(std::strtoull(argv[2], nullptr, 16));
    if (command == "readout" && argc == 4) {
        std::fputs(readout(device, std::strtoull(argv[3], nullptr, 16)).c_str(), stdout);
    } else if (command == "lock-channel" && argc == 4) {
        lockChannel(device, static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10) & 31));
    } else if (command == "read-across-reset") {
        readAcrossReset(device);
    } else if (command == "after-daemon-gone") {
        afterDaemonGone(device);
    } else if (command == "channels") {
        readChannels(device);
    } else if (command == "wait-reset") {
        waitForReset(device);
    } else if (command == "reset") {
        say("reset " + hex(static_cast<UInt32>((*device)->BusReset(device)), 8));
    } else if (command == "space") {
        mapSpace(device);
    } else {
        fail("unknown command " + command);
    }
    (*device)->Close(device);
    (*device)->Release(device);
    return 0;
}
