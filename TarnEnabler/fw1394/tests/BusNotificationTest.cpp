// How bus changes reach the rest of the system: IOKit notifications on the controller or an open node make the
// bus recache and raise the interface's bus-change subject.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "C1394Bus.h"
#include "C1394Device.h"
#include "CIOKitNotificationSubject.h"
#include "FireWireTestStack.h"

namespace {

using fwsim::TestNode;

// Appends its name to a shared journal when raised; optionally reads the bus's generation at that moment.
class Recorder : public VelmorTarn::Observer {
public:
    Recorder(VelmorTarn::Subject* subject, bool atEnd, std::string name, std::vector<std::string>& journal)
        : Observer(subject, atEnd), m_name(std::move(name)), m_journal(journal) {}
    void event() override { m_journal.push_back(m_name); }

private:
    std::string m_name;
    std::vector<std::string>& m_journal;
};

class BusNotificationTest : public ::testing::Test {
protected:
    VelmorTarn::Subject* busChange() { return stack.interface().GetBusResetDoneCallBackSubject(); }
    UInt32 mapGeneration() {
        C1394Bus::TopologyMap* map = nullptr;
        stack.bus().GetTopologyMap(&map);
        return map ? map->getGeneration() : 0xFFFFFFFF;
    }
    void post(fwsim::EntryId entry, UInt32 message) { net.network().registry().postMessage(entry, message); }

