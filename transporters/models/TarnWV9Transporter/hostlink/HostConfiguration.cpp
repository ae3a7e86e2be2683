/*
 * Turns a write into the serial space into host settings. TakeSerialRxWrite filters and copies the
 * write, ApplyHostPacket moves the fields of a parsed packet into the configuration, and two
 * helpers produce text. No state is kept here: results go into the caller's structures, and fields
 * taken before a missing one stay there.
 */
#include "HostConfiguration.h"

#include <cstdio>
#include <cstring>

#include "CSerialPacket.h"

namespace wv9 {

namespace {

// IEEE 1394 addresses: 16 bits of node id above a 48-bit offset.
constexpr UInt64 kOffsetMask = 0x0000FFFFFFFFFFFFull;
constexpr UInt32 kDumpBytesPerLine = 8;

}  // namespace

EHostFields ApplyHostPacket(const CSerialPacket& packet, SHostConfiguration& host) {
    if (!packet.IsValid()) return EHostFields::kNone;
    // A failing getter returns the field before it, so a packet with version and id but no name
    // answers kModuleID.
    if (!packet.GetVersionStr(host.version, sizeof host.version)) return EHostFields::kNone;
    if (!packet.GetModuleID(&host.moduleID)) return EHostFields::kVersion;
    if (!packet.GetModuleNameStr(host.moduleName, sizeof host.moduleName)) return EHostFields::kModuleID;
    if (!packet.GetNumOfPlugs(&host.numAudioIn, &host.numAudioOut, &host.numMIDIIn, &host.numMIDIOut))
        return EHostFields::kModuleName;
    if (!packet.GetSFCList(&host.sfcMask)) return EHostFields::kPlugCounts;
    return EHostFields::kSFCMask;
}

std::string ModuleNameText(const SHostConfiguration& host) {
    return std::string(host.moduleName, strnlen(host.moduleName, sizeof host.moduleName));
}

bool TakeSerialRxWrite(UInt64 serialAddress, UInt64 writeAddress, UInt32 length, const UInt8* data,
                       SSerialRxPacket* packet) {
    // Both addresses lose their node id, so only the 48-bit offsets have to agree.
    if ((writeAddress & kOffsetMask) != (serialAddress & kOffsetMask)) return false;
    if (length > kSerialSpaceBytes || (length != 0 && data == nullptr)) return false;
    packet->length = length;
    if (length != 0) std::memcpy(packet->data, data, length);
    return true;
}

std::string FormatPacketDump(UInt32 length, const UInt8* data) {
    std::string dump;
    for (UInt32 i = 0; i < length; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", data[i]);
        dump += hex;
        // Ten bytes give a line of eight and a line of two.
        dump += (i + 1) % kDumpBytesPerLine == 0 || i + 1 == length ? '\n' : ' ';
    }
    return dump;
}

}  // namespace wv9
