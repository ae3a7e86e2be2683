// Input-phase alignment on the simulated network: A is the word-clock master and feeds B, B feeds C. Each
// receiving device is told, per input stream, which end of the connection is the master, the master's sample
// period and transfer delay, and the sender's SYT delay.
#include <string>
#include <vector>

#include "MacErrors.h"
#include "ServiceNetworkFixture.h"
#include "TarnPlaceholderDevice.h"

using namespace fwsim;

namespace tarn_test {
namespace {

using Log = std::vector<std::string>;

constexpr UInt32 kPeriod = 512;      // A's output sample period
constexpr UInt32 kTransfer = 9000;   // A's output transfer delay
constexpr UInt32 kSytDelayB = 77;    // B's SYT delay on its first output stream

class InputPhase : public ServiceNetworkFixture {
protected:
    void SetUp() override {
        TestTransporters::script(kGuidA, [](CTestTransporter& t) {
            t.script().stream(false, 0).samplePeriod = kPeriod;
            t.script().stream(false, 0).transferDelay = kTransfer;
        });
        TestTransporters::script(kGuidB,
                                 [](CTestTransporter& t) { t.script().stream(false, 0).sytDelay = kSytDelayB; });
        start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}, TestNode{.guid = kGuidB},
                                          TestNode{.guid = kGuidC}));
        a = device(kGuidA);
        b = device(kGuidB);
        c = device(kGuidC);
        for (VelmorTarn::ITarnDevice* follower : {b, c}) {
            plug(a, kOut, kPlugTypeWordClock)->connect(plug(follower, kIn, kPlugTypeWordClock), false);
        }
        // A's first two audio outputs to B's first two inputs; B's first output to C's first input.
        plug(a, kOut, kPlugTypeAudio, 0)->connect(plug(b, kIn, kPlugTypeAudio, 0), false);
        plug(a, kOut, kPlugTypeAudio, 1)->connect(plug(b, kIn, kPlugTypeAudio, 1), false);
        plug(b, kOut, kPlugTypeAudio, 0)->connect(plug(c, kIn, kPlugTypeAudio, 0), false);
        // A MIDI connection has no phase to align.
        plug(a, kOut, kPlugTypeMIDI)->connect(plug(c, kIn, kPlugTypeMIDI), false);
        for (UInt64 guid : {kGuidA, kGuidB, kGuidC}) script(guid).clearLog();
    }

    static std::string adjusted(UInt32 stream, UInt32 clockCase, UInt32 sytDelay, UInt32 delay, UInt32 delay2) {
        return "AdjustInputPhase(" + std::to_string(stream) + "," + std::to_string(clockCase) + "," +
               std::to_string(kPeriod) + "," + std::to_string(sytDelay) + "," + std::to_string(delay) + "," +
               std::to_string(delay2) + ")";
    }

    VelmorTarn::ITarnDevice* a = nullptr;
    VelmorTarn::ITarnDevice* b = nullptr;
    VelmorTarn::ITarnDevice* c = nullptr;
};

TEST_F(InputPhase, EveryAudioInputIsAlignedToTheClockMaster) {
    ASSERT_EQ(busManager().getClockMaster(), a);

    EXPECT_EQ(service().adjustInputPhase(), 0);

    // A's inputs and the computer's receive nothing; the master's timing is read from its clock stream.
    EXPECT_EQ(script(kGuidA).log({"AdjustInputPhase", "GetSYTDelay"}), Log{});
    EXPECT_EQ(script(kGuidA).log({"GetOutputSamplePeriod", "GetOutputTransferDelay"}),
              (Log{"GetOutputSamplePeriod(0)", "GetOutputTransferDelay(0)"}));
    // The master is the sender: its own SYT delay is the reference and no transfer delay applies.
    EXPECT_EQ(script(kGuidB).log({"AdjustInputPhase"}), (Log{adjusted(0, 1, 0, 0, 0), adjusted(0, 1, 0, 0, 0)}));
    // Neither end is the master: B's SYT delay is read once for its output, both transfer delays apply.
    EXPECT_EQ(script(kGuidB).log({"GetSYTDelay"}), Log{"GetSYTDelay(0)"});
    EXPECT_EQ(script(kGuidC).log({"AdjustInputPhase"}), Log{adjusted(0, 3, kSytDelayB, kTransfer, kTransfer)});
}

TEST_F(InputPhase, AFailingDeviceIsReportedAndTheOthersAreStillAligned) {
    script(kGuidB).fail("AdjustInputPhase", kIOReturnTimeout, 1);

    EXPECT_EQ(service().adjustInputPhase(), static_cast<OSStatus>(kIOReturnTimeout));

    EXPECT_EQ(script(kGuidB).log({"AdjustInputPhase"}).size(), 2u);
    EXPECT_EQ(script(kGuidC).log({"AdjustInputPhase"}), Log{adjusted(0, 3, kSytDelayB, kTransfer, kTransfer)});
}

TEST_F(InputPhase, AnUnreadableSytDelayLeavesThatConnectionAsItIs) {
    script(kGuidB).fail("GetSYTDelay", kIOReturnTimeout, 1);

    EXPECT_EQ(service().adjustInputPhase(), static_cast<OSStatus>(kIOReturnTimeout));

    EXPECT_EQ(script(kGuidC).log({"AdjustInputPhase"}), Log{});
    EXPECT_EQ(script(kGuidB).log({"AdjustInputPhase"}).size(), 2u);
}

