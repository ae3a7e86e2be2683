#include "TarnNicknameRegisters.h"

#include <cstddef>
#include <cstring>

#include "TarnMessageBox.h"

namespace {

// The register every family but one keeps its nickname in: a KSV device's name record of a length byte and 31
// text bytes, and the 32-byte field of the HAL EEPROM area of the HB7 family (the QD4, RJ6, WV9 and ZK16), which
// their transporters always end with a NUL.
constexpr std::size_t kNicknameRegisterBytes = 31;

struct NicknameRegister {
    const char* vendorID;
    const char* modelID;
    std::size_t bytes;
};

// Devices whose register holds more: the VTR08's HAL EEPROM field of 32 bytes, filled whole without a NUL.
constexpr NicknameRegister kNicknameRegisters[] = {
    {"8007688", "8", 32},
};

constexpr short kMsgNicknameTooLong = 122;
constexpr UInt16 kCaution = 0x30;

bool Same(const char* a, const char* b) { return a != nullptr && std::strcmp(a, b) == 0; }

void Replace(std::string& text, const std::string& mark, const std::string& by) {
    if (const std::size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), by);
}

// The bytes of a nickname the device keeps whole.
std::size_t NicknameBytes(const char* vendorID, const char* modelID) {
    for (const NicknameRegister& row : kNicknameRegisters) {
        if (Same(vendorID, row.vendorID) && Same(modelID, row.modelID)) return row.bytes;
    }
    return kNicknameRegisterBytes;
}

}  // namespace

bool TarnNicknameFits(const std::string& nickname, const char* vendorID, const char* modelID) {
    const std::size_t bytes = NicknameBytes(vendorID, modelID);
    if (nickname.size() <= bytes) return true;
    // The counts first: the name may hold anything, "^1" too.
    std::string text = TarnMessageText(kMsgNicknameTooLong);
    Replace(text, "^1", std::to_string(nickname.size()));
    Replace(text, "^2", std::to_string(bytes));
    Replace(text, "^0", TarnNameBeside(nickname, TarnAlertLength(text) - 2));
    TarnMessageBox(text, kCaution);
    return false;
}
