// What the programs' speed checks can find on a generated studio: the enabler manages the first interface's bus and
// sees the devices a plug-in drives there. From the physics of the chain: a path runs at its slowest link, the
// computer's included, so a device is slowed when the path to it runs slower than both it (its link) and the
// computer could talk; a node slows a device only when it lies on the chain between the computer and that device
// and is slower than both. A slow node at the end of the chain, a device faster than the computer, or a device whose
// link is slower than its node is slowed by nobody. The slower node is to blame, and a check may name it. (Where the
// checks cannot be sure which node slows the others, they name the devices slowed instead.)
#pragma once

#include <algorithm>
#include <vector>

#include "GeneratedStudio.h"

namespace tarn_test::studios {

struct SlowDevices {
    std::vector<const StudioDevice*> slowed;    // devices a plug-in drives, reached more slowly than they link
    std::vector<const StudioDevice*> culprits;  // nodes that slow one of them, in chain order
};

inline SlowDevices slowDevicesTheEnablerSees(const GeneratedStudio& studio) {
    SlowDevices found;
    if (studio.buses.empty()) return found;
    // The chain: the computer first, then each device behind the one before it.
    const StudioBus& bus = studio.buses.front();
    const std::vector<StudioDevice>& chain = bus.devices;
    int path = bus.computerSpeed;
    std::vector<bool> culprit(chain.size(), false);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        path = std::min(path, chain[i].speed);
        const int couldTalk = std::min(chain[i].linkSpeed(), bus.computerSpeed);
        if (!chain[i].plugIn() || path >= couldTalk) continue;
        found.slowed.push_back(&chain[i]);
        for (std::size_t k = 0; k < i; ++k) {
            if (chain[k].speed < couldTalk) culprit[k] = true;
        }
    }
    for (std::size_t k = 0; k < chain.size(); ++k) {
        if (culprit[k]) found.culprits.push_back(&chain[k]);
    }
    return found;
}

}  // namespace tarn_test::studios
