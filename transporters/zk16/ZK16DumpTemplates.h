// The ZK16 card's own init-table template (format in HB7DumpFormat.h): the family's Tarn-request block followed
// by a byte-wide block that restores the ZK mode register. Both blocks lie in the Tarn space; rendering puts the
// Tarn address into both block headers and into every record.
#pragma once

#include <array>

#include "HB7DumpTemplates.h"

namespace zk16 {

// The ZK mode register: one byte at Tarn + 0x133 (1 the ZK8 mode, 2 the ZK16 mode).
constexpr UInt32 kZKModeRegisterOffset = 0x133;
constexpr UInt8 kZKModeRegisterZK8 = 1;
constexpr UInt8 kZKModeRegisterZK16 = 2;

// The block of the mode register alone.
inline constexpr auto k_aDumpZKModeRegister =
    hb7::DumpTemplateBuilder<10>(hb7::kDumpWidthByte).Record(kZKModeRegisterOffset, {hb7::kDumpPlaceholder}).Done();

// The whole Tarn record of the card: the family's requests (29 bytes), then the mode-register block.
inline constexpr auto k_aDumpTARNRegisters = [] {
    std::array<UInt8, hb7::k_aDumpTARNRegisters.size() + k_aDumpZKModeRegister.size()> bytes{};
    std::size_t at = 0;
    for (UInt8 byte : hb7::k_aDumpTARNRegisters) bytes[at++] = byte;
    for (UInt8 byte : k_aDumpZKModeRegister) bytes[at++] = byte;
    return bytes;
}();
static_assert(k_aDumpTARNRegisters.size() == 39);

// The card's mode switch in the core output-port byte (1 = ZK16 mode; read only). Its word-clock and
// fast-detection bits are the family's (HB7OutputPort.h).
constexpr UInt8 kOutputPortModeSwitch = 0x80;

}  // namespace zk16
