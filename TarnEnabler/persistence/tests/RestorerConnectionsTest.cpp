// The restorer's connection phase on a fake bus: the order in which the file's connections are made, the
// computer's plugs found or made on demand and the streams they use, connections to missing devices, the
// devices' streams at the end, the word-clock master state and its checks, and the automatic channel
// allocation of the device transporters around it all.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "Reader.h"
#include "RestoreNetwork.h"
#include "Restorer.h"
#include "Writer.h"

using namespace tarn_test;

namespace {

using Log = std::vector<std::string>;

constexpr UInt64 kHub = 0x0001F2FFFE000011ull;
constexpr UInt64 kSynth = 0x0001F2FFFE000012ull;
constexpr UInt64 kPads = 0x0001F2FFFE000013ull;
constexpr UInt64 kClock = 0x0001F2FFFE000014ull;
constexpr UInt64 kMissing = 0x0001F2FFFE000099ull;

class RestorerConnectionPhase : public ::testing::Test {
protected:
    ETarnCode restore() {
        return failureOf([&] {
            std::vector<VelmorTarn::ITarnBusManager*> busManagers{&bus};
            restorer.restore(file.configuration(), busManagers);
        });
    }
    // What feeds the computer's one clock input.
    std::vector<VelmorTarn::ITarnPlug*> computerClockSources() {
        const std::vector<VelmorTarn::ITarnPlug*> inputs = bus.computerPlugs(kIn, kPlugTypeWordClock);
        EXPECT_EQ(inputs.size(), 1u);
        std::vector<VelmorTarn::ITarnPlug*> sources;
        if (!inputs.empty()) inputs.front()->getConnections(sources);
        return sources;
    }

