// An ISP type entry of a plug layout: a run of stream ports of one direction with the event types and rates
// they support. Its plugs are the direction's isochronous streams, numbered by isochronous id from 0; each
// per-plug operation reaches the port of that id (-50 without it).
//
// The image (big-endian): byte 3 the entry's length in quadlets, bytes 4-5 the number of plugs, 6-7 the start
// index, byte 8 the direction (bit 7 set: output), the attribute flag (bit 6) and the event type mask (bits
// 3-0), byte 9 the rate mask, 10-11 a parameter word, 12-15 a count N of 16-bit values that follow.
#pragma once

#include <vector>

#include "CISP.h"
#include "CPlugTypeEntry.h"

class CISPSpace;

class CISPTypeEntry : public CPlugTypeEntry {
public:
    // Bytes the image holds before its values.
    static constexpr UInt32 kFixedBytes = 16;
    // The image's length byte and value count, for the parser's bounds.
    static UInt32 LengthInQuadlets(const UInt8* image) { return image[3]; }
    static UInt32 ValueCount(const UInt8* image);

    // Reads kFixedBytes + 2 N bytes of the image. Throws std::bad_alloc when the values cannot be kept.
    explicit CISPTypeEntry(const UInt8* image);

    // Null past the bound plugs.
    CISP* GetPlug(UInt32 index) const { return index < m_plugs.size() ? m_plugs[index] : nullptr; }

    OSStatus SetOutputBandwidth(UInt32 id, UInt32 bandwidth, CGenericTransporter* t);
    OSStatus GetOutputBandwidth(UInt32 id, UInt32* bandwidth) const;
    OSStatus SetEventType(UInt32 id, UInt32 type, CGenericTransporter* t);
    OSStatus GetEventType(UInt32 id, UInt32* type) const;
    OSStatus SetIsochChannel(UInt32 id, UInt32 channel, CGenericTransporter* t);
    OSStatus GetIsochChannel(UInt32 id, UInt32* channel) const;
    OSStatus GetSYTDelay(UInt32 id, UInt32* delay) const;
    OSStatus SetSYTOffset(UInt32 id, UInt32 offset, CGenericTransporter* t);
    OSStatus GetSYTOffset(UInt32 id, UInt32* offset) const;
    OSStatus GetOutputOverhead(UInt32 id, UInt32* overhead) const;
    OSStatus SetOutputSpeed(UInt32 id, UInt32 speed, CGenericTransporter* t);
    OSStatus GetOutputSpeed(UInt32 id, UInt32* speed) const;
    OSStatus GetSequenceInfo_Status(UInt32 id, UInt32* status, CGenericTransporter* t);
    OSStatus GetSequenceInfo_StatusForRxMIDI(UInt32 id, UInt32* status, CGenericTransporter* t);

    // The list emptied first; -50 without plug id.
    OSStatus GetSFCList(UInt32 id, std::vector<UInt32>& list) const;
    // Event types 0, 1, 2 and 0xFFFFFFFF for mask bits 0 to 3.
    OSStatus GetEventTypeList(UInt32 id, std::vector<UInt32>& list) const;

    // The port's ISP-space position; -50 without plug id.
    OSStatus GetISPIXFromIsochID(UInt32 id, UInt32* ispIndex) const;
    // The id of the plug at that ISP-space position, 0xFFFFFFFF when none; always 0.
    OSStatus GetIsochIDFromISPIX(UInt32 ispIndex, UInt32* id) const;
    // The first port on that channel.
    OSStatus IsIsochChannelInUse(UInt32 channel, bool* inUse, CISP*& isp) const;

    // Every port in order; the first failure stops.
    OSStatus Start(CGenericTransporter* t);
    OSStatus Stop(CGenericTransporter* t);
    OSStatus IsRunning(bool* running, CGenericTransporter* t) const;
    // Plug 0's sync output; -18 without it.
    OSStatus GetSyncOutID(UInt32* id) const;

    OSStatus InitialisePlugMap(CISPSpace* space);
    OSStatus CreateInitEntryTable(CGenericTransporter* t, UInt32& size);

private:
    template <class F>
    OSStatus WithPlug(UInt32 id, F&& f) const;

    std::vector<CISP*> m_plugs;
    UInt32 m_parameterWord;
    UInt32 m_eventTypeMask;
    UInt32 m_valueCount;
    std::vector<UInt8> m_values;
};
