// A view over one packet received from the WV9 board's host instrument. Its lookups find a field by its tag and
// copy the field's value out; every scan stays inside the bytes received, whatever the packet's own byte count
// claims.
#pragma once

#include "MacTypes.h"

class CSerialPacket {
public:
    // The packet's bytes stay the caller's and must outlive the view.
    CSerialPacket(UInt32 length, const UInt8* data);

    bool IsValid() const { return m_valid != 0; }
    // Whether the field area, as many bytes as byte 1 counts, arrived: a packet that claims more was cut short on
    // its way, whatever fields the bytes that arrived still hold.
    bool IsWhole() const;

    // The value after the first byte equal to `tag` (at any position) of which `size` bytes could be copied
    // before a 0xF7 or the end of the scan. A value cut short counts as not found, but the bytes it copied stay
    // in buffer.
    bool GetData(UInt8 tag, UInt8* buffer, UInt32 size) const;
    // The same; a copied zero byte also completes the value.
    bool GetDataNULLTerminate(UInt8 tag, UInt8* buffer, UInt32 size) const;

    // Field lookups; false when the field is missing or the buffer is too small (5 bytes for the version, 32 for
    // the name, neither of which is terminated when it fills its limit). Outputs change only when found, but for
    // the text buffers, which keep what a value cut short copied.
    bool GetVersionStr(char* buffer, UInt32 size) const;
    bool GetModuleID(UInt32* id) const;
    bool GetModuleNameStr(char* buffer, UInt32 size) const;
    bool GetNumOfPlugs(UInt8* audioIn, UInt8* audioOut, UInt8* midiIn, UInt8* midiOut) const;
    bool GetSFCList(UInt8* mask) const;

    // The 24-bit id of the 4 module-id bytes: byte 0 carries bit 7 of each of the other three (bit 2 for the
    // high byte, bit 0 for the low byte), which carry the low 7 bits.
    static UInt32 DecodeModuleID(const UInt8* bytes);

private:
    bool Find(UInt8 tag, UInt8* buffer, UInt32 size, bool zeroEnds) const;

    UInt32 m_length;
    UInt32 m_n;  // bytes of the field area that may be scanned: byte 1 of a valid packet, bounded by what arrived
    UInt32 m_valid;
    const UInt8* m_data;
};
