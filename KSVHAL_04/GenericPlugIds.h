// The fixed identifiers of a KSV device's plugs: the same plug of any such device always has the same one, so
// a saved configuration finds it again. Input audio plugs are keyed by plug index, output audio plugs by
// sequence, output MIDI plugs by sequence * 8 + subsequence; the input MIDI plugs are numbered after the
// input audio plugs (their keys are offsets from the input audio count).
#pragma once

#include "MacTypes.h"

namespace ksvhal {

struct PlugIdRow {
    UInt32 key;
    const char* uuid;
};

inline constexpr PlugIdRow kInputAudioPlugIds[] = {
    {0, "{D7F53D7D-6879-11DA-B813-000A9567373A}"},  {1, "{591CE3E0-6879-11DA-B298-000A9567373A}"},
    {2, "{624DB816-6879-11DA-91E9-000A9567373A}"},  {3, "{6A656018-6879-11DA-9918-000A9567373A}"},
    {4, "{7290B390-6879-11DA-A5DD-000A9567373A}"},  {5, "{7A74D320-6879-11DA-BA76-000A9567373A}"},
    {6, "{83F34895-6879-11DA-9A1E-000A9567373A}"},  {7, "{8E219E8F-6879-11DA-84F4-000A9567373A}"},
    {8, "{96086086-6879-11DA-AE86-000A9567373A}"},  {9, "{9D8174F9-6879-11DA-8A12-000A9567373A}"},
    {10, "{A7DF45AA-6879-11DA-A1A0-000A9567373A}"}, {11, "{AFE47DE6-6879-11DA-937C-000A9567373A}"},
    {12, "{B8BA84ED-6879-11DA-AFAE-000A9567373A}"}, {13, "{C12EE93F-6879-11DA-A5CA-000A9567373A}"},
    {14, "{C8797FF8-6879-11DA-AD8D-000A9567373A}"}, {15, "{CFD50F2E-6879-11DA-90FC-000A9567373A}"},
};

inline constexpr PlugIdRow kOutputAudioPlugIds[] = {
    {0, "{E6D99705-6879-11DA-8D16-000A9567373A}"},  {1, "{EE78505C-6879-11DA-96B2-000A9567373A}"},
    {2, "{F5BA5D10-6879-11DA-A30E-000A9567373A}"},  {3, "{FD802F00-6879-11DA-92C7-000A9567373A}"},
    {4, "{07AE79F4-687A-11DA-A875-000A9567373A}"},  {5, "{0F744A8A-687A-11DA-8C07-000A9567373A}"},
    {6, "{17FAFDBE-687A-11DA-A71A-000A9567373A}"},  {7, "{2170E65D-687A-11DA-A392-000A9567373A}"},
    {8, "{29FDD6D6-687A-11DA-9B3F-000A9567373A}"},  {9, "{315AA127-687A-11DA-8A1E-000A9567373A}"},
    {10, "{38534E46-687A-11DA-B4B7-000A9567373A}"}, {11, "{407FA4C0-687A-11DA-8CFC-000A9567373A}"},
    {12, "{47E3D8C8-687A-11DA-801D-000A9567373A}"}, {13, "{4F47F3EC-687A-11DA-82A3-000A9567373A}"},
    {14, "{565314F8-687A-11DA-9DFF-000A9567373A}"}, {15, "{5C7C58F4-687A-11DA-B30D-000A9567373A}"},
};

inline constexpr PlugIdRow kOutputMIDIPlugIds[] = {
    {0, "{642AD3EA-687A-11DA-AF87-000A9567373A}"},
    {1, "{52B29BD9-6AF0-11DA-90D5-000A9567373A}"},
    {2, "{9DD88ED3-30E1-11DA-BF28-000A9567373A}"},
    {3, "{D986101D-7395-11DA-96CD-000A9567373A}"},
};

// Keys from the input audio count.
inline constexpr PlugIdRow kInputMIDIPlugIds[] = {
    {0, "{DFEE4D50-6879-11DA-9DFA-000A9567373A}"},
    {1, "{422142AA-3C74-11DA-A8A9-000A9567373A}"},
    {2, "{2099FA26-09C0-11DA-B530-000A9567373A}"},
    {3, "{52C0CF0F-0AB3-11DA-9FD3-000A9567373A}"},
};

}  // namespace ksvhal
