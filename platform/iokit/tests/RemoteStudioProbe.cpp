// A program on the shared studio: it includes no simulator header, links the IOKit stand-in alone and is started
// with TARN_SIM_SOCKET naming a daemon's socket. RemoteStudioTest starts it with one command and reads what it
// prints, one fact a line:
//   registry        the FireWire devices (GUID, class, parent's class), the root's class and the service plane's size
//   create NAME     opens the stream device, makes an audio device named NAME, closes
//   read            opens the stream device and prints its audio devices' names
//   hold            opens the stream device, prints "ready" and waits for its standard input to close
//   interest        watches every FireWire device, prints "ready", then the first message posted on one
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CFNumber.h"
#include "CFRunLoop.h"
#include "CFString.h"
#include "IOKitLib.h"
#include "ProbeSupport.h"
#include "TarnIOKit.h"

namespace {

constexpr UInt32 kOpen = 0;
constexpr UInt32 kClose = 1;
constexpr UInt32 kCreateAudioDevice = 3;
constexpr UInt32 kGetNumAudioDevices = 5;
constexpr UInt32 kGetAudioDeviceName = 7;

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string hex(unsigned long long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%llx", value);
    return text;
}

std::string classOf(io_object_t entry) {
    io_name_t name = {};
    return IOObjectGetClass(entry, name) == KERN_SUCCESS ? name : "?";
}

std::vector<io_object_t> all(io_iterator_t iterator) {
    std::vector<io_object_t> out;
    while (io_object_t next = IOIteratorNext(iterator)) out.push_back(next);
    IOObjectRelease(iterator);
    return out;
}

std::vector<io_object_t> devices() {
    io_iterator_t iterator = IO_OBJECT_NULL;
    if (IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching("IOFireWireDevice"), &iterator) !=
        KERN_SUCCESS)
        return {};
    return all(iterator);
}

int registry() {
    for (io_object_t device : devices()) {
        io_registry_entry_t parent = IO_OBJECT_NULL;
        const kern_return_t up = IORegistryEntryGetParentEntry(device, kIOServicePlane, &parent);
        say("device " + hex(guidOf(device)) + " " + classOf(device) + " " +
            (up == KERN_SUCCESS ? classOf(parent) : "-") + (IOObjectConformsTo(device, "IOFireWireNub") ? " nub" : ""));
        if (parent) IOObjectRelease(parent);
        IOObjectRelease(device);
    }
    io_registry_entry_t root = IORegistryGetRootEntry(kIOMasterPortDefault);
    io_iterator_t everything = IO_OBJECT_NULL;
    if (root == IO_OBJECT_NULL ||
        IORegistryCreateIterator(kIOMasterPortDefault, kIOServicePlane, kIORegistryIterateRecursively, &everything) !=
            KERN_SUCCESS)
        return 1;
    const std::vector<io_object_t> entries = all(everything);
    say("root " + classOf(root) + " " + std::to_string(entries.size()));
    for (io_object_t entry : entries) IOObjectRelease(entry);
    IOObjectRelease(root);
    return 0;
}

// The stream device opened for this process, or IO_OBJECT_NULL after saying why.
io_connect_t openStreamDevice() {
    io_service_t service = IOServiceGetMatchingService(kIOMasterPortDefault, IOServiceMatching("Velmor1394StreamDevice"));
    io_connect_t connect = IO_OBJECT_NULL;
    const kern_return_t opened = service ? IOServiceOpen(service, mach_task_self(), 0, &connect) : kIOReturnNoDevice;
    if (service) IOObjectRelease(service);
    if (opened != KERN_SUCCESS) {
        say("refused open " + hex(static_cast<UInt32>(opened)));
        return IO_OBJECT_NULL;
    }
    const kern_return_t status = IOConnectMethodScalarIScalarO(connect, kOpen, 0, 0);
    if (status != KERN_SUCCESS) {
        say("refused " + hex(static_cast<UInt32>(status)));
        IOServiceClose(connect);
        return IO_OBJECT_NULL;
    }
    return connect;
}

void put32(std::vector<UInt8>& record, std::size_t at, UInt32 value) {
    for (std::size_t i = 0; i < 4; ++i) record[at + i] = static_cast<UInt8>(value >> (8 * i));
}

