// The computer's stream tree on the stream device and the bus: streams, sequences and sub-sequences made for
// plugs of the computer, placeholder streams, removal of one plug's streams, and the isochronous ids in use.
#include <map>

#include "CIdGenerator.h"
#include "PCTransporterFixture.h"
#include "TarnStatus.h"

using namespace pctest;
namespace sd = fwsim::streamdevice;

TEST(IdGenerator, HandsOutTheIdAfterTheRunThatStartsAtTheSmallest) {
    struct Case {
        std::set<unsigned int> ids;
        unsigned int expected;
    };
    const Case cases[] = {{{}, 0}, {{0, 1, 2}, 3}, {{0, 2}, 1}, {{3, 4}, 5}, {{1}, 2}};
    for (const Case& c : cases) {
        std::set<unsigned int> ids = c.ids;
        EXPECT_EQ(CIdGenerator(ids, false), c.expected);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(CIdGenerator(ids, true), c.expected);
        EXPECT_EQ(ids.count(c.expected), 1u);
        CIdDeallocID(ids, c.expected);
        CIdDeallocID(ids, 99u);
        EXPECT_EQ(ids, c.ids);
    }
}

TEST_F(PCTransporterTest, TheFirstMIDIOutputPlugCreatesTheTwoUnconnectedPlaceholders) {
    const MadeStream midi = create(false, 1, kMIDI, 0, 0, kNone, 48000, kNone, "MIDI Out 1");
    EXPECT_EQ(midi.isochID, 0u);
    EXPECT_EQ(midi.sequence, 2u);  // after the stream's two audio sequences
    EXPECT_EQ(midi.subSequence, 0u);

    const auto* first = audioStream("Unconnected 1");
    const auto* second = audioStream("Unconnected 2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ((std::vector<UInt32>{first->sequenceId, first->second, second->sequenceId, second->second}),
              (std::vector<UInt32>{0, 1, 1, 2}));
    EXPECT_FALSE(first->input);
    ASSERT_EQ(kernel().midiPlugs().size(), 1u);
    const auto& plug = kernel().midiPlugs().begin()->second;
    EXPECT_EQ(plug.name, "MIDI Out 1");
    EXPECT_EQ(plug.sequence, 0u);
    EXPECT_EQ(plug.subSequence, 0);
    ASSERT_EQ(kernel().isochStreams().size(), 1u);
    EXPECT_EQ(kernel().isochStreams().begin()->second.audioCount, 2u);
    EXPECT_EQ(kernel().isochStreams().begin()->second.channel, midi.channel);

    // The second MIDI plug asking for sequence 1 follows the two audio sequences too.
    const MadeStream next = create(false, 1, kMIDI, 0, 1, kNone, 48000, kNone, "MIDI Out 2");
    EXPECT_EQ(next.sequence, 3u);
    EXPECT_EQ(kernel().audioStreams().size(), 2u);
}

// A plug's name reaches the stream device with its letters: the UTF-8 the plugs keep, and a name that is not UTF-8
// read as Mac Roman, as an older program may have written it.
TEST_F(PCTransporterTest, APlugsStreamsCarryTheLettersOfItsName) {
    const std::string shown = "B\xC3\xBChne S\xC3\xBC" "d";
    create(false, 1, kMIDI, 0, 0, kNone, 48000, kNone, shown);
    create(false, 1, kMIDI, 0, 1, kNone, 48000, kNone, "B\x9Fhne S\x9F" "d");
    outputAudio("B\x9Fhne S\x9F" "d");
    ASSERT_EQ(kernel().midiPlugs().size(), 2u);
    for (const auto& [handle, plug] : kernel().midiPlugs()) EXPECT_EQ(plug.name, shown);
    EXPECT_NE(audioStream(shown), nullptr);
}

