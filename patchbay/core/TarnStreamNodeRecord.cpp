/*
 * Builds one record by walking the device table and letting each matching entry write over what
 * the one before it left. Identity, MIDI counts and rate masks come from the entry itself, while
 * the audio counts come from its sub-dictionary for the rate the wrapper library reports. Plug
 * counts are capped at the node's limits on the way in.
 */
#include "TarnStreamNodeRecord.h"

#include <algorithm>
#include <string>

#include "TarnBundleTables.h"
#include "TarnNodePlugCounts.h"
#include "TarnWrap.h"

namespace {

constexpr const char* kStreamingDriverModel = "Streaming Driver";
constexpr const char* kRateKeys[] = {"32000", "44100", "48000", "88200", "96000", "192000"};

// A missing value counts as 0, so a rate dictionary without "AudioIn" gives no audio inputs.
std::uint32_t Limited(const std::optional<std::uint32_t>& value, std::uint32_t limit) {
    return std::min(value.value_or(0), limit);
}

}  // namespace

SNodeAdditionParam TarnStreamNodeRecord(CFArrayRef deviceTable, COLORREF colour) {
    SNodeAdditionParam record;
    record.colour[0] = colour.red;
    record.colour[1] = colour.green;
    record.colour[2] = colour.blue;
    for (std::uint32_t i = 0; deviceTable != nullptr && i < static_cast<std::uint32_t>(CFArrayGetCount(deviceTable));
         ++i) {
        CFDictionaryRef entry = TarnPlistDictionaryAt(deviceTable, i);
        if (entry == nullptr || TarnPlistText(entry, "model").value_or("") != kStreamingDriverModel) continue;
        record.nickname.clear();
        record.moduleName = kStreamingDriverModel;
        // A key the entry lacks leaves what an earlier matching entry set; the nickname, module
        // name and icon are set anew each time.
        if (auto id = TarnPlistText(entry, "modelID")) record.modelID = *id;
        if (auto vendor = TarnPlistText(entry, "vendor")) record.vendorName = *vendor;
        if (auto id = TarnPlistText(entry, "vendorID")) record.vendorID = *id;
        record.icon = TarnPlistText(entry, "nodeType").value_or("") == "PC" ? 1 : 0;
        if (auto in = TarnPlistDecimal(entry, "MIDIIn")) record.midiIns = Limited(in, kTarnNodePlugs.midi);
        if (auto out = TarnPlistDecimal(entry, "MIDIOut")) record.midiOuts = Limited(out, kTarnNodePlugs.midi);
        if (auto rates = TarnPlistDecimal(entry, "MasterFS")) record.masterRates = *rates;
        if (auto rates = TarnPlistDecimal(entry, "SlaveFS")) record.slaveRates = *rates;
        for (const char* key : kRateKeys) {
            CFDictionaryRef rate = TarnPlistDictionary(entry, key);
            if (rate == nullptr) continue;
            // Set before the call, so that a call that writes nothing leaves the default.
            std::uint32_t current = kStreamNodeDefaultRate;
            WrapGetSampleRate(&current);
            // At 96000 only the "96000" dictionary gives the audio counts. Without a dictionary
            // for the current rate, the rate and audio counts stay as they were.
            if (std::to_string(current) != key) continue;
            record.currentRate = current;
            const std::uint32_t in = Limited(TarnPlistDecimal(rate, "AudioIn"), kTarnNodePlugs.audio);
            const std::uint32_t out = Limited(TarnPlistDecimal(rate, "AudioOut"), kTarnNodePlugs.audio);
            record.audioIns = in;
            record.audioInChannels = in;
            record.audioOuts = out;
            record.audioOutChannels = out;
        }
    }
    return record;
}
