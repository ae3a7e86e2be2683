// What the devices on the network send, as each device says through its transporter (the wrapper's
// WrapReadNetworkSending: a KSV's running ports, an HB7-family device's or a VTR08's TX control, each device read
// once), never as channel numbers suggest: a device's registers keep naming the channels of streams it no longer sends, an
// idle device ships naming a channel, and another bus client may hold any of them. A device that sends holds a channel
// and the bandwidth of each of its output streams, whole, until a program stops it, as Apply's disconnection does:
// whether a connection of this program asks for them or a program that went left them running (a connection outlives
// the program that made it). The computer's streams hold what its transporter allocated for them, which it alone
// records. Only the devices of the bus whose resource manager is read (the first) are looked at, the computer's among
// them. The wrapper keeps the reading for the disconnection that follows in the same bus generation, which then asks
// no device again.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

enum class TarnDeviceSays { Sends, Stopped, Silent };

struct TarnLiveSending {
    // By GUID, what each device of the bus said of its output: it sends, it is stopped, or it did not answer (it cannot
    // be asked, or cannot be driven now). A device that was not read (a placeholder standing in for one not on the bus)
    // is not here.
    std::map<std::uint64_t, TarnDeviceSays> says;
    // The devices that did not answer, in the network's order.
    std::vector<std::uint64_t> silent;
    // The devices that send though no connection of this program's leaves them: other programs left them sending.
    std::vector<std::uint64_t> othersLeft;
    // By GUID, each device that says it sends, with the speed (Mbit/s) its output streams go at as its registers
    // tell it: the program that started them chose it, for the slowest device joined then, so it may be slower than
    // any the network needs now. One whose speed cannot be read is left out: nothing of it counts as given back.
    std::map<std::uint64_t, std::uint32_t> speeds;
    // The computer's streaming-driver device, by GUID (0 where the bus has none).
    std::uint64_t computer = 0;
    // The bandwidth units the computer's output streams hold now, as the computer's transporter recorded its
    // allocation (WrapComputerBandwidthHeld): a stream of the computer keeps its channel when its start found no
    // bandwidth, and a bus reset leaves it none until its next start, so its connections tell nothing of it. 0
    // where the computer cannot say.
    std::uint32_t computerUnits = 0;
};

// The network read now, each device once; the wrapper keeps the reading for the disconnection that follows.
TarnLiveSending TarnReadLiveSending();
// What each device said as the last put-back ended (WrapGetPutBackSending: the put-back read each device once at its
// end), with no further word to any device; nobody's sending is told as left by other programs.
TarnLiveSending TarnPutBackSending();
