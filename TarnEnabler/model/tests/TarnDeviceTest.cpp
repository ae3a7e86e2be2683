/*
 * Drives a TestTarnDevice against a FakeTransporter, which answers from a scripted description,
 * records the calls that reach it and fails chosen operations on request. A typical test opens a
 * device with a script, acts on it and compares the recorded calls, so both the calls and their
 * order are part of what is checked. The device builds its plugs when opened and brings them up to
 * date through its change subject, which several tests raise by hand. Some refusals come back as a
 * status and others are thrown, and failureOf turns a thrown code into a value to compare.
 */
#include <map>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "MacErrors.h"
#include "Subject.h"
#include "TarnStatus.h"
#include "TestTarnDevice.h"

namespace tarn_test {
namespace {

using Log = std::vector<std::string>;

struct EventCounter : VelmorTarn::Observer {
    explicit EventCounter(VelmorTarn::Subject* subject) : Observer(subject, true) {}
    void event() override { ++events; }
    int events = 0;
};

// Adds one MIDI sequence on the output side only. The tests built on it rely on two audio plugs
// each way, one MIDI output and no MIDI input.
void audioAndMidi(FakeTransporter& fake) {
    audioInOut(fake, 5);
    fake.setSequences(kOut, 0, kPlugTypeMIDI, 1);
}

TEST(TarnDevice, OpeningBuildsThePlugsOnceAndClosingDisposesOfThem) {
    // The device takes over the fake and deletes it, so this raw pointer may be used only while
    // the device lives.
    auto* fake = new FakeTransporter();
    TestTarnDevice device(fake);
    audioAndMidi(*fake);
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(failureOf([&] { device.getNumPlugs(kOut, kPlugTypeAudio); }), 1010);
    EXPECT_EQ(failureOf([&] { device.getConnectionGeneration(); }), 1010);

    EXPECT_EQ(device.open(), noErr);
    EXPECT_EQ(device.open(), noErr);
    // The second open succeeded without reaching the transporter, or there would be two entries.
    EXPECT_EQ(fake->log(), (Log{"Open()"}));
    EXPECT_EQ(device.getNumPlugs(kOut, kPlugTypeAudio), 2u);
    EXPECT_EQ(device.getNumPlugs(kOut, kPlugTypeMIDI), 1u);
    // A type the device does not know counts as zero plugs; it is not an error, unlike asking
    // before the device is open.
    EXPECT_EQ(device.getNumPlugs(kOut, 7), 0u);
    EXPECT_EQ(device.getConnectionGeneration(), 0xFFFFFFFFu);

    EXPECT_EQ(device.close(), noErr);
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(device.container(kOut, kPlugTypeAudio), nullptr);
    EXPECT_EQ(fake->log(), (Log{"Open()", "Close()"}));
    EXPECT_EQ(device.close(), noErr);
}

TEST(TarnDevice, OpenAndCloseWithoutTransporterOrWithARefusingOne) {
    TestTarnDevice none(nullptr);
    EXPECT_EQ(none.open(), kTarnDeviceUnusable);
    EXPECT_EQ(none.close(), kTarnDeviceUnusable);
    EXPECT_FALSE(none.isOpen());
    EXPECT_FALSE(none.isOnline());

    auto* fake = new FakeTransporter();
    TestTarnDevice refused(fake);
    fake->fail("Open", kIOReturnExclusiveAccess);
    EXPECT_EQ(refused.open(), kIOReturnExclusiveAccess);
    // An open that was refused must not be balanced by a close.
    EXPECT_EQ(fake->count("Close"), 0);
}

TEST(TarnDevice, DestructionClosesTheDeviceAndDeletesItsTransporter) {
    // Lives outside the inner block because the fake reports its own destruction through it after
    // the device has gone.
    bool destroyed = false;
    {
        auto* fake = new FakeTransporter(&destroyed);
        TestTarnDevice device(fake);
        device.open();
    }
    EXPECT_TRUE(destroyed);
}

TEST(TarnDevice, StartReachesTheTransporterOnlyWhileThatDirectionIsStopped) {
    FakeDevice d = openDevice(audioAndMidi);
    d->start(kOut);
    d->start(kOut);
    EXPECT_EQ(d.fake().log(), (Log{"Start(out)"}));
    EXPECT_TRUE(d->outputRunning());
}

TEST(TarnDevice, OnTheComputerEveryStartReachesTheTransporter) {
    FakeDevice pc = openDevice(audioAndMidi, TestTarnDevice::Kind::computer);
    pc->start(kIn);
    pc->start(kIn);
    EXPECT_EQ(pc.fake().log(), (Log{"Start(in)", "Start(in)"}));
}

TEST(TarnDevice, RefusedStartsAndStops) {
    struct Case {
        const char* operation;
        OSStatus status;
        ETarnCode code;
    };
    // Lack of bandwidth has a code of its own, 1005; the other failures here give 1002. The
    // IsRunning case shows that start first asks the transporter for its state and gives up when
    // that query fails. Each case gets a fresh device, so no failure carries over to the next.
    for (const Case& c : {Case{"Start", static_cast<OSStatus>(kIOReturnNoBandwidth), 1005},
                          Case{"Start", ioErr, 1002}, Case{"IsRunning", ioErr, 1002}}) {
        FakeDevice d = openDevice(audioAndMidi);
        d.fake().fail(c.operation, c.status);
        EXPECT_EQ(failureOf([&] { d->start(kOut); }), c.code) << c.operation << " " << c.status;
        EXPECT_FALSE(d->outputRunning());
        EXPECT_FALSE(d->unavailable());
    }

    FakeDevice d = openDevice(audioAndMidi);
    d->start(kIn);
    d.fake().fail("Stop", ioErr);
    EXPECT_EQ(failureOf([&] { d->stop(kIn); }), 1002);
    // A refused stop marks the device unavailable, while the refused starts above leave it
    // available.
    EXPECT_TRUE(d->unavailable());
}

TEST(TarnDevice, StopTracesTheModelNameButDoesNotDependOnIt) {
    FakeDevice d = openDevice(audioAndMidi);
    d->start(kOut);
    d.fake().fail("GetNameString", ioErr);
    d->stop(kOut);
    // The failed name query changes neither the stop nor the running flag; the plain log does not
    // list such queries.
    EXPECT_EQ(d.fake().log(), (Log{"Start(out)", "Stop(out)"}));
    EXPECT_FALSE(d->outputRunning());
}

TEST(TarnDevice, RecoveringDefaultParametersStopsBothDirectionsAndMarksTheDeviceUnavailable) {
    FakeDevice d = openDevice(audioAndMidi);
    d->start(kOut);
    d->start(kIn);
    d.fake().clearLog();

    EXPECT_TRUE(d->setHALProperty("RecoverDefParams", "1"));
    // Both directions have to be stopped before the property is written, output first.
    EXPECT_EQ(d.fake().log(), (Log{"Stop(out)", "Stop(in)", "SetHALProperty(RecoverDefParams=1)"}));
    EXPECT_TRUE(d->unavailable());
    EXPECT_FALSE(d->outputRunning());
    EXPECT_FALSE(d->inputRunning());

    // Until the device is found again, start and stop no longer reach it.
    d.fake().clearLog();
    d->start(kOut);
    d->stop(kIn);
    EXPECT_TRUE(d.fake().log().empty());
    EXPECT_FALSE(d->outputRunning());

    // Clearing the flag is enough for start to reach the transporter again; the device need not be
    // reopened.
    d->setUnavailable(false);
    d->start(kOut);
    EXPECT_EQ(d.fake().log(), (Log{"Start(out)"}));
}

TEST(TarnDevice, OtherHalPropertiesPassThrough) {
    FakeDevice d = openDevice(audioAndMidi);
    d.fake().halProperties["Identify"] = "Off";
    EXPECT_TRUE(d->setHALProperty("Identify", "On"));
    std::string value;
    EXPECT_EQ(d->getHALProperty("Identify", value), noErr);
    EXPECT_EQ(value, "On");
    // A missing property is reported as a status, whereas a missing transporter, further down,
    // makes the other two calls throw 1014.
    EXPECT_EQ(d->getHALProperty("Missing", value), resNotFound);
    const std::vector<char> list = d->getHALPropertyList();
    // The list is a plain run of characters, so the text is built from its two ends rather than
    // from a terminator.
    EXPECT_EQ(std::string(list.begin(), list.end()), "<PropertyList><name>Identify</name></PropertyList>");
    EXPECT_FALSE(d->unavailable());

    TestTarnDevice none(nullptr);
    EXPECT_EQ(failureOf([&] { none.setHALProperty("Identify", "On"); }), 1014);
    EXPECT_EQ(failureOf([&] { none.getHALPropertyList(); }), 1014);
}

TEST(TarnDevice, TheLastConnectionOfADirectionStopsIt) {
    FakeDevice d = openDevice(audioAndMidi);
    d->start(kIn);
    d->incrementConnectionCount(kIn);
    d->incrementConnectionCount(kIn);
    d.fake().clearLog();

    // The count goes from 2 to 1 here and nothing stops; the next call takes it to 0 and sends the
    // stop.
    d->decrementConnectionCount(kIn, false);
    EXPECT_TRUE(d.fake().log().empty());
    d->decrementConnectionCount(kIn, false);
    EXPECT_EQ(d.fake().log(), (Log{"Stop(in)"}));
    // Nothing to count down: nothing stops.
    d->decrementConnectionCount(kIn, false);
    d->decrementConnectionCount(kOut, false);
    EXPECT_EQ(d.fake().log(), (Log{"Stop(in)"}));
    // Three decrements against two increments leave 0; the count must not wrap below it.
    EXPECT_EQ(d->inputConnections(), 0u);
    EXPECT_FALSE(d->isConnected());
}

TEST(TarnDevice, PlugTypeLists) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*script)(FakeTransporter&);
        bool isDst;
        std::vector<UInt32> expected;
    };
    // The two directions follow different rules: the input side lists a word clock even when it
    // has no other plugs, but the output side lists one only when it has audio plugs.
    const Case cases[] = {
        {"inputs without plugs still follow a clock", [](FakeTransporter&) {}, kIn, {kPlugTypeWordClock}},
        {"audio and MIDI in", [](FakeTransporter& f) {
             f.addStream(kIn, {0, 1});
             f.setSequences(kIn, 0, 0, 1);
             f.setSequences(kIn, 0, 1, 1);
         }, kIn, {kPlugTypeAudio, kPlugTypeMIDI, kPlugTypeWordClock}},
        {"audio out offers a clock", audioAndMidi, kOut, {kPlugTypeAudio, kPlugTypeMIDI, kPlugTypeWordClock}},
        {"clock plugs without audio plugs offer no clock", [](FakeTransporter& f) {
             f.addStream(kOut, {0, 1});  // declares audio but carries no audio sequence
             f.setSequences(kOut, 0, 1, 1);
         }, kOut, {kPlugTypeMIDI}},
    };
    for (const Case& c : cases) {
        FakeDevice d = openDevice(c.script);
        std::vector<UInt32> types{99};  // appended to, never cleared
        d->getPlugTypeList(c.isDst, types);
        std::vector<UInt32> expected{99};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(types, expected) << c.name;
    }
}

