// A daemon serves for as long as a person works: of the transactions and kernel calls it serves, its network keeps
// no log, so its memory after many programs' lifetimes is what it was after the first; a server asked to keep them
// (for tests that read what the devices saw) keeps every one.
#include <gtest/gtest.h>

#include <cstddef>
#include <mutex>

#include "DaemonTestSupport.h"
#include "fwsim/bus/Bus.h"
#include "fwsim/bus/FwAddress.h"
#include "fwsim/bus/Node.h"
#include "fwsim/kernel/StreamDevice.h"
#include "fwsim/network/Network.h"

using namespace daemontest;
using namespace fwsim;
using namespace fwsim::daemon;

namespace {

constexpr int kPrograms = 20;
constexpr int kReadsPerProgram = 50;

// What one program does in its life: opens the stream device (a kernel call), reads every device's ROM header
// kReadsPerProgram times and the resource manager's bandwidth once, takes a channel and gives it back.
void liveOnce(const std::string& socket) {
    SimClient program(socket, "program");
    UInt32 connection = 0;
    ASSERT_EQ(openStreamDevice(program, connection), kIOReturnSuccess);
    const wire::BusView view = program.busView();
    for (const wire::NodeView& node : view.nodes) {
        if (node.nodeId == view.localNodeId) continue;
        for (int read = 0; read < kReadsPerProgram; ++read) {
            wire::TransactionRequest request;
            request.kind = static_cast<UInt8>(TxKind::ReadQuadlet);
            request.destination = node.nodeId;
            request.offset = kConfigRomOffset;
            ASSERT_EQ(program.transaction(request).status, kIOReturnSuccess);
        }
    }
    bandwidthAvailable(program);
    ASSERT_EQ(allocateChannel(program, 3), kIOReturnSuccess);
    ASSERT_EQ(releaseChannel(program, 3), kIOReturnSuccess);
}

struct Kept {
    std::size_t transactions = 0;  // entries in the nodes' logs
    std::size_t calls = 0;         // entries in the stream device's call log
};

Kept keptBy(Network& network) {
    std::lock_guard<std::recursive_mutex> lock(network.mutex());
    Kept kept;
    for (const Node* node : network.controller(0).bus().nodes()) kept.transactions += node->log().size();
    kept.calls = network.controller(0).streamDevice().callLog().size();
    return kept;
}

TEST(ServedLogs, TheServedNetworkKeepsNoLogOfWhatItServedUnlessAsked) {
    for (const bool asked : {false, true}) {
        ServedStudio studio(asked);
        ASSERT_EQ(studio.server->startError(), "");
        for (int life = 0; life < kPrograms; ++life) liveOnce(studio.socket);
        SimClient looker(studio.socket, "looker");  // answered once the last program was dropped
        looker.busInfo();
        const Kept kept = keptBy(*studio.network);
        SCOPED_TRACE(asked ? "asked to keep them" : "not asked");
        if (!asked) {
            EXPECT_EQ(kept.transactions, 0u);
            EXPECT_EQ(kept.calls, 0u);
            continue;
        }
        // Two test nodes read kReadsPerProgram times each, besides the resource manager's registers.
        EXPECT_GE(kept.transactions, std::size_t{2 * kReadsPerProgram * kPrograms});
        EXPECT_EQ(kept.calls, std::size_t{kPrograms});
    }
}

}  // namespace
