// The family's HAL properties as an application sees them: the names, the texts read, what a write changes on
// the device and which writes tell the transporter's observers.
#include <string>
#include <vector>

#include "FailureOf.h"
#include "HB7Fixture.h"

using namespace fwsim;

namespace {

// Writes and reads the transporter's settings as name and text pairs, then compares the result
// with the register bytes the simulated device holds. A test starts the device, sets rows by name,
// and checks the returned bool or failure code, the text read back and, where it matters, the
// number of observer events or logged transactions. Some rows act together: one picks an LQ6
// register and another reads or writes it, and the two caching rows decide whether later calls
// reach the device. Event counters are attached after the start, so they count only what the test
// itself causes.
class HB7PropertiesTest : public HB7Fixture {
protected:
    // A row that has no value still returns noErr and gives the text "Error", so the status is
    // checked here and callers compare only the text. The check is an EXPECT because a gtest
    // ASSERT cannot be used in a function that returns a value.
    std::string read(const std::string& name) {
        std::string value;
        EXPECT_EQ(transporter->GetHALPropertyValue(name, value), noErr);
        return value;
    }
};

// Each interface has one format register, so interface n lies at 64 + n for input and 240 + n for
// output; the last ones are 79 and 255.
constexpr UInt32 kDAFormatInput = 64;
constexpr UInt32 kDAFormatOutput = 240;
constexpr UInt32 kInterfaces = 16;

}  // namespace

TEST_F(HB7PropertiesTest, TheListNamesTheSeventeenRowsInOrder) {
    start();
    const std::vector<char> list = transporter->GetHALPropertyList();
    std::string expected = "<?xml version=\"1.0\"?>\n<HALPropertyList>\n";
    // The whole text is compared, so the order counts as well as the names, and a new row must be
    // added here at its own place.
    for (const char* name : {"CachingModeForGet", "CachingModeForSet", "Model", "NumLQ6", "InitTableCorrupted",
                             "HB7ExtClockFormat", "HB7ExtClockBitdepth", "HB7ExtClockEnable", "SYTCopy", "AutoMute",
                             "LQ6InBitDepth", "LQ6OutBitDepth", "BlockingMode", "LQ6RegisterAddressReg",
                             "LQ6RegisterAddressVal", "HB7DataFormat", "HB7BitDepth"}) {
        expected += std::string("  <name>") + name + "</name>\n";
    }
    expected += "</HALPropertyList>";
    // The string is built from the full range of the list, so a terminating zero byte or a newline
    // after the closing tag would make the comparison fail.
    EXPECT_EQ(std::string(list.begin(), list.end()), expected);
}

TEST_F(HB7PropertiesTest, BoardFactsReadAsTextAndRowsWithoutAValueReadError) {
    start();
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"Model", "3"}, {"NumLQ6", "1"}, {"InitTableCorrupted", "Off"}, {"CachingModeForGet", "On"},
        {"HB7DataFormat", "Error"}, {"HB7BitDepth", "Error"}, {"LQ6RegisterAddressVal", "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.name), c.text) << c.name;
}

TEST_F(HB7PropertiesTest, ReadOnlyRowsRefuseWritesWith1016AndTellNoObserver) {
    start();
    EventCounter events(&subject);
    for (const char* name : {"Model", "NumLQ6", "InitTableCorrupted"}) {
        // The lambda drops the bool result; the refusal is seen as failure code 1016, unlike the
        // plain false of other refused writes.
        EXPECT_EQ(tarn_test::failureOf([&] { transporter->SetHALProperty(name, "2"); }), 1016) << name;
    }
    EXPECT_EQ(events.count, 0);
    EXPECT_EQ(read("Model"), "3");
}

TEST_F(HB7PropertiesTest, EveryWriteThatReturnsTellsTheObserversOnce) {
    start();
    EventCounter events(&subject);
    // The rows run in order on one device: register 600, accepted by the fifth, is what makes the
    // sixth return false. That false result still counts as a return, so the event count goes up
    // for it too and ends at 6.
    const struct {
        const char* name;
        const char* value;
        bool result;
    } cases[] = {
        {"CachingModeForGet", "Off", true}, {"HB7DataFormat", "x", true},       {"HB7BitDepth", "24", true},
        {"AutoMute", "On", true},           {"LQ6RegisterAddressReg", "600", true},
        {"LQ6RegisterAddressVal", "1", false},  // no register 600 on the chip
    };
    int expected = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(transporter->SetHALProperty(c.name, c.value), c.result) << c.name;
        EXPECT_EQ(events.count, ++expected) << c.name;
    }
}

