/*
 * Turns scenario parameters into a host description and that description into the byte packet the
 * host reports. wv9HostFromParams passes each field's present value as the fallback, so an absent
 * key keeps what the caller supplied. The size and range checks sit there; configurationPacket
 * encodes the fields as they are, so a host filled in directly has to keep the same limits.
 */
#include "fwsim/devices/hb7/WV9Host.h"

namespace fwsim {

namespace {

constexpr UInt8 kStart = 0xF0, kEnd = 0xF7;
constexpr UInt8 kTagVersion = 0x80, kTagModuleId = 0x81, kTagModuleName = 0x82, kTagCounts = 0x83, kTagRates = 0x84;
constexpr std::size_t kVersionChars = 5, kNameChars = 32;
constexpr UInt32 kLargestCount = 127;  // field values are 7-bit bytes

// The limit decides only whether a zero byte follows; it does not shorten the text. With limit 5,
// "1.0" becomes 31 2E 30 00, while a five-character version ends without a zero.
void appendText(std::vector<UInt8>& out, const std::string& text, std::size_t limit) {
    for (char c : text) out.push_back(static_cast<UInt8>(c));
    if (text.size() < limit) out.push_back(0);
}

}  // namespace

std::vector<UInt8> encodeWV9ModuleId(UInt32 id) {
    const UInt8 high = static_cast<UInt8>(id >> 16), middle = static_cast<UInt8>(id >> 8), low = static_cast<UInt8>(id);
    // Keeps every byte below 0x80, apart from the tags' range: 0x0000F9 becomes 01 00 00 79, bit 7
    // of F9 having moved to bit 0 of the first byte.
    return {static_cast<UInt8>(((high >> 7) << 2) | ((middle >> 7) << 1) | (low >> 7)), static_cast<UInt8>(high & 0x7F),
            static_cast<UInt8>(middle & 0x7F), static_cast<UInt8>(low & 0x7F)};
}

std::vector<UInt8> WV9Host::configurationPacket() const {
    std::vector<UInt8> fields;
    fields.push_back(kTagVersion);
    appendText(fields, version, kVersionChars);
    fields.push_back(kTagModuleId);
    for (UInt8 b : encodeWV9ModuleId(moduleId)) fields.push_back(b);
    fields.push_back(kTagModuleName);
    appendText(fields, moduleName, kNameChars);
    for (UInt8 b : {kTagCounts, audioIn, audioOut, midiIn, midiOut, kTagRates, sfcMask}) fields.push_back(b);
    std::vector<UInt8> packet;
    packet.reserve(fields.size() + 3);
    packet.push_back(kStart);
    // Counts tags and values but not the start, length or end bytes. The default host gives 5 + 5
    // + 5 + 5 + 2 = 22; the longest permitted texts give 51, so one byte is enough.
    packet.push_back(static_cast<UInt8>(fields.size()));
    for (UInt8 b : fields) packet.push_back(b);
    packet.push_back(kEnd);
    return packet;
}

WV9Host wv9HostFromParams(const ModelParams& params, WV9Host host) {
    host.serialEnabled = params.flag("hostSerial", host.serialEnabled);
    host.version = params.text("hostVersion", host.version);
    if (host.version.size() > kVersionChars) params.fail("hostVersion: at most 5 characters");
    host.moduleId = static_cast<UInt32>(params.hex("hostModuleId", host.moduleId));
    if (host.moduleId > 0xFFFFFF) params.fail("hostModuleId: a 24-bit value");
    host.moduleName = params.text("hostModuleName", host.moduleName);
    if (host.moduleName.size() > kNameChars) params.fail("hostModuleName: at most 32 characters");
    const auto count = [&](const char* key, UInt8 fallback) {
        const UInt32 value = params.integer(key, fallback);
        // Checked at full width before narrowing, so 256 is reported instead of passing as 0.
        if (value > kLargestCount) params.fail(std::string(key) + ": expected an integer from 0 to 127");
        return static_cast<UInt8>(value & 0x7F);
    };
    host.audioIn = count("hostAudioIn", host.audioIn);
    host.audioOut = count("hostAudioOut", host.audioOut);
    host.midiIn = count("hostMIDIIn", host.midiIn);
    host.midiOut = count("hostMIDIOut", host.midiOut);
    host.sfcMask = count("hostSFCMask", host.sfcMask);
    return host;
}

}  // namespace fwsim