    RestoreBusManager bus;
    ReadNetwork file;
    Restorer restorer;
};

TEST_F(RestorerConnectionPhase, ConnectionsAreMadeAudioThenMidiThenClockEachOnceFromItsSource) {
    RestoreTestDevice& hub = bus.addDevice(kHub);
    RestoreTestDevice& synth = bus.addDevice(kSynth);
    RestoreTestDevice& pads = bus.addDevice(kPads);
    RestoreTestDevice& clock = bus.addDevice(kClock);
    // The file lists the clock source first, the hub last; the hub's inputs each have one source.
    TarnDeviceRead& savedClock = file.addDevice(kClock);
    TarnDeviceRead& savedPads = file.addDevice(kPads);
    TarnDeviceRead& savedSynth = file.addDevice(kSynth);
    TarnDeviceRead& savedHub = file.addDevice(kHub);
    ReadNetwork::patch(file.addPlugOf(savedClock, clock, kOut, kPlugTypeWordClock, 0),
                       file.addPlugOf(savedHub, hub, kIn, kPlugTypeWordClock, 0));
    ReadNetwork::patch(file.addPlugOf(savedPads, pads, kOut, kPlugTypeMIDI, 0),
                       file.addPlugOf(savedHub, hub, kIn, kPlugTypeMIDI, 0));
    ReadNetwork::patch(file.addPlugOf(savedSynth, synth, kOut, kPlugTypeAudio, 1),
                       file.addPlugOf(savedHub, hub, kIn, kPlugTypeAudio, 0));
    hub.fake().halProperties["IsWordClockMaster"] = "Off";

    ASSERT_EQ(restore(), 0);

    // What the hub was told, in order: its audio input's channel, its MIDI input's, the clock it follows.
    EXPECT_EQ(hub.fake().log({"SetIsochChannel", "SetSYTSynchChannel"}),
              (Log{"SetIsochChannel(in,0," + std::to_string(channelOf(kSynth)) + ")",
                   "SetIsochChannel(in,0," + std::to_string(channelOf(kPads)) + ")",
                   "SetSYTSynchChannel(" + std::to_string(channelOf(kClock)) + ")"}));
    EXPECT_EQ(synth.connectionsOf(kOut, kPlugTypeAudio, 1), 1u);
    EXPECT_EQ(hub.connectionsOf(kIn, kPlugTypeAudio, 0), 1u);
    EXPECT_EQ(hub.connectionsOf(kIn, kPlugTypeWordClock, 0), 1u);

    // Every device listens; only the sources send; the computer runs both ways.
    for (RestoreTestDevice* source : {&synth, &pads, &clock}) {
        EXPECT_TRUE(source->fake().isRunning(kOut));
        EXPECT_TRUE(source->fake().isRunning(kIn));
    }
    EXPECT_FALSE(hub.fake().isRunning(kOut));
    EXPECT_TRUE(hub.fake().isRunning(kIn));
    EXPECT_TRUE(bus.computerFake->isRunning(kOut));
    EXPECT_TRUE(bus.computerFake->isRunning(kIn));

    // The hub follows the clock source; every other device is its own clock master.
    EXPECT_EQ(hub.fake().halProperties["WordClockMaster"], "Off");
    for (RestoreTestDevice* source : {&synth, &pads, &clock}) {
        EXPECT_EQ(source->fake().halProperties["WordClockMaster"], "On");
    }
    EXPECT_EQ(bus.getIDeviceObject(), nullptr);
}

// UUID text is the same UUID in either case (RFC 4122): a file that wrote a device's plug ids in one case restores
// the connections of a device that answers them in the other, whether the device is its own or stands in for it.
TEST_F(RestorerConnectionPhase, APlugIdInTheOtherCaseStandsForTheSamePlug) {
    struct Case {
        const char* what;
        bool deviceAnswersUpperCase;  // else the file holds the upper-case text
        bool substitute;              // the file's device is missing and a spare of its model stands in
    };
    const std::string upperOut = "{84033469-1376-11D9-9DCD-000A9567373A}";
    const std::string upperIn = "{724FDDD6-1375-11D9-9272-000A9567373A}";
    const auto lower = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    for (const Case& c : {Case{"device upper, file lower", true, false}, Case{"device lower, file upper", false, false},
                          Case{"a spare answers upper", true, true}}) {
        SCOPED_TRACE(c.what);
        RestoreBusManager caseBus;
        RestoreTestDevice& synth = caseBus.addDevice(kSynth);
        RestoreTestDevice& pads = caseBus.addDevice(kPads);
        const auto live = [&](const std::string& id) { return c.deviceAnswersUpperCase ? id : lower(id); };
        const auto saved = [&](const std::string& id) { return c.deviceAnswersUpperCase ? lower(id) : id; };
        synth.at(kOut, kPlugTypeAudio, 1)->setPlugHALID(live(upperOut));
        pads.at(kIn, kPlugTypeAudio, 0)->setPlugHALID(live(upperIn));
        ReadNetwork caseFile;
        TarnDeviceRead& savedSynth = caseFile.addDevice(c.substitute ? kMissing : kSynth);
        TarnDeviceRead& savedPads = caseFile.addDevice(kPads);
        TarnPlugRead& out = caseFile.addPlug(savedSynth, kOut, kPlugTypeAudio, saved(upperOut));
        TarnPlugRead& in = caseFile.addPlug(savedPads, kIn, kPlugTypeAudio, saved(upperIn));
        ReadNetwork::patch(out, in);

        Restorer caseRestorer;
        caseRestorer.m_substitute = c.substitute;
        std::vector<VelmorTarn::ITarnBusManager*> busManagers{&caseBus};
        ASSERT_EQ(failureOf([&] { caseRestorer.restore(caseFile.configuration(), busManagers); }), 0);

        EXPECT_EQ(synth.connectionsOf(kOut, kPlugTypeAudio, 1), 1u);
        EXPECT_EQ(pads.connectionsOf(kIn, kPlugTypeAudio, 0), 1u);
        // The device phase found the same plugs: they carry the file's endpoint ids, and their ids as they were.
        EXPECT_EQ(synth.at(kOut, kPlugTypeAudio, 1)->getUniqueStreamEndpointId(), out.m_uniqueStreamEndpointID);
        EXPECT_EQ(pads.at(kIn, kPlugTypeAudio, 0)->getUniqueStreamEndpointId(), in.m_uniqueStreamEndpointID);
        EXPECT_EQ(pads.at(kIn, kPlugTypeAudio, 0)->getPlugHALID(), live(upperIn));
    }
}

TEST_F(RestorerConnectionPhase, ClockPlugsAreTakenFromTheLastOfTheFileToTheFirst) {
    ReadNetwork plugs;
    TarnDeviceRead& device = plugs.addDevice(kHub);
    TarnPlugRead& clockOut = plugs.addPlug(device, kOut, kPlugTypeWordClock);
    TarnPlugRead& audio = plugs.addPlug(device, kOut, kPlugTypeAudio);
    TarnPlugRead& midi = plugs.addPlug(device, kIn, kPlugTypeMIDI);
    TarnPlugRead& clockIn = plugs.addPlug(device, kIn, kPlugTypeWordClock);
    TarnPlugRead& midiOut = plugs.addPlug(device, kOut, kPlugTypeMIDI);

    std::vector<TarnPlugRead*> source{&clockOut, &audio, &midi, &clockIn, &midiOut};
    std::vector<TarnPlugRead*> clocks;
    std::vector<TarnPlugRead*> midis;
    restorer.extractClockPlugs(source, clocks);
    restorer.extractMIDIPlugs(source, midis);
    EXPECT_EQ(clocks, (std::vector<TarnPlugRead*>{&clockIn, &clockOut}));
    EXPECT_EQ(midis, (std::vector<TarnPlugRead*>{&midi, &midiOut}));
    EXPECT_EQ(source, (std::vector<TarnPlugRead*>{&audio}));
}

TEST_F(RestorerConnectionPhase, ADeviceOutputFeedsTheComputerStreamSetAsideForTheDevice) {
    struct Case {
        std::vector<UInt32> setAside;
        UInt32 audioStream;
        UInt32 midiStream;
    };
    // The file's computer plugs name stream 1; a device with streams set aside overrides it with the one set
    // aside for the device stream the output is sent on: the synth sends audio and MIDI on its only stream.
    for (const Case& c : {Case{{}, 1, 1}, Case{{0}, 0, 0}, Case{{1, 0}, 1, 1}}) {
        SCOPED_TRACE(c.setAside.size());
        RestoreBusManager caseBus;
        RestoreTestDevice& synth = caseBus.addDevice(kSynth);
        synth.streamingDriverIsochIDs = c.setAside;
        ReadNetwork caseFile;
        TarnDeviceRead& savedSynth = caseFile.addDevice(kSynth);
        TarnDeviceRead& savedComputer = caseFile.addComputer();
        TarnPlugRead& computerAudio = caseFile.addPlug(savedComputer, kIn, kPlugTypeAudio);
        TarnPlugRead& computerMidi = caseFile.addPlug(savedComputer, kIn, kPlugTypeMIDI);
        computerAudio.m_isochID = computerMidi.m_isochID = 1;
        ReadNetwork::patch(caseFile.addPlugOf(savedSynth, synth, kOut, kPlugTypeAudio, 0), computerAudio);
        ReadNetwork::patch(caseFile.addPlugOf(savedSynth, synth, kOut, kPlugTypeMIDI, 0), computerMidi);

        Restorer caseRestorer;
        std::vector<VelmorTarn::ITarnBusManager*> busManagers{&caseBus};
        ASSERT_EQ(failureOf([&] { caseRestorer.restore(caseFile.configuration(), busManagers); }), 0);

        const auto audioIns = caseBus.computerPlugs(kIn, kPlugTypeAudio);
        const auto midiIns = caseBus.computerPlugs(kIn, kPlugTypeMIDI);
        ASSERT_EQ(audioIns.size(), 1u);
        ASSERT_EQ(midiIns.size(), 1u);
        EXPECT_EQ(audioIns[0]->getIsochID(), c.audioStream);
        EXPECT_EQ(midiIns[0]->getIsochID(), c.midiStream);
        // The new plug carries the file's endpoint id and the device plug's name, and listens to the device.
        EXPECT_EQ(audioIns[0]->getUniqueStreamEndpointId(), computerAudio.m_uniqueStreamEndpointID);
        EXPECT_EQ(audioIns[0]->getNickName(), synth.at(kOut, kPlugTypeAudio, 0)->getNickName());
        EXPECT_EQ(audioIns[0]->getIsochChannel(), channelOf(kSynth));
        EXPECT_EQ(synth.connectionsOf(kOut, kPlugTypeMIDI, 0), 1u);
    }
}

TEST_F(RestorerConnectionPhase, TheComputersClockInputIsReusedAndItsClockOutputMadeAnew) {
    RestoreTestDevice& synth = bus.addDevice(kSynth);
    RestoreTestDevice& pads = bus.addDevice(kPads);
    TarnDeviceRead& savedSynth = file.addDevice(kSynth);
    TarnDeviceRead& savedPads = file.addDevice(kPads);
    TarnDeviceRead& savedComputer = file.addComputer();
    // The synth clocks the computer; the computer sends audio and its clock to the pads.
    ReadNetwork::patch(file.addPlugOf(savedSynth, synth, kOut, kPlugTypeWordClock, 0),
                       file.addPlug(savedComputer, kIn, kPlugTypeWordClock));
    ReadNetwork::patch(file.addPlug(savedComputer, kOut, kPlugTypeAudio),
                       file.addPlugOf(savedPads, pads, kIn, kPlugTypeAudio, 0));
    TarnPlugRead& computerClockOut = file.addPlug(savedComputer, kOut, kPlugTypeWordClock);
    ReadNetwork::patch(computerClockOut, file.addPlugOf(savedPads, pads, kIn, kPlugTypeWordClock, 0));
    const std::vector<VelmorTarn::ITarnPlug*> clockInBefore = bus.computerPlugs(kIn, kPlugTypeWordClock);

    ASSERT_EQ(restore(), 0);

    EXPECT_EQ(bus.computerPlugs(kIn, kPlugTypeWordClock), clockInBefore);
    EXPECT_EQ(synth.connectionsOf(kOut, kPlugTypeWordClock, 0), 1u);
    const auto clockOuts = bus.computerPlugs(kOut, kPlugTypeWordClock);
    ASSERT_EQ(clockOuts.size(), 1u);
    EXPECT_EQ(clockOuts[0]->getUniqueStreamEndpointId(), computerClockOut.m_uniqueStreamEndpointID);
    ASSERT_EQ(bus.computerPlugs(kOut, kPlugTypeAudio).size(), 1u);
    // The pads follow the computer's audio and clock (its first output stream, channel 60).
    EXPECT_EQ(pads.fake().log({"SetIsochChannel", "SetSYTSynchChannel"}),
              (Log{"SetIsochChannel(in,0,60)", "SetSYTSynchChannel(60)"}));
    EXPECT_EQ(pads.fake().halProperties["WordClockMaster"], "Off");
    EXPECT_EQ(synth.fake().halProperties["WordClockMaster"], "On");
    EXPECT_FALSE(pads.fake().isRunning(kOut));
}

TEST_F(RestorerConnectionPhase, AConnectionToAMissingDeviceIsSkipped) {
    RestoreTestDevice& synth = bus.addDevice(kSynth);
    TarnDeviceRead& savedSynth = file.addDevice(kSynth);
    TarnDeviceRead& savedMissing = file.addDevice(kMissing);
    ReadNetwork::patch(file.addPlugOf(savedSynth, synth, kOut, kPlugTypeAudio, 0),
                       file.addPlugOf(savedMissing, synth, kIn, kPlugTypeAudio, 0));
    restorer.m_keepPlaceholders = true;

    ASSERT_EQ(restore(), 0);
    EXPECT_EQ(synth.connectionsOf(kOut, kPlugTypeAudio, 0), 0u);
    EXPECT_EQ(synth.connectionsOf(kIn, kPlugTypeAudio, 0), 0u);
    EXPECT_EQ(bus.placeholderGuids(), (std::vector<UInt64>{kMissing}));
}

TEST_F(RestorerConnectionPhase, ASubstituteTakesOverTheConnectionsOfTheDeviceItReplaces) {
    RestoreTestDevice& spare = bus.addDevice(kSynth);
    RestoreTestDevice& pads = bus.addDevice(kPads);
    TarnDeviceRead& savedMissing = file.addDevice(kMissing);
    TarnDeviceRead& savedPads = file.addDevice(kPads);
    ReadNetwork::patch(file.addPlugOf(savedMissing, spare, kOut, kPlugTypeAudio, 0),
                       file.addPlugOf(savedPads, pads, kIn, kPlugTypeAudio, 1));
    ReadNetwork::patch(file.addPlugOf(savedMissing, spare, kOut, kPlugTypeWordClock, 0),
                       file.addPlugOf(savedPads, pads, kIn, kPlugTypeWordClock, 0));
    restorer.m_substitute = true;

    ASSERT_EQ(restore(), 0);
    EXPECT_EQ(spare.connectionsOf(kOut, kPlugTypeAudio, 0), 1u);
    EXPECT_EQ(pads.connectionsOf(kIn, kPlugTypeAudio, 1), 1u);
    EXPECT_EQ(pads.connectionsOf(kIn, kPlugTypeWordClock, 0), 1u);
    EXPECT_TRUE(spare.fake().isRunning(kOut));
    EXPECT_EQ(spare.fake().halProperties["WordClockMaster"], "On");
    EXPECT_EQ(pads.fake().halProperties["WordClockMaster"], "Off");
    EXPECT_EQ(bus.orderGuids(), (std::vector<UInt64>{kSynth, kPads}));
}

// The bus's word-clock master is the device whose clock output is connected; a load that left none would fail
// (no master to set the inputs' phase by). A master of the file that is not on the bus hands its place to the
// first device of the file it clocks, which then clocks the others it clocked.
TEST_F(RestorerConnectionPhase, AMissingMasterHandsItsPlaceToTheFirstDeviceItClocks) {
    RestoreTestDevice& hub = bus.addDevice(kHub);
    RestoreTestDevice& pads = bus.addDevice(kPads);
    TarnDeviceRead& savedMissing = file.addDevice(kMissing);
    TarnDeviceRead& savedHub = file.addDevice(kHub);
    TarnDeviceRead& savedPads = file.addDevice(kPads);
    TarnPlugRead& missingClock = file.addPlug(savedMissing, kOut, kPlugTypeWordClock);
    ReadNetwork::patch(missingClock, file.addPlugOf(savedHub, hub, kIn, kPlugTypeWordClock, 0));
    ReadNetwork::patch(missingClock, file.addPlugOf(savedPads, pads, kIn, kPlugTypeWordClock, 0));
    restorer.m_keepPlaceholders = true;

    ASSERT_EQ(restore(), 0);
    EXPECT_EQ(hub.connectionsOf(kOut, kPlugTypeWordClock, 0), 1u);
    EXPECT_EQ(pads.connectionsOf(kIn, kPlugTypeWordClock, 0), 1u);
    EXPECT_EQ(hub.connectionsOf(kIn, kPlugTypeWordClock, 0), 0u);
    EXPECT_EQ(hub.fake().halProperties["WordClockMaster"], "On");
    EXPECT_EQ(pads.fake().halProperties["WordClockMaster"], "Off");
    EXPECT_TRUE(hub.fake().isRunning(kOut));
}

// The computer the missing master clocked follows the device that takes the master's place, wherever the file
// lists it: a computer that carries audio with the devices runs at their clock.
class MissingMasterThatClockedTheComputer : public RestorerConnectionPhase,
                                            public ::testing::WithParamInterface<bool> {};

TEST_P(MissingMasterThatClockedTheComputer, TheComputerFollowsTheDeviceInItsPlace) {
    const bool computerFirst = GetParam();
    RestoreTestDevice& hub = bus.addDevice(kHub);
    RestoreTestDevice& pads = bus.addDevice(kPads);
    TarnDeviceRead* savedComputer = computerFirst ? &file.addComputer() : nullptr;
    TarnDeviceRead& savedMissing = file.addDevice(kMissing);
    TarnDeviceRead& savedHub = file.addDevice(kHub);
    TarnDeviceRead& savedPads = file.addDevice(kPads);
    if (savedComputer == nullptr) savedComputer = &file.addComputer();
    TarnPlugRead& missingClock = file.addPlug(savedMissing, kOut, kPlugTypeWordClock);
    ReadNetwork::patch(missingClock, file.addPlug(*savedComputer, kIn, kPlugTypeWordClock));
    ReadNetwork::patch(missingClock, file.addPlugOf(savedHub, hub, kIn, kPlugTypeWordClock, 0));
    ReadNetwork::patch(missingClock, file.addPlugOf(savedPads, pads, kIn, kPlugTypeWordClock, 0));
    ReadNetwork::patch(file.addPlugOf(savedHub, hub, kOut, kPlugTypeAudio, 0),
                       file.addPlug(*savedComputer, kIn, kPlugTypeAudio));
    restorer.m_keepPlaceholders = true;

    ASSERT_EQ(restore(), 0);
    EXPECT_EQ(computerClockSources(), (std::vector<VelmorTarn::ITarnPlug*>{hub.at(kOut, kPlugTypeWordClock, 0)}));
    EXPECT_EQ(hub.connectionsOf(kOut, kPlugTypeWordClock, 0), 2u);  // the pads and the computer
    EXPECT_EQ(pads.connectionsOf(kIn, kPlugTypeWordClock, 0), 1u);
    EXPECT_EQ(hub.fake().halProperties["WordClockMaster"], "On");
    EXPECT_EQ(pads.fake().halProperties["WordClockMaster"], "Off");
}

INSTANTIATE_TEST_SUITE_P(ComputerInTheFile, MissingMasterThatClockedTheComputer, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "First" : "Last");
                         });

