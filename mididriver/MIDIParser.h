// A MIDI byte stream, delivered in runs that each carry one time stamp, turned into packet lists of one packet
// each: one complete channel or system-common message per packet, System Exclusive in packets of up to 256 bytes,
// real-time bytes at once in packets of their own. The parser keeps its state between runs, so a message may span
// any number of them; it allocates nothing while parsing.
#pragma once

#include "CoreMIDI.h"

class MIDIParser {
public:
    explicit MIDIParser(bool portSelect);
    virtual ~MIDIParser() = default;
    MIDIParser(const MIDIParser&) = delete;
    MIDIParser& operator=(const MIDIParser&) = delete;

    // Every finished packet goes to EmitPacketList before this returns; the list is valid during that call only.
    void FeedBytes(MIDITimeStamp timeStamp, const Byte* bytes, int count);

protected:
    virtual void EmitPacketList(Byte port, const MIDIPacketList& list) = 0;

private:
    // Bytes a packet holds: a System Exclusive message is cut into packets of this size.
    static constexpr UInt16 kPacketBytes = 256;
    // Awaited data bytes inside System Exclusive.
    static constexpr SInt32 kInSysEx = -1;

    void StartPacket(MIDITimeStamp timeStamp, Byte status);
    void Append(Byte b) { m_list.packet[0].data[m_list.packet[0].length++] = b; }
    void FinishPacket();
    void EmitRealTime(MIDITimeStamp timeStamp, Byte b);
    void Status(MIDITimeStamp timeStamp, Byte b);
    void Data(MIDITimeStamp timeStamp, Byte b);

    bool m_portSelect;
    Byte m_currentPort = 0;    // the last port a 0xF5 message selected
    Byte m_runningStatus = 0;  // 0 when none
    SInt32 m_awaited = 0;      // data bytes a message waits for; 0 none open; kInSysEx
    MIDIPacketList m_list;     // always one packet
};
