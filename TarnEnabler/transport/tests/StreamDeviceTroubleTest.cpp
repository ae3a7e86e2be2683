// What the enabler tells a program of a 1015 the computer's transporter raised (NetworkTrouble.h): that another
// program holds the network only where the stream device would not open because another client has it open, and
// otherwise what of the device failed, with the status it answered. A table over the stream device's calls, each
// failing once where the transporter meets it: as it opens the device, and as it makes the computer's first output
// and input streams. Exclusive access answered by a call other than the open is no other program's doing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CPCTransporter.h"
#include "ComputerOnSimulator.h"
#include "FailureOf.h"
#include "MacErrors.h"
#include "NetworkTrouble.h"
#include "fwsim/kernel/StreamDeviceRecords.h"
#include "fwsim/testing/SimNetwork.h"

namespace {

namespace sd = fwsim::streamdevice;
using tarn_test::failureOf;
using VelmorTarn::NetworkTroubleKind;

constexpr UInt32 kNone = 0xFFFFFFFF;
constexpr UInt32 kAudio = 0x40;
constexpr UInt32 kMIDI = 0x80;

// What the transporter is doing as the call fails: opening the device, or making a stream of the computer's.
enum class Step { Open, OutputAudio, OutputMIDI, InputAudio };

// The computer's transporter on the network, taking the steps.
class Computer {
public:
    // What the step raised, or 0.
    ETarnCode take(Step step) {
        switch (step) {
            case Step::Open:
                return failureOf([&] { m_transporter = std::make_unique<CPCTransporter>(&m_computer.bus(), 0); });
            case Step::OutputAudio:
                return failureOf([&] { make(false, kAudio, kNone); });
            case Step::OutputMIDI:
                return failureOf([&] { make(false, kMIDI, kNone); });
            case Step::InputAudio:
                return failureOf([&] { make(true, kAudio, 9); });
        }
        return 0;
    }

private:
    // A stream of the computer's, as its device's plug makes one.
    void make(bool input, UInt32 dataType, UInt32 channel) {
        UInt32 sequence = kNone;
        UInt32 settledChannel = kNone;
        UInt32 subSequence = kNone;
        m_transporter->CreateNewStream(input, 0, dataType, input ? 0 : kNone, input ? 0 : kNone, input ? 0 : kNone,
                                       48000, channel, &sequence, &settledChannel, &subSequence, "{made}", "made");
    }

    StagedSystemRoot m_root;
    ComputerOnSimulator m_computer;
    std::unique_ptr<CPCTransporter> m_transporter;
};

std::string failed(const std::string& call, const char* status) {
    return "The computer's stream device could not be used: " + call + " answered " + status + ".";
}

TEST(StreamDeviceTrouble, AnotherProgramHoldsTheNetworkOnlyWhereTheDeviceWouldNotOpenForAnotherClientsHavingIt) {
    const struct {
        UInt32 selector;
        IOReturn status;
        Step step;
        NetworkTroubleKind kind;
        std::string detail;
    } kCases[] = {
        {sd::kOpen, kIOReturnExclusiveAccess, Step::Open, NetworkTroubleKind::HeldElsewhere, ""},
        {sd::kOpen, kIOReturnNotReady, Step::Open, NetworkTroubleKind::StreamDeviceFailed,
         failed("open", "0xE00002D8")},
        {sd::kGetMacGuid, kIOReturnError, Step::Open, NetworkTroubleKind::StreamDeviceFailed,
         failed("getMacGuid", "0xE00002BC")},
        {sd::kCreateIsochStream, kIOReturnNoMemory, Step::OutputAudio, NetworkTroubleKind::StreamDeviceFailed,
         failed("createIsochStream", "0xE00002BD")},
        {sd::kSetIsochStreamSampleRate, kIOReturnNoResources, Step::OutputAudio,
         NetworkTroubleKind::StreamDeviceFailed, failed("setIsochStreamSampleRate", "0xE00002BE")},
        {sd::kSetIsochStreamOutputSpeed, kIOReturnBusy, Step::OutputAudio, NetworkTroubleKind::StreamDeviceFailed,
         failed("setIsochStreamOutputSpeed", "0xE00002D5")},
        {sd::kCreateAudioDevice, kIOReturnNoMemory, Step::OutputAudio, NetworkTroubleKind::StreamDeviceFailed,
         failed("createAudioDevice", "0xE00002BD")},
        {sd::kCreateAudioStream, kIOReturnError, Step::OutputAudio, NetworkTroubleKind::StreamDeviceFailed,
         failed("createAudioStream", "0xE00002BC")},
        {sd::kGetIsochStreamInfo, kIOReturnNotReady, Step::OutputAudio, NetworkTroubleKind::StreamDeviceFailed,
         failed("getIsochStreamInfo", "0xE00002D8")},
        {sd::kSetIsochStreamInfo, kIOReturnNoResources, Step::OutputAudio, NetworkTroubleKind::StreamDeviceFailed,
         failed("setIsochStreamInfo", "0xE00002BE")},
        {sd::kCreateMIDIDevice, kIOReturnNoMemory, Step::OutputMIDI, NetworkTroubleKind::StreamDeviceFailed,
         failed("createMIDIDevice", "0xE00002BD")},
        {sd::kCreateMIDIPlug, kIOReturnError, Step::OutputMIDI, NetworkTroubleKind::StreamDeviceFailed,
         failed("createMIDIPlug", "0xE00002BC")},
        {sd::kCreateIsochStream, kIOReturnExclusiveAccess, Step::InputAudio, NetworkTroubleKind::StreamDeviceFailed,
         failed("createIsochStream", "0xE00002C5")},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.detail.empty() ? std::string("the open refused for another client") : c.detail);
        fwsim::SimNetwork net = fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{});
        Computer computer;
        if (c.step != Step::Open) {
            ASSERT_EQ(computer.take(Step::Open), 0);
        }

        net.streamDevice().failSelector(c.selector, c.status);
        ASSERT_EQ(computer.take(c.step), 1015);
        const VelmorTarn::NetworkTrouble trouble = VelmorTarn::networkTrouble(1015);
        EXPECT_EQ(trouble.kind, c.kind);
        EXPECT_EQ(trouble.detail, c.detail);
    }
}

// The stream device refusing a second client of its own accord, as it does while another program's bus manager has
// it open: the same cause as the refusal told by the table, and the first client keeps the device.
TEST(StreamDeviceTrouble, ASecondClientOfTheDeviceIsAnotherProgramHoldingTheNetwork) {
    fwsim::SimNetwork net = fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{});
    StagedSystemRoot root;
    ComputerOnSimulator computer;
    CPCTransporter first(&computer.bus(), 0);
    ASSERT_EQ(failureOf([&] { CPCTransporter second(&computer.bus(), 0); }), 1015);
    EXPECT_EQ(VelmorTarn::networkTrouble(1015).kind, NetworkTroubleKind::HeldElsewhere);
    EXPECT_TRUE(net.streamDevice().isOpen());
}

}  // namespace
