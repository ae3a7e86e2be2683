#include "MIDIParser.h"

namespace {

// MIDI 1.0: status bytes have the top bit set; 0xF0-0xF7 are system common (0xF0 and 0xF7 frame System
// Exclusive), 0xF8-0xFF system real-time, which may appear anywhere, even inside another message.
constexpr Byte kStatusBit = 0x80;
constexpr Byte kFirstRealTime = 0xF8;
constexpr Byte kSysExStart = 0xF0;
constexpr Byte kSysExEnd = 0xF7;
constexpr Byte kPortSelect = 0xF5;
constexpr Byte kTuneRequest = 0xF6;

// Program change and channel pressure (0xC0-0xDF) carry one data byte; the other channel messages two.
SInt32 channelDataBytes(Byte status) { return status >= 0xC0 && status <= 0xDF ? 1 : 2; }

// 0xF9 and 0xFD are undefined real-time bytes.
bool definedRealTime(Byte b) { return b != 0xF9 && b != 0xFD; }

}  // namespace

MIDIParser::MIDIParser(bool portSelect) : m_portSelect(portSelect), m_list{} {
    m_list.numPackets = 1;
}

void MIDIParser::FeedBytes(MIDITimeStamp timeStamp, const Byte* bytes, int count) {
    for (int i = 0; i < count; ++i) {
        const Byte b = bytes[i];
        if (b >= kFirstRealTime)
            EmitRealTime(timeStamp, b);
        else if (b & kStatusBit)
            Status(timeStamp, b);
        else
            Data(timeStamp, b);
    }
}

void MIDIParser::StartPacket(MIDITimeStamp timeStamp, Byte status) {
    m_list.packet[0].timeStamp = timeStamp;
    m_list.packet[0].length = 0;
    Append(status);
}

void MIDIParser::FinishPacket() {
    const MIDIPacket& packet = m_list.packet[0];
    if (packet.length >= 1 && packet.data[0] == kPortSelect) {
        if (packet.length >= 2) m_currentPort = packet.data[1];
        return;
    }
    EmitPacketList(m_currentPort, m_list);
}

void MIDIParser::EmitRealTime(MIDITimeStamp timeStamp, Byte b) {
    if (!definedRealTime(b)) return;
    MIDIPacketList list{};
    list.numPackets = 1;
    list.packet[0].timeStamp = timeStamp;
    list.packet[0].length = 1;
    list.packet[0].data[0] = b;
    EmitPacketList(0, list);
}

void MIDIParser::Status(MIDITimeStamp timeStamp, Byte b) {
    if (m_awaited == kInSysEx) {
        Append(kSysExEnd);
        FinishPacket();
        if (b == kSysExEnd) {
            m_list.packet[0].length = 0;
            m_awaited = 0;
            return;
        }
    }
    StartPacket(timeStamp, b);
    if (b < kSysExStart) {
        m_runningStatus = b;
        m_awaited = channelDataBytes(b);
        return;
    }
    m_runningStatus = 0;
    switch (b) {
        case kSysExStart: m_awaited = kInSysEx; break;
        case 0xF1:  // MIDI time code quarter frame
        case 0xF3:  // song select
            m_awaited = 1;
            break;
        case 0xF2: m_awaited = 2; break;  // song position pointer
        case kPortSelect:
            if (m_portSelect) m_awaited = 1;
            break;
        case kTuneRequest:
            FinishPacket();
            m_awaited = 0;
            break;
        default: break;  // 0xF4 and 0xF7 leave the count as it was
    }
}

void MIDIParser::Data(MIDITimeStamp timeStamp, Byte b) {
    MIDIPacket& packet = m_list.packet[0];
    if (m_awaited > 0) {
        Append(b);
        if (--m_awaited == 0) FinishPacket();
        return;
    }
    if (m_awaited == kInSysEx) {
        if (packet.length == 0) packet.timeStamp = timeStamp;
        Append(b);
        if (packet.length == kPacketBytes) {
            FinishPacket();
            packet.length = 0;
        }
        return;
    }
    if (m_runningStatus == 0) return;
    StartPacket(timeStamp, m_runningStatus);
    Append(b);
    if (channelDataBytes(m_runningStatus) == 1)
        FinishPacket();
    else
        m_awaited = 1;
}
