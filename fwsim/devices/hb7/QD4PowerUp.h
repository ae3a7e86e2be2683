// What a QD4's firmware sets up at power-up, before any computer claims the device: both transmitters at
// 400 Mbit/s, transmit stream 0 with its one MIDI line, transmit stream 1 with its 24 audio channels, and every
// stream at 48000 Hz. A transporter that claims the device finds a layout it can start right away; the plain HB7
// device powers up with every chip register 0.
#pragma once

#include "MacTypes.h"

namespace fwsim::qd4 {

// IEC 61883-6 sample-frequency code of 48000 Hz, in the low bits of an FDF register.
constexpr UInt8 kFDF48000 = 0x02;
// Speed field code of 400 Mbit/s, in bits 4-5 of a transmitter's speed register.
constexpr UInt8 kSpeed400 = 0x20;

struct PowerUpRegister {
    UInt32 reg;
    UInt8 value;
};

// HB7 registers: the MIDI transmitter of transmit stream 0.
constexpr PowerUpRegister kHB7PowerUp[] = {
    {22, kSpeed400},  // transmit speed
    {24, 1},          // data block size: the one MIDI line
    {25, kFDF48000},  // transmit FDF
    {36, 1},          // transmit MIDI sequences
};

// LQ6 registers: the audio transmitter of transmit stream 1.
constexpr PowerUpRegister kLQ6PowerUp[] = {
    {50, kSpeed400},  // transmit speed
    {52, 24},         // data block size: 24 audio channels
    {53, kFDF48000},  // transmit FDF
    {54, 24},         // transmit audio sequences
};

// Every receive FIFO of the LQ6 (FDF register 259 + 8 x FIFO) starts at 48000 Hz too.
constexpr UInt32 kLQ6FifoFDF = 259;
constexpr UInt32 kLQ6FifoStride = 8;
constexpr UInt32 kLQ6Fifos = 32;

// The LQ6's transmit FDF and its word-clock-input difference: period = high x 16 + (low AND 0x0F).
constexpr UInt32 kLQ6TxFDF = 53;
constexpr UInt32 kLQ6WCKIDifferenceHigh = 60;
constexpr UInt32 kLQ6WCKIDifferenceLow = 61;

// The period of a word clock at each IEC 61883-6 frequency code, in ticks of 24.576 MHz (24576000 / rate,
// rounded); codes without a rate read as 48000.
constexpr UInt32 kPeriodByFrequencyCode[8] = {768, 557, 512, 279, 256, 139, 128, 512};

constexpr UInt32 wordClockPeriod(UInt8 fdf) { return kPeriodByFrequencyCode[fdf & 0x07]; }

}  // namespace fwsim::qd4