// A master that clocks no device here (the devices it clocks are missing) clocks the computer, so that the bus
// still has a master.
TEST_F(RestorerConnectionPhase, AMasterThatClocksNoDeviceHereClocksTheComputer) {
    RestoreTestDevice& clock = bus.addDevice(kClock);
    TarnDeviceRead& savedClock = file.addDevice(kClock);
    TarnDeviceRead& savedMissing = file.addDevice(kMissing);
    TarnDeviceRead& savedComputer = file.addComputer();
    ReadNetwork::patch(file.addPlugOf(savedClock, clock, kOut, kPlugTypeWordClock, 0),
                       file.addPlug(savedMissing, kIn, kPlugTypeWordClock));
    ReadNetwork::patch(file.addPlugOf(savedClock, clock, kOut, kPlugTypeAudio, 0),
                       file.addPlug(savedComputer, kIn, kPlugTypeAudio));
    restorer.m_keepPlaceholders = true;

    ASSERT_EQ(restore(), 0);
    EXPECT_EQ(computerClockSources(), (std::vector<VelmorTarn::ITarnPlug*>{clock.at(kOut, kPlugTypeWordClock, 0)}));
    EXPECT_EQ(clock.fake().halProperties["WordClockMaster"], "On");
    EXPECT_TRUE(clock.fake().isRunning(kOut));
}

