// User-client connections to the simulated kernel stream device: the IOConnectMethod calls, the call log, the
// handle tables, records with 32-bit string pointers, and scripted failures.
#include <gtest/gtest.h>

#include <cstring>

#include "IOKitTestSupport.h"
#include "TarnIOKit.h"
#include "fwsim/testing/SimNetwork.h"

using namespace fwsim;
using namespace iokittest;

namespace {

// Stores the low byte first: 0x4C7E15 becomes 15 7E 4C 00. The record must already reach at + 4,
// since nothing here grows it.
void put32(std::vector<UInt8>& r, std::size_t at, UInt32 v) {
    for (std::size_t i = 0; i < 4; ++i) r[at + i] = static_cast<UInt8>(v >> (8 * i));
}
// Low word first: 0x000A270000000001 becomes 01 00 00 00, then 00 27 0A 00.
void put64(std::vector<UInt8>& r, std::size_t at, UInt64 v) {
    put32(r, at, static_cast<UInt32>(v));
    put32(r, at + 4, static_cast<UInt32>(v >> 32));
}
// Widening to UInt32 before the shift keeps a top byte of 0x80 or more out of a signed int's sign
// bit.
UInt32 get32(const UInt8* b) { return UInt32{b[0]} | UInt32{b[1]} << 8 | UInt32{b[2]} << 16 | UInt32{b[3]} << 24; }

// Holds one open connection to the stream device, which selector 0 has claimed before a test body
// starts.
class StreamDeviceConnection : public ::testing::Test {
protected:
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    io_connect_t connect = IO_OBJECT_NULL;

    void SetUp() override {
        ASSERT_EQ(IOServiceOpen(services("Velmor1394StreamDevice").at(0), mach_task_self(), 0, &connect), KERN_SUCCESS);
        // The two numbers after the selector count the scalars in and out; the inputs follow by
        // value, then the outputs by pointer. Without this call, stream creation answers
        // kIOReturnNotOpen.
        ASSERT_EQ(IOConnectMethodScalarIScalarO(connect, 0, 0, 0), KERN_SUCCESS);
    }
    void TearDown() override {
        // A test that closes the connection itself sets connect to null, so it is not closed
        // twice.
        if (connect) IOServiceClose(connect);
    }

    // Four scalars go in and one handle comes out. EXPECT is used because gtest's ASSERT cannot
    // return from a function with a result; if the call fails without writing the handle, the
    // answer is 0.
    UInt32 createIsochStream(UInt32 channel, UInt32 input, UInt32 audio, UInt32 midi) {
        UInt32 handle = 0;
        EXPECT_EQ(IOConnectMethodScalarIScalarO(connect, 34, 4, 1, channel, input, audio, midi, &handle), KERN_SUCCESS);
        return handle;
    }
    // A StringParam for text kept alive by the caller.
    void putString(std::vector<UInt8>& record, std::size_t at, std::string& text, std::vector<UInt32>& mapped) {
        // The size counts the terminating null, so "Velmor" maps 7 bytes. The record gets the size
        // at `at` and the 32-bit address at `at + 4`; the address also goes into `mapped` for
        // unmapping after the call.
        const UInt32 address = TarnIOConnectMapBuffer(connect, text.data(), static_cast<UInt32>(text.size() + 1));
        mapped.push_back(address);
        put32(record, at, static_cast<UInt32>(text.size() + 1));
        put32(record, at + 4, address);
    }
};

}  // namespace

