// The WV9's HAL properties and the fixed identifiers of its plugs.
#include <map>
#include <set>
#include <string>

#include "FailureOf.h"
#include "FixedApplicationProperties.h"
#include "WV9Fixture.h"
#include "WV9Tables.h"

TEST_F(WV9Fixture, PropertiesReadAsTheBoardIs) {
    start();
    struct Case {
        const char* name;
        const char* value;
    };
    // Masks hold one letter per channel: 8 inputs and 16 outputs with the default counts. After
    // the claim every channel is selected, and the connection orders are a single letter.
    const Case cases[] = {
        {"audioInputChanMask", "AAAAAAAA"},
        {"audioOutputChanMask", "AAAAAAAAAAAAAAAA"},
        {"selInputChanMask", "XXXXXXXX"},
        {"selOutputChanMask", "XXXXXXXXXXXXXXXX"},
        {"inputConnectionOrder", "A"},
        {"outputConnectionOrder", "A"},
    };
    for (const Case& c : cases) {
        std::string value;
        ASSERT_EQ(transporter->GetHALPropertyValue(c.name, value), noErr) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
}

TEST_F(WV9Fixture, WritingAReadOnlyRowThrowsTheUnknownPropertyCode) {
    start();
    for (const char* name : {"audioInputChanMask", "audioOutputChanMask", "inputConnectionOrder"}) {
        // The setter reports the refusal by throwing, so failureOf runs the call and hands back
        // the code to compare.
        EXPECT_EQ(tarn_test::failureOf([&] { transporter->SetHALProperty(name, "X"); }), 1016) << name;
    }
}

TEST_F(WV9Fixture, TheSelectionsApplyAndTheOutputSelectionSetsTheTransmitSequences) {
    start();
    // The two masks select different numbers of channels, three inputs and four outputs, so the
    // count of 4 read below can only follow the output mask.
    transporter->SetHALProperty("selInputChanMask", "XX-X----");
    transporter->SetHALProperty("selOutputChanMask", "XXXX------------");
    std::string value;
    ASSERT_EQ(transporter->GetHALPropertyValue("selInputChanMask", value), noErr);
    EXPECT_EQ(value, "XX-X----");
    ASSERT_EQ(transporter->GetHALPropertyValue("selOutputChanMask", value), noErr);
    EXPECT_EQ(value, "XXXX------------");
    UInt32 n = 0;
    // Reads the audio sequences (type 0) of transmit stream 1, one for each selected output.
    ASSERT_EQ(transporter->GetNumSequences(false, 1, 0, &n, false), noErr);
    EXPECT_EQ(n, 4u);
}

// With "ForceMaxDeviceOutputChannels" "1" reading the output selection selects every output; any other value
// leaves the written mask.
TEST_F(WV9Fixture, ForcingMaxOutputsSelectsThemAllOnRead) {
    struct Case {
        const char* force;
        const char* read;
    };
    // The same two-channel mask is written in each case, so a difference in the value read comes
    // from the property alone.
    const Case cases[] = {{"1", "XXXXXXXXXXXXXXXX"}, {"0", "XX--------------"}, {"", "XX--------------"}};
    for (const Case& c : cases) {
        tarn_test::FixedApplicationProperties properties(
            std::map<std::string, std::string>{{"ForceMaxDeviceOutputChannels", c.force}});
        // Bus and transporter are built by hand because the fixture's start() takes no application
        // properties.
        sim = std::make_unique<SimulatedBus>(fwsim::SimNetwork::withComputerAnd(fwsim::HB7Device::wv9()));
        transporter = std::make_unique<WV9TestTransporter>(sim->bus(), sim->node(1), &subject, &properties);
        ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        transporter->SetHALProperty("selOutputChanMask", "XX--------------");
        std::string value;
        ASSERT_EQ(transporter->GetHALPropertyValue("selOutputChanMask", value), noErr);
        EXPECT_EQ(value, c.read) << c.force;
        // The transporter was given pointers to this iteration's properties and to the simulated
        // bus. It has to go before the properties leave scope and before the next pass replaces
        // the bus.
        transporter.reset();
    }
}

TEST_F(WV9Fixture, PlugIdentifiersAreTheFixedOnes) {
    start(false);
    using T = CHB7CustomTransporter;
    EXPECT_EQ(transporter->lookupPlugHALID(T::kInputAudio, 5), "{7720ae4e-36a5-43fe-aaf1-f774ee081957}");
    EXPECT_EQ(transporter->lookupPlugHALID(T::kInputAudio, 35), "{f684c397-c857-4a23-a117-998428e622f5}");
    EXPECT_EQ(transporter->lookupPlugHALID(T::kInputMIDI, 0), "{db9b5271-38a4-4f91-9446-3d20183853a7}");
    EXPECT_EQ(transporter->lookupPlugHALID(T::kOutputAudio, 32), "{c622ee48-3485-4fd3-b309-ddf1adf840fd}");
    EXPECT_EQ(transporter->lookupPlugHALID(T::kOutputMIDI, 3), "{9a7fa0e2-09a2-45a2-a11d-2045269d8584}");
    // An index without an entry answers the all-zero identifier rather than failing; index 3 just
    // above still has its own.
    EXPECT_EQ(transporter->lookupPlugHALID(T::kOutputMIDI, 4), "{00000000-0000-0000-0000-000000000000}");
    // A lookup type outside the four maps answers a fresh random identifier.
    const auto other = static_cast<T::PLUG_HALID_LOOKUP_TYPE>(7);
    EXPECT_NE(transporter->lookupPlugHALID(other, 0), transporter->lookupPlugHALID(other, 0));
}

// Whatever counts the host reports within the board's, every plug the enabler forms a key for has an identifier
// of its own: receive stream 4, the first audio stream with the default four MIDI inputs, included.
TEST_F(WV9Fixture, EveryPlugOfEveryHostLayoutHasItsOwnIdentifier) {
    start(false);
    using T = CHB7CustomTransporter;
    const std::string null = "{00000000-0000-0000-0000-000000000000}";
    const wv9::HostCounts& largest = wv9::kLargestCounts;
    // Both loops start at 0 and include the largest count, so layouts with no MIDI or no audio
    // inputs are covered too.
    for (UInt32 midiIn = 0; midiIn <= largest.midiIn; ++midiIn) {
        for (UInt32 audioIn = 0; audioIn <= largest.audioIn; ++audioIn) {
            std::set<std::string> ids;
            for (UInt32 id = 0; id < midiIn; ++id) ids.insert(transporter->getPlugHALID(true, T::kInputMIDI, 0, 0, id));
            // Audio inputs are numbered after the MIDI inputs: with 2 MIDI and 3 audio inputs,
            // streams 0 and 1 are MIDI and 2 to 4 audio.
            for (UInt32 id = midiIn; id < midiIn + audioIn; ++id)
                ids.insert(transporter->getPlugHALID(true, 0, 0, 0, id));
            // Audio outputs share transmit stream 1 and differ by sequence, while MIDI outputs
            // share stream 0 and differ by subsequence. They go into the same set as the inputs,
            // so a clash between the two directions shows as well.
            for (UInt32 a = 0; a < largest.audioOut; ++a) ids.insert(transporter->getPlugHALID(false, 0, a, 0, 1));
            for (UInt32 b = 0; b < largest.midiOut; ++b) ids.insert(transporter->getPlugHALID(false, 1, 0, b, 0));
            // The set drops duplicates, so its size reaches the sum of the counts only if no two
            // plugs share an identifier.
            EXPECT_EQ(ids.size(), midiIn + audioIn + largest.audioOut + largest.midiOut) << midiIn << "/" << audioIn;
            // Checked separately because a single plug with the null identifier would still leave
            // the size right.
            EXPECT_EQ(ids.count(null), 0u) << midiIn << "/" << audioIn;
        }
    }
}
