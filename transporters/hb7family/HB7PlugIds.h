// The fixed plug identifiers of a concrete device of the family: tables of key and UUID text per plug kind, the
// maps filled from them, and the answer of lookupPlugHALID. Keys are those getPlugHALID forms: receive stream id
// for inputs, sequence number for output audio, sequence x 8 + subsequence for output MIDI.
#pragma once

#include <span>
#include <string>

#include "CHB7CustomTransporter.h"
#include "MacTypes.h"
#include "PlugHALIDMaps.h"

namespace hb7 {

struct PlugIdRow {
    UInt32 key;
    const char* uuid;  // braces and lower-case hexadecimal
};

struct PlugIdTables {
    std::span<const PlugIdRow> inputAudio;
    std::span<const PlugIdRow> inputMIDI;
    std::span<const PlugIdRow> outputAudio;
    std::span<const PlugIdRow> outputMIDI;
};

void FillPlugHALIDMaps(PlugHALIDMaps& maps, const PlugIdTables& tables);

// The map's identifier for the key (the null identifier when it has none); a fresh random one for a type
// outside the four maps.
QUuid FindPlugHALID(const PlugHALIDMaps& maps, CHB7CustomTransporter::PLUG_HALID_LOOKUP_TYPE type, UInt32 key);
// The same in the text form of the tables (braces, lower-case hexadecimal).
std::string LookupPlugHALID(const PlugHALIDMaps& maps, CHB7CustomTransporter::PLUG_HALID_LOOKUP_TYPE type,
                            UInt32 key);

}  // namespace hb7