TEST_F(StreamDeviceConnection, IsochStreamSettingsReadBackAsTheyWereSet) {
    const UInt32 stream = createIsochStream(5, 1, 2, 1);
    ASSERT_NE(stream, 0u);
    // Starting from 9, a value not expected below, shows that the call really wrote the three
    // results.
    UInt32 input = 9, audio = 9, midi = 9;
    ASSERT_EQ(IOConnectMethodScalarIScalarO(connect, 38, 1, 3, stream, &input, &audio, &midi), KERN_SUCCESS);
    EXPECT_EQ((std::vector<UInt32>{input, audio, midi}), (std::vector<UInt32>{1, 2, 1}));

    struct Pair {
        UInt32 set, get, value;
    };
    // Setter selector, getter selector, value: the first row sets 17 through 45 and reads it back
    // through 46. In the last row the getter has the lower number.
    const Pair pairs[] = {{45, 46, 17}, {47, 48, 96000}, {41, 40, 1}};
    for (const Pair& p : pairs) {
        ASSERT_EQ(IOConnectMethodScalarIScalarO(connect, p.set, 2, 0, stream, p.value), KERN_SUCCESS) << p.set;
        UInt32 value = 0;
        ASSERT_EQ(IOConnectMethodScalarIScalarO(connect, p.get, 1, 1, stream, &value), KERN_SUCCESS) << p.get;
        EXPECT_EQ(value, p.value) << p.get;
    }
    // Selector 39 takes only audio and midi after the handle, here 4 and 0.
    ASSERT_EQ(IOConnectMethodScalarIScalarO(connect, 39, 3, 0, stream, 4, 0), KERN_SUCCESS);
    ASSERT_EQ(IOConnectMethodScalarIScalarO(connect, 38, 1, 3, stream, &input, &audio, &midi), KERN_SUCCESS);
    EXPECT_EQ(audio, 4u);
    EXPECT_EQ(midi, 0u);
    EXPECT_EQ(IOConnectMethodScalarIScalarO(connect, 35, 1, 0, stream), KERN_SUCCESS);
    // The first call with 35 ended the handle, so repeating it is refused.
    EXPECT_EQ(IOConnectMethodScalarIScalarO(connect, 35, 1, 0, stream), kIOReturnBadArgument);
}

TEST_F(StreamDeviceConnection, EveryCallIsLoggedWithItsSelectorScalarsAndRecordBytes) {
    // SetUp's own call is in the log too; clearing it lets the count below be exactly one.
    net.streamDevice().clearCallLog();
    // The fields start at 0, 4, 12, 16 and 24 and fill the 32 bytes, so none of the 0xAA filler
    // remains.
    std::vector<UInt8> record(32, 0xAA);
    std::string name = "Tarn Network", vendor = "Velmor";
    std::vector<UInt32> mapped;
    put32(record, 0, 0x4C7E15);
    put64(record, 4, 0x000A270000000001ull);
    put32(record, 12, 0);
    putString(record, 16, name, mapped);
    putString(record, 24, vendor, mapped);
    UInt8 handleBytes[4] = {};
    IOByteCount outSize = 4;
    ASSERT_EQ(IOConnectMethodStructureIStructureO(connect, 3, 32, &outSize, record.data(), handleBytes), KERN_SUCCESS);
    // The mappings serve only the call itself, so they go as soon as it returns.
    for (UInt32 address : mapped) TarnIOConnectUnmapBuffer(connect, address);
    EXPECT_EQ(outSize, 4u);
    const UInt32 device = get32(handleBytes);

    ASSERT_EQ(net.streamDevice().callLog().size(), 1u);
    const KernelCall& call = net.streamDevice().callLog()[0];
    EXPECT_EQ(call.selector, 3u);
    EXPECT_EQ(call.kind, CallKind::StructureIStructureO);
    // The log keeps the record as passed, with the 32-bit addresses in it and not the texts they
    // point to.
    EXPECT_EQ(call.structIn, record);
    EXPECT_EQ(call.status, kIOReturnSuccess);
    const StreamDevice::AudioDevice& made = net.streamDevice().audioDevices().at(device);
    EXPECT_EQ(made.name, "Tarn Network");
    EXPECT_EQ(made.vendorName, "Velmor");
    EXPECT_EQ(made.guid, 0x000A270000000001ull);

    // The handle decoded from the output record serves as a plain scalar in later calls.
    ASSERT_EQ(IOConnectMethodScalarIScalarO(connect, 9, 1, 0, device), KERN_SUCCESS);
    EXPECT_TRUE(net.streamDevice().audioDevices().at(device).running);
    EXPECT_EQ(net.streamDevice().callLog().back().scalarsIn, (std::vector<UInt32>{device}));
}

