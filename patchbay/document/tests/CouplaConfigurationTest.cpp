// A configuration the menu application saved, made by its own join on a simulated studio: with nothing connected
// and the rate set in Preferences, devices connected to the computer one after the other, each given a clock output
// of the computer's of its own and plugs of the computer's for each of its channels, on streams of its own. The
// patchbay opens it with every link the file holds (the clock links shown on the word-clock panel, the computer's
// plugs past its own sixteen or thirty-two kept), saves every link again to the plugs it names and applies them: the
// network then holds each link, and the devices follow the computer's clock; on a device's clock the read-back after
// Apply keeps every link too.
#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CouplaStudios.h"
#include "MenuApplicationJoinedFirst.h"
#include "RoutaCommandRecords.h"
#include "fwsim/kernel/StreamDevice.h"

namespace document_test {
namespace {

// The studio, the rate and the clock source set in the menu application's Preferences and the devices connected to
// the computer, in the order the person connects them.
struct Joined {
    const char* name;
    const char* studio;
    UInt32 rate;
    std::vector<std::uint64_t> devices;
    ClockSource clock = ClockSource::Computer;
};

void PrintTo(const Joined& joined, std::ostream* out) { *out << joined.name; }

class CouplaConfiguration : public MenuApplicationJoinedFirst, public testing::WithParamInterface<Joined> {
protected:
    // The menu application runs first, alone on the studio, and ends; the patchbay starts after it.
    void StartStudio() override {
        StartJoined(fwsim::SimNetwork::fromScenarioText(GetParam().studio), GetParam().rate, GetParam().devices,
                    GetParam().clock);
    }

