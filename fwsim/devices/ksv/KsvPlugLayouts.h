// The simulated KSV device's plug layouts: the stream configurations it offers, as rows that the model writes
// into its plug layout table (core space + 0x10), and the connection points they use. A device offers one set
// of layouts (KsvDevice::plugLayouts):
// - set 0, the studio: layout 0 runs at 44.1 and 48 kHz with four audio channels each way, layout 1 at 88.2 and
//   96 kHz with two; both use two transmitting ports (ISPs 0-1), four receiving ports (ISPs 2-5), one MIDI
//   connection point each way and the same sync blocks;
// - set 1, a MIDI interface: one layout at 44.1 and 48 kHz that receives one audio channel and one MIDI port
//   and transmits four audio channels and four MIDI ports (more transmitting MIDI ports than receiving
//   connection points), on the same ports and sync blocks.
#pragma once

#include <span>

#include "MacTypes.h"
#include "fwsim/devices/ksv/KsvRegisterMap.h"

namespace fwsim::ksv {

// Rate masks: bit k for the k-th of 32000, 44100, 48000, 88200, 96000, 176400, 192000 Hz.
constexpr UInt8 kRates44And48 = 0x06;
constexpr UInt8 kRates88And96 = 0x18;
// Direction byte: bit 7 set for a port or connection point that transmits; bits 3-0 of an ISP entry list
// event types (bit 0: AM824).
constexpr UInt8 kReceives = 0x00;
constexpr UInt8 kTransmits = 0x80;
constexpr UInt8 kEventTypeAM824 = 0x01;
// Subformat bitmaps of connection points: IEC 60958 and multi-bit linear audio, or MIDI.
constexpr UInt16 kAudioSubformats = 0x0003;
constexpr UInt16 kMidiSubformats = 0x0020;

struct IspTypeRow {
    UInt16 plugs;
    UInt16 start;
    UInt8 direction;  // with the event type mask
    UInt8 rates;
};

struct VtrTypeRow {
    UInt16 plugs;
    UInt16 start;
    UInt8 direction;
    UInt8 rates;
    UInt16 subformats;
};

struct PlugLayoutRow {
    IspTypeRow isps[2];
    VtrTypeRow vtrs[4];
};

// Every ISP type entry is four quadlets (no 16-bit values follow).
constexpr UInt32 kIspTypeEntryQuadlets = 4;

constexpr PlugLayoutRow kStudioPlugLayouts[] = {
    {{{2, 0, kTransmits | kEventTypeAM824, kRates44And48}, {4, 2, kReceives | kEventTypeAM824, kRates44And48}},
     {{4, 0, kReceives, kRates44And48, kAudioSubformats},
      {1, 4, kReceives, kRates44And48, kMidiSubformats},
      {4, 5, kTransmits, kRates44And48, kAudioSubformats},
      {1, 9, kTransmits, kRates44And48, kMidiSubformats}}},
    {{{2, 0, kTransmits | kEventTypeAM824, kRates88And96}, {4, 2, kReceives | kEventTypeAM824, kRates88And96}},
     {{2, 0, kReceives, kRates88And96, kAudioSubformats},
      {1, 4, kReceives, kRates88And96, kMidiSubformats},
      {2, 5, kTransmits, kRates88And96, kAudioSubformats},
      {1, 9, kTransmits, kRates88And96, kMidiSubformats}}},
};

constexpr PlugLayoutRow kMidiInterfacePlugLayouts[] = {
    {{{2, 0, kTransmits | kEventTypeAM824, kRates44And48}, {4, 2, kReceives | kEventTypeAM824, kRates44And48}},
     {{1, 0, kReceives, kRates44And48, kAudioSubformats},
      {1, 1, kReceives, kRates44And48, kMidiSubformats},
      {4, 2, kTransmits, kRates44And48, kAudioSubformats},
      {4, 6, kTransmits, kRates44And48, kMidiSubformats}}},
};

// A connection point as the device ships it: its name, and whether it carries MIDI (subformat 5) rather than
// multi-bit linear audio (subformat 1).
struct VtrRow {
    const char* name;
    bool midi;
};

constexpr VtrRow kStudioVtrs[kVtrCount] = {
    {"Analog 1", false}, {"Analog 2", false}, {"Analog 3", false}, {"Analog 4", false}, {"MIDI In", true},
    {"Out 1", false},    {"Out 2", false},    {"Out 3", false},    {"Out 4", false},    {"MIDI Out", true}};

constexpr VtrRow kMidiInterfaceVtrs[kVtrCount] = {
    {"Analog 1", false},   {"MIDI In", true},     {"Out 1", false},      {"Out 2", false},      {"Out 3", false},
    {"Out 4", false},      {"MIDI Out 1", true},  {"MIDI Out 2", true},  {"MIDI Out 3", true},  {"MIDI Out 4", true}};

struct PlugLayoutSet {
    std::span<const PlugLayoutRow> layouts;
    std::span<const VtrRow, kVtrCount> vtrs;
};

// By KsvDevice::plugLayouts.
constexpr PlugLayoutSet kPlugLayoutSets[] = {
    {kStudioPlugLayouts, kStudioVtrs},
    {kMidiInterfacePlugLayouts, kMidiInterfaceVtrs},
};

// The sync blocks every layout lists (offsets from the sync area's start).
constexpr UInt32 kLayoutSyncSources[] = {0x00, 0x18};
constexpr UInt32 kLayoutSyncGroups[] = {0x30};
constexpr UInt32 kLayoutSyncOutputs[] = {0x40};

}  // namespace fwsim::ksv
