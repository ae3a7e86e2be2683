/*
 * Turns numeric plug type and data type codes into display names. Three constant tables pair codes
 * with texts, and the public functions hand one of them, with a fallback for unlisted codes, to
 * the shared lookUp().
 */
#include "PlugTypeNames.h"

#include <span>

#include "ITarnPlug.h"

namespace tarn_model {

namespace {

struct CodeName {
    UInt32 code;
    const char* name;
};

constexpr CodeName kPlugTypeStrings[] = {
    {VelmorTarn::kPlugTypeAudio, "Audio"},
    {VelmorTarn::kPlugTypeMIDI, "MIDI"},
    {VelmorTarn::kPlugTypeWordClock, "SYTClock"},
    {VelmorTarn::kPlugTypeVoid, "Void"},
};

// Differs from kPlugTypeStrings in two texts: kPlugTypeWordClock is "Clock" here and "SYTClock"
// there, and kPlugTypeVoid is "<No type>" instead of "Void".
constexpr CodeName kDevicePlugTypeNames[] = {
    {VelmorTarn::kPlugTypeAudio, "Audio"},
    {VelmorTarn::kPlugTypeMIDI, "MIDI"},
    {VelmorTarn::kPlugTypeWordClock, "Clock"},
    {VelmorTarn::kPlugTypeVoid, "<No type>"},
};

constexpr CodeName kDataTypeStrings[] = {
    {VelmorTarn::kDataTypeIEC60958, "IEC60958"},
    {VelmorTarn::kDataTypeRaw, "Raw"},
    {VelmorTarn::kDataTypeMIDI, "MIDI"},
    {VelmorTarn::kDataTypeSYTClock, "SYTClock"},
};

// Scans the table in order and copies the text into a std::string, so `unknown` must not be null.
std::string lookUp(std::span<const CodeName> table, UInt32 code, const char* unknown) {
    for (const CodeName& entry : table) {
        if (entry.code == code) return entry.name;
    }
    return unknown;
}

}  // namespace

std::string plugTypeString(UInt32 plugType) { return lookUp(kPlugTypeStrings, plugType, "???"); }

std::string devicePlugTypeName(UInt32 plugType) { return lookUp(kDevicePlugTypeNames, plugType, ""); }

std::string plugDataTypeString(UInt32 dataType) { return lookUp(kDataTypeStrings, dataType, "???"); }

}  // namespace tarn_model
