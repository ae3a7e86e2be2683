// What a refused join of the menu application may say, as the judge takes the bus (BandwidthJudge.h): a join is
// refused for the rate where the device does not run at the network's, and otherwise only for want of room on the
// bus, where the streams it asks for do not fit: those running, the device's, and the computer's, which are those it
// held before and those the judge's table says the join makes (any layout the streams the refused join made stay
// within: JoinRequest.h). The part that finds no room first as the join asks the bus (shortageOfJoin) is the joining
// device's (its streams, or what the devices already sending lack once the join slows the bus down) or the
// computer's, and the window says the resource that part finds too few of (channels, or units), naming the joining
// device as its menu entry does, or the computer as TarnCoupla names a device.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "BandwidthJudge.h"
#include "ComputerStreams.h"
#include "DeviceKinds.h"
#include "MacTypes.h"

namespace tarn_test::studios {

// The computer as TarnCoupla names a device: its model name ("Streaming Driver"), and the name it answers for its
// user's ("Tarn Driver").
inline constexpr const char* kCouplaComputerLabel = "Streaming Driver (Tarn Driver)";

struct RefusedJoin {
    const DeviceKind* kind = nullptr;
    std::uint64_t guid = 0;
    std::string label;  // as its entry in the Devices menu names it
    UInt32 rate = 0;    // the network's
    // The computer's streams before the join and those the refused join made, and the layouts the join may make.
    const ComputerStreams* computer = nullptr;
    std::vector<std::vector<int>> layouts;
    bool sentBefore = false;  // one of the device's outputs was connected before the join
    // The bus with the join, the computer's streams those given, asked in order: the devices already sending, the
    // joining device last of them, then the computer.
    std::function<StreamRequest(const std::vector<int>& computerStreams)> requestWith;
};

struct JoinRefusalJudgement {
    std::set<std::string> truthful;  // the windows' texts the judge takes ("<caption>: <message>")
    std::string verdicts;            // the judge's verdict for each layout, to say why
    bool madeMoreThanAnyLayout = false;  // the refused join made streams no layout holds
};

JoinRefusalJudgement judgeRefusedJoin(const GeneratedStudio& studio, const RefusedJoin& join);

}  // namespace tarn_test::studios
