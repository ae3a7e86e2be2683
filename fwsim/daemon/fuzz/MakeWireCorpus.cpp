// Writes the seed corpus of sim_wire_fuzz into the folder named on the command line, from the messages' own field
// lists (examplePayload): each message type's example frame, the same cut one byte short and with a byte too
// many, a stream of several frames, and headers the decoder refuses. The first byte of each seed is the feeding
// chunk size minus one; every seed is written fed byte by byte and in chunks of 256.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fwsim/daemon/Messages.h"

using namespace fwsim::wire;

namespace {

// A frame with any header fields, the refused ones included.
std::vector<UInt8> frame(UInt16 type, const std::vector<UInt8>& payload, UInt16 version = kProtocolVersion,
                         const char* magic = "TSIM", std::size_t length = ~std::size_t{0}) {
    std::vector<UInt8> out(magic, magic + 4);
    const std::size_t size = length == ~std::size_t{0} ? payload.size() : length;
    for (const auto& [value, bytes] : {std::pair<UInt64, int>{version, 2}, {type, 2}, {7, 4}, {size, 4}})
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<UInt8>(value >> (8 * i)));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

void write(const std::filesystem::path& folder, const std::string& name, const std::vector<UInt8>& bytes) {
    for (const UInt8 chunk : {UInt8{0}, UInt8{255}}) {
        std::ofstream out(folder / (name + "-" + std::to_string(chunk + 1)), std::ios::binary);
        out.put(static_cast<char>(chunk));
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::vector<UInt8> stream;
    for (UInt16 type = kFirstType; type <= kLastType; ++type) {
        const std::string name = messageTypeName(static_cast<MessageType>(type));
        std::vector<UInt8> payload = examplePayload(static_cast<MessageType>(type));
        write(folder, name, frame(type, payload));
        const std::vector<UInt8> whole = frame(type, payload);
        stream.insert(stream.end(), whole.begin(), whole.end());
        if (!payload.empty()) {
            payload.pop_back();
            write(folder, name + "-short", frame(type, payload));
            payload.push_back(0);
        }
        payload.push_back(2);
        write(folder, name + "-leftover", frame(type, payload));
    }
    write(folder, "stream", stream);
    write(folder, "bad-magic", frame(1, {}, kProtocolVersion, "XSIM"));
    write(folder, "bad-version", frame(1, {}, kProtocolVersion + 1));
    write(folder, "unknown-type", frame(kLastType + 1, {}));
    write(folder, "oversized", frame(4, {}, kProtocolVersion, "TSIM", 0x7FFFFFFF));
    return 0;
}
