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
// - the VTR08 falls silent once Apply's check has read it: the disconnection cannot stop it, and the devices the bus
//   shows still sending are named, the VTR08 among those that do not answer, the last line never "no connections";
// and where the network held no connection before Apply, none is loaded again: it holds none, as before. Where an
// earlier patchbay left its links running, which the patchbay's enabler holds none of, the load stopped them: the
// alert says so below its last line, in its explanation; where it stopped none, it has none.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "BidiIsolation.h"
#include "CouplaJoin.h"
#include "CouplaStudios.h"
#include "NetworkOnTheBus.h"
#include "ExchangeMessages.h"
#include "PatchbayMessageNumbers.h"
#include "VTR08StudioApply.h"
#include "fwsim/bus/Faults.h"
#include "fwsim/devices/vtr08/VTR08RegisterMap.h"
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

// The VTR08's studio, the menu application's configuration applied (VTR08StudioApply.h).
class ALoadThatFails : public VTR08StudioApply {};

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

// A bus reset comes instead of the VTR08's answer to a write of the load: the load fails, the network is put back as
// it was, and the alert names the device the load was setting up and says that a bus reset interrupted the load.
TEST_F(ALoadThatFails, ABusResetThatFailsTheLoadIsSaidWithTheDeviceItWasSettingUp) {
    RunTheJoinedDevices();
    const NetworkOnTheBus before = readNetworkOnTheBus(net());
    WithoutTheBoothsAudio();
    const std::vector<std::string> alerts = AppliedWith([this] {
        net().faults().add(fwsim::FaultRule::busReset().onNode(kVTR08).onKind(fwsim::TxKind::WriteQuadlet));
    });
    ExpectAlert(alerts, kLoadFailedMessage, kPutBackMessage);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("\rVTR08: Unabled to communicate with device.\n A bus reset interrupted the load.\r"),
              std::string::npos)
        << alerts[0];
    const NetworkOnTheBus after = readNetworkOnTheBus(net());
    EXPECT_TRUE(after == before) << NetworkOnTheBus::difference(before, after);
}

// The VTR08 falls silent once Apply's check has read whether it sends: from its next transaction on it answers
// nothing. The disconnection cannot stop it, the load fails and so does the put-back; the enabler's own record then
// holds no connection, while the bus shows the Booth and the VTR08 still sending on their channels. The alert names
// every device the bus shows sending, as its box names it, either as still sending or as not answering (the VTR08
// there), and its last line says the network holds none of the connections it held, never that it holds none at all.
TEST_F(ALoadThatFails, WhereDevicesStillSendItNamesEachAndNeverSaysTheNetworkHoldsNoConnections) {
    RunTheJoinedDevices();
    fwsim::Node& vtr08 = *net().bus().nodeByGuid(kVTR08);
    const auto readForTheCheck = [&vtr08] {
        return std::any_of(vtr08.log().begin(), vtr08.log().end(), [](const fwsim::LoggedTransaction& t) {
            return t.kind == fwsim::TxKind::ReadBlock && t.offset == fwsim::vtr08::kTxControl;
        });
    };
    vtr08.clearLog();
    net().faults().add(fwsim::FaultRule::timeout().onNode(kVTR08).always().onlyWhile(readForTheCheck));
    platform::answerer::reset();
    document->Apply(1000);
    net().faults().clear();

    const NetworkOnTheBus after = readNetworkOnTheBus(net());
    ASSERT_EQ(after.outputs.count(kVTR08), 1u) << "the VTR08 was stopped";
    const std::vector<std::string> alerts = Alerts();
    ASSERT_EQ(alerts.size(), 1u) << testing::PrintToString(alerts);
    const std::string& alert = alerts[0];
    // Below the message, the explanation (or the file it names) names the devices.
    const std::string explained = "\r" + Told(0) + "\r";
    const std::map<std::uint64_t, std::string> boxes = {{kBooth, "Booth"}, {kVTR08, "VTR08"}, {kBoothRJ6, "RJ6"}};
    for (const auto& [guid, streams] : after.outputs) {
        EXPECT_NE(explained.find("\r" + boxes.at(guid) + "\r"), std::string::npos) << boxes.at(guid) << explained;
    }
    const std::size_t notAnswering = explained.find(Message(exchange_messages::kNotAnswering));
    ASSERT_NE(notAnswering, std::string::npos) << explained;
    EXPECT_NE(explained.find("\rVTR08\r", notAnswering), std::string::npos) << explained;
    for (int none : {kNoConnectionsMessage, kNothingToPutBackMessage}) {
        EXPECT_EQ(alert.find(Message(none)), std::string::npos) << alert;
    }
    const std::string last = "\r" + Message(exchange_messages::kHoldsNoneOfBefore);
    EXPECT_EQ(alert.substr(alert.size() - std::min(alert.size(), last.size())), last) << alert;
}

