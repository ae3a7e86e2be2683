// The property lists the patchbay carries in its application bundle: its own limits and bandwidth constants
// ("TarnRouta"), the device models it knows ("Device") and the plug identifiers of each model ("HALUUID"). Every
// leaf value in them is a string; numbers are decimal texts.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "CFArray.h"
#include "CFDictionary.h"
#include "CFPropertyList.h"

// One list of the main bundle, loaded for as long as the object lives. Empty when the bundle has no such
// resource or its file does not parse.
class TarnBundleTable {
public:
    explicit TarnBundleTable(const char* name);
    ~TarnBundleTable();
    TarnBundleTable(const TarnBundleTable&) = delete;
    TarnBundleTable& operator=(const TarnBundleTable&) = delete;

    bool Loaded() const { return m_list != nullptr; }
    // The list's root when it is of that kind, else null.
    CFDictionaryRef Dictionary() const;
    CFArrayRef Array() const;

private:
    CFPropertyListRef m_list = nullptr;
};

// A string leaf of a dictionary; nothing when the key is missing or its value is not a string.
std::optional<std::string> TarnPlistText(CFDictionaryRef dictionary, const char* key);
// A leaf holding a decimal number that fits 32 bits; nothing when it is missing or holds anything else.
std::optional<std::uint32_t> TarnPlistDecimal(CFDictionaryRef dictionary, const char* key);
// A dictionary or array below a key; null when missing or of another kind.
CFDictionaryRef TarnPlistDictionary(CFDictionaryRef dictionary, const char* key);
CFArrayRef TarnPlistArray(CFDictionaryRef dictionary, const char* key);
// Element index of an array when it is a dictionary; null past the end or for another kind.
CFDictionaryRef TarnPlistDictionaryAt(CFArrayRef array, std::uint32_t index);

// What the bandwidth estimate charges one output stream (TarnStreamCost.h).
struct TarnStreamCharge {
    std::uint32_t overhead = 135;   // "BANDWIDTH_OVERHEAD": per stream, in allocation units
    std::uint32_t header = 5;       // "BANDWIDTH_HEADER": per stream, in quadlets
    std::uint32_t sample = 8;       // "BANDWIDTH_SAMPLE": per audio channel or MIDI sequence, in quadlets
};

// The patchbay's limits from "TarnRouta". Without the list every value is the default below; a key missing from
// the list, or one whose value is not a decimal number, keeps its own default.
struct TarnRoutaLimits {
    std::uint32_t maxNodes = 5;     // "NUMMAXNODES": the most device nodes one bus may hold
    TarnStreamCharge charge;        // the three "BANDWIDTH_" keys
    // "BANDWIDTH_BY_MODEL": by a device's model-ID text, what the transporter of that model charges its streams
    // where it charges otherwise; a key a model's dictionary lacks is the list's own.
    std::map<std::string, TarnStreamCharge> byModel;

    // What the streams of a device of the model are charged (the list's own charge for an unlisted model).
    const TarnStreamCharge& ChargeOf(const char* modelID) const;
};
TarnRoutaLimits TarnLoadRoutaLimits();
