// What a node received: one record per transaction that reached it, in arrival order. Two records are equal when
// the traffic is the same (kind, offset, size, values, bytes); the requester and the answer are kept for
// inspection but not compared, so tests can write the expected traffic with the helpers of fwsim::traffic.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "fwsim/bus/Transaction.h"

namespace fwsim {

struct LoggedTransaction {
    TxKind kind = TxKind::ReadQuadlet;
    UInt64 offset = 0;
    UInt32 length = 0;          // bytes asked or carried (4 for quadlets, 4 or 8 for locks)
    UInt64 value = 0;           // WriteQuadlet value, lock compare value
    UInt64 replacement = 0;     // lock swap value
    std::vector<UInt8> data;    // WriteBlock bytes

    // Not compared.
    NodeId source = 0;
    IOReturn status = kIOReturnSuccess;

    static LoggedTransaction of(const Request& request);
    std::string describe() const;
};

bool operator==(const LoggedTransaction& a, const LoggedTransaction& b);
std::ostream& operator<<(std::ostream& out, const LoggedTransaction& t);

using TransactionLog = std::vector<LoggedTransaction>;

// Expected traffic, written as a device sees it.
namespace traffic {
LoggedTransaction readQuadlet(UInt64 offset);
LoggedTransaction readBlock(UInt64 offset, UInt32 length);
LoggedTransaction writeQuadlet(UInt64 offset, UInt32 value);
LoggedTransaction writeBlock(UInt64 offset, std::vector<UInt8> bytes);
LoggedTransaction lock(UInt64 offset, UInt32 expected, UInt32 replacement);
LoggedTransaction lock64(UInt64 offset, UInt64 expected, UInt64 replacement);
}  // namespace traffic

}  // namespace fwsim
