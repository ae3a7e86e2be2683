#include "ToldRates.h"

#include <cstring>

#include "fwsim/devices/hb7/HB7DeviceModel.h"
#include "fwsim/testing/SimNetwork.h"

namespace tarn_test::studios {

namespace {

// The WV9 board's word-clock byte (the core output-port byte, plain memory) holds the role its transporter wrote
// last: this bit set, the board is its own master.
constexpr UInt8 kWV9MasterBit = 0x20;
// The one rate a WV9 runs at on its own clock, as kRates bits: 44.1 kHz.
constexpr unsigned kWV9OwnClockRates = 0x1;

// Kinds whose plug-in lists other rates for their streams than the device runs at: the test plug-in lists 44.1, 48
// and 96 kHz (as kRates bits) whatever rate its node is set to, 88.2 kHz among them, though it tells them all.
struct ToldOtherwise {
    const char* key;  // DeviceKind::key
    unsigned rates;
};
constexpr ToldOtherwise kToldOtherwise[] = {{"testnode", 0xB}};

bool isWV9(const StudioDevice& device) { return std::strcmp(device.kind->key, "wv9") == 0; }

// The board's word-clock byte; 0 (as it powers up: a slave's) when the first bus has no such node.
UInt8 wordClockByteOf(const StudioDevice& device, fwsim::SimNetwork& net) {
    for (fwsim::Node* node : net.bus().nodes()) {
        if (node->guid() != device.guid) continue;
        if (auto* board = dynamic_cast<fwsim::HB7DeviceModel*>(node->model())) return board->outputPort();
    }
    return 0;
}

}  // namespace

unsigned ratesItsPlugInLists(const StudioDevice& device) {
    for (const ToldOtherwise& row : kToldOtherwise) {
        if (std::strcmp(row.key, device.kind->key) == 0) return row.rates;
    }
    return device.kind->rates;
}

unsigned ratesItListsOnItsOwnClock(const StudioDevice& device) {
    return isWV9(device) ? kWV9OwnClockRates : ratesItsPlugInLists(device);
}

ToldRates ratesTheDevicesSay(const GeneratedStudio& studio, fwsim::SimNetwork& net) {
    ToldRates told;
    for (const StudioDevice* device : studio.devicesOnBus(0, true)) {
        const bool ownClock = isWV9(*device) && (wordClockByteOf(*device, net) & kWV9MasterBit) != 0;
        // A device that tells the rates it can be set to (the test device, a KSV, a ZK16 card) says those, which its
        // kind runs at; any other says what its plug-in lists, its kind's rates too but for a WV9 on its own clock.
        told[device->guid] = ownClock ? kWV9OwnClockRates : device->kind->rates;
    }
    return told;
}

}  // namespace tarn_test::studios
