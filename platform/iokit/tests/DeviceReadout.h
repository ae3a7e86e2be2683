// What a program learns of a device through its IOFireWireLib interface, as text: the bus facts, the first
// quadlets of its configuration ROM (one at a time and as a block) and a 64-bit compare-and-swap on one of its
// registers. The device tests run it in their own process and in a program on the daemon's network, and compare.
#pragma once

#include <cstdio>
#include <string>

#include "IOFireWireLib.h"
#include "ProbeSupport.h"

namespace iokittest {

inline std::string hex(unsigned long long value, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*llx", digits, value);
    return text;
}

inline FWAddress busAddress(UInt16 nodeId, UInt64 offset) {
    return FWAddress{nodeId, static_cast<UInt16>(offset >> 32), static_cast<UInt32>(offset)};
}

// The device must be open. `lockOffset` names a register that takes a 64-bit compare-and-swap.
inline std::string readout(IOFireWireLibDeviceRef device, UInt64 lockOffset) {
    constexpr UInt64 kRom = 0xFFFFF0000400ull;
    std::string out;
    const auto line = [&out](const std::string& text) { out += text + "\n"; };
    const io_object_t self = (*device)->GetDevice(device);

    // Each call runs before its line is made: the operands of one expression run in no fixed order.
    const auto status = [](IOReturn value) { return hex(static_cast<UInt32>(value), 8); };
    UInt32 generation = 0;
    UInt16 nodeId = 0, local = 0, irm = 0, remote = 0;
    IOFWSpeed speed = kFWSpeedInvalid;
    const IOReturn found = (*device)->GetGenerationAndNodeID(device, &generation, &nodeId);
    line("generation-and-node " + status(found) + " " + std::to_string(generation) + " " + hex(nodeId, 4));
    const IOReturn localFound = (*device)->GetLocalNodeID(device, &local);
    line("local " + status(localFound) + " " + hex(local, 4));
    const IOReturn irmFound = (*device)->GetIRMNodeID(device, generation, &irm);
    line("irm " + status(irmFound) + " " + hex(irm, 4));
    line("irm-old-generation " + status((*device)->GetIRMNodeID(device, generation - 1, &irm)));
    const IOReturn speedFound = (*device)->GetSpeedToNode(device, generation, &speed);
    line("speed " + status(speedFound) + " " + std::to_string(speed));
    const IOReturn remoteFound = (*device)->GetRemoteNodeID(device, generation, &remote);
    line("remote " + status(remoteFound) + " " + hex(remote, 4));
    const IOReturn generationFound = (*device)->GetBusGeneration(device, &generation);
    line("generation " + status(generationFound) + " " + std::to_string(generation));

    for (UInt64 at = 0; at < 20; at += 4) {
        const FWAddress address = busAddress(0, kRom + at);
        UInt32 value = 0;
        const IOReturn read = (*device)->ReadQuadlet(device, self, &address, &value, true, generation);
        line("rom " + hex(at, 2) + " " + status(read) + " " + hex(value, 8));
    }
    UInt8 block[20] = {};
    UInt32 size = sizeof block;
    const FWAddress romAddress = busAddress(0, kRom);
    const IOReturn blockRead = (*device)->Read(device, self, &romAddress, block, &size, true, generation);
    std::string bytes;
    for (UInt32 i = 0; i < size; ++i) bytes += hex(block[i], 2);
    line("rom-block " + status(blockRead) + " " + std::to_string(size) + " " + bytes);
    // Absolute addressing names the node id itself.
    const FWAddress absolute = busAddress(nodeId, kRom);
    UInt32 first = 0;
    const IOReturn absoluteRead = (*device)->ReadQuadlet(device, 0, &absolute, &first, true, generation);
    line("rom-absolute " + status(absoluteRead) + " " + hex(first, 8));

    const FWAddress lockAddress = busAddress(0, lockOffset);
    UInt64 expected = 0xFFFF000000000000ull, replacement = 0xFFC0000100000000ull, old = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const IOReturn locked = (*device)->CompareSwap64(device, self, &lockAddress, reinterpret_cast<UInt32*>(&expected),
                                                         reinterpret_cast<UInt32*>(&replacement),
                                                         reinterpret_cast<UInt32*>(&old), 8, true, generation);
        line("lock64 " + status(locked) + " " + hex(old, 16));
    }
    // A transaction of a generation that is gone fails as a reset does.
    UInt32 stale = 0;
    line("stale " + status((*device)->ReadQuadlet(device, self, &romAddress, &stale, true, generation + 1)));
    return out;
}

}  // namespace iokittest
