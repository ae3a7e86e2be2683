// The RJ6's HAL properties and its fixed plug identifiers.
#include <set>
#include <string>

#include "FailureOf.h"
#include "RJ6Fixture.h"
#include "RJ6Tables.h"

TEST_F(RJ6Fixture, PropertiesReadAsTheDeviceIs) {
    start();
    struct Case {
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"WordClockMasterDelay", "200"},
        // The RJ6 has no monitor inputs: the row has no answer.
        {"FirstMonitorInput", "Error"},
        {"selInputChanMask", "XXXXXXXX----------"},
        {"selOutputChanMask", "XXXXXXXX----------"},
        {"inputConnectionOrder", "ASD"},
        {"outputConnectionOrder", "ASD"},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.name), c.value) << c.name;
}

TEST_F(RJ6Fixture, WritingAReadOnlyRowThrowsTheUnknownPropertyCode) {
    start();
    for (const char* name : {"audioInputChanMask", "FirstMonitorInput", "outputConnectionOrder"}) {
        EXPECT_EQ(tarn_test::failureOf([&] { transporter->SetHALProperty(name, "X"); }), 1016) << name;
    }
    EXPECT_NO_THROW(transporter->SetHALProperty("WordClockMasterDelay", "500"));
    EXPECT_EQ(read("WordClockMasterDelay"), "200");
}

// With "ForceMaxDeviceOutputChannels" a read selects every output channel first; a write still applies its mask.
TEST_F(RJ6Fixture, TheForceFlagSelectsEveryOutputOnReadButAWriteStillApplies) {
    ForceMaxOutputs force;
    start(fwsim::HB7Device::rj6(), true, &force);
    testing::internal::CaptureStdout();
    EXPECT_EQ(read("selOutputChanMask"), "XXXXXXXXXXXXXXXXXX");
    UInt32 n = 0;
    ASSERT_EQ(transporter->GetNumSequences(false, 1, 0, &n, false), noErr);
    EXPECT_EQ(n, 18u);
    transporter->SetHALProperty("selOutputChanMask", "XXXXXXXX----------");
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_EQ(transporter->GetNumSequences(false, 1, 0, &n, false), noErr);
    EXPECT_EQ(n, 8u);
    EXPECT_NE(printed.find("Set on Property_selOutputChanMask: -> XXXXXXXX----------\nChannel map before\n"),
              std::string::npos);
    EXPECT_NE(printed.find("CRJ6Transporter::SetOutputSequencesFromChanMask - output chans: 8\n"),
              std::string::npos);
}

TEST_F(RJ6Fixture, PlugIdentifiersAreFixedAndDistinct) {
    start();
    using T = CHB7CustomTransporter;
    EXPECT_EQ(transporter->lookupPlugHALID(T::kOutputAudio, 0), "{25670208-a5e1-4a89-b8b1-410bd321b995}");
    EXPECT_EQ(transporter->lookupPlugHALID(T::kInputAudio, 18), "{6e3876ea-00c4-40f3-91f5-dec1ae59975f}");
    EXPECT_EQ(transporter->lookupPlugHALID(T::kInputMIDI, 0), "{ca604c7f-8756-464c-94f8-76bcd6f337a7}");
    EXPECT_EQ(transporter->lookupPlugHALID(T::kOutputMIDI, 0), "{95def80e-8cd0-455f-8281-4a0a51b643de}");
    // Every plug the device has (receive ids 1-18 audio and 0 MIDI, 18 output channels, one MIDI port out) has an
    // identifier of its own, so a restore cannot pair two of them.
    std::set<std::string> ids;
    for (UInt32 id = 1; id <= 18; ++id) ids.insert(transporter->lookupPlugHALID(T::kInputAudio, id));
    ids.insert(transporter->lookupPlugHALID(T::kInputMIDI, 0));
    for (UInt32 key = 0; key <= 17; ++key) ids.insert(transporter->lookupPlugHALID(T::kOutputAudio, key));
    ids.insert(transporter->lookupPlugHALID(T::kOutputMIDI, 0));
    EXPECT_EQ(ids.size(), 38u);
    EXPECT_EQ(ids.count("{00000000-0000-0000-0000-000000000000}"), 0u);
    // What the enabler asks for each plug: the same identifiers through the plug lookup of the family.
    std::set<std::string> asked;
    for (UInt32 id = 1; id <= 18; ++id) asked.insert(transporter->getPlugHALID(true, 0, 0, 0, id));
    EXPECT_EQ(asked.size(), 18u);
}