    // The cables the word-clock panel should draw: one from the computer to each device connected to it.
    static std::set<std::pair<std::uint64_t, std::uint64_t>> ClockCablesFromTheComputer() {
        std::set<std::pair<std::uint64_t, std::uint64_t>> cables;
        for (std::uint64_t guid : GetParam().devices) cables.emplace(0, guid);
        return cables;
    }
    // The audio cables the audio panel draws, each as the GUIDs of its output's and its input's device.
    std::multiset<std::pair<std::uint64_t, std::uint64_t>> AudioCables() const {
        std::multiset<std::pair<std::uint64_t, std::uint64_t>> drawn;
        std::vector<CConnection*> cables;
        window->GetNodeManager()->GetAudioConnections(cables);
        const auto deviceOf = [](const CTarnBasePlug* plug) {
            const auto* audio = dynamic_cast<const CTarnAudioPlug*>(plug);
            return audio != nullptr && audio->GetOwner() != nullptr ? audio->GetOwner()->GetGuid() : kTarnUnsetID;
        };
        for (const CConnection* cable : cables) {
            for (std::size_t i = 0; i < cable->m_OutputPlugs.size(); ++i) {
                drawn.emplace(deviceOf(cable->m_OutputPlugs[i]), deviceOf(cable->m_InputPlugs[i]));
            }
        }
        return drawn;
    }
    // The audio links of the file, each as the GUIDs of its devices (the computer 0).
    static std::multiset<std::pair<std::uint64_t, std::uint64_t>> AudioLinksBetweenDevices(const FileLinks& links) {
        std::multiset<std::pair<std::uint64_t, std::uint64_t>> devices;
        const auto guidOf = [](const std::string& end) {
            const std::string device = end.substr(0, end.find(' '));
            return device == "computer" ? 0 : std::stoull(device, nullptr, 16);
        };
        for (const std::string& link : links.all) {
            const std::size_t arrow = link.find(" -> ");
            if (link.find(" audio ") < arrow) devices.emplace(guidOf(link), guidOf(link.substr(arrow + 4)));
        }
        return devices;
    }
    // The channels the computer sends on.
    std::set<UInt32> ComputerSendsOn() {
        std::set<UInt32> channels;
        for (const auto& [handle, stream] : net().streamDevice().isochStreams()) {
            if (!stream.input) channels.insert(stream.channel);
        }
        return channels;
    }
};

TEST_P(CouplaConfiguration, KeepsEveryLinkOpenedShownSavedAndApplied) {
    const std::string text = fileText(CouplaFile());
    const FileLinks original = LinksOf(text);
    // The menu application's file: a clock output of the computer for each device connected to it, every link to a
    // plug of the file.
    ASSERT_EQ(original.clock.size(), GetParam().devices.size());
    ASSERT_EQ(original.nowhere, 0u);

    FSSpec file = SpecOf(CouplaFile());
    OpenInMainWindow(&file);
    {
        SCOPED_TRACE("opened");
        EXPECT_EQ(Alerts(), std::vector<std::string>{});
        EXPECT_EQ(ClockCables(), ClockCablesFromTheComputer());
        const std::map<std::uint64_t, std::string> captions = ClockCaptions();
        EXPECT_EQ(captions.at(0), "MASTER-1");
        for (std::uint64_t guid : GetParam().devices) EXPECT_EQ(captions.at(guid), "SLAVE-1") << std::hex << guid;
        // A cable for each audio link, the computer's channels past its own thirty-two among them.
        EXPECT_EQ(AudioCables(), AudioLinksBetweenDevices(original));
    }

    platform::answerer::queue(platform::Answer::file(home() + "/saved.tnc"));
    document->ObeyCommand(cmd_SaveAs, nullptr);
    ASSERT_EQ(Alerts(), std::vector<std::string>{});
    const FileLinks saved = LinksOf(fileText(home() + "/saved.tnc"));
    {
        SCOPED_TRACE("saved");
        EXPECT_EQ(saved.clock.size(), original.clock.size());
        EXPECT_EQ(saved.clock, original.clock);
        EXPECT_EQ(saved.all.size(), original.all.size());
        EXPECT_EQ(saved.all, original.all);
        EXPECT_EQ(saved.nowhere, 0u);
    }

    // Apply loads the whole file: every device connected to the computer follows the computer's clock, as its
    // registers say (the channel whose time stamps it follows is one the computer sends on), and says it is no
    // master.
    document->Apply(1000);
    SCOPED_TRACE("applied");
    EXPECT_EQ(Alerts(), std::vector<std::string>{});
    const std::set<UInt32> computerChannels = ComputerSendsOn();
    for (std::uint64_t guid : GetParam().devices) {
        SCOPED_TRACE(testing::Message() << std::hex << guid);
        VelmorTarn::ITarnPlug* clockIn = plug(device(guid), tarn_test::kIn, VelmorTarn::kPlugTypeWordClock);
        ASSERT_NE(clockIn, nullptr);
        EXPECT_EQ(computerChannels.count(clockIn->getIsochChannel()), 1u) << clockIn->getIsochChannel();
        std::string master;
        device(guid)->getHALProperty("IsWordClockMaster", master);
        EXPECT_EQ(master, "Off");
    }
    EXPECT_EQ(ClockCables(), ClockCablesFromTheComputer());
    // The network holds every link of the file, and no other: the document is as it was saved.
    EXPECT_EQ(EndpointLinksOf(connections()), EndpointLinksOf(text));
    EXPECT_FALSE(document->IsModified()) << "Apply left the document as its file";
}

// Made a slave on the word-clock panel, the computer gives up every clock cable it feeds, one on each of its clock
// outputs.
TEST_P(CouplaConfiguration, TheComputerMadeASlaveFeedsNoDeviceAnyMore) {
    FSSpec file = SpecOf(CouplaFile());
    OpenInMainWindow(&file);
    ASSERT_EQ(ClockCables(), ClockCablesFromTheComputer());
    SSetWordClockMasterParam slave{document->GetManager().SearchAudioNode(0), 0, nullptr};
    window->ProcessCommand(cmd_RoutaSetWordClockMaster, &slave);
    EXPECT_EQ(ClockCables(), (std::set<std::pair<std::uint64_t, std::uint64_t>>{}));
    EXPECT_EQ(ClockLinks(*document), std::set<ModelLink>{});
}

const Joined kJoined[] = {
    {"QD4ThenStageBox", kTruck, 96000, {kQD4, kStageBox}},
    {"WV9ThenZK16", kTruck, 96000, {kWV9, kZK16}},
    {"StageBoxQD4AndZK16", kTruck, 96000, {kStageBox, kQD4, kZK16}},
    // The computer hears 40 channels and sends 31.
    {"FiveIntoTheLoft", kLoft, 44100, {kLoftQD4, kRJ6, kDrumRoom, kSynthRack, kMetronome}},
    // The S200 VTR08 and the KSV, joined in either order: the computer's plugs for them numbered the other way round.
    {"VTR08ThenBooth", kVTR08Studio, 48000, {kVTR08, kBooth}},
    {"BoothThenVTR08", kVTR08Studio, 48000, {kBooth, kVTR08}},
};
INSTANTIATE_TEST_SUITE_P(Joins, CouplaConfiguration, testing::ValuesIn(kJoined),
                         [](const testing::TestParamInfo<Joined>& param) { return std::string(param.param.name); });

// On a device's clock ("External" in the Preferences) the computer follows that device, and so does every device
// joined after it. Where the computer hears more than its own thirty-two channels, Apply keeps every link of the file
// as it does on the computer's clock: the network holds each, and the document, read back, still holds each, so that
// it is saved again link for link.
class CouplaConfigurationOnADevicesClock : public CouplaConfiguration {};

TEST_P(CouplaConfigurationOnADevicesClock, KeepsEveryLinkAppliedReadBackAndSavedAgain) {
    const std::string text = fileText(CouplaFile());
    ASSERT_EQ(LinksOf(text).nowhere, 0u);
    FSSpec file = SpecOf(CouplaFile());
    OpenInMainWindow(&file);
    ASSERT_EQ(Alerts(), std::vector<std::string>{});

    document->Apply(1000);
    EXPECT_EQ(Alerts(), std::vector<std::string>{});
    EXPECT_EQ(EndpointLinksOf(connections()), EndpointLinksOf(text));
    EXPECT_FALSE(document->IsModified()) << "Apply left the document as its file";

    platform::answerer::reset();
    platform::answerer::queue(platform::Answer::file(home() + "/applied.tnc"));
    document->ObeyCommand(cmd_SaveAs, nullptr);
    ASSERT_EQ(Alerts(), std::vector<std::string>{});
    const std::string applied = fileText(home() + "/applied.tnc");
    EXPECT_EQ(LinksOf(applied).nowhere, 0u);
    EXPECT_EQ(EndpointLinksOf(applied), EndpointLinksOf(text));
}

const Joined kJoinedOnADevicesClock[] = {
    // The QD4, the first device the Preferences list, clocks the computer, the WV9 and the Stage Box, which send the
    // computer 44 channels.
    {"QD4WV9AndStageBoxAt44k", kTruck, 44100, {kQD4, kWV9, kStageBox}, ClockSource::External},
    {"QD4WV9AndStageBoxAt48k", kTruck, 48000, {kQD4, kWV9, kStageBox}, ClockSource::External},
    // The computer hears 40 channels.
    {"FiveIntoTheLoft", kLoft, 44100, {kLoftQD4, kRJ6, kDrumRoom, kSynthRack, kMetronome}, ClockSource::External},
};
INSTANTIATE_TEST_SUITE_P(Joins, CouplaConfigurationOnADevicesClock, testing::ValuesIn(kJoinedOnADevicesClock),
                         [](const testing::TestParamInfo<Joined>& param) { return std::string(param.param.name); });

// Nine test devices, each receiving MIDI on two inputs: joined, the menu application gives the computer eighteen
// MIDI outputs, two more than the computer sends MIDI on with the patchbay (two sequences of eight on its one output
// stream).
constexpr const char* kNineRack = R"({"controllers": [{"computer": {"guid": "0x000A2700000C0000", "speed": 400},
  "nodes": [
    {"model": "testnode", "guid": "0x4C7E1500000C0001", "params": {"modelName": "Rack 1"}},
    {"model": "testnode", "guid": "0x4C7E1500000C0002", "params": {"modelName": "Rack 2"}},
    {"model": "testnode", "guid": "0x4C7E1500000C0003", "params": {"modelName": "Rack 3"}},
    {"model": "testnode", "guid": "0x4C7E1500000C0004", "params": {"modelName": "Rack 4"}},
    {"model": "testnode", "guid": "0x4C7E1500000C0005", "params": {"modelName": "Rack 5"}},
    {"model": "testnode", "guid": "0x4C7E1500000C0006", "params": {"modelName": "Rack 6"}},
    {"model": "testnode", "guid": "0x4C7E1500000C0007", "params": {"modelName": "Rack 7"}},
    {"model": "testnode", "guid": "0x4C7E1500000C0008", "params": {"modelName": "Rack 8"}},
    {"model": "testnode", "guid": "0x4C7E1500000C0009", "params": {"modelName": "Rack 9"}}]}]})";

