// A configuration that passes every check can still fail while it is applied: a device refuses a connection,
// no channel is free, the kernel refuses a stream, a device does not take its clock state. The network then
// ends disconnected, as after any refused apply, and what the restore made or changed on the way is given back:
// the rates of the devices and of the bus, the computer's plugs and the kernel's streams. A hand patch
// afterwards succeeds. The service names the device to blame where the failure has one: the device whose clock
// state or rate is wrong, the computer when the bus has no room for its streams.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "ServiceNetworkFixture.h"
#include "fwsim/bus/FwAddress.h"
#include "fwsim/kernel/StreamDeviceRecords.h"

using namespace fwsim;

namespace tarn_test {
namespace {

namespace sd = fwsim::streamdevice;

// The studio runs at 48000 Hz; the configuration applied was saved at 96000 Hz.
constexpr UInt32 kLiveRate = 48000;
constexpr UInt32 kSavedRate = 96000;

// A stream number the computer chooses itself, and the channel its spare MIDI input listens on.
constexpr UInt32 kNoStream = 0xFFFFFFFF;
constexpr UInt32 kSpareChannel = 40;

// IEEE 1394: 64 isochronous channels; in the resource registers channel n is bit 31 - n % 32 of
// CHANNELS_AVAILABLE_HI (n < 32) or of CHANNELS_AVAILABLE_LO, 1 = free.
constexpr UInt32 kChannelCount = 64;

// What a failed restore must leave as it found it.
struct Leftovers {
    UInt32 busRate = 0;
    UInt32 rateA = 0;
    UInt32 rateB = 0;
    // The computer's plugs as "in 0 #12" (direction, type, id).
    std::vector<std::string> computerPlugs;
    // The kernel's objects by handle; handles are never reused, so equal lists mean nothing made or removed.
    std::vector<UInt32> isochStreams, audioStreams, midiPlugs, audioDevices, midiDevices;
    // The rate of each isochronous stream, in handle order.
    std::vector<UInt32> streamRates;
    UInt32 channelsHi = 0;
    UInt32 channelsLo = 0;
    UInt32 bandwidth = 0;
    bool operator==(const Leftovers&) const = default;
};

template <class Map>
std::vector<UInt32> handles(const Map& table) {
    std::vector<UInt32> found;
    for (const auto& entry : table) found.push_back(entry.first);
    return found;
}

void printList(std::ostream& out, const char* name, const std::vector<UInt32>& list) {
    out << ' ' << name << " [";
    for (UInt32 value : list) out << ' ' << value;
    out << " ]";
}

void PrintTo(const Leftovers& state, std::ostream* out) {
    *out << "rates bus " << state.busRate << " A " << state.rateA << " B " << state.rateB << "; computer plugs [";
    for (const std::string& plugText : state.computerPlugs) *out << ' ' << plugText;
    *out << " ];";
    printList(*out, "isoch", state.isochStreams);
    printList(*out, "audio", state.audioStreams);
    printList(*out, "midi", state.midiPlugs);
    printList(*out, "audio devices", state.audioDevices);
    printList(*out, "midi devices", state.midiDevices);
    printList(*out, "stream rates", state.streamRates);
    *out << "; channels " << std::hex << state.channelsHi << ' ' << state.channelsLo << std::dec << " bandwidth "
         << state.bandwidth;
}

// How the apply is made to fail.
enum class Fault {
    NoChannelForA,                 // A cannot send: its rate is set by then, nothing is connected
    BRefusesItsFirstInput,         // from A, before the computer's plugs are made
    BRefusesTheComputersOutput,    // the computer's new output to B stays unconnected
    NoChannelForTheComputer,       // the computer's input from A is made; its output to B has no channel
    KernelRefusesTheFirstStream,   // the computer's input from A cannot be made
    KernelRefusesTheInputsLayout,  // the computer's input from A is made, then refused when connected
    TheComputerCannotStart,        // every connection made
    NoBandwidthForTheComputer,     // every connection made; the computer's output stream finds no room
    BStaysClockMaster,             // every connection made; the clock check fails
    AClocksAtAnotherRate,          // every connection made; the rate check fails
};

// The device the service names for the failure (getOffendingDevice).
enum class Blamed { Nobody, A, B, TheComputer };

struct FailedRestoreCase {
    const char* name;
    Fault fault;
    ETarnCode code;
    Blamed blamed;
};

void PrintTo(const FailedRestoreCase& tested, std::ostream* out) { *out << tested.name; }

class FailedRestore : public ServiceNetworkFixture, public testing::WithParamInterface<FailedRestoreCase> {
protected:
    void SetUp() override { start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}, TestNode{.guid = kGuidB})); }

    // The studio patched at the saved rate, written as text, then taken apart and set to the live rate. The
    // computer keeps a MIDI input that no connection uses and the configuration does not name: the restore sets
    // the file's rate on it (the computer's first MIDI input) and must neither remove it nor leave it at that
    // rate.
    std::string savedStudio() {
        busManager().setSampleRate(kSavedRate);
        connectStudio();
        const std::string text = configuration();
        service().disconnectAll();
        busManager().setSampleRate(kLiveRate);
        computer()->addDynamicPlug(kIn, kNoStream, kPlugTypeMIDI, kNoStream, 0, VelmorTarn::kDataTypeMIDI, kLiveRate,
                                   kSpareChannel, "{spare}", "Spare MIDI");
        return text;
    }

    Leftovers leftovers() {
        Leftovers state;
        state.busRate = busManager().getSampleRate();
        state.rateA = device(kGuidA)->getSampleRate();
        state.rateB = device(kGuidB)->getSampleRate();
        for (bool isDst : {kIn, kOut}) {
            for (UInt32 type : {kPlugTypeAudio, kPlugTypeMIDI, kPlugTypeWordClock}) {
                std::vector<unsigned int> ids;
                computer()->getPlugIds(isDst, type, ids);
                for (unsigned int id : ids) {
                    state.computerPlugs.push_back(std::string(isDst ? "in " : "out ") + std::to_string(type) + " #" +
                                                  std::to_string(id));
                }
            }
        }
        StreamDevice& kernel = net().streamDevice();
        state.isochStreams = handles(kernel.isochStreams());
        state.audioStreams = handles(kernel.audioStreams());
        state.midiPlugs = handles(kernel.midiPlugs());
        state.audioDevices = handles(kernel.audioDevices());
        state.midiDevices = handles(kernel.midiDevices());
        for (const auto& [handle, stream] : kernel.isochStreams()) state.streamRates.push_back(stream.sampleRate);
        state.channelsHi = net().irm().channelsAvailableHi();
        state.channelsLo = net().irm().channelsAvailableLo();
        state.bandwidth = net().irm().bandwidthAvailable();
        return state;
    }

    // Another bus client takes every channel but the given ones, until giveBackChannels.
    void takeChannelsBut(const std::vector<UInt32>& kept) {
        for (UInt32 channel = 0; channel < kChannelCount; ++channel) {
            if (std::find(kept.begin(), kept.end(), channel) != kept.end()) continue;
            net().irm().takeChannel(static_cast<UInt8>(channel));
            m_taken.push_back(channel);
        }
    }
    void giveBackChannels() {
        for (UInt32 channel : m_taken) {
            const UInt64 offset = channel < 32 ? kChannelsAvailableHiOffset : kChannelsAvailableLoOffset;
            const UInt32 bit = UInt32{1} << (31 - channel % 32);
            UInt32 now = 0;
            UInt32 old = 0;
            ASSERT_EQ(net().irm().read(offset, now), kIOReturnSuccess);
            ASSERT_EQ(net().irm().compareSwap(offset, now, now | bit, old), kIOReturnSuccess);
        }
        m_taken.clear();
    }

    void inject(Fault fault) {
        switch (fault) {
            case Fault::NoChannelForA:
                takeChannelsBut({});
                break;
            case Fault::BRefusesItsFirstInput:
                script(kGuidB).fail("SetSequenceNumber", kIOReturnNotReady, 1);
                break;
            case Fault::BRefusesTheComputersOutput:
                script(kGuidB).fail("SetSequenceNumber", kIOReturnNotReady, 1, 1);
                break;
            case Fault::NoChannelForTheComputer:
                takeChannelsBut({channelOf(kGuidA), channelOf(kGuidA) + 1});
                break;
            case Fault::KernelRefusesTheFirstStream:
                net().streamDevice().failSelector(sd::kCreateIsochStream, kIOReturnNoMemory);
                break;
            case Fault::KernelRefusesTheInputsLayout:
                net().streamDevice().failSelector(sd::kSetIsochStreamInfo, kIOReturnNoMemory);
                break;
            case Fault::TheComputerCannotStart:
                net().streamDevice().failSelector(sd::kStartAudioDevice, kIOReturnNoMemory);
                break;
            case Fault::NoBandwidthForTheComputer:
                net().irm().takeBandwidth(net().irm().bandwidthAvailable());
                break;
            case Fault::BStaysClockMaster: script(kGuidB).halProperties["IsWordClockMaster"] = "On"; break;
            case Fault::AClocksAtAnotherRate: script(kGuidA).halProperties["ActualSFC"] = "44100"; break;
        }
    }
    void clear(Fault fault) {
        script(kGuidA).clearFailures();
        script(kGuidB).clearFailures();
        net().streamDevice().clearFailures();
        script(kGuidA).halProperties.erase("ActualSFC");
        script(kGuidB).halProperties.erase("IsWordClockMaster");
        if (fault == Fault::NoChannelForA || fault == Fault::NoChannelForTheComputer) giveBackChannels();
        if (fault == Fault::NoBandwidthForTheComputer) giveBackBandwidth();
    }
    // Another bus client gives back every unit it took.
    void giveBackBandwidth() {
        UInt32 old = 0;
        ASSERT_EQ(net().irm().compareSwap(kBandwidthAvailableOffset, 0, IsochResourceManager::kInitialBandwidth, old),
                  kIOReturnSuccess);
        ASSERT_EQ(old, 0u);
    }
    VelmorTarn::ITarnDevice* blamed(Blamed who) {
        switch (who) {
            case Blamed::Nobody: return nullptr;
            case Blamed::A: return device(kGuidA);
            case Blamed::B: return device(kGuidB);
            case Blamed::TheComputer: return computer();
        }
        return nullptr;
    }

    std::vector<UInt32> m_taken;
};