TEST_F(HB7PropertiesTest, OutputBitDepthChangesEveryOutputInterfaceOfLQ60AndNoInputOne) {
    start();
    std::vector<UInt8> inputBefore;
    for (UInt32 n = 0; n < kInterfaces; ++n) inputBefore.push_back(device().lq6Register(0, kDAFormatInput + n));
    // The input width is set between two output writes, so a last output write that spilled over
    // would show in the input width. The two widths differ so that their codes can be told apart.
    ASSERT_TRUE(transporter->SetHALProperty("LQ6OutBitDepth", "24"));
    ASSERT_TRUE(transporter->SetHALProperty("LQ6InBitDepth", "16"));
    ASSERT_TRUE(transporter->SetHALProperty("LQ6OutBitDepth", "24"));
    EXPECT_EQ(read("LQ6OutBitDepth"), "24");
    EXPECT_EQ(read("LQ6InBitDepth"), "16");
    const UInt8 outCode = device().lq6Register(0, kDAFormatOutput) & 7;
    const UInt8 inCode = device().lq6Register(0, kDAFormatInput) & 7;
    EXPECT_NE(outCode, inCode);
    for (UInt32 n = 0; n < kInterfaces; ++n) {
        EXPECT_EQ(device().lq6Register(0, kDAFormatOutput + n) & 7, outCode) << n;
        // Only the low three bits hold the width code; bits 3-7 of each input register must still
        // equal the bytes saved before the first write.
        EXPECT_EQ(device().lq6Register(0, kDAFormatInput + n) & 0xF8, inputBefore[n] & 0xF8) << n;
    }
}

TEST_F(HB7PropertiesTest, TheRegisterWindowReadsAndWritesTheChosenLQ6Register) {
    start();
    // Put into the chip directly, without the transporter, so the value read through the window
    // has to come from the device. Texts are decimal: 0x5A reads as "90".
    device().setLQ6Register(0, 200, 0x5A);
    ASSERT_TRUE(transporter->SetHALProperty("LQ6RegisterAddressReg", "200"));
    EXPECT_EQ(read("LQ6RegisterAddressReg"), "200");
    EXPECT_EQ(read("LQ6RegisterAddressVal"), "90");
    ASSERT_TRUE(transporter->SetHALProperty("LQ6RegisterAddressVal", "421"));  // low 8 bits: 0xA5
    EXPECT_EQ(device().lq6Register(0, 200), 0xA5);
    EXPECT_EQ(read("LQ6RegisterAddressReg"), "200");
}

TEST_F(HB7PropertiesTest, BlockingModeReachesEveryTransmitterIncludingTheLastLQ6) {
    HB7Device twoChips;
    twoChips.lq6Count = 2;
    start(twoChips);
    // The init table of a device with two LQ6 chips does not fit and storing it ends in
    // memFullErr, so this is set before the first property write.
    transporter->storesNoTable = true;
    ASSERT_TRUE(transporter->SetHALProperty("BlockingMode", "Off"));
    EXPECT_EQ(device().hb7Register(20) & 0x40, 0);
    EXPECT_EQ(device().lq6Register(0, 48) & 0x40, 0);
    EXPECT_EQ(device().lq6Register(1, 48) & 0x40, 0);
    EXPECT_EQ(read("BlockingMode"), "Off");
    // Only the last chip gets its bit back, directly in the device. Caching for reads is turned
    // off next so that the read sees it; the answer becomes "On" although the HB7 and LQ6 0 still
    // have the bit clear.
    device().setLQ6Register(1, 48, 0x40);
    ASSERT_TRUE(transporter->SetHALProperty("CachingModeForGet", "Off"));
    EXPECT_EQ(read("BlockingMode"), "On");
}

TEST_F(HB7PropertiesTest, WithoutLQ6ChipsTheChipRowsReadErrorOrNothingAndRefuseTheWindow) {
    HB7Device noChips;
    noChips.board = HB7Board::VTR04;
    noChips.lq6Count = 0;
    start(noChips);
    EXPECT_EQ(read("LQ6InBitDepth"), "Error");
    EXPECT_EQ(read("LQ6OutBitDepth"), "Error");
    EXPECT_EQ(read("SYTCopy"), "Off");
    EXPECT_EQ(read("LQ6RegisterAddressVal"), "0");
    // SYTCopy accepts a write even with no chip to carry it, while the register window and the bit
    // depth return false.
    EXPECT_TRUE(transporter->SetHALProperty("SYTCopy", "On"));
    EXPECT_FALSE(transporter->SetHALProperty("LQ6RegisterAddressVal", "1"));
    EXPECT_FALSE(transporter->SetHALProperty("LQ6OutBitDepth", "24"));
}

TEST_F(HB7PropertiesTest, ClockSettingsReadErrorWhileTheDeviceIsNotUnderControl) {
    // The false leaves out the claim that SetEnablerAddress would make, so the rows are read
    // before the transporter controls the device.
    start(HB7Device{}, false);
    for (const char* name : {"HB7ExtClockFormat", "HB7ExtClockBitdepth", "AutoMute", "LQ6InBitDepth"}) {
        EXPECT_EQ(read(name), "Error") << name;
    }
}

TEST_F(HB7PropertiesTest, CachingModeForSetOffMakesAnUnchangedSettingWriteTheDevice) {
    start();
    // The first write makes "Off" the known state and the second repeats it; the log size after
    // both is the baseline. With caching for writes off, the same text must add at least one
    // transaction.
    ASSERT_TRUE(transporter->SetHALProperty("SYTCopy", "Off"));
    ASSERT_TRUE(transporter->SetHALProperty("SYTCopy", "Off"));
    const std::size_t cachedWrites = log().size();
    ASSERT_TRUE(transporter->SetHALProperty("CachingModeForSet", "Off"));
    ASSERT_TRUE(transporter->SetHALProperty("SYTCopy", "Off"));
    EXPECT_GT(log().size(), cachedWrites);
}
