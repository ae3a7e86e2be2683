// The driver as the MIDI server runs it, on a simulated network whose kernel MIDI services the tests publish,
// feed and terminate. The test's thread is the server's thread that manages drivers: pump() runs its run loop
// (publish and terminate notifications, change-of-entity notices); flushIO() the driver I/O loop.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CFString.h"
#include "CoreMIDI.h"
#include "PlatformClock.h"
#include "TarnCoreMIDI.h"
#include "TarnMIDIServer.h"
#include "Velmor1394MIDIIF.h"
#include "fwsim/testing/SimNetwork.h"

namespace miditest {

// The uneven counts make the last input stand without an output beside it, which shows how
// entities are ordered. Inputs are numbered from 0x101 and outputs from 0x201, so a mix-up of
// directions is visible in a result.
inline fwsim::MIDIDeviceDescription twoOutThreeIn(UInt64 guid = 0x4C7E1500000A0001ull) {
    fwsim::MIDIDeviceDescription d;
    d.guid = guid;
    d.type = 7;
    d.deviceName = "Velmor MIDI";
    d.vendorName = "Velmor";
    d.modelName = "VM-5";
    d.outputs = {{0x201, "Out A"}, {0x202, "Out B"}};
    d.inputs = {{0x101, "In A"}, {0x102, "In B"}, {0x103, "In C"}};
    return d;
}

class MIDIDriverFixture : public ::testing::Test {
protected:
    // The simulated MIDI server's state is outside the fixture object, so it is reset before and
    // after each test to keep devices from leaking into the next one.
    MIDIDriverFixture() { TarnMIDIReset(); }
    ~MIDIDriverFixture() override {
        // The drivers are unloaded while the network still exists, then the run loop is drained of
        // what that left behind, and only then is the server's state cleared.
        TarnMIDIServerUnloadDrivers();
        pump();
        TarnMIDIReset();
    }

    static void pump() {
        // With a zero timeout and a return after each handled source, one pass handles one source
        // without waiting. The loop ends when a pass handles none, so events raised by a handler
        // are drained too.
        while (CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true) == kCFRunLoopRunHandledSource) {
        }
    }
    static void flushIO() { TarnMIDIServerFlushIO(); }

    fwsim::MIDIDeviceService& publish(const fwsim::MIDIDeviceDescription& description) {
        fwsim::MIDIDeviceService& device = net.publishMIDIDevice(description);
        // A running driver learns of the device during this pump. Before start() there is no
        // driver to tell, and the device is found when the driver starts.
        pump();
        return device;
    }
    void start() {
        // A failed ASSERT leaves this function, not the calling test, which goes on with its next
        // statement.
        ASSERT_EQ(TarnMIDIServerStart(), noErr);
        pump();
    }
    void stop() {
        TarnMIDIServerStop();
        pump();
    }

    static std::string text(MIDIObjectRef object, CFStringRef key) {
        CFStringRef value = nullptr;
        // A missing property reads as "(none)", so it can't be confused with an empty string.
        if (MIDIObjectGetStringProperty(object, key, &value) != noErr) return "(none)";
        char buffer[256] = {};
        CFStringGetCString(value, buffer, sizeof buffer, kCFStringEncodingUTF8);
        CFRelease(value);
        return buffer;
    }
    static SInt32 integer(MIDIObjectRef object, const char* key) {
        // A missing property gives -1, so a check that a value is not 0 also passes when the
        // property was never set.
        SInt32 value = -1;
        CFStringRef name = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
        if (MIDIObjectGetIntegerProperty(object, name, &value) != noErr) value = -1;
        CFRelease(name);
        return value;
    }
    // The device's entities as "out <name> <ref>" / "in <name> <ref>", in order.
    static std::vector<std::string> entities(MIDIDeviceRef device) {
        std::vector<std::string> out;
        for (ItemCount i = 0; i < MIDIDeviceGetNumberOfEntities(device); ++i) {
            const MIDIEntityRef entity = MIDIDeviceGetEntity(device, i);
            // Each entity is taken to have one endpoint, so having a source decides the direction.
            // The number is printed as upper-case hex without a prefix: 0x201 named "Out A"
            // becomes "out Out A 201".
            const bool isInput = MIDIEntityGetNumberOfSources(entity) > 0;
            const MIDIEndpointRef endpoint =
                isInput ? MIDIEntityGetSource(entity, 0) : MIDIEntityGetDestination(entity, 0);
            char ref[16];
            std::snprintf(ref, sizeof ref, "%X", static_cast<unsigned>(integer(endpoint, "1394RefNumberProperty")));
            out.push_back(std::string(isInput ? "in " : "out ") + text(entity, kMIDIPropertyName) + " " + ref);
        }
        return out;
    }
    // The source or destination of the entity named so.
    static MIDIEndpointRef endpoint(MIDIDeviceRef device, const std::string& entityName) {
        // The first entity with the name wins, and 0 is returned when there is none. The search
        // goes by the current name, so a renamed plug must be looked up under its new one.
        for (ItemCount i = 0; i < MIDIDeviceGetNumberOfEntities(device); ++i) {
            const MIDIEntityRef entity = MIDIDeviceGetEntity(device, i);
            if (text(entity, kMIDIPropertyName) != entityName) continue;
            return MIDIEntityGetNumberOfSources(entity) > 0 ? MIDIEntityGetSource(entity, 0)
                                                            : MIDIEntityGetDestination(entity, 0);
        }
        return 0;
    }
    static OSStatus send(MIDIEndpointRef destination, const std::vector<std::vector<Byte>>& packets) {
        // All packets with their headers have to fit into this storage. MIDIPacketListAdd returns
        // the place for the next packet, so its result is fed into the following call; time stamp
        // 0 means now.
        Byte storage[4096];
        auto* list = reinterpret_cast<MIDIPacketList*>(storage);
        MIDIPacket* packet = MIDIPacketListInit(list);
        for (const auto& bytes : packets)
            packet = MIDIPacketListAdd(list, sizeof storage, packet, 0, static_cast<ByteCount>(bytes.size()), bytes.data());
        return TarnMIDIServerSend(destination, list);
    }
    // The bytes every packet delivered from the source carried, in order.
    static std::vector<std::vector<Byte>> received(MIDIEndpointRef source) {
        // Receipts of all sources are kept in one list, so those of other sources are filtered out
        // while the delivery order stays.
        std::vector<std::vector<Byte>> out;
        for (const TarnMIDIReceipt& r : TarnMIDIServerReceived())
            if (r.source == source) out.push_back(r.bytes);
        return out;
    }
    // The selectors the kernel device saw, in order.
    static std::vector<UInt32> selectors(const fwsim::MIDIDeviceService& device) {
        // The log covers everything since the device was published, including calls from an
        // earlier start in the same test.
        std::vector<UInt32> out;
        for (const fwsim::KernelCall& call : device.callLog()) out.push_back(call.selector);
        return out;
    }

    // Members are destroyed in reverse order, so the virtual clock outlives the network declared
    // after it.
    platform::VirtualTimeScope virtualTime;
    fwsim::SimNetwork net = fwsim::SimNetwork::withComputerAnd();
};

}  // namespace miditest
