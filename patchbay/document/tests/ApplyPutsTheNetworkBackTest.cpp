// A load that fails once Apply has disconnected everything for it: the network Apply found is put back, and the
// alert says what failed and what the network, read back, holds now. On the VTR08's studio the patchbay applies the menu
// application's configuration of the VTR08 and the KSV, then the same document without the KSV's audio; a fault the
// simulator injects once the disconnection is done makes that load fail:
// - the computer's stream device refuses to make a stream, once: the network is put back as it was, the resource
//   manager, the devices' outputs and the computer's streams as they were before Apply;
// - a write to the VTR08 goes unanswered, once: the same;
// - another client takes all the bus has free: the network cannot be put back either, and holds nothing of the
//   patchbay's, which the alert says;
// - a device leaves the bus: every device still there is put back, and the one that left is named (below);
// and where the network held no connection before Apply, none is loaded again: it holds none, as before. Where an
// earlier patchbay left its links running, which the patchbay's enabler holds none of, the load stopped them: the
// alert says so below its last line, in its explanation; where it stopped none, it has none.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "BidiIsolation.h"
#include "CouplaJoin.h"
#include "CouplaStudios.h"
#include "MainWindowStudio.h"
#include "NetworkOnTheBus.h"
#include "PatchbayMessageNumbers.h"
#include "fwsim/bus/Faults.h"
#include "fwsim/kernel/StreamDeviceRecords.h"

namespace document_test {
namespace {

using tarn_test::kLoadFailedMessage;
using tarn_test::kNoRoomMessage;
using tarn_test::studios::NetworkOnTheBus;
using tarn_test::studios::readNetworkOnTheBus;

// What the alert's last line says the network holds: what it held before Apply; no connections, as before Apply;
// no connections, as putting it back failed too; so many of the connections it held.
constexpr int kPutBackMessage = exchange_messages::kPutBack;
constexpr int kNothingToPutBackMessage = exchange_messages::kNothingToPutBack;
constexpr int kNoConnectionsMessage = exchange_messages::kDisconnectedForTheLoad;
constexpr int kHoldsPartMessage = exchange_messages::kHoldsPartOfBefore;
// The heading of the devices the put-back left out.
constexpr int kNotPutBackMessage = exchange_messages::kNotPutBack;
// The devices whose streams other programs had left running that the load stopped.
constexpr int kOthersStoppedMessage = exchange_messages::kOthersStopped;

class ALoadThatFails : public MainWindowStudio {
protected:
    void StartStudio() override {
        startNetwork(fwsim::SimNetwork::fromScenarioText(kVTR08Studio));
        std::filesystem::create_directories(home() + "/Tarn");
        JoinInMenuApplication(48000, {kVTR08, kBooth}, CouplaFile());
        startAnotherProgram();
    }
    std::string CouplaFile() const { return home() + "/joined.tnc"; }