    fwsim::SimNetwork net = fwsim::SimNetwork::withComputerAnd(TestNode{}, TestNode{});
    fw1394test::FireWireStack stack;
    std::vector<std::string> journal;
};

TEST_F(BusNotificationTest, BusResetRecachesThenRaisesFrontObserversFirst) {
    Recorder application(busChange(), true, "application", journal);
    Recorder manager(busChange(), false, "bus manager", journal);
    net.resetBus();
    EXPECT_TRUE(journal.empty());  // delivered on the run loop
    EXPECT_NE(mapGeneration(), net.bus().generation());
    fw1394test::PumpRunLoop();
    EXPECT_EQ(journal, (std::vector<std::string>{"bus manager", "application"}));
    EXPECT_EQ(mapGeneration(), net.bus().generation());
}

TEST_F(BusNotificationTest, ControllerResumeRecaches) {
    Recorder application(busChange(), true, "application", journal);
    post(net.controller().entry(), kIOMessageServiceIsResumed);
    fw1394test::PumpRunLoop();
    EXPECT_EQ(journal.size(), 1u);
}

TEST_F(BusNotificationTest, TopologyChangeOnANodeRecaches) {
    C1394Device device(&stack.bus(), stack.node(net.node(1).guid()));
    ASSERT_EQ(device.open(), noErr);
    Recorder application(busChange(), true, "application", journal);
    post(net.controller().entryOf(net.node(1).guid()), kIOFWMessageTopologyChanged);
    fw1394test::PumpRunLoop();
    EXPECT_EQ(journal.size(), 1u);
}

TEST_F(BusNotificationTest, CloseRequestOnANodeRecachesOnlyWhenTheMapIsStale) {
    Recorder application(busChange(), true, "application", journal);
    // The computer's own node: its notifications were hooked before the controller's, so they arrive first.
    const fwsim::EntryId node = net.controller().entryOf(net.computer().guid());
    post(node, kIOFWMessageServiceIsRequestingClose);
    fw1394test::PumpRunLoop();
    EXPECT_TRUE(journal.empty());

    // The request is looked at when it arrives, ahead of the reset's own messages on the node.
    post(node, kIOFWMessageServiceIsRequestingClose);
    net.bus().reset();
    fw1394test::PumpRunLoop();
    // Once for the node's request, which found the map stale, once for the reset's topology change.
    EXPECT_EQ(journal.size(), 2u);
    EXPECT_EQ(mapGeneration(), net.bus().generation());
}

TEST_F(BusNotificationTest, OtherMessagesChangeNothing) {
    Recorder application(busChange(), true, "application", journal);
    post(net.controller().entry(), kIOFWMessageServiceIsRequestingClose);
    post(net.controller().entryOf(net.node(1).guid()), kIOMessageServiceIsResumed);
    fw1394test::PumpRunLoop();
    EXPECT_TRUE(journal.empty());
}

// What a bus manager does on a bus change: it drops the devices that left, from inside the raise.
class DropsDevice : public VelmorTarn::Observer {
public:
    DropsDevice(VelmorTarn::Subject* subject, std::unique_ptr<C1394Device>& device)
        : Observer(subject, false), m_device(device) {}
    void event() override { m_device.reset(); }

private:
    std::unique_ptr<C1394Device>& m_device;
};

TEST_F(BusNotificationTest, ANodeThatLeftCanBeDroppedFromInsideTheBusChange) {
    const UInt64 leaving = net.node(1).guid();
    auto device = std::make_unique<C1394Device>(&stack.bus(), stack.node(leaving));
    ASSERT_EQ(device->open(), noErr);
    DropsDevice manager(busChange(), device);
    Recorder application(busChange(), true, "application", journal);
    net.bus().setPresent(leaving, false);
    net.resetBus();
    UInt32 value = 0;
    EXPECT_NE(device->ReadQuadlet(0xFFFF'F000'0400ull, &value, nullptr), noErr);
    fw1394test::PumpRunLoop();
    EXPECT_EQ(device, nullptr);
    EXPECT_FALSE(journal.empty());
    IEEE1394DeviceObject* found = nullptr;
    EXPECT_FALSE(stack.bus().SearchDeviceByGUID(leaving, &found));
    // The node comes back: a new object opens it afresh.
    net.bus().setPresent(leaving, true);
    net.resetBus();
    fw1394test::PumpRunLoop();
    C1394Device again(&stack.bus(), stack.node(leaving));
    EXPECT_EQ(again.open(), noErr);
}

TEST_F(BusNotificationTest, ANodesOwnNotificationMayEndItsDevice) {
    auto device = std::make_unique<C1394Device>(&stack.bus(), stack.node(net.node(1).guid()));
    ASSERT_EQ(device->open(), noErr);
    DropsDevice manager(busChange(), device);
    // The node's own observer recaches, and the raise that follows destroys the node's shared state.
    post(net.controller().entryOf(net.node(1).guid()), kIOFWMessageTopologyChanged);
    fw1394test::PumpRunLoop();
    EXPECT_EQ(device, nullptr);
    post(net.controller().entryOf(net.node(1).guid()), kIOFWMessageTopologyChanged);
    fw1394test::PumpRunLoop();
}

TEST(BusChangeSubject, IOFireWireLibsResetDoneCallbackAloneRaisesNothing) {
    fwsim::SimNetwork net = fwsim::SimNetwork::withComputerAnd(TestNode{});
    C1394Interface interface(fw1394test::FirstInterface());
    ASSERT_EQ(interface.open(), noErr);
    std::vector<std::string> journal;
    Recorder application(interface.GetBusResetDoneCallBackSubject(), true, "application", journal);
    net.resetBus();
    fw1394test::PumpRunLoop();
    EXPECT_TRUE(journal.empty());
}

TEST(BusChangeSubject, ADestroyedBusNoLongerObservesOrRaises) {
    fwsim::SimNetwork net = fwsim::SimNetwork::withComputerAnd(TestNode{});
    C1394Interface interface(fw1394test::FirstInterface());
    CAutoOpener<C1394Interface> opener(&interface);
    std::vector<std::string> journal;
    Recorder application(interface.GetBusResetDoneCallBackSubject(), true, "application", journal);
    {
        IEEE1394BusObject* handle = nullptr;
        interface.GetLocalBusOID(&handle);
        C1394Bus bus(&interface, handle);
        EXPECT_EQ(journal.size(), 1u);  // the first snapshot is announced too
    }
    net.resetBus();
    fw1394test::PumpRunLoop();
    EXPECT_EQ(journal.size(), 1u);
}

// --- The notification subject on its own.

class Counter : public CIOKitNotificationObserver {
public:
    using CIOKitNotificationObserver::CIOKitNotificationObserver;
    void event() override { messages.push_back(m_notificationSubject->getMessageType()); }
    std::vector<UInt32> messages;
};

TEST(CIOKitNotificationSubject, DeliversWhileObservedAndStopsWithTheLastObserver) {
    fwsim::SimNetwork net = fwsim::SimNetwork::withComputerAnd(TestNode{});
    CIOKitNotificationSubject subject(fw1394::IOObjectOf(fw1394test::FirstInterface()), "IOGeneralInterest");
    auto counter = std::make_unique<Counter>(&subject, true);
    net.network().registry().postMessage(net.controller().entry(), 0x1234);
    fw1394test::PumpRunLoop();
    EXPECT_EQ(counter->messages, (std::vector<UInt32>{0x1234}));
    counter.reset();  // the last observer unhooks the subject
    net.network().registry().postMessage(net.controller().entry(), 0x5678);
    Counter late(&subject, true);  // hooks anew: the message of the unhooked time is not seen
    fw1394test::PumpRunLoop();
    EXPECT_TRUE(late.messages.empty());
}

TEST(CIOKitNotificationSubject, CallbackWithoutASubjectRaises) {
    EXPECT_THROW(CIOKitNotificationSubject::callBack(nullptr, 0, 0, nullptr), ETarnCode);
}

}  // namespace
