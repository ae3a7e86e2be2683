/*
 * Plays the device's end of the port protocol. Host writes arrive in writeFrom(), which stores
 * data packets and answers connect and disconnect requests through respond(). A request also
 * carries the address of the host's receive space; it is kept in hostSpace, and everything the
 * device sends goes there through sendRaw(). Messages are cut into numbered packets by
 * dataPacketsOf() and need a hostSpace set by an earlier request.
 */
#include "fwsim/devices/asyncport/AsyncPortProtocol.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

#include "fwsim/bus/Bus.h"
#include "fwsim/bus/Node.h"

namespace fwsim {

namespace {

// With 12 bytes of header and block fields before it and the 4-byte end mark after it, a full
// payload makes a 512-byte packet.
constexpr UInt32 kMaxPayload = 496;

void header(std::vector<UInt8>& packet, UInt8 packetClass, UInt8 kind) {
    const UInt8 start[8] = {'t', 'A', 'C', 'P', packetClass, kind, 0, 0};
    packet.insert(packet.end(), start, start + 8);
}

void endMark(std::vector<UInt8>& packet) {
    const UInt8 mark[4] = {'E', 'n', 'd', 'P'};
    packet.insert(packet.end(), mark, mark + 4);
}

}  // namespace

AsyncPortRegion::AsyncPortRegion(Bus& bus, Node& node, UInt32 size) : m_bus(bus), m_node(node) { (void)size; }

// Packets that are not understood are acknowledged and dropped, so the writer sees success in
// every case.
IOReturn AsyncPortRegion::writeFrom(UInt16, UInt64 offset, const UInt8* data, UInt32 length) {
    if (offset != 0 || length < 16 || std::memcmp(data, "tACP", 4) != 0) return kIOReturnSuccess;
    if (data[4] == 1) {
        dataPackets.emplace_back(data, data + length);
        return kIOReturnSuccess;
    }
    const bool connect = data[5] == 0 && length == 28 && std::memcmp(data + 8, "CReq", 4) == 0;
    const bool disconnect = data[5] == 2 && length == 24 && std::memcmp(data + 8, "DCRq", 4) == 0;
    if (!connect && !disconnect) return kIOReturnSuccess;
    // The quadlet at 12 holds the node id and the upper 16 offset bits, the one at 16 the rest:
    // 0xFFC10001 and 0x20000000 give 0xFFC1000120000000.
    const UInt64 space = (UInt64{loadBig32(data + 12) >> 16} << 48) | (UInt64{loadBig32(data + 12) & 0xFFFF} << 32) |
                         loadBig32(data + 16);
    if (silent) return kIOReturnSuccess;
    // Set before answering, because respond() sends to this address.
    hostSpace = space;
    if (busyAnswers > 0) {
        --busyAnswers;
        respond(connect ? 1 : 3, 0x80);
        return kIOReturnSuccess;
    }
    respond(connect ? 1 : 3, 0);
    // Cleared after the answer, which still needs the address.
    if (disconnect) hostSpace = ~UInt64{0};
    return kIOReturnSuccess;
}

void AsyncPortRegion::respond(UInt8 kind, UInt8 code) {
    std::vector<UInt8> packet;
    header(packet, 0, kind);
    packet.resize(16, 0);
    packet[15] = code;
    endMark(packet);
    // The answer is 20 bytes here; a smaller responseBytes cuts into the end mark and a larger one
    // appends zeros.
    packet.resize(responseBytes, 0);
    sendRaw(packet);
}

IOReturn AsyncPortRegion::sendRaw(const std::vector<UInt8>& packet) {
    if (hostSpace == ~UInt64{0}) return kIOReturnNotReady;
    return m_bus.execute(Request::writeBlock(static_cast<NodeId>(hostSpace >> 48), hostSpace & 0xFFFF'FFFF'FFFFull,
                                             packet)
                             .from(m_node.nodeId()))
        .status;
}

std::vector<std::vector<UInt8>> AsyncPortRegion::dataPacketsOf(const std::vector<UInt8>& message, UInt32 skipBlock) {
    // Rounds up, and an empty message still yields one packet without payload. 1000 bytes make 3
    // blocks of 496, 496 and 8. Count and number are one byte each, so 255 blocks (126480 bytes)
    // is the largest message they can describe.
    const auto blocks = static_cast<UInt32>(std::max<std::size_t>(1, (message.size() + kMaxPayload - 1) / kMaxPayload));
    std::vector<std::vector<UInt8>> packets;
    for (UInt32 block = 1; block <= blocks; ++block) {
        // The other packets keep their numbers and the full count, so the host can see the gap.
        if (block == skipBlock) continue;
        const std::size_t from = std::size_t{block - 1} * kMaxPayload;
        const auto payload = static_cast<UInt32>(std::min<std::size_t>(kMaxPayload, message.size() - from));
        std::vector<UInt8>& packet = packets.emplace_back();
        header(packet, 1, 0);
        packet.push_back(static_cast<UInt8>(blocks));
        packet.push_back(static_cast<UInt8>(block));
        packet.push_back(static_cast<UInt8>(payload >> 8));
        packet.push_back(static_cast<UInt8>(payload));
        packet.insert(packet.end(), message.begin() + static_cast<std::ptrdiff_t>(from),
                      message.begin() + static_cast<std::ptrdiff_t>(from + payload));
        // Pads to a whole quadlet; the length field keeps the true size, so 5 bytes get 3 zeros.
        packet.resize(packet.size() + ((4 - payload % 4) % 4), 0);
        endMark(packet);
    }
    return packets;
}

IOReturn AsyncPortRegion::sendMessage(const std::vector<UInt8>& message, UInt32 skipBlock) {
    for (const std::vector<UInt8>& packet : dataPacketsOf(message, skipBlock)) {
        const IOReturn status = sendRaw(packet);
        if (status != kIOReturnSuccess) return status;
    }
    return kIOReturnSuccess;
}

// Only a busy status is retried, without a limit. If the host disconnects between tries, sendRaw()
// returns kIOReturnNotReady and the loop ends.
IOReturn AsyncPortRegion::sendMessageRetryingBusy(const std::vector<UInt8>& message) {
    for (const std::vector<UInt8>& packet : dataPacketsOf(message, 0)) {
        for (;;) {
            IOReturn status = kIOReturnSuccess;
            {
                std::lock_guard lock(m_bus.mutex());
                status = sendRaw(packet);
            }
            if (status == kIOReturnSuccess) break;
            if (status != kFWBusyErr) return status;
            std::this_thread::yield();
        }
    }
    return kIOReturnSuccess;
}

}  // namespace fwsim