TEST_F(StreamDeviceConnection, GetMacGuidAnswersTheComputersGuidAsAnEightByteRecord) {
    UInt64 guid = 0;
    // The size goes in as the room available and comes back as the bytes written.
    IOByteCount size = 8;
    ASSERT_EQ(IOConnectMethodScalarIStructureO(connect, 2, 0, &size, &guid), KERN_SUCCESS);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(guid, net.computer().guid());
}

TEST_F(StreamDeviceConnection, AMIDIPlugsNameComesBackInTwoSteps) {
    // A record of zeros maps no strings, and the call still makes a device.
    std::vector<UInt8> deviceRecord(40, 0);
    std::vector<UInt32> mapped;
    UInt8 out[4];
    IOByteCount outSize = 4;
    ASSERT_EQ(IOConnectMethodStructureIStructureO(connect, 18, 40, &outSize, deviceRecord.data(), out), KERN_SUCCESS);
    const UInt32 midiDevice = get32(out);
    const UInt32 stream = createIsochStream(3, 0, 0, 1);

    std::vector<UInt8> plugRecord(24, 0);
    std::string name = "MIDI Out 1";
    // The plug refers to its device and stream by handle, so both must be made first. The string's
    // size and address fill the last 8 of the 24 bytes.
    put32(plugRecord, 0, midiDevice);
    put32(plugRecord, 4, stream);
    put32(plugRecord, 8, 7);
    plugRecord[12] = 2;
    plugRecord[13] = 0;
    putString(plugRecord, 16, name, mapped);
    outSize = 4;
    ASSERT_EQ(IOConnectMethodStructureIStructureO(connect, 27, 24, &outSize, plugRecord.data(), out), KERN_SUCCESS);
    const UInt32 plug = get32(out);

    UInt8 info[12] = {};
    IOByteCount infoSize = 12;
    ASSERT_EQ(IOConnectMethodScalarIStructureO(connect, 31, 1, &infoSize, plug, info), KERN_SUCCESS);
    // The info record gives back the stream handle at 0, the 7 at 4 and the byte 2 at 8.
    EXPECT_EQ(get32(info), stream);
    EXPECT_EQ(get32(info + 4), 7u);
    EXPECT_EQ(info[8], 2);

    UInt32 size = 0;
    // First step: size 0 and address 0 ask only for the room needed. "MIDI Out 1" has 10
    // characters, and the null makes 11.
    ASSERT_EQ(IOConnectMethodScalarIScalarO(connect, 32, 3, 1, plug, 0, 0, &size), KERN_SUCCESS);
    EXPECT_EQ(size, 11u);
    // Filled with 'x' so that the string comparison passes only if the service writes the
    // terminator too.
    std::vector<char> buffer(size, 'x');
    const UInt32 address = TarnIOConnectMapBuffer(connect, buffer.data(), size);
    // Second step: `size` is passed by value as the room and by pointer for the answer.
    ASSERT_EQ(IOConnectMethodScalarIScalarO(connect, 32, 3, 1, plug, size, address, &size), KERN_SUCCESS);
    TarnIOConnectUnmapBuffer(connect, address);
    EXPECT_STREQ(buffer.data(), "MIDI Out 1");
    // An address nobody mapped is refused.
    EXPECT_EQ(IOConnectMethodScalarIScalarO(connect, 32, 3, 1, plug, size, 0x7000, &size), kIOReturnBadArgument);
}

