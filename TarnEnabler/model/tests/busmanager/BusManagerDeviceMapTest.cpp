// The bus manager's device map on a simulated bus: what construction finds, and what every bus change does to
// devices that stay, leave, come back or are taken by another computer.
#include <algorithm>
#include <filesystem>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "BusManagerFixture.h"
#include "DeviceOrder.h"
#include "EnablerLoan.h"
#include "MacErrors.h"
#include "TarnOpaqueMetadataContainer.h"
#include "TarnPlaceholderDevice.h"
#include "TarnStatus.h"

using namespace fwsim;

namespace tarn_test {
namespace {

class BusManagerDeviceMap : public BusManagerFixture {
protected:
    // The claims and the resource manager's allocations that reached the nodes since their logs were cleared.
    std::size_t locksOnTheBus() {
        std::size_t locks = 0;
        for (fwsim::Node* node : net().bus().nodes())
            for (const fwsim::LoggedTransaction& t : node->log())
                locks += t.kind == fwsim::TxKind::Lock32 || t.kind == fwsim::TxKind::Lock64 ? 1 : 0;
        return locks;
    }
    // The computer, then a node whose GUID sorts after the next one's.
    void startWithTwoDevices() {
        start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidHigh}, TestNode{.guid = kGuidLow}));
    }
    // Gives both devices' first output streams a channel, so that their outputs can feed others.
    void giveOutputsChannels() {
        TestTransporters::script(kAnyNode, [](CTestTransporter& t) {
            t.script().stream(false, 0).channel = t.guid() == kGuidHigh ? 20 : 10;
        });
    }
    // Which transporters were made and still live, by GUID.
    static std::vector<UInt64> liveTransporters() {
        std::vector<UInt64> guids;
        for (CTestTransporter* t : TestTransporters::live()) guids.push_back(t->guid());
        return guids;
    }
};

TEST_F(BusManagerDeviceMap, TwoDevicesAreListedInGuidOrderAndTheComputersDeviceComesLast) {
    startWithTwoDevices();

    std::vector<VelmorTarn::ITarnDevice*> devices;
    busManager().getDeviceList(devices, true);
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0]->getGUID(), kGuidLow);
    EXPECT_EQ(devices[1]->getGUID(), kGuidHigh);
    EXPECT_EQ(devices[2], busManager().getConnectionManagerDevice());
    EXPECT_TRUE(devices[2]->isStreamingDriver());
    // The computer's own node has no Tarn unit in its ROM: no plug-in was ever asked for it.
    EXPECT_EQ(TestTransporters::calls().size(), 2u);
    // Both nodes are claimed by this computer and open.
    for (UInt64 guid : {kGuidLow, kGuidHigh}) {
        EXPECT_NE(testNode(guid).enablerAddress(), CTransporter::kFreeAddress);
        EXPECT_TRUE(device(guid)->isOpen());
    }
}

TEST_F(BusManagerDeviceMap, GetDeviceListAppendsWithoutEmptyingTheList) {
    startWithTwoDevices();
    std::vector<VelmorTarn::ITarnDevice*> devices;
    busManager().getDeviceList(devices, false);
    busManager().getDeviceList(devices, false);
    ASSERT_EQ(devices.size(), 6u);
    EXPECT_EQ(devices[3], devices[0]);
}

TEST_F(BusManagerDeviceMap, ABusWithOnlyTheComputerHasAnEmptyMap) {
    start(SimNetwork::withComputerAnd());
    std::vector<VelmorTarn::ITarnDevice*> devices;
    busManager().getDeviceList(devices, false);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0], busManager().getConnectionManagerDevice());
    EXPECT_TRUE(busManager().getAvailableSampleRates(true).empty());
    EXPECT_TRUE(busManager().getAvailableSampleRates(false).empty());
    EXPECT_EQ(busManager().getClockMaster(), nullptr);
}

TEST_F(BusManagerDeviceMap, WithoutTheComputersStreamDeviceNoBusManagerIsMade) {
    std::filesystem::remove_all(hostPath("/System/Library/Extensions/Velmor1394StreamDevice.kext"));
    startNetwork(SimNetwork::withComputerAnd(TestNode{.guid = kGuidLow}));
    EXPECT_EQ(failureOf([&] { delete makeBusManager(); }), 1015);
    // Nothing was claimed, and the bus is left as it was found.
    EXPECT_EQ(testNode(kGuidLow).enablerAddress(), CTransporter::kFreeAddress);
    EXPECT_TRUE(TestTransporters::live().empty());
}