TEST(TarnDevice, PlugTypeNames) {
    TestTarnDevice device(nullptr);
    // Type 7 has no name and gives an empty text, while 0xFFFFFFFF has a text of its own.
    const std::map<UInt32, std::string> names{
        {0, "Audio"}, {1, "MIDI"}, {0x1000, "Clock"}, {0xFFFFFFFF, "<No type>"}, {7, ""}};
    for (const auto& [type, name] : names) EXPECT_EQ(device.getPlugTypeName(type), name) << type;
}

TEST(TarnDevice, PlugLookups) {
    FakeDevice d = openDevice(audioAndMidi);
    std::vector<unsigned int> ids;
    d->getPlugIds(kIn, kPlugTypeAudio, ids);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(d->getPlug(ids[1])->getPlugName(), "Audio In2");
    EXPECT_EQ(d->getPlug(kIn, kPlugTypeAudio, ids[0])->getPlugName(), "Audio In1");
    // A MIDI plug is named after the device's model with a number, unlike the audio and clock
    // plugs.
    EXPECT_EQ(d->findFirstPlug(kOut, kPlugTypeMIDI)->getPlugName(), "FakeModel:1");
    // Finding nothing gives null here, whereas the getPlug calls below throw 1011 for an unknown
    // type, for an id that belongs to the other direction and for an unknown id.
    EXPECT_EQ(d->findFirstPlug(kIn, kPlugTypeMIDI), nullptr);
    EXPECT_EQ(failureOf([&] { d->getPlug(kIn, 7, ids[0]); }), 1011);
    EXPECT_EQ(failureOf([&] { d->getPlug(kOut, kPlugTypeAudio, ids[0]); }), 1011);
    EXPECT_EQ(failureOf([&] { d->getPlug(ids.back() + 1000); }), 1011);

    std::vector<unsigned int> unchanged{42};
    // An unknown type adds nothing and leaves the caller's entries in place.
    d->getPlugIds(kIn, 7, unchanged);
    EXPECT_EQ(unchanged, std::vector<unsigned int>{42});

    // Every plug, output audio first and input clock last.
    std::vector<VelmorTarn::ITarnPlug*> plugs;
    d->getPlugs(plugs);
    std::vector<std::string> names;
    for (VelmorTarn::ITarnPlug* plug : plugs) names.push_back(plug->getPlugName());
    // Four outputs and three inputs; the input side has no MIDI plug because the script gives it
    // no such sequence.
    EXPECT_EQ(names, (std::vector<std::string>{"Audio Out1", "Audio Out2", "FakeModel:1", "Clock Out1",
                                               "Audio In1", "Audio In2", "Clock In1"}));
}

