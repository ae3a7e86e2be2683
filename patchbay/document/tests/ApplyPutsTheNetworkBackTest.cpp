// A load that fails once Apply has disconnected everything for it: the network Apply found is loaded again, and the
// alert says what failed and what the network holds now. On the VTR08's studio the patchbay applies the menu
// application's configuration of the VTR08 and the KSV, then the same document without the KSV's audio; a fault the
// simulator injects once the disconnection is done makes that load fail:
// - the computer's stream device refuses to make a stream, once: the network is put back as it was, the resource
//   manager, the devices' outputs and the computer's streams as they were before Apply;
// - a write to the VTR08 goes unanswered, once: the same;
// - another client takes all the bus has free: the network cannot be put back either, and holds nothing of the
//   patchbay's, which the alert says;
// and where the network held no connection before Apply, none is loaded again: it holds none, as before.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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
// no connections, as putting it back failed too.
constexpr int kPutBackMessage = 119;
constexpr int kNothingToPutBackMessage = 120;
constexpr int kNotPutBackMessage = 117;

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
    WithoutTheBoothsAudio();
    const std::vector<std::string> alerts = AppliedWith([this] { GetParam().inject(net()); });
    ExpectAlert(alerts, kLoadFailedMessage, kPutBackMessage);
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
    ExpectAlert(alerts, kNoRoomMessage, kNotPutBackMessage);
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
    const NetworkOnTheBus after = readNetworkOnTheBus(net());
    EXPECT_TRUE(after == before) << NetworkOnTheBus::difference(before, after);
}

}  // namespace
}  // namespace document_test
