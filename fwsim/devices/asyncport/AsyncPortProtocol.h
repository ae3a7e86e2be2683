// The port protocol of the simulated asynchronous-port device: each port's region takes the host's packets
// ("tACP" ... "EndP"), answers connect ("CReq") and disconnect ("DCRq") requests with 20-byte responses written
// into the host's receive space, keeps the data packets it got, and sends messages of its own as numbered data
// packets. Faults a test can set: busy answers, no answer, answers of a wrong length.
#pragma once

#include <vector>

#include "fwsim/bus/AddressSpace.h"
#include "fwsim/bus/FwAddress.h"

namespace fwsim {

class Bus;
class Node;

class AsyncPortRegion : public RegisterRange {
public:
    AsyncPortRegion(Bus& bus, Node& node, UInt32 size);
    IOReturn writeFrom(UInt16 source, UInt64 offset, const UInt8* data, UInt32 length) override;

    // Faults: answer the next requests busy (0x80); answer nothing; answer with this many bytes instead of 20.
    UInt32 busyAnswers = 0;
    bool silent = false;
    UInt32 responseBytes = 20;

    // The host's receive space (node id in bits 63-48) while connected; all ones otherwise.
    UInt64 hostSpace = ~UInt64{0};
    // Every data packet the host wrote, as written.
    std::vector<std::vector<UInt8>> dataPackets;
    // Sends a message to the host in blocks of at most 496 bytes; `skipBlock` (1-based, 0 none) leaves one out.
    IOReturn sendMessage(const std::vector<UInt8>& message, UInt32 skipBlock = 0);
    // The same, called without the bus lock: each packet is sent under the lock and, as a device does on a busy
    // acknowledgement, sent again (the lock let go in between) until the host's receive buffers take it.
    IOReturn sendMessageRetryingBusy(const std::vector<UInt8>& message);
    // Writes raw bytes into the host's receive space.
    IOReturn sendRaw(const std::vector<UInt8>& packet);

private:
    void respond(UInt8 kind, UInt8 code);
    // A message's numbered data packets, `skipBlock` (1-based, 0 none) left out.
    static std::vector<std::vector<UInt8>> dataPacketsOf(const std::vector<UInt8>& message, UInt32 skipBlock);

    Bus& m_bus;
    Node& m_node;
};

}  // namespace fwsim
