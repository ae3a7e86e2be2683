// The packets a host and a device exchange through an asynchronous port: every packet starts with "tACP", a class
// (0 control, 1 data) and a kind, and ends with "EndP"; multi-byte fields are big-endian. Control packets connect
// and disconnect the host's receive space; data packets carry one block of a message.
#pragma once

#include <cstddef>

#include "BusByteOrder.h"
#include "MacTypes.h"

namespace tarnasync::asyncport {

inline constexpr UInt8 kMagic[4] = {'t', 'A', 'C', 'P'};
inline constexpr UInt8 kEndMark[4] = {'E', 'n', 'd', 'P'};

inline constexpr UInt8 kClassControl = 0;
inline constexpr UInt8 kClassData = 1;
inline constexpr UInt8 kKindConnectRequest = 0;
inline constexpr UInt8 kKindConnectResponse = 1;
inline constexpr UInt8 kKindDisconnectRequest = 2;
inline constexpr UInt8 kKindDisconnectResponse = 3;
inline constexpr UInt8 kKindData = 0;

inline constexpr UInt32 kConnectRequestBytes = 28;
inline constexpr UInt32 kDisconnectRequestBytes = 24;
inline constexpr UInt32 kResponseBytes = 20;
inline constexpr UInt32 kResponseCodeAt = 15;

// Response codes; kRCodeInitial is what a port holds before any response, kRCodeBusReset is never sent.
inline constexpr UInt32 kRCodeOK = 0;
inline constexpr UInt32 kRCodeBusy = 0x80;
inline constexpr UInt32 kRCodeInitial = 0x81;
inline constexpr UInt32 kRCodeBusReset = 0x100;

// Data packets: header (magic, class, kind, 2 zero bytes, block count, block number, payload length), payload
// padded to a quadlet, end mark.
inline constexpr UInt32 kDataHeaderBytes = 12;
inline constexpr UInt32 kFramingBytes = 16;
inline constexpr UInt32 kBlockCountAt = 8;
inline constexpr UInt32 kBlockNumberAt = 9;
inline constexpr UInt32 kPayloadLengthAt = 10;
// A packet never exceeds min(port size, kMaxPacketBytes); a message has at most kMaxBlocks blocks.
inline constexpr UInt32 kMaxPacketBytes = 512;
inline constexpr UInt32 kMaxPayloadBytes = kMaxPacketBytes - kFramingBytes;
inline constexpr UInt32 kMaxBlocks = 255;
// The receive space a port offers the device.
inline constexpr UInt32 kReceiveSpaceBytes = 512;

constexpr UInt32 PaddedLength(UInt32 length) { return (length + 3) & ~UInt32{3}; }
constexpr UInt32 DataPacketBytes(UInt32 payload) { return PaddedLength(payload) + kFramingBytes; }
// The payload of one block on a port of that size.
constexpr UInt32 BlockSize(UInt32 portSize) {
    return (portSize < kMaxPacketBytes ? portSize : kMaxPacketBytes) - kFramingBytes;
}

// A control request: connect (kConnectRequestBytes, with the space's size) or disconnect
// (kDisconnectRequestBytes). The buffer holds at least kConnectRequestBytes; the answer is the packet's length.
UInt32 BuildControlRequest(UInt8* packet, bool connect, UInt16 localNodeID, UInt64 spaceAddress);
// A data packet around a payload already at packet + kDataHeaderBytes; the answer is the packet's length.
UInt32 FrameDataPacket(UInt8* packet, UInt32 blockCount, UInt32 blockNumber, UInt32 payloadLength);

// What a write into the receive space is.
enum class PacketType { Ignored, Response, Data };
struct ParsedPacket {
    PacketType type = PacketType::Ignored;
    UInt32 responseCode = 0;  // Response
    UInt32 blockCount = 0;    // Data
    UInt32 blockNumber = 0;
    UInt32 payloadLength = 0;
};
// Checks a write as the receive path does: too short, wrong magic, an unknown class or kind, a response that is
// not 20 bytes or a data packet whose length does not match its payload length is Ignored.
ParsedPacket ParsePacket(const UInt8* data, UInt32 length);

}  // namespace tarnasync::asyncport
