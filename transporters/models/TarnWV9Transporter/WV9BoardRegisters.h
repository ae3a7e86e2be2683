// Registers of the WV9 board beyond the family's: the serial link to the host instrument, the host-reset monitor,
// the configuration-ROM image, and the boot program's reboot and flash-access registers. Addresses of the boot
// program are absolute 48-bit offsets on the board's node; the others are offsets into the spaces of the address
// map.
#pragma once

#include "MacTypes.h"

namespace wv9::board {

// Tarn space: the 64-bit address the board writes host packets to (node id in bits 63..48, 0xFFFF = free), and
// the register that takes 1 to 4 bytes for the host per block write.
inline constexpr UInt64 kSerialPort1DataAddress = 0x200;
inline constexpr UInt64 kSerialPort1DataOut = 0x208;
inline constexpr UInt32 kSerialDataOutPiece = 4;
inline constexpr UInt64 kFreeSerialAddress = 0xFFFF000000000000ull;

// Core space: bit 1 of this byte is set once the host has enabled serial communication.
inline constexpr UInt64 kHostResetMonitor = 0x01480000;
inline constexpr UInt8 kHostSerialEnabled = 0x02;

// Boot-parameter space: the 512-byte image the firmware builds the configuration ROM from.
inline constexpr UInt64 kCSRROMImage = 0x100;

// The boot program. Writing the key restarts the board into its setup program; the setup program keeps the user
// program's entry address, least significant byte first, in its internal flash; its flash-access register is
// taken by 32-bit compare-and-swap (free value 0xFFFF0000, else the owner's node id in the upper half), and writing
// a valid entry address to it restarts the board into the user program there.
inline constexpr UInt64 kRebootSetupProgram = 0xFFFFE1C00000ull;
inline constexpr UInt32 kRebootSetupProgramKey = 0x00C00140;
inline constexpr UInt64 kUserEntryAddress = 0xFFFFE0C03000ull;
inline constexpr UInt64 kFlashAccess = 0xFFFFE0C00000ull;
inline constexpr UInt32 kFlashAccessFree = 0xFFFF0000;
// A user program starts in the 4 KiB page at 0x00C03000.
inline constexpr UInt32 kUserEntryPage = 0x00C03000;
inline constexpr UInt32 kUserEntryPageMask = 0xFFFFF000;
// The local-bus form of a node id in the flash-access register: bits 31..22 all ones.
inline constexpr UInt32 kLocalBusNodeBits = 0xFFC00000;

// The board restarts while these run: every failed direct access is tried again, 5 times, 3 ms apart; after a
// restart the board and the computer are looked for again (6 times, 100 ms apart) once the node had 200 ms to
// come back, and the flash access is asked 6 times, 100 ms apart.
inline constexpr UInt32 kDirectAttempts = 5;
inline constexpr UInt32 kDirectRetryWaitMs = 3;
inline constexpr UInt32 kRebootSettleMs = 200;
inline constexpr UInt32 kSearchAttempts = 6;
inline constexpr UInt32 kSearchWaitMs = 100;
inline constexpr UInt32 kFlashAccessAttempts = 6;
inline constexpr UInt32 kFlashAccessWaitMs = 100;

// The polling thread asks the host-reset monitor once a second until the host enables the link.
inline constexpr UInt32 kPollingPeriodMs = 1000;

}  // namespace wv9::board
