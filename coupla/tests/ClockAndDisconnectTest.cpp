// The word clock's link and the roles the devices must take, and taking connections down, over the recording
// fakes.
#include "ContainerFixture.h"
#include "ETarnException.h"
#include "ErrorTexts.h"

namespace tarn_test {
namespace {

using VelmorTarn::kPlugTypeAudio;
using VelmorTarn::kPlugTypeWordClock;

// Gives device A and the computer a word clock input and output each, so a test can make either
// one the master. Device A starts as no master and reports the rate it runs at, so a link succeeds
// unless a test changes one of these values.
class Clock : public ContainerFixture {
protected:
    Clock() {
        deviceA->addPlug(false, kPlugTypeWordClock, "clock-out");
        deviceA->addPlug(true, kPlugTypeWordClock, "clock-in");
        computer->addPlug(false, kPlugTypeWordClock, "computer-clock-out");
        computer->addPlug(true, kPlugTypeWordClock, "computer-clock-in");
        // sampleRate is the rate the device runs at and ActualSFC the one it reports. A master is
        // accepted only when they agree, so tests provoke a refusal by setting ActualSFC to 44100
        // and leaving sampleRate at 48000.
        deviceA->sampleRate = 48000;
        deviceA->halProperties = {{"IsWordClockMaster", "Off"}, {"ActualSFC", "48000"}};
        // Called before startLogging(), so that nothing this first call records gets into the
        // entries the tests compare.
        container();
        startLogging();
    }
};

// The first argument of connectClockPlugs() is the master, the second the slave. The link is made
// before the slave is told Off. The computer's own role is among the filters only so that a write
// to it would show up as an extra entry.
TEST_F(Clock, TheComputerAsMasterFeedsTheDeviceAndWritesNothingOfItsOwn) {
    container().connectClockPlugs(computer, deviceA);
    EXPECT_EQ(entriesStartingWith(log, {"connect", "bus0-computer WordClockMaster", "A WordClockMaster"}),
              (CallLog{"connect bus0-computer:computer-clock-out A:clock-in restart", "A WordClockMaster=Off"}));
}

TEST_F(Clock, ADeviceAsMasterFeedsTheComputerAndIsSwitchedOn) {
    container().connectClockPlugs(deviceA, computer);
    EXPECT_EQ(entriesStartingWith(log, {"connect", "bus0-computer WordClockMaster", "A WordClockMaster"}),
              (CallLog{"connect A:clock-out bus0-computer:computer-clock-in restart", "A WordClockMaster=On"}));
}

TEST_F(Clock, ASlaveStillClaimingTheClockFailsNamingIt) {
    // This is the role the device reports, kept apart from the WordClockMaster property that the
    // container writes. The device is told Off but goes on reporting On, and that contradiction is
    // what the container must notice.
    deviceA->halProperties["IsWordClockMaster"] = "On";
    try {
        container().connectClockPlugs(computer, deviceA);
        FAIL() << "no failure";
    } catch (const VelmorTarn::ETarnRestoreDeviceClockStateWrong& e) {
        EXPECT_EQ(e.getDevice(), deviceA);
    }
}

// The rates are compared for the master: the same device with the same wrong rate fails here
// because it is the first argument. The exception carries the device, so a caller can name it.
TEST_F(Clock, AMasterAtAnotherRateFailsNamingItAfterTracingBothRates) {
    deviceA->halProperties["ActualSFC"] = "44100";
    ::testing::internal::CaptureStdout();
    try {
        container().connectClockPlugs(deviceA, computer);
        ADD_FAILURE() << "no failure";
    } catch (const VelmorTarn::ETarnDeviceSampleRateMismatch& e) {
        EXPECT_EQ(e.getDevice(), deviceA);
    }
    const std::string trace = ::testing::internal::GetCapturedStdout();
    // The first number is the device's sampleRate, the second the ActualSFC it reports, so the
    // trace shows both sides of the mismatch.
    EXPECT_NE(trace.find("TarnFs = 48000 MotherFs = 44100"), std::string::npos) << trace;
}

TEST_F(Clock, AMasterThatCannotBeSwitchedOnIsOnlyTraced) {
    // Makes the write of the role fail, not the reading of IsWordClockMaster. For a master the
    // failed write is tolerated and the link is still made; for a slave the same failure is
    // thrown, as ASlaveThatCannotBeSwitchedOffFailsWithTheCode checks.
    deviceA->failingHALProperty = "WordClockMaster";
    EXPECT_NO_THROW(container().connectClockPlugs(deviceA, computer));
    EXPECT_EQ(entriesStartingWith(log, {"connect"}),
              CallLog{"connect A:clock-out bus0-computer:computer-clock-in restart"});
}

// A link refused takes itself down again and gives the master back the role it reported: one that said it was no
// master is switched off again, one that said it was keeps its role.
TEST_F(Clock, ARefusedLinkLeavesNoLinkAndGivesTheMasterItsRoleBack) {
    for (const std::string before : {"Off", "On"}) {
        deviceA->halProperties["IsWordClockMaster"] = before;
        deviceA->halProperties["ActualSFC"] = "44100";
        // Starts the log afresh in each pass, otherwise the entries of the "Off" pass would be
        // compared again in the "On" pass.
        startLogging();
        EXPECT_THROW(container().connectClockPlugs(deviceA, computer), VelmorTarn::ETarnDeviceSampleRateMismatch);
        // The order matters: the link and the On come first, the rate is found wrong after them,
        // then the link goes and the role is put back last. For "On" the final entry is cut off,
        // which leaves three of the four, since that device was a master before.
        const CallLog switchedBack = {"connect A:clock-out bus0-computer:computer-clock-in restart",
                                      "A WordClockMaster=On",
                                      "disconnect A:clock-out bus0-computer:computer-clock-in",
                                      "A WordClockMaster=Off"};
        EXPECT_EQ(entriesStartingWith(log, {"connect", "disconnect", "A WordClockMaster"}),
                  before == "Off" ? switchedBack : CallLog(switchedBack.begin(), switchedBack.end() - 1))
            << before;
    }
}

TEST_F(Clock, ASlaveThatCannotBeSwitchedOffFailsWithTheCode) {
    // A slave that may still act as master would leave two clocks on one link, so here the failed
    // write reaches the caller as an ETarnCode.
    deviceA->failingHALProperty = "WordClockMaster";
    EXPECT_THROW(container().connectClockPlugs(computer, deviceA), ETarnCode);
}

TEST_F(Clock, WithoutAClockPlugThereIsNoLinkToMakeOrTakeDown) {
    // Removes the device's input and output alike, so the link fails whichever side it is on.
    // Making a link throws, while taking one down is a harmless no-op. The empty log proves that
    // no role is written before the missing plug is noticed.
    deviceA->plugs.clear();
    EXPECT_THROW(container().connectClockPlugs(computer, deviceA), VelmorTarn::ETarnDeviceInvalidPlug);
    EXPECT_THROW(container().connectClockPlugs(deviceA, computer), VelmorTarn::ETarnDeviceInvalidPlug);
    EXPECT_NO_THROW(container().disconnectClockPlugs(computer, deviceA));
    EXPECT_EQ(entriesStartingWith(log, {"connect", "disconnect", "A WordClockMaster"}), CallLog{});
}

TEST_F(Clock, DisconnectingTheClockTakesDownTheLinkItMade) {
    container().connectClockPlugs(computer, deviceA);
    // Leaves the making of the link out of the log, so that the one entry expected comes from
    // disconnectClockPlugs() alone.
    startLogging();
    container().disconnectClockPlugs(computer, deviceA);
    EXPECT_EQ(entriesStartingWith(log, {"disconnect"}),
              CallLog{"disconnect bus0-computer:computer-clock-out A:clock-in"});
}

TEST_F(Clock, WithoutANameFromTheBusTheLastMasterSetHolds) {
    // Before any master is set the computer is the answer. Setting device A changes the answer and
    // also writes its role, and the single entry shows that the role is written once, not again on
    // each query.
    EXPECT_EQ(container().getClockMaster(), computer);
    container().setClockMaster(deviceA);
    EXPECT_EQ(container().getClockMaster(), deviceA);
    EXPECT_EQ(entriesStartingWith(log, {"A WordClockMaster"}), CallLog{"A WordClockMaster=On"});
}

class Disconnecting : public ContainerFixture {
protected:
    // Draws three audio links: A to the computer, A to B, and the computer to A. One output of A
    // thus feeds two peers, which lets a test tell taking down one link from taking down all of
    // them.
    Disconnecting() {
        deviceB = &bus0->addDevice("B", kGuidB);
        FakePlug& aOut = deviceA->addPlug(false, kPlugTypeAudio, "a-out");
        FakePlug& aIn = deviceA->addPlug(true, kPlugTypeAudio, "a-in");
        FakePlug& bIn = deviceB->addPlug(true, kPlugTypeAudio, "b-in");
        FakePlug& cIn = computer->addPlug(true, kPlugTypeAudio, "c-in");
        FakePlug& cOut = computer->addPlug(false, kPlugTypeAudio, "c-out");
        container();
        aOut.connect(&cIn, true);
        aOut.connect(&bIn, true);
        cOut.connect(&aIn, true);
        startLogging();
    }
    // Lists each link as the device's own plug followed by its peer, whatever the direction of the
    // audio. The link from A to B reads "A:a-out B:b-in" from A, and would read "B:b-in A:a-out"
    // from B.
    CallLog links(FakeDevice& device) {
        CallLog found;
        for (const auto& plug : device.plugs)
            for (VelmorTarn::ITarnPlug* peer : plug->connections)
                found.push_back(plug->label() + " " + static_cast<FakePlug*>(peer)->label());
        return found;
    }
    FakeDevice* deviceB = nullptr;
};

TEST_F(Disconnecting, FromTheComputerOnlyLeavesTheOtherDevicesLink) {
    container().disconnectFromStreamingDriver(deviceA, computer);
    EXPECT_EQ(links(*deviceA), CallLog{"A:a-out B:b-in"});
    // Both ends stop their streams before the links change, but only the computer starts again.
    // The filter "A st" would also catch a start of A, so its absence is part of the check.
    EXPECT_EQ(entriesStartingWith(log, {"bus0-computer st", "A st"}),
              (CallLog{"bus0-computer stop(out)", "bus0-computer stop(in)", "A stop(out)", "A stop(in)",
                       "bus0-computer start(out)", "bus0-computer start(in)"}));
    // Taking down only the links with the computer touches neither the preset nor the hand-off
    // file; disconnectFromAll() in the next test does both.
    EXPECT_EQ(entriesStartingWith(log, {"property"}), CallLog{});
    EXPECT_EQ(handOffText(), "(missing)");
}

TEST_F(Disconnecting, FromAllLeavesNothingWithdrawsThePresetAndWritesTheHandOffFile) {
    container().disconnectFromAll(deviceA, computer);
    EXPECT_EQ(links(*deviceA), CallLog{});
    EXPECT_EQ(links(*deviceB), CallLog{});
    // The channel controls are released even though no preset was loaded in this test, so the
    // write does not depend on isPresetLoaded().
    EXPECT_EQ(entriesStartingWith(log, {"property"}), CallLog{"property DisableChanSelectionControls=0"});
    EXPECT_EQ(handOffText(), "");
}

TEST_F(Disconnecting, AllWhileTheServiceFailsStillWithdrawsThePresetAndWritesTheHandOffFile) {
    // The service's failure is traced with its code and not thrown. The steps after it must still
    // run, or the channel controls would stay locked and the hand-off file would go stale.
    service.disconnectAllFailure = 1002;
    service.configuration = "<live/>";
    ::testing::internal::CaptureStdout();
    container().disconnectAll();
    const std::string trace = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(trace.find("CTarnBusContainer::disconnectAll() : problem encountered trying to disconnect all "
                         "devices. OSStatus = 1002\n"),
              std::string::npos)
        << trace;
    EXPECT_EQ(entriesStartingWith(log, {"property"}), CallLog{"property DisableChanSelectionControls=0"});
    EXPECT_EQ(handOffText(), "<live/>");
}

TEST_F(Disconnecting, AllWithAPresetLoadedFirstRestoresEveryDevicesSelectedChannels) {
    // Puts a preset on the bus without loading a file: setMetadata() reads the document filed
    // under the application's ID, and from then on isPresetLoaded() is true.
    bus0->metadata.add("<Preset><Multidevice>1</Multidevice><PresetName>Duo</PresetName></Preset>",
                       CTarnBusContainer::c_applicationID);
    container().setMetadata();
    ASSERT_TRUE(container().isPresetLoaded());
    startLogging();

    container().disconnectAll();

    // The channels are restored after the service has disconnected everything and before the
    // controls are released. The computer is among the filters to show that it is not restored.
    EXPECT_EQ(entriesStartingWith(log, {"service disconnectAll", "A restore", "B restore", "bus0-computer restore",
                                        "property"}),
              (CallLog{"service disconnectAll", "A restoreInitialSelChannels", "B restoreInitialSelChannels",
                       "property DisableChanSelectionControls=0"}));
    // The document stays on the bus and is rewritten, not removed: Multidevice goes from 1 to 0
    // and the name is dropped.
    EXPECT_EQ(bus0->metadata.items.front()->text,
              "<Preset><Multidevice>0</Multidevice><PresetName></PresetName></Preset>");
}

TEST_F(Disconnecting, AllWithoutAPresetRestoresNothing) {
    container().disconnectAll();
    EXPECT_EQ(entriesStartingWith(log, {"A restore", "B restore"}), CallLog{});
}

// A device that clocked the computer and two devices that followed it, each also sending the computer audio: when
// it is disconnected, its followers are given a clock again, as a join gives one.
struct FollowersCase {
    const char* name;
    bool deviceClocks;          // a device is the master (the Preferences' "External"), else the computer
    std::vector<bool> refuses;  // whether B and C report another rate than they run at, and so cannot be masters
    CallLog links;              // the clock links made after A went
    // An entry reads as the device left without a clock, then the device named by its failure:
    // "bus0-computer: B" means the computer has no clock because B was refused as master.
    CallLog lost;               // the devices left without a clock, with the device its failure names
    bool cabled = false;        // B and C follow a clock of their own, not A's: A clocked the computer alone
};

class ClockFollowers : public ContainerFixture, public testing::WithParamInterface<FollowersCase> {
protected:
    ClockFollowers() {
        deviceB = &bus0->addDevice("B", kGuidB);
        deviceC = &bus0->addDevice("C", 0xC);
        FakePlug& computerClockIn = computer->addPlug(true, kPlugTypeWordClock, "clock-in");
        computer->addPlug(false, kPlugTypeWordClock, "clock-out");
        FakePlug& audioIn = computer->addPlug(true, kPlugTypeAudio, "audio-in");
        for (FakeDevice* device : {deviceA, deviceB, deviceC}) {
            // The order of these plugs is relied on below: plugs.front() is the clock output and
            // plugs[1] the clock input.
            device->addPlug(false, kPlugTypeWordClock, "clock-out");
            device->addPlug(true, kPlugTypeWordClock, "clock-in");
            device->addPlug(false, kPlugTypeAudio, "audio-out").connect(&audioIn, true);
            device->sampleRate = 48000;
            device->halProperties = {{"IsWordClockMaster", "Off"}, {"ActualSFC", "48000"}};
        }
        container();
        if (GetParam().deviceClocks) container().setClockMaster(deviceA);
        FakePlug& aClockOut = *deviceA->plugs.front();
        if (GetParam().deviceClocks) aClockOut.connect(&computerClockIn, true);
        // B and C follow A here even when the computer is the container's clock master, so in that
        // case too they lose their clock when A goes.
        if (!GetParam().cabled) {
            for (FakeDevice* device : {deviceB, deviceC}) aClockOut.connect(device->plugs[1].get(), true);
        }
        for (std::size_t i = 0; i < GetParam().refuses.size(); ++i) {
            // Index 0 stands for B and 1 for C. A reported rate of 44100 against the 48000 they
            // run at makes the container refuse them as master, though they can still follow
            // another clock.
            if (GetParam().refuses[i]) (i == 0 ? deviceB : deviceC)->halProperties["ActualSFC"] = "44100";
        }
        startLogging();
    }
    FakeDevice* deviceB = nullptr;
    FakeDevice* deviceC = nullptr;
};

TEST_P(ClockFollowers, AreGivenAClockAgainWhenTheDeviceTheyFollowedGoes) {
    const std::vector<CTarnBusContainer::ClockLoss> losses = container().disconnectFromAll(deviceA, computer);

    CallLog links;
    // Links are read from the receiving side, so the one connection of a clock input is its
    // source. The walk order B, C, computer fixes the order in which the cases must list their
    // links.
    for (FakeDevice* device : {deviceB, deviceC, computer}) {
        for (const auto& plug : device->plugs) {
            if (plug->dst && plug->type == kPlugTypeWordClock && !plug->connections.empty())
                links.push_back(static_cast<FakePlug*>(plug->connections.front())->label() + " " + plug->label());
        }
    }
    EXPECT_EQ(links, GetParam().links);
    CallLog lost;
    for (const CTarnBusContainer::ClockLoss& loss : losses) {
        try {
            // The cause is kept as an exception pointer and has to be rethrown to be examined. A
            // cause of another type is not caught here and fails the test.
            std::rethrow_exception(loss.cause);
        } catch (const VelmorTarn::ETarnDeviceSampleRateMismatch& e) {
            lost.push_back(static_cast<FakeDevice*>(loss.device)->name + ": " +
                           static_cast<FakeDevice*>(e.getDevice())->name);
        }
    }
    EXPECT_EQ(lost, GetParam().lost);
}

// With {true, false} B reports 44100 and is refused, so C is tried next and clocks both the
// computer and B. With {true, true} nobody is left: the computer is named with the first cause, B,
// and then B and C each with their own. If they are cabled, only the computer needs a clock, so
// only it is linked or named. Under the computer's clock the refusals do not matter, because B and
// C are only slaves.
const FollowersCase kFollowersCases[] = {
    {"UnderADevicesClockTheNextClocksTheComputerAndTheOthersFollowIt", true, {false, false},
     {"B:clock-out C:clock-in", "B:clock-out bus0-computer:clock-in"}, {}},
    {"OneThatCannotBeMasterFollowsTheNextThatCan", true, {true, false},
     {"C:clock-out B:clock-in", "C:clock-out bus0-computer:clock-in"}, {}},
    {"OneThatCannotBeMasterStillFollowsTheFirstThatCan", true, {false, true},
     {"B:clock-out C:clock-in", "B:clock-out bus0-computer:clock-in"}, {}},
    {"WhenNoneCanBeMasterEachIsNamedWithItsCause", true, {true, true}, {},
     {"bus0-computer: B", "B: B", "C: C"}},
    {"UnderTheComputersClockTheyFollowTheComputer", false, {true, true},
     {"bus0-computer:clock-out B:clock-in", "bus0-computer:clock-out C:clock-in"}, {}},
    {"AComputerThatFollowedItAloneFollowsTheFirstOnItsOwnClock", true, {false, false},
     {"B:clock-out bus0-computer:clock-in"}, {}, true},
    {"OrTheNextThatCanClockIt", true, {true, false}, {"C:clock-out bus0-computer:clock-in"}, {}, true},
    {"WhenNoneCanTheComputerAloneIsNamedWithTheFirstCause", true, {true, true}, {}, {"bus0-computer: B"}, true},
};

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ClockFollowers, testing::ValuesIn(kFollowersCases),
                         [](const testing::TestParamInfo<FollowersCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tarn_test
