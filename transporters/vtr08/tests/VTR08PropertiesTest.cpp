// The VTR08 transporter's HAL properties as the applications read and write them by name.
#include <regex>
#include <string>
#include <vector>

#include "VTR08Fixture.h"

namespace {

const std::vector<std::string> kNames = {
    "CachingModeForSet", "CachingModeForGet", "Model", "InitTableCorrupted", "RecoverDefParams", "LQ5DataFormat",
    "LQ5BitDepth", "LQ5ExtClockFormat", "LQ5ExtClockBitdepth", "LQ5ExtClockEnable", "LQ5AutoMute",
    "audioInputChanMask", "audioOutputChanMask", "selInputChanMask", "selOutputChanMask", "inputConnectionOrder",
    "outputConnectionOrder", "WordClockMaster", "IsWordClockMaster", "ActualSFC", "RegisterDump"};

// Starting with false as the second argument leaves the device unclaimed; the tests that do so
// check what the transporter answers without owning the device.
class VTR08Properties : public VTR08Fixture {
protected:
    // An unknown name throws out of GetHALPropertyValue, and the exception passes through here to
    // the caller. A known row without a value comes back as the text "Error".
    std::string read(const std::string& name) {
        std::string value;
        transporter->GetHALPropertyValue(name, value);
        return value;
    }
};

TEST_F(VTR08Properties, TheListNamesTheTwentyOnePropertiesInOrder) {
    start(fwsim::VTR08Device{}, false);
    const std::vector<char> list = transporter->GetHALPropertyList();
    const std::string text(list.begin(), list.end());
    std::vector<std::string> names;
    // Only the text inside the name elements is captured, so the test fixes the names and their
    // order and nothing else about the list.
    const std::regex name("<name>([^<]*)</name>");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    EXPECT_EQ(names, kNames);
}

TEST_F(VTR08Properties, ServedRowsAnswerAndTheOthersReadError) {
    start();
    const std::pair<const char*, const char*> cases[] = {
        {"audioInputChanMask", "AAAAAAAA"}, {"selOutputChanMask", "XXXXXXXX"}, {"inputConnectionOrder", "A"},
        {"outputConnectionOrder", "A"},     {"WordClockMaster", "Off"},        {"IsWordClockMaster", "Off"},
        {"CachingModeForSet", "Error"},     {"Model", "Error"},                {"LQ5DataFormat", "Error"},
        {"RegisterDump", "Error"},
        // Not readable: the shared property list answers "Error" for such a row without asking.
        {"RecoverDefParams", "Error"}};
    for (const auto& [name, value] : cases) EXPECT_EQ(read(name), value) << name;
    EXPECT_THROW(read("NoSuchProperty"), HALPropertyList::ETarnUnknownHALProperty);
}

TEST_F(VTR08Properties, EverySetButRecoverDefParamsRaisesTheChangeEvent) {
    start(fwsim::VTR08Device{}, false);
    EventCounter counter(&subject);
    for (const std::string& name : kNames) {
        // The count is taken afresh before each set, so two events from one property cannot hide a
        // missing event from another. The result of the set is not looked at.
        const int before = counter.count;
        transporter->SetHALProperty(name, "Off");
        EXPECT_EQ(counter.count - before, name == "RecoverDefParams" ? 0 : 1) << name;
    }
}

TEST_F(VTR08Properties, BecomingWordClockMasterIsRefused) {
    start();
    EXPECT_FALSE(transporter->SetHALProperty("WordClockMaster", "On"));
    EXPECT_EQ(read("IsWordClockMaster"), "Off");
    EXPECT_FALSE(transporter->SetHALProperty("Model", "3"));
}

// Each X selects one channel, so "XXXX----" gives four audio sequences. Register 0x1A then holds
// the audio count, 4, and 0x18 the block size, 5, because the one MIDI sequence travels in the
// same block.
TEST_F(VTR08Properties, SelectingFourOutputChannelsCarriesFourAudioSequences) {
    start();
    EXPECT_TRUE(transporter->SetHALProperty("selOutputChanMask", "XXXX----"));
    EXPECT_EQ(read("selOutputChanMask"), "XXXX----");
    UInt32 count = 0;
    EXPECT_EQ(transporter->GetNumSequences(false, 0, 0, &count), noErr);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(device().lq5Register(0x1A), 0x04);
    EXPECT_EQ(device().lq5Register(0x18), 0x05);
}

// The new mask is kept in the transporter and reads back, but register 0x1A still holds the
// device's own count of 8. The measured rate has to come from the device and so reads "Error".
TEST_F(VTR08Properties, OnAReleasedDeviceOnlyTheSelectionChanges) {
    start(fwsim::VTR08Device{}, false);
    EXPECT_TRUE(transporter->SetHALProperty("selOutputChanMask", "XXXX----"));
    EXPECT_EQ(read("selOutputChanMask"), "XXXX----");
    EXPECT_EQ(device().lq5Register(0x1A), 0x08);
    EXPECT_EQ(read("ActualSFC"), "Error");
}

}  // namespace
