// The live plugs a matching rule is offered for a device of the file: the plugs of the live device with its
// GUID, the streaming driver's for the file's computer, and those of a device that cannot give its GUID, always
// in the order of the list, each once.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "FakeNetwork.h"
#include "ITarnPlug.h"
#include "LivePlugIndex.h"

using namespace tarn_test;

namespace {

constexpr bool kIn = true;
constexpr bool kOut = false;
constexpr UInt64 kSynth = 0x0001F2FFFE000012ull;
constexpr UInt64 kPads = 0x0001F2FFFE000013ull;
constexpr UInt64 kComputer = 0x000A95FFFE000001ull;

// A device whose transporter no longer answers: asking for its GUID fails as the model does.
class ClosedDevice : public FakeDevice {
public:
    using FakeDevice::FakeDevice;
    UInt64 getGUID() const override { throw static_cast<ETarnCode>(1010); }
};

struct Lookup {
    const char* name;
    UInt64 guid;
    bool withStreamingDriver;
    std::vector<int> offered;  // positions in the list, in the order the rule sees them
};

class LivePlugIndexTest : public ::testing::TestWithParam<Lookup> {
protected:
    // In list order: synth, computer, pads, closed device, a second device with the synth's GUID, a plug
    // without a device.
    LivePlugIndexTest() {
        for (FakeDevice* device : {&synth, &computer, &pads, static_cast<FakeDevice*>(&closed), &synthTwin}) {
            device->addPlug(kOut, VelmorTarn::kPlugTypeAudio);
            device->addPlug(kIn, VelmorTarn::kPlugTypeAudio);
        }
        for (FakeDevice* device : {&synth, &computer, &pads, static_cast<FakeDevice*>(&closed), &synthTwin}) {
            device->getPlugs(list);
        }
        list.push_back(&orphan);
    }

    // The positions the rule is offered, when it takes none.
    std::vector<int> offered(const LivePlugIndex& index, UInt64 guid, bool withStreamingDriver) {
        std::vector<int> positions;
        index.find(guid, withStreamingDriver, [&](VelmorTarn::ITarnPlug* plug) {
            positions.push_back(static_cast<int>(std::find(list.begin(), list.end(), plug) - list.begin()));
            return false;
        });
        return positions;
    }

    FakeDevice synth{kSynth};
    FakeDevice computer{kComputer, true};
    FakeDevice pads{kPads};
    ClosedDevice closed{0x0001F2FFFE000099ull};
    FakeDevice synthTwin{kSynth};
    FakePlug orphan{nullptr, 999, kIn, VelmorTarn::kPlugTypeAudio};
    std::vector<VelmorTarn::ITarnPlug*> list;
};

TEST_P(LivePlugIndexTest, OffersTheDevicesPlugsInListOrderEachOnce) {
    const Lookup& lookup = GetParam();
    const LivePlugIndex index(list);
    EXPECT_EQ(offered(index, lookup.guid, lookup.withStreamingDriver), lookup.offered);
}

INSTANTIATE_TEST_SUITE_P(
    Lookups, LivePlugIndexTest,
    ::testing::Values(Lookup{"DeviceThenTheClosedOneThenItsTwin", kSynth, false, {0, 1, 6, 7, 8, 9}},
                      Lookup{"AnotherDevice", kPads, false, {4, 5, 6, 7}},
                      Lookup{"TheComputerByGuidAndAsStreamingDriverOnce", kComputer, true, {2, 3, 6, 7}},
                      Lookup{"TheStreamingDriverBesideADevice", kPads, true, {2, 3, 4, 5, 6, 7}},
                      Lookup{"AnUnknownGuidMeetsOnlyTheClosedDevice", 0x1234, false, {6, 7}}),
    [](const ::testing::TestParamInfo<Lookup>& lookupInfo) { return lookupInfo.param.name; });

TEST_F(LivePlugIndexTest, TheFirstPlugTheRuleTakesWins) {
    const LivePlugIndex index(list);
    VelmorTarn::ITarnPlug* input = index.find(kSynth, false, [](VelmorTarn::ITarnPlug* plug) {
        return plug->isDestination();
    });
    EXPECT_EQ(input, list[1]);
    EXPECT_EQ(index.find(kSynth, false, [](VelmorTarn::ITarnPlug*) { return false; }), nullptr);
}

// A plug the restore removed is offered to no rule again; the others keep their order.
TEST_F(LivePlugIndexTest, AForgottenPlugIsOfferedNoMore) {
    LivePlugIndex index(list);
    index.forget(list[3]);
    EXPECT_EQ(offered(index, kComputer, true), (std::vector<int>{2, 6, 7}));
    EXPECT_EQ(offered(index, kPads, true), (std::vector<int>{2, 4, 5, 6, 7}));
}

}  // namespace
