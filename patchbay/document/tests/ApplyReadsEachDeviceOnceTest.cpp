// Apply's check reads every device of the network once, before anything changes: what it sends, and whether it
// answers at all. On the VTR08's studio, applied once:
// - a device that answers nothing from before Apply on (the VTR08, the Booth, or the RJ6 that carries none of the
//   document's connections) has Apply refuse the document before it disconnects anything, naming the device as its
//   box names it, with its GUID; the bus holds what it held, every device sending as before;
// - an idle device (the RJ6) is asked whether it sends once between Apply's start and its disconnection: the
//   disconnection tells what other programs left sending from the check's reading.
#include <string>
#include <vector>

#include "ExchangeMessages.h"
#include "VTR08StudioApply.h"
#include "fwsim/bus/Faults.h"
#include "fwsim/devices/hb7/HB7DeviceRegisterMap.h"

namespace document_test {
namespace {

using tarn_test::studios::NetworkOnTheBus;
using tarn_test::studios::readNetworkOnTheBus;

struct Silent {
    const char* name;
    std::uint64_t guid;
    const char* named;  // as its box names it, with its GUID
};
void PrintTo(const Silent& silent, std::ostream* out) { *out << silent.name; }

class ADeviceThatDoesNotAnswer : public VTR08StudioApply, public testing::WithParamInterface<Silent> {};

TEST_P(ADeviceThatDoesNotAnswer, HasApplyRefuseBeforeAnythingChangesNamingIt) {
    RunTheJoinedDevices();
    const NetworkOnTheBus before = readNetworkOnTheBus(net());
    net().faults().add(fwsim::FaultRule::timeout().onNode(GetParam().guid).always());
    platform::answerer::reset();
    document->Apply(1000);
    EXPECT_EQ(Alerts(), std::vector<std::string>{Message(exchange_messages::kDevicesSilent) + "\r" +
                                                 GetParam().named});
    net().faults().clear();
    const NetworkOnTheBus after = readNetworkOnTheBus(net());
    EXPECT_TRUE(after == before) << NetworkOnTheBus::difference(before, after);
}

const Silent kSilent[] = {
    {"TheVTR08", kVTR08, "VTR08 (GUID 7a300800000cc001)"},
    {"TheBooth", kBooth, "Booth (KSV Device, GUID 4c7e15f0000cc001)"},
    {"TheRJ6WithNoneOfTheDocumentsConnections", kBoothRJ6, "RJ6 (GUID 4c7e1500000cc0e6)"},
};
INSTANTIATE_TEST_SUITE_P(Devices, ADeviceThatDoesNotAnswer, testing::ValuesIn(kSilent),
                         [](const testing::TestParamInfo<Silent>& param) { return std::string(param.param.name); });

class AnIdleDevice : public VTR08StudioApply {};

TEST_F(AnIdleDevice, IsAskedWhetherItSendsOnceBeforeTheDisconnection) {
    RunTheJoinedDevices();
    WithoutTheBoothsAudio();
    fwsim::Node& rj6 = *net().bus().nodeByGuid(kBoothRJ6);
    // The reads of the register that says whether an HB7-family device sends.
    const auto asked = [&rj6] {
        const UInt64 txControl = fwsim::hb7dev::tarnRegister(fwsim::hb7dev::kTxControl);
        std::size_t reads = 0;
        for (const fwsim::LoggedTransaction& t : rj6.log()) {
            reads += t.kind == fwsim::TxKind::ReadBlock && t.offset == txControl;
        }
        return reads;
    };
    std::size_t beforeTheLoad = 0;
    bool disconnected = false;
    application.measureBandwidth = [&] {
        // Measured again once everything is disconnected, before the load.
        if (!disconnected && connections().empty()) {
            disconnected = true;
            beforeTheLoad = asked();
        }
        return net().irm().bandwidthAvailable();
    };
    rj6.clearLog();
    platform::answerer::reset();
    document->Apply(1000);
    ASSERT_TRUE(disconnected);
    EXPECT_EQ(beforeTheLoad, 1u);
}

}  // namespace
}  // namespace document_test
