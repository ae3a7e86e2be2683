// What the devices on the network send, as their registers and the bus's resource manager (IEEE 1394) tell it: the
// speed each one's streams go at, and the output streams that run though no connection of this program asks for
// them. A program that went left those running (a connection outlives the program that made it), and they hold their
// channels and their bandwidth on the bus until a program stops them, as Apply's disconnection does. Only the devices
// of the bus whose resource manager is read (the first) are looked at.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

// One output stream of a device: the device's GUID and the stream's ID among its outputs.
struct TarnLeftStream {
    std::uint64_t guid = 0;
    std::uint32_t stream = 0;
};

struct TarnLiveSending {
    // By GUID, the speed (Mbit/s) each device's output streams go at, as its registers tell it; a device whose
    // registers cannot be read is left out. The program that started the streams chose it, for the slowest device
    // joined then: it may be slower than any the network needs now.
    std::map<std::uint64_t, std::uint32_t> speeds;
    // By channel, the channels the bus counts taken that no stream of this computer holds, each with the output
    // streams of the devices that may be the one sending on it. A device's registers keep the channel of a stream it
    // no longer sends (after a disconnection, or as it started), so only what a talker holds can say so: a device's
    // transporter starts every output stream at once, each on a channel of its own, so a device may be sending only
    // where its streams name as many channels, every one taken. A device of one stream, which names no second
    // channel to tell it by, counts only on a channel no other device's stream names. A device alone in naming one of
    // its channels sends on all of them, so a device naming one of those does not. Where several devices may still be
    // sending on one channel, one of them is: the channel is held once.
    std::map<std::uint32_t, std::vector<TarnLeftStream>> left;
};

TarnLiveSending TarnReadLiveSending();
