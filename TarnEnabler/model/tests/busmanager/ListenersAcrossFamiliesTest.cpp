// The inputs of every device family following an output of another family, or the computer's, whose channels
// another bus client wins in the second a bus reset gives: one device of each family beside the computer, each
// output heard by the other families' audio and MIDI inputs and the computer; a device's two inputs hearing two
// devices of other families; a listener that the reset's handling tells its new channel while another reset takes
// its device's claim. After every handling each input hears what it was connected to and nothing else (HeardLinks.h,
// read off the simulated devices), and the resource manager's registers hold what runs and the other client's.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StreamsAcrossResets.h"

using namespace fwsim;

namespace tarn_test {
namespace {

// The computer's row in the table of senders.
constexpr UInt64 kTheComputer = 0;

struct Family {
    const char* name;
    UInt64 guid;
};
const Family kDeviceFamilies[] = {{"KSV", kKsv}, {"QD4", kQD4},   {"RJ6", kRJ6},
                                  {"WV9", kWV9}, {"ZK16", kZK16}, {"VTR08", kVTR08}};
const Family kSenders[] = {{"KSV", kKsv},   {"QD4", kQD4},     {"RJ6", kRJ6},          {"WV9", kWV9},
                           {"ZK16", kZK16}, {"VTR08", kVTR08}, {"Computer", kTheComputer}};

// Another bus client holds two channels and some bandwidth from the start and after every reset.
const OtherClient kOther{{60, 61}, 300};

class ListenersAcrossFamilies : public StreamsAcrossResets, public testing::WithParamInterface<Family> {
protected:
    void SetUp() override {
        startEveryFamily(kOther);
    }