TEST(TarnDevice, NamesAndIdentity) {
    FakeDevice d = openDevice(audioAndMidi);
    EXPECT_EQ(d->getNameString(VelmorTarn::kNameStringModel), "FakeModel");
    EXPECT_EQ(failureOf([&] { d->getNameString(9); }), 1002);
    std::map<unsigned int, std::string> labels;
    d->enumerateNameStrings(labels);
    EXPECT_EQ(labels.size(), 3u);
    EXPECT_EQ(d->getGUID(), 0x0001F20000ABCDEFull);
    // The GUID is the node's identity: asked once, even when the transporter could no longer tell it.
    d.fake().fail("GetGUID", ioErr);
    EXPECT_EQ(d->getGUID(), 0x0001F20000ABCDEFull);
    // One query for two calls, so the second answer came from the device itself. Passing names to
    // log picks out queries that the plain log leaves out.
    EXPECT_EQ(d.fake().log({"GetGUID"}).size(), 1u);
    UInt32 generation = 0;
    EXPECT_EQ(d->getNodeID(&generation), 0xFFC1);
    EXPECT_EQ(generation, 1u);
    const TransporterModelID id = d->getHALID();
    EXPECT_EQ(id.vendorID, 0x4C7E15u);
    EXPECT_EQ(id.modelID, 0xF00007u);
    EXPECT_EQ(d->getType(), 2u);
    EXPECT_FALSE(d->isPlaceholder());
    EXPECT_TRUE(d->getID().starts_with("{"));
    // Both accessors give the same subject, so an observer may register through either.
    EXPECT_EQ(d->getSubject(), d->getStateChageSubject());
    EXPECT_EQ(d->getBusManager(), nullptr);

    d.fake().hasModelID = false;
    const TransporterModelID none = d->getHALID();
    // Without a model id both fields come back with all bits set, and nothing is thrown.
    EXPECT_EQ(none.vendorID, 0xFFFFFFFFu);
    EXPECT_EQ(none.modelID, 0xFFFFFFFFu);
}

