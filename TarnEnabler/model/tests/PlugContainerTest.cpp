/*
 * Checks which plugs the containers make from the streams a fake transporter reports, and how they
 * follow later changes to those streams. A test describes streams, sequences and sub-sequences in
 * the fake, opens the device, and compares the containers through factsOf() and idsOf(): the facts
 * show where a plug sits, the ids whether it is still the same plug. Building and updating treat
 * errors differently: a failing sequence query while building costs plugs, while a failure during
 * an update is raised.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CTarnPlugContainer.h"
#include "CTarnTransporterPlugContainer.h"
#include "MacErrors.h"
#include "TarnStatus.h"
#include "TestTarnDevice.h"

namespace tarn_test {
namespace {


// What identifies a plug's place: its name, the stream, sequence and sub-sequence it stands for,
// and its number within the container. The defaulted comparison covers all five, in container
// order when vectors are compared.
struct PlugFacts {
    std::string name;
    UInt32 isochID;
    UInt32 seqID;
    UInt32 subSeqID;
    UInt32 logicalNumber;
    bool operator==(const PlugFacts&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it must stay in
// the namespace of PlugFacts; otherwise the failure message shows raw bytes.
std::ostream& operator<<(std::ostream& out, const PlugFacts& f) {
    return out << f.name << " stream " << f.isochID << " seq " << f.seqID << " sub " << f.subSeqID << " logical "
               << f.logicalNumber;
}

std::vector<PlugFacts> factsOf(TestTarnDevice& device, bool isDst, UInt32 type) {
    std::vector<VelmorTarn::ITarnPlug*> plugs;
    device.container(isDst, type)->getPlugs(plugs);
    std::vector<PlugFacts> facts;
    for (VelmorTarn::ITarnPlug* p : plugs) {
        // getPlugs() hands out the interface, which lacks the positions compared here; the cast
        // relies on these containers holding CTarnPlug objects.
        auto* plug = static_cast<CTarnPlug*>(p);
        facts.push_back({plug->getPlugName(), plug->getIsochID(), plug->getSeqID(), plug->getSubSeqID(),
                         plug->getLogicalNumber()});
    }
    return facts;
}

std::vector<unsigned int> idsOf(TestTarnDevice& device, bool isDst, UInt32 type) {
    std::vector<unsigned int> ids;
    device.container(isDst, type)->GetPlugIDList(ids);
    return ids;
}

// Two output streams, each declaring audio and MIDI; eight audio sequences of one sub-sequence on the first,
// nothing on the second. One input stream with two audio sequences.
void twoOutputStreams(FakeTransporter& fake) {
    fake.addStream(kOut, {kPlugTypeAudio, kPlugTypeMIDI});
    fake.setSequences(kOut, 0, kPlugTypeAudio, 8);
    fake.addStream(kOut, {kPlugTypeAudio, kPlugTypeMIDI});
    fake.addStream(kIn, {kPlugTypeAudio});
    fake.setSequences(kIn, 0, kPlugTypeAudio, 2);
}

TEST(PlugContainers, EightAudioSequencesOnTheFirstOfTwoStreamsGiveEightNumberedPlugsAndAClockPlugPerStream) {
    FakeDevice d = openDevice(twoOutputStreams);

    std::vector<PlugFacts> expectedAudio;
    // Names count from 1 and the numbers from 0: the eighth plug is "Audio Out8" with sequence 7
    // and logical number 7.
    for (UInt32 k = 0; k < 8; ++k) expectedAudio.push_back({"Audio Out" + std::to_string(k + 1), 0, k, 0, k});
    EXPECT_EQ(factsOf(*d.device, kOut, kPlugTypeAudio), expectedAudio);
    // The second stream declares audio without having a sequence of it, and that is enough for a
    // clock plug. Both clock plugs have the same name and logical number, so the stream tells them
    // apart.
    EXPECT_EQ(factsOf(*d.device, kOut, kPlugTypeWordClock),
              (std::vector<PlugFacts>{{"Clock Out1", 0, 0, 0, 0}, {"Clock Out1", 1, 0, 0, 0}}));
    EXPECT_EQ(factsOf(*d.device, kIn, kPlugTypeWordClock), (std::vector<PlugFacts>{{"Clock In1", 0, 0, 0, 0}}));
    EXPECT_EQ(factsOf(*d.device, kIn, kPlugTypeAudio),
              (std::vector<PlugFacts>{{"Audio In1", 0, 0, 0, 0}, {"Audio In2", 0, 1, 0, 1}}));
    EXPECT_TRUE(factsOf(*d.device, kOut, kPlugTypeMIDI).empty());
    EXPECT_TRUE(factsOf(*d.device, kIn, kPlugTypeMIDI).empty());

    // Ids follow creation order: output audio first, then output clock, then the inputs.
    const std::vector<unsigned int> audio = idsOf(*d.device, kOut, kPlugTypeAudio);
    for (std::size_t i = 1; i < audio.size(); ++i) EXPECT_EQ(audio[i], audio[0] + i);
    EXPECT_EQ(idsOf(*d.device, kOut, kPlugTypeWordClock).front(), audio.back() + 1);
}

TEST(PlugContainers, LogicalNumbersCountAcrossStreamsSequencesAndSubsequences) {
    FakeDevice d = openDevice([](FakeTransporter& fake) {
        fake.addStream(kOut, {kPlugTypeMIDI});
        // Two sequences of two sub-sequences each take the numbers 0 to 3, so the single sequence
        // on the second stream continues with 4. Its name, counted from 1, ends in 5.
        fake.setSequences(kOut, 0, kPlugTypeMIDI, 2, 2);
        fake.addStream(kOut, {kPlugTypeAudio, kPlugTypeMIDI});
        fake.setSequences(kOut, 1, kPlugTypeMIDI, 1);
    });

    EXPECT_EQ(factsOf(*d.device, kOut, kPlugTypeMIDI), (std::vector<PlugFacts>{{"FakeModel:1", 0, 0, 0, 0},
                                                                               {"FakeModel:2", 0, 0, 1, 1},
                                                                               {"FakeModel:3", 0, 1, 0, 2},
                                                                               {"FakeModel:4", 0, 1, 1, 3},
                                                                               {"FakeModel:5", 1, 0, 0, 4}}));
    // Only the second stream carries audio, so only it has a clock plug.
    EXPECT_EQ(factsOf(*d.device, kOut, kPlugTypeWordClock), (std::vector<PlugFacts>{{"Clock Out1", 1, 0, 0, 0}}));
}

TEST(PlugContainers, AnInputClockContainerHoldsOnePlugEvenWithoutInputStreams) {
    // No streams at all: the input clock plug is made regardless, while output clock plugs need a
    // stream with audio.
    FakeDevice d = openDevice([](FakeTransporter&) {});
    EXPECT_EQ(factsOf(*d.device, kIn, kPlugTypeWordClock), (std::vector<PlugFacts>{{"Clock In1", 0, 0, 0, 0}}));
    EXPECT_EQ(d->getNumPlugs(kOut, kPlugTypeWordClock), 0u);
}

TEST(PlugContainers, TheComputersContainersStartEmptyExceptItsInputClock) {
    // These are the streams that give an ordinary device eight audio outputs, so the zero counts
    // come from the computer kind and not from missing streams.
    FakeDevice pc = openDevice(twoOutputStreams, TestTarnDevice::Kind::computer);
    for (auto [isDst, type] : {std::pair{kOut, kPlugTypeAudio}, {kOut, kPlugTypeMIDI}, {kOut, kPlugTypeWordClock},
                               {kIn, kPlugTypeAudio}, {kIn, kPlugTypeMIDI}}) {
        EXPECT_EQ(pc->getNumPlugs(isDst, type), 0u) << isDst << " " << type;
    }
    EXPECT_EQ(factsOf(*pc.device, kIn, kPlugTypeWordClock), (std::vector<PlugFacts>{{"Clock In1", 0, 0, 0, 0}}));
}

TEST(PlugContainers, AFailingCountWhileBuildingLeavesThatBranchWithoutPlugs) {
    FakeDevice d = openDevice([](FakeTransporter& fake) {
        twoOutputStreams(fake);
        fake.setSequences(kOut, 0, kPlugTypeAudio, 3);
        // Sequence 0 gives no plug, and the ones for sequences 1 and 2 get the logical numbers 0
        // and 1 and the names 1 and 2: numbers count the plugs made, not the sequences seen.
        fake.fail("GetNumSubsequences", paramErr, 1);  // the first sequence asked about
    });
    EXPECT_EQ(factsOf(*d.device, kOut, kPlugTypeAudio),
              (std::vector<PlugFacts>{{"Audio Out1", 0, 1, 0, 0}, {"Audio Out2", 0, 2, 0, 1}}));
}

TEST(PlugContainers, OpeningFailsWhenTheStreamsCannotBeListedAndTheTransporterIsClosedAgain) {
    for (const char* operation : {"GetMaxIsochChannels", "GetSequenceTypeList"}) {
        auto* fake = new FakeTransporter();
        TestTarnDevice device(fake);
        // The streams can be set up after the device is constructed, because they are read only
        // when it is opened.
        twoOutputStreams(*fake);
        fake->fail(operation, ioErr);
        EXPECT_EQ(device.open(), kTarnDeviceUnusable) << operation;
        // The transporter had been opened by the time the query failed, so open() has to close it
        // before returning the error.
        EXPECT_EQ(fake->openCount, 0u) << operation;
        EXPECT_EQ(device.container(kOut, kPlugTypeAudio), nullptr) << operation;
    }
}

TEST(PlugContainers, UpdateRemovesPlugsThatDisappearedAfterDisconnectingThem) {
    FakeDevice source = openDevice(twoOutputStreams);
    FakeDevice sink = openDevice([](FakeTransporter& fake) { audioInOut(fake, 7); });
    // A source without a channel is refused, so the stream needs one before the connection below
    // can be made.
    source.fake().stream(kOut, 0).channel = 3;
    CTarnPlug* last = source->plug(kOut, kPlugTypeAudio, 7);
    CTarnPlug* input = sink->plug(kIn, kPlugTypeAudio, 0);
    last->connect(input, false);
    ASSERT_EQ(sink->inputConnections(), 1u);
    const std::vector<unsigned int> before = idsOf(*source.device, kOut, kPlugTypeAudio);

    // Going from eight sequences to six removes the last two plugs, the connected one among them.
    source.fake().setSequences(kOut, 0, kPlugTypeAudio, 6);
    sink.fake().clearLog();
    std::vector<unsigned int> after;
    // No explicit UpdatePlugs() here: asking the device for its ids brings the container up to
    // date first.
    source->getPlugIds(kOut, kPlugTypeAudio, after);

    // The six that remain keep their ids, so callers holding those ids still reach the same plugs.
    EXPECT_EQ(after, std::vector<unsigned int>(before.begin(), before.begin() + 6));
    std::vector<VelmorTarn::ITarnPlug*> peers;
    input->getConnections(peers);
    EXPECT_TRUE(peers.empty());
    EXPECT_EQ(sink->inputConnections(), 0u);
    EXPECT_EQ(source->outputConnections(), 0u);
    // Removal disconnects with the defer flag: the sink keeps its sub-sequence and is stopped.
    EXPECT_EQ(sink.fake().log(), (std::vector<std::string>{"Stop(out)", "Stop(in)", "Stop(in)"}));
}

TEST(PlugContainers, UpdateAddsPlugsWithTheNextLogicalNumbersAndFollowsSequencesToAnotherStream) {
    FakeDevice d = openDevice(twoOutputStreams);
    const std::vector<unsigned int> before = idsOf(*d.device, kOut, kPlugTypeAudio);

    // The eight sequences move to the second stream and two more appear there.
    d.fake().setSequences(kOut, 0, kPlugTypeAudio, 0);
    d.fake().setSequences(kOut, 1, kPlugTypeAudio, 10);
    // The result is not needed; the call stands for a client that looks up a plug by an id it got
    // before the change.
    d->getPlug(kOut, kPlugTypeAudio, before[0]);

    const std::vector<PlugFacts> facts = factsOf(*d.device, kOut, kPlugTypeAudio);
    ASSERT_EQ(facts.size(), 10u);
    for (UInt32 n = 0; n < 10; ++n) {
        // Moved plugs keep their sequence ids; only their stream changes.
        EXPECT_EQ(facts[n], (PlugFacts{"Audio Out" + std::to_string(n + 1), 1, n, 0, n}));
    }
    // The same first id after the move shows that the plug was carried over to the second stream
    // and not replaced by a new one.
    EXPECT_EQ(idsOf(*d.device, kOut, kPlugTypeAudio).front(), before.front());
}

// A device read wrongly when its plugs were made (a claim that failed or was lied to) gains the clock plug of an
// output stream once its audio shows; the clock plug of a stream that kept its audio stays, and one whose stream
// lost its audio goes.
TEST(PlugContainers, UpdateGivesTheOutputClockPlugsToTheStreamsThatCarryAudioNow) {
    FakeDevice d = openDevice([](FakeTransporter& fake) {
        fake.addStream(kOut, {kPlugTypeAudio});
        fake.addStream(kOut, {kPlugTypeMIDI});
        fake.addStream(kOut, {kPlugTypeAudio});
    });
    const std::vector<unsigned int> before = idsOf(*d.device, kOut, kPlugTypeWordClock);
    // Streams 0 and 2 carry audio at first, so there are two clock plugs and the MIDI stream has
    // none.
    ASSERT_EQ(before.size(), 2u);

    // Stream 1 gains audio and stream 2 loses it, so the count stays 2 while the streams change
    // from 0 and 2 to 0 and 1. Counting alone would miss this.
    d.fake().stream(kOut, 1).sequenceTypes = {kPlugTypeMIDI, kPlugTypeAudio};
    d.fake().stream(kOut, 2).sequenceTypes = {kPlugTypeMIDI};
    d->container(kOut, kPlugTypeWordClock)->UpdatePlugs();

    EXPECT_EQ(factsOf(*d.device, kOut, kPlugTypeWordClock),
              (std::vector<PlugFacts>{{"Clock Out1", 0, 0, 0, 0}, {"Clock Out1", 1, 0, 0, 0}}));
    // The plug of stream 0 is kept, not rebuilt, so a connection on it need not be broken.
    EXPECT_EQ(idsOf(*d.device, kOut, kPlugTypeWordClock).front(), before.front());
    EXPECT_EQ(factsOf(*d.device, kIn, kPlugTypeWordClock), (std::vector<PlugFacts>{{"Clock In1", 0, 0, 0, 0}}));
}

TEST(PlugContainers, LookupsByIdAndByLogicalNumber) {
    FakeDevice d = openDevice(twoOutputStreams);
    CTarnPlugContainer* audio = d->container(kOut, kPlugTypeAudio);
    const std::vector<unsigned int> ids = idsOf(*d.device, kOut, kPlugTypeAudio);

    EXPECT_EQ(audio->safeGetPlug(ids[3])->getLogicalNumber(), 3u);
    EXPECT_EQ(audio->GetPlugByLogicalId(5)->getPlugID(), ids[5]);
    // Logical numbers start at 0, so with eight plugs 8 is the first one that does not exist.
    EXPECT_EQ(audio->GetPlugByLogicalId(8), nullptr);
    // Ids are given out in rising order, so a value this far above the last one belongs to no
    // plug. safeGetPlug() answers it with null, while GetPlug() and DisposePlug() raise 1011.
    const UInt32 unknown = ids.back() + 1000;
    EXPECT_EQ(audio->safeGetPlug(unknown), nullptr);
    EXPECT_EQ(failureOf([&] { audio->GetPlug(unknown); }), 1011);
    EXPECT_EQ(failureOf([&] { audio->DisposePlug(unknown); }), 1011);
}

TEST(PlugContainers, UpdateFailsWhenTheTransporterCannotBeAskedOrIsMissing) {
    FakeDevice d = openDevice(twoOutputStreams);
    for (const char* operation :
         {"GetMaxIsochChannels", "GetSequenceTypeList", "GetNumSequences", "GetNumSubsequences"}) {
        // The count of 1 lets just the next call fail, so one round's failure does not reach into
        // the next, where another operation is tested.
        d.fake().fail(operation, ioErr, 1);
        EXPECT_EQ(failureOf([&] { d->container(kOut, kPlugTypeAudio)->UpdatePlugs(); }), 1002) << operation;
    }

    TestTarnDevice withoutTransporter(nullptr);
    // Built directly on a device without a transporter, since such a device could not be opened to
    // make its own containers. The missing transporter has its own code, 1014, apart from the 1002
    // of a failing one.
    CTarnTransporterPlugContainer orphan(&withoutTransporter, kOut, kPlugTypeAudio);
    EXPECT_EQ(failureOf([&] { orphan.UpdatePlugs(); }), 1014);
}

TEST(PlugContainers, ObjectStateTextListsEveryPlugId) {
    FakeDevice d = openDevice(twoOutputStreams);
    CTarnPlugContainer* clocks = d->container(kOut, kPlugTypeWordClock);
    std::string expected;
    for (std::size_t i = 0; i < 2; ++i) {
        // The comparison is exact: eight spaces of indentation, the closing tag with its
        // backslash, and a line break after each id, in container order. A container without plugs
        // gives an empty text.
        expected += "        <objectID>" + d->plug(kOut, kPlugTypeWordClock, i)->getID() + "<\\objectID>\n";
    }
    EXPECT_EQ(clocks->serialiseToXML(), expected);
    EXPECT_EQ(d->container(kOut, kPlugTypeMIDI)->serialiseToXML(), "");
}

}  // namespace
}  // namespace tarn_test
