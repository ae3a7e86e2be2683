// The constant templates of the init table's blocks (format in HB7DumpFormat.h): the register records of each
// block in the order the firmware replays them, with the fixed values the family always writes. Every byte
// shown as p is computed at rendering from the transporter's settings; register offsets are decimal.
#pragma once

#include <array>

#include "HB7DumpFormat.h"

namespace hb7 {

namespace dump_detail {
constexpr UInt8 p = kDumpPlaceholder;
}  // namespace dump_detail

// Master: the output-port bit that tells the board whether this device is the clock master. One 1-byte record
// whose three address bytes are the low 24 bits of the output-port address.
inline constexpr std::array<UInt8, 10> k_aDumpMasterSetting = {
    0x00, kDumpPlaceholder, kDumpPlaceholder, kDumpPlaceholder, kDumpWidthByte,
    0x01, kDumpPlaceholder, kDumpPlaceholder, kDumpPlaceholder, kDumpPlaceholder};

// HB7 initialise: transmitters, receivers and interrupts quiet before the settings are replayed.
inline constexpr auto k_aDumpHB7Initialize = [] {
    using dump_detail::p;
    return DumpTemplateBuilder<40>(kDumpWidthByte)
        .Record(10, {0x00})
        .Record(77, {0xFF})
        .Record(1, {0x00})
        .Record(20, {0x00})
        .Record(46, {0x00})
        .Record(12, {0x10})
        .Record(16, {p})  // 0x80 on boards with LQ6 chips
        .Done();
}();

// HB7 setting of the boards without LQ6 chips: transmitter, clock and digital-audio formats, the audio and MIDI
// receive FIFOs.
inline constexpr auto k_aDumpHB7Setting_VTR04 = [] {
    using dump_detail::p;
    DumpTemplateBuilder<200> t(kDumpWidthByte);
    t.Record(21, {p, p, 0xFC, p, p, p, p});
    t.Record(32, {p, p, 0x00, p, p, 0x00, 0x80, 0x80});
    t.Record(59, {p, p, p, 0xE1, 0x00, p, 0x00, 0x00, 0x00, 0xFF});
    t.Record(73, {p, p, p, p, 0xFF, p, 0x06});
    t.Record(94, {p});
    for (UInt32 k = 0; k < 8; ++k) t.Computed(80 + 16 * k, 5);  // audio receive FIFO k
    for (UInt32 m = 0; m < 8; ++m) t.Computed(86 + 16 * m, 3);  // MIDI receive FIFO m
    t.Record(90, {0x10, 0x32, 0x54, 0x76});
    t.Record(110, {p, 0x00});
    return t.Done();
}();

// HB7 setting of the boards with LQ6 chips: the LQ6 chips carry the audio, the HB7 keeps MIDI.
inline constexpr auto k_aDumpHB7Setting_VTR05 = [] {
    using dump_detail::p;
    DumpTemplateBuilder<101> t(kDumpWidthByte);
    t.Record(21, {p, p, 0xFC, p, p, p});
    t.Record(32, {p, p, 0x00, p, 0x01, 0x00, 0x80, 0x80});
    t.Record(62, {0xE1});
    t.Record(78, {p});
    for (UInt32 m = 0; m < 8; ++m) t.Computed(86 + 16 * m, 3);  // MIDI receive FIFO m
    t.Record(90, {0x10, 0x32, 0x54, 0x76});
    return t.Done();
}();

// HB7 start: interrupts acknowledged, transmitter and receivers enabled.
inline constexpr auto k_aDumpHB7Start = [] {
    using dump_detail::p;
    return DumpTemplateBuilder<25>(kDumpWidthByte)
        .Record(0, {0xFF})
        .Record(20, {p})
        .Record(46, {p})
        .Record(77, {0x00})
        .Done();
}();

// LQ6 initialise: the chip's transmitter and receivers off and its interrupts masked, then its clock options.
inline constexpr auto k_aDumpLQ6Initialize = [] {
    using dump_detail::p;
    return DumpTemplateBuilder<51>(kDumpWidthByte)
        .Record(36, {0x00})
        .Record(224, {0xFF, 0xFF, 0xFF, 0xFF})
        .Record(1, {0x00})
        .Record(48, {0x00})
        .Record(80, {0x00})
        .Record(38, {0x10})
        .Record(44, {0xFF, 0xFF, 0xFF, 0xFF})
        .Record(39, {p})
        .Done();
}();

// LQ6 setting: transmitter, digital-audio formats, clock, receive delays, out-FIFO table and the 32 receive FIFOs.
inline constexpr auto k_aDumpLQ6Setting = [] {
    using dump_detail::p;
    DumpTemplateBuilder<486> t(kDumpWidthByte);
    t.Record(49, {p, p, 0xFC, p, p, p, 0x40, p, p, p});
    t.Computed(64, 16);  // input-side digital-audio formats
    t.Record(81, {0x01});
    t.Record(96, {p, 0x00, p, p, p});
    t.Computed(112, 64);  // receive delay offsets of FIFOs 0-31
    t.Record(176, {0xFF, 0xFF, 0xFF, 0xFF});
    t.Record(184, {p, p});
    t.Computed(192, 32);  // out-FIFO table
    t.Record(228, {p, p, p});
    t.Computed(240, 16);  // output-side digital-audio formats
    for (UInt32 f = 0; f < 32; ++f) t.Computed(256 + 8 * f, 5);  // receive FIFO f
    return t.Done();
}();

// LQ6 start: transmitter and receivers enabled, interrupts unmasked.
inline constexpr auto k_aDumpLQ6Start = [] {
    using dump_detail::p;
    return DumpTemplateBuilder<28>(kDumpWidthByte)
        .Record(48, {p})
        .Record(80, {p})
        .Record(0, {0xFF})
        .Record(224, {0x00, 0x00, 0x00, 0x00})
        .Done();
}();

// Tarn-space requests of output streams 0 and 1, 16-bit registers: bandwidth 0, channel 0, bandwidth 1,
// channel 1.
inline constexpr auto k_aDumpTARNRegisters = [] {
    using dump_detail::p;
    return DumpTemplateBuilder<29>(kDumpWidthWord)
        .Record(0x0C, {p, p})
        .Record(0x0E, {0x00, p})
        .Record(0x10, {p, p})
        .Record(0x12, {0x00, p})
        .Done();
}();

inline constexpr std::array<UInt8, 4> k_aDumpEnd = {0x00, 0xFF, 0xFF, 0xFF};

}  // namespace hb7
