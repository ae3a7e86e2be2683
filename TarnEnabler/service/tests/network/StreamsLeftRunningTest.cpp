// Streams one program started and left running, stopped by another: a service routes a studio and goes (as a
// program that ends does, its devices still streaming), then a new service disconnects everything. The bus must get
// back every channel and bandwidth unit but another client's, whichever family's transporter stops the stream, and
// no device may go on sending. The new service tells which devices the program that went left sending, and which of
// them its disconnection stopped (the enabler's rule of what other programs left running), as the devices' own
// transmissions show. What the resource manager holds and what each device sends are read off the simulated bus.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "DeviceFamilies.h"
#include "LeftSending.h"
#include "ServiceNetworkFixture.h"

using namespace fwsim;

namespace tarn_test {
namespace {

// Another bus client holds a channel and some bandwidth all along.
constexpr UInt8 kOtherClientChannel = 0;
constexpr UInt32 kOtherClientUnits = 400;

// One end of an audio connection: a device of the studio (by its place in the studio's list) and its plug, or the
// computer's new stream.
struct End {
    int device;  // kComputer for the computer
    std::size_t plug = 0;
};
constexpr int kComputer = -1;
struct Route {
    End from;
    End to;
};

// A studio of one family: two devices and the routes the first service makes.
struct FamilyStudio {
    const char* family;
    SimNetwork (*network)();
    std::vector<UInt64> guids;
    std::vector<Route> routes;
};

void PrintTo(const FamilyStudio& studio, std::ostream* out) { *out << studio.family; }

constexpr UInt64 kFirst = kGuidA;
constexpr UInt64 kSecond = kGuidB;

// The first device sends to the second, the second to the computer, the computer to the first.
const std::vector<Route> kRing = {{{0}, {1}}, {{1}, {kComputer}}, {{kComputer}, {0}}};

// Two devices of each family in the ring.
std::vector<FamilyStudio> familyStudios() {
    std::vector<FamilyStudio> made;
    for (const TwoOfAFamily& two : twoOfEachFamily())
        made.push_back({two.family, two.network, {kFirst, kSecond}, kRing});
    return made;
}

// Test devices routed by the computer alone and in the ring, then two devices of each family in the ring.
std::vector<FamilyStudio> studios() {
    const auto testNodes = [] {
        return SimNetwork::withComputerAnd(TestNode{.guid = kFirst}, TestNode{.guid = kSecond});
    };
    std::vector<FamilyStudio> made = {
        {"the computer", testNodes, {kFirst, kSecond}, {{{kComputer}, {0}}, {{kComputer}, {1}}}},
        {"test devices", testNodes, {kFirst, kSecond}, kRing},
    };
    for (FamilyStudio& family : familyStudios()) made.push_back(std::move(family));
    return made;
}

class StreamsLeftRunning : public ServiceNetworkFixture, public testing::WithParamInterface<FamilyStudio> {
protected:
    VelmorTarn::ITarnPlug* devicePlug(const End& end, bool isDst) {
        VelmorTarn::ITarnDevice* d = device(GetParam().guids.at(static_cast<std::size_t>(end.device)));
        return d == nullptr ? nullptr : plug(d, isDst, kPlugTypeAudio, end.plug);
    }
    void route(const Route& r, std::size_t index) {
        const std::string name = "Stream " + std::to_string(index + 1);
        if (r.from.device == kComputer) {
            VelmorTarn::ITarnPlug* input = devicePlug(r.to, kIn);
            ASSERT_NE(input, nullptr);
            connectFromComputer(input, name);
        } else if (r.to.device == kComputer) {
            VelmorTarn::ITarnPlug* output = devicePlug(r.from, kOut);
            ASSERT_NE(output, nullptr);
            connectToComputer(output, name);
        } else {
            VelmorTarn::ITarnPlug* output = devicePlug(r.from, kOut);
            VelmorTarn::ITarnPlug* input = devicePlug(r.to, kIn);
            ASSERT_NE(output, nullptr);
            ASSERT_NE(input, nullptr);
            output->connect(input, false);
        }
    }
    // What every device sends, all devices together.
    std::vector<Transmission> sent() {
        std::vector<Transmission> all;
        for (Node* node : net().bus().nodes()) {
            if (node->model() == nullptr) continue;
            for (const Transmission& t : node->model()->transmitting()) all.push_back(t);
        }
        return all;
    }
    // What the bus keeps of a program that ended (fwsim/README.md): a channel a device's running output holds, with
    // the units it records; the rest goes back at once. The computer's own streams went with the service, their
    // units and channels too, so what is left to give back is the channels of outputs that hold nothing (a test
    // device's).
    void busGivesBackWhatNoDeviceSendsOn() {
        std::vector<bool> kept(IsochResourceManager::kChannelCount, false);
        kept[kOtherClientChannel] = true;
        for (Node* node : net().bus().nodes()) {
            if (node->model() == nullptr) continue;
            for (const Transmission& t : node->model()->holding()) kept.at(t.channel) = true;
        }
        std::lock_guard lock(net().bus().mutex());
        IsochResourceManager& irm = net().irm();
        for (UInt8 channel = 0; channel < IsochResourceManager::kChannelCount; ++channel) {
            if (kept[channel] || irm.channelFree(channel)) continue;
            const UInt64 offset = kChannelsAvailableHiOffset + (channel < 32 ? 0 : 4);
            const UInt32 now = channel < 32 ? irm.channelsAvailableHi() : irm.channelsAvailableLo();
            UInt32 old = 0;
            ASSERT_EQ(irm.compareSwap(offset, now, now | channelMask(channel), old), kIOReturnSuccess);
        }
    }
};

TEST_P(StreamsLeftRunning, AnotherServiceThatDisconnectsEverythingGivesBackAllButAnotherClientsResources) {
    startWithoutBusManager(GetParam().network());
    net().irm().setPreallocated({kOtherClientChannel}, kOtherClientUnits);
    enumerate();
    const std::vector<Route>& routes = GetParam().routes;
    for (std::size_t i = 0; i < routes.size(); ++i) ASSERT_NO_FATAL_FAILURE(route(routes[i], i));
    // The computer streams once routed, as the programs start it.
    computer()->start(false);
    computer()->start(true);
    ASSERT_LT(net().irm().bandwidthAvailable(), IsochResourceManager::kInitialBandwidth - kOtherClientUnits);

    serviceGoes();
    ASSERT_NO_FATAL_FAILURE(busGivesBackWhatNoDeviceSendsOn());
    anotherServiceStarts();
    service().disconnectAll();

    EXPECT_EQ(net().irm().bandwidthAvailable(), IsochResourceManager::kInitialBandwidth - kOtherClientUnits);
    EXPECT_EQ(net().irm().channelsAvailableHi(), ~channelMask(kOtherClientChannel));
    EXPECT_EQ(net().irm().channelsAvailableLo(), IsochResourceManager::kAllChannelsFree);
    EXPECT_TRUE(sent().empty()) << sent().size() << " streams still sent, the first on channel "
                                << unsigned{sent().front().channel};
}

// The GUIDs of the devices, in `guids`, that send now as the simulated bus shows them, sorted.
std::vector<UInt64> sendingOf(SimNetwork& network, const std::vector<UInt64>& guids) {
    std::vector<UInt64> sending;
    for (Node* node : network.bus().nodes()) {
        if (node->model() == nullptr || node->model()->transmitting().empty()) continue;
        if (std::find(guids.begin(), guids.end(), node->guid()) != guids.end()) sending.push_back(node->guid());
    }
    std::sort(sending.begin(), sending.end());
    return sending;
}

std::vector<UInt64> sortedGuids(const std::vector<VelmorTarn::ITarnDevice*>& devices) {
    std::vector<UInt64> guids;
    for (VelmorTarn::ITarnDevice* device : devices) guids.push_back(device->getGUID());
    std::sort(guids.begin(), guids.end());
    return guids;
}

// Each family's devices (a test node keeps no transmission of its own on the simulated bus).
using LeftSendingOfEachFamily = StreamsLeftRunning;

TEST_P(LeftSendingOfEachFamily, TheNextServiceTellsWhatWasLeftSendingAndWhatItsDisconnectionStopped) {
    startWithoutBusManager(GetParam().network());
    enumerate();
    const std::vector<Route>& routes = GetParam().routes;
    for (std::size_t i = 0; i < routes.size(); ++i) ASSERT_NO_FATAL_FAILURE(route(routes[i], i));
    computer()->start(false);
    computer()->start(true);

    serviceGoes();
    anotherServiceStarts();
    const std::vector<UInt64> leftSending = sendingOf(net(), GetParam().guids);
    ASSERT_FALSE(leftSending.empty()) << "the program that went left nothing sending";
    const VelmorTarn::LeftSending read = VelmorTarn::LeftSending::of({&busManager()});
    std::vector<UInt64> told = read.guids();
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, leftSending);
    // Nothing has stopped yet.
    EXPECT_TRUE(read.stoppedSince({&busManager()}).empty());

    service().disconnectAll();

    EXPECT_TRUE(sendingOf(net(), GetParam().guids).empty());
    EXPECT_EQ(sortedGuids(read.stoppedSince({&busManager()})), leftSending);
}

INSTANTIATE_TEST_SUITE_P(EachFamily, StreamsLeftRunning, testing::ValuesIn(studios()),
                         [](const auto& param) { return testNameOf(param.param.family); });
INSTANTIATE_TEST_SUITE_P(EachFamily, LeftSendingOfEachFamily,
                         testing::ValuesIn(familyStudios()),
                         [](const auto& param) { return testNameOf(param.param.family); });

}  // namespace
}  // namespace tarn_test
