/*
 * Pins down how the service's exception classes, numeric status codes and description texts
 * correspond, and how an in-place byte swap treats its input. A table of factories drives the
 * mapping test: a fresh exception is made per row, its text and code are compared, then it is
 * thrown as a code while standard output is captured. The messages that name a device are tested
 * apart, with a stub device whose name changes between calls.
 */
#include "ETarnException.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ByteOrder.h"
#include "InterfaceStubs.h"
#include "NumberedWords.h"

using namespace VelmorTarn;

namespace {

// Index 2 yields the settable name and any other index yields "vendor", so a message built from
// the wrong name string fails the comparison.
struct NamedDevice : tarn_test::StubTarnDevice {
    std::string name;
    std::string getNameString(unsigned int index) override { return index == 2 ? name : "vendor"; }
};

// A row holds a factory, not an object, because the rows have different classes and the table
// needs one type for them.
struct Row {
    std::function<std::unique_ptr<ETarnException>()> make;
    OSStatus code;
    const char* text;
};

// Needs a T with a default constructor. The two classes that take a device pointer have their own
// lambdas in the table, which pass null and so expect the name '(Unknown)'.
template <class T>
std::function<std::unique_ptr<ETarnException>()> maker() {
    return [] { return std::make_unique<T>(); };
}

// Codes run from 1002 to 1022 without a gap. 1001 has no row: it is the answer for null and for
// unknown classes. Texts are compared character by character, spelling and line breaks included.
const Row kRows[] = {
    {maker<ETarnCommsException>(), 1002, "Unabled to communicate with device."},
    {maker<ETarnPluginException>(), 1003, "Error loading HAL Plugin for device."},
    {maker<ETarnDeviceException>(), 1004, "Error with device."},
    {maker<ETarnDeviceNoResources>(), 1005, "Insufficient isochronous channels or bus bandwidth."},
    {maker<ETarnDeviceInvalidPlug>(), 1006, "Internal Error: Invalid Plug."},
    {maker<ETarnNoPlugInFound>(), 1007, "Did not find HAL Plugin for device."},
    {maker<ETarnPlugInParamError>(), 1008, "Loading HAL plugin failed: Illegal parameter."},
    {maker<ETarnCantOpen>(), 1009, "Internal Error: Could not open device."},
    {maker<ETarnNotOpen>(), 1010, "Internal Error: Device was not open when expected to be."},
    {maker<ETarnParamError>(), 1011, "Internal Error: Parameter Error."},
    {maker<ETarnNoIsochChannels>(), 1012,
     "Exceeded the number of isochronous channels available on FireWire interface or bus."},
    {maker<ETarnNotImplemented>(), 1013, "Internal Error: Feature not implemented."},
    {maker<ETarnNoTransporter>(), 1014, "Internal Error: No transporter object when we expected one."},
    {maker<ETarnStreamingDriverError>(), 1015,
     "Error whilst communicating with streaming driver.\n Restart the computer."},
    {maker<ETarnUnknownHALProperty>(), 1016, "Internal Error: HAL Property not supported by this device."},
    {maker<ETarnIllegalHALPropertyOp>(), 1017, "Internal Error: Attempt to set HAL property to illegal value."},
    {maker<ETarnUnsupportedSampleRate>(), 1018, "Unsupported sample rate."},
    {maker<ETarnRestoreNotAllDevicesFound>(), 1019,
     "Devices in template or saved state not available whilst restoring."},
    {[] { return std::make_unique<ETarnRestoreDeviceClockStateWrong>(nullptr); }, 1020,
     "Device '(Unknown)'\n Failed to set this node as a wordclock slave.\n Check the wordclock setting on the "
     "Tarn device."},
    {maker<ETarnFileOperationException>(), 1021, "File operation failed."},
    {[] { return std::make_unique<ETarnDeviceSampleRateMismatch>(nullptr); }, 1022,
     "Device '(Unknown)'\n The sampling rate (Sample Rate) setting differs from that specified on the device.\n "
     "Set the sampling rate correctly."},
};

// Throws e as a status code and returns the code caught, with what was printed on the way in
// *printed. The result stays 0, which no row expects, if nothing is thrown. An exception of
// another type would pass the catch and leave the output capture running.
ETarnCode thrownCode(ETarnException* e, std::string* printed) {
    testing::internal::CaptureStdout();
    ETarnCode code = 0;
    try {
        throwOSStatusByETarnException(e);
    } catch (ETarnCode thrown) {
        code = thrown;
    }
    *printed = testing::internal::GetCapturedStdout();
    return code;
}

// A class outside the mapping, used to reach its fallback code.
struct Unknown : ETarnException {
    const char* getDescription() const override { return "?"; }
};

}  // namespace

