// One node on a simulated bus: identity (GUID, physical id, link speed, self-ID flags), configuration ROM,
// address space with the registers its device model mapped, and the log of every transaction it received.
#pragma once

#include <memory>
#include <vector>

#include "fwsim/bus/AddressSpace.h"
#include "fwsim/bus/DeviceModel.h"
#include "fwsim/bus/TransactionLog.h"

namespace fwsim {

class Node {
public:
    Node(UInt64 guid, Speed speed, std::unique_ptr<DeviceModel> model);
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    UInt64 guid() const { return m_guid; }
    Speed speed() const { return m_speed; }
    void setSpeed(Speed speed) { m_speed = speed; }
    // Self-ID flags: link active (bit 22) and contender for resource manager (bit 11).
    bool linkActive() const { return m_linkActive; }
    void setLinkActive(bool on) { m_linkActive = on; }
    bool contender() const { return m_contender; }
    void setContender(bool on) { m_contender = on; }

    // Valid while the node is on the bus; assigned by every bus reset.
    UInt8 physicalId() const { return m_physicalId; }
    NodeId nodeId() const { return nodeIdOf(m_physicalId); }
    void setPhysicalId(UInt8 id) { m_physicalId = id; }

    // The ROM is served read-only at 0xFFFF_F000_0400.
    const std::vector<UInt32>& configRom() const { return m_rom; }
    void setConfigRom(std::vector<UInt32> quadlets);
    // max_rec of the bus-info block: block requests above 2^(max_rec+1) bytes are refused.
    UInt32 maxRec() const;

    AddressSpace& space() { return m_space; }
    // Every transaction received, while the node keeps its log (from the start unless switched off: a daemon that
    // serves for as long as a person works keeps none); switching it off empties it.
    const TransactionLog& log() const { return m_log; }
    void clearLog() { m_log.clear(); }
    void appendLog(LoggedTransaction entry);
    void keepLog(bool keep);

    DeviceModel* model() const { return m_model.get(); }

    // Another program of the computer holds the node open, so IOFireWireLib answers exclusive access.
    bool heldByOtherClient() const { return m_heldByOther; }
    void setHeldByOtherClient(bool held) { m_heldByOther = held; }

    // Answers one request as the node's link and registers would, and logs it. Bad requests get the status a
    // real node answers: address error for unimplemented or misaligned addresses, type error for sizes and
    // accesses a register does not support.
    Response answer(const Request& request);

private:
    UInt64 m_guid;
    Speed m_speed;
    bool m_linkActive = true;
    bool m_contender = true;
    bool m_heldByOther = false;
    UInt8 m_physicalId = 0;
    std::vector<UInt32> m_rom;
    AddressSpace m_space;
    TransactionLog m_log;
    bool m_keepLog = true;
    std::unique_ptr<DeviceModel> m_model;
};

}  // namespace fwsim