TEST(TarnDevice, SettingANameRaisesTheChangeSubjectEvenWhenRefused) {
    FakeDevice d = openDevice(audioAndMidi);
    EventCounter watcher(d->getStateChageSubject());
    d.fake().fail("SetNameString", paramErr);
    EXPECT_EQ(d->setNameString(5, "Desk"), paramErr);
    // The event is raised even though the name was refused, so observers must not take it as proof
    // of a change.
    EXPECT_EQ(watcher.events, 1);

    auto* fake = new FakeTransporter();
    TestTarnDevice closed(fake);
    EXPECT_EQ(closed.setNameString(5, "Desk"), kTarnDeviceNotOpen);
    EXPECT_EQ(fake->count("SetNameString"), 0);
}

TEST(TarnDevice, TheChangeSubjectRefreshesThePlugContainers) {
    FakeDevice d = openDevice(audioAndMidi);
    // The description goes from 2 to 4 input sequences, but the device keeps its old plugs until
    // the change subject is raised.
    d.fake().setSequences(kIn, 0, kPlugTypeAudio, 4);
    EXPECT_EQ(d->getNumPlugs(kIn, kPlugTypeAudio), 2u);  // counting does not refresh
    d->getStateChageSubject()->raiseEvent();
    EXPECT_EQ(d->getNumPlugs(kIn, kPlugTypeAudio), 4u);
}

// The transporter queries the plugs are built from.
const std::initializer_list<std::string_view> kStreamQueries = {"GetMaxIsochChannels", "GetSequenceTypeList",
                                                                 "GetNumSequences", "GetNumSubsequences"};