TEST_P(FailedRestore, GivesBackRatesPlugsAndStreamsAndAHandPatchSucceeds) {
    const FailedRestoreCase& c = GetParam();
    const std::string text = savedStudio();
    inject(c.fault);
    const Leftovers before = leftovers();
    ASSERT_EQ(before.midiPlugs.size(), 1u);

    EXPECT_EQ(failureOf([&] { service().setConfiguration(text, false, false, true); }), c.code);
    EXPECT_EQ(service().getOffendingDevice(), blamed(c.blamed));

    EXPECT_FALSE(anyConnection());
    EXPECT_EQ(leftovers(), before);

    clear(c.fault);
    EXPECT_EQ(failureOf([&] { connectFromComputer(plug(device(kGuidB), kIn, kPlugTypeAudio, 1), "By hand"); }), 0);
    EXPECT_EQ(failureOf([&] {
                  plug(device(kGuidA), kOut, kPlugTypeAudio)->connect(plug(device(kGuidB), kIn, kPlugTypeAudio), false);
              }),
              0);
    EXPECT_EQ(connections().size(), 2u);
    EXPECT_EQ(busManager().getSampleRate(), kLiveRate);
    EXPECT_EQ(net().streamDevice().isochStreams().size(), before.isochStreams.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedRestore,
    testing::Values(
        FailedRestoreCase{"NoChannelForA", Fault::NoChannelForA, 1012, Blamed::Nobody},
        FailedRestoreCase{"BRefusesItsFirstInput", Fault::BRefusesItsFirstInput, 1002, Blamed::Nobody},
        FailedRestoreCase{"BRefusesTheComputersOutput", Fault::BRefusesTheComputersOutput, 1002, Blamed::Nobody},
        FailedRestoreCase{"NoChannelForTheComputer", Fault::NoChannelForTheComputer, 1012, Blamed::Nobody},
        FailedRestoreCase{"KernelRefusesTheFirstStream", Fault::KernelRefusesTheFirstStream, 1015, Blamed::Nobody},
        FailedRestoreCase{"KernelRefusesTheInputsLayout", Fault::KernelRefusesTheInputsLayout, 1002, Blamed::Nobody},
        FailedRestoreCase{"TheComputerCannotStart", Fault::TheComputerCannotStart, 1002, Blamed::Nobody},
        FailedRestoreCase{"NoBandwidthForTheComputer", Fault::NoBandwidthForTheComputer, 1005, Blamed::TheComputer},
        FailedRestoreCase{"BStaysClockMaster", Fault::BStaysClockMaster, 1020, Blamed::B},
        FailedRestoreCase{"AClockedAtAnotherRate", Fault::AClocksAtAnotherRate, 1022, Blamed::A}),
    [](const testing::TestParamInfo<FailedRestoreCase>& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace tarn_test
