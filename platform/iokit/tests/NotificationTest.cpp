// Interest notifications: the simulated kernel posts messages on bus resets; they reach the callback only when
// the run loop holding the port's source runs.
#include <gtest/gtest.h>

#include "IOKitTestSupport.h"
#include "fwsim/testing/SimNetwork.h"

using namespace fwsim;
using namespace iokittest;

namespace {

// The tests register interest in a service, reset the simulated bus and compare the messages that
// arrive with an expected list. A reset queues messages on the notification port; pump() runs the
// loop, which passes them to a static callback, and that appends them to the object given as its
// context pointer. A helper class owns the port, its run-loop source and the notifications, and
// releases them in that dependency order. Nothing may be expected in the list before the loop has
// run with the source attached.
struct Received {
    std::vector<std::pair<io_service_t, UInt32>> messages;
    static void callback(void* refcon, io_service_t service, natural_t type, void*) {
        static_cast<Received*>(refcon)->messages.emplace_back(service, type);
    }
};

// Destroy it on the thread that attached the source, because the destructor removes the source
// from the current thread's run loop.
class Watch {
public:
    // The default initialiser of the added flag runs before this body, so the true set by
    // addToLoop() is kept.
    explicit Watch(bool addToRunLoop = true) : port(IONotificationPortCreate(kIOMasterPortDefault)) {
        if (addToRunLoop) addToLoop();
    }
    ~Watch() {
        // Notifications go first, then the source, then the port: both of the former depend on the
        // port, and the source is owned by it.
        for (io_object_t n : notifications) IOObjectRelease(n);
        if (added) CFRunLoopRemoveSource(CFRunLoopGetCurrent(), IONotificationPortGetRunLoopSource(port),
                                         kCFRunLoopDefaultMode);
        IONotificationPortDestroy(port);
    }
    void addToLoop() {
        CFRunLoopAddSource(CFRunLoopGetCurrent(), IONotificationPortGetRunLoopSource(port), kCFRunLoopDefaultMode);
        added = true;
    }
    // The handle is kept for the destructor to release. A test that releases it early must also
    // take it out of the list. The receiver is passed by address, so it must outlive deliveries.
    io_object_t on(io_service_t service, Received& into) {
        io_object_t notification = IO_OBJECT_NULL;
        EXPECT_EQ(IOServiceAddInterestNotification(port, service, kIOGeneralInterest, Received::callback, &into,
                                                   &notification),
                  KERN_SUCCESS);
        notifications.push_back(notification);
        return notification;
    }

    IONotificationPortRef port;
    std::vector<io_object_t> notifications;
    bool added = false;
};

// The computer's own node: the first child of the controller in the service plane.
io_service_t computerNode() { return children(services("IOFireWireController").at(0), kIOServicePlane).at(0); }

}  // namespace

TEST(IOKitNotifications, ABusResetPostsTopologyChangedWhichArrivesOnlyWhenTheRunLoopRuns) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    const io_service_t controller = services("IOFireWireController").at(0);
    const io_service_t computer = computerNode();
    Watch watch;
    Received onController, onComputer;
    watch.on(controller, onController);
    watch.on(computer, onComputer);
    const UInt32 before = net.bus().generation();

    net.resetBus();
    EXPECT_EQ(net.bus().generation(), before + 1);
    // The generation has already moved, yet the list is empty: the reset is immediate and its
    // messages wait for the loop.
    EXPECT_TRUE(onComputer.messages.empty());

    pump();
    // The computer's node hears the whole reset; the controller stays silent, so a client of both hears it once.
    EXPECT_EQ(onComputer.messages, (decltype(onComputer.messages){{computer, kIOMessageServiceIsSuspended},
                                                                  {computer, kIOMessageServiceIsResumed},
                                                                  {computer, kIOFWMessageTopologyChanged}}));
    EXPECT_TRUE(onController.messages.empty());
}

TEST(IOKitNotifications, NodesThatStayAreResumedAndANodeThatLeavesIsAskedToClose) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{}, TestNode{});
    // Index 0 is the computer, 1 the node that stays and 2 the node that leaves.
    const std::vector<io_object_t> nodes = children(services("IOFireWireController").at(0), kIOServicePlane);
    Watch watch;
    Received staying, leaving;
    watch.on(nodes[1], staying);
    watch.on(nodes[2], leaving);

    // The node is marked absent before the reset, so that the reset is what finds it gone.
    net.bus().setPresent(net.node(2).guid(), false);
    net.resetBus();
    pump();

    // A remote node that stays gets this single message, against three for the computer's node.
    EXPECT_EQ(staying.messages, (decltype(staying.messages){{nodes[1], kIOMessageServiceIsResumed}}));
    EXPECT_EQ(leaving.messages, (decltype(leaving.messages){{nodes[2], kIOFWMessageServiceIsRequestingClose}}));
}

TEST(IOKitNotifications, AReleasedNotificationDeliversNothingEvenWhatWasAlreadyQueued) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    Watch watch;
    Received received;
    const io_object_t notification = watch.on(computerNode(), received);
    // One reset comes before the release and one after it, so the empty list covers both messages
    // already queued and messages of a later reset.
    net.resetBus();
    IOObjectRelease(notification);
    // The notification is already released; leaving it in the list would make the destructor
    // release it a second time.
    watch.notifications.clear();
    net.resetBus();
    pump();
    EXPECT_TRUE(received.messages.empty());
}

TEST(IOKitNotifications, MessagesWaitForThePortSourceToJoinARunLoop) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    Watch watch(false);
    Received received;
    watch.on(computerNode(), received);
    net.resetBus();
    // The loop does run here, but without the port's source it finds nothing to deliver.
    pump();
    EXPECT_TRUE(received.messages.empty());
    watch.addToLoop();
    pump();
    // The count is the three messages a reset sends to the computer's node, so waiting neither
    // lost nor repeated one.
    EXPECT_EQ(received.messages.size(), 3u);
}

TEST(IOKitNotifications, OnlyGeneralInterestIsOfferedAndAServiceIsRequired) {
    SimNetwork net = SimNetwork::withComputerAnd();
    Watch watch;
    Received received;
    io_object_t notification = IO_OBJECT_NULL;
    const io_service_t controller = services("IOFireWireController").at(0);
    // The call is made directly because on() expects success.
    EXPECT_EQ(IOServiceAddInterestNotification(watch.port, controller, "IOBusyInterest", Received::callback,
                                               &received, &notification),
              kIOReturnUnsupported);
    EXPECT_EQ(IOServiceAddInterestNotification(watch.port, 0xDEAD, kIOGeneralInterest, Received::callback, &received,
                                               &notification),
              kIOReturnNoDevice);
    // The variable started as null and both failed calls left it so; there is nothing to release.
    EXPECT_EQ(notification, IO_OBJECT_NULL);
}