// The stream device lays a stream's MIDI sequences after its audio ones. On any stream that carries audio, stream
// 0 or another, a MIDI plug follows the audio and adds MIDI sequences only, of either plug type, however many
// audio sequences precede it; on a stream of its own MIDI counts from the stream's start.
TEST_F(PCTransporterTest, MIDIFollowsTheAudioOfItsStreamAndCountsOnlyTheMIDISequences) {
    for (UInt32 sequence = 0; sequence < 4; ++sequence) outputAudio("Out " + std::to_string(sequence), 0, sequence);
    const MadeStream midi = create(false, 1, kMIDI, 0, 8, kNone, 48000, kNone, "MIDI Out 1");
    EXPECT_EQ(midi.sequence, 4u);
    const MadeStream carried = create(false, 0, kMIDI, 0, 1, kNone, 48000, kNone, "MIDI Out 2");
    EXPECT_EQ(carried.sequence, 5u);
    for (UInt32 sequence = 0; sequence < 2; ++sequence) outputAudio("Other " + std::to_string(sequence), 3, sequence);
    const MadeStream other = create(false, 1, kMIDI, 3, 8, kNone, 48000, kNone, "MIDI Out 3");
    EXPECT_EQ(other.sequence, 2u);
    const MadeStream own = create(false, 1, kMIDI, 1, 0, kNone, 48000, kNone, "MIDI Out 4");
    EXPECT_EQ(own.sequence, 0u);
    ASSERT_EQ(kernel().isochStreams().size(), 3u);
    std::map<UInt32, std::pair<UInt32, UInt32>> counts;  // channel: audio and MIDI sequences
    for (const auto& [handle, stream] : kernel().isochStreams())
        counts[stream.channel] = {stream.audioCount, stream.midiCount};
    EXPECT_EQ(counts[midi.channel], std::make_pair(4u, 2u));
    EXPECT_EQ(counts[other.channel], std::make_pair(2u, 1u));
    EXPECT_EQ(counts[own.channel], std::make_pair(0u, 1u));
}

TEST_F(PCTransporterTest, AClockOutputPlugOnlyMakesSureItsStreamExists) {
    const MadeStream clock = create(false, 0x1000, kClock, 4, kNone, kNone, 48000, kNone, "Clock");
    EXPECT_EQ(clock.isochID, 4u);
    EXPECT_EQ(clock.sequence, 0u);
    EXPECT_EQ(clock.subSequence, 0u);
    EXPECT_EQ(kernel().audioStreams().size(), 2u);  // the placeholders carry the stream's time stamps
    UInt32 count = 0;
    ASSERT_EQ(transporter->GetNumSequences(false, 4, 0x1000, &count), kTarnStreamNotFound);

    // Its removal takes the placeholders and the channel with it once nothing else uses the stream.
    transporter->DestroyStream(false, 0x1000, 4, 0, 0);
    EXPECT_TRUE(kernel().audioStreams().empty());
    EXPECT_TRUE(kernel().isochStreams().empty());
    EXPECT_TRUE(irm().channelFree(static_cast<UInt8>(clock.channel)));
}

TEST_F(PCTransporterTest, SubSequenceIdsFollowTheRunThatStartsAtTheLowestInUse) {
    const MadeStream a = outputAudio("A", 2, 0);
    const MadeStream b = outputAudio("B", 2, 0);
    EXPECT_EQ((std::vector<UInt32>{a.subSequence, b.subSequence}), (std::vector<UInt32>{0, 1}));
    transporter->DestroyStream(false, 0, 2, 0, 0);
    // An id below the lowest in use is not handed out again.
    const MadeStream c = outputAudio("C", 2, 0);
    EXPECT_EQ(c.subSequence, 2u);
    transporter->DestroyStream(false, 0, 2, 0, 1);
    const MadeStream d = outputAudio("D", 2, 0);
    EXPECT_EQ(d.subSequence, 3u);
}

