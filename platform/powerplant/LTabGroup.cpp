#include "LTabGroup.h"

#include <algorithm>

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
    const auto& subs = GetSubCommanders();
    if (subs.empty()) {
        return;
    }
    // The sub commander on duty is where the rotation starts; none on duty starts before the first.
    auto current = std::find_if(subs.begin(), subs.end(), [](LCommander* c) { return c->IsOnDuty(); });
    const auto count = static_cast<std::ptrdiff_t>(subs.size());
    std::ptrdiff_t at = current == subs.end() ? (backward ? 0 : -1) : current - subs.begin();
    for (std::ptrdiff_t tried = 0; tried < count; ++tried) {
        at = ((backward ? at - 1 : at + 1) % count + count) % count;
        if (SwitchTarget(subs[static_cast<std::size_t>(at)])) {
            return;
        }
    }
}
