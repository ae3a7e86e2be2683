// The ZK16 card's fixed tables: its defaults, the rates of its two modes and the identifiers of its plugs.
#pragma once

#include "CHB7CustomTransporter.h"
#include "HB7DefaultTables.h"
#include "HB7PlugIds.h"

namespace zk16 {

// Reached only at single speed in the ZK16 mode, when LQ6 sub-streams 0 to 15 all pass the
// "sub-stream below limit" test and answer one sequence each.
constexpr UInt32 kMaxAudioChannels = 16;
// Every stream above 48000 Hz carries half the channels, and so does the ZK8 mode.
constexpr UInt32 kHalfAudioChannels = 8;
// Inclusive: in the ZK16 mode 48000 still runs 16 channels, while 88200 runs 8.
constexpr UInt32 kSingleSpeedLimit = 48000;
constexpr UInt32 kDefaultOverhead = 135;
constexpr UInt32 kNodeType = 2;
constexpr UInt32 kNumOutputStreams = 2;
// A count of streams, not of running channels: at 96000 Hz streams 9 to 16 still exist but answer
// zero sequences.
constexpr UInt32 kInputStreamsPerLQ6 = 16;
// The HB7's inputs take the lowest ids, so LQ6 ids are shifted by this count: stream 16 is
// sub-stream 15, and one LQ6 gives 17 inputs.
constexpr UInt32 kHB7InputStreams = 1;

// The current mode: 1 the ZK16 mode, 0 the ZK8 mode.
constexpr UInt32 kModeZK16 = 1;
// Not the register's encoding: the mode register holds 1 for ZK8 and 2 for ZK16, so a mode must be
// translated before it is written there.
constexpr UInt32 kModeZK8 = 0;

constexpr UInt32 aZK16TarnSFCListOrgZK16[] = {44100, 48000, 88200, 96000};
// No double-speed rates here: in the ZK8 mode a request for 88200 or 96000 is refused with a
// parameter error.
constexpr UInt32 aZK16TarnSFCListOrgZK8[] = {44100, 48000};

// Filled by position, so the values must keep the member order of DefaultParameters. The 48000
// appears in both modes' rate lists.
constexpr CHB7CustomTransporter::DefaultParameters kDefaultParamVTR05 = {
    0, 0, 48000, 0x40, 0, 1, 0, 400, 13124, 23, kDefaultOverhead, 0, 0xFFFFFFFF, 0xFFFFFFFF, {}};
using hb7::kDefaultHB7OptionsVTR05;  // the family's, as every board with LQ6 chips
constexpr hb7::DefaultLQ6Options kDefaultLQ6Options = {true, true, 0, 1, true, true, 0, true, false, 24,
                                                       false, true, 24, true, -2, 0, 0, 0, 140};
constexpr CHB7CustomTransporter::DefaultCustomParams kDefaultPADMICustomParams = {false, false};

using hb7::PlugIdRow;

// Input audio is keyed 1-16, the other maps from 0.
constexpr PlugIdRow kInputAudioPlugIds[] = {
    {1, "{724FDDD6-1375-11D9-9272-000A9567373A}"}, {2, "{EAA08EC4-1375-11D9-A43F-000A9567373A}"},
    {3, "{F6879860-1375-11D9-A907-000A9567373A}"}, {4, "{04F6C26F-1376-11D9-96F0-000A9567373A}"},
    {5, "{0E3700C8-1376-11D9-959B-000A9567373A}"}, {6, "{1750392E-1376-11D9-8830-000A9567373A}"},
    {7, "{205E7450-1376-11D9-AD57-000A9567373A}"}, {8, "{2A4FA952-1376-11D9-A2F6-000A9567373A}"},
    {9, "{3362BE8B-1376-11D9-8D5B-000A9567373A}"}, {10, "{3C48A80C-1376-11D9-AAA7-000A9567373A}"},
    {11, "{451EB567-1376-11D9-B223-000A9567373A}"}, {12, "{4D561004-1376-11D9-9C22-000A9567373A}"},
    {13, "{55BBD0E6-1376-11D9-9012-000A9567373A}"}, {14, "{5EACB4E4-1376-11D9-A031-000A9567373A}"},
    {15, "{67805AFD-1376-11D9-8B10-000A9567373A}"}, {16, "{6F909C9F-1376-11D9-B984-000A9567373A}"},
};
constexpr PlugIdRow kInputMIDIPlugIds[] = {{0, "{78A3AE7E-1376-11D9-A19A-000A9567373A}"}};
// Keys 0 to 15 match the sequence numbers within output stream 1, whereas input keys 1 to 16 match
// the LQ6 stream ids.
constexpr PlugIdRow kOutputAudioPlugIds[] = {
    {0, "{84033469-1376-11D9-9DCD-000A9567373A}"}, {1, "{8D13E098-1376-11D9-A087-000A9567373A}"},
    {2, "{94C75EF8-1376-11D9-B34C-000A9567373A}"}, {3, "{9DBD1CAE-1376-11D9-8571-000A9567373A}"},
    {4, "{A63798FA-1376-11D9-91AD-000A9567373A}"}, {5, "{AF2891A6-1376-11D9-96AB-000A9567373A}"},
    {6, "{B8910AF0-1376-11D9-8396-000A9567373A}"}, {7, "{C11CA11B-1376-11D9-B787-000A9567373A}"},
    {8, "{C9B6DB65-1376-11D9-8E33-000A9567373A}"}, {9, "{D5C9DADA-1376-11D9-8FAF-000A9567373A}"},
    {10, "{DD27D91E-1376-11D9-B0DB-000A9567373A}"}, {11, "{E5A73BD8-1376-11D9-A5CA-000A9567373A}"},
    {12, "{EF14B56F-1376-11D9-A2E7-000A9567373A}"}, {13, "{F79F00CC-1376-11D9-9001-000A9567373A}"},
    {14, "{00F2CEC3-1377-11D9-B8BB-000A9567373A}"}, {15, "{089A1F08-1377-11D9-842E-000A9567373A}"},
};
constexpr PlugIdRow kOutputMIDIPlugIds[] = {{0, "{113458C4-1377-11D9-80BF-000A9567373A}"}};
// Position alone tells the maps apart: input before output, audio before MIDI.
constexpr hb7::PlugIdTables kPlugIds = {kInputAudioPlugIds, kInputMIDIPlugIds, kOutputAudioPlugIds,
                                        kOutputMIDIPlugIds};

}  // namespace zk16