TEST_F(PCTransporterTest, RemovingOnePlugLeavesTheStreamsOfEveryOtherPlug) {
    const MadeStream outA = outputAudio("Out A");
    const MadeStream outB = outputAudio("Out B");
    // The MIDI plug follows the stream's audio; a second audio plug then joins the MIDI plug's sequence.
    const MadeStream midiB = create(false, 1, kMIDI, outB.isochID, 0, kNone, 48000, kNone, "MIDI B");
    const MadeStream outB2 = outputAudio("Out B2", outB.isochID, midiB.sequence);
    ASSERT_EQ(outB2.sequence, midiB.sequence);
    const MadeStream in = inputAudio("In", 5, 20);
    ASSERT_NE(outA.isochID, outB.isochID);
    ASSERT_NE(outA.channel, outB.channel);

    transporter->DestroyStream(false, 0, outA.isochID, outA.sequence, outA.subSequence);
    EXPECT_EQ(audioStream("Out A"), nullptr);
    EXPECT_NE(audioStream("Out B"), nullptr);
    EXPECT_NE(audioStream("Out B2"), nullptr);
    EXPECT_NE(audioStream("In"), nullptr);
    EXPECT_EQ(kernel().midiPlugs().size(), 1u);
    EXPECT_EQ(kernel().isochStreams().size(), 2u);
    EXPECT_TRUE(irm().channelFree(static_cast<UInt8>(outA.channel)));
    EXPECT_FALSE(irm().channelFree(static_cast<UInt8>(outB.channel)));
    EXPECT_EQ(transporter->isochIds(false), (std::set<UInt32>{outB.isochID}));
    EXPECT_EQ(transporter->isochIds(true), (std::set<UInt32>{5}));

    // The audio and MIDI sequences of stream B share a sequence id: the channel stays while either lives.
    transporter->DestroyStream(false, 0, outB2.isochID, outB2.sequence, outB2.subSequence);
    EXPECT_FALSE(irm().channelFree(static_cast<UInt8>(outB.channel)));
    transporter->DestroyStream(false, 0, outB.isochID, outB.sequence, outB.subSequence);
    EXPECT_FALSE(irm().channelFree(static_cast<UInt8>(outB.channel)));
    EXPECT_EQ(kernel().midiPlugs().size(), 1u);
    transporter->DestroyStream(false, 1, midiB.isochID, midiB.sequence, midiB.subSequence);
    EXPECT_TRUE(irm().channelFree(static_cast<UInt8>(outB.channel)));
    EXPECT_TRUE(transporter->isochIds(false).empty());

    // The input stream was never touched; the audio device stays for it, the MIDI device went with its plug.
    EXPECT_NE(audioStream("In"), nullptr);
    EXPECT_EQ(kernel().audioDevices().size(), 1u);
    EXPECT_TRUE(kernel().midiDevices().empty());
    UInt32 inputs = 0;
    ASSERT_EQ(transporter->GetMaxIsochChannels(true, &inputs), 0);
    EXPECT_EQ(inputs, 1u);
    EXPECT_EQ(in.channel, 20u);
}

TEST_F(PCTransporterTest, FourRefusedChannelAllocationsRaise1012AndLeaveTheIdsAsTheyWere) {
    const MadeStream first = outputAudio("First");
    for (UInt8 channel = 0; channel < 64; ++channel)
        if (irm().channelFree(channel)) irm().takeChannel(channel);
    const std::set<UInt32> before = transporter->isochIds(false);
    EXPECT_EQ(before, (std::set<UInt32>{first.isochID}));
    const std::size_t streamsBefore = kernel().isochStreams().size();

    EXPECT_EQ(failureOf([&] { outputAudio("Second"); }), 1012);
    EXPECT_EQ(transporter->isochIds(false), before);
    EXPECT_EQ(kernel().isochStreams().size(), streamsBefore);
    EXPECT_EQ(audioStream("Second"), nullptr);
}

