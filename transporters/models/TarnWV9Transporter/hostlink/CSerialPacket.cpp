/*
 * Looks up tagged fields in a received packet without owning its bytes. The constructor fixes the
 * range that may be scanned, and Find does the searching for every getter. An invalid packet has
 * an empty range, so each lookup on it fails.
 */
#include "CSerialPacket.h"

#include <algorithm>

#include "HostPacketFormat.h"

using namespace wv9;

// Null data counts as length 0. m_valid reads m_length, so m_length must stay declared before it,
// and the length test must come before data[0] is read.
CSerialPacket::CSerialPacket(UInt32 length, const UInt8* data)
    : m_length(data == nullptr ? 0 : length),
      m_n(0),
      m_valid(m_length > kFieldsAt && data[0] == kPacketStart),
      m_data(data) {
    // The count in byte 1 is the host's word; the scan never passes the bytes that actually arrived.
    if (m_valid) m_n = std::min<UInt32>(m_data[kScanCountAt], m_length - kFieldsAt);
}

bool CSerialPacket::IsWhole() const { return IsValid() && m_data[kScanCountAt] <= m_length - kFieldsAt; }

// Searching 05 11 F7 05 22 33 F7 for tag 05 with size 2 first copies 11, stops at F7, then matches
// the second 05 and returns 22 33.
bool CSerialPacket::Find(UInt8 tag, UInt8* buffer, UInt32 size, bool zeroEnds) const {
    const UInt8* fields = m_data + kFieldsAt;
    UInt32 position = 0;
    while (position < m_n && fields[position] != kPacketEnd) {
        if (fields[position++] != tag) continue;
        UInt32 copied = 0;
        for (;;) {
            // Tested before the end of the scan, so a value that finishes exactly there still
            // counts as found.
            if (copied == size) return true;
            if (position >= m_n || fields[position] == kPacketEnd) break;
            const UInt8 byte = fields[position++];
            buffer[copied++] = byte;
            if (zeroEnds && byte == 0) return true;
        }
        // Cut short: the scan goes on after the 0xF7 that ended the value (or ends with the field area).
        ++position;
    }
    return false;
}

bool CSerialPacket::GetData(UInt8 tag, UInt8* buffer, UInt32 size) const { return Find(tag, buffer, size, false); }

bool CSerialPacket::GetDataNULLTerminate(UInt8 tag, UInt8* buffer, UInt32 size) const {
    return Find(tag, buffer, size, true);
}

bool CSerialPacket::GetVersionStr(char* buffer, UInt32 size) const {
    if (size < kVersionChars) return false;
    return GetDataNULLTerminate(kTagVersion, reinterpret_cast<UInt8*>(buffer), kVersionChars);
}

UInt32 CSerialPacket::DecodeModuleID(const UInt8* bytes) {
    const auto part = [bytes](int index, int topBit) {
        return static_cast<UInt32>((bytes[index] & 0x7F) | (((bytes[0] >> topBit) & 1) << 7));
    };
    // For example, bytes 05 01 02 03 give 0x810283: bits 2 and 0 of the first byte raise 01 to 81
    // and 03 to 83.
    return (part(1, 2) << 16) | (part(2, 1) << 8) | part(3, 0);
}

bool CSerialPacket::GetModuleID(UInt32* id) const {
    UInt8 bytes[kModuleIDBytes];
    if (!GetData(kTagModuleID, bytes, kModuleIDBytes)) return false;
    *id = DecodeModuleID(bytes);
    return true;
}

bool CSerialPacket::GetModuleNameStr(char* buffer, UInt32 size) const {
    if (size < kModuleNameChars) return false;
    return GetDataNULLTerminate(kTagModuleName, reinterpret_cast<UInt8*>(buffer), kModuleNameChars);
}

bool CSerialPacket::GetNumOfPlugs(UInt8* audioIn, UInt8* audioOut, UInt8* midiIn, UInt8* midiOut) const {
    // A local buffer takes the bytes of a value cut short, so the four outputs change together or
    // not at all.
    UInt8 counts[kPlugCountBytes];
    if (!GetData(kTagPlugCounts, counts, kPlugCountBytes)) return false;
    *audioIn = counts[0];
    *audioOut = counts[1];
    *midiIn = counts[2];
    *midiOut = counts[3];
    return true;
}

bool CSerialPacket::GetSFCList(UInt8* mask) const { return GetData(kTagSFCMask, mask, 1); }
