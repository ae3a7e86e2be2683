/*
 * Builds the control and data packets of an asynchronous port in a caller's buffer and sorts
 * received bytes into responses and data. Packets built here share an eight-byte start and close
 * with an end mark. The parser checks class, kind and exact length before it fills in a type, so a
 * rejected packet comes back as a default ParsedPacket.
 */
#include "AsyncPortPacket.h"

#include <cstring>

namespace tarnasync::asyncport {

namespace {

void StoreHeader(UInt8* packet, UInt8 packetClass, UInt8 kind) {
    std::memcpy(packet, kMagic, 4);
    packet[4] = packetClass;
    packet[5] = kind;
    packet[6] = 0;
    packet[7] = 0;
}

}  // namespace

UInt32 BuildControlRequest(UInt8* packet, bool connect, UInt16 localNodeID, UInt64 spaceAddress) {
    StoreHeader(packet, kClassControl, connect ? kKindConnectRequest : kKindDisconnectRequest);
    std::memcpy(packet + 8, connect ? "CReq" : "DCRq", 4);
    StoreBig16(packet + 12, localNodeID);
    // The 48-bit address is split into its upper 16 bits here and its lower 32 in the next field.
    StoreBig16(packet + 14, static_cast<UInt16>(spaceAddress >> 32));
    StoreBig32(packet + 16, static_cast<UInt32>(spaceAddress));
    if (!connect) {
        std::memcpy(packet + 20, kEndMark, 4);
        return kDisconnectRequestBytes;
    }
    StoreBig32(packet + 20, kReceiveSpaceBytes);
    std::memcpy(packet + 24, kEndMark, 4);
    return kConnectRequestBytes;
}

// Frames a payload in place: the caller has already put it at kDataHeaderBytes, and the buffer
// needs room for padding and end mark after it. Block count and number must fit a byte, the length
// 16 bits.
UInt32 FrameDataPacket(UInt8* packet, UInt32 blockCount, UInt32 blockNumber, UInt32 payloadLength) {
    StoreHeader(packet, kClassData, kKindData);
    packet[kBlockCountAt] = static_cast<UInt8>(blockCount);
    packet[kBlockNumberAt] = static_cast<UInt8>(blockNumber);
    StoreBig16(packet + kPayloadLengthAt, static_cast<UInt16>(payloadLength));
    const UInt32 padded = PaddedLength(payloadLength);
    std::memset(packet + kDataHeaderBytes + payloadLength, 0, padded - payloadLength);
    std::memcpy(packet + kDataHeaderBytes + padded, kEndMark, 4);
    return padded + kFramingBytes;
}

ParsedPacket ParsePacket(const UInt8* data, UInt32 length) {
    ParsedPacket parsed;
    // The length test precedes the comparison so that a short packet is not read past its end.
    if (data == nullptr || length <= kDataHeaderBytes || std::memcmp(data, kMagic, 4) != 0) return parsed;
    const UInt8 kind = data[5];
    if (data[4] == kClassControl) {
        if ((kind == kKindConnectResponse || kind == kKindDisconnectResponse) && length == kResponseBytes) {
            parsed.type = PacketType::Response;
            parsed.responseCode = data[kResponseCodeAt];
        }
        return parsed;
    }
    if (data[4] != kClassData || kind != kKindData) return parsed;
    const UInt32 payload = LoadBig16(data + kPayloadLengthAt);
    // The stated payload length must account for the whole packet, so a truncated or overlong one
    // is not taken as data.
    if (length != DataPacketBytes(payload)) return parsed;
    parsed.type = PacketType::Data;
    parsed.blockCount = data[kBlockCountAt];
    parsed.blockNumber = data[kBlockNumberAt];
    parsed.payloadLength = payload;
    return parsed;
}

}  // namespace tarnasync::asyncport