    // The menu application's configuration applied: the network runs its links.
    void RunTheJoinedDevices() {
        FSSpec file = SpecOf(CouplaFile());
        OpenInMainWindow(&file);
        document->Apply(1000);
        ASSERT_EQ(Alerts(), std::vector<std::string>{});
        ASSERT_FALSE(readNetworkOnTheBus(net()).computerStreams.empty()) << "no patch runs";
    }
    // The KSV's audio links taken out of the document: a load would stop its streams.
    void WithoutTheBoothsAudio() {
        CTarnAppMgr& manager = document->GetManager();
        ASSERT_EQ(manager.AudioDisconnectAll2(manager.SearchAudioNode(kBooth)), 0);
    }
    // Applies the document with the fault injected once Apply has disconnected everything (the bus measured again
    // before the load); what the patchbay told the person.
    std::vector<std::string> AppliedWith(const std::function<void()>& fault) {
        bool injected = false;
        application.measureBandwidth = [&] {
            if (!injected && connections().empty()) {
                fault();
                injected = true;
            }
            return net().irm().bandwidthAvailable();
        };
        platform::answerer::reset();
        document->Apply(1000);
        EXPECT_TRUE(injected) << "Apply did not disconnect anything";
        application.measureBandwidth = [this] { return net().irm().bandwidthAvailable(); };
        return Alerts();
    }
    // The explanation below each alert's message, as a person reads it (the isolation of names shows nothing).
    static std::vector<std::string> Explanations() {
        std::vector<std::string> texts;
        for (const platform::Question& q : platform::answerer::asked()) {
            if (q.kind == platform::QuestionKind::Alert) texts.push_back(platform::WithoutIsolation(q.detail));
        }
        return texts;
    }
    // The one alert, its first line and its last.
    static void ExpectAlert(const std::vector<std::string>& alerts, int first, int last) {
        ASSERT_EQ(alerts.size(), 1u) << testing::PrintToString(alerts);
        EXPECT_EQ(alerts[0].rfind(Message(first) + "\r", 0), 0u) << alerts[0];
        const std::string ending = "\r" + Message(last);
        EXPECT_TRUE(alerts[0].size() > ending.size() &&
                    alerts[0].compare(alerts[0].size() - ending.size(), ending.size(), ending) == 0)
            << alerts[0];
    }
};

struct Fault {
    const char* name;
    std::function<void(fwsim::SimNetwork&)> inject;
};

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

class ALoadThatFailsOnce : public ALoadThatFails, public testing::WithParamInterface<Fault> {};

TEST_P(ALoadThatFailsOnce, PutsTheNetworkBackAsItWasAndSaysSo) {
    RunTheJoinedDevices();
    const NetworkOnTheBus before = readNetworkOnTheBus(net());
    const auto cb = connections();
    WithoutTheBoothsAudio();
    const std::vector<std::string> alerts = AppliedWith([this] { GetParam().inject(net()); });
    ExpectAlert(alerts, kLoadFailedMessage, kPutBackMessage);
    EXPECT_EQ(Explanations(), std::vector<std::string>{""}) << "the streams stopped were the patchbay's own";
    const NetworkOnTheBus after = readNetworkOnTheBus(net());
    EXPECT_TRUE(after == before) << NetworkOnTheBus::difference(before, after);
}

const Fault kFaults[] = {
    {"TheStreamDeviceRefusesAStream",
     [](fwsim::SimNetwork& net) {
         net.streamDevice().failSelector(fwsim::streamdevice::kCreateIsochStream, kIOReturnNoMemory);
     }},
    {"AWriteToTheVTR08GoesUnanswered",
     [](fwsim::SimNetwork& net) {
         net.faults().add(fwsim::FaultRule::timeout().onNode(kVTR08).onKind(fwsim::TxKind::WriteQuadlet));
     }},
};
INSTANTIATE_TEST_SUITE_P(Faults, ALoadThatFailsOnce, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<Fault>& param) { return std::string(param.param.name); });

TEST_F(ALoadThatFails, WhereTheNetworkCannotBePutBackItSaysItHoldsNoConnections) {
    RunTheJoinedDevices();
    WithoutTheBoothsAudio();
    UInt32 taken = 0;
    const std::vector<std::string> alerts = AppliedWith([&] {
        taken = net().irm().bandwidthAvailable();
        net().irm().takeBandwidth(taken);
    });
    ExpectAlert(alerts, kNoRoomMessage, kNoConnectionsMessage);
    const NetworkOnTheBus after = readNetworkOnTheBus(net());
    EXPECT_TRUE(after.outputs.empty());
    EXPECT_TRUE(after.computerStreams.empty());
    EXPECT_EQ(after.bandwidthAvailable, 0u);
    EXPECT_EQ(connections(), std::set<tarn_test::Connection>{});
}

// The menu application saved its joins and took them down again before it ended: the network holds no connection.
class ALoadThatFailsOnAnIdleNetwork : public ALoadThatFails {
protected:
    void StartStudio() override {
        startNetwork(fwsim::SimNetwork::fromScenarioText(kVTR08Studio));
        std::filesystem::create_directories(home() + "/Tarn");
        JoinInMenuApplication(48000, {kVTR08, kBooth}, CouplaFile(), ClockSource::Computer,
                              [](CTarnBusContainer& joined) {
                                  std::vector<VelmorTarn::ITarnDevice*> devices;
                                  joined.getAllDevices(devices);
                                  for (VelmorTarn::ITarnDevice* device : devices) {
                                      if (device->isStreamingDriver()) continue;
                                      joined.disconnectFromStreamingDriver(device, joined.streamingDriver());
                                  }
                              });
        startAnotherProgram();
    }
};

TEST_F(ALoadThatFailsOnAnIdleNetwork, LoadsNothingAgainAndSaysTheNetworkHoldsNoConnectionAsBefore) {
    FSSpec file = SpecOf(CouplaFile());
    OpenInMainWindow(&file);
    const NetworkOnTheBus before = readNetworkOnTheBus(net());
    ASSERT_TRUE(before.computerStreams.empty());
    ASSERT_EQ(connections(), std::set<tarn_test::Connection>{});
    const std::vector<std::string> alerts = AppliedWith([this] {
        net().streamDevice().failSelector(fwsim::streamdevice::kCreateIsochStream, kIOReturnNoMemory);
    });
    ExpectAlert(alerts, kLoadFailedMessage, kNothingToPutBackMessage);
    EXPECT_EQ(Explanations(), std::vector<std::string>{""}) << "nothing was left running";
    const NetworkOnTheBus after = readNetworkOnTheBus(net());
    EXPECT_TRUE(after == before) << NetworkOnTheBus::difference(before, after);
}

// An earlier patchbay applied the menu application's configuration and quit, leaving its links running (a connection
// outlives the program that made it); the patchbay started now holds none of them.
class ALoadThatFailsAfterAnotherProgram : public ALoadThatFails {
protected:
    void StartStudio() override {
        ALoadThatFails::StartStudio();
        char message[TARN_WRAP_MESSAGE_SIZE] = {0};
        ASSERT_EQ(WrapLoadConfiguration(CouplaFile().c_str(), false, message), 0) << message;
        startAnotherProgram();
    }
};

// It opens the same configuration and applies it; the load fails once Apply has disconnected everything. There is
// nothing of the patchbay's own to put back, and the alert's texts stay as they are, the network holding no
// connections as before Apply; below them, the explanation names the devices whose streams the earlier patchbay had
// left running, as their boxes name them, and what the person can do. The bus shows both stopped.
TEST_F(ALoadThatFailsAfterAnotherProgram, SaysWhichDevicesItStoppedOfWhatTheOtherProgramLeftRunning) {
    FSSpec file = SpecOf(CouplaFile());
    OpenInMainWindow(&file);
    const NetworkOnTheBus before = readNetworkOnTheBus(net());
    ASSERT_EQ(before.outputs.count(kVTR08), 1u) << "the earlier patchbay left the VTR08 not sending";
    ASSERT_EQ(before.outputs.count(kBooth), 1u) << "the earlier patchbay left the KSV not sending";
    const std::vector<std::string> alerts = AppliedWith([this] {
        net().streamDevice().failSelector(fwsim::streamdevice::kCreateIsochStream, kIOReturnNoMemory);
    });
    ExpectAlert(alerts, kLoadFailedMessage, kNothingToPutBackMessage);
    std::string named = Message(kOthersStoppedMessage);
    named.replace(named.find("^0"), 2, "Booth and VTR08");
    EXPECT_EQ(Explanations(), std::vector<std::string>{named});
    const NetworkOnTheBus after = readNetworkOnTheBus(net());
    EXPECT_EQ(after.outputs.count(kVTR08), 0u) << NetworkOnTheBus::difference(before, after);
    EXPECT_EQ(after.outputs.count(kBooth), 0u) << NetworkOnTheBus::difference(before, after);
}

// A device of the kept network leaves the bus once Apply has disconnected everything (the bus reset taken in before
// the load): the load fails for it, and the put-back puts back every device still on the bus as it was, the
// device beside the one that left sending on its channel again and the computer hearing it there and sending again,
// while a placeholder stands in for the one that left. The alert names the device that left as its box names it,
// with why, and says what the network, read back, holds: as many of the connections it held as the service now
// lists, of those it listed before Apply.
struct Leaving {
    const char* name;
    std::uint64_t leaves;
    std::uint64_t stays;
    const char* named;  // as its box names it
};
void PrintTo(const Leaving& leaving, std::ostream* out) { *out << leaving.name; }

class ADeviceLeavesOnceApplyDisconnected : public ALoadThatFails, public testing::WithParamInterface<Leaving> {};

// Message n of the list with ^0 and ^1 filled.
std::string MessageWith(int n, std::size_t first, std::size_t second) {
    std::string text = Message(n);
    text.replace(text.find("^0"), 2, std::to_string(first));
    text.replace(text.find("^1"), 2, std::to_string(second));
    return text;
}

TEST_P(ADeviceLeavesOnceApplyDisconnected, PutsBackEveryDeviceStillThereAndNamesTheOneThatLeft) {
    RunTheJoinedDevices();
    const NetworkOnTheBus before = readNetworkOnTheBus(net());
    const std::size_t held = connections().size();
    WithoutTheBoothsAudio();
    const std::vector<std::string> alerts = AppliedWith([this] {
        net().bus().setPresent(GetParam().leaves, false);
        net().resetBus();
        pump();
    });

    const NetworkOnTheBus after = readNetworkOnTheBus(net());
    // The device that stayed sends on its channel again, and the computer hears it there and sends again.
    const auto& stayed = before.outputs.at(GetParam().stays);
    ASSERT_EQ(stayed.size(), 1u);
    const UInt32 channel = stayed.front().first;
    ASSERT_EQ(after.outputs.count(GetParam().stays), 1u) << NetworkOnTheBus::difference(before, after);
    EXPECT_EQ(after.outputs.at(GetParam().stays).front().first, channel);
    const auto onChannel = [](const NetworkOnTheBus& network, UInt32 on, bool input) {
        std::vector<std::tuple<UInt32, UInt32>> sequences;
        for (const auto& [c, in, audio, midi, speed, rate] : network.computerStreams) {
            if (c == on && in == input) sequences.emplace_back(audio, midi);
        }
        return sequences;
    };
    EXPECT_EQ(onChannel(after, channel, true), onChannel(before, channel, true));
    ASSERT_EQ(onChannel(before, 0, false).size(), 1u);
    EXPECT_EQ(onChannel(after, 0, false).size(), 1u) << NetworkOnTheBus::difference(before, after);
    EXPECT_EQ(after.outputs.count(GetParam().leaves), 0u);
    const std::size_t holds = connections().size();
    EXPECT_GT(holds, 0u);
    EXPECT_LT(holds, held);

    ASSERT_EQ(alerts.size(), 1u) << testing::PrintToString(alerts);
    const std::string& alert = alerts[0];
    EXPECT_EQ(alert.rfind(Message(kLoadFailedMessage) + "\r", 0), 0u) << alert;
    const std::string left =
        "\r" + Message(kNotPutBackMessage) + "\r" + GetParam().named + ": it is no longer on the bus\r";
    EXPECT_NE(alert.find(left), std::string::npos) << alert;
    const std::string last = "\r" + MessageWith(kHoldsPartMessage, holds, held);
    EXPECT_EQ(alert.substr(alert.size() - std::min(alert.size(), last.size())), last) << alert;
}

const Leaving kLeaving[] = {
    {"TheVTR08BesideTheKSV", kVTR08, kBooth, "VTR08"},
    {"TheKSVBesideTheVTR08", kBooth, kVTR08, "Booth"},
};
INSTANTIATE_TEST_SUITE_P(Devices, ADeviceLeavesOnceApplyDisconnected, testing::ValuesIn(kLeaving),
                         [](const testing::TestParamInfo<Leaving>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace document_test
