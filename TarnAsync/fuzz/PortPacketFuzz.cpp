// libFuzzer target for the parser of what a device writes into a port's receive space: the input is one write.
// Whatever it says, the parser must end with a verdict that stays inside the write: a response exactly 20 bytes
// long, a data packet whose header, payload and end mark fit in what was written. The sanitizers watch the reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "AsyncPortPacket.h"

using namespace tarnasync::asyncport;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0xFFFF) return 0;
    // A copy of exactly the written bytes, so a read past them is caught.
    const std::vector<UInt8> write(data, data + size);
    const auto length = static_cast<UInt32>(size);
    const ParsedPacket parsed = ParsePacket(write.data(), length);
    switch (parsed.type) {
    case PacketType::Ignored:
        break;
    case PacketType::Response:
        if (length != 20 || parsed.responseCode != write[15]) std::abort();
        break;
    case PacketType::Data:
        if (std::uint64_t{12} + parsed.payloadLength + 4 > length) std::abort();
        break;
    }
    return 0;
}
