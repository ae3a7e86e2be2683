#include "BusChanges.h"

#include "CFRunLoop.h"
#include "CTarnBusManager.h"
#include "TarnTrace.h"

namespace VelmorTarn {

bool busChangeNotHeard(const std::vector<ITarnBusManager*>& busManagers) {
    for (ITarnBusManager* busManager : busManagers) {
        auto* own = dynamic_cast<CTarnBusManager*>(busManager);
        if (own == nullptr) continue;
        try {
            if (own->getBus()->isChangedTopologyMap() != 0) return true;
        } catch (...) {
            return true;
        }
    }
    return false;
}

void hearBusChanges(const std::vector<ITarnBusManager*>& busManagers) {
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    for (ITarnBusManager* busManager : busManagers) {
        auto* own = dynamic_cast<CTarnBusManager*>(busManager);
        if (own == nullptr) continue;
        try {
            if (own->hearBusChangeNotHeard()) TarnTrace("hearBusChanges(): a bus change not heard yet is heard\n");
        } catch (...) {
            TarnTrace("hearBusChanges(): the bus change could not be heard\n");
        }
    }
}

}  // namespace VelmorTarn
