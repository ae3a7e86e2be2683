/*
 * Looks at the simulated bus through a short-lived client of the daemon, opened anew for each
 * call. NetworkSnapshot::of() reads the same register spans from each node on the bus and flattens
 * them into one list of words per GUID, so two looks can be compared word by word. resources()
 * depends on that layout to find the resource registers again, while resourceRegisters() asks the
 * resource manager directly, a quadlet at a time. Failures to reach the daemon come out as
 * std::runtime_error naming the socket.
 */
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
// The resource span has to stay first: resources() expects its status at word 0, and
// resourceRegisters() takes its base address from kSpans[0].
constexpr Span kSpans[] = {{0xFFFFF0000220, 12}, {0xFFFFF0000900, 256}};
// The first span's 12 bytes in quadlets of 4; change the two together.
constexpr std::size_t kResourceQuadlets = 3;

fwsim::wire::TransactionReply blockRead(fwsim::daemon::SimClient& client, std::uint64_t guid, std::uint64_t offset,
                                        std::uint32_t length) {
    fwsim::wire::TransactionRequest read;
    read.kind = static_cast<std::uint8_t>(fwsim::TxKind::ReadBlock);
    // The node is addressed by GUID and not by bus number, which a bus reset may change.
    read.toNode = true;
    read.guid = guid;
    read.offset = offset;
    read.length = length;
    return client.transaction(read);
}

}  // namespace

NetworkSnapshot NetworkSnapshot::of(const std::string& socket) {
    try {
        fwsim::daemon::SimClient client(socket, "person-run network look");
        const fwsim::wire::BusView view = client.busView();
        NetworkSnapshot snapshot;
        snapshot.resets = view.resets;
        snapshot.generation = view.generation;
        for (const fwsim::wire::NodeView& node : view.nodes) {
            // A node without an id is not on the bus; leaving it out makes changesSince() report
            // it as gone.
            if (node.nodeId == fwsim::wire::kNoNode) continue;
            std::vector<std::uint32_t>& words = snapshot.registers[node.guid];
            for (const Span& span : kSpans) {
                const fwsim::wire::TransactionReply reply = blockRead(client, node.guid, span.offset, span.length);
                // The status goes in even when the read was refused, so a node that starts or
                // stops answering compares as changed although it returned no data.
                words.push_back(static_cast<std::uint32_t>(reply.status));
                // Quadlets are big-endian on the bus: bytes 00 00 13 33 become 0x00001333. The i +
                // 3 bound drops a trailing piece shorter than four bytes.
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

std::vector<std::uint32_t> NetworkSnapshot::resources() const {
    // Each node's words begin with the status of its read of the resource registers, then the quadlets read.
    for (const auto& [guid, words] : registers) {
        // Both tests are needed: a refused first read can still be followed by the words of the
        // second span, which would make the list long enough. The first node in GUID order that
        // answered is taken.
        if (words.size() > kResourceQuadlets && words[0] == 0)
            return std::vector<std::uint32_t>(words.begin() + 1, words.begin() + 1 + kResourceQuadlets);
    }
    return {};
}

std::vector<std::uint32_t> resourceRegisters(const std::string& socket) {
    std::vector<std::uint32_t> quadlets;
    try {
        fwsim::daemon::SimClient client(socket, "person-run resource read");
        const fwsim::wire::BusView view = client.busView();
        for (const fwsim::wire::NodeView& node : view.nodes) {
            // The second test matters when the bus has no resource manager: if its id is then
            // kNoNode too, nodes that are off the bus would match. With no match the result is
            // empty.
            if (node.nodeId != view.resourceManagerId || node.nodeId == fwsim::wire::kNoNode) continue;
            for (std::uint32_t i = 0; i < kResourceQuadlets; ++i) {
                fwsim::wire::TransactionRequest read;
                read.kind = static_cast<std::uint8_t>(fwsim::TxKind::ReadQuadlet);
                read.toNode = true;
                read.guid = node.guid;
                // Steps through 0xFFFFF0000220, ...224 and ...228.
                read.offset = kSpans[0].offset + 4 * i;
                read.length = 4;
                const fwsim::wire::TransactionReply reply = client.transaction(read);
                // Caught just below, so the refusal reaches the caller with the socket's name in
                // front.
                if (reply.status != 0) throw std::runtime_error("the resource manager refused a read");
                quadlets.push_back(reply.quadlet);
            }
        }
    } catch (const std::exception& e) {
        throw std::runtime_error("the simulator daemon on " + socket + " did not answer a read of its resources: " +
                                 e.what());
    }
    return quadlets;
}

std::vector<std::uint8_t> deviceBytes(const std::string& socket, std::uint64_t guid, std::uint64_t offset,
                                      std::uint32_t length) {
    fwsim::wire::TransactionReply reply;
    try {
        fwsim::daemon::SimClient client(socket, "person-run device read");
        reply = blockRead(client, guid, offset, length);
    } catch (const std::exception& e) {
        throw std::runtime_error("the simulator daemon on " + socket + " did not answer a read of a device: " +
                                 e.what());
    }
    // Checked outside the try block, so that a refusal or a short answer keeps its own message and
    // is not reported as a daemon that did not answer.
    if (reply.status != 0 || reply.data.size() != length) {
        std::ostringstream why;
        why << "node " << std::hex << guid << " answered a read of " << std::dec << length << " bytes at 0x" << std::hex
            << offset << " with status 0x" << static_cast<std::uint32_t>(reply.status) << std::dec << " and "
            << reply.data.size() << " bytes";
        throw std::runtime_error(why.str());
    }
    return {reply.data.begin(), reply.data.end()};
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
    // The loop above sees only nodes present now; this one finds those that only the earlier look
    // had.
    for (const auto& [guid, words] : before.registers) {
        if (registers.count(guid) == 0) changes << std::hex << guid << std::dec << " went\n";
    }
    return changes.str();
}

}  // namespace studiotest
