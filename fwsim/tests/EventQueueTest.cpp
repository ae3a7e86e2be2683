// The simulated bus's future events: run in time order when virtual time reaches them, never early, never
// nested, and only by the outermost entry into the bus.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlatformClock.h"
#include "fwsim/bus/EventQueue.h"
#include "fwsim/testing/SimNetwork.h"

using namespace fwsim;

TEST(EventQueue, EventsRunInTimeOrderOnceTheirTimeHasCome) {
    platform::VirtualTimeScope virtualTime;
    EventQueue queue;
    std::vector<std::string> ran;
    // This event is scheduled before the one at 5 ms but runs after it: the due time decides, and
    // events with equal times run in the order they were scheduled.
    queue.scheduleInMs(10, [&] { ran.push_back("b at 10"); });
    queue.scheduleInMs(5, [&] { ran.push_back("a at 5"); });
    const UInt64 cancelled = queue.scheduleInMs(7, [&] { ran.push_back("cancelled"); });
    queue.scheduleInMs(10, [&] {
        ran.push_back("c at 10");
        // Scheduled for a time already reached: runs in the same pass; later ones wait.
        queue.scheduleInMs(0, [&] { ran.push_back("d now"); });
        queue.scheduleInMs(1, [&] { ran.push_back("e at 11"); });
    });
    EXPECT_TRUE(queue.cancel(cancelled));
    // A second cancel of the same id reports false, since the event is already gone.
    EXPECT_FALSE(queue.cancel(cancelled));

    queue.runDue();
    EXPECT_TRUE(ran.empty());
    // One microsecond short of 10 ms, so only the event at 5 ms may run.
    platform::Clock::advanceUs(9'999);
    queue.runDue();
    EXPECT_EQ(ran, (std::vector<std::string>{"a at 5"}));
    platform::Clock::advanceUs(1);
    queue.runDue();
    EXPECT_EQ(ran, (std::vector<std::string>{"a at 5", "b at 10", "c at 10", "d now"}));
    EXPECT_EQ(queue.pendingCount(), 1u);
    // The event was scheduled by one that ran at 10,000 us, so 1 ms later is 11,000 us.
    EXPECT_EQ(queue.nextDueUs(), 11'000u);
}

TEST(EventQueue, TheBusRunsDueEventsBeforeATransactionFromOutside) {
    platform::VirtualTimeScope virtualTime;
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    Bus& bus = net.bus();
    const UInt32 before = bus.generation();
    bus.events().scheduleInMs(3, [&] { bus.reset(); });

    platform::Clock::advanceUs(2'000);
    // At 2 ms the reset due at 3 ms has to wait, and the generation stays as it was.
    net.fromComputer(Request::readQuadlet(nodeIdOf(1), kConfigRomOffset));
    EXPECT_EQ(bus.generation(), before);

    platform::Clock::advanceUs(1'000);
    // The clock now stands at 3 ms. Moving it runs nothing by itself; the reset happens when this
    // read enters the bus.
    net.fromComputer(Request::readQuadlet(nodeIdOf(1), kConfigRomOffset));
    EXPECT_EQ(bus.generation(), before + 1);

    bus.events().scheduleInMs(5, [&] { bus.reset(); });
    // No transaction is sent here: advanceMs() itself runs the events that became due.
    net.advanceMs(5);
    EXPECT_EQ(bus.generation(), before + 2);
}

TEST(EventQueue, ARunDueCalledByARunningEventReturnsAtOnce) {
    platform::VirtualTimeScope virtualTime;
    EventQueue queue;
    std::vector<std::string> ran;
    queue.scheduleInMs(1, [&] {
        ran.push_back("first");
        // Both events are due, yet this inner call must not start the second one. If it did,
        // "second" would come before "first done". The outer runDue() picks it up afterwards.
        queue.runDue();
        ran.push_back("first done");
    });
    queue.scheduleInMs(1, [&] { ran.push_back("second"); });
    platform::Clock::advanceUs(1'000);
    queue.runDue();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "first done", "second"}));
    EXPECT_EQ(queue.pendingCount(), 0u);
}

TEST(EventQueue, TheBusRunsDueEventsBeforeTakingASubmittedTransaction) {
    platform::VirtualTimeScope virtualTime;
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    Bus& bus = net.bus();
    const UInt32 before = bus.generation();
    bus.events().scheduleInMs(3, [&] { bus.reset(); });
    Request request = Request::readQuadlet(nodeIdOf(1), kConfigRomOffset).inGeneration(before);
    request.source = net.computer().nodeId();

    platform::Clock::advanceUs(3'000);
    // Entering the bus runs the overdue reset first, so the generation has already moved on when
    // the request is taken.
    const UInt64 id = bus.submit(request);
    EXPECT_EQ(bus.generation(), before + 1);
    EXPECT_EQ(bus.events().pendingCount(), 0u);
    // Taken in the new generation, the request of the old one fails as lost to the reset, and never reaches the
    // node.
    net.node(1).clearLog();
    EXPECT_EQ(bus.complete(id)->status, kIOFireWireBusReset);
    EXPECT_TRUE(net.node(1).log().empty());
}
