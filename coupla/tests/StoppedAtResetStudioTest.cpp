// Devices of the built-in studio joined through their Devices menu entries, then a bus reset in whose second another
// bus client takes the room their streams held: the streams that cannot take it again stop. The person is told which
// and why in a window of its own, their entries lose their check marks, the hand-off file holds no link of them, and
// no input of the network listens where nothing of it sends; what still runs runs on.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "HeardLinks.h"
#include "JoiningFixture.h"

namespace tarn_test {
namespace {

constexpr UInt64 kKSV = 0x4C7E15F000070001ull;
constexpr UInt64 kQD4 = 0x4C7E1500000000D4ull;
constexpr UInt64 kRJ6 = 0x4C7E1500000000E6ull;

class StoppedAtResetOnStudio : public JoiningFixture {
protected:
    StoppedAtResetOnStudio() {
        startStudio(fwsim::SimNetwork::defaultStudio());
        attachDevicesMenu();
    }
    std::set<HeardLink> heard() {
        std::vector<VelmorTarn::ITarnDevice*> devices;
        m_container->getAllDevices(devices);
        return heardLinks(net(), devices);
    }
    // The links of the hand-off file: the computer's plugs it lists, each a link of a device with the computer
    // (the computer's own clock input aside).
    std::size_t handOffLinks() const { return handOffMentions("<TarnPCPlug "); }
};

// The room another client takes at the reset, given the units left free before it: all of it, so that nothing
// starts again, the computer's streams first; or all but one unit less than the devices held, so that the last
// device to take its units again (the KSV: the computer's streams first, then the devices by GUID) finds too few.
struct RoomTaken {
    const char* name;
    UInt32 (*units)(UInt32 freeBefore);
    std::set<UInt64> stillConnected;
    std::string told;
};

const RoomTaken kCases[] = {
    {"AllOfIt", [](UInt32) { return fwsim::IsochResourceManager::kInitialBandwidth; }, {},
     "Streams stopped: The bus has no room left for the streams of Streaming Driver (Tarn Driver), QD4, RJ6 and KSV "
     "Device (KSV): another bus client took it at a bus reset, and they stopped.\n"
     "No longer connected: QD4, RJ6 and KSV Device (KSV).\n"
     "To make room, free what other programs hold on the bus, or connect fewer devices; then connect them again."},
    {"TheLastDevicesUnits", [](UInt32 freeBefore) { return freeBefore + 1; }, {kQD4, kRJ6},
     "Streams stopped: The bus has no room left for the streams of KSV Device (KSV): another bus client took it at a "
     "bus reset, and they stopped.\n"
     "No longer connected: KSV Device (KSV).\n"
     "To make room, free what other programs hold on the bus, or connect fewer devices; then connect them again."},
};

class RoomTakenAtReset : public StoppedAtResetOnStudio, public testing::WithParamInterface<RoomTaken> {};

TEST_P(RoomTakenAtReset, TheStreamsThatStoppedAreToldUntickedAndGoneFromTheHandOffFile) {
    const RoomTaken& room = GetParam();
    for (UInt64 guid : {kQD4, kRJ6, kKSV}) choose(guid, true);
    ASSERT_EQ(warnings(), std::vector<std::string>{});
    ASSERT_EQ(checked(), (std::set<UInt64>{kQD4, kRJ6, kKSV}));
    const std::set<HeardLink> before = heard();
    ASSERT_FALSE(before.empty());
    std::size_t linksKept = 0;
    for (UInt64 guid : room.stillConnected)
        for (const auto& [type, count] : computerLinks(guid)) linksKept += static_cast<std::size_t>(count);

    net().irm().takeAtNextReset({}, room.units(net().irm().bandwidthAvailable()));
    net().resetBus();
    pump();

    EXPECT_EQ(warnings(), std::vector<std::string>{room.told});
    EXPECT_EQ(checked(), room.stillConnected);
    // Who hears whom: the links of the devices still connected, as before; nothing else.
    const UInt64 computerGuid = net().computer().guid();
    std::set<HeardLink> running;
    for (const HeardLink& link : before) {
        const UInt64 device = link.sender == computerGuid ? link.receiver : link.sender;
        if (room.stillConnected.count(device) != 0) running.insert(link);
    }
    EXPECT_EQ(heard(), running);
    // The hand-off file: the links still running, and the computer's own clock input.
    EXPECT_EQ(handOffLinks(), linksKept + 1) << handOffText();
}

INSTANTIATE_TEST_SUITE_P(StoppedAtReset, RoomTakenAtReset, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RoomTaken>& room) { return std::string(room.param.name); });

}  // namespace
}  // namespace tarn_test
