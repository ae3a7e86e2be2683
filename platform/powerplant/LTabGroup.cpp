#include "LTabGroup.h"

#include <algorithm>
#include <vector>

#include "LPane.h"
#include "LWindow.h"

namespace {

// Whether Tab may stop at the commander: a pane stops only while a person can see and use it.
bool CanStop(LCommander* commander) {
    const auto* pane = dynamic_cast<const LPane*>(commander);
    return pane == nullptr || (pane->IsVisible() && pane->IsEnabled());
}

// Every commander under `commander`, in the order they were made, each before those it holds: another window (a
// panel's plug selectors) and what it holds are left out.
void CollectHeld(const LCommander& commander, std::vector<LCommander*>& stops) {
    for (LCommander* sub : commander.GetSubCommanders()) {
        if (dynamic_cast<LWindow*>(sub) != nullptr) continue;
        if (CanStop(sub)) stops.push_back(sub);
        CollectHeld(*sub, stops);
    }
}

// The commanders Tab stops at under `group`: each of its sub commanders, or, where one holds commanders of its own
// (a panel of node views, of lists), every commander it holds in its place.
void CollectStops(const LCommander& group, std::vector<LCommander*>& stops) {
    for (LCommander* sub : group.GetSubCommanders()) {
        if (dynamic_cast<LWindow*>(sub) != nullptr) continue;
        const std::size_t before = stops.size();
        CollectHeld(*sub, stops);
        if (stops.size() == before && CanStop(sub)) stops.push_back(sub);
    }
}

}  // namespace

LTabGroup::LTabGroup(LCommander* super) : LCommander(super) {}

LTabGroup::LTabGroup(LStream*) : LCommander(LCommander::GetDefaultCommander()) {}

bool LTabGroup::HandleKeyPress(const EventRecord& keyEvent) {
    if ((keyEvent.message & charCodeMask) == char_Tab && (keyEvent.modifiers & cmdKey) == 0) {
        RotateTarget((keyEvent.modifiers & shiftKey) != 0);
        return true;
    }
    return LCommander::HandleKeyPress(keyEvent);
}

void LTabGroup::RotateTarget(bool backward) {
    std::vector<LCommander*> stops;
    CollectStops(*this, stops);
    if (stops.empty()) {
        return;
    }
    // The rotation starts at the target's stop: the last one on duty, as a stop comes before those it holds; none on
    // duty starts before the first.
    const auto current = std::find_if(stops.rbegin(), stops.rend(), [](LCommander* c) { return c->IsOnDuty(); });
    const auto count = static_cast<std::ptrdiff_t>(stops.size());
    std::ptrdiff_t at = current == stops.rend() ? (backward ? 0 : -1) : (stops.rend() - current) - 1;
    for (std::ptrdiff_t tried = 0; tried < count; ++tried) {
        at = ((backward ? at - 1 : at + 1) % count + count) % count;
        if (SwitchTarget(stops[static_cast<std::size_t>(at)])) {
            return;
        }
    }
}
