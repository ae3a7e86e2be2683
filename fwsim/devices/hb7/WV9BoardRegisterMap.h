// Registers of the WV9 board beyond the HB7 device's: the serial link to its host instrument, the host-reset
// monitor, the configuration-ROM image and the boot program. One row per fact, with its reason.
#pragma once

#include "fwsim/devices/hb7/HB7DeviceRegisterMap.h"

namespace fwsim::wv9dev {

using hb7dev::bootAddress;
using hb7dev::coreAddress;
using hb7dev::tarnRegister;

// Tarn space, behind the HB7 device's 0x200 bytes: the 64-bit address the board writes host packets to (64-bit
// compare-and-swap only, free value 0xFFFF_0000_0000_0000, freed at every bus reset) and the data-out register
// that takes 1 to 4 bytes for the host per write.
constexpr UInt32 kSerialPort1DataAddress = 0x200;
constexpr UInt32 kSerialPort1DataOut = 0x208;
constexpr UInt32 kDataOutBytes = 4;
// Core space: bit 1 of the byte is the host's "serial communication enabled".
constexpr UInt32 kHostResetMonitor = 0x01480000;
constexpr UInt8 kHostSerialEnabled = 0x02;
// Boot parameters: the image the firmware builds its configuration ROM from at every start of the user program.
constexpr UInt32 kROMImage = 0x100;
constexpr UInt32 kROMImageBytes = 512;
// The module name leaf of the image leaves room for 36 characters: a host's 32-character name and its zero byte.
constexpr UInt32 kNameLeafTextBytes = 36;

// The boot program (absolute offsets on the node). Writing the key restarts the board into its setup program;
// the setup program answers the entry address of the user program (least significant byte first) and the
// flash-access register (32-bit compare-and-swap, free 0xFFFF0000); a write to that register by its owner
// restarts the board into the user program at the address written.
constexpr UInt64 kRebootSetupProgram = 0xFFFF'E1C0'0000ull;
constexpr UInt32 kRebootSetupProgramKey = 0x00C00140;
constexpr UInt64 kUserEntryAddress = 0xFFFF'E0C0'3000ull;
constexpr UInt64 kFlashAccess = 0xFFFF'E0C0'0000ull;
constexpr UInt32 kFlashAccessFree = 0xFFFF0000;
constexpr UInt32 kUserEntryPage = 0x00C03000;  // a user program starts in this 4 KiB page
constexpr UInt32 kDefaultUserEntry = 0x00C03000;
// Each restart takes the node off the bus for this long.
constexpr UInt32 kRestartMs = 100;

}  // namespace fwsim::wv9dev
