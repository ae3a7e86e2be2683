// Several devices of the built-in studio connected to the computer one after the other through their Devices
// menu entries: each joins beside those already connected, on channels of its own, and the hand-off file and the
// bus's resource registers say so; one leaving takes only its own links. A device that finds no channel or
// bandwidth left is refused with a message that names it, and what was connected stays; where the computer's
// streams for it find none, the message names the computer.
#include <map>
#include <set>

#include "JoiningFixture.h"
#include "SimulatedDeviceRates.h"

namespace tarn_test {
namespace {

constexpr UInt64 kNodeA = 0x4C7E150000000001ull;
constexpr UInt64 kNodeB = 0x4C7E150000000002ull;
constexpr UInt64 kKSV = 0x4C7E15F000070001ull;
constexpr UInt64 kQD4 = 0x4C7E1500000000D4ull;
constexpr UInt64 kRJ6 = 0x4C7E1500000000E6ull;
constexpr UInt64 kVTR08 = 0x7A30080000000001ull;

class ConnectSeveralOnStudio : public JoiningFixture {
protected:
    ConnectSeveralOnStudio() {
        startStudio(fwsim::SimNetwork::defaultStudio());
        attachDevicesMenu();
    }
};

TEST_F(ConnectSeveralOnStudio, EachDeviceJoinsBesideTheOthersAndOneLeavingTakesOnlyItsOwn) {
    const std::vector<UInt64> devices = {kQD4, kRJ6, kKSV, kNodeA, kNodeB};
    for (UInt64 guid : devices) {
        choose(guid, true);
        EXPECT_EQ(warnings(), std::vector<std::string>{}) << std::hex << guid;
    }
    EXPECT_EQ(checked(), std::set<UInt64>(devices.begin(), devices.end()));

    std::set<UInt32> sending;
    LinkCounts before;
    for (UInt64 guid : devices) {
        const std::map<UInt32, int> links = computerLinks(guid);
        before[guid] = links;
        // Audio or MIDI both ways (the test nodes select no audio channel), and the clock.
        EXPECT_GE(links.size(), 2u) << std::hex << guid;
        EXPECT_EQ(links.count(VelmorTarn::kPlugTypeWordClock) ? links.at(VelmorTarn::kPlugTypeWordClock) : 0, 1)
            << std::hex << guid;
        for (UInt32 channel : sendingChannels(guid))
            EXPECT_TRUE(sending.insert(channel).second) << "channel " << channel << " sent by two devices";
    }
    // The computer hears every device on the device's own channel, and the bus holds each of them taken.
    EXPECT_EQ(computerInputChannels(), sending);
    const std::set<UInt32> taken = channelsTakenOnTheBus();
    for (UInt32 channel : sending) EXPECT_EQ(taken.count(channel), 1u) << "channel " << channel;
    // The hand-off file holds the live network: every device, and a computer plug for every link besides the
    // computer's own clock input.
    for (const char* model : {"QD4", "RJ6", "KSV", "Tarn Test Node A", "Tarn Test Node B"})
        EXPECT_NE(handOffText().find(std::string("model=\"") + model), std::string::npos) << model;
    int links = 0;
    for (auto& [guid, counts] : before)
        for (auto& [type, count] : counts) links += count;
    EXPECT_EQ(static_cast<int>(handOffMentions("<TarnPCPlug ")), links + 1);

    // The RJ6 goes: the others keep their links, the computer still hears them, its channels go back to the bus.
    const std::set<UInt32> rj6Channels = sendingChannels(kRJ6);
    const UInt32 bandwidthWithRJ6 = net().irm().bandwidthAvailable();
    choose(kRJ6, false);
    EXPECT_EQ(warnings(), std::vector<std::string>{});
    std::set<UInt64> rest(devices.begin(), devices.end());
    rest.erase(kRJ6);
    EXPECT_EQ(checked(), rest);
    EXPECT_EQ(computerLinks(kRJ6), (std::map<UInt32, int>{}));
    std::set<UInt32> still;
    for (UInt64 guid : rest) {
        EXPECT_EQ(computerLinks(guid), before[guid]) << std::hex << guid;
        still.merge(sendingChannels(guid));
    }
    EXPECT_EQ(computerInputChannels(), still);
    for (UInt32 channel : rj6Channels) EXPECT_TRUE(net().irm().channelFree(static_cast<UInt8>(channel)));
    EXPECT_EQ(handOffMentions("model=\"RJ6\""), 1u);  // still on the bus, without links

    // And comes back as it was: nothing of its first connection is left over on the bus.
    choose(kRJ6, true);
    EXPECT_EQ(warnings(), std::vector<std::string>{});
    EXPECT_EQ(checked(), std::set<UInt64>(devices.begin(), devices.end()));
    EXPECT_EQ(computerLinks(kRJ6), before[kRJ6]);
    EXPECT_EQ(net().irm().bandwidthAvailable(), bandwidthWithRJ6);
}

// The VTR08 is an S200 device: beside the KSV it joins, but once it has the bus run at S200, the streams of the
// QD4 and the RJ6 with its own and the computer's no longer fit the bus's bandwidth: the QD4, the RJ6 and the VTR08
// restart at S200, and the computer's streams, started last, find too few units. It is refused, the computer named,
// and they stay.
TEST_F(ConnectSeveralOnStudio, TheVTR08JoinsTheKSVButFindsNoBandwidthBesideTheQD4AndTheRJ6) {
    for (UInt64 guid : {kKSV, kVTR08}) choose(guid, true);
    EXPECT_EQ(warnings(), std::vector<std::string>{});
    EXPECT_EQ(checked(), (std::set<UInt64>{kKSV, kVTR08}));
    for (UInt64 guid : {kKSV, kVTR08}) choose(guid, false);

    for (UInt64 guid : {kQD4, kRJ6}) choose(guid, true);
    const LinkCounts before = {{kQD4, computerLinks(kQD4)}, {kRJ6, computerLinks(kRJ6)}};
    const UInt32 bandwidth = net().irm().bandwidthAvailable();
    choose(kVTR08, true);
    EXPECT_EQ(warnings(), std::vector<std::string>{"Errors connecting device VTR08: Device 'Streaming Driver (Tarn "
                                                   "Driver)'\n Insufficient isochronous channels or bus bandwidth."});
    EXPECT_EQ(checked(), (std::set<UInt64>{kQD4, kRJ6}));
    for (UInt64 guid : {kQD4, kRJ6}) EXPECT_EQ(computerLinks(guid), before.at(guid)) << std::hex << guid;
    EXPECT_EQ(net().irm().bandwidthAvailable(), bandwidth);
}

// The VTR08 runs at 44.1 and 48 kHz only: on a network at 96 kHz it turns the rate down. It is refused for the rate,
// not as a device that does not answer, and the QD4 connected before keeps its links at 96 kHz.
TEST_F(ConnectSeveralOnStudio, AtARateTheVTR08CannotRunAtItIsRefusedForTheRate) {
    choose(kQD4, true);
    m_container->setSampleRate(96000);
    ASSERT_EQ(device(kQD4)->getSampleRate(), 96000u);
    ASSERT_EQ(checked(), (std::set<UInt64>{kQD4}));
    const std::map<UInt32, int> links = computerLinks(kQD4);

    choose(kVTR08, true);
    EXPECT_EQ(warnings(), std::vector<std::string>{"Errors connecting device VTR08: Unsupported sample rate."});
    EXPECT_EQ(checked(), (std::set<UInt64>{kQD4}));
    EXPECT_EQ(computerLinks(kQD4), links);
    EXPECT_EQ(device(kQD4)->getSampleRate(), 96000u);
}

// A device that finds the bus out of channels or bandwidth (held by another bus client) cannot join: the message
// says so and names whose streams found no room, the devices connected before keep their links, and nothing of the
// attempt stays taken. Without a channel left the RJ6's own streams find none as it starts; with 100 units left it
// starts on the units the computer's streams gave back as they stopped for the join, and those streams, started
// last, then find too few. The device, left at another rate than the network's by another program, runs at it
// again: the join that was refused changes no device's rate.
struct RefusalCase {
    const char* name;
    void (*exhaust)(fwsim::IsochResourceManager& irm);
    const char* named;
    const char* text;
};

class RefusedOnStudio : public ConnectSeveralOnStudio, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedOnStudio, WhoseStreamsFoundNoRoomIsNamedAndTheOthersStay) {
    for (UInt64 guid : {kQD4, kKSV}) choose(guid, true);
    ASSERT_EQ(warnings(), std::vector<std::string>{});
    const LinkCounts before = {{kQD4, computerLinks(kQD4)}, {kKSV, computerLinks(kKSV)}};
    GetParam().exhaust(net().irm());
    const std::set<UInt32> taken = channelsTakenOnTheBus();
    const UInt32 bandwidth = net().irm().bandwidthAvailable();
    device(kRJ6)->setSampleRate(44100);
    const std::map<UInt64, UInt32> rates = ratesOnTheDevices(net());
    ASSERT_EQ(rates.at(kRJ6), 44100u);
    ASSERT_NE(m_container->getSampleRate(), 44100u);

