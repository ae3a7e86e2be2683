// Factory settings of the HB7-family boards: what a device's init table holds after a recovery of the
// defaults. One parameter table per board generation, the HB7 options per board and the LQ6 options.
#pragma once

#include "MacTypes.h"

namespace hb7 {

struct DefaultParam {
    UInt32 mode;              // transporter mode
    UInt32 syt;               // SYT synchronisation channel
    UInt32 rate;              // sample rate (Hz)
    UInt32 dataType;          // sequence data type (AM824 label class)
    bool computeBandwidth;    // false: the bandwidth requests stay 0
    bool blocking;            // blocking mode of the transmitters
    UInt32 speed;             // output speed (Mbit/s)
    UInt32 delay;             // output transfer delay, ticks of 1/3072 cycle
    UInt32 firstChannel;      // channel of output stream 0; stream n transmits on this + n
    UInt32 rxChannelHB7;      // channel of the HB7's receive streams (0xFFFFFFFF: none)
    UInt32 rxChannelLQ6;      // channel of the LQ6 chips' receive streams
};

constexpr DefaultParam kDefaultParamVTR04 = {0, 5, 48000, 64, false, true, 400, 0x3344, 4, 0xFFFFFFFF, 0xFFFFFFFF};
constexpr DefaultParam kDefaultParamVTR05 = {0, 11, 48000, 64, false, true, 400, 0x3344, 8, 0xFFFFFFFF, 0xFFFFFFFF};

struct DefaultHB7Options {
    UInt8 daInFormat;
    UInt32 daInBitSize;
    UInt8 extClockFormat;
    UInt32 extClockBitSize;
    bool extClockEnable;
    UInt8 autoMute;
    bool pCorrectEnable;
    SInt16 rxSYTDelayOffset;
};

constexpr DefaultHB7Options kDefaultHB7OptionsVTR04 = {2, 24, 2, 24, true, 0x0F, true, 0};
constexpr DefaultHB7Options kDefaultHB7OptionsVTR05 = {0, 32, 0, 32, false, 0xFF, false, 0};
// The DRQ3 board has no external word clock input.
constexpr DefaultHB7Options kDefaultHB7OptionsDRQ3 = {2, 24, 2, 24, false, 0x0F, true, 0};

struct DefaultLQ6Options {
    bool sytCopy;
    bool autoChannelReset;
    UInt8 pllMCK;
    UInt8 pllVCO;
    bool bitClockOutput;
    bool bitClockInput;
    UInt8 autoMute;
    bool inputLSBFirst;
    bool inputFourPerLine;
    UInt32 inputBitSize;
    bool outputLSBFirst;
    bool outputFourPerLine;
    UInt32 outputBitSize;
    bool ewckiEnable;
    SInt8 ewckiNormalize;
    UInt8 wckiPhase;
    UInt8 wckoPhase;
    SInt16 rxSYTDelayOffset;
    SInt16 receiveDelayOffset;
};

constexpr DefaultLQ6Options kDefaultLQ6Options = {true, true, 0, 1, false, false, 0, false, false, 24,
                                                  false, false, 24, true, -1, 0, 0, 0, 16};

}  // namespace hb7