// The menu application saved its joins and took them down again before it ended: the network holds no connection.
class ALoadThatFailsOnAnIdleNetwork : public ALoadThatFails {
protected:
    void StartStudio() override {
        StartJoined(fwsim::SimNetwork::fromScenarioText(kVTR08Studio), 48000, {kVTR08, kBooth}, ClockSource::Computer,
                    [](CTarnBusContainer& joined) {
                        std::vector<VelmorTarn::ITarnDevice*> devices;
                        joined.getAllDevices(devices);
                        for (VelmorTarn::ITarnDevice* device : devices) {
                            if (device->isStreamingDriver()) continue;
                            joined.disconnectFromStreamingDriver(device, joined.streamingDriver());
                        }
                    });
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

// The same, but the network falls silent once Apply has disconnected it (the bus measured again before the load): no
// load is tried, and the alert says the network is not available and that Apply had disconnected it; below, in its
// explanation, it names the devices whose streams the earlier patchbay had left running, which the disconnection
// stopped, as the bus shows.
TEST_F(ALoadThatFailsAfterAnotherProgram, WhereTheNetworkFallsSilentOnceDisconnectedItNamesWhatItStopped) {
    FSSpec file = SpecOf(CouplaFile());
    OpenInMainWindow(&file);
    int measured = 0;
    application.measureBandwidth = [&] {
        // Measured again once everything is disconnected, before the load.
        if (++measured == 2) net().network().deactivate();
        return net().irm().bandwidthAvailable();
    };
    platform::answerer::reset();
    document->Apply(1000);
    ASSERT_EQ(measured, 2);
    EXPECT_EQ(Alerts(), std::vector<std::string>{Message(89) + "\r" + Message(exchange_messages::kWentDisconnected)});
    std::string named = Message(kOthersStoppedMessage);
    named.replace(named.find("^0"), 2, "Booth and VTR08");
    EXPECT_EQ(Explanations(), std::vector<std::string>{named});
    const NetworkOnTheBus after = readNetworkOnTheBus(net());
    EXPECT_EQ(after.outputs.count(kVTR08), 0u);
    EXPECT_EQ(after.outputs.count(kBooth), 0u);
    net().network().activate();
}

// A device of the kept network leaves the bus once Apply has disconnected everything (the bus reset taken in before
// the load): the load fails for it, and the put-back puts back every device still on the bus as it was, the
// device beside the one that left sending on its channel again and the computer hearing it there and sending again,
// while a placeholder stands in for the one that left. The alert names the device that left as its box names it,
// its GUID and why below in the explanation, and says what the network holds: of the links of the network Apply
// kept, those whose sending device (or the computer) the bus shows sending again to a device on the bus.
struct Leaving {
    const char* name;
    std::uint64_t leaves;
    std::uint64_t stays;
    const char* named;      // as its box names it
    const char* withGuid;   // and with its GUID
};

// The links of a configuration file, each as the devices at its ends by GUID, 0 for the computer.
std::vector<std::pair<std::uint64_t, std::uint64_t>> LinkEnds(const std::string& text) {
    const auto deviceOf = [](const std::string& end) -> std::uint64_t {
        const std::string device = end.substr(0, end.find(' '));
        return device == "computer" ? 0 : std::strtoull(device.c_str(), nullptr, 16);
    };
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ends;
    for (const std::string& link : LinksOf(text).all) {
        const std::size_t arrow = link.find(" -> ");
        ends.emplace_back(deviceOf(link.substr(0, arrow)), deviceOf(link.substr(arrow + 4)));
    }
    return ends;
}

// The devices on the bus now, by GUID.
std::set<std::uint64_t> OnTheBus(fwsim::SimNetwork& net) {
    std::set<std::uint64_t> present;
    for (const fwsim::Node* node : net.bus().nodes()) present.insert(node->guid());
    return present;
}

// How many of the links the bus carries, as the simulator shows it: the sending device sends (the computer: it has
// an output stream), and the device it sends to is on the bus.
std::size_t CarriedOnTheBus(const std::vector<std::pair<std::uint64_t, std::uint64_t>>& links,
                            const NetworkOnTheBus& bus, const std::set<std::uint64_t>& present) {
    bool computerSends = false;
    for (const auto& [channel, input, audio, midi, speed, rate] : bus.computerStreams) computerSends |= !input;
    std::size_t carried = 0;
    for (const auto& [from, to] : links) {
        const bool sends = from == 0 ? computerSends : bus.outputs.count(from) > 0;
        carried += sends && (to == 0 || present.count(to) > 0);
    }
    return carried;
}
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
    const std::set<std::uint64_t> presentBefore = OnTheBus(net());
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
    const auto kept = LinkEnds(fileText(home() + "/Tarn/beforeapply.tnc"));
    const std::size_t held = CarriedOnTheBus(kept, before, presentBefore);
    const std::size_t holds = CarriedOnTheBus(kept, after, OnTheBus(net()));
    ASSERT_EQ(held, kept.size()) << "the network Apply kept did not run whole";
    EXPECT_GT(holds, 0u);
    EXPECT_LT(holds, held);

    ASSERT_EQ(alerts.size(), 1u) << testing::PrintToString(alerts);
    const std::string& alert = alerts[0];
    EXPECT_EQ(alert.rfind(Message(kLoadFailedMessage) + "\r", 0), 0u) << alert;
    const std::string left = "\r" + Message(kNotPutBackMessage) + "\r" + GetParam().named + "\r";
    EXPECT_NE(alert.find(left), std::string::npos) << alert;
    // Words that stay true once the device is back on the bus (a device that reboots is off it for a moment).
    EXPECT_EQ(Explanations(),
              std::vector<std::string>{std::string(GetParam().withGuid) +
                                       ": it had left the bus when the network was put back"});
    const std::string last = "\r" + MessageWith(kHoldsPartMessage, holds, held);
    EXPECT_EQ(alert.substr(alert.size() - std::min(alert.size(), last.size())), last) << alert;
}

const Leaving kLeaving[] = {
    {"TheVTR08BesideTheKSV", kVTR08, kBooth, "VTR08", "VTR08 (GUID 7a300800000cc001)"},
    {"TheKSVBesideTheVTR08", kBooth, kVTR08, "Booth", "Booth (KSV Device, GUID 4c7e15f0000cc001)"},
};
INSTANTIATE_TEST_SUITE_P(Devices, ADeviceLeavesOnceApplyDisconnected, testing::ValuesIn(kLeaving),
                         [](const testing::TestParamInfo<Leaving>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace document_test

namespace document_test {
namespace {

// A stage of six test devices, each named by a 30-byte model name, all joined to the computer by the menu
// application at 48 kHz; the patchbay applies that configuration, then applies it again, and five of the devices
// leave the bus once Apply has disconnected everything. The load fails and the put-back puts back the one device
// left, leaving out the five: the message names as many of them as it holds whole and counts the rest truly, and
// every one of the five is named with its GUID and why where the person can read it (the explanation, or the file
// it names). No word is cut.
constexpr std::uint64_t kStageDevices[] = {0x4C7E150000051001ull, 0x4C7E150000051002ull, 0x4C7E150000051003ull,
                                           0x4C7E150000051004ull, 0x4C7E150000051005ull, 0x4C7E150000051006ull};
constexpr const char* kStageOfSix = R"({"controllers": [{"computer": {"guid": "0x000A270000051000", "speed": 400},
  "nodes": [
    {"model": "testnode", "guid": "0x4C7E150000051001", "params": {"modelName": "Stage 1 left wedge monitor mix"}},
    {"model": "testnode", "guid": "0x4C7E150000051002", "params": {"modelName": "Stage 2 left wedge monitor mix"}},
    {"model": "testnode", "guid": "0x4C7E150000051003", "params": {"modelName": "Stage 3 left wedge monitor mix"}},
    {"model": "testnode", "guid": "0x4C7E150000051004", "params": {"modelName": "Stage 4 left wedge monitor mix"}},
    {"model": "testnode", "guid": "0x4C7E150000051005", "params": {"modelName": "Stage 5 left wedge monitor mix"}},
    {"model": "testnode", "guid": "0x4C7E150000051006",
     "params": {"modelName": "Stage 6 left wedge monitor mix"}}]}]})";

class FiveDevicesLeaveOnceApplyDisconnected : public VTR08StudioApply {
protected:
    void StartStudio() override {
        StartJoined(fwsim::SimNetwork::fromScenarioText(kStageOfSix), 48000,
                    std::vector<std::uint64_t>(std::begin(kStageDevices), std::end(kStageDevices)));
    }
};

TEST_F(FiveDevicesLeaveOnceApplyDisconnected, EachIsNamedWithWhyAndTheMessageCountsTruly) {
    RunTheJoinedDevices();
    const std::vector<std::string> alerts = AppliedWith([this] {
        for (std::size_t i = 1; i < std::size(kStageDevices); ++i) net().bus().setPresent(kStageDevices[i], false);
        net().resetBus();
        pump();
    });
    ASSERT_EQ(alerts.size(), 1u) << testing::PrintToString(alerts);
    const std::string& message = alerts[0];
    const std::string told = "\r" + message + "\r" + Told(0) + "\r";
    EXPECT_EQ(told.find("\xE2\x80\xA6"), std::string::npos) << "a word was cut: " << told;
    std::size_t shown = 0;
    for (std::size_t i = 1; i < std::size(kStageDevices); ++i) {
        const std::string name = "Stage " + std::to_string(i + 1) + " left wedge monitor mix";
        shown += ("\r" + message + "\r").find("\r" + name + "\r") != std::string::npos;
        char guid[17];
        std::snprintf(guid, sizeof guid, "%016llx", static_cast<unsigned long long>(kStageDevices[i]));
        const std::string cause =
            name + " (Tarn Test Node, GUID " + guid + "): it had left the bus when the network was put back";
        EXPECT_NE(told.find(cause + "\r"), std::string::npos) << name << told;
    }
    if (shown < 5) {
        std::string more = Message(115);
        more.replace(more.find("^0"), 2, std::to_string(5 - shown));
        EXPECT_NE(message.find("\r" + more + "\r"), std::string::npos) << message;
    }
    EXPECT_EQ(message.rfind(Message(kLoadFailedMessage) + "\r", 0), 0u) << message;
    EXPECT_NE(message.find("\r" + Message(kNotPutBackMessage) + "\r"), std::string::npos) << message;
}

}  // namespace
}  // namespace document_test