TEST_F(BusManagerDeviceMap, ANodeWithoutAPlugInIsLeftOut) {
    start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidLow}, TestNode{.guid = kGuidHigh, .tarnModel = 0x123456}));
    EXPECT_EQ(guidsInMap(), std::vector<UInt64>{kGuidLow});
    EXPECT_EQ(testNode(kGuidHigh).enablerAddress(), CTransporter::kFreeAddress);
}

TEST_F(BusManagerDeviceMap, ANodeAnotherComputerHoldsAtConstructionIsLeftOut) {
    start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidLow}, TestNode{.guid = kGuidHigh}));
    destroyBusManager();
    testNode(kGuidHigh).setEnablerAddress(kOtherComputersAddress);
    rebuildBusManager();
    EXPECT_EQ(guidsInMap(), std::vector<UInt64>{kGuidLow});
    EXPECT_EQ(testNode(kGuidHigh).enablerAddress(), kOtherComputersAddress);
}

TEST_F(BusManagerDeviceMap, ADeviceThatLeavesIsDeletedWithItsPlugsAndItsPeersForgetIt) {
    giveOutputsChannels();
    startWithTwoDevices();
    CTarnTransporter* low = device(kGuidLow);
    CTarnTransporter* high = device(kGuidHigh);
    VelmorTarn::ITarnPlug* lowOut = plug(low, kOut, kPlugTypeAudio);
    VelmorTarn::ITarnPlug* highIn = plug(high, kIn, kPlugTypeAudio);
    lowOut->connect(highIn, false);
    ASSERT_TRUE(high->isConnected());

    net().bus().setPresent(kGuidLow, false);
    reset();

    EXPECT_EQ(guidsInMap(), std::vector<UInt64>{kGuidHigh});
    EXPECT_EQ(liveTransporters(), std::vector<UInt64>{kGuidHigh});
    EXPECT_EQ(device(kGuidHigh), high);
    EXPECT_TRUE(connectionsOf(plug(high, kIn, kPlugTypeAudio)).empty());
    EXPECT_FALSE(high->isConnected());
}

TEST_F(BusManagerDeviceMap, ADeviceAnotherComputerTookAtAResetIsRemoved) {
    startWithTwoDevices();
    net().resetBus();  // test nodes give up their claims at a reset
    testNode(kGuidHigh).setEnablerAddress(kOtherComputersAddress);
    pump();

    EXPECT_EQ(guidsInMap(), std::vector<UInt64>{kGuidLow});
    EXPECT_EQ(testNode(kGuidHigh).enablerAddress(), kOtherComputersAddress);
    EXPECT_NE(testNode(kGuidLow).enablerAddress(), CTransporter::kFreeAddress);
}

TEST_F(BusManagerDeviceMap, ADeviceThatStaysKeepsItsObjectPlugsAndConnectionsAndIsRestarted) {
    giveOutputsChannels();
    startWithTwoDevices();
    CTarnTransporter* low = device(kGuidLow);
    CTarnTransporter* high = device(kGuidHigh);
    VelmorTarn::ITarnPlug* lowOut = plug(low, kOut, kPlugTypeAudio, 3);
    VelmorTarn::ITarnPlug* highIn = plug(high, kIn, kPlugTypeAudio, 5);
    const UInt32 lowOutID = lowOut->getPlugID();
    lowOut->connect(highIn, false);
    net().resetBus();
    // The devices lost their streams at the reset.
    for (UInt64 guid : {kGuidLow, kGuidHigh}) {
        script(guid).running[0] = script(guid).running[1] = false;
        script(guid).clearLog();
    }
    pump();

    EXPECT_EQ(device(kGuidLow), low);
    EXPECT_EQ(device(kGuidHigh), high);
    EXPECT_EQ(plug(low, kOut, kPlugTypeAudio, 3)->getPlugID(), lowOutID);
    EXPECT_EQ(connectionsOf(highIn), std::vector<VelmorTarn::ITarnPlug*>{lowOut});
    // Claimed again in the new generation and started again: the source's output, the listener's input.
    EXPECT_NE(testNode(kGuidLow).enablerAddress(), CTransporter::kFreeAddress);
    EXPECT_EQ(script(kGuidLow).log({"Start"}), (std::vector<std::string>{"Start(out)", "Start(in)"}));
    EXPECT_EQ(script(kGuidHigh).log({"Start"}), (std::vector<std::string>{"Start(in)"}));
}

