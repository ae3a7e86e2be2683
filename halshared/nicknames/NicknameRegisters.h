// How many bytes of a nickname each family's devices keep: the one table the transporters, the property dialogs,
// the menu application, the patchbay and the enabler's restore read. A device keeps its nickname as the UTF-8 the
// enabler hands it, in a register of a fixed size: its transporter writes at most so many bytes, cut after the last
// whole character that fits (platform::WholeCharactersWithin), and a program that takes a name from a person
// refuses a longer one before anything is written. Header only, so that programs that link no plug-in code read
// the very numbers the transporters write with.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nicknames {

// A KSV device: the text of its name record (a length byte and 31 text bytes, not terminated when full).
inline constexpr std::size_t kKSVNicknameBytes = 31;
// The HB7 family (QD4, RJ6, WV9, ZK16): the 32-byte field of the HAL EEPROM area, which the family's transporter
// always ends with a NUL.
inline constexpr std::size_t kHB7NicknameBytes = 31;
// The VTR08: the 32-byte field of its HAL EEPROM area, filled whole without a NUL.
inline constexpr std::size_t kVTR08NicknameBytes = 32;

// The devices of a vendor id and a range of model ids, as their unit directory gives them (the enabler's
// getHALID, the configuration files' "vendorID" and "modelID").
struct NicknameRegister {
    std::uint32_t vendorID;
    std::uint32_t firstModelID;
    std::uint32_t lastModelID;
    std::size_t bytes;
};

inline constexpr NicknameRegister kNicknameRegisters[] = {
    {0x4C7E15, 0xF00007, 0xF00007, kKSVNicknameBytes},   // KSV devices
    {0x4C7E15, 0x0000D4, 0x0000D4, kHB7NicknameBytes},   // QD4
    {0x4C7E15, 0x0000E6, 0x0000E6, kHB7NicknameBytes},   // RJ6
    {0x4C7E15, 0x0000F9, 0x0000F9, kHB7NicknameBytes},   // WV9
    {0x4C7E15, 0x120000, 0x120000, kHB7NicknameBytes},   // ZK16
    {0x7A3008, 8, 12, kVTR08NicknameBytes},              // the five VTR08 models
};

// The bytes of a nickname the device of these ids keeps; 0 for a device the table does not know (the computer's
// own, a test node), whose register nothing here can weigh a name against.
constexpr std::size_t NicknameBytesOf(std::uint32_t vendorID, std::uint32_t modelID) {
    for (const NicknameRegister& row : kNicknameRegisters) {
        if (row.vendorID == vendorID && modelID >= row.firstModelID && modelID <= row.lastModelID) return row.bytes;
    }
    return 0;
}

}  // namespace nicknames
