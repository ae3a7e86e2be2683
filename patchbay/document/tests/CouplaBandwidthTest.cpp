// A configuration the menu application held on the bus, opened in the patchbay and applied: the patchbay's estimate
// of the bandwidth the configuration takes is what the transporters then allocate for it, worked out by hand from
// IEEE 1394's allocation units. With that much left on the bus beside another client, Apply makes every link and
// leaves the bus full; with a unit less, the estimate refuses it before anything on the bus changes.
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CouplaJoin.h"
#include "CouplaStudios.h"
#include "MainWindowStudio.h"
#include "RoutaCommandRecords.h"

namespace document_test {
namespace {

// What Apply takes of the bus at S400 (4 units a quadlet) at 44.1 kHz (8 data blocks a packet), each stream 135
// units of overhead and 5 quadlets around its data blocks:
// - the QD4's audio transmitter, its 24 channels, 135 + 4 x (8 x 24 + 5) = 923, and its MIDI transmitter, one
//   sequence, 135 + 4 x (8 x 1 + 5) = 187;
// - the RJ6's, 8 channels, 135 + 4 x (8 x 8 + 5) = 411, and 187;
// - each KSV's one stream, its 4 channels and a MIDI sequence, 135 + 4 x (8 x 5 + 5) = 315, twice;
// - the test device's plug-in takes no bandwidth for its streams;
// - the computer's one stream: channels 1 to 31 to the devices, then its 10 MIDI outputs on two MIDI sequences,
//   135 + 4 x (8 x (31 + 2) + 5) = 1211.
// The menu application held the same links on streams of each device's own, which took 1026 units more.
constexpr UInt32 kApplyTakes = 923 + 187 + 411 + 187 + 315 + 315 + 1211;

struct Room {
    const char* name;
    UInt32 free;   // units the bus has when Apply is chosen
    bool applied;
};

void PrintTo(const Room& room, std::ostream* out) { *out << room.name; }

class CouplaConfigurationBandwidth : public MainWindowStudio, public testing::WithParamInterface<Room> {
protected:
    // The menu application joins the loft's five devices at 44.1 kHz, saves and ends; then another client takes
    // what the case leaves the bus.
    void StartStudio() override {
        startNetwork(fwsim::SimNetwork::fromScenarioText(kLoft));
        std::filesystem::create_directories(home() + "/Tarn");
        JoinInMenuApplication(44100, {kLoftQD4, kRJ6, kDrumRoom, kSynthRack, kMetronome}, CouplaFile());
        const UInt32 free = net().irm().bandwidthAvailable();
        ASSERT_GE(free, GetParam().free);
        net().irm().takeBandwidth(free - GetParam().free);
        startAnotherProgram();
    }
    std::string CouplaFile() const { return home() + "/loft.tnc"; }
};

TEST_P(CouplaConfigurationBandwidth, IsAppliedWhereTheBusHasRoomAndRefusedBeforeAnythingChangesWhereNot) {
    FSSpec file = SpecOf(CouplaFile());
    OpenInMainWindow(&file);
    ASSERT_EQ(Alerts(), std::vector<std::string>{});
    EXPECT_EQ(document->GetManager().BandwidthNeeded(), kApplyTakes);

    document->Apply(1000);
    if (GetParam().applied) {
        EXPECT_EQ(Alerts(), std::vector<std::string>{});
        EXPECT_EQ(EndpointLinksOf(connections()), EndpointLinksOf(fileText(CouplaFile())));
        EXPECT_EQ(net().irm().bandwidthAvailable(), 0u);
    } else {
        // The computer comes last in the file: its stream is the one that no longer fits.
        EXPECT_EQ(Alerts(), std::vector<std::string>{Message(40) + "\rStreaming Driver"});
        EXPECT_EQ(connections(), std::set<tarn_test::Connection>{});
        EXPECT_EQ(net().irm().bandwidthAvailable(), GetParam().free);
    }
}

const Room kRooms[] = {
    {"ExactlyWhatApplyTakes", kApplyTakes, true},
    {"AUnitLess", kApplyTakes - 1, false},
};
INSTANTIATE_TEST_SUITE_P(Rooms, CouplaConfigurationBandwidth, testing::ValuesIn(kRooms),
                         [](const testing::TestParamInfo<Room>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace document_test
