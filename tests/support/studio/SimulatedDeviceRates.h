// The sample rate each simulated device of a studio runs at, read from the device's own registers as its firmware
// keeps them, not through the enabler: a KSV's local sync source, an HB7-family device's LQ6 transmitter, a
// VTR08's output. Test nodes and HB7 boards without LQ6 chips keep no rate of their own and are not listed.
#pragma once

#include <bit>
#include <iterator>
#include <map>

#include "MacTypes.h"
#include "fwsim/devices/hb7/FirmwarePowerUp.h"
#include "fwsim/devices/ksv/KsvRegisterMap.h"
#include "fwsim/devices/vtr08/VTR08RegisterMap.h"
#include "fwsim/testing/SimNetwork.h"

namespace tarn_test {

// IEC 61883-6 sample-frequency codes 0 to 6, as an FDF's low three bits and a KSV rate mask's bits give them.
inline constexpr UInt32 kRatesByCode[] = {32000, 44100, 48000, 88200, 96000, 176400, 192000};
inline constexpr UInt32 kFdfRateBits = 0x07;

inline UInt32 rateOfCode(UInt32 code) { return code < std::size(kRatesByCode) ? kRatesByCode[code] : 0; }

// By GUID.
inline std::map<UInt64, UInt32> ratesOnTheDevices(fwsim::SimNetwork& net) {
    std::map<UInt64, UInt32> rates;
    for (fwsim::Node* node : net.bus().nodes()) {
        if (auto* ksv = dynamic_cast<fwsim::KsvModel*>(node->model())) {
            const UInt32 core = fwsim::ksv::kSpaces[fwsim::ksv::kCoreSpace].offset;
            const UInt32 mask = ksv->quadlet(core + fwsim::ksv::syncSourceRegister(0, fwsim::ksv::kSyncSrcSfc));
            rates[node->guid()] = mask == 0 ? 0 : rateOfCode(static_cast<UInt32>(std::countr_zero(mask)));
        } else if (auto* hb7 = dynamic_cast<fwsim::HB7DeviceModel*>(node->model())) {
            // A board without LQ6 chips has no stream to run at a rate.
            if (hb7->description().lq6Count == 0) continue;
            rates[node->guid()] = rateOfCode(hb7->lq6Register(0, fwsim::firmware::kLQ6TxFDF) & kFdfRateBits);
        } else if (auto* vtr08 = dynamic_cast<fwsim::VTR08DeviceModel*>(node->model())) {
            rates[node->guid()] = rateOfCode(vtr08->lq5Register(fwsim::vtr08::kOutputFDF) & kFdfRateBits);
        }
    }
    return rates;
}

}  // namespace tarn_test
