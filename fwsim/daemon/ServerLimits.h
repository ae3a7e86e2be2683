// What the simulator daemon lets one client hold, and the daemon as a whole. Each bound keeps a client that asks
// in a loop from growing the daemon without end; a request beyond one is refused with kIOReturnNoResources and a
// text naming the bound, and takes nothing.
#pragma once

#include <cstddef>

#include "MacTypes.h"

namespace fwsim::daemon {

// Clients at once: every program of a studio and a few tools, with room to spare.
constexpr std::size_t kMaxClients = 64;
// A client that lets this much of its answers pile up unread is dropped rather than let grow the daemon.
constexpr std::size_t kMaxPendingOutput = 4 * 1024 * 1024;

// Pseudo address spaces of one client. A program maps one or two per device it claims (the enabler's
// notification spaces, a WV9 board's serial space), so a full bus of 62 devices stays well inside.
constexpr std::size_t kMaxSpacesPerClient = 512;
// Their backing stores together, which the daemon keeps: room for every space of a full bus at its usual size.
constexpr std::size_t kMaxSpaceBytesPerClient = 1024 * 1024;
// Registry entries whose messages one client watches. A program watches each controller and node once; entries
// that were terminated since no longer count.
constexpr std::size_t kMaxInterestsPerClient = 1024;
// User-client connections of one client (stream device, asynchronous receivers, MIDI devices).
constexpr std::size_t kMaxConnectionsPerClient = 64;

}  // namespace fwsim::daemon
