// What a model's firmware sets up at power-up, before any computer claims the device: the streams of its layout at
// 48000 Hz, so a transporter that claims the device finds a layout it can start right away. The plain HB7 device
// powers up with every chip register 0; an init table replayed at a restart overrides all of this.
#pragma once

#include "MacTypes.h"

namespace fwsim::firmware {

// IEC 61883-6 sample-frequency code of 48000 Hz, in the low bits of an FDF register.
constexpr UInt8 kFDF48000 = 0x02;
// Speed field code of 400 Mbit/s, in bits 4-5 of a transmitter's speed register.
constexpr UInt8 kSpeed400 = 0x20;

struct PowerUpRegister {
    bool lq6;  // a register of every LQ6 chip, else of the HB7
    UInt32 reg;
    UInt8 value;
};

// The QD4: both transmitters at 400 Mbit/s, transmit stream 0 with its one MIDI line, transmit stream 1 with its
// 24 audio channels.
constexpr PowerUpRegister kQD4PowerUp[] = {
    {false, 22, kSpeed400},  // HB7 transmitter: speed
    {false, 24, 1},          // HB7 transmitter: data block size, the one MIDI line
    {false, 25, kFDF48000},  // HB7 transmitter: FDF
    {false, 36, 1},          // HB7 transmitter: MIDI sequences
    {true, 50, kSpeed400},   // LQ6 transmitter: speed
    {true, 52, 24},          // LQ6 transmitter: data block size, 24 audio channels
    {true, 53, kFDF48000},   // LQ6 transmitter: FDF
    {true, 54, 24},          // LQ6 transmitter: audio sequences
};

// The ZK16 card, the RJ6 and the WV9 board: both transmitters at 400 Mbit/s, the MIDI port as the one sequence of
// the HB7's transmitter.
constexpr PowerUpRegister kMIDILinePowerUp[] = {
    {false, 22, kSpeed400},  // HB7 transmitter: speed
    {false, 24, 1},          // HB7 transmitter: data block size, the MIDI sequence
    {false, 25, kFDF48000},  // HB7 transmitter: FDF
    {false, 36, 1},          // HB7 transmitter: MIDI sequences
    {true, 50, kSpeed400},   // LQ6 transmitter: speed
    {true, 53, kFDF48000},   // LQ6 transmitter: FDF
};

// Every receive FIFO of an LQ6 (FDF register 259 + 8 x FIFO) starts at 48000 Hz too.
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

}  // namespace fwsim::firmware
