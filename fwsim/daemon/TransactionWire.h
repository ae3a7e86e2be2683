// A bus transaction and its answer as the daemon's messages carry them, both ways: the program's side turns its
// request into a Transaction message and the answer back into a response; the daemon does the reverse.
#pragma once

#include <utility>

#include "fwsim/bus/Transaction.h"
#include "fwsim/daemon/Messages.h"

namespace fwsim::wire {

inline TransactionRequest toWire(const Request& request, UInt32 controller) {
    TransactionRequest out;
    out.controller = controller;
    out.kind = static_cast<UInt8>(request.kind);
    out.destination = request.destination;
    out.offset = request.offset;
    out.generation = request.generation;
    out.failOnReset = request.failOnReset;
    out.quadlet = request.quadlet;
    out.data = request.data;
    out.length = request.length;
    out.expected = request.expected;
    out.replacement = request.replacement;
    return out;
}

// The requester is the computer's node of the bus it goes out on, whatever the message says.
inline Request fromWire(TransactionRequest in, NodeId source) {
    Request out;
    out.kind = static_cast<TxKind>(in.kind);
    out.source = source;
    out.destination = in.destination;
    out.offset = in.offset;
    out.generation = in.generation;
    out.failOnReset = in.failOnReset;
    out.quadlet = in.quadlet;
    out.data = std::move(in.data);
    out.length = in.length;
    out.expected = in.expected;
    out.replacement = in.replacement;
    return out;
}

inline TransactionReply toWire(const Response& response) {
    return TransactionReply{response.status, response.quadlet, response.data, response.transferred, response.old};
}

inline Response fromWire(TransactionReply in) {
    Response out;
    out.status = in.status;
    out.quadlet = in.quadlet;
    out.data = std::move(in.data);
    out.transferred = in.transferred;
    out.old = in.old;
    return out;
}

}  // namespace fwsim::wire