TEST_F(StreamDeviceConnection, AScriptedFailureAnswersItsStatusTheScriptedNumberOfTimes) {
    net.streamDevice().failSelector(44, kIOReturnNoDevice, 2);
    // This start value shows that the failed calls leave the caller's output untouched.
    UInt32 speed = 0x80000000;
    EXPECT_EQ(IOConnectMethodScalarIScalarO(connect, 44, 0, 1, &speed), kIOReturnNoDevice);
    EXPECT_EQ(IOConnectMethodScalarIScalarO(connect, 44, 0, 1, &speed), kIOReturnNoDevice);
    EXPECT_EQ(speed, 0x80000000u);
    ASSERT_EQ(IOConnectMethodScalarIScalarO(connect, 44, 0, 1, &speed), KERN_SUCCESS);
    EXPECT_EQ(speed, 2u);  // S400, the computer's link
    EXPECT_EQ(net.streamDevice().callLog().back().status, kIOReturnSuccess);
    // Failed calls are logged as well: the entry before the last is the second scripted failure.
    EXPECT_EQ(net.streamDevice().callLog()[net.streamDevice().callLog().size() - 2].status, kIOReturnNoDevice);
}

TEST_F(StreamDeviceConnection, OneConnectionHoldsTheDeviceOpenAndOthersAreRefused) {
    io_connect_t second = IO_OBJECT_NULL;
    // Opening a second connection succeeds; exclusivity begins with selector 0.
    ASSERT_EQ(IOServiceOpen(services("Velmor1394StreamDevice").at(0), mach_task_self(), 0, &second), KERN_SUCCESS);
    EXPECT_EQ(IOConnectMethodScalarIScalarO(second, 0, 0, 0), kIOReturnExclusiveAccess);
    UInt32 handle = 0;
    EXPECT_EQ(IOConnectMethodScalarIScalarO(second, 34, 4, 1, 1, 0, 1, 0, &handle), kIOReturnNotOpen);
    // Closing the connection gives up its hold on the device, so the second one can claim it
    // without a separate release call.
    IOServiceClose(connect);
    connect = IO_OBJECT_NULL;
    EXPECT_EQ(IOConnectMethodScalarIScalarO(second, 0, 0, 0), KERN_SUCCESS);
    IOServiceClose(second);
    // After the close the connection itself is no longer valid, and the call is refused whatever
    // its selector.
    EXPECT_EQ(IOConnectMethodScalarIScalarO(second, 1, 0, 0), kIOReturnBadArgument);
}

TEST_F(StreamDeviceConnection, ACallOfTheWrongShapeOrAnUnknownSelectorIsRefused) {
    UInt8 out[8];
    IOByteCount size = 8;
    // Selector 34 exists but takes scalars both ways, so asking for a record is a bad argument, as
    // are three inputs instead of four below.
    EXPECT_EQ(IOConnectMethodScalarIStructureO(connect, 34, 0, &size, out), kIOReturnBadArgument);
    EXPECT_EQ(IOConnectMethodScalarIScalarO(connect, 34, 3, 1, 1, 0, 1, out), kIOReturnBadArgument);
    // An unknown selector has its own status, distinct from a known one called wrongly.
    EXPECT_EQ(IOConnectMethodScalarIScalarO(connect, 99, 0, 0), kIOReturnUnsupported);
    // Selector 3 takes a 32-byte record; 20 bytes are refused.
    std::vector<UInt8> shortRecord(20, 0);
    size = 4;
    EXPECT_EQ(IOConnectMethodStructureIStructureO(connect, 3, 20, &size, shortRecord.data(), out),
              kIOReturnBadArgument);
}

TEST(IOKitConnect, AServiceWithoutAKernelServiceCannotBeOpened) {
    SimNetwork net = SimNetwork::withComputerAnd();
    io_connect_t connect = IO_OBJECT_NULL;
    EXPECT_EQ(IOServiceOpen(services("IOFireWireController").at(0), mach_task_self(), 0, &connect),
              kIOReturnUnsupported);
    // A failed open leaves no connection behind to close.
    EXPECT_EQ(connect, IO_OBJECT_NULL);
}
