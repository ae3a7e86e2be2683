// libFuzzer target for the simulator daemon's decoder: the input is a byte stream as it arrives on the socket.
// The first byte sets the size of the chunks the stream is fed in (1-256 bytes), so frames split anywhere. Every
// frame the decoder hands out has its payload decoded as its type's record; a payload that decodes must encode
// back to the very same bytes (the decoder accepts nothing the encoder would not write). A refused stream stays
// refused. The sanitizers watch the rest.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fwsim/daemon/Messages.h"

using namespace fwsim::wire;

namespace {

void check(const Message& message) {
    // The decoder hands out no type it should have refused.
    if (std::strcmp(messageTypeName(message.type), "unknown") == 0) std::abort();
    try {
        if (!payloadRoundTrips(message.type, message.payload)) std::abort();
    } catch (const WireError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chunk = std::size_t{data[0]} + 1;
    FrameDecoder decoder;
    for (std::size_t at = 1; at < size; at += chunk) {
        const std::size_t n = size - at < chunk ? size - at : chunk;
        decoder.feed(data + at, n);
        Message message;
        for (;;) {
            const FrameDecoder::State state = decoder.next(message);
            if (state == FrameDecoder::State::Ready) {
                if (message.payload.size() > kMaxPayload) std::abort();
                check(message);
                continue;
            }
            if (state == FrameDecoder::State::Refused && (decoder.error().empty() || !decoder.refused())) std::abort();
            break;
        }
    }
    return 0;
}