TEST_F(PCTransporterTest, AFailedDummyInputLeavesTheIdsOfTheInputsThatRemain) {
    inputAudio("In 0", 0, 3);
    inputAudio("In 1", 1, 4);
    kernel().failSelector(sd::kCreateIsochStream, kIOReturnNoMemory);
    EXPECT_EQ(transporter->SetSYTSynchChannel(7), kTarnDeviceUnusable);
    EXPECT_EQ(transporter->isochIds(true), (std::set<UInt32>{0, 1}));

    // The next sync stream gets an id no input stream uses.
    ASSERT_EQ(transporter->SetSYTSynchChannel(7), 0);
    EXPECT_EQ(transporter->isochIds(true), (std::set<UInt32>{0, 1, 2}));
    UInt32 channel = 0;
    ASSERT_EQ(transporter->GetIsochChannel(true, 2, &channel), 0);
    EXPECT_EQ(channel, 7u);
    EXPECT_EQ(kernel().sytSynchChannel(), 7u);
    // With no output stream, the computer sends the placeholders on stream 0.
    EXPECT_NE(audioStream("Unconnected 1"), nullptr);
    EXPECT_NE(audioStream("In 0"), nullptr);
    EXPECT_NE(audioStream("In 1"), nullptr);
}

TEST_F(PCTransporterTest, SyncingToAChannelAnInputAlreadyListensToAddsNoStream) {
    inputAudio("In", 0, 3);
    outputAudio("Out");
    ASSERT_EQ(transporter->SetSYTSynchChannel(3), 0);
    UInt32 inputs = 0;
    ASSERT_EQ(transporter->GetMaxIsochChannels(true, &inputs), 0);
    EXPECT_EQ(inputs, 1u);
    ASSERT_EQ(transporter->SetSYTSynchChannel(0xFFFFFFFF), 0);
    EXPECT_EQ(kernel().sytSynchChannel(), 0xFFFFFFFFu);
}

// The stream made only for the time stamps of a channel goes when the computer locks to another channel or to none:
// left behind, it kept its id, and the next input asked at that id (a restore asks the file's) joined it and took its
// rate of 0, which every connection at a real rate then refused as a parameter error.
TEST_F(PCTransporterTest, TheTimeStampStreamOfAChannelGoesWhenTheComputerNoLongerLocksToIt) {
    const auto listensTo = [&](UInt32 channel) {
        for (const auto& [ref, stream] : kernel().isochStreams())
            if (stream.input && stream.channel == channel) return true;
        return false;
    };
    const UInt32 kNoChannel = 0xFFFFFFFF;
    for (const UInt32 next : {kNoChannel, 3u}) {
        SCOPED_TRACE(next);
        ASSERT_EQ(transporter->SetSYTSynchChannel(7), 0);
        ASSERT_EQ(transporter->isochIds(true), (std::set<UInt32>{0}));
        ASSERT_TRUE(listensTo(7));

        ASSERT_EQ(transporter->SetSYTSynchChannel(next), 0);
        EXPECT_FALSE(listensTo(7));
        EXPECT_EQ(transporter->isochIds(true).count(0), 0u);

        // An input asked at the stream's id is made at its own rate.
        const MadeStream in = create(true, 0, kAudio, 0, 0, 0, 44100, 4, "In");
        UInt32 rate = 0;
        ASSERT_EQ(transporter->GetSFC(true, in.isochID, &rate), 0);
        EXPECT_EQ(rate, 44100u);
        transporter->DestroyStream(true, 0, in.isochID, 0, in.subSequence);
        ASSERT_EQ(transporter->SetSYTSynchChannel(kNoChannel), 0);
        EXPECT_EQ(transporter->isochIds(true), (std::set<UInt32>{}));
    }
}

TEST_F(PCTransporterTest, ANullChannelOutputIsAParameterError) {
    EXPECT_EQ(failureOf([&] {
                  transporter->CreateNewStream(false, 0, kAudio, kNone, kNone, kNone, 48000, kNone, nullptr, nullptr,
                                               nullptr, "{x}", "x");
              }),
              1011);
    EXPECT_TRUE(kernel().isochStreams().empty());
}