// A device that answered wrongly while its plugs were read (or changed its streams without telling) is listed as
// it answers once it is claimed again at a bus reset, without an event of its own.
TEST_F(BusManagerDeviceMap, ADeviceClaimedAgainAtAResetHasItsPlugsReadAgain) {
    startWithTwoDevices();
    CTarnTransporter* low = device(kGuidLow);
    ASSERT_EQ(low->getNumPlugs(kOut, kPlugTypeAudio), 16u);
    ASSERT_EQ(low->getNumPlugs(kOut, kPlugTypeWordClock), 2u);
    script(kGuidLow).setSequences(kOut, 0, kPlugTypeAudio, 5);
    script(kGuidLow).stream(kOut, 1).sequenceTypes = {kPlugTypeMIDI};
    net().resetBus();
    pump();

    ASSERT_EQ(device(kGuidLow), low);
    EXPECT_EQ(low->getNumPlugs(kOut, kPlugTypeAudio), 5u);
    EXPECT_EQ(low->getNumPlugs(kOut, kPlugTypeWordClock), 1u);
    EXPECT_EQ(device(kGuidHigh)->getNumPlugs(kOut, kPlugTypeAudio), 16u);
}

TEST_F(BusManagerDeviceMap, ADeviceThatCannotBeRestartedDoesNotKeepTheOthersSilent) {
    giveOutputsChannels();
    startWithTwoDevices();
    plug(device(kGuidLow), kOut, kPlugTypeAudio)->connect(plug(device(kGuidHigh), kIn, kPlugTypeAudio), false);
    net().resetBus();
    for (UInt64 guid : {kGuidLow, kGuidHigh}) {
        script(guid).running[0] = script(guid).running[1] = false;
        script(guid).clearLog();
    }
    script(kGuidLow).fail("Start", -4162);
    pump();
    EXPECT_EQ(guidsInMap(), (std::vector<UInt64>{kGuidLow, kGuidHigh}));
    EXPECT_EQ(script(kGuidHigh).log({"Start"}), (std::vector<std::string>{"Start(in)"}));
}

TEST_F(BusManagerDeviceMap, ADeviceThatComesBackAfterLeavingIsANewObject) {
    startWithTwoDevices();
    net().bus().setPresent(kGuidHigh, false);
    reset();
    net().bus().setPresent(kGuidHigh, true);
    reset();
    EXPECT_EQ(guidsInMap(), (std::vector<UInt64>{kGuidLow, kGuidHigh}));
    ASSERT_NE(device(kGuidHigh), nullptr);
    EXPECT_TRUE(device(kGuidHigh)->isOpen());
    EXPECT_FALSE(device(kGuidHigh)->isConnected());
}

