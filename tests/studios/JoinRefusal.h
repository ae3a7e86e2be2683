// What a refused join of the menu application may say, as the judge takes the bus (JoinRequest.h, read from the
// simulator and the joins the run made, never the programs' objects): a join is refused for the rate where the
// device does not run at the network's, and otherwise only for want of room on the bus, where the streams it asks
// for do not fit: those running, the device's, and the computer's, which are those it held before and those the
// judge says the join makes (the streams the refused join made stay within them). The part that finds no room first
// as the join asks the bus (shortageOfJoin) is the joining device's (its streams, or what the devices already
// sending lack once the join slows the bus down; its streams at the slower speed its transmitters kept, where a
// program left it one, as it starts them before the join has the bus run at its own, SendingSpeed.h) or the
// computer's, and the window says the resource that part finds
// too few of (channels, or units), in the enabler's words (EnablerTexts.h), naming the joining device as its menu
// entry does and the computer as TarnCoupla names a device (CouplaLabel.h), from the studio file.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "ComputerStreams.h"
#include "GeneratedStudio.h"
#include "JoinRequest.h"
#include "MacTypes.h"

namespace fwsim {
class SimNetwork;
}

namespace tarn_test::studios {

// A join as it stood when it was asked, each part read before it.
struct RefusedJoin {
    const StudioDevice* device = nullptr;
    UInt32 rate = 0;    // the network's
    const ComputerStreams* computer = nullptr;  // from before the join: what it held, and what the join made
    std::set<std::uint64_t> joined;             // the joins the run made before
    std::optional<JoinInputs> inputs;           // joinInputsOf
    std::optional<std::uint32_t> midiPlace;     // midiPlaceOfTheJoin
    bool sentBefore = false;                    // sendsOnTheBus
    std::optional<int> sendsAt;                 // speedItSendsAt
};

struct JoinRefusalJudgement {
    std::string said;     // the window's text the judge takes ("<caption>: <message>"); empty where it takes none
    std::string failure;  // where it takes none, why
    std::string why;      // the bus as the judge took it
};

JoinRefusalJudgement judgeRefusedJoin(const GeneratedStudio& studio, fwsim::SimNetwork& net, const RefusedJoin& join);

}  // namespace tarn_test::studios