// Goes through getPlugs, which brings outdated plugs up to date before listing them; getNumPlugs
// would only count what is there.
std::size_t plugCount(VelmorTarn::ITarnDevice* device) {
    std::vector<VelmorTarn::ITarnPlug*> plugs;
    device->getPlugs(plugs);
    return plugs.size();
}

// Lists the device's plugs when the device tells of a change, before the device's own observer runs.
struct EarlyLister : VelmorTarn::Observer {
    EarlyLister(VelmorTarn::ITarnDevice* listed) : Observer(listed->getStateChageSubject(), false), device(listed) {}
    void event() override { plugs = plugCount(device); }
    VelmorTarn::ITarnDevice* device;
    std::size_t plugs = 0;
};

TEST(TarnDevice, ListingThePlugsAsksTheTransporterAgainOnlyAfterAChangeEvent) {
    FakeDevice d = openDevice(audioAndMidi);
    const std::size_t before = plugCount(d.device.get());
    plugCount(d.device.get());
    // Opening already built the plugs, so neither of the two listings had to query the streams.
    EXPECT_EQ(d.fake().log(kStreamQueries), Log{});

    // Whoever lists the plugs once the event has begun sees the new description, even ahead of the device.
    EarlyLister lister(d.device.get());
    d.fake().setSequences(kIn, 0, kPlugTypeAudio, 4);
    d->getStateChageSubject()->raiseEvent();
    // Input audio went from 2 plugs to 4, hence two more. The lister sits ahead of the device's
    // own observer, so the device has to know that its plugs are outdated before the first
    // observer is called.
    EXPECT_EQ(lister.plugs, before + 2);
    d.fake().clearLog();
    EXPECT_EQ(plugCount(d.device.get()), before + 2);
    EXPECT_EQ(d.fake().log(kStreamQueries), Log{});
}

TEST(TarnDevice, PlugsAFailedRefreshLeftBehindAreBroughtUpToDateWhenListed) {
    FakeDevice d = openDevice(audioAndMidi);
    const std::size_t before = plugCount(d.device.get());
    d.fake().setSequences(kIn, 0, kPlugTypeAudio, 4);
    // The last argument limits the failure to one call, so the refresh during the event fails and
    // a later attempt can succeed.
    d.fake().fail("GetNumSubsequences", ioErr, 1);
    d->getStateChageSubject()->raiseEvent();  // the refresh fails on the output audio plugs and stops there
    // The containers the failed refresh did not reach are still known to be outdated, so listing
    // queries the transporter again and finds the two new plugs.
    EXPECT_EQ(plugCount(d.device.get()), before + 2);
    d.fake().clearLog();
    plugCount(d.device.get());
    // Once that has succeeded, a further listing asks nothing.
    EXPECT_EQ(d.fake().log(kStreamQueries), Log{});
}

TEST(TarnDevice, SpeedsGoThroughEveryOutputStream) {
    FakeDevice d = openDevice([](FakeTransporter& fake) {
        // Two output streams, so that the speed is seen to be set on stream 0 and on stream 1.
        fake.addStream(kOut, {0});
        fake.addStream(kOut, {0});
    });
    EXPECT_EQ(d->getMaxBusSpeed(), 400u);
    EXPECT_EQ(d->GetMaxBusSpeedToDevice(), 400u);
    d->setBusSpeed(200);
    EXPECT_EQ(d.fake().log(), (Log{"SetOutputSpeed(0,200)", "SetOutputSpeed(1,200)"}));
    EXPECT_EQ(d->getBusSpeed(), 200u);

    d.fake().clearLog();
    d.fake().fail("GetMaxIsochChannels", ioErr);
    // With the stream query failing there is no stream to set, and the call returns without
    // throwing; a failing SetOutputSpeed, below, does throw.
    d->setBusSpeed(100);
    EXPECT_TRUE(d.fake().log().empty());
    d.fake().clearFailures();
    d.fake().fail("SetOutputSpeed", ioErr);
    EXPECT_EQ(failureOf([&] { d->setBusSpeed(100); }), 1002);
    d.fake().fail("GetMaxSpeed", ioErr);
    EXPECT_EQ(failureOf([&] { d->getMaxBusSpeed(); }), 1002);
}