    choose(kRJ6, true);

    EXPECT_EQ(warnings(), std::vector<std::string>{std::string("Errors connecting device RJ6: Device '") +
                                                   GetParam().named + "'\n " + GetParam().text});
    EXPECT_EQ(checked(), (std::set<UInt64>{kQD4, kKSV}));
    EXPECT_EQ(computerLinks(kRJ6), (std::map<UInt32, int>{}));
    for (UInt64 guid : {kQD4, kKSV}) EXPECT_EQ(computerLinks(guid), before.at(guid)) << std::hex << guid;
    EXPECT_EQ(channelsTakenOnTheBus(), taken);
    EXPECT_EQ(net().irm().bandwidthAvailable(), bandwidth);
    EXPECT_EQ(handOffMentions("model=\"RJ6\""), 1u);
    EXPECT_EQ(ratesOnTheDevices(net()), rates);
}

INSTANTIATE_TEST_SUITE_P(
    Resources, RefusedOnStudio,
    ::testing::Values(
        RefusalCase{"NoChannelLeft",
                    [](fwsim::IsochResourceManager& irm) {
                        for (UInt8 channel = 0; channel < fwsim::IsochResourceManager::kChannelCount; ++channel)
                            if (irm.channelFree(channel)) irm.takeChannel(channel);
                    },
                    "RJ6", "Exceeded the number of isochronous channels available on FireWire interface or bus."},
        RefusalCase{"NoBandwidthLeft",
                    [](fwsim::IsochResourceManager& irm) { irm.takeBandwidth(irm.bandwidthAvailable() - 100); },
                    "Streaming Driver (Tarn Driver)", "Insufficient isochronous channels or bus bandwidth."}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return std::string(param.param.name); });

// A join refused for want of room names whose streams found none, as the join asks the bus: the device starts its
// output (its channels, then its units); the computer's new streams take a channel each as they are made; a device
// whose output the join's first connection stopped, with no connection yet (a test node, which sends the computer no
// audio), gives its channels back then and takes them again at its clock link; the computer starts its streams,
// asking their units. The RJ6 sends on two channels and keeps them from its first connection on; the test node's
// two streams take a channel each and no units; the computer's streams to either take both. The caption names the
// device being joined either way, and the bus holds what it held.
struct NoRoomCase {
    const char* name;
    UInt64 joining;
    int channelsLeft;  // -1: every channel free stays free
    int unitsLeft;     // -1: every unit free stays free
    const char* text;
};

class NoRoomOnStudio : public ConnectSeveralOnStudio, public ::testing::WithParamInterface<NoRoomCase> {};

TEST_P(NoRoomOnStudio, TheDeviceOrTheComputerWhoseStreamsFindNoRoomIsNamed) {
    const NoRoomCase& c = GetParam();
    fwsim::IsochResourceManager& irm = net().irm();
    // The channels left are the highest: a device whose own channel is taken is given the lowest free from 2 up.
    if (c.channelsLeft >= 0) {
        int free = 0;
        for (int channel = fwsim::IsochResourceManager::kChannelCount - 1; channel >= 0; --channel) {
            const auto number = static_cast<UInt8>(channel);
            if (irm.channelFree(number) && ++free > c.channelsLeft) irm.takeChannel(number);
        }
    }
    if (c.unitsLeft >= 0) irm.takeBandwidth(irm.bandwidthAvailable() - static_cast<UInt32>(c.unitsLeft));
    const std::set<UInt32> taken = channelsTakenOnTheBus();
    const UInt32 bandwidth = irm.bandwidthAvailable();

    choose(c.joining, true);

    EXPECT_EQ(warnings(), std::vector<std::string>{c.text});
    EXPECT_EQ(checked(), std::set<UInt64>{});
    EXPECT_EQ(channelsTakenOnTheBus(), taken);
    EXPECT_EQ(irm.bandwidthAvailable(), bandwidth);
}

INSTANTIATE_TEST_SUITE_P(
    Shares, NoRoomOnStudio,
    ::testing::Values(
        NoRoomCase{"TheDevicesStreamFindsNoChannel", kNodeA, 0, -1,
                   "Errors connecting device Tarn Test Node A: Device 'Tarn Test Node A'\n Exceeded the number of "
                   "isochronous channels available on FireWire interface or bus."},
        NoRoomCase{"TheDevicesStreamsFindNoBandwidth", kRJ6, -1, 100,
                   "Errors connecting device RJ6: Device 'RJ6'\n Insufficient isochronous channels or bus bandwidth."},
        NoRoomCase{"TheComputersStreamsFindNoChannel", kRJ6, 2, -1,
                   "Errors connecting device RJ6: Device 'Streaming Driver (Tarn Driver)'\n Exceeded the number of "
                   "isochronous channels available on FireWire interface or bus."},
        NoRoomCase{"ADeviceStartedAgainAtItsClockLinkFindsTheComputersStreamOnItsChannel", kNodeA, 2, -1,
                   "Errors connecting device Tarn Test Node A: Device 'Tarn Test Node A'\n Exceeded the number of "
                   "isochronous channels available on FireWire interface or bus."},
        NoRoomCase{"TheComputersStreamFindsNoBandwidth", kNodeA, -1, 0,
                   "Errors connecting device Tarn Test Node A: Device 'Streaming Driver (Tarn Driver)'\n "
                   "Insufficient isochronous channels or bus bandwidth."}),
    [](const ::testing::TestParamInfo<NoRoomCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tarn_test
