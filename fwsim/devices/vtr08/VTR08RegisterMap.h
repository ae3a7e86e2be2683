// The VTR08 device's register map: the Tarn address map and its four spaces, the registers inside them and the
// board's fixed registers outside them. Each row says why it is where it is.
#pragma once

#include <cstddef>

#include "MacTypes.h"
#include "fwsim/devices/TarnDevice.h"

namespace fwsim::vtr08 {

// The maker's ids: the unit's vendor id (key 0x03) and the Tarn keys 0x38/0x39 that name the transporter
// bundle, HAL-7a3008-000008. Every VTR08 model is driven by the one bundle.
constexpr UInt32 kVendorId = 0x7A3008;
constexpr UInt32 kTransporterModel = 0x000008;

// In address-map order. The core and Tarn spaces start on 64 KB boundaries: the init-table image addresses its
// blocks by the upper 24 bits of a register's address and the records by the lower 24, and the firmware takes
// a block base whose low 16 bits are 0. The boot-parameter size is the description's (bootSize).
constexpr SpaceRow kSpaces[4] = {
    {"boot parameters", 0x0001'0000, 0},
    {"core", 0x0100'0000, 0x0100'0000},
    {"Tarn", 0x0002'0000, 0x0000'0200},
    {"application", 0x0003'0000, 0x0000'1000},
};

// Boot-parameter space: the 64-byte HAL EEPROM area and the init-table image, whose first byte is its validity
// flag (0x00 valid, 0xFF invalid).
constexpr UInt32 kHALEEPROM = 0xC0;
constexpr UInt32 kHALEEPROMBytes = 64;
constexpr UInt32 kInitTable = 0x300;
constexpr UInt32 kInitTableMaxBytes = 1280;

// Core space: the LQ5 stream block's 256 byte-wide registers.
constexpr UInt32 kLQ5 = 0x0080'0000;
constexpr UInt32 kLQ5Registers = 256;

// The LQ5's output channel register: 0x40 OR the channel the output sends on while TX control runs it, with the
// bandwidth the Tarn-space request records.
constexpr UInt32 kOutputChannel = 0x15;
constexpr UInt8 kOutputChannelValid = 0x40;
constexpr UInt8 kOutputChannelBits = 0x3F;

// LQ5 registers with behaviour: the output's FDF byte (its low 3 bits the IEC 61883-6 rate code) and the
// word-clock difference, the period of the measured word clock in ticks of the 24.576 MHz master clock: bits
// 11-4 in one register, bits 3-0 in the low nibble of another.
constexpr UInt32 kOutputFDF = 0x19;
constexpr UInt32 kWCKIDifferenceHigh = 0x22;
constexpr UInt32 kWCKIDifferenceLow = 0x9F;
constexpr UInt32 kMasterClockHz = 24576000;
constexpr UInt32 kFDFRates[8] = {32000, 44100, 48000, 88200, 96000, 176400, 192000, 48000};

// Tarn space.
constexpr UInt32 kEnablerAddress = 0x00;    // 64-bit claim, compare-and-swap only
constexpr UInt32 kTransporterMode = 0x08;   // quadlet
constexpr UInt32 kBandwidthRequest = 0x0C;  // 16 bits; the device has one request pair
constexpr UInt32 kChannelRequest = 0x10;    // 16 bits
constexpr UInt32 kRequestBytes = 8;         // both requests with their padding
constexpr UInt32 kInputPortAddress = 0x20;  // 64-bit claim, compare-and-swap only

// The board's own registers, outside the Tarn spaces.
constexpr UInt64 kRxDelayOffset = 0xFFFF'ED10'1000ull;  // eight big-endian signed 16-bit offsets
constexpr UInt32 kRxDelayOffsetBytes = 16;
constexpr UInt64 kTxControl = 0xFFFF'ED10'1010ull;      // 1 byte, bit 0: transmit running
constexpr UInt8 kTxControlRunning = 0x01;
constexpr UInt64 kErrorRegister = 0xFFFF'ED10'1014ull;  // quadlet, cleared by every read
constexpr UInt64 kFirmwareVersion = 0xFFFF'ED10'2000ull;  // 16 bytes of text
constexpr UInt32 kFirmwareVersionBytes = 16;
// IEEE 1212 RESET_START: a write restarts the board's CPU.
constexpr UInt64 kResetStart = 0xFFFF'F000'000Cull;

// An address register holding this is unclaimed (upper 16 bits all ones).
using fwsim::kFreeAddress;

// LQ5 registers at power-on, as the firmware leaves them before any init table is applied: the output stream on
// channel 4 at 200 Mbit/s, 48 kHz, eight audio and one MIDI sequence, blocking mode; SYT copy on with the SYT
// channel unset; inputs disabled, without channels, each with its sequence number.
struct RegisterValue {
    UInt8 reg;
    UInt8 value;
};
constexpr RegisterValue kPowerOnLQ5[] = {
    {0x10, 0x04},                // SYT copy
    {0x14, 0x40},                // output control: blocking mode, not enabled
    {0x15, 0x44},                // output channel 4
    {0x16, 0x10},                // speed code 1: 200 Mbit/s
    {0x18, 0x09},                // data-block size: 8 audio + 1 MIDI
    {0x19, 0x02},                // FDF: 48 kHz
    {0x1A, 0x08},                // 8 audio sequences
    {0x1B, 0x40},                // audio label
    {0x23, 0x06},                // DA-in format 2, bit-size code 1 (24 bits)
    {0x24, 0x01},                // 1 MIDI sequence
    {0x3E, 0xC1},                // PLL
    {0x40, 0x86},                // external clock on, format 2, 24 bits
    {0x4E, 0x0F},                // auto mute
    {0x52, 1}, {0x53, 0x02}, {0x54, 0x40},  // input 1
    {0x62, 2}, {0x63, 0x02}, {0x64, 0x40},
    {0x72, 3}, {0x73, 0x02}, {0x74, 0x40},
    {0x82, 4}, {0x83, 0x02}, {0x84, 0x40},
    {0x92, 5}, {0x93, 0x02}, {0x94, 0x40},
    {0xA2, 6}, {0xA3, 0x02}, {0xA4, 0x40},
    {0xB2, 7}, {0xB3, 0x02}, {0xB4, 0x40},
    {0xC2, 8}, {0xC3, 0x02}, {0xC4, 0x40},  // input 8
    {0xD2, 8}, {0xD4, 0x80},     // MIDI input: sequence 8, MIDI label
};

// Receive delay offsets at power-on: 371 cycle-offset ticks for every input.
constexpr SInt16 kPowerOnRxDelay = 371;

constexpr UInt64 spaceAddress(std::size_t space, UInt32 offset) { return kAddressMapBase + kSpaces[space].offset + offset; }
constexpr UInt64 tarnRegister(UInt32 offset) { return spaceAddress(kTarnSpace, offset); }
constexpr UInt64 bootAddress(UInt32 offset) { return spaceAddress(kBootSpace, offset); }
constexpr UInt64 lq5Address(UInt32 reg) { return spaceAddress(kCoreSpace, kLQ5 + reg); }

}  // namespace fwsim::vtr08