class CouplaConfigurationPastTheComputersMIDI : public CouplaConfiguration {};

// The patchbay keeps the computer's first sixteen MIDI outputs with their links and says which links of the file it
// leaves out (those to the last device joined, which the menu application gave the computer's last two MIDI
// outputs); what it saves and applies names only plugs the file holds.
TEST_P(CouplaConfigurationPastTheComputersMIDI, SaysWhichLinksItLeavesOutAndSavesAndAppliesTheRest) {
    const FileLinks original = LinksOf(fileText(CouplaFile()));
    ASSERT_EQ(original.nowhere, 0u);
    std::multiset<std::string> expected;
    std::size_t computerMIDI = 0;
    for (const std::string& link : original.all) {
        const bool fromComputerMIDI = link.rfind("computer midi out ", 0) == 0;
        computerMIDI += fromComputerMIDI ? 1u : 0u;
        if (!fromComputerMIDI || link.find("-> 4c7e1500000c0009 midi in ") == std::string::npos) expected.insert(link);
    }
    ASSERT_EQ(computerMIDI, 18u);
    ASSERT_EQ(expected.size(), original.all.size() - 2);

    platform::answerer::reset();
    FSSpec file = SpecOf(CouplaFile());
    OpenInMainWindow(&file);
    EXPECT_EQ(Alerts(), std::vector<std::string>{Message(114) +
                                                 "\rStreaming Driver Streaming Driver:1 -> Rack 9 Rack 9:1: Streaming "
                                                 "Driver has no such output."
                                                 "\rStreaming Driver Streaming Driver:1 -> Rack 9 Rack 9:2: Streaming "
                                                 "Driver has no such output."});

    platform::answerer::reset();
    platform::answerer::queue(platform::Answer::file(home() + "/saved.tnc"));
    document->ObeyCommand(cmd_SaveAs, nullptr);
    const std::string saved = fileText(home() + "/saved.tnc");
    const FileLinks kept = LinksOf(saved);
    EXPECT_EQ(kept.nowhere, 0u);
    EXPECT_EQ(kept.all, expected);

    document->Apply(1000);
    EXPECT_EQ(Alerts(), std::vector<std::string>{});
    EXPECT_EQ(EndpointLinksOf(connections()), EndpointLinksOf(saved));
}

const std::vector<std::uint64_t> kNineTestDevices = {
    0x4C7E1500000C0001ull, 0x4C7E1500000C0002ull, 0x4C7E1500000C0003ull, 0x4C7E1500000C0004ull, 0x4C7E1500000C0005ull,
    0x4C7E1500000C0006ull, 0x4C7E1500000C0007ull, 0x4C7E1500000C0008ull, 0x4C7E1500000C0009ull};
INSTANTIATE_TEST_SUITE_P(Joins, CouplaConfigurationPastTheComputersMIDI,
                         testing::Values(Joined{"NineTestDevices", kNineRack, 48000, kNineTestDevices}),
                         [](const testing::TestParamInfo<Joined>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace document_test
