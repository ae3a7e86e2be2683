// The bus container on a simulated studio, through the enabler's own service: a device joined to the computer
// with its clock, taken apart again, and a saved configuration loaded back.
#include <filesystem>
#include <memory>
#include <set>
#include <tuple>

#include "CTarnBusContainer.h"
#include "ITarnBusManager.h"
#include "ItCMS.h"
#include "SimulatedStudioFixture.h"
#include "StudioDevices.h"

namespace tarn_test {
namespace {

using VelmorTarn::ITarnDevice;
using VelmorTarn::ITarnPlug;

constexpr UInt64 kGuidA = 0x4C7E150000000001ull;
constexpr UInt64 kGuidB = 0x4C7E150000000002ull;

// One link as the network shows it: source device and plug endpoint, destination device and plug endpoint, type.
using Link = std::tuple<UInt64, std::string, UInt64, std::string, UInt32>;

class ContainerOnStudio : public SimulatedStudioFixture {
protected:
    ContainerOnStudio() {
        std::filesystem::create_directories(home() + "/Tarn");
        scriptEightChannelDevices();
        startNetwork(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA},
                                                        fwsim::TestNode{.guid = kGuidB}));
        m_service = VelmorTarn::createtCMS();
        m_container = std::make_unique<CTarnBusContainer>(m_service);
    }
    ~ContainerOnStudio() override {
        m_container.reset();
        VelmorTarn::releaseCMS();
    }

    CTarnBusContainer& container() { return *m_container; }
    // The container goes, with its bus manager, and a new one is made on the same service.
    void replaceContainer() {
        m_container.reset();
        m_container = std::make_unique<CTarnBusContainer>(m_service);
    }
    ITarnDevice* computer() { return container().streamingDriver(); }
    ITarnDevice* device(UInt64 guid) {
        std::vector<ITarnDevice*> devices;
        container().getAllDevices(devices);
        for (ITarnDevice* d : devices)
            if (!d->isStreamingDriver() && d->getGUID() == guid) return d;
        return nullptr;
    }
    void connectToComputer(UInt64 guid) {
        container().connectDeviceToStreamingDriver(device(guid), computer(), false, 0, 1);
    }
    std::set<Link> links() {
        std::set<Link> found;
        std::vector<ITarnDevice*> devices;
        container().getAllDevices(devices);
        for (ITarnDevice* source : devices) {
            std::vector<ITarnPlug*> plugs;
            source->getPlugs(plugs);
            for (ITarnPlug* output : plugs) {
                if (output->isDestination()) continue;
                std::vector<ITarnPlug*> peers;
                output->getConnections(peers);
                for (ITarnPlug* input : peers)
                    found.emplace(source->getGUID(), output->getUniqueStreamEndpointId(),
                                  input->getParentDevice()->getGUID(), input->getUniqueStreamEndpointId(),
                                  output->getPlugType());
            }
        }
        return found;
    }
    // The links of one type between a device and the computer, counted per direction.
    std::pair<int, int> computerLinks(UInt64 guid, UInt32 type) {
        const UInt64 computerGuid = computer()->getGUID();
        int toComputer = 0;
        int fromComputer = 0;
        for (const Link& link : links()) {
            if (std::get<4>(link) != type) continue;
            if (std::get<0>(link) == guid && std::get<2>(link) == computerGuid) ++toComputer;
            if (std::get<0>(link) == computerGuid && std::get<2>(link) == guid) ++fromComputer;
        }
        return {toComputer, fromComputer};
    }

    // The channels the computer's input streams listen on.
    std::set<UInt32> computerInputChannels() {
        std::set<UInt32> channels;
        for (const auto& [handle, stream] : net().streamDevice().isochStreams())
            if (stream.input) channels.insert(stream.channel);
        return channels;
    }

private:
    VelmorTarn::ItCMS* m_service = nullptr;
    std::unique_ptr<CTarnBusContainer> m_container;
};

