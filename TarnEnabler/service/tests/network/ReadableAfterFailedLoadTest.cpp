// A load on a concert hall that one bus reset makes fail, as Apply loads: the network kept, disconnected, the load
// of the hall's 96 kHz configuration over its 44.1 kHz patch, and, the load failed, the network put back. The reset
// comes before each transaction of the load in turn (a clean run's count), and then, the load failed at its first
// bandwidth request, before each transaction of the put-back. Whatever the reset hit, the program that ends then
// leaves a network the next one reads: a fresh service lists every device of the hall, holds each one's claim (the
// devices' claim registers say so) and writes the network's configuration.
//
// TARN_FAULT_SWEEP_STRIDE, TARN_FAULT_SWEEP_SEED and TARN_FAULT_SWEEP_INDEX pick the transactions as in the fault
// sweep (tests/faultsweep/FaultSweep.h).
#include <fstream>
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
// units. The patch: the first QD4 to the computer and the clock master, the computer to the second QD4 and to the
// WV9, the RJ6 to the KSV, the test node to the computer.
const std::set<UInt64> kHallDevices = {0x4C7E1500000AD401ull, 0x4C7E1500000AD402ull, 0x4C7E15000000A101ull,
                                       0x4C7E1500000AE601ull, 0x4C7E1500000AF901ull, 0x4C7E15F0000A0101ull};

const char kHall[] = R"({
  "name": "Concert hall",
  "controllers": [{
    "computer": { "guid": "0x000A2700000A0001", "speed": 800 },
    "irm": { "channels": [0, 1, 2, 48], "bandwidth": 120 },
    "nodes": [
      { "model": "hb7", "guid": "0x4C7E1500000AD401", "speed": 800, "params": { "profile": "qd4" } },
      { "model": "hb7", "guid": "0x4C7E1500000AD402", "speed": 800, "params": { "profile": "qd4" } },
      { "model": "testnode", "guid": "0x4C7E15000000A101", "speed": 400, "params": { "modelName": "Hall Desk" } },
      { "model": "hb7", "guid": "0x4C7E1500000AE601", "speed": 400, "params": { "profile": "rj6" } },
      { "model": "hb7", "guid": "0x4C7E1500000AF901", "speed": 400, "params": { "profile": "wv9" } },
      { "model": "ksv", "guid": "0x4C7E15F0000A0101", "speed": 400, "params": { "nickname": "Bühne Süd" } }
    ]
  }],
  "patch": {
    "rate": RATE,
    "clockMaster": "0x4C7E1500000AD401",
    "connections": [
      { "kind": "audio", "from": { "device": "0x4C7E1500000AD401", "plug": 1 }, "to": { "computer": "Saal" } },
      { "kind": "audio", "from": { "computer": "Zuspiel" }, "to": { "device": "0x4C7E1500000AD402", "plug": 1 } },
      { "kind": "audio", "from": { "device": "0x4C7E1500000AE601", "plug": 1 },
                         "to": { "device": "0x4C7E15F0000A0101", "plug": 1 } },
      { "kind": "audio", "from": { "computer": "Synth" }, "to": { "device": "0x4C7E1500000AF901", "plug": 1 } },
      { "kind": "audio", "from": { "device": "0x4C7E15000000A101", "plug": 1 }, "to": { "computer": "Pult" } }
    ]
  }
})";

std::string hallAt(UInt32 rate) {
    std::string text = kHall;
    text.replace(text.find("RATE"), 4, std::to_string(rate));
    return text;
}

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
        const std::string file = home() + "/hall.json";
        std::ofstream(file, std::ios::trunc) << hallAt(rate);
        restartService();
        start(SimNetwork::fromScenarioText(hallAt(rate)));
        demo::patchStudio(busManager(), demo::readPatchSection(file));
    }
    std::size_t transactionsOnTheBus() {
        std::size_t count = 0;
        for (Node* node : net().bus().nodes()) count += node->log().size();
        return count;
    }
    void clearLogs() {
        for (Node* node : net().bus().nodes()) node->clearLog();
    }

    // Apply's load of the 96 kHz configuration over the 44.1 kHz patch: kept, disconnected, loaded, and put back
    // when the load fails; the reset before the index-th transaction of the phase (none without an index).
    void loadWithReset(const std::string& text96, std::optional<UInt32> index) {
        startHall(44100);
        const std::string kept = VelmorTarn::keepNetwork(service());
        service().disconnectAll();
        clearLogs();
        const bool putBack = GetParam().putBack;
        if (putBack) {
            net().faults().add(FaultRule::resetBefore().at(kBandwidthAvailableOffset));
        } else if (index) {
            net().faults().add(FaultRule::resetBefore().after(*index));
        }
        if (failureOf([&] { service().setConfiguration(text96, false, false, true); }) == 0) return;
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
    startHall(96000);
    const std::string text96 = configuration();
    // The clean run of the phase counts its transactions.
    loadWithReset(text96, std::nullopt);
    const auto count = static_cast<UInt32>(transactionsOnTheBus());
    ASSERT_GT(count, 0u);

    for (UInt32 index : sweep::sweptIndices(count, kCIStride)) {
        const std::string where = std::string(GetParam().name) + ", reset before transaction " +
                                  std::to_string(index) + " of " + std::to_string(count) + ": ";
        loadWithReset(text96, index);
        expectReadByTheNextProgram(where);
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Phases, ReadableAfterFailedLoad, ::testing::ValuesIn(kPhases),
                         [](const ::testing::TestParamInfo<Phase>& phase) { return phase.param.name; });

}  // namespace
}  // namespace tarn_test
