// Connecting a device to the computer over the recording fakes: which driver plug pairs with which device plug,
// with which stream, sequence and subsequence, in which order, and how a half-made connection is undone.
#include <stdexcept>

#include "ChannelMap.h"
#include "ContainerFixture.h"
#include "ETarnException.h"

namespace tarn_test {
namespace {

using VelmorTarn::kDataTypeMIDI;
using VelmorTarn::kPlugTypeAudio;
using VelmorTarn::kPlugTypeMIDI;
using VelmorTarn::kPlugTypeWordClock;

class Connecting : public ContainerFixture {
protected:
    Connecting() {
        // Four outputs of which 0, 1 and 3 are selected; two inputs at the device's own rate and format.
        for (int n = 1; n <= 4; ++n) {
            FakePlug& out = deviceA->addPlug(false, kPlugTypeAudio, "out" + std::to_string(n));
            out.channel = 5;
            out.subsequence = static_cast<UInt32>(10 + n);
        }
        for (int n = 1; n <= 2; ++n) {
            FakePlug& in = deviceA->addPlug(true, kPlugTypeAudio, "in" + std::to_string(n));
            in.sampleRate = 96000;
            in.dataType = VelmorTarn::kDataTypeRaw;
            in.channel = 6;
        }
        deviceA->halProperties = {{"audioOutputChanMask", "AAAA"}, {"selOutputChanMask", "AA-A"},
                                  {"outputConnectionOrder", "A"},  {"audioInputChanMask", "AA"},
                                  {"selInputChanMask", "AA"},      {"inputConnectionOrder", "A"},
                                  {"IsWordClockMaster", "Off"}};
    }
    void addMidi() {
        FakePlug& out1 = deviceA->addPlug(false, kPlugTypeMIDI, "midi-out1");
        out1.sequence = 3;
        out1.isochID = 1;
        deviceA->addPlug(false, kPlugTypeMIDI, "midi-out2").sequence = 4;
        deviceA->addPlug(true, kPlugTypeMIDI, "midi-in1").sequence = 2;
    }
    void addClockInput() { deviceA->addPlug(true, kPlugTypeWordClock, "clock-in"); }
    void connectA() { container().connectDeviceToStreamingDriver(deviceA, computer, false, 0, 1); }
    CallLog plugWork() const { return entriesStartingWith(log, {"bus0-computer add", "bus0-computer delete", "connect"}); }
    // Whether a plug of the device is joined to a plug of the computer.
    bool linkedToComputer(const FakeDevice& device) const {
        for (const auto& plug : device.plugs)
            for (VelmorTarn::ITarnPlug* peer : plug->connections)
                if (peer->getParentDevice() == computer) return true;
        return false;
    }
};

TEST_F(Connecting, PairsEveryDevicePlugWithADriverPlugInTheirOrderAndTheClockLast) {
    addMidi();
    addClockInput();
    container();
    startLogging();

    connectA();

    // The computer hears each stream of the device on a stream of its own (midi-out1 comes on the device's second
    // stream) and sends on one stream per index; the first plug of a stream leaves the choice to the computer
    // (4294967295), the later ones join the stream it picked (the fake counts from 20).
    const CallLog expected = {
        "bus0-computer add dst stream=4294967295 type=0 seq=0 sub=11 data=0 rate=44100 ch=5 ep=ep-out1 name=out1",
        "connect bus0-computer:out1 A:out1 restart",
        "bus0-computer add dst stream=20 type=0 seq=1 sub=12 data=0 rate=44100 ch=5 ep=ep-out2 name=out2",
        "connect bus0-computer:out2 A:out2 noRestart",
        "bus0-computer add dst stream=20 type=0 seq=2 sub=14 data=0 rate=44100 ch=5 ep=ep-out4 name=out4",
        "connect bus0-computer:out4 A:out4 noRestart",
        "bus0-computer add src stream=4294967295 type=0 seq=0 sub=0 data=64 rate=96000 ch=6 ep=ep-in1 name=in1",
        "connect bus0-computer:in1 A:in1 noRestart",
        "bus0-computer add src stream=21 type=0 seq=1 sub=0 data=64 rate=96000 ch=6 ep=ep-in2 name=in2",
        "connect bus0-computer:in2 A:in2 noRestart",
        "bus0-computer add dst stream=4294967295 type=1 seq=3 sub=0 data=128 rate=44100 ch=0 ep=ep-midi-out1 "
        "name=midi-out1",
        "connect bus0-computer:midi-out1 A:midi-out1 noRestart",
        "bus0-computer add dst stream=20 type=1 seq=4 sub=1 data=128 rate=44100 ch=0 ep=ep-midi-out2 name=midi-out2",
        "connect bus0-computer:midi-out2 A:midi-out2 noRestart",
        "bus0-computer add src stream=4294967295 type=1 seq=0 sub=0 data=128 rate=44100 ch=0 ep=ep-midi-in1 "
        "name=midi-in1",
        "connect bus0-computer:midi-in1 A:midi-in1 noRestart",
        "bus0-computer add src stream=21 type=4096 seq=0 sub=0 data=4096 rate=44100 ch=0 "
        "ep=00000000-0000-0000-0000-000000000000 name=dummy",
        "connect bus0-computer:dummy A:clock-in restart",
    };
    EXPECT_EQ(plugWork(), expected);
    // The device was quiet from its first joined output on, and runs both ways at the end; so does the computer.
    EXPECT_EQ(entriesStartingWith(log, {"A st", "A setSampleRate"}),
              (CallLog{"A setSampleRate 44100", "A start(out)", "A stop(out)", "A start(in)"}));
    EXPECT_EQ(entriesStartingWith(log, {"A WordClockMaster", "bus0-computer WordClockMaster"}),
              CallLog{"A WordClockMaster=Off"});
    EXPECT_EQ(log.back(), "service adjustInputPhase");
    EXPECT_NE(handOffText(), "(missing)");
}

TEST_F(Connecting, NothingSelectedMakesNoAudioPlugAndNeverQuietsTheDevice) {
    deviceA->halProperties["selOutputChanMask"] = "----";
    deviceA->halProperties["selInputChanMask"] = "--";
    container();
    startLogging();
    ChannelMap outputs(false, deviceA, "audioOutputChanMask", "selOutputChanMask", "outputConnectionOrder");

    container().enumAndCreatePlugsWithChannelMap(deviceA, computer, false, 0, kPlugTypeAudio, 0, &outputs, true);

    EXPECT_EQ(plugWork(), CallLog{});
    EXPECT_EQ(entriesStartingWith(log, {"A stop"}), CallLog{});
}

// A device may name the type of a direction in its order and have no channel of it (an empty mask): it joins
// what it has, with nothing of that direction's audio.
TEST_F(Connecting, ADirectionWithoutChannelsInTheMapJoinsNoAudioThatWay) {
    deviceA->halProperties["audioInputChanMask"] = "";
    deviceA->halProperties["selInputChanMask"] = "";
    addClockInput();
    container();
    startLogging();

    connectA();

    EXPECT_EQ(entriesStartingWith(log, {"connect"}),
              (CallLog{"connect bus0-computer:out1 A:out1 restart", "connect bus0-computer:out2 A:out2 noRestart",
                       "connect bus0-computer:out4 A:out4 noRestart",
                       "connect bus0-computer:dummy A:clock-in restart"}));
    EXPECT_EQ(log.back(), "service adjustInputPhase");
}

TEST_F(Connecting, MidiSharingTheAudioStreamJoinsTheAudioStreamAndKeepsItsSequences) {
    addMidi();
    addClockInput();
    deviceA->plugs[6]->isochID = 0;  // midi-out1 now travels with out1
    container();
    startLogging();
    ASSERT_TRUE(container().isIsochChanShared(deviceA));

    connectA();

    // The computer's audio streams of the connection are 20 (from the device) and 21 (to it).
    CallLog midiPlugs;
    for (const std::string& entry : entriesStartingWith(log, {"bus0-computer add"}))
        if (entry.find(" type=1 ") != std::string::npos) midiPlugs.push_back(entry);
    EXPECT_EQ(midiPlugs,
              (CallLog{"bus0-computer add dst stream=20 type=1 seq=3 sub=0 data=128 rate=44100 ch=0 ep=ep-midi-out1 "
                       "name=midi-out1",
                       "bus0-computer add dst stream=20 type=1 seq=4 sub=1 data=128 rate=44100 ch=0 ep=ep-midi-out2 "
                       "name=midi-out2",
                       "bus0-computer add src stream=21 type=1 seq=2 sub=0 data=128 rate=44100 ch=0 ep=ep-midi-in1 "
                       "name=midi-in1"}));
}

struct WindowCase {
    const char* name;
    unsigned int first;
    unsigned int count;
    bool all;
    std::vector<std::string> mirrored;
};

class MidiWindow : public Connecting, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(MidiWindow, CountsFromTheStartOfTheList) {
    for (int n = 1; n <= 4; ++n) deviceA->addPlug(false, kPlugTypeMIDI, "m" + std::to_string(n));
    container();
    startLogging();
    container().enumAndCreatePlugs(deviceA, computer, false, 1, kPlugTypeMIDI, kDataTypeMIDI, GetParam().first,
                                   GetParam().count, GetParam().all);
    std::vector<std::string> mirrored;
    for (const std::string& entry : entriesStartingWith(log, {"connect"})) mirrored.push_back(entry.substr(std::string("connect bus0-computer:").size(), 2));
    EXPECT_EQ(mirrored, GetParam().mirrored);
}

INSTANTIATE_TEST_SUITE_P(Cases, MidiWindow,
                         ::testing::Values(WindowCase{"All", 2, 1, true, {"m1", "m2", "m3", "m4"}},
                                           WindowCase{"FirstTwo", 0, 2, false, {"m1", "m2"}},
                                           WindowCase{"SecondAndThird", 1, 3, false, {"m2", "m3"}},
                                           WindowCase{"CountBeyondTheList", 2, 9, false, {"m3", "m4"}},
                                           WindowCase{"EmptyWindow", 3, 2, false, {}}),
                         [](const ::testing::TestParamInfo<WindowCase>& param) { return std::string(param.param.name); });

// The refusal reaches the caller as the enabler gave it (1002: the device did not answer), so that the person
// learns its cause.
TEST_F(Connecting, AFailedThirdConnectionDeletesTheBatchInCreationOrderAndTakesOnlyThisDeviceOff) {
    addClockInput();
    // B was connected before: its link to the computer stays.
    FakeDevice& deviceB = bus0->addDevice("B", kGuidB);
    deviceB.addPlug(true, kPlugTypeAudio, "b-in").connect(&computer->addPlug(false, kPlugTypeAudio, "to-b"), true);
    computer->failingConnect = 3;
    container();
    startLogging();

    ETarnCode refusal = 0;
    try {
        connectA();
        FAIL() << "the connection went through";
    } catch (ETarnCode code) {
        refusal = code;
    }
    EXPECT_EQ(refusal, VelmorTarn::failureCode<VelmorTarn::ETarnCommsException>());

    EXPECT_EQ(entriesStartingWith(log, {"bus0-computer delete", "service disconnectAll", "property", "disconnect"}),
              (CallLog{"bus0-computer delete dst type=0 n=1 id=100", "bus0-computer delete dst type=0 n=2 id=101",
                       "bus0-computer delete dst type=0 n=3 id=102"}));
    EXPECT_EQ(entriesStartingWith(log, {"service adjustInputPhase"}), CallLog{});
    EXPECT_FALSE(linkedToComputer(*deviceA));
    EXPECT_TRUE(linkedToComputer(deviceB));
    EXPECT_NE(handOffText(), "(missing)");
}

struct PlugFaultCase {
    const char* name;
    void (*arrange)(FakeDevice& device, FakeDevice& computer);
};

class PlugFaults : public Connecting, public ::testing::WithParamInterface<PlugFaultCase> {};

TEST_P(PlugFaults, FailWithAnInvalidPlugAndTakeTheRollBackPath) {
    addClockInput();
    GetParam().arrange(*deviceA, *computer);
    container();
    startLogging();
    EXPECT_THROW(connectA(), VelmorTarn::ETarnDeviceInvalidPlug);
    // What was made for the device goes again; the rest of the network is not touched.
    EXPECT_FALSE(linkedToComputer(*deviceA));
    EXPECT_EQ(entriesStartingWith(log, {"service disconnectAll"}), CallLog{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlugFaults,
    ::testing::Values(
        PlugFaultCase{"AChannelBeyondThePlugList",
                      [](FakeDevice& device, FakeDevice&) {
                          device.halProperties["audioOutputChanMask"] = "AAAAA";
                          device.halProperties["selOutputChanMask"] = "AA--A";
                      }},
        PlugFaultCase{"ChannelMaskLongerThanThePlugs",
                      [](FakeDevice& device, FakeDevice&) {
                          device.halProperties["audioInputChanMask"] = "AAA";
                          device.halProperties["selInputChanMask"] = "--A";
                      }},
        PlugFaultCase{"NoAudioPlugsOnTheDriver",
                      [](FakeDevice&, FakeDevice& driver) { driver.typesWithoutContainer = {kPlugTypeAudio}; }},
        PlugFaultCase{"NoClockOutputOnTheDriver",
                      [](FakeDevice&, FakeDevice& driver) { driver.typesWithoutContainer = {kPlugTypeWordClock}; }}),
    [](const ::testing::TestParamInfo<PlugFaultCase>& param) { return std::string(param.param.name); });

// With a device as the clock master the computer follows it: the clock output made for the device has no
// listener and goes again.
TEST_F(Connecting, WithADeviceAsMasterTheClockOutputMadeForTheDeviceGoesAgain) {
    deviceA->addPlug(false, kPlugTypeWordClock, "clock-out");
    computer->addPlug(true, kPlugTypeWordClock, "computer-clock-in");
    deviceA->halProperties["ActualSFC"] = "44100";
    deviceA->sampleRate = 44100;
    container().setClockMaster(deviceA);
    startLogging();

    connectA();

    EXPECT_EQ(entriesStartingWith(log, {"bus0-computer add src stream=21 type=4096", "bus0-computer delete",
                                        "connect A:clock-out"}),
              (CallLog{"bus0-computer add src stream=21 type=4096 seq=0 sub=0 data=4096 rate=44100 ch=0 "
                       "ep=00000000-0000-0000-0000-000000000000 name=dummy",
                       "connect A:clock-out bus0-computer:computer-clock-in restart",
                       "bus0-computer delete src type=4096 n=1 id=105"}));
}

// 4098 answers a driver without plugs of a kind, but in a long run it is a plug's id as well.
TEST_F(Connecting, ADriverPlugWhoseIdIs4098IsJoinedLikeAnyOther) {
    addClockInput();
    container();
    computer->nextId = 4097;
    startLogging();

    connectA();

    EXPECT_NE(std::find(log.begin(), log.end(), "connect bus0-computer:out2 A:out2 noRestart"), log.end());
    EXPECT_TRUE(linkedToComputer(*deviceA));
}

TEST_F(Connecting, ASlaveWithoutAClockInputFailsWithAnInvalidPlug) {
    container();
    EXPECT_THROW(connectA(), VelmorTarn::ETarnDeviceInvalidPlug);
}

}  // namespace
}  // namespace tarn_test