TEST_F(BusManagerDeviceMap, ForceRecacheOnAnUnchangedBusClaimsEveryDeviceAgainAndRemovesNothing) {
    startWithTwoDevices();
    const std::vector<UInt64> before = guidsInMap();
    CTarnTransporter* low = device(kGuidLow);
    testing::internal::CaptureStdout();
    busManager().forceRecache();
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_EQ(guidsInMap(), before);
    EXPECT_EQ(device(kGuidLow), low);
    EXPECT_NE(trace.find("CTarnBusManager::busRest called\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("found - marked as seen\n"), std::string::npos) << trace;
}

TEST_F(BusManagerDeviceMap, TheUpdateRunsBeforeTheApplicationsObserversOfTheBusChange) {
    startWithTwoDevices();
    struct Counter : VelmorTarn::Observer {
        Counter(VelmorTarn::Subject* subject, CTarnBusManager* watched) : Observer(subject, true), manager(watched) {}
        void event() override { seen = manager->getDeviceMap().size(); }
        CTarnBusManager* manager;
        std::size_t seen = 99;
    } counter(busManager().getBusChangeSubject(), &busManager());
    net().bus().setPresent(kGuidLow, false);
    reset();
    EXPECT_EQ(counter.seen, 1u);
}

// The bus change is delivered on this thread's run loop: while a worker holds the enabler's objects on loan, it
// waits for the loan's end instead of changing the device map under the worker. A change the worker must know of,
// it hears from the bus; the notification still comes once the loan ends, and the program's observers hear it.
TEST_F(BusManagerDeviceMap, WhileAWorkerHoldsTheObjectsABusChangeWaitsAndTheWorkerCanHearItFromTheBus) {
    startWithTwoDevices();
    struct Counter : VelmorTarn::Observer {
        explicit Counter(VelmorTarn::Subject* subject) : Observer(subject, true) {}
        void event() override { ++events; }
        int events = 0;
    } observer(busManager().getBusChangeSubject());
    std::promise<void> lent;
    std::promise<void> hear;
    std::promise<std::pair<bool, bool>> heard;  // the change heard, and heard a second time
    std::promise<void> giveBack;
    std::thread worker([&] {
        const VelmorTarn::EnablerLoan loan;
        lent.set_value();
        hear.get_future().wait();
        const bool first = busManager().hearBusChangeNotHeard();
        heard.set_value({first, busManager().hearBusChangeNotHeard()});
        giveBack.get_future().wait();
    });
    lent.get_future().wait();
    net().bus().setPresent(kGuidLow, false);
    net().resetBus();
    pump();
    EXPECT_EQ(guidsInMap(), (std::vector<UInt64>{kGuidLow, kGuidHigh}));
    EXPECT_EQ(testNode(kGuidHigh).enablerAddress(), CTransporter::kFreeAddress);
    EXPECT_EQ(observer.events, 0);

    hear.set_value();
    const auto [heardFirst, heardAgain] = heard.get_future().get();
    EXPECT_TRUE(heardFirst);
    EXPECT_FALSE(heardAgain) << "a change heard is not heard again";
    EXPECT_EQ(guidsInMap(), std::vector<UInt64>{kGuidHigh});
    EXPECT_NE(testNode(kGuidHigh).enablerAddress(), CTransporter::kFreeAddress);
    EXPECT_EQ(observer.events, 0);

    giveBack.set_value();
    worker.join();
    pump();
    EXPECT_GT(observer.events, 0);
    EXPECT_EQ(guidsInMap(), std::vector<UInt64>{kGuidHigh});
    EXPECT_NE(testNode(kGuidHigh).enablerAddress(), CTransporter::kFreeAddress);
}

// A change the worker heard and had handled is not handled a second time when its notification comes at the loan's
// end: the devices are not claimed again nor their streams' resources taken again (no lock reaches the bus), and the
// program's observers are told of it all the same. A forced recache afterwards claims them again, as it always does.
TEST_F(BusManagerDeviceMap, AChangeHeardOnAWorkerIsHandledOnceWhenItsNotificationComes) {
    giveOutputsChannels();
    startWithTwoDevices();
    plug(device(kGuidLow), kOut, kPlugTypeAudio)->connect(plug(device(kGuidHigh), kIn, kPlugTypeAudio), false);
    struct Counter : VelmorTarn::Observer {
        explicit Counter(VelmorTarn::Subject* subject) : Observer(subject, true) {}
        void event() override { ++events; }
        int events = 0;
    } observer(busManager().getBusChangeSubject());
    std::promise<void> lent;
    std::promise<void> hear;
    std::promise<bool> heard;
    std::promise<void> giveBack;
    std::thread worker([&] {
        const VelmorTarn::EnablerLoan loan;
        lent.set_value();
        hear.get_future().wait();
        heard.set_value(busManager().hearBusChangeNotHeard());
        giveBack.get_future().wait();
    });
    lent.get_future().wait();
    net().resetBus();
    hear.set_value();
    EXPECT_TRUE(heard.get_future().get());
    EXPECT_NE(testNode(kGuidHigh).enablerAddress(), CTransporter::kFreeAddress) << "handled on the worker";
    clearLogs();

    giveBack.set_value();
    worker.join();
    pump();

    EXPECT_EQ(locksOnTheBus(), 0u);
    EXPECT_GT(observer.events, 0);
    busManager().forceRecache();
    EXPECT_GT(locksOnTheBus(), 0u);
}

// The device a failure named goes with the map's entry: asked afterwards, the bus manager names none, never a device
// deleted.
TEST_F(BusManagerDeviceMap, TheDeviceAFailureNamedIsNamedNoMoreOnceItLeavesTheMap) {
    startWithTwoDevices();
    busManager().setIDeviceObject(device(kGuidLow));
    net().bus().setPresent(kGuidLow, false);
    reset();
    EXPECT_EQ(busManager().getIDeviceObject(), nullptr);
}

TEST_F(BusManagerDeviceMap, ClearUnconnectedDevicesKeepsConnectedOnesAndTheNextResetBringsTheRestBack) {
    giveOutputsChannels();
    start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidHigh}, TestNode{.guid = kGuidLow},
                                      TestNode{.guid = kGuidThird}));
    plug(device(kGuidLow), kOut, kPlugTypeAudio)->connect(plug(device(kGuidHigh), kIn, kPlugTypeAudio), false);

    busManager().clearUnconnectedDevices();
    EXPECT_EQ(guidsInMap(), (std::vector<UInt64>{kGuidLow, kGuidHigh}));
    reset();
    EXPECT_EQ(guidsInMap(), (std::vector<UInt64>{kGuidLow, kGuidHigh, kGuidThird}));
}

