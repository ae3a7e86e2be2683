// What the devices on the network send, as each device says through its transporter (WrapIsDeviceRunning: a KSV's
// running ports, an HB7-family device's or a VTR08's TX control), never as channel numbers suggest: a device's
// registers keep naming the channels of streams it no longer sends, an idle device ships naming a channel, and
// another bus client may hold any of them. A device that sends holds a channel and the bandwidth of each of its
// output streams, whole, until a program stops it, as Apply's disconnection does: whether a connection of this
// program asks for them or a program that went left them running (a connection outlives the program that made it).
// The computer's streams hold what its transporter allocated for them, which it alone records. Only the devices of
// the bus whose resource manager is read (the first) are looked at, the computer's among them.
#pragma once

#include <cstdint>
#include <map>

struct TarnLiveSending {
    // By GUID, each device that says it sends, with the speed (Mbit/s) its output streams go at as its registers
    // tell it: the program that started them chose it, for the slowest device joined then, so it may be slower than
    // any the network needs now. A device that cannot say (it cannot be asked, has no transporter, stands in for one
    // that is not on the bus) or whose speed cannot be read is left out: nothing of it counts as given back.
    std::map<std::uint64_t, std::uint32_t> speeds;
    // The bandwidth units the computer's output streams hold now, as the computer's transporter recorded its
    // allocation (WrapComputerBandwidthHeld): a stream of the computer keeps its channel when its start found no
    // bandwidth, and a bus reset leaves it none until its next start, so its connections tell nothing of it. 0
    // where the computer cannot say.
    std::uint32_t computerUnits = 0;
};

TarnLiveSending TarnReadLiveSending();
