// The wrapper's error codes and messages: the contract with the patchbay, which shows texts of its own for some
// codes and takes the device name of code 20 from between the message's first two apostrophes.
#include <cstring>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "InterfaceStubs.h"
#include "NumberedWords.h"
#include "TarnWrap.h"
#include "WrapErrors.h"

namespace {

class NamedDevice : public tarn_test::StubTarnDevice {
public:
    explicit NamedDevice(std::string model, UInt64 guid = 0x7A30080000000002) : m_model(std::move(model)), m_guid(guid) {}
    std::string getNameString(unsigned int index) override { return index == 2 ? m_model : "other"; }
    UInt64 getGUID() const override { return m_guid; }

private:
    std::string m_model;
    UInt64 m_guid;
};

struct CodeCase {
    OSStatus enablerCode;
    int wrapperCode;
    const char* message;
};

const CodeCase kCodes[] = {
    {1002, 2, "Device 'VTR-08' (7a30080000000002)\n Unabled to communicate with device."},
    {1003, 3, "Error loading HAL Plugin for device."},
    {1004, 4, "Error with device."},
    {1005, 5, "Device 'VTR-08' (7a30080000000002)\n Insufficient isochronous channels or bus bandwidth."},
    {1006, 6, "Internal Error: Invalid Plug."},
    {1007, 7, "Did not find HAL Plugin for device."},
    {1008, 8, "Loading HAL plugin failed: Illegal parameter."},
    {1009, 9, "Internal Error: Could not open device."},
    {1010, 10, "Internal Error: Device was not open when expected to be."},
    {1011, 11, "Internal Error: Parameter Error."},
    {1012, 12, "Exceeded the number of isochronous channels available on FireWire interface or bus."},
    {1013, 13, "Internal Error: Feature not implemented."},
    {1014, 14, "Internal Error: No transporter object when we expected one."},
    {1015, 15, "Error whilst communicating with streaming driver.\n Restart the computer."},
    {1016, 16, "Internal Error: HAL Property not supported by this device."},
    {1017, 17, "Internal Error: Attempt to set HAL property to illegal value."},
    {1018, 18, "Device 'VTR-08' (7a30080000000002)\n Unsupported sample rate."},
    {1019, 19, "Devices in template or saved state not available whilst restoring."},
    {1020, 20,
     "Device 'VTR-08'\n Failed to set this node as a wordclock slave.\n Check the wordclock setting on the Tarn "
     "device."},
    {1021, 21, "File operation failed."},
    {1022, 22,
     "Device 'VTR-08'\n The sampling rate (Sample Rate) setting differs from that specified on the device.\n Set "
     "the sampling rate correctly."},
    // The enabler's own code for a failure it knows nothing of.
    {1001, 1, "Unknown error"},
    // Statuses without a class of their own: code 1, with the words every program says them in.
    {1023, 1, "The FireWire network answered with the code 1023."},
    {0, 1, "The FireWire network answered with the code 0."},
    {-4162, 1, "A device or the bus was busy."},
    {static_cast<OSStatus>(0xE00002D6), 1, "A device did not answer in time."},
    {static_cast<OSStatus>(0xE00002E6), 1,
     "No device of the studio is its word-clock master, or an answer was larger than the room made for it."},
    {static_cast<OSStatus>(0xE0001234), 1, "The FireWire network answered with the code 0xE0001234."},
};

TEST(WrapErrorCodes, EveryEnablerCodeGivesItsWrapperCodeAndMessage) {
    NamedDevice device("VTR-08");
    for (const CodeCase& c : kCodes) {
        std::string message;
        EXPECT_EQ(translateEnablerCode(c.enablerCode, &device, message), c.wrapperCode) << c.enablerCode;
        EXPECT_EQ(message, c.message) << c.enablerCode;
    }
}

TEST(WrapErrorCodes, TheDeviceCodesSayUnknownWithoutADeviceOrAModelName) {
    const std::string clock =
        "Device '(Unknown)'\n Failed to set this node as a wordclock slave.\n Check the wordclock setting on the Tarn "
        "device.";
    NamedDevice unnamed("");
    for (VelmorTarn::ITarnDevice* device : {static_cast<VelmorTarn::ITarnDevice*>(nullptr),
                                            static_cast<VelmorTarn::ITarnDevice*>(&unnamed)}) {
        std::string message;
        EXPECT_EQ(translateEnablerCode(1020, device, message), 20);
        EXPECT_EQ(message, clock);
        EXPECT_EQ(translateEnablerCode(1022, device, message), 22);
        EXPECT_EQ(message.substr(0, 19), "Device '(Unknown)'\n");
    }
}

// A bandwidth shortage (1005) and a rate a device cannot run at (1018).
TEST(WrapErrorCodes, TheCodesNamingADeviceByGuidNameNoneWithoutADeviceAndSayUnknownWithoutAModelName) {
    struct Case {
        OSStatus enablerCode;
        int wrapperCode;
        std::string description;
    };
    const Case cases[] = {
        {1005, 5, "Insufficient isochronous channels or bus bandwidth."},
        {1018, 18, "Unsupported sample rate."},
    };
    for (const Case& c : cases) {
        std::string message;
        EXPECT_EQ(translateEnablerCode(c.enablerCode, nullptr, message), c.wrapperCode);
        EXPECT_EQ(message, c.description);
        NamedDevice unnamed("", 0x4C7E15000B120001);
        EXPECT_EQ(translateEnablerCode(c.enablerCode, &unnamed, message), c.wrapperCode);
        EXPECT_EQ(message, "Device '(Unknown)' (4c7e15000b120001)\n " + c.description);
    }
}

TEST(WrapErrorCodes, AStandardExceptionOfAnotherClassIsUnknownWithItsText) {
    std::string message;
    EXPECT_EQ(translateException(std::runtime_error("lost the bus"), message), 1);
    EXPECT_EQ(message, "Unknown error (lost the bus).");
}

TEST(WrapErrorCodes, AnUnlistedCodeRethrowsTheFailureBeingHandled) {
    try {
        throw ETarnCode{1023};
    } catch (...) {
        EXPECT_THROW(throwETarnExceptionByOSStatus(1023, nullptr), ETarnCode);
    }
    EXPECT_THROW(throwETarnExceptionByOSStatus(1001, nullptr), ETarnCode);
}

TEST(WrapErrorCodes, ALongDeviceNameIsCutToTheCallersBuffer) {
    NamedDevice device(std::string(400, 'n'));
    std::string message;
    ASSERT_EQ(translateEnablerCode(1022, &device, message), 22);

    char buffer[TARN_WRAP_MESSAGE_SIZE + 1];
    std::memset(buffer, '#', sizeof buffer);
    copyWrapMessage(message, buffer);
    EXPECT_EQ(std::strlen(buffer), 255u);
    EXPECT_EQ(std::string(buffer, 9), "Device 'n");
    EXPECT_EQ(buffer[TARN_WRAP_MESSAGE_SIZE], '#');

    copyWrapMessage(std::string(1000, 'x'), buffer);
    EXPECT_EQ(std::strlen(buffer), 255u);
    EXPECT_EQ(buffer[TARN_WRAP_MESSAGE_SIZE], '#');

    // A message of words ends with the last whole one that fits.
    copyWrapMessage(tarn_test::numberedWords("Rack", 300), buffer);
    // " Rack37" would take the text past 252 characters, and the ellipsis with it past the buffer.
    EXPECT_EQ(std::string(buffer),
              "Rack0 Rack1 Rack2 Rack3 Rack4 Rack5 Rack6 Rack7 Rack8 Rack9 Rack10 Rack11 Rack12 Rack13 Rack14 Rack15 "
              "Rack16 Rack17 Rack18 Rack19 Rack20 Rack21 Rack22 Rack23 Rack24 Rack25 Rack26 Rack27 Rack28 Rack29 "
              "Rack30 Rack31 Rack32 Rack33 Rack34 Rack35 Rack36...");
    EXPECT_EQ(buffer[TARN_WRAP_MESSAGE_SIZE], '#');
}

// A name copied into a caller's field ends with its last whole character: "ü" is two bytes, so 128 of them fill
// 256 bytes and the 128th would end past the 255 a field keeps; an emoji of four bytes goes whole or not at all.
TEST(WrapErrors, ANameCopiedIntoAFieldEndsWithItsLastWholeCharacter) {
    const struct {
        std::string name;
        std::string kept;
    } kCases[] = {
        {"VTR08", "VTR08"},
        {[] { std::string s; for (int i = 0; i < 128; ++i) s += "\xC3\xBC"; return s; }(), {}},
        {std::string(253, 'a') + "\xF0\x9F\x8E\xBB", std::string(253, 'a')},
        {std::string(251, 'a') + "\xF0\x9F\x8E\xBB" + "b", std::string(251, 'a') + "\xF0\x9F\x8E\xBB"},
    };
    for (const auto& c : kCases) {
        char field[TARN_WRAP_NAME_SIZE + 1];
        std::memset(field, '#', sizeof field);
        copyWrapName(c.name, field);
        const std::string kept = c.kept.empty() ? c.name.substr(0, 254) : c.kept;
        EXPECT_EQ(std::string(field), kept) << c.name.size();
        EXPECT_EQ(field[TARN_WRAP_NAME_SIZE], '#');
    }
}

}  // namespace
