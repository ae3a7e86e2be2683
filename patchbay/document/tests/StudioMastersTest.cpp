// The word-clock masters the patchbay shows on a studio of nine devices patched at 48 kHz with a ZK16 card as
// master (a second card in zk8 mode, three KSVs, a VTR08, a WV9, a test node; another bus client holds channels
// 0-2 and 300 units): one master to a clock domain, the one the document gives, after an Apply the bus has no
// bandwidth for and in a file opened on the network; the cables drawn run from that master to its slaves.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BidiIsolation.h"
#include "FileText.h"
#include "MainWindowStudio.h"
#include "RoutaCommandRecords.h"
#include "TarnAppMgr.h"
#include "TarnModelWalk.h"
#include "TarnNodeList.h"
#include "TarnPlug.h"
#include "TarnText.h"

namespace document_test {
namespace {

constexpr std::uint64_t kComputer = 0;
constexpr std::uint64_t kZK16 = 0x4C7E15000B120001;
constexpr std::uint64_t kWV9 = 0x4C7E1500000B0F91;
constexpr std::uint64_t kFrontDesk = 0x4C7E15F0000B0101;

class NineDevices : public MainWindowStudio {
protected:
    void StartStudio() override { start(fwsim::SimNetwork::fromScenarioText(fileText(TARN_NINE_DEVICES_SCENARIO))); }
    // The studio patched through the patchbay, the first card clocking every device; then the patchbay started
    // again on it.
    void SetUp() override {
        MainWindowStudio::SetUp();
        OpenInMainWindow();
        MakeOnlyMaster(kZK16);
        document->Apply(1000);
        ASSERT_EQ(Alerts(), std::vector<std::string>{});
        OpenInMainWindow();
        // Read back from the network, the card is the one master, the zk8 card among its slaves.
        ExpectOnlyMaster(kZK16);
        ASSERT_FALSE(ClockCables().empty());
        platform::answerer::reset();
    }
    // The one master, in the model and on the word-clock panel, and every cable drawn running from it into a box
    // that shows a slave.
    void ExpectOnlyMaster(std::uint64_t master) const {
        EXPECT_EQ(ModelMasters(), std::vector<std::uint64_t>{master});
        EXPECT_EQ(MasterBoxes(), std::vector<std::uint64_t>{master});
        const std::map<std::uint64_t, std::string> captions = ClockCaptions();
        for (const auto& [from, to] : ClockCables()) {
            EXPECT_EQ(from, master) << std::hex << from << " -> " << to;
            EXPECT_EQ(captions.at(to).rfind("SLAVE", 0), 0u) << std::hex << to << ": " << captions.at(to);
        }
    }
    // Every device's first audio output to an input of the computer, as the panels post it.
    void ConnectEveryDeviceToTheComputer() {
        CTarnAudioNode* computer = document->GetManager().SearchAudioNode(kComputer);
        ASSERT_NE(computer, nullptr);
        SConnectParams params;
        TarnVisitBuses(document->GetManager(), [&](CTarnInterfaceList&, CTarnBusList& bus) {
            for (CTarnNodeList* list = bus.GetRootNode(); list != nullptr; list = list->GetNextNode()) {
                CTarnAudioNode* audio = list->GetAudioNode();
                if (audio == nullptr || audio == computer || audio->GetOutPlugNum() == 0) continue;
                params.outputs.push_back(audio->GetAudioOut(0));
                params.inputs.push_back(computer->GetAudioIn(static_cast<std::uint32_t>(params.inputs.size())));
            }
            return false;
        });
        window->ProcessCommand(cmd_RoutaConnect, &params);
    }
};

// More streams than the bus has room for, then the WV9 made the only master: Apply refuses before anything changes,
// naming the device whose streams no longer fit, and the document still has the WV9 as its one master, the
// cards among its slaves.
TEST_F(NineDevices, ARefusedApplyNamesTheDeviceThatDoesNotFitAndKeepsTheDocumentsMaster) {
    ConnectEveryDeviceToTheComputer();
    ASSERT_EQ(Alerts(), std::vector<std::string>{});
    MakeOnlyMaster(kWV9);
    ExpectOnlyMaster(kWV9);
    const std::set<std::pair<std::uint64_t, std::uint64_t>> cables = ClockCables();
    const auto before = connections();

    document->Apply(1000);
    // The streams of the devices before it in the chain fit what the bus has left (the WV9's, the cards', the first
    // KSV's); the second KSV's do not.
    EXPECT_EQ(Alerts(), std::vector<std::string>{Message(40) + "\rKSV (KSV Device, GUID 4c7e15f0000b0102)"});
    EXPECT_EQ(connections(), before);
    ExpectOnlyMaster(kWV9);
    EXPECT_EQ(ClockCables(), cables);
}

// The studio fits what the bus had free when Apply measured it, but another client of the bus takes what the
// disconnection gave back before the enabler loads: the enabler runs out on the first device whose streams need
// bandwidth, and the alert names that device after the bandwidth text, says that putting the network back failed
// too, and that the network, disconnected for the load, holds no connections now; the enabler's words, which the
// message does not hold whole beside all that, are below in the explanation, never cut. A name too long to fit beside
// the rest gives way in the message to the line counting it, as in every alert that lists devices, and shows whole in
// the explanation; what the explanation cannot hold whole is in the hand-off folder's "applyfailure.txt", which its
// last line names.
struct RunOutCase {
    const char* nickname;
    const char* device;      // as the message names it
    const char* explained;   // what the explanation begins with (the name where the message counts it)
};

constexpr const char* kLongCardName = "The card in the left rack of the mixing room that clocks every other device of "
                                      "the studio, kept apart from the broadcast racks";

class BusRunsOut : public NineDevices, public ::testing::WithParamInterface<RunOutCase> {};

TEST_P(BusRunsOut, ALoadTheBusRunsOutForNamesTheDeviceThatDidNotFit) {
    if (*GetParam().nickname != '\0') {
        document->GetManager().SearchAudioNode(kZK16)->SetNickname(DupXMLstr(GetParam().nickname));
    }
    int measured = 0;
    application.measureBandwidth = [this, &measured] {
        const std::uint32_t free = net().irm().bandwidthAvailable();
        // The second measure comes after the disconnection, just before the load.
        if (++measured == 2) net().irm().takeBandwidth(free);
        return free;
    };
    document->Apply(1000);
    application.measureBandwidth = nullptr;
    ASSERT_EQ(measured, 2);
    ASSERT_EQ(Alerts().size(), 1u);
    const std::string message = Alerts().front();
    const std::string explanation = platform::WithoutIsolation(platform::answerer::asked().back().detail);
    EXPECT_EQ(message.rfind(Message(40) + "\r" + GetParam().device + "\r" + Message(131) + "\r", 0), 0u) << message;
    const std::string last = "\r" + Message(117);
    EXPECT_EQ(message.substr(message.size() - std::min(message.size(), last.size())), last) << message;
    EXPECT_EQ(explanation.rfind(GetParam().explained, 0), 0u) << explanation;
    // The put-back's words, as the file keeps them whole, show whole in the message or below it, or below it the
    // explanation names the file; no word is cut.
    const std::string file = fileText(home() + "/Tarn/applyfailure.txt");
    const std::size_t heading = file.find(Message(131) + "\n");
    ASSERT_NE(heading, std::string::npos) << file;
    const std::size_t start = heading + Message(131).size() + 1;
    const std::string words = file.substr(start, file.find('\n', start) - start);
    EXPECT_TRUE(message.find(words) != std::string::npos || explanation.find(words) != std::string::npos ||
                explanation.find(Message(138)) != std::string::npos)
        << words;
    EXPECT_EQ((message + explanation).find("\u2026"), std::string::npos) << message << explanation;
    EXPECT_EQ(connections(), std::set<tarn_test::Connection>{});
}

INSTANTIATE_TEST_SUITE_P(
    Names, BusRunsOut,
    ::testing::Values(RunOutCase{"", "ZK16 (GUID 4c7e15000b120001)", ""},
                      RunOutCase{kLongCardName, "...and 1 more not shown.", kLongCardName}));

// A file saved with a KSV as the only master opens on the network, whose master is the card, with the KSV as its
// one master.
TEST_F(NineDevices, AFileOpensWithTheMasterItWasSavedWith) {
    MakeOnlyMaster(kFrontDesk);
    ExpectOnlyMaster(kFrontDesk);
    platform::answerer::queue(platform::Answer::file(home() + "/Front Desk.tnc"));
    document->ObeyCommand(cmd_SaveAs, nullptr);
    const std::string saved = fileText(home() + "/Front Desk.tnc");
    ASSERT_FALSE(saved.empty());

    FSSpec file = SpecOf(home() + "/Front Desk.tnc");
    OpenInMainWindow(&file);
    EXPECT_EQ(Alerts(), std::vector<std::string>{});
    ExpectOnlyMaster(kFrontDesk);
}

}  // namespace
}  // namespace document_test
