// How long a port waits for its device and how often it tries again: one place for the connection and the send
// path, each with the reason for its value.
#pragma once

#include "MacTypes.h"

namespace tarnasync::asyncport {

// A living device answers a connect or disconnect request within milliseconds; five seconds only ends the wait
// for one that is gone or hung.
inline constexpr UInt32 kResponseWaitMs = 5000;
// After a request went unanswered: a late answer must land before the next request clears the response event,
// not be taken for the answer to that request.
inline constexpr UInt32 kAfterSilenceMs = 200;
// The pause before a request or a block is sent again after the device answered busy or a bus reset got in the
// way: long enough for the device or the bus to get through it, short enough that a passing busy costs little.
inline constexpr UInt32 kBusyRetryMs = 20;
// With kBusyRetryMs, two seconds of busy answers: a device busy that long is taken as broken.
inline constexpr UInt32 kMaxRetries = 100;
// A bus whose generation changed while the connect request was being prepared is given a second to settle: a
// connection made in the middle of a burst of resets would only be undone by the next one.
inline constexpr UInt32 kSettleMs = 1000;
// After a bus reset the port waits a second before it connects again, so a burst of resets makes one
// reconnection, after the last of them.
inline constexpr UInt32 kReconnectDelayMs = 1000;
// A block waits this long for the port to be connected: a reconnection after a reset takes its delay above and
// the request's exchange; a port not connected by then has lost its connection.
inline constexpr UInt32 kConnectionWaitMs = 3000;
// A send reset waits this long for the writer and the send thread to stop. Both stop at their next block, so the
// limit only bounds a write the device holds up.
inline constexpr UInt32 kStopWaitMs = 3000;

}  // namespace tarnasync::asyncport
