// The messages Apply and Update show, by their number in the patchbay's message list, and the styles of their
// alerts.
#pragma once

#include "MacTypes.h"
#include "TarnMessageNumbers.h"

namespace exchange_messages {

inline constexpr UInt16 kNote = 0;
inline constexpr UInt16 kCaution = 0x30;

// A failed load, by the wrapper's code: the enabler did not load the file; a device's clock state is wrong, and the
// advice that follows it; the devices' rates differ; the bus had no room.
inline constexpr short kLoadFailed = 12;
inline constexpr short kCheckClock = 19;
inline constexpr short kClockStateWrong = 33;
inline constexpr short kRateMismatch = 39;
inline constexpr short kNoResources = patchbay_messages::kNoRoom;
// The enabler could not save the network's configuration.
inline constexpr short kSaveFailed = 21;
// A read-back file that cannot be read, after Update and after Apply.
inline constexpr short kUpdateUnreadable = 77;
inline constexpr short kApplyUnreadable = 78;
inline constexpr short kNetworkGone = 89;
inline constexpr short kNoClockMaster = 91;
inline constexpr short kConnectionsNotMade = 103;
// Apply refused before anything was disconnected: the devices the enabler would not find; the devices that cannot
// run at the document's rate; the network was not changed.
inline constexpr short kDevicesNotFound = 118;
inline constexpr short kDevicesOffTheRate = 123;
inline constexpr short kNetworkNotChanged = 121;
// Apply refused before anything was disconnected: the devices that did not answer when the network was read.
inline constexpr short kDevicesSilent = 133;
// What the network holds after a load that failed: what it held before Apply, loaded again; no connections, as
// before Apply; or, where loading it again failed too, no connections.
inline constexpr short kPutBack = 119;
inline constexpr short kNothingToPutBack = 120;
inline constexpr short kDisconnectedForTheLoad = 117;
// The devices the put-back left out, each named below with why; what the network, read back, holds of what it held
// before Apply (^0 of ^1), or besides it (^0, where it held ^1); a read-back that failed.
inline constexpr short kNotPutBack = 125;
inline constexpr short kHoldsPartOfBefore = 126;
inline constexpr short kHoldsOtherThanBefore = 127;
inline constexpr short kNotReadBack = 130;
// A put-back that failed, the enabler's words below it.
inline constexpr short kPutBackFailed = 131;
// After a load that failed, the devices (^0) whose streams other programs had left running that it stopped.
inline constexpr short kOthersStopped = 132;
// After a load that failed, what the bus shows beside the connections it carries: the devices that still send
// though the network holds none of their connections; the devices that did not answer. And the last line where the
// network holds no connection while such devices are named: none of those it held before Apply; none before Apply.
inline constexpr short kStillSending = 134;
inline constexpr short kNotAnswering = 135;
inline constexpr short kHoldsNoneOfBefore = 136;
inline constexpr short kHeldNoneBefore = 137;
// The explanation's last line where it could not hold the whole account of a failed load.
inline constexpr short kWholeAccountInFile = 138;
// Below kNetworkGone, what Apply had done when the network fell silent: disconnected it for the load; loaded the
// document onto it.
inline constexpr short kWentDisconnected = 128;
inline constexpr short kWentLoaded = 129;
// ... disconnected it and was loading the document, whose load did not end; was putting back what it held before,
// the document's load having failed.
inline constexpr short kWentLoading = 139;
inline constexpr short kWentPuttingBack = 140;
// After a bus reset that stopped streams: the devices (^0) whose streams stopped, by why (another bus client took
// the room; no answer came; another failure); below, the devices no longer connected (^0) and what can be done where
// the bus had no room.
inline constexpr short kStreamsNoRoom = 144;
inline constexpr short kStreamsNoAnswer = 145;
inline constexpr short kStreamsNotStarted = 146;
inline constexpr short kStreamsDisconnected = 147;
inline constexpr short kStreamsMakeRoom = 148;

}  // namespace exchange_messages