    // The first plug of a direction and type, of a device of the network.
    VelmorTarn::ITarnPlug* first(UInt64 guid, bool isDst, UInt32 type, std::size_t index = 0) {
        CTarnTransporter* listed = device(guid);
        return listed == nullptr ? nullptr : plug(listed, isDst, type, index);
    }
    // The computer's new output on the stream, connected to the input.
    bool computerSendsTo(UInt32 stream, VelmorTarn::ITarnPlug* input) {
        const UInt32 id = computer().addDynamicPlug(kOut, stream, kPlugTypeAudio, kNoChannel, kNoChannel,
                                                    VelmorTarn::kDataTypeRaw, 48000, 0,
                                                    input->getUniqueStreamEndpointId(), "To the studio");
        return connectDevices(computer().getPlug(id), input);
    }
    // The channels the sender's connected outputs are on, as its plugs say (the computer's: its output streams').
    std::set<UInt8> channelsOf(UInt64 sender) {
        std::set<UInt8> channels;
        if (sender == kTheComputer) {
            for (const auto& [handle, stream] : net().streamDevice().isochStreams())
                if (!stream.input) channels.insert(static_cast<UInt8>(stream.channel));
            return channels;
        }
        std::vector<VelmorTarn::ITarnPlug*> plugs;
        device(sender)->getPlugs(plugs);
        for (VelmorTarn::ITarnPlug* output : plugs)
            if (!output->isDestination() && !connectionsOf(output).empty())
                channels.insert(static_cast<UInt8>(output->getIsochChannel()));
        return channels;
    }
    void startTheComputer() {
        computer().start(kOut);
        computer().start(kIn);
    }
    // The other client wins the channels in the second the next reset gives; the reset, handled; its trace.
    std::string wonAtAReset(const std::set<UInt8>& channels) {
        net().irm().takeAtNextReset({channels.begin(), channels.end()}, 0);
        return resetHandled();
    }
    std::string resetHandled() {
        net().resetBus();
        testing::internal::CaptureStdout();
        pump();
        pump();
        return testing::internal::GetCapturedStdout();
    }
    std::set<HeardLink> connected() const { return {m_connected.begin(), m_connected.end()}; }
    // Every input hears what it was connected to, and the registers hold what runs and what the other holds.
    void expectEveryInputHearsItsOutput(const std::string& trace, const OtherClient& other) {
        EXPECT_EQ(trace.find(kNotStartedAgain), std::string::npos) << trace;
        EXPECT_EQ(heard(), connected());
        EXPECT_EQ(linksAmiss(trace), std::vector<std::string>{});
        EXPECT_EQ(takenOnTheBus(net()), whatRuns(net(), other));
    }
    static OtherClient alsoHolding(const std::set<UInt8>& channels) {
        OtherClient other = kOther;
        other.channels.insert(channels.begin(), channels.end());
        return other;
    }
};

// A device's outputs heard by the first audio and MIDI inputs of every other family and by the computer, or the
// computer's two output streams heard by every family, each on its first audio input: every channel the sender is
// on is won at once. Each stream moves, and every input moves with it; the next reset, which gives the channels
// back, changes nothing.
using OneSenderEveryListener = ListenersAcrossFamilies;

TEST_P(OneSenderEveryListener, EveryInputOfEveryFamilyMovesWithTheStreamItHears) {
    const UInt64 sender = GetParam().guid;
    int stream = 0;
    for (const Family& listener : kDeviceFamilies) {
        if (listener.guid == sender) continue;
        SCOPED_TRACE(listener.name);
        if (sender == kTheComputer) {
            ASSERT_TRUE(computerSendsTo(static_cast<UInt32>(stream++ % 2), first(listener.guid, kIn, kPlugTypeAudio)));
            continue;
        }
        ASSERT_TRUE(connectDevices(first(sender, kOut, kPlugTypeAudio), first(listener.guid, kIn, kPlugTypeAudio)));
        ASSERT_TRUE(connectDevices(first(sender, kOut, kPlugTypeMIDI), first(listener.guid, kIn, kPlugTypeMIDI)));
    }
    if (sender != kTheComputer) {
        ASSERT_NE(toComputer(device(sender)), nullptr);
    }
    startTheComputer();
    const std::set<UInt8> won = channelsOf(sender);
    UInt32 streams = 2;  // the computer's
    if (sender != kTheComputer) {
        ASSERT_EQ(device(sender)->deviceTransporter()->GetMaxIsochChannels(false, &streams), noErr);
    }
    ASSERT_EQ(won.size(), streams) << "a channel for each stream the sender has";

    expectEveryInputHearsItsOutput(wonAtAReset(won), alsoHolding(won));
    for (UInt8 channel : channelsOf(sender)) EXPECT_EQ(won.count(channel), 0u) << unsigned{channel};
    expectEveryInputHearsItsOutput(resetHandled(), kOther);
}

INSTANTIATE_TEST_SUITE_P(EachFamilyAndTheComputer, OneSenderEveryListener, testing::ValuesIn(kSenders),
                         [](const auto& param) { return std::string(param.param.name); });

// The first two audio inputs of a device hear two devices of other families: the first one's channel is won, then
// both at once; then the first one's channel at one reset and nearly all the bus's bandwidth at the next, which
// stops both senders (the trace names them), and the reset after that, with room again, starts them where their
// inputs listen.
using OneListenerTwoSenders = ListenersAcrossFamilies;

TEST_P(OneListenerTwoSenders, EachInputMovesWithTheStreamItHears) {
    const UInt64 listener = GetParam().guid;
    std::vector<UInt64> senders;
    for (const Family& family : kDeviceFamilies)
        if (family.guid != listener && senders.size() < 2) senders.push_back(family.guid);
    for (std::size_t input = 0; input < senders.size(); ++input)
        ASSERT_TRUE(connectDevices(first(senders[input], kOut, kPlugTypeAudio),
                                   first(listener, kIn, kPlugTypeAudio, input)))
            << input;
    ASSERT_EQ(heard(), connected());

    const std::set<UInt8> firstOnly = channelsOf(senders[0]);
    expectEveryInputHearsItsOutput(wonAtAReset(firstOnly), alsoHolding(firstOnly));
    std::set<UInt8> both = channelsOf(senders[0]);
    both.merge(channelsOf(senders[1]));
    expectEveryInputHearsItsOutput(wonAtAReset(both), alsoHolding(both));

    wonAtAReset(channelsOf(senders[0]));
    net().resetBus();
    const UInt32 taken = net().irm().bandwidthAvailable() - 10;
    net().irm().takeBandwidth(taken);
    testing::internal::CaptureStdout();
    pump();
    pump();
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_NE(trace.find(kNotStartedAgain), std::string::npos) << trace;
    EXPECT_EQ(linksAmiss(trace), std::vector<std::string>{});
    EXPECT_EQ(takenOnTheBus(net()), whatRuns(net(), OtherClient{kOther.channels, kOther.units + taken}));
    expectEveryInputHearsItsOutput(resetHandled(), kOther);
}

INSTANTIATE_TEST_SUITE_P(EachFamily, OneListenerTwoSenders, testing::ValuesIn(kDeviceFamilies),
                         [](const auto& param) { return std::string(param.param.name); });

// The reset's handling tells a device's input the channel the output it hears moved to, and another bus reset
// comes just before the first register write that telling makes (a cable plugged in at that moment): the device
// may not have taken the new connection, and once the device is claimed again in the new generation its input
// hears the output on its new channel, not the other client's on the old one.
using AResetWhileAnInputIsTold = ListenersAcrossFamilies;

TEST_P(AResetWhileAnInputIsTold, TheInputHearsTheOutputOnItsNewChannelOnceItsDeviceIsClaimedAgain) {
    const UInt64 listener = GetParam().guid;
    const UInt64 sender = listener == kKsv ? kVTR08 : kKsv;
    ASSERT_TRUE(connectDevices(first(sender, kOut, kPlugTypeAudio), first(listener, kIn, kPlugTypeAudio)));
    ASSERT_NE(toComputer(device(sender)), nullptr);
    startTheComputer();
    const std::set<UInt8> won = channelsOf(sender);
    // The output has moved once the resource manager shows a channel taken that was free before the reset.
    std::set<UInt8> takenBefore;
    for (UInt8 channel = 0; channel < IsochResourceManager::kChannelCount; ++channel)
        if (!net().irm().channelFree(channel)) takenBefore.insert(channel);
    bool resetCame = false;
    const auto moved = [this, takenBefore, &resetCame] {
        if (resetCame) return false;
        for (UInt8 channel = 0; channel < IsochResourceManager::kChannelCount; ++channel)
            if (!net().irm().channelFree(channel) && takenBefore.count(channel) == 0) return resetCame = true;
        return false;
    };
    for (TxKind kind : {TxKind::WriteQuadlet, TxKind::WriteBlock})
        net().faults().add(FaultRule::resetBefore().onNode(listener).onKind(kind).onlyWhile(moved));
    net().irm().takeAtNextReset({won.begin(), won.end()}, 0);

    const std::string trace = resetHandled();
    net().faults().clear();

    ASSERT_TRUE(resetCame);
    EXPECT_EQ(heard(), connected());
    EXPECT_EQ(linksAmiss(trace), std::vector<std::string>{});
    EXPECT_EQ(takenOnTheBus(net()), whatRuns(net(), kOther));
}

INSTANTIATE_TEST_SUITE_P(EachFamily, AResetWhileAnInputIsTold, testing::ValuesIn(kDeviceFamilies),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tarn_test
