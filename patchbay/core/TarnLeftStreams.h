// The devices on the network whose output runs though no connection of this program asks for it: a program that
// went left it running (a connection outlives the program that made it), and it holds its channels and its bandwidth
// on the bus until a program stops it, as Apply's disconnection does.
#pragma once

#include <cstdint>
#include <set>

// By GUID, of the devices the wrapper lists. The enabler tells no device's running state, but a talker holds the
// channel of each stream it sends at the bus's resource manager (IEEE 1394): a device counts as sending when each
// of its output streams names a channel of its own, that the resource manager counts taken and that no other
// device's output names. A channel two devices name, a device whose streams name one channel, and a channel the bus
// counts free leave the device out: what the device's registers keep of a stream it no longer sends cannot be told
// from one it sends, so only a channel no one else can hold says so.
std::set<std::uint64_t> TarnDevicesSendingOnTheirOwn();