int create(const std::string& name) {
    const io_connect_t connect = openStreamDevice();
    if (!connect) return 1;
    std::string text = name;
    const UInt32 address = TarnIOConnectMapBuffer(connect, text.data(), static_cast<UInt32>(text.size() + 1));
    std::vector<UInt8> record(32, 0);
    put32(record, 16, static_cast<UInt32>(text.size() + 1));  // the name's StringParam: size with the NUL, address
    put32(record, 20, address);
    UInt8 handle[4] = {};
    IOByteCount size = sizeof handle;
    const kern_return_t status = IOConnectMethodStructureIStructureO(connect, kCreateAudioDevice, 32, &size,
                                                                     record.data(), handle);
    TarnIOConnectUnmapBuffer(connect, address);
    say(status == KERN_SUCCESS ? "created" : "refused " + hex(static_cast<UInt32>(status)));
    IOConnectMethodScalarIScalarO(connect, kClose, 0, 0);
    IOServiceClose(connect);
    return status == KERN_SUCCESS ? 0 : 1;
}

int read() {
    const io_connect_t connect = openStreamDevice();
    if (!connect) return 1;
    UInt32 count = 0;
    if (IOConnectMethodScalarIScalarO(connect, kGetNumAudioDevices, 0, 1, &count) != KERN_SUCCESS) return 1;
    for (UInt32 i = 0; i < count; ++i) {
        UInt32 size = 0;
        if (IOConnectMethodScalarIScalarO(connect, kGetAudioDeviceName, 3, 1, i, 0u, 0u, &size) != KERN_SUCCESS ||
            size == 0)
            return 1;
        std::vector<char> name(size, '\0');
        const UInt32 address = TarnIOConnectMapBuffer(connect, name.data(), size);
        UInt32 written = 0;
        const kern_return_t status =
            IOConnectMethodScalarIScalarO(connect, kGetAudioDeviceName, 3, 1, i, size, address, &written);
        TarnIOConnectUnmapBuffer(connect, address);
        if (status != KERN_SUCCESS) return 1;
        name.back() = '\0';
        say(std::string("audio device ") + name.data());
    }
    IOConnectMethodScalarIScalarO(connect, kClose, 0, 0);
    IOServiceClose(connect);
    return 0;
}

int hold() {
    const io_connect_t connect = openStreamDevice();
    if (!connect) return 1;
    say("ready");
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}

void heard(void* refCon, io_service_t, UInt32 messageType, void*) {
    say("message " + hex(messageType));
    *static_cast<bool*>(refCon) = true;
    CFRunLoopStop(CFRunLoopGetCurrent());
}

int interest() {
    IONotificationPortRef port = IONotificationPortCreate(kIOMasterPortDefault);
    CFRunLoopAddSource(CFRunLoopGetCurrent(), IONotificationPortGetRunLoopSource(port), kCFRunLoopDefaultMode);
    bool done = false;
    std::vector<io_object_t> notifications;
    for (io_object_t device : devices()) {
        io_object_t notification = IO_OBJECT_NULL;
        const kern_return_t added =
            IOServiceAddInterestNotification(port, device, kIOGeneralInterest, heard, &done, &notification);
        IOObjectRelease(device);
        if (added != KERN_SUCCESS) return 1;
        notifications.push_back(notification);
    }
    say("ready");
    // Bounded: a message that never comes ends the program with a failure rather than a hang.
    for (int i = 0; i < 20 && !done; ++i) CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.5, true);
    for (io_object_t notification : notifications) IOObjectRelease(notification);
    CFRunLoopRemoveSource(CFRunLoopGetCurrent(), IONotificationPortGetRunLoopSource(port), kCFRunLoopDefaultMode);
    IONotificationPortDestroy(port);
    return done ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "registry") return registry();
    if (command == "create" && argc > 2) return create(argv[2]);
    if (command == "read") return read();
    if (command == "hold") return hold();
    if (command == "interest") return interest();
    std::fprintf(stderr, "usage: %s registry|create NAME|read|hold|interest\n", argv[0]);
    return 2;
}