TEST_F(ContainerOnStudio, ADeviceJoinedToTheComputerGetsItsStreamsAndItsClockAndLeavesWithNothing) {
    const std::size_t streamsBefore = net().streamDevice().audioStreams().size();
    connectToComputer(kGuidA);

    EXPECT_GT(net().streamDevice().audioStreams().size(), streamsBefore);
    // The two selected channels each way.
    EXPECT_EQ(computerLinks(kGuidA, VelmorTarn::kPlugTypeAudio), std::make_pair(2, 2));
    // The computer is the clock master: the clock runs from it to the device.
    EXPECT_EQ(computerLinks(kGuidA, VelmorTarn::kPlugTypeWordClock), std::make_pair(0, 1));
    EXPECT_EQ(computerLinks(kGuidB, VelmorTarn::kPlugTypeAudio), std::make_pair(0, 0));

    container().disconnectFromAll(device(kGuidA), computer());
    EXPECT_EQ(links(), std::set<Link>{});
}

// Each device joins beside those already connected, heard on its own channel; one leaving takes only its own.
TEST_F(ContainerOnStudio, ASecondDeviceJoinsBesideTheFirstAndStaysWhenTheFirstLeaves) {
    connectToComputer(kGuidA);
    connectToComputer(kGuidB);

    for (UInt64 guid : {kGuidA, kGuidB}) {
        EXPECT_EQ(computerLinks(guid, VelmorTarn::kPlugTypeAudio), std::make_pair(2, 2)) << std::hex << guid;
        EXPECT_EQ(computerLinks(guid, VelmorTarn::kPlugTypeWordClock), std::make_pair(0, 1)) << std::hex << guid;
        EXPECT_TRUE(device(guid)->isConnected());
    }
    const UInt32 channelA = plug(device(kGuidA), kOut, VelmorTarn::kPlugTypeAudio)->getIsochChannel();
    const UInt32 channelB = plug(device(kGuidB), kOut, VelmorTarn::kPlugTypeAudio)->getIsochChannel();
    EXPECT_NE(channelA, channelB);
    EXPECT_EQ(computerInputChannels(), (std::set<UInt32>{channelA, channelB}));

    container().disconnectFromAll(device(kGuidA), computer());
    EXPECT_EQ(computerLinks(kGuidA, VelmorTarn::kPlugTypeAudio), std::make_pair(0, 0));
    EXPECT_EQ(computerLinks(kGuidB, VelmorTarn::kPlugTypeAudio), std::make_pair(2, 2));
    EXPECT_EQ(computerLinks(kGuidB, VelmorTarn::kPlugTypeWordClock), std::make_pair(0, 1));
    EXPECT_EQ(computerInputChannels(), (std::set<UInt32>{channelB}));
}

TEST_F(ContainerOnStudio, FromTheComputerOnlyKeepsTheLinkToTheSecondDeviceAndFromAllDoesNot) {
    connectToComputer(kGuidA);
    plug(device(kGuidA), kOut, VelmorTarn::kPlugTypeAudio, 1)
        ->connect(plug(device(kGuidB), kIn, VelmorTarn::kPlugTypeAudio), false);

    container().disconnectFromStreamingDriver(device(kGuidA), computer());
    const std::set<Link> left = links();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(std::get<0>(*left.begin()), kGuidA);
    EXPECT_EQ(std::get<2>(*left.begin()), kGuidB);

    container().disconnectFromAll(device(kGuidA), computer());
    EXPECT_EQ(links(), std::set<Link>{});
}

TEST_F(ContainerOnStudio, ASavedConfigurationLoadsBackToTheSameNetwork) {
    connectToComputer(kGuidA);
    const std::set<Link> connected = links();
    const QString path = QString::fromStdString(home() + "/studio.tnc");
    ASSERT_TRUE(container().saveConfiguration(path));

    container().disconnectAll();
    ASSERT_EQ(links(), std::set<Link>{});

    container().loadConfiguration(path, false);
    EXPECT_EQ(links(), connected);
    EXPECT_FALSE(container().isLoading());
}

// The service must not walk the bus manager that the first container deleted.
TEST_F(ContainerOnStudio, ASecondContainerOnTheSameServiceStartsDisconnectedAndConnectsAgain) {
    const std::size_t streamsBefore = net().streamDevice().audioStreams().size();
    connectToComputer(kGuidA);
    replaceContainer();
    EXPECT_EQ(links(), std::set<Link>{});
    EXPECT_EQ(net().streamDevice().audioStreams().size(), streamsBefore);

    connectToComputer(kGuidA);
    EXPECT_EQ(computerLinks(kGuidA, VelmorTarn::kPlugTypeAudio), std::make_pair(2, 2));
    EXPECT_GT(net().streamDevice().audioStreams().size(), streamsBefore);
}

}  // namespace
}  // namespace tarn_test
