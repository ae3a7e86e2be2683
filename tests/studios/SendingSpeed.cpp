/*
 * Finds the device's node on the simulated bus by GUID, then lets the type of the node's model
 * decide which registers are read. Each speed field is masked out, turned into Mbit/s through one
 * table, and folded into a running minimum.
 */
#include "SendingSpeed.h"

#include <algorithm>
#include <iterator>

#include "fwsim/devices/hb7/HB7DeviceModel.h"
#include "fwsim/devices/ksv/KsvModel.h"
#include "fwsim/devices/ksv/KsvRegisterMap.h"
#include "fwsim/testing/SimNetwork.h"

namespace tarn_test::studios {

namespace {

// IEEE 1394 speed codes 0 to 2.
constexpr int kSpeedOfCode[] = {100, 200, 400};
// The HB7's and an LQ6's transmitter speed registers, the code in bits 4-5 (fwsim/devices/hb7/FirmwarePowerUp.h).
constexpr UInt32 kHB7TxSpeedRegister = 22;
constexpr UInt32 kLQ6TxSpeedRegister = 50;
constexpr unsigned kChipSpeedShift = 4;
constexpr unsigned kChipSpeedBits = 0x3;
// A KSV's transmitting ports, and the code in the low bits of a port's speed register (its attribute above them).
constexpr UInt32 kKsvTransmittingPorts[] = {0, 1};
constexpr UInt32 kKsvSpeedBits = 0x3;

// Two masked bits can still hold 3, which lies past the table and gives no speed.
std::optional<int> speedOfCode(unsigned code) {
    if (code >= std::size(kSpeedOfCode)) return std::nullopt;
    return kSpeedOfCode[code];
}

// An empty side is unknown, not slowest: none and 400 give 400, 400 and 200 give 200.
std::optional<int> slowest(std::optional<int> a, std::optional<int> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

}  // namespace

std::optional<int> speedItSendsAt(fwsim::SimNetwork& net, const StudioDevice& device) {
    for (fwsim::Node* node : net.bus().nodes()) {
        if (node->guid() != device.guid) continue;
        if (const auto* hb7 = dynamic_cast<fwsim::HB7DeviceModel*>(node->model())) {
            // The shift binds before the mask: 0x65 gives 6, then 2, so 400 Mbit/s.
            const auto chipSpeed = [](UInt8 reg) { return speedOfCode(reg >> kChipSpeedShift & kChipSpeedBits); };
            std::optional<int> speed = chipSpeed(hb7->hb7Register(kHB7TxSpeedRegister));
            for (UInt32 chip = 0; chip < hb7->description().lq6Count; ++chip) {
                speed = slowest(speed, chipSpeed(hb7->lq6Register(chip, kLQ6TxSpeedRegister)));
            }
            return speed;
        }
        if (const auto* ksv = dynamic_cast<fwsim::KsvModel*>(node->model())) {
            const UInt32 core = fwsim::ksv::kSpaces[fwsim::ksv::kCoreSpace].offset;
            std::optional<int> speed;
            for (const UInt32 port : kKsvTransmittingPorts) {
                // The port's register number is relative to the core space, so that space's offset
                // is added.
                const UInt32 reg = ksv->quadlet(core + fwsim::ksv::ispRegister(port, fwsim::ksv::kIspSpeed));
                speed = slowest(speed, speedOfCode(reg & kKsvSpeedBits));
            }
            return speed;
        }
        // The caller gets the same empty result here as for a GUID not on the bus.
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace tarn_test::studios
