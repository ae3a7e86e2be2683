// The nickname each simulated device keeps, read from the device's own memory as its firmware keeps it, not
// through the enabler: a KSV's nickname record in its node-controller space (a length byte and up to 31 bytes), the
// nickname field of an HB7-family device's or a VTR08's HAL EEPROM area in its boot parameters (32 bytes from
// offset 4, up to the first zero byte). Test nodes keep no name of their own and are not listed.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "MacTypes.h"
#include "fwsim/devices/hb7/HB7DeviceRegisterMap.h"
#include "fwsim/devices/ksv/KsvRegisterMap.h"
#include "fwsim/devices/vtr08/VTR08RegisterMap.h"
#include "fwsim/testing/SimNetwork.h"

namespace tarn_test {

// Where the nickname lies in the HAL EEPROM area of the HB7 family and the VTR08, and how long the field is.
inline constexpr UInt32 kEepromNicknameAt = 4;
inline constexpr UInt32 kEepromNicknameBytes = 32;
// A KSV's name record: a header quadlet, then the length byte, then the text.
inline constexpr UInt32 kKsvNameLengthAt = 4;
inline constexpr UInt32 kKsvNameOffsetBits = 0x7FFFFFFF;

inline std::string textUpToZero(const std::vector<UInt8>& bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), UInt8{0});
    return std::string(bytes.begin(), end);
}

// By GUID, of every bus of the network.
inline std::map<UInt64, std::string> nicknamesOnTheDevices(fwsim::SimNetwork& net) {
    std::map<UInt64, std::string> names;
    std::vector<fwsim::Node*> nodes;
    for (std::size_t b = 0; b < net.network().controllerCount(); ++b) {
        const std::vector<fwsim::Node*> onTheBus = net.bus(b).nodes();
        nodes.insert(nodes.end(), onTheBus.begin(), onTheBus.end());
    }
    for (fwsim::Node* node : nodes) {
        if (auto* ksv = dynamic_cast<fwsim::KsvModel*>(node->model())) {
            const UInt32 space = fwsim::ksv::kSpaces[fwsim::ksv::kNodeControllerSpace].offset;
            const UInt32 record = space + (ksv->quadlet(space + fwsim::ksv::kNicknameOffset) & kKsvNameOffsetBits);
            const UInt32 length = std::min<UInt32>(ksv->bytes(record + kKsvNameLengthAt, 1).front(),
                                                   fwsim::ksv::kNameTextBytes);
            const std::vector<UInt8> text = ksv->bytes(record + kKsvNameLengthAt + 1, length);
            names[node->guid()] = std::string(text.begin(), text.end());
        } else if (auto* hb7 = dynamic_cast<fwsim::HB7DeviceModel*>(node->model())) {
            names[node->guid()] =
                textUpToZero(hb7->bootBytes(fwsim::hb7dev::kBootHALArea + kEepromNicknameAt, kEepromNicknameBytes));
        } else if (auto* vtr08 = dynamic_cast<fwsim::VTR08DeviceModel*>(node->model())) {
            names[node->guid()] =
                textUpToZero(vtr08->bootBytes(fwsim::vtr08::kHALEEPROM + kEepromNicknameAt, kEepromNicknameBytes));
        }
    }
    return names;
}

}  // namespace tarn_test