TEST_F(BusManagerDeviceMap, PlaceholdersAreOwnedListedBeforeTheComputerAndDestroyed) {
    start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidLow}));
    auto* placeholder = new TarnPlaceholderDevice();
    VelmorTarn::ITarnDevice* live = device(kGuidLow);
    std::vector<VelmorTarn::ITarnDevice*> offered{nullptr, placeholder, live};
    busManager().addPlaceholderDevices(offered);
    EXPECT_EQ(placeholder->getBusManager(), &busManager());

    std::vector<VelmorTarn::ITarnDevice*> withPlaceholders;
    busManager().getDeviceList(withPlaceholders, true);
    EXPECT_EQ(withPlaceholders, (std::vector<VelmorTarn::ITarnDevice*>{live, placeholder, &computer()}));
    std::vector<VelmorTarn::ITarnDevice*> without;
    busManager().getDeviceList(without, false);
    EXPECT_EQ(without, (std::vector<VelmorTarn::ITarnDevice*>{live, &computer()}));

    busManager().destroyAllPlaceholderDevices();
    std::vector<VelmorTarn::ITarnDevice*> after;
    busManager().getDeviceList(after, true);
    EXPECT_EQ(after.size(), 2u);
    // One left for the destructor.
    std::vector<VelmorTarn::ITarnDevice*> more{new TarnPlaceholderDevice()};
    busManager().addPlaceholderDevices(more);
}

TEST_F(BusManagerDeviceMap, MetadataContainerAndDeviceOrderAreHeldAsOwned) {
    start(SimNetwork::withComputerAnd());
    VelmorTarn::ITarnOpaqueMetadataContainer* held = busManager().getMetadataContainer();
    ASSERT_NE(held, nullptr);
    busManager().setMetadataContainer(nullptr);
    EXPECT_EQ(busManager().getMetadataContainer(), held);
    EXPECT_EQ(busManager().detachMetadataContainer(), held);
    EXPECT_EQ(busManager().detachMetadataContainer(), nullptr);
    delete held;
    busManager().setMetadataContainer(new TarnOpaqueMetadataContainer());
    EXPECT_NE(busManager().getMetadataContainer(), nullptr);

    EXPECT_EQ(busManager().getDeviceOrder(), nullptr);
    testing::internal::CaptureStdout();
    busManager().setDeviceOrder(new DeviceOrder({1, 2}));
    auto* second = new DeviceOrder({3});
    busManager().setDeviceOrder(second);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DeviceOrder::~DeviceOrder()\n");
    EXPECT_EQ(busManager().getDeviceOrder(), second);

    busManager().setIDeviceObject(&computer());
    EXPECT_EQ(busManager().getIDeviceObject(), &computer());
    busManager().setNickname("Stage left");
    EXPECT_EQ(busManager().getNickname(), "Stage left");
    EXPECT_EQ(busManager().getItCMS(), tCMS::gettCMS());
}

TEST_F(BusManagerDeviceMap, BusGenerationIsTheBussAndTheStateTextIsTheDeclarationAlone) {
    start(SimNetwork::withComputerAnd());
    UInt32 generation = 0;
    EXPECT_EQ(busManager().getBusGeneration(&generation), noErr);
    EXPECT_EQ(generation, net().bus().generation());
    const std::vector<char> text = busManager().serialiseToXML();
    EXPECT_EQ(text.size(), 23u);
    EXPECT_EQ(std::string(text.data()), "<?xml version=\"1.0\"?>\n");
    EXPECT_EQ(text.back(), '\0');
    EXPECT_EQ(busManager().getInterface()->GetConnectionGeneration(&generation), kTarnNoConnectionGeneration);
    EXPECT_EQ(busManager().getBus()->GetConnectionGeneration(&generation), kTarnNoConnectionGeneration);
}

TEST_F(BusManagerDeviceMap, TheDumpListsEveryDeviceByGuidAndTheComputerLast) {
    giveOutputsChannels();
    startWithTwoDevices();
    plug(device(kGuidLow), kOut, kPlugTypeAudio)->connect(plug(device(kGuidHigh), kIn, kPlugTypeAudio), false);
    std::ostringstream out;
    testing::internal::CaptureStdout();
    out << std::hex;
    busManager().debug(out);
    const std::string dump = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.str(), "BusManager: Device list\n-----------------------\nDevice - key 4c7e150000000100\n"
                         "Device - key 4c7e150000000200\n");
    EXPECT_NE(dump.find("Got name strings \n"), std::string::npos);
    EXPECT_NE(dump.find("\t\t\t===> Plug Name: "), std::string::npos) << dump;
}

}  // namespace
}  // namespace tarn_test