TEST_F(RestorerConnectionPhase, AFileWithoutPlugsStillSetsEveryRestoredDeviceAsItsOwnClockMaster) {
    RestoreTestDevice& synth = bus.addDevice(kSynth);
    RestoreTestDevice& pads = bus.addDevice(kPads);
    RestoreTestDevice& stranger = bus.addDevice(kHub);  // on the bus, not in the file
    file.addDevice(kSynth);
    file.addDevice(kPads);
    pads.fake().fail("GetNameString", ioErr);  // its traces go without the name

    ASSERT_EQ(restore(), 0);
    for (RestoreTestDevice* device : {&synth, &pads}) {
        EXPECT_EQ(device->fake().halProperties["WordClockMaster"], "On");
        // Each mask read before it is set and read back after; then the clock state and the rate.
        EXPECT_EQ(device->fake().log({"GetHALPropertyValue"}),
                  (Log{"GetHALPropertyValue(selInputChanMask)", "GetHALPropertyValue(selInputChanMask)",
                       "GetHALPropertyValue(selOutputChanMask)", "GetHALPropertyValue(selOutputChanMask)",
                       "GetHALPropertyValue(IsWordClockMaster)", "GetHALPropertyValue(ActualSFC)"}));
        EXPECT_TRUE(device->fake().isRunning(kIn));
        EXPECT_FALSE(device->fake().isRunning(kOut));
    }
    EXPECT_EQ(stranger.fake().halProperties.count("WordClockMaster"), 0u);
    EXPECT_TRUE(stranger.fake().isRunning(kIn));
}

