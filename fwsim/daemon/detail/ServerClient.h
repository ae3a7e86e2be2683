// Internal to the daemon's server (SimServer.cpp, ServerRequests.cpp): what it keeps for each client.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fwsim/daemon/Messages.h"
#include "fwsim/daemon/SimServer.h"
#include "fwsim/daemon/detail/ConnectionMemory.h"
#include "fwsim/kernel/KernelService.h"

namespace fwsim::daemon {

struct SimServer::Connection {
    std::shared_ptr<KernelService> service;
    std::unique_ptr<UserClient> client;
    std::shared_ptr<detail::ConnectionMemory> memory = std::make_shared<detail::ConnectionMemory>();
};

struct SimServer::PseudoSpace {
    Controller* controller = nullptr;
    UInt64 offset = 0;
    std::shared_ptr<std::vector<UInt8>> store;  // shared with the space's sink
};

struct SimServer::Client {
    int fd = -1;
    UInt32 id = 0;
    pid_t pid = 0;
    std::string name;
    bool greeted = false;
    bool subscribed = false;
    bool gone = false;
    std::string dropWhy;  // set when the serve loop is to drop the client, and why
    bool answered = false;  // the request being handled has been answered
    wire::FrameDecoder decoder;
    std::vector<UInt8> output;
    std::map<UInt32, Connection> connections;
    std::map<EntryId, std::size_t> interests;  // the registry interest this client asked for, by entry
    std::map<UInt32, PseudoSpace> spaces;
    std::size_t spaceBytes = 0;  // the spaces' stores together
};

// How the controller's bus stands now, as a program's device interface sees it, after `resets` bus resets
// (ServerRequests.cpp).
wire::BusView busViewOf(Controller& controller, UInt64 resets);

// The request handlers, one per request type, and the table that picks them (ServerRequests.cpp).
struct SimServer::Requests {
    // Answers one well-framed message; a payload that does not decode throws WireError.
    static void answer(SimServer& server, Client& client, const wire::Message& request);
    class Handlers;
};

}  // namespace fwsim::daemon
