// A load on a concert hall that one bus reset makes fail, as Apply loads: the network kept, disconnected, the load
// of the hall's 96 kHz configuration over its 44.1 kHz patch, and, the load failed, the network put back. The reset
// comes before each transaction of the load in turn (a clean run's count), and then, the load failed at its first
// bandwidth request, before each transaction of the put-back. Whatever the reset hit, the program that ends then
// leaves a network the next one reads: a fresh service lists every device of the hall, holds each one's claim (the
// devices' claim registers say so) and writes the network's configuration.
//
// TARN_FAULT_SWEEP_STRIDE, TARN_FAULT_SWEEP_SEED and TARN_FAULT_SWEEP_INDEX pick the transactions as in the fault
// sweep (tests/faultsweep/FaultSweep.h).
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "FaultSweep.h"
#include "PatchSection.h"
#include "PutBack.h"
#include "ServiceNetworkFixture.h"
#include "StudioPatch.h"
#include "fwsim/bus/Faults.h"
#include "fwsim/bus/FwAddress.h"
#include "fwsim/devices/hb7/HB7DeviceModel.h"
#include "fwsim/devices/ksv/KsvModel.h"
#include "fwsim/devices/testnode/TestNodeModel.h"

using namespace fwsim;

namespace tarn_test {
namespace {

// Enough transactions of each phase in CI for every rate change of the hall's HB7-family devices to meet the reset.
constexpr UInt32 kCIStride = 20;

// Two QD4s at S800, a test node, an RJ6, a WV9 and a KSV; another client holds channels 0, 1, 2 and 48 and 120
// units. Its patch at 44.1 kHz: the first QD4 to the computer and the clock master, the computer to the second QD4
// and to the WV9, the RJ6 to the KSV, the test node to the computer.
const std::set<UInt64> kHallDevices = {0x4C7E1500000AD401ull, 0x4C7E1500000AD402ull, 0x4C7E15000000A101ull,
                                       0x4C7E1500000AE601ull, 0x4C7E1500000AF901ull, 0x4C7E15F0000A0101ull};
constexpr UInt32 kPatchRate = 44100;
constexpr UInt32 kLoadedRate = 96000;

// Where the one reset comes: before the index-th transaction of the load, or of the put-back after a load that
// failed at its first bandwidth request.
struct Phase {
    const char* name;
    bool putBack;
};

void PrintTo(const Phase& phase, std::ostream* out) { *out << phase.name; }

const Phase kPhases[] = {{"Load", false}, {"PutBack", true}};

class ReadableAfterFailedLoad : public ServiceNetworkFixture, public ::testing::WithParamInterface<Phase> {
protected:
    // The hall on a fresh network and service, patched at the rate.
    void startHall(UInt32 rate) {
        demo::PatchSection patch = demo::readPatchSection(TARN_CONCERT_HALL_SCENARIO);
        patch.rate = rate;
        restartService();
        start(SimNetwork::fromScenarioFile(TARN_CONCERT_HALL_SCENARIO));
        demo::patchStudio(busManager(), patch);
    }

    // Apply's load of the configuration at the other rate over the patch: kept, disconnected, loaded, and put back
    // when the load fails; the reset before the index-th transaction of the phase (none without an index).
    void loadWithReset(const std::string& loaded, std::optional<UInt32> index) {
        startHall(kPatchRate);
        const std::string kept = VelmorTarn::keepNetwork(service());
        service().disconnectAll();
        clearLogs();
        const bool putBack = GetParam().putBack;
        if (putBack) {
            net().faults().add(FaultRule::resetBefore().at(kBandwidthAvailableOffset));
        } else if (index) {
            net().faults().add(FaultRule::resetBefore().after(*index));
        }
        if (failureOf([&] { service().setConfiguration(loaded, false, false, true); }) == 0) return;
        net().faults().clear();
        if (putBack) {
            clearLogs();
            if (index) net().faults().add(FaultRule::resetBefore().after(*index));
        }
        VelmorTarn::putNetworkBack(service(), kept);
        net().faults().clear();
    }

    // Whether the node's claim register holds a claim.
    bool claimed(Node& node) {
        const std::string kind = node.model()->kind();
        const UInt8 id = node.physicalId();
        const UInt64 address = kind == "hb7"      ? net().hb7(id).enablerAddress()
                               : kind == "ksv"    ? net().ksv(id).enablerAddress()
                               : kind == "testnode" ? net().testNode(id).enablerAddress()
                                                  : kFreeAddress;
        return address != kFreeAddress;
    }

    // The next program: lists every device of the hall, claims each one and writes the configuration.
    void expectReadByTheNextProgram(const std::string& where) {
        serviceGoes();
        anotherServiceStarts();
        std::set<UInt64> listed;
        std::vector<VelmorTarn::ITarnDevice*> devices;
        busManager().getDeviceList(devices, false);
        for (VelmorTarn::ITarnDevice* device : devices)
            if (!device->isStreamingDriver()) listed.insert(device->getGUID());
        EXPECT_EQ(listed, kHallDevices) << where;
        for (Node* node : net().bus().nodes()) {
            if (kHallDevices.count(node->guid()) == 0) continue;
            EXPECT_TRUE(claimed(*node)) << where << std::hex << node->guid();
        }
        std::string text;
        EXPECT_EQ(failureOf([&] { service().getConfiguration(text); }), 0) << where;
    }
};

TEST_P(ReadableAfterFailedLoad, EveryDeviceIsReadByTheNextProgramWhereverTheResetComes) {
    startHall(kLoadedRate);
    const std::string loaded = configuration();
    // The clean run of the phase counts its transactions.
    loadWithReset(loaded, std::nullopt);
    const auto count = static_cast<UInt32>(transactionsOnTheBus());
    ASSERT_GT(count, 0u);

    for (UInt32 index : sweep::sweptIndices(count, kCIStride)) {
        const std::string where = std::string(GetParam().name) + ", reset before transaction " +
                                  std::to_string(index) + " of " + std::to_string(count) + ": ";
        loadWithReset(loaded, index);
        expectReadByTheNextProgram(where);
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Phases, ReadableAfterFailedLoad, ::testing::ValuesIn(kPhases),
                         [](const ::testing::TestParamInfo<Phase>& phase) { return phase.param.name; });

}  // namespace
}  // namespace tarn_test
