// What the programs' speed checks can find on a generated studio: the enabler manages the first interface's bus and
// sees the devices a plug-in drives there. A device it sees is slowed when a slower device sits between it and
// the computer; that slower device is to blame, and a check may name it when a plug-in drives it too. (Where the
// checks cannot be sure which device slows the others, a node they do not see or a computer that could sit at
// either end of the chain, they name the devices slowed instead.)
#pragma once

#include <algorithm>
#include <vector>

#include "GeneratedStudio.h"

namespace tarn_test::studios {

struct SlowDevices {
    std::vector<const StudioDevice*> slowed;    // devices a plug-in drives, reached more slowly than they link
    std::vector<const StudioDevice*> culprits;  // devices that slow one of them, in chain order
};

inline SlowDevices slowDevicesTheEnablerSees(const GeneratedStudio& studio) {
    const auto seen = [&](const StudioDevice* d) { return d->plugIn() && studio.busOf(*d) == 0; };
    SlowDevices found;
    for (const StudioDevice* device : studio.slowedDevices()) {
        if (seen(device)) found.slowed.push_back(device);
    }
    for (const StudioDevice* device : studio.slowingDevices()) {
        const std::vector<const StudioDevice*> behind = studio.slowedBy(*device);
        if (studio.busOf(*device) == 0 && std::any_of(behind.begin(), behind.end(), seen)) {
            found.culprits.push_back(device);
        }
    }
    return found;
}

}  // namespace tarn_test::studios
