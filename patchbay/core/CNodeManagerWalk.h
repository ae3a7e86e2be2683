// What the node manager's layout and cable code share: the model walk, areas and lane widths.
#pragma once

#include "CNodeManager.h"
#include "TarnModelWalk.h"
#include "TarnNodeList.h"

namespace tarn_node_layout {

// A lane is never narrower than this; every cable needing it beyond the fourth widens it by one cable spacing.
inline constexpr std::uint32_t kMinLane = 20;
inline constexpr std::uint32_t kCableSpacing = 5;

// The area a stored position names; anything past the whole panel reads as no area at all.
inline constexpr ENodeAreaType kNoArea = 0xFF;
inline ENodeAreaType AreaOf(CPoint stored) {
    return stored.x >= 0 && stored.x <= kWholePanel ? static_cast<ENodeAreaType>(stored.x) : kNoArea;
}

inline bool IsColumn(ENodeAreaType area) { return area == kLeftColumn || area == kRightColumn || area == kCentreArea; }

// Calls visit(list) for every device of every bus, in the model's walk order.
template <typename Visit>
void ForEachDevice(const CTarnAppMgr* manager, Visit&& visit) {
    if (manager == nullptr) return;
    TarnVisitBuses(*manager, [&](CTarnInterfaceList&, CTarnBusList& bus) {
        CTarnNodeList* list = bus.GetRootNode();
        for (std::uint32_t n = 0; n < bus.GetNumberOfDevice() && list != nullptr; ++n, list = list->GetNextNode()) {
            visit(*list);
        }
        return false;
    });
}

// Left column, right column and centre face sideways; rows and the whole panel face up and down. Two cable ends
// facing the same way need a lane between them, two facing differently meet at a corner.
inline bool FacesSideways(ENodeAreaType area) { return IsColumn(area); }

}  // namespace tarn_node_layout
