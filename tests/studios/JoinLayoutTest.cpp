// The part of a join of TarnCoupla that finds the bus without room first, worked by hand as the join asks the bus
// step by step.
#include <gtest/gtest.h>

#include "JoinRequest.h"

namespace tarn_test::studios {
namespace {

TEST(JoinShortage, ThePartThatFindsNoRoomIsTheFirstToAskForWhatIsNoLongerThere) {
    using Part = JoinShortage::Part;
    const StudioDevice sending;
    const StudioDevice joining;
    struct Case {
        const char* what;
        int freeChannels;
        int freeUnits;
        BusShare sender;    // a device sending before the join: units, channels
        BusShare device;    // the joining device
        BusShare computer;  // all the computer's streams
        int newComputerStreams;
        bool outputKeptRunning;
        bool slowsDown;
        JoinShortage expected;
    };
    const Case cases[] = {
        {"everything fits", 10, 1000, {&sending, 300, 2}, {&joining, 300, 2}, {nullptr, 300, 3}, 1, true, false, {}},
        {"the device's channels", 3, 1000, {&sending, 300, 2}, {&joining, 300, 2}, {nullptr, 100, 1}, 1, true, false,
         {Part::Device, true}},
        {"the computer's new stream, beside the device's channels", 4, 1000, {&sending, 300, 2}, {&joining, 300, 2},
         {nullptr, 100, 1}, 1, true, false, {Part::Computer, true}},
        {"the computer's streams for the devices joined before hold their channels", 5, 1000, {&sending, 300, 2},
         {&joining, 300, 1}, {nullptr, 100, 3}, 1, true, false, {Part::Computer, true}},
        {"a device whose output its first connection stopped takes its channels after the computer's new stream", 4,
         1000, {&sending, 0, 2}, {&joining, 0, 2}, {nullptr, 100, 1}, 1, false, false, {Part::Device, true}},
        {"a device whose output its first connection stopped, with a channel to spare", 5, 1000, {&sending, 0, 2},
         {&joining, 0, 2}, {nullptr, 100, 1}, 1, false, false, {}},
        {"the device's units", 10, 500, {&sending, 300, 2}, {&joining, 300, 2}, {nullptr, 100, 1}, 1, true, false,
         {Part::Device, false}},
        {"the computer's units, all its streams'", 10, 650, {&sending, 300, 2}, {&joining, 300, 2},
         {nullptr, 100, 2}, 1, true, false, {Part::Computer, false}},
        {"the channels go before the units: the computer's new stream", 4, 650, {&sending, 300, 2},
         {&joining, 300, 2}, {nullptr, 100, 1}, 1, true, false, {Part::Computer, true}},
        {"units the devices sending lack once the join slows the bus down", 10, 250, {&sending, 300, 2},
         {&joining, 300, 2}, {nullptr, 100, 1}, 1, true, true, {Part::Device, false}},
        {"units the devices sending lacked already", 10, 250, {&sending, 300, 2}, {&joining, 300, 2},
         {nullptr, 100, 1}, 1, true, false, {Part::Another, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BusVerdict verdict;
        verdict.freeChannels = c.freeChannels;
        verdict.freeUnits = c.freeUnits;
        verdict.shares = {c.sender, c.device, c.computer};
        EXPECT_EQ(shortageOfJoin(verdict, c.newComputerStreams, c.outputKeptRunning, c.slowsDown), c.expected);
    }
}

}  // namespace
}  // namespace tarn_test::studios