TEST(TarnDevice, SettingTheSampleRateRestartsWhatWasStreamingOutputFirst) {
    FakeDevice d = openDevice(audioAndMidi);
    EventCounter watcher(d->getStateChageSubject());
    // Input is started first on purpose: the restart order below is fixed and does not follow the
    // order in which the streams were started.
    d->start(kIn);
    d->start(kOut);
    d.fake().clearLog();

    d->setSampleRate(96000);

    // Both directions stop before any rate is set. The output rate is set twice, before and after
    // the input rate, and streaming resumes only after that.
    EXPECT_EQ(d.fake().log(), (Log{"Stop(out)", "Stop(in)", "SetSFC(out,0,96000)", "SetSFC(in,0,96000)",
                                   "SetSFC(out,0,96000)", "Start(out)", "Start(in)"}));
    EXPECT_EQ(d->getSampleRate(), 96000u);
    // All these steps together raise the change subject once.
    EXPECT_EQ(watcher.events, 1);
}

TEST(TarnDevice, ARefusedSampleRateStillRaisesTheChangeSubject) {
    FakeDevice d = openDevice(audioAndMidi);
    EventCounter watcher(d->getStateChageSubject());
    d.fake().fail("SetSFC", paramErr);
    EXPECT_EQ(failureOf([&] { d->setSampleRate(96000); }), 1002);
    // The throw must not skip the event, so observers hear of the attempt even when the rate was
    // refused.
    EXPECT_EQ(watcher.events, 1);
}

TEST(TarnDevice, SampleRatesComeFromTheFirstOutputAudioPlug) {
    FakeDevice d = openDevice(audioAndMidi);
    EXPECT_EQ(d->getSampleRates(), (std::vector<UInt32>{44100, 48000, 96000}));
    EXPECT_EQ(d->getSampleRate(), 48000u);

    // With no output audio plug to ask, the list is empty and the rate is 0 instead of an error.
    FakeDevice silent = openDevice([](FakeTransporter&) {});
    EXPECT_TRUE(silent->getSampleRates().empty());
    EXPECT_EQ(silent->getSampleRate(), 0u);
}

TEST(TarnDevice, DynamicPlugsBelongToTheComputer) {
    FakeDevice d = openDevice(audioAndMidi);
    // Adding and deleting are both refused with 1013 on an ordinary device, whatever the
    // arguments.
    EXPECT_EQ(failureOf([&] { d->addDynamicPlug(kOut, 0, 0, 0, 0, 0, 48000, 1, "", ""); }), 1013);
    EXPECT_EQ(failureOf([&] { d->deleteDynamicPlug(kOut, 0, 0, 0, 0); }), 1013);
}

TEST(TarnDevice, MetadataContainerOwnership) {
    FakeDevice d = openDevice(audioAndMidi);
    VelmorTarn::ITarnOpaqueMetadataContainer* original = d->getMetadataContainer();
    ASSERT_NE(original, nullptr);
    // Null is ignored, so the container in place is not lost.
    d->setMetadataContainer(nullptr);
    EXPECT_EQ(d->getMetadataContainer(), original);
    // Detaching hands the container to the caller and leaves the device with none, as the second
    // call shows.
    EXPECT_EQ(d->detachMetadataContainer(), original);
    EXPECT_EQ(d->detachMetadataContainer(), nullptr);
    // Gives the container back to the device, which holds it again from here on.
    d->setMetadataContainer(original);
    EXPECT_EQ(d->getMetadataContainer(), original);
}

TEST(TarnDevice, ObjectStateTextNamesTheDeviceAndEveryContainer) {
    // Without streams the input clock is the only plug, so just one container in the text has an
    // entry.
    FakeDevice d = openDevice([](FakeTransporter&) {});
    const std::vector<char> bytes = d->serialiseToXML();
    const std::string clockIn = d->plug(kIn, kPlugTypeWordClock, 0)->getID();
    // The text is compared character by character, including the backslashes in the closing marks
    // and the mixed capitals, so a change in how any container is written shows up here.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "<CTarnDevice>\n  <ObjectID>" + d->getID() +
                  "<\\object>\n<srcAudioPlugs>\n<\\srcAudioPlugs>\n<srcMIDIPlugs>\n<\\srcMIDIPlugs>\n"
                  "<srcCLkPlugs>\n<\\srcClkPlugs>\n<dstAudioPlugs>\n<\\dstAudioPlugs>\n<dstMIDIPlugs>\n"
                  "<\\dstMIDIPlugs>\n<dstCLkPlugs>\n        <objectID>" +
                  clockIn + "<\\objectID>\n<\\dstClkPlugs>\n<\\CTarnDevice>\n");
}

}  // namespace
}  // namespace tarn_test
