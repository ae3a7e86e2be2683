// The saved device order applied to device lists, and the restorer's map from read devices to live ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceOrder.h"
#include "DeviceOrderMaker.h"
#include "FakeNetwork.h"
#include "TarnDeviceRead.h"

using namespace tarn_test;

namespace {

// Checks how a saved list of GUIDs reorders live devices, and how pairs of read and live devices
// become such a list. A SortCase row holds the saved order and the GUIDs before and after sorting;
// the parameterised test turns the row into fakes and sorts pointers to them. The later tests fill
// a DeviceOrderMaker with pairs and call make, which follows the read devices it is given and
// leaves out those without a pair.
struct SortCase {
    const char* name;
    std::vector<UInt64> saved;
    std::vector<UInt64> devices;
    std::vector<UInt64> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SortCase.
void PrintTo(const SortCase& c, std::ostream* out) { *out << c.name; }

class DeviceOrderSort : public ::testing::TestWithParam<SortCase> {};

TEST_P(DeviceOrderSort, KnownDevicesFirstAndAMissingOneCancelsTheOrder) {
    // Owns the devices while the raw pointers are rearranged; the fakes live on the heap, so their
    // addresses stay valid as this vector grows.
    std::vector<std::unique_ptr<FakeDevice>> fakes;
    std::vector<VelmorTarn::ITarnDevice*> devices;
    for (const UInt64 guid : GetParam().devices) {
        fakes.push_back(std::make_unique<FakeDevice>(guid));
        devices.push_back(fakes.back().get());
    }
    DeviceOrder(GetParam().saved).sort(devices);
    // Compared by GUID, so two devices of one GUID look alike here; the deviceFromGuid test tells
    // them apart by address.
    std::vector<UInt64> guids;
    for (const VelmorTarn::ITarnDevice* device : devices) guids.push_back(device->getGUID());
    EXPECT_EQ(guids, GetParam().expected);
}

// Each saved GUID uses up one device. Saved A, B, A over A, A, B gives A, B, A, because the second
// A takes the device left over. Saved A, A over B, A finds nothing for the second A, so the list
// stays B, A.
INSTANTIATE_TEST_SUITE_P(
    Lists, DeviceOrderSort,
    ::testing::Values(SortCase{"ExtraDevicesFollowInTheirOwnOrder", {0xA, 0xB}, {0xC, 0xB, 0xA}, {0xA, 0xB, 0xC}},
                      SortCase{"AMissingDeviceLeavesTheListAlone", {0xA, 0xB}, {0xB, 0xC}, {0xB, 0xC}},
                      SortCase{
                          "AMissingLastDeviceLeavesTheListAlone", {0xB, 0xA, 0xD}, {0xA, 0xB, 0xC}, {0xA, 0xB, 0xC}},
                      SortCase{"AnEmptyOrderLeavesTheListAlone", {}, {0xC, 0xA}, {0xC, 0xA}},
                      SortCase{"AGuidSavedTwiceWithOneDeviceLeavesTheListAlone", {0xA, 0xA}, {0xB, 0xA}, {0xB, 0xA}},
                      SortCase{"TwoDevicesOfOneGuidTakeTheirTurns", {0xA, 0xB, 0xA}, {0xA, 0xA, 0xB}, {0xA, 0xB, 0xA}},
                      SortCase{"ExactMatchReorders", {0xC, 0xA, 0xB}, {0xA, 0xB, 0xC}, {0xC, 0xA, 0xB}},
                      SortCase{"EmptyListStaysEmpty", {0xA}, {}, {}}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace

// A hit is removed from the caller's vector, which lets a repeated GUID reach the next device; a
// miss leaves the vector alone.
TEST(DeviceOrder, DeviceFromGuidTakesTheFirstCandidateOrNothing) {
    FakeDevice a1(0xA), b(0xB), a2(0xA);
    std::vector<VelmorTarn::ITarnDevice*> candidates = {&a1, &b, &a2};
    DeviceOrder order({});
    EXPECT_EQ(order.deviceFromGuid(0xA, candidates), &a1);
    EXPECT_EQ(candidates, (std::vector<VelmorTarn::ITarnDevice*>{&b, &a2}));
    EXPECT_EQ(order.deviceFromGuid(0xF, candidates), nullptr);
    EXPECT_EQ(candidates.size(), 2u);
}

TEST(DeviceOrder, DestructionIsTraced) {
    ::testing::internal::CaptureStdout();
    // Deleted explicitly so that the destructor runs while the output is still being captured.
    delete new DeviceOrder({1, 2});
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "DeviceOrder::~DeviceOrder()\n");
}

TEST(DeviceOrderMaker, MakesTheLiveGuidsInTheOrderOfTheReadDevices) {
    TarnDeviceRead r1, r2, r3, r4;
    FakeDevice live1(0x1), live2(0x2), placeholder(0x3), spare(0x4), other(0x5);
    placeholder.placeholder = true;
    DeviceOrderMaker maker;
    // The caller owns what make returns. Without any pair it is an empty order, not null.
    const std::unique_ptr<DeviceOrder> empty(maker.make({&r1, &r2}));
    EXPECT_TRUE(empty->guids().empty());

    // Added in the reverse of the order asked for below, so the result can only follow the
    // argument of make.
    maker.add(&r2, &live2);
    maker.add(&r1, &live1);
    maker.add(&r1, &other);  // the first pair stays
    maker.add(&r3, &placeholder);
    std::unique_ptr<DeviceOrder> order(maker.make({&r1, &r2, &r3, &r4}));
    EXPECT_EQ(order->guids(), (std::vector<UInt64>{0x1, 0x2, 0x3}));
    order.reset(maker.make({&r3, &r1}));
    EXPECT_EQ(order->guids(), (std::vector<UInt64>{0x3, 0x1}));

    live1.guid = 0x11;  // the GUID is asked for when the order is made
    order.reset(maker.make({&r1}));
    EXPECT_EQ(order->guids(), (std::vector<UInt64>{0x11}));

    // Drops the pair of r3 alone, because its live device is marked as a placeholder; until then
    // it counted like any other.
    maker.removePlaceholders();
    order.reset(maker.make({&r1, &r2, &r3}));
    EXPECT_EQ(order->guids(), (std::vector<UInt64>{0x11, 0x2}));
}

TEST(DeviceOrderMaker, SubstituteReplacesTheFirstEntryOfThePlaceholderOnly) {
    // An array, because elements of one array have a defined address order, and which entry counts
    // as first depends on it.
    TarnDeviceRead reads[2];
    FakeDevice placeholder(0x3), spare(0x4), unknown(0x9);
    placeholder.placeholder = true;
    DeviceOrderMaker maker;
    maker.add(&reads[0], &placeholder);
    maker.add(&reads[1], &placeholder);
    maker.substitute(&unknown, &spare);  // no entry holds it: nothing changes
    maker.substitute(&placeholder, &spare);
    const std::unique_ptr<DeviceOrder> order(maker.make({&reads[0], &reads[1]}));
    // Map order is address order: reads[0] comes first.
    EXPECT_EQ(order->guids(), (std::vector<UInt64>{0x4, 0x3}));
    // The first entry now holds spare, which is not marked as a placeholder, so it survives; the
    // second still holds the placeholder and goes.
    maker.removePlaceholders();
    const std::unique_ptr<DeviceOrder> pruned(maker.make({&reads[0], &reads[1]}));
    EXPECT_EQ(pruned->guids(), (std::vector<UInt64>{0x4}));
}
