// The output streams on the network that run though no connection of this program asks for them: a program that
// went left them running (a connection outlives the program that made it), and they hold their channels and their
// bandwidth on the bus until a program stops them, as Apply's disconnection does.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

// One output stream of a device: the device's GUID, the stream's ID among its outputs and the speed (Mbit/s) the
// device sends at, as its registers tell it (0 when they cannot be read). The speed is the one the program that
// started the stream chose, for the slowest device joined then, and may be slower than any the network needs now.
struct TarnLeftStream {
    std::uint64_t guid = 0;
    std::uint32_t stream = 0;
    std::uint32_t speed = 0;
};

// By channel, the channels the bus's resource manager (IEEE 1394) counts taken, each with the output streams of the
// devices the wrapper lists that may be the one sending on it. The enabler tells no device's running state, and a
// device's registers keep the channel of a stream it no longer sends (after a disconnection, or as it started), so
// only what a talker holds can say so: a device's transporter starts every output stream at once, each on a channel
// of its own, so a device may be sending only where its streams name as many channels, every one taken. A device of
// one stream, which names no second channel to tell it by, counts only on a channel no other device's stream names.
// Where several devices may be sending on one channel, one of them is: the channel is held once.
std::map<std::uint32_t, std::vector<TarnLeftStream>> TarnChannelsLeftSending();