TEST(ETarnException, EveryClassMapsToItsCodeAndTextBothWays) {
    for (const Row& row : kRows) {
        auto e = row.make();
        SCOPED_TRACE(row.code);
        EXPECT_STREQ(e->getDescription(), row.text);
        // This asks for the code directly; the next check goes through the throwing function, so
        // the two paths must agree.
        EXPECT_EQ(OSStatusOfETarnException(*e), row.code);
        std::string printed;
        EXPECT_EQ(thrownCode(e.get(), &printed), row.code);
        EXPECT_EQ(printed, "VelmorTarn::OSStatusOfETarnException() : status = " + std::to_string(row.code) + "\n");
    }
}

TEST(ETarnException, NullAndUnknownObjectsGive1001) {
    std::string printed;
    EXPECT_EQ(thrownCode(nullptr, &printed), 1001);
    EXPECT_EQ(printed, "VelmorTarn::OSStatusOfETarnException() : status = 1001\n");
    Unknown unknown;
    EXPECT_EQ(thrownCode(&unknown, &printed), 1001);
    EXPECT_EQ(OSStatusOfETarnException(unknown), 1001);
}

TEST(ETarnException, ComposedMessagesNameTheDeviceAndFollowItsCurrentName) {
    NamedDevice device;
    device.name = "QD4";
    ETarnRestoreDeviceClockStateWrong clock(&device);
    EXPECT_STREQ(clock.getDescription(),
                 "Device 'QD4'\n Failed to set this node as a wordclock slave.\n Check the wordclock setting on "
                 "the Tarn device.");
    // The pointer is kept to show that later calls return the same address with new contents: a
    // caller who wants the old text must copy it before asking again.
    const char* first = clock.getDescription();
    // An empty name is treated like a missing device and gives '(Unknown)'.
    device.name = "";
    EXPECT_EQ(clock.getDescription(), first);
    EXPECT_STREQ(clock.getDescription(),
                 "Device '(Unknown)'\n Failed to set this node as a wordclock slave.\n Check the wordclock setting "
                 "on the Tarn device.");
    device.name = "RJ6";
    ETarnDeviceSampleRateMismatch rate(&device);
    EXPECT_STREQ(rate.getDescription(),
                 "Device 'RJ6'\n The sampling rate (Sample Rate) setting differs from that specified on the "
                 "device.\n Set the sampling rate correctly.");
}

// The buffer holds 255 characters: a longer message ends with its last whole word that fits and "...", and a name
// no buffer holds whole keeps what fits of it.
TEST(ETarnException, ALongDeviceNameIsCutWithinTheMessageBufferAfterAWholeWord) {
    NamedDevice device;
    // One word too long for the buffer has no word end to cut at: "Device '" takes 8 characters,
    // 244 x follow up to 252, and "..." makes 255.
    device.name = std::string(1000, 'x');
    ETarnDeviceSampleRateMismatch rate(&device);
    const std::string text = rate.getDescription();
    EXPECT_EQ(text.size(), 255u);
    EXPECT_EQ(text.substr(0, 9), "Device 'x");
    EXPECT_EQ(text.substr(252), "...");

    // The text up to Rack35 has 249 characters: 8 for "Device '", 50 for Rack0 to Rack9, 156 for
    // Rack10 to Rack35 and 35 spaces. With "..." it ends at 252, short of the full 255.
    device.name = tarn_test::numberedWords("Rack", 300);
    ETarnDeviceSampleRateMismatch named(&device);
    // " Rack36" would take the text past 252 characters, and the ellipsis with it past the buffer.
    EXPECT_EQ(std::string(named.getDescription()),
              "Device 'Rack0 Rack1 Rack2 Rack3 Rack4 Rack5 Rack6 Rack7 Rack8 Rack9 Rack10 Rack11 Rack12 Rack13 Rack14 "
              "Rack15 Rack16 Rack17 Rack18 Rack19 Rack20 Rack21 Rack22 Rack23 Rack24 Rack25 Rack26 Rack27 Rack28 "
              "Rack29 Rack30 Rack31 Rack32 Rack33 Rack34 Rack35...");
}

TEST(BlockDataSwapEachQuadlet32, SwapsWholeQuadletsAndLeavesTheTail) {
    // Seven bytes are one whole quadlet and a tail of three. A length of 0 must change nothing: a
    // second swap would bring back 1, 2, 3, 4.
    unsigned char bytes[7] = {1, 2, 3, 4, 5, 6, 7};
    BlockDataSwapEachQuadlet32(bytes, 7);
    const unsigned char expected[7] = {4, 3, 2, 1, 5, 6, 7};
    EXPECT_EQ(0, std::memcmp(bytes, expected, 7));
    BlockDataSwapEachQuadlet32(bytes, 0);
    EXPECT_EQ(0, std::memcmp(bytes, expected, 7));

    // The count follows the pointer type: for the byte array above 7 meant bytes, while for UInt32
    // the 2 means quadlets, so both values are swapped.
    UInt32 quadlets[2] = {0x11223344, 0xAABBCCDD};
    BlockDataSwapEachQuadlet32(quadlets, 2);
    EXPECT_EQ(quadlets[0], 0x44332211u);
    EXPECT_EQ(quadlets[1], 0xDDCCBBAAu);
}