// The whole bus is aligned as the walk over every ordered pair of devices would align it, step by step: the
// same delays read and the same inputs adjusted with the same values in the same order on every device, and
// the same first failure.
TEST_F(InputPhase, TheBusIsAlignedAsTheWalkOverEveryOrderedPairAlignsIt) {
    // Connections against the list order, a second stream, one output feeding two devices and one feeding two
    // inputs of one device.
    plug(c, kOut, kPlugTypeAudio, 0)->connect(plug(a, kIn, kPlugTypeAudio, 2), false);
    plug(c, kOut, kPlugTypeAudio, 0)->connect(plug(a, kIn, kPlugTypeAudio, 4), false);
    plug(c, kOut, kPlugTypeAudio, 8)->connect(plug(b, kIn, kPlugTypeAudio, 2), false);
    plug(b, kOut, kPlugTypeAudio, 1)->connect(plug(a, kIn, kPlugTypeAudio, 3), false);
    plug(a, kOut, kPlugTypeAudio, 1)->connect(plug(c, kIn, kPlugTypeAudio, 1), false);
    const auto calls = [&] {
        std::vector<Log> logs;
        for (UInt64 guid : {kGuidA, kGuidB, kGuidC}) {
            logs.push_back(script(guid).log({"GetSYTDelay", "AdjustInputPhase"}));
            script(guid).clearLog();
        }
        return logs;
    };
    const auto walkEveryPair = [&] {
        std::vector<VelmorTarn::ITarnDevice*> devices;
        busManager().getDeviceList(devices, false);
        VelmorTarn::ITarnDevice* computer = busManager().getConnectionManagerDevice();
        OSStatus result = noErr;
        const auto step = [&](VelmorTarn::ITarnDevice* source, VelmorTarn::ITarnDevice* destination) {
            const OSStatus status = serviceObject().adjustInputPhase(a, kPeriod, kTransfer, source, destination);
            if (result == noErr) result = status;
        };
        for (std::size_t i = 0; i < devices.size(); ++i) {
            for (std::size_t j = i + 1; j < devices.size(); ++j) {
                if (devices[j] != computer) step(devices[i], devices[j]);
                if (devices[i] != computer) step(devices[j], devices[i]);
            }
        }
        return result;
    };
    struct Failure {
        UInt64 guid;
        const char* operation;
    };
    for (const Failure& failure : {Failure{0, ""}, Failure{kGuidA, "AdjustInputPhase"},
                                   Failure{kGuidC, "GetSYTDelay"}, Failure{kGuidB, "AdjustInputPhase"}}) {
        const auto inject = [&] {
            if (failure.guid != 0) script(failure.guid).fail(failure.operation, kIOReturnTimeout, 1);
        };
        calls();
        inject();
        const OSStatus status = service().adjustInputPhase();
        const std::vector<Log> aligned = calls();
        inject();
        EXPECT_EQ(status, walkEveryPair()) << failure.operation;
        EXPECT_EQ(aligned, calls()) << failure.operation;
    }
}

TEST_F(InputPhase, AnUnreadableSytDelayLeavesOnlyTheInputItWasReadForAsItIs) {
    // B's first output also feeds C's third input; the delay is read once for both.
    plug(b, kOut, kPlugTypeAudio, 0)->connect(plug(c, kIn, kPlugTypeAudio, 2), false);
    script(kGuidC).clearLog();
    script(kGuidB).fail("GetSYTDelay", kIOReturnTimeout, 1);

    EXPECT_EQ(service().adjustInputPhase(), static_cast<OSStatus>(kIOReturnTimeout));

    EXPECT_EQ(script(kGuidB).log({"GetSYTDelay"}), Log{"GetSYTDelay(0)"});
    EXPECT_EQ(script(kGuidC).log({"AdjustInputPhase"}), Log{adjusted(0, 3, 0, kTransfer, kTransfer)});
}

TEST_F(InputPhase, WithoutAClockMasterThereIsNothingToAlignTo) {
    plug(a, kOut, kPlugTypeWordClock)->disconnect(plug(b, kIn, kPlugTypeWordClock), false);
    plug(a, kOut, kPlugTypeWordClock)->disconnect(plug(c, kIn, kPlugTypeWordClock), false);

    EXPECT_EQ(failureOf([&] { service().adjustInputPhase(); }), kIOReturnNoSpace);
    EXPECT_EQ(script(kGuidC).log({"AdjustInputPhase"}), Log{});
}

TEST_F(InputPhase, ADeviceWithoutATransporterCannotBeAligned) {
    TarnPlaceholderDevice placeholder;
    EXPECT_EQ(serviceObject().adjustInputPhase(a, kPeriod, kTransfer, &placeholder, b),
              static_cast<OSStatus>(kIOReturnInternalError));
    EXPECT_EQ(serviceObject().adjustInputPhase(a, kPeriod, kTransfer, a, &placeholder),
              static_cast<OSStatus>(kIOReturnInternalError));
    EXPECT_EQ(script(kGuidB).log({"AdjustInputPhase"}), Log{});
}

}  // namespace
}  // namespace tarn_test
