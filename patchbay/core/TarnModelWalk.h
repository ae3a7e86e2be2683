// The walk order of the whole model: interface by interface, bus by bus, in array order. Released arrays
// (counts kept, arrays gone) are passed over.
#pragma once

#include "TarnAppMgr.h"

// Calls visit(interface, bus) until it answers true; answers whether it did.
template <typename Visit>
bool TarnVisitBuses(const CTarnAppMgr& manager, Visit&& visit) {
    for (std::uint32_t i = 0; i < manager.GetNumberOfInterface(); ++i) {
        CTarnInterfaceList* interfaceList = manager.GetInterfaceList(i);
        for (std::uint32_t b = 0; interfaceList != nullptr && b < interfaceList->GetNumberOfBuses(); ++b) {
            CTarnBusList* bus = interfaceList->GetBusList(b);
            if (bus != nullptr && visit(*interfaceList, *bus)) return true;
        }
    }
    return false;
}