TEST_F(RestorerConnectionPhase, ADeviceThatDisagreesWithItsClockStateOrRateFailsTheRestoreAndIsNamed) {
    struct Case {
        const char* what;
        bool onTheMaster;  // else on the device that follows it
        std::string property;
        std::string value;
        ETarnCode failure;
    };
    const Case cases[] = {
        {"follower claims to be master", false, "IsWordClockMaster", "On", 1020},
        {"master runs at another rate", true, "ActualSFC", "44100", 1022},
        {"master reports no number", true, "ActualSFC", "fast", 1022},
        {"master says it is master", true, "IsWordClockMaster", "On", 0},
        {"follower knows no clock state", false, "IsWordClockMaster", "", 0},
        {"follower has a rate of its own", false, "ActualSFC", "44100", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestoreBusManager caseBus;
        RestoreTestDevice& master = caseBus.addDevice(kClock);
        RestoreTestDevice& follower = caseBus.addDevice(kHub);
        ReadNetwork caseFile;
        TarnDeviceRead& savedMaster = caseFile.addDevice(kClock);
        TarnDeviceRead& savedFollower = caseFile.addDevice(kHub);
        ReadNetwork::patch(caseFile.addPlugOf(savedMaster, master, kOut, kPlugTypeWordClock, 0),
                           caseFile.addPlugOf(savedFollower, follower, kIn, kPlugTypeWordClock, 0));
        RestoreTestDevice& changed = c.onTheMaster ? master : follower;
        if (c.value.empty()) {
            changed.fake().halProperties.erase(c.property);
        } else {
            changed.fake().halProperties[c.property] = c.value;
        }

        Restorer caseRestorer;
        std::vector<VelmorTarn::ITarnBusManager*> busManagers{&caseBus};
        EXPECT_EQ(failureOf([&] { caseRestorer.restore(caseFile.configuration(), busManagers); }), c.failure);
        EXPECT_EQ(caseBus.getIDeviceObject(), c.failure != 0 ? &changed : nullptr);
        // The connection stands and the channels are handled automatically again either way.
        EXPECT_EQ(follower.connectionsOf(kIn, kPlugTypeWordClock, 0), 1u);
        EXPECT_EQ(master.autoAllocateChanges, (std::vector<bool>{false, true}));
    }
}

TEST_F(RestorerConnectionPhase, AutomaticChannelAllocationIsBackOnAfterAFailedConnectionPhase) {
    RestoreTestDevice& synth = bus.addDevice(kSynth);
    RestoreTestDevice& stranger = bus.addDevice(kHub);  // on the bus, not in the file
    TarnDeviceRead& savedSynth = file.addDevice(kSynth);
    TarnDeviceRead& savedComputer = file.addComputer();
    ReadNetwork::patch(file.addPlugOf(savedSynth, synth, kOut, kPlugTypeAudio, 0),
                       file.addPlug(savedComputer, kIn, kPlugTypeAudio));
    restorer.restoreBusMgr(file.bus(), &bus);
    // The computer's streams refuse to start once the connections stand.
    bus.computerFake->fail("Start", ioErr);

    EXPECT_EQ(failureOf([&] { restorer.restoreConnections(file.bus(), &bus); }), 1002);
    EXPECT_EQ(synth.connectionsOf(kOut, kPlugTypeAudio, 0), 1u);
    EXPECT_EQ(synth.autoAllocateChanges, (std::vector<bool>{false, true}));
    EXPECT_EQ(stranger.autoAllocateChanges, (std::vector<bool>{false, true}));
}

TEST_F(RestorerConnectionPhase, ABusManagerThatDoesNotKeepTheFilesBusNameFailsWith1011BeforeAnyConnection) {
    RestoreTestDevice& synth = bus.addDevice(kSynth);
    RestoreTestDevice& pads = bus.addDevice(kPads);
    TarnDeviceRead& savedSynth = file.addDevice(kSynth);
    TarnDeviceRead& savedPads = file.addDevice(kPads);
    ReadNetwork::patch(file.addPlugOf(savedSynth, synth, kOut, kPlugTypeAudio, 0),
                       file.addPlugOf(savedPads, pads, kIn, kPlugTypeAudio, 0));
    bus.keepsNickname = false;

    EXPECT_EQ(restore(), 1011);
    EXPECT_EQ(synth.connectionsOf(kOut, kPlugTypeAudio, 0), 0u);
    EXPECT_TRUE(synth.autoAllocateChanges.empty());
}

// A network written by the configuration writer, taken down, read back and restored stands as it did.
TEST(RestorerRoundTrip, AWrittenNetworkIsRestoredFromItsDocument) {
    RestoreBusManager bus;
    bus.nickname = "Live room";
    RestoreTestDevice& synth = bus.addDevice(kSynth);
    RestoreTestDevice& pads = bus.addDevice(kPads);
    synth.streamingDriverIsochIDs = {0, 1};
    synth.at(kOut, kPlugTypeAudio, 1)->connect(pads.at(kIn, kPlugTypeAudio, 0), false);
    synth.at(kOut, kPlugTypeWordClock, 0)->connect(pads.at(kIn, kPlugTypeWordClock, 0), false);
    const UInt32 computerMidiIn = bus.computer->addDynamicPlug(kIn, 1, kPlugTypeMIDI, 0, 0, 0, 48000,
                                                               channelOf(kSynth), "", "to the computer");
    synth.at(kOut, kPlugTypeMIDI, 0)->connect(bus.computer->getPlug(computerMidiIn), false);
    synth.fake().halProperties["WordClockMaster"] = "On";

    Writer writer;
    writer.setBusMgrs({&bus});
    QString document;
    ASSERT_TRUE(writer.write(document));

    // Taken down as the service does before it applies a configuration; the computer's plug goes with it.
    synth.at(kOut, kPlugTypeAudio, 1)->disconnect(pads.at(kIn, kPlugTypeAudio, 0), false);
    synth.at(kOut, kPlugTypeWordClock, 0)->disconnect(pads.at(kIn, kPlugTypeWordClock, 0), false);
    synth.at(kOut, kPlugTypeMIDI, 0)->disconnect(bus.computerPlugs(kIn, kPlugTypeMIDI).at(0), false);
    ASSERT_TRUE(bus.computerPlugs(kIn, kPlugTypeMIDI).empty());
    bus.nickname.clear();

    Reader reader;
    ASSERT_TRUE(reader.read(document)) << reader.getErrorMessage().toStdString();
    Restorer restorer;
    std::vector<VelmorTarn::ITarnBusManager*> busManagers{&bus};
    ASSERT_EQ(failureOf([&] { restorer.restore(reader.getConfiguration(), busManagers); }), 0);

    EXPECT_EQ(bus.nickname, "Live room");
    EXPECT_EQ(pads.connectionsOf(kIn, kPlugTypeAudio, 0), 1u);
    EXPECT_EQ(synth.connectionsOf(kOut, kPlugTypeAudio, 1), 1u);
    EXPECT_EQ(pads.connectionsOf(kIn, kPlugTypeWordClock, 0), 1u);
    const auto midiIns = bus.computerPlugs(kIn, kPlugTypeMIDI);
    ASSERT_EQ(midiIns.size(), 1u);
    EXPECT_EQ(midiIns[0]->getIsochID(), 0u);  // set aside for the synth's stream that carries its MIDI
    EXPECT_EQ(synth.connectionsOf(kOut, kPlugTypeMIDI, 0), 1u);
    EXPECT_EQ(synth.fake().halProperties["WordClockMaster"], "On");
    EXPECT_EQ(pads.fake().halProperties["WordClockMaster"], "Off");
    EXPECT_EQ(bus.orderGuids(), (std::vector<UInt64>{kSynth, kPads, bus.computer->getGUID()}));
}

}  // namespace
