#include "StudioNetwork.h"

#include <sstream>
#include <stdexcept>

#include "fwsim/bus/Transaction.h"
#include "fwsim/daemon/SimClient.h"

namespace studiotest {

namespace {

// The register spaces read on every node (CSR addresses): the isochronous resource manager's bandwidth and
// channel registers, and the plug control registers (output master, output plugs, input master, input plugs).
struct Span {
    std::uint64_t offset;
    std::uint32_t length;
};
constexpr Span kSpans[] = {{0xFFFFF0000220, 12}, {0xFFFFF0000900, 256}};

}  // namespace

NetworkSnapshot NetworkSnapshot::of(const std::string& socket) {
    try {
        fwsim::daemon::SimClient client(socket, "person-run network look");
        const fwsim::wire::BusView view = client.busView();
        NetworkSnapshot snapshot;
        snapshot.resets = view.resets;
        snapshot.generation = view.generation;
        for (const fwsim::wire::NodeView& node : view.nodes) {
            if (node.nodeId == fwsim::wire::kNoNode) continue;
            std::vector<std::uint32_t>& words = snapshot.registers[node.guid];
            for (const Span& span : kSpans) {
                fwsim::wire::TransactionRequest read;
                read.kind = static_cast<std::uint8_t>(fwsim::TxKind::ReadBlock);
                read.toNode = true;
                read.guid = node.guid;
                read.offset = span.offset;
                read.length = span.length;
                const fwsim::wire::TransactionReply reply = client.transaction(read);
                words.push_back(static_cast<std::uint32_t>(reply.status));
                for (std::size_t i = 0; i + 3 < reply.data.size(); i += 4) {
                    words.push_back(static_cast<std::uint32_t>(reply.data[i]) << 24 |
                                    static_cast<std::uint32_t>(reply.data[i + 1]) << 16 |
                                    static_cast<std::uint32_t>(reply.data[i + 2]) << 8 | reply.data[i + 3]);
                }
            }
        }
        return snapshot;
    } catch (const std::exception& e) {
        throw std::runtime_error("the simulator daemon on " + socket + " did not answer a look at its network: " +
                                 e.what());
    }
}

std::string NetworkSnapshot::changesSince(const NetworkSnapshot& before) const {
    std::ostringstream changes;
    if (resets != before.resets) changes << "bus resets " << before.resets << " -> " << resets << "\n";
    if (generation != before.generation) changes << "generation " << before.generation << " -> " << generation << "\n";
    for (const auto& [guid, words] : registers) {
        const auto was = before.registers.find(guid);
        if (was == before.registers.end()) {
            changes << std::hex << guid << std::dec << " came\n";
        } else if (was->second != words) {
            changes << "registers of " << std::hex << guid << std::dec << " changed\n";
        }
    }
    for (const auto& [guid, words] : before.registers) {
        if (registers.count(guid) == 0) changes << std::hex << guid << std::dec << " went\n";
    }
    return changes.str();
}

}  // namespace studiotest
