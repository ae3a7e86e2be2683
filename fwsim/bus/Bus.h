// One simulated IEEE 1394 bus: its nodes and topology, the bus generation, the isochronous resource manager,
// scripted faults and the transactions between nodes. Every entry point takes the network's lock, so the bus may
// be driven from any thread; device-model handlers run under that lock and may start transactions of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "fwsim/bus/EventQueue.h"
#include "fwsim/bus/Faults.h"
#include "fwsim/bus/Irm.h"
#include "fwsim/bus/Node.h"

namespace fwsim {

struct ResetReport {
    UInt32 generation = 0;
    std::vector<UInt64> joined;  // GUIDs new on the bus
    std::vector<UInt64> left;    // GUIDs gone from the bus
};

class Bus {
public:
    // How long a requester waits for a response that never comes (IEEE 1394 SPLIT_TIMEOUT default).
    static constexpr UInt32 kResponseTimeoutMs = 100;
    // Source id of the competing bus client that a LoseCompareSwap fault lets in first.
    static constexpr NodeId kCompetingClientNodeId = 0xFFFE;

    explicit Bus(std::shared_ptr<std::recursive_mutex> mutex = std::make_shared<std::recursive_mutex>());
    ~Bus();
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    std::recursive_mutex& mutex() const { return *m_mutex; }

    // --- Topology. Nodes join and leave at the next bus reset; physical ids follow the order of addition among
    // the nodes on the bus (the first node added is the computer's own and gets id 0), the last one is the root.
    Node& addNode(std::unique_ptr<Node> node);
    void setPresent(UInt64 guid, bool present);
    Node* localNode() const;                       // the first node added
    std::vector<Node*> nodes() const;              // on the bus, in physical-id order
    Node* nodeByPhysicalId(UInt8 id) const;
    Node* nodeByGuid(UInt64 guid) const;           // on the bus only
    Node* anyNodeByGuid(UInt64 guid) const;        // on the bus or not
    // Whether the nodes, those added later too, keep the log of what they receive (they do unless told not to).
    void keepTransactionLogs(bool keep);

    UInt32 generation() const;
    // When the last bus reset happened, in microseconds of the platform clock.
    std::uint64_t lastResetUs() const;
    std::vector<UInt32> selfIds() const;           // one self-ID packet 0 per node, in physical-id order
    std::optional<UInt8> resourceManagerId() const;  // last link-active contender
    std::optional<UInt8> rootId() const;             // largest physical id
    // Slowest link on the daisy-chain path between two nodes.
    Speed pathSpeed(UInt8 from, UInt8 to) const;

    IsochResourceManager& irm() { return m_irm; }
    FaultPlan& faults() { return m_faults; }
    // Future events of the devices on this bus. Entering the bus from outside (execute, submit, complete)
    // first runs what is due; runDueEvents does only that.
    EventQueue& events() { return m_events; }
    void runDueEvents();

    // The status a transaction lost to a bus reset answers: 0xE0008014 (what the enabler's platform answers) by
    // default; a test of a client that expects IOFireWireFamily's 0xE0008020 sets that.
    void setResetStatus(IOReturn status);
    IOReturn resetStatus() const;

    // --- Bus reset, in order: generation + 1; nodes join and leave and get their ids and self-IDs; resource
    // registers back to their initial values; pending fail-on-reset transactions of the old generation answered
    // 0xE0008014; device models told; observers (registry, notifications, IOFireWireLib handlers) called.
    void reset();
    std::size_t addResetObserver(std::function<void(const ResetReport&)> observer);
    void removeResetObserver(std::size_t id);

    // --- Transactions. A fail-on-reset request of another generation is refused with 0xE0008014; a request to
    // a node that is not on the bus waits the response timeout and gets 0xE00002D6.
    Response execute(const Request& request);
    // Asynchronous form: the transaction stays pending until complete() runs it; a bus reset in between fails
    // a fail-on-reset one. complete() answers nothing for a cancelled or stalled transaction.
    UInt64 submit(const Request& request);
    // `adjust` may update the request first (a node-relative command follows its node to a new node id).
    std::optional<Response> complete(UInt64 id, const std::function<void(Request&)>& adjust = {});
    bool cancel(UInt64 id);  // false when the transaction cannot be cancelled (stalled) or is unknown
    std::size_t pendingCount() const;

private:
    struct Outcome {
        Response response;
        bool stalled = false;
    };
    struct Pending {
        Request request;
        bool failedByReset = false;
        bool stalled = false;
    };

    Outcome run(Request request, bool async);
    class Entry;
    void competitorSwaps(Node& node, const Request& request, const FaultRule& rule);
    void placeResourceRegisters();
    std::vector<UInt32> buildSelfIds() const;

    std::shared_ptr<std::recursive_mutex> m_mutex;
    std::vector<std::unique_ptr<Node>> m_all;
    std::vector<bool> m_wanted;  // per node of m_all: on the bus after the next reset
    bool m_keepLogs = true;
    std::vector<Node*> m_onBus;
    std::vector<UInt32> m_selfIds;
    UInt32 m_generation = 0;
    std::uint64_t m_lastResetUs = 0;
    IOReturn m_resetStatus = kIOFireWireBusReset;
    IsochResourceManager m_irm;
    FaultPlan m_faults;
    EventQueue m_events;
    UInt32 m_entered = 0;  // depth of execute/complete calls: nested ones (a device's own requests) run no events
    std::map<UInt64, Pending> m_pending;
    UInt64 m_nextPending = 1;
    std::map<std::size_t, std::function<void(const ResetReport&)>> m_observers;
    std::size_t m_nextObserver = 1;
};

}  // namespace fwsim
